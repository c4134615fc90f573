"""The page on every screen, in headless Chromium: phones, tablets, a small or zoomed browser window
and any device pixel density show the whole window (smaller where it would not fit, never with a
tile under 44 CSS pixels; on a touch screen larger where it fits, in the middle of the screen),
the picture at the device's pixels under the whole board, after every change of the device's
ratio too; taps that act at once, on targets of a finger's size; and the page passes axe-core's
rules with the board, the open menu, the dialog and the end page. (A touch screen's targets, in
Chromium and Firefox: test_page.py's FingerTest.)"""
import contextlib
import os
import sys
import unittest

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import deals  # noqa: E402
from browser import Browser, wait_picture  # noqa: E402
from targets import TAP_REACH, TARGETS  # noqa: E402

PAGE = os.path.abspath(os.environ.get('ZORVANKA_PAGE', 'zorvanka.html'))
AXE = os.environ.get('ZORVANKA_AXE', os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), 'tools', 'node_modules', 'axe-core', 'axe.min.js'))
DAY_MS = 20446 * 86400 * 1000

# What the window takes on the screen, read in the page: the scroll extent, the window's and the
# viewport's rectangles, each visible tile's rectangle, and the client canvas' backing store.
GEOMETRY = """
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const root = document.documentElement;
const canvas = document.querySelector('.zv-surface');
return {
  scroll: [root.scrollWidth, root.scrollHeight], viewport: [root.clientWidth, window.innerHeight],
  window: box(document.querySelector('.zv-window')), client: box(document.querySelector('.zv-client')),
  tiles: [...document.querySelectorAll('.zv-client > button.zv-button')]
    .filter((b) => getComputedStyle(b).display !== 'none').map(box),
  backing: [canvas.width, canvas.height], ratio: window.devicePixelRatio,
};
"""
# The mean colour of the client canvas' board (device pixels of the picture's square below the
# strip) and the colour of its corners.
BOARD_COLOURS = """
const canvas = document.querySelector('.zv-surface');
const d = canvas.width / 416;
const top = Math.ceil(25 * d), size = Math.floor(416 * d) - 1;
const data = canvas.getContext('2d').getImageData(0, top, size, Math.min(size, canvas.height - top)).data;
const sum = [0, 0, 0];
for (let i = 0; i < data.length; i += 4) for (let c = 0; c < 3; c++) sum[c] += data[i + c];
const n = data.length / 4, at = (i) => [data[i], data[i + 1], data[i + 2]];
return {mean: sum.map((s) => s / n), corners: [at(0), at(data.length - 4)]};
"""


class Screen:
    """A viewport as a device shows it: CSS pixels, device pixels a CSS pixel, and touch."""

    def __init__(self, name, width, height, scale, mobile):
        self.name, self.width, self.height, self.scale, self.mobile = name, width, height, scale, mobile

    def apply(self, driver):
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': self.width, 'height': self.height, 'deviceScaleFactor': self.scale, 'mobile': self.mobile})
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': self.mobile, 'maxTouchPoints': 1})


SCREENS = (
    # name, CSS pixels, device pixels a CSS pixel, a phone or a tablet (touch)
    Screen('phone 320 x 568', 320, 568, 2, True),
    Screen('phone 360 x 640', 360, 640, 3, True),
    Screen('phone 390 x 844', 390, 844, 3, True),
    Screen('phone 640 x 360, on its side', 640, 360, 3, True),
    Screen('phone 844 x 390, on its side', 844, 390, 3, True),
    Screen('tablet 768 x 1024', 768, 1024, 2, True),
    Screen('tablet 1024 x 768, on its side', 1024, 768, 2, True),
    Screen('800 x 600 at 200 %', 400, 300, 2, False),
    Screen('1280 x 720 at 200 %', 640, 360, 2, False),
    Screen('1280 x 720 at 400 %', 320, 180, 4, False),
    Screen('1280 x 720', 1280, 720, 1, False),
    Screen('1280 x 720 at 150 % density', 1280, 720, 1.5, False),
    Screen('1920 x 1080', 1920, 1080, 1, False),
)
# The window at its designed size with the desk's margins: 418 x 481 CSS pixels and 8 and 24 around.
DESIGNED = (418 + 16, 481 + 48)
MARGINS = (8, 24)
# The least scale the window is shown at: its tiles 44 CSS pixels (105 of the window's with a
# mouse; on a touch screen the 104 that a tap reaches, a tile's last pixel being its neighbour's).
SMALLEST = {False: 44 / 105, True: 44 / 104}
# A touch screen at the narrowest fit, where every target is at its smallest; the window across it whole.
NARROWEST = Screen('touch screen 183 x 300, the narrowest fit', 183, 300, 2, True)

