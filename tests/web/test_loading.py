"""How the game arrives, in headless Chromium: the window's frame painted from the page's markup
before the program runs, at the very places the program's own window then takes (nothing moves
when it shows); on the site (ZORVANKA_SITE, served here on 127.0.0.1), the frame painted while the
module is still on its way, only the dealt picture fetched before the board, and the others after
it. Chromium only: the frame's test turns the page's scripts off through DevTools, which Firefox's
and WebKit's drivers cannot; the rest holds what each engine fetches alike, and is checked where
the bench measures it."""
import functools
import http.server
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import GAP_COLOURS, wait_picture  # noqa: E402
from test_page import PageCase  # noqa: E402

PAGE = os.path.abspath(os.environ.get('ZORVANKA_PAGE', 'zorvanka.html'))
SITE = os.environ.get('ZORVANKA_SITE')

# The frame's parts: each one's place on the screen, and the texts of those that show one (a menu
# bar's entry: its caption, not its menu's), in the order of the page.
PARTS = ('.zv-window', '.zv-titlebar', '.zv-icon', '.zv-title', '.zv-box', '.zv-menubar',
         '.zv-menubar > .zv-menuitem', '.zv-client', '.zv-strip')
READ_FRAME = """
return arguments[0].flatMap((selector) => [...document.querySelectorAll(selector)].map((e) => {
  const r = e.getBoundingClientRect();
  const text = selector.endsWith('.zv-menuitem') ? e.firstChild.textContent
    : ['.zv-title', '.zv-box'].includes(selector) ? e.textContent : '';
  return [selector, r.left, r.top, r.width, r.height, text];
}));"""
STAND_IN = "return document.querySelectorAll('.zv-stand-in').length"
TILES_SHOWN = ("return [...document.querySelectorAll('.zv-client > button.zv-button')]"
               ".filter((b) => b.checkVisibility()).length === 15")
PAINTED = "return performance.getEntriesByName('first-contentful-paint').length > 0"


# Whether every picture the page fetches has come (the resource timing of each).
PICTURES_COME = """return ZV_PICTURES.every((p) =>
  performance.getEntriesByName(new URL(p.file, location.href).href).some((e) => e.responseEnd > 0));"""


class HeldSite:
    """A folder served over HTTP on 127.0.0.1 to the browser `driver` that holds the answers to the
    paths `held` picks until release(path) (or the end); `requests` lists the paths asked for, in
    order. At the end the browser leaves the page before the server stops: the page goes on asking
    for files after all that a test waits for (the manifest and its icons once the pictures have
    come), and a request the stopped server cuts off would fail in the page's console."""
    def __init__(self, folder, held, driver):
        site = self
        self.driver = driver
        self.requests, self.held, self.gates = [], held, {}
        self.lock = threading.Lock()

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{'.wasm': 'application/wasm'})

            def log_message(self, *args):
                pass

            def do_GET(self):
                path = self.path.split('?')[0]
                with site.lock:
                    site.requests.append(path)
                if site.held(path):
                    site.gate(path).wait(60)
                return super().do_GET()

        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
        self.base = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def gate(self, path):
        with self.lock:
            return self.gates.setdefault(path, threading.Event())

    def release(self, path):
        self.gate(path).set()

    def asked(self, prefix):
        with self.lock:
            return [p for p in self.requests if p.startswith(prefix)]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        # Leaving the page cancels what it still asks for; it fails nothing (a cancelled load is
        # not a failed one), while a load that failed before stays in the console.
        try:
            self.driver.get('about:blank')
        finally:
            with self.lock:
                gates = list(self.gates.values())
            for gate in gates:
                gate.set()
            self.server.shutdown()
            self.server.server_close()


# The most the one page may weigh, in bytes: what a download of it costs.
PAGE_WEIGHT = 600000


class PageWeightTest(unittest.TestCase):
    def test_one_page_within_its_weight(self):
        self.assertLessEqual(os.path.getsize(PAGE), PAGE_WEIGHT, 'the one page weighs more than it may')


class FrameTest(PageCase):
    def frame(self):
        return self.browser.driver.execute_script(READ_FRAME, list(PARTS))

    def test_frame_from_the_markup_where_the_window_shows(self):
        """Without its scripts the page shows the window's frame (title bar with its boxes, menu
        bar, strip, empty client area); the program's window then stands exactly there, with the
        same texts, and the markup's frame is gone."""
        d = self.browser.driver
        d.execute_cdp_cmd('Emulation.setScriptExecutionDisabled', {'value': True})
        try:
            d.get('file://' + PAGE)
            stand_in = self.frame()
        finally:
            d.execute_cdp_cmd('Emulation.setScriptExecutionDisabled', {'value': False})
        self.assertEqual([p[0] for p in stand_in], ['.zv-window', '.zv-titlebar', '.zv-icon', '.zv-title', '.zv-box',
                                                     '.zv-box', '.zv-menubar', '.zv-menubar > .zv-menuitem',
                                                     '.zv-client', '.zv-strip'], 'the frame in the markup')
        d.get('file://' + PAGE)
        self.wait(lambda: d.execute_script(TILES_SHOWN), 'the board')
        self.assertEqual(d.execute_script(STAND_IN), 0, "the markup's frame stays beside the program's window")
        self.assertEqual(self.frame(), stand_in, "the program's window does not stand where the markup's frame did")


