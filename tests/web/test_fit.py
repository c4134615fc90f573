"""The page on every screen, in headless Chromium: phones, a small or zoomed browser window and
any device pixel density show the whole window (smaller where it would not fit, never with a tile
under 44 CSS pixels), the picture at the device's pixels under the whole board, taps that act at
once; and the page passes axe-core's rules with the board, the open menu, the dialog and the end
page."""
import os
import sys
import unittest

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import deals  # noqa: E402
from browser import Browser  # noqa: E402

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
    # name, CSS pixels, device pixels a CSS pixel, a phone
    Screen('phone 320 x 568', 320, 568, 2, True),
    Screen('phone 360 x 640', 360, 640, 3, True),
    Screen('phone 390 x 844', 390, 844, 3, True),
    Screen('phone 640 x 360, on its side', 640, 360, 3, True),
    Screen('800 x 600 at 200 %', 400, 300, 2, False),
    Screen('1280 x 720 at 200 %', 640, 360, 2, False),
    Screen('1280 x 720 at 400 %', 320, 180, 4, False),
    Screen('1280 x 720', 1280, 720, 1, False),
    Screen('1280 x 720 at 150 % density', 1280, 720, 1.5, False),
)
# The window at its designed size with the desk's margins: 418 x 481 CSS pixels and 8 and 24 around.
DESIGNED = (418 + 16, 481 + 48)


class FitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.driver = cls.browser.driver
        source = ('(() => { const wall = %d; Date.now = () => wall; performance.now = () => 0; })();'
                  % DAY_MS)  # midnight: the gap in cell 7
        cls.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': source})

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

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
        smaller than 44 CSS pixels; the designed size where that fits; the picture at the
        device's pixels for the size shown."""
        width, height = screen.width, screen.height
        scroll, viewport = shown['scroll'], shown['viewport']
        self.assertLessEqual(scroll[0], viewport[0], 'the page scrolls sideways: %s' % shown)
        left, top, right, bottom = shown['window']
        self.assertGreaterEqual(left, 0, 'the window is cut off on the left')
        self.assertLessEqual(right, viewport[0] + 0.01, 'the window is cut off on the right')
        sides = [min(r - l, b - t) for l, t, r, b in shown['tiles']]
        self.assertEqual(len(sides), 15)
        self.assertGreaterEqual(min(sides), 44 - 0.01, 'a tile is smaller than a finger: %s' % sides)
        fits = min(1, width / DESIGNED[0], height / DESIGNED[1])
        expected = max(fits, 44 / 105)
        client = shown['client']
        scale = (client[2] - client[0]) / 416
        self.assertAlmostEqual(scale, expected, 3, 'the window is shown at %.3f of its size, not %.3f' % (scale, expected))
        self.assertAlmostEqual((client[3] - client[1]) / 440, expected, 3)
        if fits >= 44 / 105:
            self.assertLessEqual(bottom, viewport[1] + 0.01, 'the window is cut off at the bottom')
        d = screen.scale * expected
        self.assertEqual(shown['backing'], [round(416 * d), round(440 * d)],
                         'the client area\'s canvas has the device\'s pixels at the size shown')

    def test_every_screen(self):
        """On phones, small and zoomed windows and at any density, the window fits the viewport's
        width (and its height, down to tiles of 44 CSS pixels), at its designed size wherever
        that fits; the picture lies under the whole board at the device's pixels, the same
        picture at any size."""
        picture = deals.pictures()[0]
        mean = [sum(p[c] for row in picture[1:416] for p in row[:416]) / (415 * 416) for c in range(3)]
        for screen in SCREENS:
            with self.subTest(screen=screen.name):
                screen.apply(self.driver)
                self.open()
                self.check_fits(screen, self.geometry())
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
        for screen in (turned, SCREENS[7], SCREENS[6], first):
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

    def test_accessibility(self):
        """axe-core finds no violation with the board, the open menu, the win dialog and the end
        page, on a desktop and on a phone."""
        with open(AXE) as f:
            axe = f.read()
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {
            'source': '(() => { const wall = %d; Date.now = () => wall; })();' % (DAY_MS + 73766)})  # the solved deal
        try:
            for screen in (SCREENS[7], SCREENS[1]):
                screen.apply(self.driver)
                self.open()
                states = (
                    ('the board', lambda: None),
                    ('the open menu', lambda: self.driver.find_element(By.CSS_SELECTOR, '.zv-menubar > .zv-menuitem').click()),
                    ('the win dialog', lambda: (self.driver.find_element(By.CSS_SELECTOR, '.zv-menubar > .zv-menuitem').click(),
                                                self.tile(0).click())),
                    ('the end page', lambda: self.driver.find_elements(By.CSS_SELECTOR, 'dialog button.zv-dialog-button')[1].click()),
                )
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
        finally:
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {
                'source': '(() => { const wall = %d; Date.now = () => wall; })();' % DAY_MS})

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
    unittest.main(verbosity=2)