# The client area's canvas at the points given (device pixels), as [r, g, b] each.
CANVAS_AT = """
const canvas = document.querySelector('.zv-surface'), ctx = canvas.getContext('2d');
return arguments[0].map(([x, y]) => [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)]);
"""
# The frame's parts as shown, in CSS pixels: the client area's width, the frame boxes' left edges,
# the menu bar entry's width and its label's, the open menu's items' heights (if open), the
# dialog's title bar's height (if open).
FRAME = """
const box = (e) => e.getBoundingClientRect();
const q = (s) => [...document.querySelectorAll(s)].filter((e) => e.checkVisibility());
const entry = document.querySelector('.zv-menubar > .zv-menuitem'), title = document.querySelector('dialog .zv-titlebar');
return {client: box(document.querySelector('.zv-client')).width, boxes: q('.zv-window .zv-box').map((e) => box(e).left),
        entry: [box(entry).width, box(entry.firstChild).width], items: q('.zv-menu > .zv-menuitem').map((e) => box(e).height),
        dialog: title ? box(title).height : null};
"""


class FitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.addClassCleanup(cls.browser.close)  # also when the rest of the set-up fails
        cls.driver = cls.browser.driver
        source = ('(() => { const wall = %d; Date.now = () => wall; performance.now = () => 0; })();'
                  % DAY_MS)  # midnight: the gap in cell 7
        cls.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': source})

    def tearDown(self):
        errors = [text for level, text in self.browser.console() if level in ('SEVERE', 'ERROR')]
        self.assertEqual(errors, [], 'the console shows errors')

    def open(self):
        self.driver.get('file://' + PAGE)
        self.wait("return document.querySelectorAll('.zv-client > button.zv-button').length === 16 && "
                  "document.activeElement && document.activeElement.classList.contains('zv-button')", 'the board')

    def wait(self, script, what, *args):
        import time
        end = time.monotonic() + 10
        while not self.driver.execute_script(script, *args):
            if time.monotonic() > end:
                self.fail('timed out after 10 s waiting for ' + what)
            time.sleep(0.02)

    def settled(self):
        """Waits two animation frames, so that the page has fitted and painted."""
        self.driver.execute_async_script(
            'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));')

    def geometry(self):
        self.settled()
        return self.driver.execute_script(GEOMETRY)

    def check_fits(self, screen, shown):
        """The whole window across (no horizontal scrolling), down too unless its tiles would get
        smaller than 44 CSS pixels; with a mouse at the designed size where that fits, at the top
        of the screen; on a touch screen as large as fits, in the middle of the screen; the
        picture at the device's pixels for the size shown."""
        width, height = screen.width, screen.height
        scroll, viewport = shown['scroll'], shown['viewport']
        self.assertLessEqual(scroll[0], viewport[0], 'the page scrolls sideways: %s' % shown)
        left, top, right, bottom = shown['window']
        self.assertGreaterEqual(left, 0, 'the window is cut off on the left')
        self.assertLessEqual(right, viewport[0] + 0.01, 'the window is cut off on the right')
        sides = [min(r - l, b - t) for l, t, r, b in shown['tiles']]
        self.assertEqual(len(sides), 15)
        self.assertGreaterEqual(min(sides), 44 - 0.01, 'a tile is smaller than a finger: %s' % sides)
        fits = min(width / DESIGNED[0], height / DESIGNED[1])
        expected = max(fits if screen.mobile else min(1, fits), SMALLEST[screen.mobile])
        client = shown['client']
        scale = (client[2] - client[0]) / 416
        self.assertAlmostEqual(scale, expected, 3, 'the window is shown at %.3f of its size, not %.3f' % (scale, expected))
        self.assertAlmostEqual((client[3] - client[1]) / 440, expected, 3)
        if fits >= SMALLEST[screen.mobile]:
            self.assertLessEqual(bottom, viewport[1] + 0.01, 'the window is cut off at the bottom')
            if screen.mobile:
                self.assertAlmostEqual(top, viewport[1] - bottom, delta=1, msg='the window is not in the middle of '
                                       'the screen, top to bottom: %s in %s' % (shown['window'], viewport))
        if not screen.mobile:
            self.assertAlmostEqual(top, MARGINS[1] * expected, delta=0.5, msg='the window is not at the top of the screen')
        self.assertAlmostEqual(left, viewport[0] - right, delta=1, msg='the window is not in the middle of the screen, '
                               'across: %s in %s' % (shown['window'], viewport))
        d = screen.scale * expected
        self.assertEqual(shown['backing'], [round(416 * d), round(440 * d)],
                         'the client area\'s canvas has the device\'s pixels at the size shown')

    def check_picture(self, d):
        """The client area's canvas holds picture1.jpg drawn at `d` device pixels a CSS pixel."""
        backing = self.driver.execute_script("const c = document.querySelector('.zv-surface'); return [c.width, c.height];")
        expected = deals.drawn_board(deals.pictures()[0], d, backing)
        shown = self.driver.execute_script(CANVAS_AT, [point for point, _ in expected])
        worst = max(max(abs(a - b) for a, b in zip(colour, want)) for colour, (_, want) in zip(shown, expected))
        self.assertLessEqual(worst, 1, 'the board is not picture1.jpg drawn at %g device pixels a CSS pixel' % d)

    def test_every_screen(self):
        """On phones, tablets, small and zoomed windows and at any density, the window fits the
        viewport's width (and its height, down to tiles of 44 CSS pixels), with a mouse at its
        designed size wherever that fits, on a touch screen as large as fits, in the middle; once
        the tiles go (the win), the whole picture shows drawn at the device's pixels, the same
        picture at any size."""
        picture = deals.pictures()[0]
        mean = [sum(p[c] for row in picture[1:416] for p in row[:416]) / (415 * 416) for c in range(3)]
        for screen in SCREENS:
            with self.subTest(screen=screen.name), self.solved():
                screen.apply(self.driver)
                self.open()
                shown = self.geometry()
                self.check_fits(screen, shown)
                # The win: every tile goes, and the whole picture shows.
                self.tile(0).click()
                self.wait("return !!document.querySelector('dialog.zv-dialog[open]')", 'the win dialog')
                wait_picture(self.browser)
                self.settled()
                self.check_picture(screen.scale * (shown['client'][2] - shown['client'][0]) / 416)
                colours = self.driver.execute_script(BOARD_COLOURS)
                for c in range(3):
                    self.assertAlmostEqual(colours['mean'][c], mean[c], delta=2.0,
                                           msg='the board shows the picture, whole: %s' % colours)
                for corner in colours['corners']:
                    self.assertNotEqual(corner, [0xEF, 0xEF, 0xEF], 'the picture reaches the board\'s corners')

    def test_fits_again_at_once(self):
        """Turning a phone, resizing or zooming the window fits the window again at once, and the
        board is as it was; the win dialog is shown at the window's size."""
        first, turned = SCREENS[1], SCREENS[3]
        first.apply(self.driver)
        self.open()
        self.tile(6).click()
        board = self.board()
        for screen in (turned, SCREENS[10], SCREENS[9], first):
            with self.subTest(screen=screen.name):
                screen.apply(self.driver)
                self.check_fits(screen, self.geometry())
                self.assertEqual(self.board(), board)

    def test_tap(self):
        """On a phone, a tap slides a tile (taps are not held back for a double-tap zoom), and a
        long press selects no text and opens no callout."""
        SCREENS[1].apply(self.driver)
        self.open()
        styles = self.driver.execute_script(
            "const s = getComputedStyle(arguments[0]);"
            "return [s.touchAction, s.userSelect || s.webkitUserSelect, s.webkitTouchCallout || 'none'];", self.tile(6))
        self.assertEqual(styles, ['manipulation', 'none', 'none'])
        self.assertIn('width=device-width', self.driver.find_element(
            By.CSS_SELECTOR, 'meta[name=viewport]').get_attribute('content'))
        x, y = self.centre(self.tile(6))
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
        self.wait("return arguments[0].style.display === 'none'", 'the tapped tile to slide', self.tile(6))
        self.assertEqual(self.board(), '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')
        x, y = self.centre(self.tile(0))
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
        self.driver.execute_async_script('setTimeout(arguments[0], 900)')
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
        self.assertEqual(self.driver.execute_script('return String(getSelection())'), '')
        self.assertEqual(self.board(), '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')

    @contextlib.contextmanager
    def solved(self):
        """The page's wall clock at the solved deal (a click on a tile wins) while the block runs."""
        clock = '(() => { const wall = %d; Date.now = () => wall; })();'
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': clock % (DAY_MS + 73766)})
        try:
            yield
        finally:
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': clock % DAY_MS})

    def states(self):
        """(name, what reaches it) of the states of the solved deal a player meets, in order from
        the page just opened: the board, the open menu, the win dialog."""
        game = lambda: self.driver.find_element(By.CSS_SELECTOR, '.zv-menubar > .zv-menuitem')  # noqa: E731
        return (('the board', lambda: None), ('the open menu', lambda: game().click()),
                ('the win dialog', lambda: (game().click(), self.tile(0).click())))

    def test_accessibility(self):
        """axe-core finds no violation with the board, the open menu, the win dialog and the end
        page, on a desktop and on a phone."""
        with open(AXE) as f:
            axe = f.read()
        with self.solved():
            for screen in (SCREENS[10], SCREENS[1]):
                screen.apply(self.driver)
                self.open()
                states = self.states() + (
                    ('the end page', lambda: self.driver.find_elements(By.CSS_SELECTOR, 'dialog button.zv-dialog-button')[1].click()),)
                for state, reach in states:
                    with self.subTest(screen=screen.name, state=state):
                        reach()
                        self.settled()
                        violations = self.driver.execute_async_script(axe + """
                            const done = arguments[arguments.length - 1];
                            axe.run(document).then((r) => done(r.violations.map((v) =>
                              v.id + ': ' + v.nodes.map((n) => n.target.join(' ') + ' ' + (n.failureSummary || '')).join('; '))),
                              (e) => done(['axe failed: ' + e]));""")
                        self.assertEqual(violations, [], 'axe-core with %s' % state)

    def test_mouse_targets_as_drawn(self):
        """With a mouse the targets are as the desktop program draws them: at the narrowest fit
        and at the designed size, a click reaches each only where it is drawn, the frame's boxes
        stand 18 of the window's pixels apart, the menu bar's entry is its caption and 7 pixels
        either side, the menu's items 21 high, the dialog at the window's scale."""
        mouse = Screen('183 x 300 with a mouse', NARROWEST.width, NARROWEST.height, NARROWEST.scale, False)
        with self.solved():
            for screen in (mouse, SCREENS[10]):
                screen.apply(self.driver)
                self.open()
                for state, reach in self.states():
                    with self.subTest(screen=screen.name, state=state):
                        reach()
                        self.settled()
                        groups = TARGETS[state]
                        reached = self.driver.execute_script(TAP_REACH, [[name, selector] for name, selector, _ in groups])
                        # (within the 2 pixels hit-testing rounds a fractional edge out to, and
                        # but for the menu bar's entry with its list open, which holds the list)
                        self.assertEqual([r for r in reached if r[1] > min(r[3][2:]) + 2 and
                                          not (state == 'the open menu' and r[0].startswith('menu bar'))], [],
                                         'targets a click reaches beyond what they draw')
                        shown = self.driver.execute_script(FRAME)
                        scale = shown['client'] / 416
                        self.assertAlmostEqual(shown['boxes'][1] - shown['boxes'][0], 18 * scale, delta=0.5)
                        self.assertAlmostEqual(shown['entry'][0], shown['entry'][1] + 14 * scale, delta=0.5)
                        for height in shown['items']:
                            self.assertAlmostEqual(height, 21 * scale, delta=0.5)
                        if shown['dialog'] is not None:
                            self.assertAlmostEqual(shown['dialog'], 21 * scale, delta=0.5)

    def tile(self, cell):
        return self.driver.find_elements(By.CSS_SELECTOR, '.zv-client > button.zv-button')[cell]

    def centre(self, element):
        return self.driver.execute_script(
            "const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];", element)

    def board(self):
        return deals.board(self.driver.execute_script(
            "return [...document.querySelectorAll('.zv-client > button.zv-button')]"
            ".filter((b) => getComputedStyle(b).display !== 'none').map((b) => [b.offsetLeft, b.offsetTop, b.textContent]);"))


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
