"""The web page in a real browser, played as a player would (mouse, keyboard, the win dialog, the
menu, the end page, reload, Back and Forward) with the page's clock set from outside the page
before its own script runs, in a time zone other than UTC. ZORVANKA_ENGINE names the browser:
chromium (the default), firefox or webkit (see browser.py); each test class runs in every engine
that can run it, and says why where one cannot."""
import base64
import functools
import hashlib
import http.server
import io
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import deals  # noqa: E402
import scenarios  # noqa: E402
from targets import TAP_REACH, TARGETS  # noqa: E402
from browser import COMMAND_S, ENGINES, REFUSED, BrowserError, wait_picture  # noqa: E402
from xsession import check_nothing_left, failed_set_up, failing  # noqa: E402  (browser.py puts tests/x11 on the path)

PAGE = os.path.abspath(os.environ.get('ZORVANKA_PAGE', 'zorvanka.html'))
ENGINE = os.environ.get('ZORVANKA_ENGINE', 'chromium')
VERSION = os.environ.get('ZORVANKA_VERSION', '')
DAY_MS = 20446 * 86400 * 1000  # 2026-12-24 00:00 UTC: only the time of day seeds a deal
# The browsers' time zone, 5 h 45 min east of UTC: a deal from the local time of day differs
# from every deal the tests expect.
ZONE, ZONE_OFFSET_MIN = 'Asia/Kathmandu', -345


# What each engine says of a script whose page went away under it.
UNLOADED = ('before the unload event', 'context was destroyed', 'Document was unloaded')


def clock_ms(time_of_day):
    """UTC milliseconds of `time_of_day` ('hh:mm:ss.mmm') on the tests' day."""
    h, m, s = time_of_day.split(':')
    return DAY_MS + ((int(h) * 60 + int(m)) * 60 * 1000) + round(float(s) * 1000)


# What the page shows, read in the page. A tile shows when the browser would paint it (not
# display: none, not visibility: hidden, not transparent, not of no size); the gap's own button,
# captioned "0", is listed where it shows, so that a gap left visible reads as one.
TILES = "[...document.querySelectorAll('.zv-client > button.zv-button')]"
READ_BOARD = """
return %s.filter((b) => b.checkVisibility({visibilityProperty: true, opacityProperty: true}) &&
                       b.offsetWidth > 0 && b.offsetHeight > 0)
         .map((b) => [b.offsetLeft, b.offsetTop, b.textContent]);
""" % TILES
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
# The middle of the `index`th element that `selector` matches, in viewport coordinates, or null.
CENTRE = """
const e = document.querySelectorAll(arguments[0])[arguments[1]];
if (!e) return null;
const r = e.getBoundingClientRect();
return [r.left + r.width / 2, r.top + r.height / 2];
"""
# What the page shows, in a few words, for a failure's message.
STATE = """
const n = document.getElementById('zv-notice'), d = document.querySelector('dialog.zv-dialog');
const a = document.activeElement;
return {url: location.href, notice: n && !n.hidden ? n.textContent : null,
        dialog: d && d.open ? d.textContent : null, tiles: %s.length,
        focus: a ? a.tagName.toLowerCase() + (a.className ? '.' + a.className.split(' ').join('.') : '') +
                   (a.textContent ? ' "' + a.textContent.slice(0, 20) + '"' : '') : null};
""" % TILES
BOARD_READY = ("return %s.length === 16 && document.activeElement && "
               "document.activeElement.classList.contains('zv-button')" % TILES)


def engines(*names):
    """A test class runs in the engines named (in every engine where none is)."""
    def mark(cls):
        cls.engines = names or tuple(ENGINES)
        return cls
    return mark


class PageCase(unittest.TestCase):
    scale = 1.0
    engines = ()
    options = {}  # the engine's touch or contrast (see browser.py)
    # The run so far: whether the page has shown its board, and if it has not by the first wait
    # for it, why not. A page that never shows its board fails every test that waits for it at
    # once after that, with that first reason, rather than each after its own wait.
    progress = {'board shown': False, 'never shown': None}

    @classmethod
    def setUpClass(cls):
        # A clean-up, not tearDownClass: it also runs when the rest of a set-up fails.
        cls.browser = ENGINES[ENGINE](scale=cls.scale, zone=ZONE, **cls.options)
        cls.addClassCleanup(cls.browser.close)

    def tearDown(self):
        if self.browser.stuck:
            return  # the test has failed with that reason; the console can no longer be read
        errors = self.browser.errors()
        self.assertEqual(errors, [], '%s: the console shows errors' % ENGINE)

    def run_js(self, script, *args):
        return self.browser.run(script, *args)

    def wait(self, predicate, what, timeout=10.0):
        """predicate()'s first true value within `timeout` seconds; else a failure that says what
        the page showed last."""
        end = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > end:
                self.fail('%s: waited %g s for %s; the page shows %s' % (ENGINE, timeout, what, self.state()))
            time.sleep(0.02)

    def state(self):
        try:
            shown = self.run_js(STATE)
            if shown['tiles']:
                shown['board'] = self.board()
            return shown
        except BrowserError as error:
            return 'nothing readable (%s)' % error

    def open(self, deal=deals.MIDNIGHT, tick=0, url=None):
        """Opens the page with its clocks standing at `deal`'s time and at `tick`; waits for the
        first painted board."""
        if self.progress['never shown']:
            self.fail(self.progress['never shown'])
        self.browser.set_clock(clock_ms(deal.time), tick)
        self.browser.errors()
        try:
            self.browser.goto(url or 'file://' + self.browser.page(PAGE))
        except BrowserError as error:
            self.no_board(error)
            raise
        self.wait_board()

    def wait_board(self):
        if self.progress['never shown']:
            self.fail(self.progress['never shown'])
        try:
            self.wait(self.board_ready, 'the sixteen tiles, the first focused')
        except AssertionError as error:  # a BrowserError too
            self.no_board(error)
            raise
        self.progress['board shown'] = True

    def no_board(self, error):
        """Keeps `error`, which ended a wait for the board, as the reason of the run's page never
        showing its board, unless it has shown it."""
        if not self.progress['board shown']:
            self.progress['never shown'] = ('%s: the page has not shown its board in this run; the first wait for it '
                                            '(%s) ended: %s' % (ENGINE, self.id().split('.', 1)[-1], str(error).split('\n')[0]))

    def board_ready(self):
        # After a reload (Start again, the browser's own) a look may reach the page as it unloads:
        # the engine then ends the script without an answer, and the board is not there yet.
        try:
            return self.run_js(BOARD_READY)
        except BrowserError as error:
            if any(said in str(error) for said in UNLOADED):
                return False
            raise

    def board(self):
        return deals.board(self.run_js(READ_BOARD))

    def assertBoard(self, expected, what='the board'):
        """The page shows the board `expected` (deals.board's text) within a few seconds: a deal
        or a move may still be under way when the input that caused it has returned."""
        seen = []
        end = time.monotonic() + 5
        while not seen or (seen[-1] != expected and time.monotonic() < end):
            seen.append(self.board())
            if seen[-1] != expected:
                time.sleep(0.02)
        if seen[-1] != expected:
            self.fail('%s: %s: expected %s, the page shows %s%s'
                      % (ENGINE, what, expected, seen[-1], ' (before: %s)' % seen[0] if seen[0] != seen[-1] else ''))

    def click(self, selector, index=0):
        """A real click in the middle of the `index`th element that `selector` matches."""
        centre = self.run_js(CENTRE, selector, index)
        self.assertIsNotNone(centre, '%s: no element %s [%d] to click' % (ENGINE, selector, index))
        self.browser.click_at(*centre)

    def click_tile(self, cell):
        self.click('.zv-client > button.zv-button', cell)

    def keys(self, *names):
        self.browser.keys(*names)

    def focused_cell(self):
        return self.run_js('return %s.indexOf(document.activeElement)' % TILES)

    def pixels(self, left, top, width, height):
        """The client area's canvas as rows of (r, g, b), in the device's pixels."""
        import base64
        w, h, data = self.run_js(READ_PIXELS, left, top, width, height)
        raw = base64.b64decode(data)
        return [[tuple(raw[(y * w + x) * 4:(y * w + x) * 4 + 3]) for x in range(w)] for y in range(h)]

    def title_bar_icon(self):
        """The title bar's icon: its CSS size, and its canvas' pixels as (r, g, b, a) rows."""
        import base64
        css, w, h, data = self.run_js("""
            const icon = document.querySelector('canvas.zv-icon'), box = icon.getBoundingClientRect();
            const rgba = icon.getContext('2d').getImageData(0, 0, icon.width, icon.height).data;
            let text = '';
            for (let i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode(...rgba.subarray(i, i + 0x8000));
            return [[box.width, box.height], icon.width, icon.height, btoa(text)];""")
        raw = base64.b64decode(data)
        return css, [[tuple(raw[(y * w + x) * 4:(y * w + x) * 4 + 4]) for x in range(w)] for y in range(h)]

    def check_title_bar_icon(self, ratio=None, zoom=1):
        """The title bar's icon, 16 CSS pixels square (times the window's `zoom`), is the icon drawn
        at the device's pixels for it (`ratio` device pixels a CSS pixel; the page's own scale)."""
        size = round(16 * (ratio or self.scale) * zoom)
        self.wait(lambda: len(self.title_bar_icon()[1]) == size, f'the title bar\'s icon at {size} x {size}', timeout=5)
        css, shown = self.title_bar_icon()
        for side in css:
            self.assertAlmostEqual(side, 16 * zoom, delta=0.05)
        self.assertEqual((len(shown[0]) if shown else 0, len(shown)), (size, size), 'the icon has the device pixels')
        # The drawing itself, at that size, from the build's zorvanka-icon (PAM, R, G, B, A).
        drawn = subprocess.run([os.environ['ZORVANKA_ICON_TOOL'], str(size)], capture_output=True, check=True).stdout
        raw = drawn.split(b'ENDHDR\n', 1)[1]
        expected = [[tuple(raw[(y * size + x) * 4:(y * size + x) * 4 + 4]) for x in range(size)] for y in range(size)]
        wrong = sum(a != b for row, want in zip(shown, expected) for a, b in zip(row, want))
        self.assertEqual(wrong, 0, f'pixels of the {size} px icon not the drawing\'s')

    # The client area's canvas: its CSS width, the device's ratio, its backing store, and its
    # colours at the points given.
    CANVAS = """
        const canvas = document.querySelector('.zv-surface'), ctx = canvas.getContext('2d');
        return [canvas.getBoundingClientRect().width, window.devicePixelRatio, canvas.width, canvas.height,
                arguments[0].map(([x, y]) => [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)])];"""

    def wait_drawn(self, d):
        """Waits (5 s at most) for the client area's canvas to have the device's pixels at `d`
        device pixels a CSS pixel and to hold picture1.jpg drawn at them (within 1 of the
        program's resampling); its [CSS width, device ratio, backing width, height]."""
        backing = [round(416 * d), round(440 * d)]
        expected = deals.drawn_board(deals.pictures()[0], d, backing, steps=6)

        def drawn():
            shown = self.run_js(self.CANVAS, [point for point, _ in expected])
            worst = (max(max(abs(a - b) for a, b in zip(c, e)) for c, (_, e) in zip(shown[4], expected))
                     if shown[2:4] == backing else 255)
            return shown[:4] + [worst]
        return self.wait(lambda: (lambda s: s[:4] if s[4] <= 1 else None)(drawn()),
                         'the canvas at %g device pixels a CSS pixel (it shows %s)' % (d, drawn()), timeout=5)

    def dialog(self):
        return self.run_js("""
            const d = document.querySelector('dialog.zv-dialog');
            if (!d || !d.open) return null;
            return {title: d.querySelector('.zv-title').textContent,
                    text: d.querySelector('.zv-text').textContent,
                    language: d.querySelector('.zv-text').lang,
                    buttons: [...d.querySelectorAll('button.zv-dialog-button')].map((b) => b.textContent),
                    focused: [...d.querySelectorAll('button.zv-dialog-button')].indexOf(document.activeElement),
                    modal: d.matches(':modal')};""")

    def ended(self):
        return self.run_js(
            "const n = document.getElementById('zv-notice');"
            "return n.hidden || !n.querySelector('p') ? null : [n.querySelector('p').textContent, n.dataset.exitCode];")

    def win(self):
        """Deals the solved order and clicks a tile that cannot move: the win dialog opens."""
        self.open(deals.SOLVED_DEAL)
        self.assertBoard(deals.SOLVED_DEAL.board, 'the deal at %s UTC' % deals.SOLVED_DEAL.time)
        wait_picture(self.browser)
        self.click_tile(0)
        return self.wait(self.dialog, 'the win dialog after a click on the solved board')


