"""The web page in a real browser: headless Chromium driven through chromedriver plays it as a
player would (mouse, keyboard, the win dialog, the menu), with the page's clock set from outside
the page before its own script runs; its pixels, its accessibility tree, its policy and its
network traffic are read from the browser."""
import functools
import http.server
import os
import sys
import threading
import unittest

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import deals  # noqa: E402
from browser import Browser  # noqa: E402

PAGE = os.path.abspath(os.environ.get('ZORVANKA_PAGE', 'zorvanka.html'))
DAY_MS = 20446 * 86400 * 1000  # 2026-12-24 00:00 UTC: only the time of day seeds a deal


def clock_ms(time):
    """UTC milliseconds of `time` ('hh:mm:ss.mmm') on the tests' day."""
    h, m, s = time.split(':')
    return DAY_MS + ((int(h) * 60 + int(m)) * 60 * 1000) + round(float(s) * 1000)


# What the page shows, read in the page.
READ_BOARD = """
const tiles = [...document.querySelectorAll('.zv-client > button.zv-button')];
return tiles.filter((b) => getComputedStyle(b).display !== 'none')
            .map((b) => [b.offsetLeft, b.offsetTop, b.textContent]);
"""
READ_PIXELS = """
const [left, top, width, height] = arguments;
const canvas = document.querySelector('.zv-surface');
const d = canvas.width / canvas.clientWidth;
const data = canvas.getContext('2d').getImageData(Math.round(left * d), Math.round(top * d),
                                                  Math.round(width * d), Math.round(height * d));
let text = '';
for (let i = 0; i < data.data.length; i += 8192) text += String.fromCharCode(...data.data.subarray(i, i + 8192));
return [data.width, data.height, btoa(text)];
"""


def wait(predicate, timeout=10.0, what='the page'):
    import time
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(0.02)


class PageCase(unittest.TestCase):
    scale = 1.0

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser(scale=cls.scale)
        cls.driver = cls.browser.driver
        cls.clock_script = None

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def tearDown(self):
        errors = [text for level, text in self.browser.console() if level in ('SEVERE', 'ERROR')]
        self.assertEqual(errors, [], 'the console shows errors')

    def open(self, deal=deals.MIDNIGHT, tick=0, url=None):
        """Opens the page with its clocks standing at `deal`'s time and at `tick`; waits for the
        first painted board."""
        if self.clock_script:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': self.clock_script})
        source = ('(() => { const wall = %d, tick = %d; Date.now = () => wall; performance.now = () => tick; })();'
                  % (clock_ms(deal.time), tick))
        type(self).clock_script = self.driver.execute_cdp_cmd(
            'Page.addScriptToEvaluateOnNewDocument', {'source': source})['identifier']
        self.browser.console()
        self.driver.get(url or 'file://' + PAGE)
        wait(lambda: self.driver.execute_script(
            "return document.querySelectorAll('.zv-client > button.zv-button').length === 16 && "
            "document.activeElement && document.activeElement.classList.contains('zv-button')"), what='the board')

    def board(self):
        return deals.board(self.driver.execute_script(READ_BOARD))

    def tile(self, cell):
        return self.driver.find_elements(By.CSS_SELECTOR, '.zv-client > button.zv-button')[cell]

    def focused_cell(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('.zv-client > button.zv-button')].indexOf(document.activeElement)")

    def keys(self, *keys):
        """Types `keys`; a (modifier, key) pair is the key with the modifier held."""
        chain = ActionChains(self.driver)
        for key in keys:
            if isinstance(key, tuple):
                chain.key_down(key[0]).send_keys(key[1]).key_up(key[0])
            else:
                chain.send_keys(key)
        chain.perform()

    def pixels(self, left, top, width, height):
        """The client area's canvas as rows of (r, g, b), in the device's pixels."""
        import base64
        w, h, data = self.driver.execute_script(READ_PIXELS, left, top, width, height)
        raw = base64.b64decode(data)
        return [[tuple(raw[(y * w + x) * 4:(y * w + x) * 4 + 3]) for x in range(w)] for y in range(h)]

    def dialog(self):
        return self.driver.execute_script("""
            const d = document.querySelector('dialog.zv-dialog');
            if (!d || !d.open) return null;
            return {title: d.querySelector('.zv-title').textContent,
                    text: d.querySelector('.zv-text').textContent,
                    buttons: [...d.querySelectorAll('button.zv-dialog-button')].map((b) => b.textContent),
                    focused: [...d.querySelectorAll('button.zv-dialog-button')].indexOf(document.activeElement)};""")

    def ended(self):
        return self.driver.execute_script(
            "const n = document.getElementById('zv-notice');"
            "return n.hidden ? null : [n.querySelector('p').textContent, n.dataset.exitCode];")