@unittest.skipUnless(SITE and os.path.isdir(SITE), 'no site folder (ZORVANKA_SITE)')
class SiteTest(PageCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        d = cls.browser.driver
        d.execute_cdp_cmd('Network.enable', {})
        d.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        # A first visit each time: what a service worker keeps would answer in the server's place.
        d.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': True})
        # And none registered: its install, after the board, fetches the site again, from a held
        # server that may be gone by then (test_site.py tests the worker).
        cls.browser.preload('delete Navigator.prototype.serviceWorker;')

    def test_frame_painted_while_the_module_arrives(self):
        """With the module held at the server, the page has painted the frame of its markup."""
        d = self.browser.driver
        with HeldSite(SITE, lambda path: path.endswith('.wasm'), d) as site:
            threading.Thread(target=lambda: d.get(site.base), daemon=True).start()
            self.wait(lambda: site.asked('/zorvanka.wasm'), 'the module asked for')
            self.wait(lambda: d.execute_script(PAINTED), 'a first contentful paint while the module is held')
            self.assertEqual(d.execute_script(STAND_IN), 1, 'the frame of the markup is not shown')
            site.release('/zorvanka.wasm')
            self.wait(lambda: d.execute_script(TILES_SHOWN), 'the board once the module has come')
            # Every picture come (those after the board too) before the page leaves the site.
            self.wait(lambda: d.execute_script(PICTURES_COME), 'the pictures after the board')

    def test_only_the_dealt_picture_before_the_board(self):
        """The board comes up with only its own picture fetched (picture tick mod 7 + 1), shows it
        once it has come, and the other six are fetched after it."""
        d = self.browser.driver
        for tick in (0, 7 * 1000 + 3):
            with self.subTest(tick=tick), HeldSite(SITE, lambda path: path.startswith('/pictures/'), d) as site:
                self.browser.set_clock(0, tick)
                dealt = '/pictures/picture%d.jpg' % (tick % 7 + 1)
                threading.Thread(target=lambda: d.get(site.base), daemon=True).start()
                self.wait(lambda: site.asked('/pictures/'), 'a picture asked for')
                self.wait(lambda: d.execute_script(TILES_SHOWN), 'the tiles while the picture is held')
                time.sleep(0.3)  # time for any other picture's request to come
                self.assertEqual(site.asked('/pictures/'), [dealt], 'the pictures fetched before the board')
                self.assertLess(d.execute_script(GAP_COLOURS), 4, 'the gap shows a picture not yet fetched')
                site.release(dealt)
                wait_picture(self.browser)
                for n in range(1, 8):
                    site.release('/pictures/picture%d.jpg' % n)
                self.wait(lambda: len(set(site.asked('/pictures/'))) == 7, 'the other pictures after the board')
                self.assertEqual(site.asked('/pictures/').count(dealt), 1, 'the dealt picture fetched again')


@unittest.skipUnless(SITE and os.path.isdir(SITE), 'no site folder (ZORVANKA_SITE)')
class ScreenFrameTest(PageCase):
    """The markup's frame fitted to the screen before it is painted, while the program is still on
    its way: on phones (touch screens smaller and larger than the window's designed 434 x 529 CSS
    pixels with the desk's margins, the narrowest among them scrolling), and with a mouse in a
    window smaller than it."""
    options = {'touch': True}
    SCREENS = (('a phone, 360 x 640 at device scale 3', True, 360, 640, 3),
               ('a large phone, 480 x 900 at device scale 2', True, 480, 900, 2),
               ('a phone too narrow for the least scale, 150 x 400', True, 150, 400, 2),
               ('a small window with a mouse, 400 x 420', False, 400, 420, 1))

    def frame(self):
        return self.browser.driver.execute_script(READ_FRAME, list(PARTS))

    def test_frame_fitted_before_the_program(self):
        """With the module held at the server, the frame painted first stands where the
        program's window then stands, at the same size, with the same texts: nothing moves or
        changes size when the program's window takes its place."""
        d = self.browser.driver
        d.execute_cdp_cmd('Network.enable', {})
        d.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        d.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': True})
        script = self.browser.preload('delete Navigator.prototype.serviceWorker;')
        try:
            for screen, touch, width, height, ratio in self.SCREENS:
                with self.subTest(screen=screen), HeldSite(SITE, lambda path: path.endswith('.wasm'), d) as site:
                    d.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': touch, 'maxTouchPoints': 1})
                    self.browser.set_viewport(width, height, ratio)
                    threading.Thread(target=lambda: d.get(site.base), daemon=True).start()
                    self.wait(lambda: site.asked('/zorvanka.wasm'), 'the module asked for')
                    self.wait(lambda: d.execute_script(PAINTED), 'a first contentful paint while the module is held')
                    self.assertEqual(d.execute_script(STAND_IN), 1, 'the frame of the markup is not shown')
                    first = self.frame()
                    window = first[0]
                    if width >= 183:  # where the least scale lets it, the window fits the screen, within margins
                        self.assertTrue(0 < window[1] and window[1] + window[3] < width, 'the frame does not fit the '
                                        'screen: %g to %g of %d' % (window[1], window[1] + window[3], width))
                    site.release('/zorvanka.wasm')
                    self.wait(lambda: d.execute_script(TILES_SHOWN), 'the board once the module has come')
                    self.assertEqual(d.execute_script(STAND_IN), 0)
                    self.assertEqual([[p[0]] + [round(v, 2) for v in p[1:5]] + p[5:] for p in self.frame()],
                                     [[p[0]] + [round(v, 2) for v in p[1:5]] + p[5:] for p in first],
                                     "the program's window does not stand where the markup's frame was painted")
                    self.wait(lambda: d.execute_script(PICTURES_COME), 'the pictures after the board')
        finally:
            self.browser.unpreload(script)


if __name__ == '__main__':
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