# The page's file alone, read once: in no browser, so in the first engine's run.
@engines('chromium')
class PageFileTest(unittest.TestCase):
    def test_one_page_without_build_paths(self):
        """The page is one file whose policy comes first in its head; it names no path of the
        machine that built it (the same sources give the same page anywhere)."""
        with open(PAGE, 'rb') as f:
            page = f.read()
        head = page[:page.index(b'</head>')]
        self.assertRegex(head, rb'^<!DOCTYPE html>\s*(<!--[^>]*-->\s*)?<html lang="en">\s*<head>\s*<meta charset="utf-8">\s*'
                               rb'<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; ')
        self.assertEqual(page.count(b'<script'), 2, 'the scripts: the fit of the markup\'s frame, then the program')
        self.assertNotRegex(page, rb'<(script|img|iframe|link|audio|video)\b[^>]*\b(src|href)="(?!data:)')
        for path in (os.environ.get('ZORVANKA_SOURCE', ''), os.path.dirname(PAGE)):
            if path:
                self.assertNotIn(path.encode(), page)


@engines()
class WindowTest(PageCase):
    def test_caption_title_and_client_size(self):
        """The title bar and the document say "Zorvanka."; the client area is 416 x 440 CSS pixels
        with the menu bar's "Game" above it and the sixteen tiles on the designed grid."""
        self.open()
        self.assertEqual(self.run_js('return document.title'), 'Zorvanka.')
        self.assertEqual(self.run_js("return document.querySelector('.zv-window .zv-title').textContent"), 'Zorvanka.')
        client = self.run_js(
            "const r = document.querySelector('.zv-client').getBoundingClientRect(); return [r.width, r.height];")
        self.assertEqual(client, [416, 440])
        self.assertEqual(self.run_js("return [...document.querySelectorAll('.zv-menubar > .zv-menuitem')]"
                                     ".map((e) => e.innerText)"), ['Game'])
        geometry = self.run_js(
            "return %s.map((b) => [b.style.left, b.style.top, b.style.width, b.style.height].map(parseFloat));" % TILES)
        self.assertEqual(geometry, [[104 * (c % 4), 24 + 104 * (c // 4), 105, 105] for c in range(16)])

    def test_deals_from_the_clock(self):
        """The deal comes from the browser's UTC time of day, to the millisecond, in a browser
        whose local time is 5 h 45 min ahead."""
        for deal in (deals.MIDNIGHT, deals.NOON, deals.SOLVED_DEAL):
            with self.subTest(time=deal.time):
                self.open(deal)
                self.assertEqual(self.run_js('return new Date(Date.now()).getTimezoneOffset()'), ZONE_OFFSET_MIN,
                                 '%s does not run in %s (is tzdata installed?)' % (ENGINE, ZONE))
                self.assertBoard(deal.board, 'the deal at %s UTC' % deal.time)
                self.assertEqual(self.focused_cell(), 0, 'the first tile has the focus')

    def test_picture_from_the_tick_count(self):
        """The gap shows picture (tick mod 7) + 1, pixel for pixel as libjpeg-turbo decodes it."""
        pictures = deals.pictures()
        gap = deals.MIDNIGHT.gap
        left, top = 104 * (gap % 4), 24 + 104 * (gap // 4)
        for tick, index in ((0, 0), (6, 6), (7 * 1000 + 3, 3)):
            with self.subTest(tick=tick):
                self.open(deals.MIDNIGHT, tick)
                wait_picture(self.browser)
                shown = self.pixels(left + 1, top + 1, 103, 103)
                expected = [row[left + 1:left + 104] for row in pictures[index][top - 24 + 1:top - 24 + 104]]
                self.assertTrue(shown == expected, 'the gap does not show picture%d.jpg at tick %d' % (index + 1, tick))


@engines()
class PlayTest(PageCase):
    def test_keyboard(self):
        """Tab and Shift+Tab go round the visible tiles, the arrows too; Enter and Space press the
        focused tile."""
        self.open()
        self.keys('Shift+Tab')
        self.assertEqual(self.focused_cell(), 15)
        self.keys('Tab')
        self.assertEqual(self.focused_cell(), 0)
        self.keys(*['Tab'] * 6)
        self.assertEqual(self.focused_cell(), 6)
        self.keys('Enter')
        self.assertBoard('4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')
        self.assertEqual(self.focused_cell(), -1)
        self.keys('Tab', 'ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowLeft')
        self.assertEqual(self.focused_cell(), 2)
        self.keys('Space')
        self.assertBoard('4 6 0 8 / 1 5 2 7 / 9 10 11 3 / 13 14 15 12')
        self.keys('Tab', 'ArrowLeft')
        self.assertEqual(self.focused_cell(), -1, 'the arrows stop on the tool bar strip')
        self.assertTrue(self.run_js("return document.activeElement.classList.contains('zv-strip')"),
                        'the tool bar strip has the focus')
        self.assertEqual(self.run_js("const s = getComputedStyle(document.activeElement); "
                                     "return [s.outlineStyle, s.outlineWidth];"), ['dotted', '1px'],
                         'the focused strip shows no focus mark')


# A board cell's middle in viewport coordinates, whatever shows there (a tile, the gap, the picture).
CELL_CENTRE = """
const r = document.querySelector('.zv-client').getBoundingClientRect(), cell = arguments[0];
const x = 104 * (cell % 4) + 52, y = 24 + 104 * Math.floor(cell / 4) + 52;
return [r.left + x * r.width / 416, r.top + y * r.height / 440];
"""
# The scenarios' key names (xdotool's) as browser.py names them.
SCENARIO_KEYS = {'space': 'Space', 'Return': 'Enter', 'shift+Tab': 'Shift+Tab'}


class PagePlayer(scenarios.Player):
    """The scenarios in the page: real clicks in the middle of a cell and on the dialog's buttons,
    real keys, "Game" and its item clicked, a window closed by its close box (Alt+F4 is the
    browser's own); the board and the dialog read in the page."""

    def __init__(self, test):
        self.test = test

    def start(self, deal):
        self.test.open(deal)

    def click(self, cell, tile):
        self.test.browser.click_at(*self.test.run_js(CELL_CENTRE, cell))

    def keys(self, *keys):
        self.test.keys(*(SCENARIO_KEYS.get(key, key) for key in keys))

    def close(self):
        self.test.click('dialog .zv-box' if self.test.dialog() else '.zv-window .zv-box[aria-label=Close]')

    def answer(self, button):
        self.test.click('button.zv-dialog-button', ['Yes', 'No'].index(button))

    def choose(self, item):
        self.test.click('.zv-menubar > .zv-menuitem')
        self.test.click('.zv-menu > .zv-menuitem', ['New', 'Exit'].index(item))

    def switch_away(self):
        self.test.browser.switch_away()

    def set_clock(self, deal):
        # This document's clock, and that of any page loaded after it.
        self.test.run_js('Date.now = () => arguments[0];', clock_ms(deal.time))
        self.test.browser.set_clock(clock_ms(deal.time), 0)

    def board(self):
        return self.test.board()

    def dialog(self):
        shown = self.test.dialog()
        if shown is None:
            return None
        return {'title': shown['title'], 'lines': tuple(shown['text'].split('\n')), 'buttons': shown['buttons'],
                'focused': shown['buttons'][shown['focused']] if shown['focused'] >= 0 else None}

    def exit_code(self, timeout):
        end = time.monotonic() + timeout
        while True:
            ended = self.test.ended()
            if ended or time.monotonic() > end:
                return int(ended[1]) if ended else None
            time.sleep(0.05)

    def explain(self, what):
        return '%s: %s; the page shows %s' % (ENGINE, what, self.test.state())


@engines()
class ScenarioTest(PageCase):
    """The player's scenarios of tests/scenarios.py, as every harness plays them."""


scenarios.add_tests(ScenarioTest, PagePlayer)


@engines()
class TouchTest(PageCase):
    def test_touch(self):
        """A tap on a tile next to the gap slides it, as a click does."""
        self.open()
        self.browser.tap_at(*self.run_js(CENTRE, '.zv-client > button.zv-button', 6))
        self.wait(lambda: self.board() != deals.MIDNIGHT.board, 'the move after a tap on cell 6')
        self.assertBoard('4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')


# Records each WebAssembly module the page instantiates in window.zvInstantiated: 'decoder' (the
# page's own JPEG decoder, which exports decode) or 'program'.
INSTANTIATIONS = """
window.zvInstantiated = [];
const instantiate = WebAssembly.instantiateStreaming;
WebAssembly.instantiateStreaming = function (...args) {
  return instantiate.apply(this, args).then((result) => {
    window.zvInstantiated.push('decode' in result.instance.exports ? 'decoder' : 'program');
    return result;
  });
};
"""
# The digest of the pixels libjpeg-turbo decodes from the page's check of the browser's decoder.
REFERENCE = re.compile(r'(const ZV_PROBE = Object\.freeze\(\{[^}]*"rgba":")([0-9a-f]{8})(")')


def wrong_reference(page):
    """The text of a page (the one page, the site's) whose check of the browser's decoder expects
    other pixels than the browser gives, its policy's hash of its script made anew: the page as it
    is in a browser whose decoder does not give libjpeg-turbo's pixels."""
    found = REFERENCE.search(page)
    if not found:
        raise AssertionError('the page carries no reference for its check of the browser\'s decoder')
    def digest(script):
        return "'sha256-" + base64.b64encode(hashlib.sha256(script.encode('utf-8')).digest()).decode('ascii') + "'"
    # The script that holds the reference (the page's, after the script that fits its frame).
    start, end = page.rindex('<script>', 0, found.start(2)) + len('<script>'), page.index('</script>', found.end(2))
    script = page[start:end]
    wrong = page[:found.start(2)] + '%08x' % (int(found.group(2), 16) ^ 1) + page[found.end(2):]
    changed = wrong[start:end]  # the same length: a digest's hexadecimal digits for others
    if wrong.count(digest(script)) != 1:
        raise AssertionError('the page\'s policy does not name its script\'s hash once')
    return wrong.replace(digest(script), digest(changed))


@engines()
class DecoderTest(PageCase):
    def shows_every_picture(self, page, decoders):
        """Each of the seven pictures, whole behind the win dialog, is libjpeg-turbo's decoding of
        it (djpeg, accurate integer inverse DCT) byte for byte; the page instantiated the modules
        `decoders` to show it."""
        recorder = self.browser.preload(INSTANTIATIONS)
        self.addCleanup(self.browser.unpreload, recorder)
        pictures = deals.pictures()
        for index in range(7):
            with self.subTest(picture=index + 1):
                self.open(deals.SOLVED_DEAL, index, url='file://' + self.browser.page(page))
                wait_picture(self.browser)
                self.click_tile(0)
                self.wait(self.dialog, 'the win dialog after a click on the solved board')
                shown = self.pixels(0, 24, 416, 416)
                wrong = sum(a != b for row, want in zip(shown, pictures[index]) for a, b in zip(row, want[:416]))
                self.assertEqual((len(shown), wrong), (416, 0),
                                 'pixels of picture%d.jpg not libjpeg-turbo\'s (of 416 x 416)' % (index + 1))
                self.assertEqual(self.run_js('return window.zvInstantiated'), decoders)

    def test_browser_decodes(self):
        """The browser's decoder passes the page's check: the page shows the pictures it decodes,
        and its own decoder is never instantiated."""
        self.shows_every_picture(PAGE, ['program'])

    def test_own_decoder_where_the_check_fails(self):
        """Where the browser's decoder fails the check (here: the check expecting other pixels),
        the page's own libjpeg-turbo decodes the pictures, carried in the page: the same pixels,
        and still no request."""
        folder = tempfile.mkdtemp(prefix='zv-decoder-')
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        page = os.path.join(folder, os.path.basename(PAGE))
        with open(PAGE, encoding='utf-8') as f:
            text = f.read()
        with open(page, 'w', encoding='utf-8', newline='\n') as f:
            f.write(wrong_reference(text))
        self.browser.requests()
        self.shows_every_picture(page, ['program', 'decoder'])
        asked = self.browser.requests()
        if asked is not None:  # what the browser itself reports asking for, where it can
            shown = 'file://' + self.browser.page(page)
            self.assertEqual([u for u in asked if u.split(':')[0] in ('http', 'https', 'file', 'ws') and u != shown], [],
                             'the page asked for more than itself')


@engines()
class DialogTest(PageCase):
    def test_the_dialog(self):
        """Every tile goes and the whole picture shows behind a modal dialog titled "Zorvanka"
        with the three lines, "Yes" focused and default; nothing behind it takes input."""
        shown = self.win()
        self.assertEqual(shown['title'], 'Zorvanka')
        self.assertEqual(tuple(shown['text'].split('\n')), deals.DIALOG_LINES)
        self.assertEqual(shown['language'], 'ru', 'the Russian text is not marked as Russian for a screen reader')
        self.assertEqual(shown['buttons'], ['Yes', 'No'])
        self.assertEqual(shown['focused'], 0)
        self.assertTrue(shown['modal'], 'the dialog is not modal: the window behind it takes input')
        self.assertEqual(self.run_js(READ_BOARD), [], 'tiles show behind the dialog')
        self.assertTrue(self.pixels(0, 24, 416, 416) == [row[:416] for row in deals.pictures()[0][:416]],
                        'the board behind the dialog is not the whole of picture1.jpg')
        self.click('.zv-menubar > .zv-menuitem')
        self.assertEqual(self.run_js("return document.querySelectorAll('.zv-open').length"), 0,
                         'a click on "Game" behind the dialog opened its menu')
        self.assertIsNotNone(self.dialog(), 'a click on "Game" behind the dialog closed it')
        self.keys('Tab')
        self.assertEqual(self.dialog()['focused'], 1)
        self.keys('Tab')
        self.assertEqual(self.dialog()['focused'], 0)

    def test_answers(self):
        """Yes (Y, Alt+Y, Enter or Space on it, a click) deals anew; No (N, Alt+N, Esc, Space or
        Enter on it, a click) ends the program with exit code 0; the close box cancels: the
        picture stays whole until "New"."""
        yes, no, close = 'yes', 'no', 'cancel'
        cases = (
            ('y', yes), ('Alt+y', yes), ('Enter', yes), ('Space', yes), ('click Yes', yes),
            ('n', no), ('Alt+n', no), ('Escape', no), ('Tab Space', no), ('ArrowRight Enter', no), ('click No', no),
            ('close box', close),
        )
        for answer, outcome in cases:
            with self.subTest(answer=answer):
                self.win()
                if answer in ('click Yes', 'click No'):
                    self.click('button.zv-dialog-button', int(answer == 'click No'))
                elif answer == 'close box':
                    self.click('dialog .zv-box')
                else:
                    self.keys(*answer.split())
                if outcome == yes:
                    self.wait(lambda: not self.dialog(), 'the dialog to close after %s' % answer)
                    self.assertBoard(deals.SOLVED_DEAL.board)
                elif outcome == no:
                    self.assertEqual(self.wait(self.ended, 'the end page after %s' % answer),
                                     ['Zorvanka has ended.', '0'])
                else:
                    self.wait(lambda: not self.dialog(), 'the dialog to close after %s' % answer)
                    self.assertIsNone(self.ended())
                    self.assertEqual(self.run_js(READ_BOARD), [], 'tiles show before "New"')
                    self.click('.zv-menubar > .zv-menuitem')
                    self.click('.zv-menu > .zv-menuitem')
                    self.assertBoard(deals.SOLVED_DEAL.board)


# How the dialog's lines `arguments[0]` lie in its text box, in the box's CSS pixels: its size as set,
# each line's advance and its glyphs' ink above and below the baseline, the line
# height, and the baseline within a line (below the half-leading and the font's ascent).
TEXT_FIT = """
const t = document.querySelector('.zv-text'), style = getComputedStyle(t);
const c = document.createElement('canvas').getContext('2d');
c.font = style.font;
const m = arguments[0].map((l) => c.measureText(l)), line = parseFloat(style.lineHeight);
const ascent = m[0].fontBoundingBoxAscent, descent = m[0].fontBoundingBoxDescent;
return {box: [parseFloat(t.style.width), parseFloat(t.style.height)], widths: m.map((x) => x.width), line,
        baseline: (line - ascent - descent) / 2 + ascent,
        ink: m.map((x) => [x.actualBoundingBoxAscent, x.actualBoundingBoxDescent])};
"""


# Not in WebKit: there is no viewport narrower than MiniBrowser's window (see browser.py).
@engines('chromium', 'firefox')
class NarrowScreenTest(DialogTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A viewport narrower than a browser's window can be: the page shows the window at its
        # smallest (tiles of 44 CSS pixels, 44/105 of its size), so the screen is 239 of the
        # window's pixels wide.
        cls.browser.set_viewport(100, 700)

    def test_the_dialog(self):
        """On a screen 239 of the window's pixels wide, the dialog's lines (wider than half of it)
        are broken at spaces to 119 pixels; the words stay in order."""
        shown = self.win()
        lines = shown['text'].split('\n')
        self.assertGreater(len(lines), 3)
        fit = self.run_js(TEXT_FIT, lines)
        self.assertLessEqual(max(fit['widths']), 119)
        # Exact, in the box's own CSS pixels: scrollWidth and scrollHeight would also count the
        # lines' inline boxes, which an engine may round out to whole device pixels at the zoomed
        # font's size (Firefox: 71 of 70 here, at 5 device pixels a line's font), past the ink.
        self.assertLessEqual(max(fit['widths']), fit['box'][0], 'a line is wider than the text\'s box: %s' % fit)
        self.assertLessEqual(len(lines) * fit['line'], fit['box'][1], 'the lines are higher than the text\'s box: %s' % fit)
        for ascent, descent in fit['ink']:
            self.assertLessEqual(ascent, fit['baseline'], 'a glyph reaches above its line: %s' % fit)
            self.assertLessEqual(descent, fit['line'] - fit['baseline'], 'a glyph reaches below its line: %s' % fit)
        self.assertEqual(' '.join(shown['text'].split()), ' '.join(' '.join(deals.DIALOG_LINES).split()))

    test_answers = None


@engines()
class MenuTest(PageCase):
    def test_menu(self):
        """Game -> New deals again (by mouse, and by F10 or Alt and the keys); Game -> Exit ends
        the program with exit code 0, by mouse or by keyboard."""
        ways = {
            'mouse': lambda index: (self.click('.zv-menubar > .zv-menuitem'), self.click('.zv-menu > .zv-menuitem', index)),
            'F10': lambda index: self.keys('F10', 'ArrowDown', *['ArrowDown'] * index, 'Enter'),
            'Alt': lambda index: self.keys('Alt', 'Enter', *['ArrowDown'] * index, 'Enter'),
        }
        for way, choose in ways.items():
            with self.subTest(way=way, item='New'):
                self.open(deals.MIDNIGHT)
                # The pointer off the window: Firefox takes a menu that opens under a resting
                # pointer for one the pointer entered, and focuses the item under it.
                self.browser.hover_at(1, 1)
                self.run_js('Date.now = () => arguments[0];', clock_ms(deals.NOON.time))
                choose(0)
                self.assertBoard(deals.NOON.board, 'the deal after New at noon UTC')
                self.assertIsNone(self.ended())
            with self.subTest(way=way, item='Exit'):
                self.open(deals.MIDNIGHT)
                self.browser.hover_at(1, 1)
                choose(1)
                self.assertEqual(self.wait(self.ended, 'the end page after Exit'), ['Zorvanka has ended.', '0'])

    def test_minimise_and_restore(self):
        """The minimise box folds the window to its title bar; restored, the board is as it was."""
        self.open()
        self.click_tile(6)
        client_shows = "return document.querySelector('.zv-client').checkVisibility()"
        self.click('.zv-window .zv-box[aria-label=Minimise]')
        self.assertFalse(self.run_js(client_shows), 'the client area shows after Minimise')
        self.click('.zv-window .zv-box[aria-label=Minimise]')
        self.assertTrue(self.run_js(client_shows), 'the client area does not show after Restore')
        self.assertBoard('4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')

    def test_close_box(self):
        """The window's close box ends the program too; the end page says where the source is,
        by the name of the archive published beside the page."""
        self.open()
        source_shows = "return document.getElementById('zv-source').checkVisibility()"
        self.assertFalse(self.run_js(source_shows), 'the source note shows while Zorvanka runs')
        self.click('.zv-window .zv-box[aria-label=Close]')
        self.assertEqual(self.wait(self.ended, 'the end page after the close box'), ['Zorvanka has ended.', '0'])
        self.assertTrue(self.run_js(source_shows), 'the end page does not show the source note')
        self.assertIn(f'archive zorvanka-{VERSION}.tar.xz, ',
                      self.run_js("return document.getElementById('zv-source').textContent"))


class Site:
    """The page's folder served over HTTP on 127.0.0.1, with one more page, away.html, to go to
    and come back from; `requests` lists the paths asked for."""
    AWAY = (b'<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><link rel="icon" href="data:image/svg+xml,'
            b'%3Csvg xmlns=%22http://www.w3.org/2000/svg%22/%3E"><title>away</title></head><body><p>away</p>'
            # not kept in a back/forward cache, as the page is not in Firefox: Firefox would ask for this
            # one's /favicon.ico when it shows it from there
            b'<script>addEventListener("unload", () => {});</script></body></html>')

    def __init__(self, folder):
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                site.requests.append(self.path)
                if self.path != '/away.html':
                    return super().do_GET()
                self.send_response(200)
                self.send_header('Content-Type', 'text/html; charset=utf-8')
                self.send_header('Content-Length', str(len(site.AWAY)))
                self.end_headers()
                self.wfile.write(site.AWAY)

        self.requests = []
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
        self.base = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


@engines()
class AgainTest(PageCase):
    def test_start_again(self):
        """After No, the end page's "Start again" (focused; a click or Enter) starts the program
        anew, which deals from the clock as it stands then."""
        for way in ('click', 'Enter'):
            with self.subTest(way=way):
                self.win()
                self.keys('n')
                self.assertEqual(self.wait(self.ended, 'the end page after No'), ['Zorvanka has ended.', '0'])
                self.assertEqual(self.run_js('return document.activeElement.textContent'), 'Start again',
                                 'the end page\'s button has the focus')
                self.browser.set_clock(clock_ms(deals.NOON.time), 0)
                if way == 'click':
                    self.click('#zv-notice button')
                else:
                    self.keys('Enter')
                self.wait_board()
                self.assertBoard(deals.NOON.board, 'the deal after Start again at noon UTC')
                self.assertIsNone(self.ended())

    def test_reload(self):
        """A reload deals anew from the clock as it stands; the moves before it are gone."""
        self.open(deals.MIDNIGHT)
        self.click_tile(6)
        self.assertBoard('4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')
        self.browser.set_clock(clock_ms(deals.NOON.time), 0)
        self.browser.reload()
        self.wait_board()
        self.assertBoard(deals.NOON.board, 'the deal after a reload at noon UTC')

    def test_back_and_forward(self):
        """Served over HTTP: away to another page and Back, Forward and Back again, the page plays
        on, as it was if the browser kept it (its back/forward cache) or dealt anew if not, and
        asks for nothing (no /favicon.ico) but itself; its console stays clean (tearDown)."""
        moved = '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12'
        with Site(os.path.dirname(self.browser.page(PAGE))) as site:
            page = site.base + os.path.basename(PAGE)
            self.open(deals.MIDNIGHT, url=page)
            self.click_tile(6)
            self.assertBoard(moved)
            self.run_js('window.zvBeenHere = true;')
            for step, go in (('away', lambda: self.browser.goto(site.base + 'away.html')), ('Back', self.browser.back),
                             ('Forward', self.browser.forward), ('Back again', self.browser.back)):
                with self.subTest(step=step):
                    go()
                    if step in ('away', 'Forward'):
                        self.wait(lambda: self.run_js('return document.readyState === "complete" && document.title') == 'away',
                                  'away.html after %s' % step)
                        continue
                    self.wait(lambda: self.run_js('return location.href') == page and len(self.run_js(READ_BOARD)) == 15,
                              'the page after %s' % step)
                    kept = self.run_js('return window.zvBeenHere === true')
                    self.wait(lambda: self.board() == (moved if kept else deals.MIDNIGHT.board),
                              'the board %s after %s' % ('as it was' if kept else 'dealt anew', step))
                    if not kept:
                        self.click_tile(6)
                        self.assertBoard(moved, 'a move after %s' % step)
                        self.run_js('window.zvBeenHere = true;')
            self.click_tile(10)
            self.assertBoard('4 6 2 8 / 1 5 11 7 / 9 10 0 3 / 13 14 15 12', 'a move after it all')
            time.sleep(0.3)  # for a request the page would make late
            self.assertEqual(sorted(set(site.requests)), sorted(['/' + os.path.basename(PAGE), '/away.html']),
                             'the page or the browser for it asked for more than the pages')


@engines()
class AccessibilityTest(PageCase):
    def test_board_in_the_accessibility_tree(self):
        """The engine's accessibility tree holds each visible tile as one button named by its
        number; the gap's button ("0") is not there."""
        self.open()
        names = [str(n) for n in range(17)]
        self.assertEqual(self.browser.accessible_buttons(names), {name: int(name not in ('0', '16')) for name in names})

    def test_strip_in_the_accessibility_tree(self):
        """The tool bar strip is there as a toolbar named by its caption, "ToolBar1"."""
        self.open()
        self.assertEqual(self.browser.accessible_buttons(['ToolBar1'], role='toolbar'), {'ToolBar1': 1})


@engines()
class ScaleTest(PageCase):
    # WebKitGTK scales by whole device pixels only (GDK_SCALE): there at 2.
    scale = 2 if ENGINE == 'webkit' else 1.5

    def test_device_scale(self):
        """At 1.5 (or 2) device pixels a CSS pixel the client area keeps its 416 x 440 CSS pixels,
        its canvas has the device's pixels, and the picture fills the board, resampled smoothly."""
        d = self.scale
        self.open(deals.SOLVED_DEAL)
        self.assertEqual(self.run_js(
            "const c = document.querySelector('.zv-surface'); return [c.clientWidth, c.clientHeight, c.width, c.height];"),
            [416, 440, round(416 * d), round(440 * d)])
        wait_picture(self.browser)
        self.click_tile(0)
        self.wait(self.dialog, 'the win dialog')
        side = round(416 * d)
        shown = self.pixels(0, 24, 416, 416)
        self.assertEqual((len(shown[0]), len(shown)), (side, side))
        self.assertLessEqual(self.unlike_resampled(0, 0, 416, 416, 7, deals.pictures()[0]), 1,
                             'the picture lies under the whole board, resampled as at a desktop scale')

    def unlike_resampled(self, left, top, width, height, step, picture):
        """How far (the most of any colour) the canvas is from `picture` resampled to the device's
        pixels, at every `step`th device pixel of the board's part from (left, top) (CSS pixels
        from the grid's corner)."""
        d = self.scale
        shown = self.pixels(left, 24 + top, width, height)
        # The picture (417 pixels from (0, 24)) spans device pixels 0 .. 417 d across and 24 d ..
        # 24 d + 417 d down (at 1.5: 626 x 626 from (0, 36)): resampled by the program's triangle
        # filter to that size.
        across = down = deals.resampling_taps(417, round(417 * d))
        x0, y0 = round(left * d), round((24 + top) * d) - round(24 * d)
        worst = 0
        for y in list(range(0, len(shown), step)) + [len(shown) - 1]:
            for x in list(range(0, len(shown[0]), step)) + [len(shown[0]) - 1]:
                expected = [0.0, 0.0, 0.0]
                for j, wy in down[y0 + y]:
                    row = picture[j]
                    for i, wx in across[x0 + x]:
                        for c in range(3):
                            expected[c] += wy * wx * row[i][c]
                worst = max(worst, max(abs(a - round(b)) for a, b in zip(shown[y][x], expected)))
        return worst

    def test_gap_after_moves(self):
        """Where a tile slides from, the picture shows at once, at the device's pixels as under
        the whole board: the canvas has only what shows of the picture, and the rest when a tile
        leaves it."""
        self.open()
        picture = deals.pictures()[0]
        for cell in (6, 2, 1, 5, 9):
            with self.subTest(slid_from=cell):
                self.click_tile(cell)
                left, top = 104 * (cell % 4), 104 * (cell // 4)
                self.wait(lambda: self.unlike_resampled(left + 2, top + 2, 100, 100, 3, picture) <= 1,
                          'the picture where the tile of cell %d was' % cell, timeout=5)

    def test_title_bar_icon(self):
        """The title bar's icon at 1.5 device pixels a CSS pixel (2 in WebKitGTK): drawn at 24 x 24
        (32 x 32)."""
        self.open()
        self.check_title_bar_icon()


class DenseScreenTest(PageCase):
    scale = 3.0

    def test_title_bar_icon(self):
        """At a phone's 3 device pixels a CSS pixel the title bar's icon is drawn at 48 x 48, not
        enlarged from fewer."""
        self.open()
        self.check_title_bar_icon()


# A touch screen: Chromium's emulation of one, Firefox's pointer set as a finger's. WebKitGTK takes
# its pointer from the machine alone, and its Xvfb has no touch screen.
@engines('chromium', 'firefox')
class FingerTest(PageCase):
    options = {'touch': True}
    # The window's designed size with the desk's margins, and the least scale on a touch screen.
    DESIGNED, SMALLEST = (434, 529), 44 / 104

    def test_finger_targets(self):
        """On a touch screen, at the narrowest fit and on a phone, a tap reaches every tile and
        the dialog's buttons over a square of 44 CSS pixels of their own, the frame's boxes, the
        menu bar's entry and the menu's items over 24 (WCAG 2.2's target size); no target takes
        any of what another draws."""
        states = (('the board', lambda: None), ('the open menu', lambda: self.click('.zv-menubar > .zv-menuitem')),
                  ('the win dialog', lambda: (self.click('.zv-menubar > .zv-menuitem'), self.click_tile(0),
                                              self.wait(self.dialog, 'the win dialog'))))
        try:
            for width, height in ((183, 300), (320, 568)):  # 183 x 300: the window at its narrowest
                self.browser.set_viewport(width, height, 2)
                self.open(deals.SOLVED_DEAL)
                self.assertTrue(self.run_js("return matchMedia('(pointer: coarse)').matches"), 'no touch screen')
                if width == 183:
                    self.assertAlmostEqual(self.run_js("return document.querySelector('.zv-client').getBoundingClientRect().width"),
                                           416 * self.SMALLEST, delta=0.05, msg='the window is not at its narrowest')
                for state, reach in states:
                    with self.subTest(screen=(width, height), state=state):
                        reach()
                        groups = TARGETS[state]
                        reached = self.run_js(TAP_REACH, [[name, selector] for name, selector, _ in groups])
                        least = {name: side for name, _, side in groups}
                        self.assertEqual(len([r for r in reached if r[0].startswith('tile')]),
                                         15 if state == 'the board' else 0)
                        self.assertEqual([r for r in reached if r[1] < least[r[0].rsplit(' ', 1)[0]]], [],
                                         'targets a finger cannot hit (name, side of its own square, '
                                         'drawn part all its own, rectangle)')
                        self.assertEqual([r for r in reached if not r[2]], [], 'targets that another covers')
                        self.assertGreaterEqual(len(reached), {'the board': 18, 'the open menu': 5, 'the win dialog': 3}[state])
        finally:
            self.browser.set_viewport(900, 760, self.scale)

    def test_placed_for_the_screen(self):
        """On a phone or a tablet, upright and on its side, the window stands in the middle of
        the screen, grown or shrunk to as large as fits, drawn at the device's pixels."""
        try:
            for width, height, ratio in ((360, 640, 3), (844, 390, 3), (768, 1024, 2), (1024, 768, 2)):
                with self.subTest(screen=(width, height)):
                    self.browser.set_viewport(width, height, ratio)
                    self.win()  # the whole picture shows
                    scale = min(width / self.DESIGNED[0], height / self.DESIGNED[1])
                    shown = self.wait_drawn(ratio * scale)
                    self.assertAlmostEqual(shown[0], 416 * scale, delta=0.05)
                    left, top, right, bottom = self.run_js(
                        "const r = document.querySelector('.zv-window').getBoundingClientRect();"
                        "return [r.left, r.top, innerWidth - r.right, innerHeight - r.bottom];")
                    self.assertAlmostEqual(left, right, delta=1, msg='the window is not in the middle across')
                    self.assertAlmostEqual(top, bottom, delta=1, msg='the window is not in the middle down')
        finally:
            self.browser.set_viewport(900, 760, self.scale)

    def test_notice_on_the_screen(self):
        """On a phone, where the program stops in play (the runtime's abort), the notice that
        says so shows on the screen, not below the window that stands in the middle of it."""
        try:
            self.browser.set_viewport(360, 640, 3)
            self.open()
            self.run_js("Module.onAbort('stopped on purpose');")
            bottom = self.wait(lambda: self.run_js(
                "const n = document.getElementById('zv-notice'); return !n.hidden && n.getBoundingClientRect().bottom;"),
                'the notice')
            self.assertLessEqual(bottom, 640, 'the notice is below the screen')
        finally:
            self.browser.set_viewport(900, 760, self.scale)


# WebKitGTK's ratio is GDK_SCALE's, fixed when MiniBrowser starts: it cannot change in a visit.
@engines('chromium', 'firefox')
class RatioTest(PageCase):
    # (device pixels a CSS pixel, viewport across and down): the ratio alone, as on another
    # monitor, then with the viewport, as the browser's zoom changes both.
    STEPS = ((2, 900, 760), (1.5, 900, 760), (3, 900, 760), (1, 900, 760),
             (2, 450, 380), (1.25, 720, 608), (3, 300, 253), (1, 900, 760))
    def test_ratio_changes_in_one_visit(self):
        """The device's ratio changes again and again in one visit, alone and with the viewport:
        after each change the client area's canvas has the device's pixels for the size the
        window is shown at, and holds the picture drawn anew at them (within 1 of the program's
        resampling), not stretched from the earlier ratio."""
        self.win()  # the whole picture shows
        try:
            # Under an engine that tells the page of no new ratio alone (Chromium's emulation, see
            # browser.py), the steps that change the viewport too.
            steps = [step for step in self.STEPS if self.browser.ratio_alone_reported or step[1:] != (900, 760)]
            for ratio, width, height in steps:
                with self.subTest(ratio=ratio, viewport=(width, height)):
                    self.browser.set_viewport(width, height, ratio)
                    scale = max(min(1, width / 434, height / 529), 44 / 105)
                    shown = self.wait_drawn(ratio * scale)
                    self.assertAlmostEqual(shown[0], 416 * scale, delta=0.05)
                    self.assertEqual(shown[1], ratio)
                    # The title bar's icon drawn anew at the new device pixels too.
                    self.check_title_bar_icon(ratio, scale)
        finally:
            self.browser.set_viewport(900, 760, self.scale)


# A screenshot (PNG as base64) decoded by the page's browser: its width, height and RGBA bytes as base64.
DECODE_PNG = """
const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
return createImageBitmap(new Blob([bytes], {type: 'image/png'}), {colorSpaceConversion: 'none', premultiplyAlpha: 'none'})
  .then((image) => {
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(image, 0, 0);
    const data = ctx.getImageData(0, 0, image.width, image.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode(...data.subarray(i, i + 8192));
    return [image.width, image.height, btoa(text)];
  });
"""
# The system colours as the page's theme has them, each [r, g, b, a] (a from 0 to 1).
SYSTEM_COLOURS = """
const probe = document.createElement('span'), out = {};
probe.style.forcedColorAdjust = 'none';
document.body.append(probe);
for (const name of ['Canvas', 'CanvasText', 'ButtonFace', 'ButtonText', 'Highlight', 'HighlightText']) {
  probe.style.color = name;
  const [r, g, b, a] = getComputedStyle(probe).color.match(/[\\d.]+/g).map(Number);
  out[name] = [r, g, b, a === undefined ? 1 : a];
}
probe.remove();
return out;
"""
# Where the elements that `arguments[0]` ({selector: [background, text colour]}, system colours;
# a background null: none) names draw other colours than those, or an image: [selector, what it
# draws, 'not', what it should] each.
NOT_IN_SYSTEM_COLOURS = """
const probe = document.createElement('span');
probe.style.forcedColorAdjust = 'none';
document.body.append(probe);
const system = (name) => { probe.style.color = name; return getComputedStyle(probe).color; };
const wrong = [];
for (const [selector, [background, text]] of Object.entries(arguments[0])) {
  const e = document.querySelector(selector);
  if (!e) { wrong.push([selector, 'missing']); continue; }
  const s = getComputedStyle(e);
  const face = background ? system(background) : 'rgba(0, 0, 0, 0)';
  if (s.backgroundColor !== face || s.color !== system(text) || s.backgroundImage !== 'none')
    wrong.push([selector, [s.backgroundColor, s.color, s.backgroundImage], 'not', [face, system(text)]]);
}
probe.remove();
return wrong;
"""


def luminance(rgb):
    """WCAG's relative luminance of an sRGB colour."""
    linear = [c / 255 / 12.92 if c <= 10 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb[:3]]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(a, b):
    """WCAG's contrast ratio of two colours."""
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a[:3], b[:3]))


def off_segment(c, a, b):
    """How far colour `c` lies from every blend of colours `a` and `b` (the most of its channels)."""
    span = [y - x for x, y in zip(a, b)]
    length = sum(v * v for v in span) or 1
    t = min(1, max(0, sum((p - x) * v for p, x, v in zip(c, a, span)) / length))
    return max(abs(p - (x + t * v)) for p, x, v in zip(c, a, span))


# WebKitGTK takes forced colours from the machine alone, and its Xvfb has no contrast theme.
@engines('chromium', 'firefox')
class ContrastTest(PageCase):
    """The window in a contrast theme (forced colours: Chromium's emulation of one, and Firefox's
    "override the page's colours: always" with its user's colours), as a desktop program in one."""
    options = {'contrast': 'dark'}

    def screen(self, left, top, width, height):
        """What the viewport shows from (left, top) over width x height CSS pixels, as rows of
        (r, g, b) at its device's pixels."""
        import base64
        png = base64.b64encode(self.browser.screenshot_png([left, top, width, height])).decode('ascii')
        w, h, data = self.run_js(DECODE_PNG, png)
        raw = base64.b64decode(data)
        return [[tuple(raw[(y * w + x) * 4:(y * w + x) * 4 + 3]) for x in range(w)] for y in range(h)]

    def test_contrast_theme(self):
        """The tiles are opaque buttons in the button colours, their numbers in the button text
        colour on the face with a contrast of 4.5 or more (no patch behind them); the gap shows the
        picture; the focused tile has a ring; the strip, the frame, the open menu and the dialog
        are in the system's colours."""
        self.open()
        self.check_board_in_theme()
        self.click('.zv-menubar > .zv-menuitem')
        self.assertEqual(self.run_js(NOT_IN_SYSTEM_COLOURS, {'.zv-menu:not([hidden])': ['Canvas', 'CanvasText'],
                                                             '.zv-menuitem.zv-open': ['Highlight', 'HighlightText']}), [])
        self.click('.zv-menubar > .zv-menuitem')
        self.win()
        self.check_dialog_in_theme()

    def check_dialog_in_theme(self):
        self.assertEqual(self.run_js(NOT_IN_SYSTEM_COLOURS, {
            'dialog.zv-dialog': ['Canvas', 'CanvasText'], 'dialog .zv-titlebar': ['Highlight', 'HighlightText'],
            'dialog .zv-dialog-button:not(.zv-default)': ['ButtonFace', 'ButtonText'], 'dialog .zv-text': [None, 'CanvasText']}), [])

    def check_board_in_theme(self):
        """The board of the midnight deal, its first tile focused, in the theme's colours as
        test_contrast_theme has them."""
        wait_picture(self.browser)
        colours = self.run_js(SYSTEM_COLOURS)
        solid = lambda name: [round(c * colours[name][3] + b * (1 - colours[name][3]))  # noqa: E731
                              for c, b in zip(colours[name][:3], colours['ButtonFace'][:3])]
        face, text, highlight = colours['ButtonFace'][:3], colours['ButtonText'][:3], solid('Highlight')
        self.assertGreaterEqual(contrast(face, text), 4.5, 'the theme\'s button colours: %s' % colours)
        client = self.run_js("const r = document.querySelector('.zv-client').getBoundingClientRect(); return [r.left, r.top];")
        tiles = [[client[0] + 104 * (cell % 4), client[1] + 24 + 104 * (cell // 4), 105, 105] for cell in range(16)]
        focused = self.run_js("const r = document.activeElement.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")
        self.assertEqual(focused, tiles[0], 'the tile in the first cell has not the focus')
        shots = {cell: self.screen(*tiles[cell]) for cell in (0, 1, deals.MIDNIGHT.gap)}
        tile = shots[1]
        h, w = len(tile), len(tile[0])
        for cell in (0, 1):  # with the focus (the default button) and without
            corner = [p for row in shots[cell][h // 10:h // 4] for p in row[w // 10:w // 4]]
            self.assertEqual([p for p in corner if distance(p, face) > 3], [],
                             'the face of the tile in cell %d is not ButtonFace %s' % (cell, face))
        middle = [p for row in tile[h * 3 // 10:h * 7 // 10] for p in row[w * 3 // 10:w * 7 // 10]]
        self.assertEqual(sorted({p for p in middle if off_segment(p, face, text) > 12})[:10], [],
                         'the number stands on something else than the face (%s, text %s)' % (face, text))
        self.assertGreater(len([p for p in middle if distance(p, text) < 60]), 20, 'no number drawn in ButtonText')
        ring = [shots[cell][round(4 * h / tiles[cell][3])][w // 5:w * 4 // 5] for cell in (0, 1)]
        self.assertEqual([p for p in ring[0] if distance(p, face) < 40], [], 'the focused tile has no ring')
        self.assertEqual([p for p in ring[1] if distance(p, face) > 3], [], 'a tile without the focus has a ring')
        self.assertLess(min(distance(p, highlight) for p in ring[0]), 20, 'the ring is not in Highlight %s' % highlight)
        gap = shots[deals.MIDNIGHT.gap]
        picture = deals.pictures()[0]
        left, top = round(tiles[deals.MIDNIGHT.gap][0] - client[0]), round(tiles[deals.MIDNIGHT.gap][1] - client[1]) - 24
        worst = max(distance(gap[y][x], picture[top + y][left + x]) for y in range(3, len(gap) - 3) for x in range(3, len(gap[0]) - 3))
        self.assertLessEqual(worst, 2, 'the gap does not show the picture')
        strip = self.screen(client[0] + 100, client[1] + 8, 200, 10)
        self.assertEqual({p for row in strip for p in row if distance(p, face) > 3}, set(), 'the strip is not ButtonFace')
        frame = {'.zv-window': ['Canvas', 'CanvasText'], '.zv-window .zv-titlebar': ['Highlight', 'HighlightText'],
                 '.zv-menubar': ['Canvas', 'CanvasText'], '.zv-window .zv-box': ['ButtonFace', 'ButtonText'],
                 '.zv-client > button.zv-button': ['ButtonFace', 'ButtonText']}
        self.assertEqual(self.run_js(NOT_IN_SYSTEM_COLOURS, frame), [])


@engines('chromium', 'firefox')
class LightContrastTest(ContrastTest):
    options = {'contrast': 'light'}


# The client area's canvas whole: [width, height, its RGBA bytes as base64].
CANVAS_WHOLE = """
const c = document.querySelector('.zv-surface'), data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
let text = '';
for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode(...data.subarray(i, i + 8192));
return [c.width, c.height, btoa(text)];
"""
# A checksum of the client area's canvas once it has stayed the same over two frames: the page has
# painted what it had to.
CANVAS_SETTLED = """
const surface = document.querySelector('.zv-surface');
const sum = () => surface.getContext('2d').getImageData(0, 0, surface.width, surface.height).data.reduce((s, v) => (s * 31 + v) >>> 0, 0);
const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
for (let last = sum(); ; ) {
  await frames();
  const now = sum();
  if (now === last) return now;
  last = now;
}
"""
# Puts `arguments` (CANVAS_WHOLE's answer) into the client area's canvas, where the program's own
# painting would go; answers CANVAS_SETTLED's checksum, or null where the sizes differ.
CANVAS_PUT = """
const [w, h, text] = arguments, canvas = document.querySelector('.zv-surface');
if (canvas.width !== w || canvas.height !== h) return null;
canvas.getContext('2d').putImageData(new ImageData(Uint8ClampedArray.from(atob(text), (ch) => ch.charCodeAt(0)), w, h), 0, 0);
""" + CANVAS_SETTLED


@engines('chromium', 'firefox')
class CornerTest(PageCase):
    """Where the tiles' rounded corners meet over the picture (where four tiles meet, along the
    board's edges and at its corners), from screenshots at the device's pixels."""
    screen = ContrastTest.screen

    def test_corners_show_the_picture(self):
        """Behind every tile's rounded corners the picture shows pixel for pixel as the whole
        picture would: the board on the screen is as it is with the canvas' squares under the
        corners (a side of the tiles' corner radius) taken from the whole picture, as the program
        draws it for the win. (Only those squares: an engine blends a corner's pixels with the
        canvas' pixels next to them too, under the tile.)"""
        self.win()
        self.run_js('return (async () => {%s})();' % CANVAS_SETTLED)
        whole = self.run_js(CANVAS_WHOLE)
        self.open(deals.SOLVED_DEAL)
        wait_picture(self.browser)
        self.run_js('return (async () => {%s})();' % CANVAS_SETTLED)
        width, height, drawn = self.run_js(CANVAS_WHOLE)
        self.assertEqual([width, height], whole[:2], 'the canvas of the win and of the board differ in size')
        d = width / 416
        radius = self.run_js('return parseFloat(getComputedStyle(%s[0]).borderTopLeftRadius);' % TILES)
        self.assertGreater(radius, 0, 'the tiles have no rounded corners')
        tiles = self.run_js("return %s.filter((b) => b.checkVisibility())"
                            ".map((b) => [b.offsetLeft, b.offsetTop, b.offsetWidth, b.offsetHeight]);" % TILES)
        self.assertEqual(len(tiles), 15)
        corners = set()  # the canvas' device pixels under the tiles' corners
        for left, top, w, h in tiles:
            for x0 in (left, left + w - radius):
                for y0 in (top, top + h - radius):
                    corners.update((x, y) for x in range(math.floor(x0 * d), min(width, math.ceil((x0 + radius) * d)))
                                   for y in range(math.floor(y0 * d), min(height, math.ceil((y0 + radius) * d))))
        under = bytearray(base64.b64decode(drawn))
        picture = base64.b64decode(whole[2])
        for x, y in corners:
            at = (y * width + x) * 4
            under[at:at + 4] = picture[at:at + 4]
        left, top = self.run_js("const r = document.querySelector('.zv-client').getBoundingClientRect(); return [r.left, r.top];")
        board = [left, top + 24, 416, 416]
        shown = self.settled_screen(board)
        self.assertIsNotNone(self.run_js('return (async () => {%s})();' % CANVAS_PUT,
                                         width, height, base64.b64encode(under).decode('ascii')))
        expected = self.settled_screen(board)
        # The program has not painted the canvas meanwhile.
        self.assertEqual(base64.b64decode(self.run_js(CANVAS_WHOLE)[2]), under, 'the program painted the canvas during the check')
        s = len(shown[0]) / 416  # the screenshot's device pixels a CSS pixel
        wrong = sorted({(math.floor(x / s), math.floor(y / s)) for y, row in enumerate(shown) for x, p in enumerate(row)
                        if p != expected[y][x]})
        worst = max((distance(p, expected[y][x]) for y, row in enumerate(shown) for x, p in enumerate(row)), default=0)
        self.assertEqual(wrong[:12], [], '%d CSS pixels of the board (from its top left corner) show other than the '
                         'whole picture would behind the tiles\' corners (by %d at most)' % (len(wrong), worst))

    def settled_screen(self, part):
        """screen() of `part` once two in a row agree: Chromium's first after a canvas was read
        back may blend it with what lies over it a little otherwise (by 2 of 255, here where four
        rounded corners meet)."""
        shots = [self.screen(*part)]
        while len(shots) < 2 or shots[-1] != shots[-2]:
            self.assertLess(len(shots), 8, 'the screen does not settle')
            shots.append(self.screen(*part))
        return shots[-1]


@engines('chromium', 'firefox')
class ScaledCornerTest(CornerTest):
    scale = 1.5


# The system changing under an open page, in Chromium alone: its DevTools protocol changes the
# media the page sees (Emulation.setEmulatedMedia, touch emulation) in a visit, where Firefox reads
# its colours and pointer from settings at its start (WebDriver BiDi emulates no media feature)
# and WebKitGTK from the machine.
@engines('chromium')
class ThemeChangeTest(ContrastTest):
    """A contrast theme whose scheme turns from dark to light and back while forced colours stay
    on, as a desktop's does when its user picks another contrast theme."""
    test_contrast_theme = None

    def scheme(self, scheme):
        self.browser.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': [
            {'name': 'forced-colors', 'value': 'active'}, {'name': 'prefers-color-scheme', 'value': scheme}]})

    def test_scheme_changed_under_forced_colours(self):
        """After each change the page is drawn in the new theme's colours as if it had opened in
        it: the strip, which the program paints, in the new ButtonFace too, within a second or two."""
        self.open()
        self.check_board_in_theme()
        try:
            for scheme in ('light', 'dark'):
                with self.subTest(scheme=scheme):
                    before = self.run_js(SYSTEM_COLOURS)['ButtonFace']
                    self.scheme(scheme)
                    face = self.wait(lambda: (lambda f: f != before and f)(self.run_js(SYSTEM_COLOURS)['ButtonFace']),
                                     'ButtonFace to change with the %s scheme' % scheme)
                    client = self.run_js("const r = document.querySelector('.zv-client').getBoundingClientRect();"
                                         "return [r.left, r.top];")
                    end = time.monotonic() + 3
                    while True:
                        strip = {p for row in self.screen(client[0] + 100, client[1] + 8, 200, 10) for p in row}
                        wrong = {p for p in strip if distance(p, face) > 3}
                        if not wrong or time.monotonic() > end:
                            break
                        time.sleep(0.05)
                    self.assertEqual(wrong, set(), 'the strip is not the %s scheme\'s ButtonFace %s' % (scheme, face[:3]))
                    self.check_board_in_theme()
        finally:
            self.scheme('dark')


@engines('chromium')
class PointerChangeTest(PageCase):
    def test_pointer_changed_alone(self):
        """A mouse that gives way to a finger and back, the screen as it was (no resize): with the
        finger the window grows to as large as fits and stands in the middle of the screen, with
        the mouse it is back at its designed size at the top; each time at once, its canvas at the
        device's pixels for the size shown and the picture drawn anew at them."""
        self.win()  # the whole picture shows
        self.run_js("window.zvResized = 0; addEventListener('resize', () => window.zvResized++);")
        across, down = self.run_js('return [document.documentElement.clientWidth, innerHeight];')
        fits = min(across / FingerTest.DESIGNED[0], down / FingerTest.DESIGNED[1])
        self.assertGreater(fits, 1.05, 'the screen is too small for the window to grow on it')
        touch = lambda on: self.browser.driver.execute_cdp_cmd(  # noqa: E731
            'Emulation.setTouchEmulationEnabled', {'enabled': on, 'maxTouchPoints': 1})
        try:
            for finger in (True, False, True, False):
                with self.subTest(pointer='a finger' if finger else 'a mouse'):
                    touch(finger)
                    self.assertEqual(self.run_js("return matchMedia('(pointer: coarse)').matches"), finger)
                    scale = fits if finger else 1
                    shown = self.wait_drawn(scale)
                    self.assertAlmostEqual(shown[0], 416 * scale, delta=0.05)
                    top, bottom = self.run_js("const r = document.querySelector('.zv-window').getBoundingClientRect();"
                                              "return [r.top, innerHeight - r.bottom];")
                    if finger:
                        self.assertAlmostEqual(top, bottom, delta=1, msg='the window is not in the middle down')
                    else:
                        self.assertAlmostEqual(top, 24, delta=0.5, msg='the window is not at the top')
        finally:
            touch(False)
        self.assertEqual(self.run_js('return window.zvResized'), 0, 'the screen was resized: the pointer did not change alone')


@engines()
class NoWebAssemblyTest(PageCase):
    def test_says_what_is_missing(self):
        """In a browser without WebAssembly the page says so instead of the window."""
        script = self.browser.preload('delete globalThis.WebAssembly;')
        try:
            self.browser.goto('file://' + self.browser.page(PAGE))
            text = self.wait(lambda: self.run_js(
                "const n = document.getElementById('zv-notice'); return n.hidden ? null : n.textContent;"),
                'the notice')
        finally:
            self.browser.unpreload(script)
        self.assertIn('it has no WebAssembly', text)
        self.assertEqual(self.run_js("return document.querySelectorAll('.zv-window').length"), 0)
        self.browser.errors()  # the runtime's own report of what it lacks


@engines()
class NetworkTest(PageCase):
    def test_no_request_and_the_policy_in_force(self):
        """Served over HTTP, the page asks for nothing but itself while it is played; its policy
        refuses a connection, an image from elsewhere and a script that is not its own."""
        with Site(os.path.dirname(self.browser.page(PAGE))) as site:
            page = site.base + os.path.basename(PAGE)
            self.browser.requests()
            self.open(deals.MIDNIGHT, url=page)
            self.click_tile(6)
            self.assertBoard('4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12')
            self.assertEqual(site.requests, ['/' + os.path.basename(PAGE)])
            asked = self.browser.requests()
            if asked is not None:  # what the browser itself reports asking for, where it can
                self.assertEqual([u for u in asked if u.split(':')[0] in ('http', 'https', 'file', 'ws')], [page])
            blocked = self.run_js(REFUSED, site.base, 'probe.png', 'probe')
            self.assertEqual(blocked, ['refused', False, ['connect-src', 'img-src', 'script-src-elem']])
            self.assertEqual(site.requests, ['/' + os.path.basename(PAGE)])
            self.browser.errors()  # the refusals are reported there, as they should be


# Every text of the page (hidden ones too: a menu's items before it opens), with the font family
# list of the element that draws it, and the page's fonts with their state. Not the document's
# title (the browser's own font draws it) nor what <noscript> holds (without scripts the page has
# no window font: it is loaded by the page's script).
PAGE_TEXTS = """
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), texts = [];
for (let n = walker.nextNode(); n; n = walker.nextNode()) {
  const e = n.parentElement;
  if (n.data.trim() && !['SCRIPT', 'STYLE', 'NOSCRIPT'].includes(e.tagName)) texts.push([n.data, getComputedStyle(e).fontFamily]);
}
return {texts, fonts: [...document.fonts].map((f) => [f.family, f.status])};
"""


@engines()
class WindowFontTest(PageCase):
    def test_every_text_in_the_window_font(self):
        """Every text the page shows (the board, the open menu, the dialog in Russian, the end
        page, the notice of a browser without WebAssembly) is drawn in the window font the page
        carries, loaded, and that font holds a glyph for each of its characters: no fallback."""
        with open(PAGE, encoding='utf-8') as f:
            carried = re.search(r'const ZV_FONT = "([^"]*)"', f.read())
        self.assertIsNotNone(carried, 'the page carries no window font (ZV_FONT)')
        glyphs = TTFont(io.BytesIO(base64.b64decode(carried.group(1)))).getBestCmap()
        seen = {}

        def read(state):
            shown = self.wait(lambda: (lambda s: ['ZvWindowFont', 'loaded'] in s['fonts'] and s)(self.run_js(PAGE_TEXTS)),
                              'the window font loaded with %s' % state)
            for text, family in shown['texts']:
                self.assertEqual(family.split(',')[0].strip().strip('"'), 'ZvWindowFont',
                                 '%s: %r is drawn in %s' % (state, text, family))
                seen.setdefault(state, set()).update(text)

        self.win()
        read('the dialog')
        self.keys('n')
        self.wait(self.ended, 'the end page after No')
        read('the end page')
        self.open()
        read('the board')
        self.click('.zv-menubar > .zv-menuitem')
        read('the open menu')
        self.keys('Escape')
        script = self.browser.preload('delete globalThis.WebAssembly;')
        try:
            self.browser.goto('file://' + self.browser.page(PAGE))
            self.wait(lambda: self.run_js("return !document.getElementById('zv-notice').hidden"), 'the notice')
            read('the notice without WebAssembly')
        finally:
            self.browser.unpreload(script)
        self.browser.errors()  # the runtime's own report of what it lacks
        missing = {state: ''.join(sorted(c for c in chars if ord(c) not in glyphs and c not in '\n\t'))
                   for state, chars in seen.items()}
        self.assertEqual({state: chars for state, chars in missing.items() if chars}, {},
                         'characters the window font has no glyph for')
        self.assertTrue({'\u0416', '7', '\u00d7'} <= set().union(*seen.values()), 'the texts read lack the dialog\'s, '
                        'the tiles\' or the close box\'s: %s' % seen)


# Pages as the harness meets them when the program fails: one that never shows its board (no
# program starts), and one whose script stops answering once it has loaded (a loop that never
# ends holds its tab).
NO_BOARD = ('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Zorvanka.</title></head>'
            '<body><p>no board</p></body></html>')
STOPS_ANSWERING = NO_BOARD.replace('<p>no board</p>', '<p>stops answering</p><script>setTimeout(() => { for (;;); }, 300);</script>')


def failures(case):
    """Runs the tests of the TestCase class `case` in order: [(test, seconds it took, what it
    said)] of each that failed."""
    failed = []

    class Timed(unittest.TestResult):
        def startTest(self, test):
            self.started = time.monotonic()
            super().startTest(test)

        def addFailure(self, test, err):
            failed.append((test.id().rsplit('.', 1)[-1], time.monotonic() - self.started, str(err[1])))
            super().addFailure(test, err)
        addError = addFailure

    unittest.TestLoader().loadTestsFromTestCase(case).run(Timed())
    return failed


@engines()
class HarnessTest(unittest.TestCase):
    """The harness fails a test with what went wrong soon after it was due: a page that never shows
    its board, a browser that stops answering; and every later test of the run at once, with the
    same reason, rather than each after a wait of its own (a suite that waits its time out says
    nothing of why)."""

    def cases(self, page, then):
        """failures() of two tests in a run of their own: the first opens `page` (written to a
        file), the second does then(test) with the same browser."""
        import tempfile
        with tempfile.TemporaryDirectory(prefix='zv-harness-') as folder:
            path = os.path.join(folder, 'zorvanka.html')
            with open(path, 'w') as f:
                f.write(page)

            class Opens(PageCase):
                progress = {'board shown': False, 'never shown': None}

                def test_first(self):
                    self.open(url='file://' + path)

                def test_second(self):
                    then(self)
            return failures(Opens)

    def test_a_page_that_never_shows_its_board(self):
        """The first test fails once its wait for the board is over (10 s), saying so; the second
        at once, with the first one's reason."""
        (first, first_s, said), (second, second_s, then) = self.cases(NO_BOARD, lambda test: test.open())
        self.assertEqual((first, second), ('test_first', 'test_second'))
        self.assertLess(first_s, 20, said)
        self.assertIn('waited 10 s for the sixteen tiles', said)
        self.assertLess(second_s, 2, then)
        self.assertIn('the page has not shown its board in this run', then)
        self.assertIn('waited 10 s for the sixteen tiles', then)

    def test_a_browser_that_stops_answering(self):
        """The first test fails once the script it runs has had its time, saying that the browser
        stopped answering, and at what; the second, which asks the browser for anything (here a
        script), at once, with that reason."""
        (first, first_s, said), (second, second_s, then) = self.cases(STOPS_ANSWERING,
                                                                      lambda test: test.run_js('return document.title;'))
        self.assertEqual((first, second), ('test_first', 'test_second'))
        # (at most the time of any request: a driver may wait for the page's load before it runs
        # a script, and WebKitWebDriver keeps neither time on a tab that stops answering)
        self.assertLess(first_s, COMMAND_S + 10, said)
        self.assertIn('%s stopped answering: no answer to ' % ENGINE, said)
        self.assertLess(second_s, 2, then)
        self.assertIn('stopped answering', then)


# What each engine starts, by the names of the programs (the first word of their command lines).
STARTED = {'chromium': {'chromedriver', 'chromium'}, 'firefox': {'node', 'firefox-esr'},
           'webkit': {'WebKitWebDriver', 'MiniBrowser', 'Xvfb'}}


@engines()
class FailedSetUpTest(unittest.TestCase):
    def test_nothing_outlives_a_failed_set_up(self):
        """A class whose set-up fails after its browser started leaves nothing of it running: its
        clean-up ends the driver and the browser (WebKit's Xvfb too) by their pids."""
        case = failing(PageCase, lambda cls: cls.browser.marker)
        errors, left = failed_set_up(case)
        check_nothing_left(self, errors, left, case.started, STARTED[ENGINE], ENGINE)


def load_tests(loader, standard, pattern):
    """The test classes that run in ZORVANKA_ENGINE."""
    if ENGINE not in ENGINES:
        raise SystemExit('test_page: no engine %r (ZORVANKA_ENGINE is one of %s)' % (ENGINE, ', '.join(ENGINES)))
    suite = unittest.TestSuite()
    for value in list(globals().values()):
        if isinstance(value, type) and issubclass(value, unittest.TestCase) and ENGINE in value.engines:
            suite.addTests(loader.loadTestsFromTestCase(value))
    return suite


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