class PageFileTest(unittest.TestCase):
    def test_one_page_without_build_paths(self):
        """The page is one file whose policy comes first in its head; it names no path of the
        machine that built it (the same sources give the same page anywhere)."""
        with open(PAGE, 'rb') as f:
            page = f.read()
        head = page[:page.index(b'</head>')]
        self.assertRegex(head, rb'^<!DOCTYPE html>\s*(<!--[^>]*-->\s*)?<html lang="en">\s*<head>\s*<meta charset="utf-8">\s*'
                               rb'<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; ')
        self.assertEqual(page.count(b'<script'), 1)
        self.assertNotRegex(page, rb'<(script|img|iframe|link|audio|video)\b[^>]*\b(src|href)="(?!data:)')
        for path in (os.environ.get('ZORVANKA_SOURCE', ''), os.path.dirname(PAGE)):
            if path:
                self.assertNotIn(path.encode(), page)


class WindowTest(PageCase):
    def test_caption_title_and_client_size(self):
        """The title bar and the document say "Zorvanka."; the client area is 416 x 440 CSS pixels
        with the menu bar's "Game" above it and the sixteen tiles on the designed grid."""
        self.open()
        self.assertEqual(self.driver.title, 'Zorvanka.')
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '.zv-window .zv-title').text, 'Zorvanka.')
        client = self.driver.execute_script(
            "const r = document.querySelector('.zv-client').getBoundingClientRect(); return [r.width, r.height];")
        self.assertEqual(client, [416, 440])
        self.assertEqual([e.text for e in self.driver.find_elements(By.CSS_SELECTOR, '.zv-menubar > .zv-menuitem')],
                         ['Game'])
        geometry = self.driver.execute_script(
            "return [...document.querySelectorAll('.zv-client > button.zv-button')]"
            ".map((b) => [b.style.left, b.style.top, b.style.width, b.style.height].map(parseFloat));")
        self.assertEqual(geometry, [[104 * (c % 4), 24 + 104 * (c // 4), 105, 105] for c in range(16)])

    def test_deals_from_the_clock(self):
        """The deal comes from the browser's UTC time of day, to the millisecond."""
        for deal in (deals.MIDNIGHT, deals.NOON, deals.SOLVED_DEAL):
            with self.subTest(time=deal.time):
                self.open(deal)
                self.assertEqual(self.board(), deal.board)
                self.assertEqual(self.focused_cell(), 0, 'the first tile has the focus')

    def test_picture_from_the_tick_count(self):
        """The gap shows picture (tick mod 7) + 1, pixel for pixel as libjpeg-turbo decodes it."""
        pictures = deals.pictures()
        gap = deals.MIDNIGHT.gap
        left, top = 104 * (gap % 4), 24 + 104 * (gap // 4)
        for tick, index in ((0, 0), (6, 6), (7 * 1000 + 3, 3)):
            with self.subTest(tick=tick):
                self.open(deals.MIDNIGHT, tick)
                shown = self.pixels(left + 1, top + 1, 103, 103)
                expected = [row[left + 1:left + 104] for row in pictures[index][top - 24 + 1:top - 24 + 104]]
                self.assertEqual(shown, expected)


class PlayTest(PageCase):
    def test_clicks(self):
        """A tile next to the gap slides into it; one that is not (also across a row's end) stays,
        and after a move no tile has the focus."""
        self.open()
        moves = (
            (0, '4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12'),   # far from the gap
            (8, '4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12'),   # cell 8 after the gap in cell 7
            (6, '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12'),
            (10, '4 6 2 8 / 1 5 11 7 / 9 10 0 3 / 13 14 15 12'),
        )
        for cell, board in moves:
            with self.subTest(cell=cell):
                self.tile(cell).click()
                self.assertEqual(self.board(), board)
        self.assertEqual(self.focused_cell(), -1)

    def test_touch(self):
        """A tap on a tile next to the gap slides it, as a click does."""
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
        try:
            self.open()
            x, y = self.driver.execute_script(
                "const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
                self.tile(6))
            self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
            self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
            wait(lambda: self.board() != deals.MIDNIGHT.board, what='the move')
            self.assertEqual(self.board(), '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')
        finally:
            self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})

    def test_keyboard(self):
        """Tab and Shift+Tab go round the visible tiles, the arrows too; Enter and Space press the
        focused tile."""
        self.open()
        self.keys((Keys.SHIFT, Keys.TAB))
        self.assertEqual(self.focused_cell(), 15)
        self.keys(Keys.TAB)
        self.assertEqual(self.focused_cell(), 0)
        self.keys(*[Keys.TAB] * 6)
        self.assertEqual(self.focused_cell(), 6)
        self.keys(Keys.ENTER)
        self.assertEqual(self.board(), '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')
        self.assertEqual(self.focused_cell(), -1)
        self.keys(Keys.TAB, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.ARROW_LEFT)
        self.assertEqual(self.focused_cell(), 2)
        self.keys(Keys.SPACE)
        self.assertEqual(self.board(), '4 6 0 8 / 1 5 2 7 / 9 10 11 3 / 13 14 15 12')
        self.keys(Keys.TAB, Keys.ARROW_LEFT)
        self.assertEqual(self.focused_cell(), -1, 'the arrows stop on the tool bar strip')
        self.assertTrue(self.driver.execute_script("return document.activeElement.classList.contains('zv-strip')"))


class DialogTest(PageCase):
    def win(self):
        """Deals the solved order and clicks a tile that cannot move: the win dialog opens."""
        self.open(deals.SOLVED_DEAL)
        self.tile(0).click()
        return wait(self.dialog, what='the win dialog')

    def test_the_dialog(self):
        """Every tile goes and the whole picture shows behind a modal dialog titled "Zorvanka"
        with the three lines, "Yes" focused and default; nothing behind it takes input."""
        shown = self.win()
        self.assertEqual(shown['title'], 'Zorvanka')
        self.assertEqual(tuple(shown['text'].split('\n')), deals.DIALOG_LINES)
        self.assertEqual(shown['buttons'], ['Yes', 'No'])
        self.assertEqual(shown['focused'], 0)
        self.assertEqual(self.driver.execute_script(READ_BOARD), [])
        self.assertEqual(self.pixels(0, 24, 416, 416), [row[:416] for row in deals.pictures()[0][:416]])
        with self.assertRaises(WebDriverException):
            self.driver.find_element(By.CSS_SELECTOR, '.zv-menubar > .zv-menuitem').click()
        self.assertTrue(self.driver.execute_script("return document.querySelector('.zv-window').inert || "
                                                   "!document.querySelector('.zv-window').checkVisibility || "
                                                   "document.querySelector('dialog').open"))
        self.assertEqual(self.driver.execute_script("return document.querySelectorAll('.zv-open').length"), 0)
        self.keys(Keys.TAB)
        self.assertEqual(self.dialog()['focused'], 1)
        self.keys(Keys.TAB)
        self.assertEqual(self.dialog()['focused'], 0)

    def test_answers(self):
        """Yes (Y, Alt+Y, Enter or Space on it, a click) deals anew; No (N, Alt+N, Esc, Space or
        Enter on it, a click) ends the program with exit code 0; the close box cancels: the
        picture stays whole until "New"."""
        yes, no, close = 'yes', 'no', 'cancel'
        cases = (
            ('y', yes), ((Keys.ALT, 'y'), yes), (Keys.ENTER, yes), (Keys.SPACE, yes), ('click Yes', yes),
            ('n', no), ((Keys.ALT, 'n'), no), (Keys.ESCAPE, no), ([Keys.TAB, Keys.SPACE], no),
            ([Keys.ARROW_RIGHT, Keys.ENTER], no), ('click No', no),
            ('close box', close),
        )
        for answer, outcome in cases:
            with self.subTest(answer=answer):
                self.win()
                if answer in ('click Yes', 'click No'):
                    self.driver.find_elements(By.CSS_SELECTOR, 'button.zv-dialog-button')[answer == 'click No'].click()
                elif answer == 'close box':
                    self.driver.find_element(By.CSS_SELECTOR, 'dialog .zv-box').click()
                else:
                    self.keys(*answer) if isinstance(answer, list) else self.keys(answer)
                if outcome == yes:
                    wait(lambda: not self.dialog(), what='the dialog to close')
                    self.assertEqual(self.board(), deals.SOLVED_DEAL.board)
                elif outcome == no:
                    self.assertEqual(wait(self.ended, what='the end'), ['Zorvanka has ended.', '0'])
                else:
                    wait(lambda: not self.dialog(), what='the dialog to close')
                    self.assertIsNone(self.ended())
                    self.assertEqual(self.driver.execute_script(READ_BOARD), [])
                    self.driver.find_element(By.CSS_SELECTOR, '.zv-menubar > .zv-menuitem').click()
                    self.driver.find_element(By.CSS_SELECTOR, '.zv-menu > .zv-menuitem').click()
                    self.assertEqual(self.board(), deals.SOLVED_DEAL.board)


class NarrowScreenTest(DialogTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A viewport narrower than a browser's window can be: the page shows the window at its
        # smallest (tiles of 44 CSS pixels, 44/105 of its size), so the screen is 239 of the
        # window's pixels wide.
        cls.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                   {'width': 100, 'height': 700, 'deviceScaleFactor': 1, 'mobile': False})

    def test_the_dialog(self):
        """On a screen 239 of the window's pixels wide, the dialog's lines (wider than half of it)
        are broken at spaces to 119 pixels; the words stay in order."""
        shown = self.win()
        lines = shown['text'].split('\n')
        self.assertGreater(len(lines), 3)
        widths = self.driver.execute_script("""
            const c = document.createElement('canvas').getContext('2d');
            c.font = getComputedStyle(document.querySelector('.zv-text')).font;
            return arguments[0].map((l) => c.measureText(l).width);""", lines)
        self.assertLessEqual(max(widths), 119)
        self.assertTrue(self.driver.execute_script(
            "const t = document.querySelector('.zv-text');"
            "return t.scrollWidth <= t.clientWidth && t.scrollHeight <= t.clientHeight;"), 'the text fits its box')
        self.assertEqual(' '.join(shown['text'].split()), ' '.join(' '.join(deals.DIALOG_LINES).split()))

    test_answers = None


class MenuTest(PageCase):
    def test_menu(self):
        """Game -> New deals again (by mouse, and by F10 or Alt and the keys); Game -> Exit ends
        the program with exit code 0, by mouse or by keyboard."""
        ways = {
            'mouse': lambda index: (self.driver.find_element(By.CSS_SELECTOR, '.zv-menubar > .zv-menuitem').click(),
                                    self.driver.find_elements(By.CSS_SELECTOR, '.zv-menu > .zv-menuitem')[index].click()),
            'F10': lambda index: self.keys(Keys.F10, Keys.ARROW_DOWN, *[Keys.ARROW_DOWN] * index, Keys.ENTER),
            'Alt': lambda index: self.keys(Keys.ALT, Keys.ENTER, *[Keys.ARROW_DOWN] * index, Keys.ENTER),
        }
        for way, choose in ways.items():
            with self.subTest(way=way, item='New'):
                self.open(deals.MIDNIGHT)
                self.driver.execute_script('Date.now = () => arguments[0];', clock_ms(deals.NOON.time))
                choose(0)
                self.assertEqual(self.board(), deals.NOON.board)
                self.assertIsNone(self.ended())
            with self.subTest(way=way, item='Exit'):
                self.open(deals.MIDNIGHT)
                choose(1)
                self.assertEqual(wait(self.ended, what='the end'), ['Zorvanka has ended.', '0'])

    def test_minimise_and_restore(self):
        """The minimise box folds the window to its title bar; restored, the board is as it was."""
        self.open()
        self.tile(6).click()
        box = self.driver.find_element(By.CSS_SELECTOR, '.zv-window .zv-box[aria-label=Minimise]')
        box.click()
        self.assertFalse(self.driver.find_element(By.CSS_SELECTOR, '.zv-client').is_displayed())
        box.click()
        self.assertTrue(self.driver.find_element(By.CSS_SELECTOR, '.zv-client').is_displayed())
        self.assertEqual(self.board(), '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')

    def test_close_box(self):
        """The window's close box ends the program too."""
        self.open()
        self.driver.find_element(By.CSS_SELECTOR, '.zv-window .zv-box[aria-label=Close]').click()
        self.assertEqual(wait(self.ended, what='the end'), ['Zorvanka has ended.', '0'])


class AccessibilityTest(PageCase):
    def test_board_in_the_accessibility_tree(self):
        """Chromium's accessibility tree holds each visible tile as a button named by its number;
        the gap is not there."""
        self.open()
        self.driver.execute_cdp_cmd('Accessibility.enable', {})
        nodes = self.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        buttons = sorted(int(n['name']['value']) for n in nodes
                         if not n.get('ignored') and n.get('role', {}).get('value') == 'button'
                         and n.get('name', {}).get('value', '').isdigit())
        self.assertEqual(buttons, list(range(1, 16)))


class ScaleTest(PageCase):
    scale = 1.5

    def test_device_scale(self):
        """At 1.5 device pixels a CSS pixel the client area keeps its 416 x 440 CSS pixels, its
        canvas has the device's pixels, and the picture fills the board, resampled smoothly."""
        self.open(deals.SOLVED_DEAL)
        self.assertEqual(self.driver.execute_script(
            "const c = document.querySelector('.zv-surface'); return [c.clientWidth, c.clientHeight, c.width, c.height];"),
            [416, 440, 624, 660])
        self.tile(0).click()
        wait(self.dialog, what='the win dialog')
        shown = self.pixels(0, 24, 416, 416)
        self.assertEqual((len(shown[0]), len(shown)), (624, 624))
        picture = deals.pictures()[0]
        # The picture (417 pixels from (0, 24)) spans device pixels 0 .. 626 across and 36 .. 662
        # down: resampled by the program's triangle filter to 626 x 626, within 1 of that.
        across, down = deals.resampling_taps(417, 626), deals.resampling_taps(417, 626)
        worst = 0
        for y in range(0, 624, 7):
            for x in list(range(0, 624, 7)) + [623]:
                expected = [0.0, 0.0, 0.0]
                for j, wy in down[y]:
                    row = picture[j]
                    for i, wx in across[x]:
                        for c in range(3):
                            expected[c] += wy * wx * row[i][c]
                worst = max(worst, max(abs(a - round(b)) for a, b in zip(shown[y][x], expected)))
        self.assertLessEqual(worst, 1, 'the picture lies under the whole board, resampled as at a desktop scale')


class NoWebAssemblyTest(PageCase):
    def test_says_what_is_missing(self):
        """In a browser without WebAssembly the page says so instead of the window."""
        script = self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                             {'source': 'delete globalThis.WebAssembly;'})['identifier']
        try:
            self.driver.get('file://' + PAGE)
            text = wait(lambda: self.driver.execute_script(
                "const n = document.getElementById('zv-notice'); return n.hidden ? null : n.textContent;"),
                what='the notice')
        finally:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': script})
        self.assertIn('it has no WebAssembly', text)
        self.assertEqual(self.driver.execute_script("return document.querySelectorAll('.zv-window').length"), 0)
        self.browser.console()  # the runtime's own report of what it lacks


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    requests = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        QuietHandler.requests.append(self.path)
        super().do_GET()


class NetworkTest(PageCase):
    def test_no_request_and_the_policy_in_force(self):
        """Served over HTTP, the page asks for nothing but itself while it is played; its policy
        refuses a connection, an image from elsewhere and a script that is not its own."""
        handler = functools.partial(QuietHandler, directory=os.path.dirname(PAGE))
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            base = 'http://127.0.0.1:%d/' % server.server_address[1]
            self.browser.requests()
            self.open(deals.MIDNIGHT, url=base + os.path.basename(PAGE))
            self.tile(6).click()
            self.assertEqual(self.board(), '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')
            self.assertEqual(QuietHandler.requests, ['/' + os.path.basename(PAGE)])
            self.assertEqual([u for u in self.browser.requests() if u.split(':')[0] in ('http', 'https', 'file', 'ws')],
                             [base + os.path.basename(PAGE)])
            blocked = self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1], base = arguments[0], seen = [];
                document.addEventListener('securitypolicyviolation', (e) => seen.push(e.effectiveDirective));
                const image = new Image();
                image.src = base + 'probe.png';
                document.body.append(image);
                const script = document.createElement('script');
                script.textContent = 'window.zvInjected = true;';
                document.body.append(script);
                fetch(base + 'probe').then(() => 'fetched', (e) => 'refused').then((fetched) =>
                  setTimeout(() => done([fetched, !!window.zvInjected, seen.sort()]), 300));""", base)
            self.assertEqual(blocked, ['refused', False, ['connect-src', 'img-src', 'script-src-elem']])
            self.assertEqual(QuietHandler.requests, ['/' + os.path.basename(PAGE)])
            self.browser.console()  # the refusals are reported there, as they should be
        finally:
            server.shutdown()
            server.server_close()


if __name__ == '__main__':
    unittest.main(verbosity=2)
