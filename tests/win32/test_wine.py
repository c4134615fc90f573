"""The Windows program (the tests' build, which takes its wall clock from the harness) under Wine
in Xvfb with openbox, driven by real input events (XTest through xdotool) and read from outside:
the X server's view (screenshots), and the Win32 view of the inspector (zorvanka-inspect.exe,
run beside it). It plays the player's scenarios (tests/scenarios.py), and checks what only the
Windows program shows."""
import collections
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'x11'))
import deals  # noqa: E402
import scenarios  # noqa: E402
import xsession  # noqa: E402
from deals import DIALOG_LINES, GRID_TOP, MIDNIGHT, NOON, PITCH, SOLVED_DEAL, contrast  # noqa: E402
from xsession import CLIENT_HEIGHT, CLIENT_WIDTH, XSession, cell_box, cell_centre, scaled  # noqa: E402

EXE = os.environ.get('ZORVANKA_EXE', '')
INSPECT = os.environ.get('ZORVANKA_INSPECT', '')


class Wine:
    """A Wine prefix of its own in an X session, at `ppi` pixels per inch (the prefix's LogPixels,
    as Windows' display scale sets it), with the fonts a Windows system has: Wine's raster
    "MS Sans Serif" for 96 and for 120 pixels per inch in C:\\Windows\\Fonts. `extra_env` is
    added to every Wine process's environment (a locale, say: Wine takes Windows' language from it)."""

    def __init__(self, session, ppi=96, extra_env=None):
        self.session = session
        self.prefix = tempfile.mkdtemp(prefix='zorvanka-wine-')
        # Debian's wineserver keeps its socket in a folder it makes in TMPDIR and leaves there when
        # it ends: in the prefix, it goes with the prefix.
        self.env = dict(session.env, WINEPREFIX=self.prefix, TMPDIR=self.prefix, WINEDEBUG='-all',
                        WINEDLLOVERRIDES='mscoree,mshtml=', **(extra_env or {}))
        subprocess.run(['wineboot', '--init'], env=self.env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(['wineserver', '--wait'], env=self.env, timeout=120)
        fonts = os.path.join(self.prefix, 'drive_c', 'windows', 'Fonts')
        os.makedirs(fonts, exist_ok=True)
        found = sorted(glob.glob('/usr/share/wine/fonts/sserife*.fon') + glob.glob('/usr/share/wine/fonts/sseriff*.fon'))
        if not found:
            raise AssertionError('no sserife*.fon in /usr/share/wine/fonts: is fonts-wine installed?')
        for font in found:
            shutil.copy(font, fonts)
        if ppi != 96:
            self.run('reg', 'add', r'HKCU\Control Panel\Desktop', '/v', 'LogPixels', '/t', 'REG_DWORD', '/d', str(ppi), '/f')
            subprocess.run(['wineserver', '--wait'], env=self.env, timeout=60)

    def run(self, *args, timeout=60):
        """Runs a Windows program of the prefix (wine ARGS...) to its end; its output."""
        done = subprocess.run(['wine', *args], env=self.env, capture_output=True, text=True, timeout=timeout)
        if done.returncode != 0:
            raise AssertionError(f'wine {" ".join(args)} ended with {done.returncode}: {done.stderr.strip()[-2000:]}')
        return done.stdout

    def unix_path(self, windows_path):
        return subprocess.run(['winepath', '-u', windows_path], env=self.env, capture_output=True, text=True,
                              check=True, timeout=60).stdout.strip()

    def inspect(self, msaa=False):
        """What the inspector sees of Zorvanka's windows (see inspect.cpp); with `msaa`, what Windows'
        accessibility says of each too."""
        out = subprocess.run(['wine', INSPECT, *(['--msaa'] if msaa else [])], env=self.env, capture_output=True,
                             text=True, timeout=60).stdout
        return json.loads(out)

    def close(self):
        subprocess.run(['wineserver', '--kill'], env=self.env, timeout=60)
        shutil.rmtree(self.prefix, ignore_errors=True)


class Program(xsession.Program):
    """An exe under Wine (by default the tests' build, its wall clock at `deal`'s time and, if
    given, its tick count at `tick`); ready once it has mapped its window and dealt. The tests'
    build reads its clocks from a file, so set_clock() can change them while it runs."""

    def __init__(self, wine, deal=MIDNIGHT, exe=None, tick=None):
        extra = {}
        self.wine_clock = None
        if deal:
            handle, self.wine_clock = tempfile.mkstemp(prefix='zorvanka-clock-')
            os.close(handle)
            self.set_clock(deal, tick)
            extra['ZORVANKA_TEST_CLOCK'] = '@Z:' + self.wine_clock.replace('/', '\\')
        super().__init__(wine.session, exe or EXE, clock=None, extra_env=extra, wrapper=('wine',), env=wine.env)
        self.wine = wine
        # Wine's own processes (the exe, wineserver, its services, the window manager) all idle:
        # the window is not coming. The X server and the tools that poll it are left out.
        polling = {'Xvfb', 'xdotool', 'xprop', 'xwininfo', 'import'}
        idle = xsession.Idle(lambda: [pid for pid, command in xsession.marked_processes(wine.session.marker)
                                      if os.path.basename((command.split() or [''])[0]) not in polling],
                             'the exe, Wine, the window manager', seconds=10)
        self.window = wine.session.wait_for(self._window, lambda: self.explain('the window did not map'), timeout=90,
                                            idle=idle)
        self.state = wine.session.wait_for(self._dealt, lambda: self.explain('no deal'), timeout=30)
        self.scale = (self.state['ppi'], 96)

    def _window(self):
        if self.process.poll() is not None:
            raise AssertionError(self.explain(f'zorvanka ended early with exit code {self.process.returncode}'))
        found = self.wine.session.x('xdotool', 'search', '--onlyvisible', '--name', r'^Zorvanka\.$', check=False).split()
        return found[0] if found else None

    def _dealt(self):
        state = self.inspect()
        return state if state['form'] and any(t['text'] == '0' for t in self.tiles(state)) else None

    def inspect(self, msaa=False):
        return self.wine.inspect(msaa)

    def set_clock(self, deal, tick=None):
        """From now on the wall clock reads `deal`'s time, and the tick count `tick` (None: the real one)."""
        xsession.replace_file(self.wine_clock, deal.time + ('' if tick is None else f' {tick}') + '\n')

    def close(self):
        super().close()
        if self.wine_clock and os.path.exists(self.wine_clock):
            os.unlink(self.wine_clock)

    @staticmethod
    def tiles(state):
        return [c for c in state['form']['children'] if c['class'] == 'Button']

    def board(self, state=None):
        """The board as deals.board() writes it, from the tiles the inspector sees at 96 pixels per inch."""
        return deals.board([(t['rect'][0], t['rect'][1], t['text']) for t in self.tiles(state or self.inspect())
                            if t['visible']], (0, GRID_TOP), PITCH)

    def screenshot(self, rect, origin):
        """The screen's pixels in `rect` ([left, top, width, height] from `origin`, a point on the
        screen), as rows of (r, g, b)."""
        left, top, width, height = rect
        data = subprocess.run(['import', '-window', 'root', '-crop', f'{width}x{height}+{origin[0] + left}+{origin[1] + top}',
                               '-depth', '8', 'ppm:-'], env=self.wine.session.env, capture_output=True, check=True,
                              timeout=30).stdout
        return deals.parse_ppm(data)

    def client_screenshot(self):
        form = self.inspect()['form']
        return self.screenshot([0, 0, *form['client'][2:]], form['client_origin'])

    def click_cell(self, cell):
        x, y = self.state['form']['client_origin']
        cx, cy = cell_centre(cell, self.scale)
        self.wine.session.x('xdotool', 'mousemove', str(x + cx), str(y + cy), 'click', '1')
        time.sleep(0.3)

    def key(self, *keys):
        self.wine.session.x('xdotool', 'key', '--clearmodifiers', *keys)
        time.sleep(0.3)

    def choose(self, item):
        """Opens "Game" on the menu bar and clicks `item` ("New" or "Exit")."""
        x, y = self.state['form']['client_origin']
        self.wine.session.x('xdotool', 'mousemove', str(x + 20), str(y - 10), 'click', '1')
        time.sleep(0.5)
        self.wine.session.x('xdotool', 'mousemove', str(x + 30), str(y + 10 + 20 * ('New', 'Exit').index(item)),
                            'click', '1')


def inked(pixel):
    """Text ink: darker than mid-grey (the text is black on the button face)."""
    return sum(pixel) < 3 * 128


def ink_columns(rows, box):
    """The ink in `box` (left, top, right, bottom; right and bottom inclusive) of a screenshot:
    (top row, bottom row, [(first, last) column of each run of inked columns]), or None."""
    left, top, right, bottom = box
    columns, ink_rows = [], []
    for x in range(left, right + 1):
        if any(inked(rows[y][x]) for y in range(top, bottom + 1)):
            columns.append(x)
    for y in range(top, bottom + 1):
        if any(inked(rows[y][x]) for x in range(left, right + 1)):
            ink_rows.append(y)
    if not columns:
        return None
    runs = [[columns[0], columns[0]]]
    for x in columns[1:]:
        if x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return ink_rows[0], ink_rows[-1], runs


class Checks:
    """What a player sees, measured from screenshots of the real window at the prefix's density."""

    def check_tiles(self, program, deal):
        """The numbers of the deal in the tiles stand at least 20 pixels tall at 96 pixels per inch
        (in proportion above), and the two digits of 10 .. 15 lie no further apart than a digit is
        wide (the width of the "0" of 10)."""
        ppi = program.state['ppi']
        shot = program.client_screenshot()
        measured = {}
        for number in range(10, 16):
            # Inside the tile, clear of its frame, the focus rectangle and the default button's border.
            box = cell_box(deal.cell_of(number), scaled(10, program.scale), program.scale)
            ink = ink_columns(shot, box)
            self.assertIsNotNone(ink, f'no ink in the tile of {number} (cell {deal.cell_of(number)}), box {box}')
            measured[number] = ink
        zero = measured[10][2][-1]
        digit = zero[1] - zero[0] + 1
        for number, (top, bottom, runs) in measured.items():
            height = bottom - top + 1
            self.assertGreaterEqual(height, (20 * ppi + 95) // 96,
                                    f'at {ppi} ppi the ink of {number} is {height} px tall, runs {runs}')
            gaps = [b[0] - a[1] - 1 for a, b in zip(runs, runs[1:])]
            self.assertLessEqual(max(gaps, default=0), digit,
                                 f'at {ppi} ppi the digits of {number} stand {gaps} px apart (ink columns {runs}), '
                                 f'wider than the "0" of 10 ({digit} px)')

    def check_dialog(self, program, state):
        """The win dialog's text: every line inked out to its last glyph, as the system's message
        font draws it whole (the inspector's drawing); buttons 75 x 23 scaled with the screen."""
        ppi = state['ppi']
        dialog = state['dialog']
        label = next((c for c in dialog['children'] if c['class'] == 'Static'), None)
        self.assertIsNotNone(label, f'the dialog has no text window: {dialog["children"]}')
        reference = state['text_ink']
        self.assertEqual(len(reference['lines']), len(DIALOG_LINES), reference)
        # From the text window's corner to the dialog's right edge: ink drawn past the window counts.
        left, top, _, height = label['rect']
        text = program.screenshot([left, top, dialog['client'][2] - left, height], dialog['client_origin'])
        found = []
        height = reference['line_height']
        for line in range(len(reference['lines'])):
            band = (0, min(line * height, len(text) - 1), len(text[0]) - 1, min((line + 1) * height - 1, len(text) - 1))
            ink = ink_columns(text, band)
            found.append(None if ink is None else (ink[2][0][0], ink[2][-1][1] + 1))
        expected = [(left, right) for left, _, right, _ in reference['lines']]
        problems = []
        if found != expected:
            problems.append(f'the lines are inked over columns {found} of the text window {label["rect"]}, '
                            f'drawn whole over {expected}')
        buttons = [c for c in dialog['children'] if c['class'] == 'Button']
        size = [scaled(75, (ppi, 96)), scaled(23, (ppi, 96))]
        if [b['rect'][2:] for b in buttons] != [size, size]:
            problems.append(f'the buttons are {[b["rect"][2:] for b in buttons]}, not {size}')
        if problems:
            self.fail(f'the win dialog at {ppi} ppi: ' + '; '.join(problems))


class InWine(unittest.TestCase):
    """Tests that share one X session and one Wine prefix at 96 pixels per inch."""

    @classmethod
    def setUpClass(cls):
        # Clean-ups, not tearDownClass: they also run when the rest of the set-up fails.
        cls.session = XSession()
        cls.addClassCleanup(cls.session.close)
        cls.wine = Wine(cls.session)
        cls.addClassCleanup(cls.wine.close)


class WindowsProgram(Checks, InWine):

    def start(self, deal=MIDNIGHT, tick=None):
        program = Program(self.wine, deal, tick=tick)
        self.addCleanup(program.close)
        return program

    def wait(self, predicate, program, what):
        return self.session.wait_for(predicate, lambda: program.explain(what), timeout=20)

    def wait_board(self, program, board, what):
        seen = []
        self.session.wait_for(lambda: seen.append(program.board()) or seen[-1] == board,
                              lambda: program.explain(f'{what}: the board is {seen[-1] if seen else "unread"}, not {board}'),
                              timeout=20)

    def test_window(self):
        """Caption, frame at (211, 348), client 416 x 440, a fixed frame with system menu and
        minimise box but no maximise box, the noon deal, Button1 focused; the window font is the
        raster "MS Sans Serif" at -11, whose "0" measures 13, so the layout stays as designed (a
        height one pixel off is a size the raster face lacks: its outline twin would measure
        otherwise and the layout would scale); the tiles' numbers readable."""
        program = self.start(NOON)
        state = program.state
        form = state['form']
        self.assertEqual(form['title'], 'Zorvanka.')
        # The task bar's button: the application window that owns the form, titled "Zorvanka".
        self.assertEqual(form['owner'], {'class': 'ZorvankaApplication', 'title': 'Zorvanka', 'visible': True})
        self.assertEqual(form['frame'][:2], [211, 348])
        self.assertEqual(form['client'][2:], [CLIENT_WIDTH, CLIENT_HEIGHT])
        self.assertEqual(state['window_font'], {'face': 'MS Sans Serif', 'zero_height': 13})
        self.assertEqual(form['style'], {'sysmenu': True, 'minimize': True, 'maximize': False, 'sizeable': False})
        self.assertEqual(program.board(state), NOON.board)
        first = next(t for t in program.tiles(state) if t['rect'][:2] == [0, GRID_TOP])
        self.assertEqual((first['focused'], first['default']), (True, True), f'Button1: {first}')
        strip = next(c for c in form['children'] if c['class'] == 'ZorvankaStrip')
        self.assertEqual(strip['rect'], [0, 0, CLIENT_WIDTH, 25])
        self.assertIn('_NET_WM_ICON(CARDINAL) = \tIcon (32 x 32)',
                      self.session.x('xprop', '-id', program.window, '_NET_WM_ICON', check=False))
        self.check_tiles(program, NOON)

    def won(self):
        program = self.start(SOLVED_DEAL)
        self.assertEqual(program.board(), SOLVED_DEAL.board)
        program.click_cell(0)
        state = self.wait(lambda: (lambda s: s if s['dialog'] else None)(program.inspect()), program, 'no win dialog')
        return program, state

    def test_win_dialog(self):
        """The win dialog: title "Zorvanka", the three lines with their leading spaces (as wide
        characters), each inked to its last glyph, "&Yes" (focused, default) left of "&No", both
        75 x 23, centred on the screen, the window behind disabled with every tile hidden; Esc
        answers No and the program ends with 0."""
        program, state = self.won()
        dialog = state['dialog']
        self.assertEqual(dialog['title'], 'Zorvanka')
        texts = [c['text'] for c in dialog['children'] if c['class'] == 'Static']
        self.assertEqual(texts, ['\r\n'.join(DIALOG_LINES)])
        buttons = [c for c in dialog['children'] if c['class'] == 'Button']
        self.assertEqual(sorted(b['text'] for b in buttons), ['&No', '&Yes'])
        yes = next(b for b in buttons if b['text'] == '&Yes')
        no = next(b for b in buttons if b['text'] == '&No')
        self.assertEqual((yes['focused'], yes['default']), (True, True), f'"&Yes": {yes}')
        self.assertLess(yes['rect'][0], no['rect'][0])
        x, y, w, h = dialog['frame']
        self.assertLessEqual(abs(x + w / 2 - state['screen'][0] / 2), 1, f'frame {dialog["frame"]}, screen {state["screen"]}')
        self.assertLessEqual(abs(y + h / 2 - state['screen'][1] / 2), 1, f'frame {dialog["frame"]}, screen {state["screen"]}')
        self.assertEqual(dialog['style'], {'sysmenu': True, 'minimize': False, 'maximize': False, 'sizeable': False})
        self.assertFalse(state['form']['enabled'], 'the main window takes input while the dialog is open')
        self.assertEqual([t['text'] for t in program.tiles(state) if t['visible']], [], 'tiles left showing')
        self.check_dialog(program, state)
        program.key('Escape')
        program.wait_exit(0)

    def test_screen_reader_view(self):
        """What a screen reader asks of MSAA: the strip named "ToolBar1", and where the arrows put
        the focus on it, focused and marked on the screen (a dotted rectangle at 3:1 or more against
        the face); the win dialog a window of the system's dialog class "#32770" named "Zorvanka",
        its text a STATIC named with the three lines, its buttons named "Yes" and "No", the focus on
        "Yes" and after Tab on "No"."""
        program = self.start(SOLVED_DEAL)
        strip_of = lambda state: next(c for c in state['form']['children'] if c['class'] == 'ZorvankaStrip')  # noqa: E731
        state = program.inspect(msaa=True)
        self.assertEqual(strip_of(state)['msaa']['name'], 'ToolBar1')
        self.assertFalse(strip_of(state)['msaa']['state']['focused'])
        unmarked = program.screenshot([0, 0, CLIENT_WIDTH, 24], state['form']['client_origin'])
        program.key('Up')  # from Button1, which has the focus at the start, back to the strip
        state = program.inspect(msaa=True)
        self.assertEqual((strip_of(state)['focused'], strip_of(state)['msaa']['state']['focused']), (True, True),
                         strip_of(state))
        marked = program.screenshot([0, 0, CLIENT_WIDTH, 24], state['form']['client_origin'])
        changed = [(x, y) for y in range(24) for x in range(CLIENT_WIDTH) if marked[y][x] != unmarked[y][x]]
        self.assertGreater(len(changed), CLIENT_WIDTH // 2, 'no focus mark on the strip')
        face = unmarked[12][CLIENT_WIDTH // 2]
        faint = [(x, y, marked[y][x]) for x, y in changed if contrast(marked[y][x], unmarked[y][x]) < 3]
        self.assertEqual(faint, [], f'focus mark pixels under 3:1 against the face {face}')

        program.key('Down')
        program.click_cell(0)
        state = self.wait(lambda: (lambda s: s if s['dialog'] else None)(program.inspect(msaa=True)), program, 'no win dialog')
        dialog = state['dialog']
        self.assertEqual((dialog['class'], dialog['msaa']['name']), ('#32770', 'Zorvanka'))
        text = next(c for c in dialog['children'] if c['class'] == 'Static')
        self.assertEqual(text['msaa']['name'], '\r\n'.join(DIALOG_LINES))
        buttons = sorted((c for c in dialog['children'] if c['class'] == 'Button'), key=lambda b: b['rect'][0])
        self.assertEqual([b['msaa']['name'] for b in buttons], ['Yes', 'No'])
        self.assertEqual([b['msaa']['state']['focused'] for b in buttons], [True, False])
        program.key('Tab')
        buttons = sorted((c for c in program.inspect(msaa=True)['dialog']['children'] if c['class'] == 'Button'),
                         key=lambda b: b['rect'][0])
        self.assertEqual([(b['msaa']['state']['focused'], b['default']) for b in buttons], [(False, False), (True, True)])
        program.key('Escape')
        program.wait_exit(0)

    def test_dialog_access_keys(self):
        """The win dialog's access keys as Windows delivers them, with Alt held (WM_SYSKEYDOWN) and
        alone (WM_KEYDOWN): Alt+Y and Y deal anew (the clock still at the solved deal's time: the
        solved order again), Alt+N and N end the program with 0."""
        for no in ('alt+n', 'n'):
            with self.subTest(no=no):
                program, _ = self.won()
                for yes in ('alt+y', 'y'):
                    program.key(yes)
                    self.wait(lambda: (lambda s: s['dialog'] is None and program.board(s) == SOLVED_DEAL.board)(
                        program.inspect()), program, f'{yes} in the win dialog dealt nothing anew')
                    program.click_cell(0)
                    self.wait(lambda: program.inspect()['dialog'], program, f'no win dialog after {yes}')
                program.key(no)
                program.wait_exit(0)
                program.close()

    def test_picture_from_tick_count(self):
        """The deal shows the picture that the tick count names (tick mod 7: 6 is Image7, 2^32 - 1
        is Image4), in the gap's cell exactly as decoded."""
        pictures = deals.pictures()
        gap = MIDNIGHT.gap
        left, top, right, bottom = cell_box(gap)
        for tick, picture in ((6, 6), (4294967295, 3)):
            with self.subTest(tick=tick):
                program = self.start(MIDNIGHT, tick=tick)
                shot = program.client_screenshot()
                # Inside the gap's cell, clear of the neighbours' edges.
                points = [(x, y) for x in range(left, right, 9) for y in range(top, bottom, 9)]
                wrong = [(x, y) for x, y in points if tuple(shot[y][x]) != tuple(pictures[picture][y - GRID_TOP][x])]
                self.assertEqual(wrong, [], f'tick {tick}: the gap does not show Image{picture + 1} at {wrong[:5]}')
                program.close()

class ScaledWindowsProgram(Checks, unittest.TestCase):
    """At 120 and 144 pixels per inch (Windows' 125 % and 150 %, the prefix's LogPixels)."""

    # The window font scaled (-14, -17) is a size the raster face lacks, so it is set in its
    # outline twin (Liberation Sans under Wine), whose "0" measures this high.
    ZERO_HEIGHT = {120: 16, 144: 19}

    def test_layout_fitted(self):
        """The client area and every tile scale by the height of "0" / 13; the tiles' numbers
        readable; the win dialog's lines whole and its buttons 75 x 23 scaled with the screen."""
        for ppi, zero in self.ZERO_HEIGHT.items():
            with self.subTest(ppi=ppi):
                session = XSession()
                self.addCleanup(session.close)
                wine = Wine(session, ppi)
                self.addCleanup(wine.close)
                program = Program(wine, MIDNIGHT)
                self.addCleanup(program.close)
                state = program.state
                self.assertEqual(state['ppi'], ppi)
                fit = (zero, 13)
                self.assertEqual(state['form']['client'][2:], [scaled(CLIENT_WIDTH, fit), scaled(CLIENT_HEIGHT, fit)])
                self.assertEqual(state['form']['frame'][:2], [211, 348])  # the position is not scaled
                last = max(program.tiles(state), key=lambda t: (t['rect'][1], t['rect'][0]))
                left, top = scaled(3 * PITCH, fit), scaled(GRID_TOP + 3 * PITCH, fit)
                self.assertEqual(last['rect'], [left, top, scaled(3 * PITCH + 105, fit) - left,
                                                scaled(GRID_TOP + 3 * PITCH + 105, fit) - top])
                program.scale = fit
                self.check_tiles(program, MIDNIGHT)
                program.close()

                program = Program(wine, SOLVED_DEAL)
                self.addCleanup(program.close)
                program.scale = fit
                program.click_cell(0)
                state = session.wait_for(lambda: (lambda s: s if s['dialog'] else None)(program.inspect()),
                                         lambda: program.explain(f'no win dialog at {ppi} ppi'), timeout=20)
                self.check_dialog(program, state)
                program.key('Escape')
                program.wait_exit(0)


class WindowOnScreens(unittest.TestCase):
    """The frame, designed at (211, 348), on screens of 1366 x 768 and 1024 x 768 (where it would
    run off the bottom) and 1920 x 1080 (where it fits), each an X session and a Wine prefix of its
    own."""

    def test_whole_window_on_the_screen(self):
        """Where it would run off the screen's work area (Wine's, which openbox's screen gives
        whole), the frame moves up just enough to lie wholly on it; where it fits it keeps (211, 348)."""
        for width, height in ((1366, 768), (1024, 768), (1920, 1080)):
            with self.subTest(screen=f'{width}x{height}'):
                session = XSession(width, height, session_bus=False)
                self.addCleanup(session.close)
                wine = Wine(session)
                self.addCleanup(wine.close)
                program = Program(wine, NOON)
                self.addCleanup(program.close)
                x, y, frame_width, frame_height = program.state['form']['frame']
                self.assertEqual(program.state['screen'], [width, height])
                self.assertEqual((x, y), (min(211, width - frame_width), min(348, height - frame_height)),
                                 f'the frame of {frame_width} x {frame_height} on {width} x {height}')
                program.close()


class SystemColours(unittest.TestCase):
    """The program in a prefix whose system colours are a high-contrast scheme (yellow text on a
    black face, set in the registry as the Control Panel does before the program starts: Wine gives
    a running program no new colours)."""

    SCHEME = {'ButtonFace': (0, 0, 0), 'WindowText': (255, 255, 0), 'ButtonText': (255, 255, 0),
              'ButtonShadow': (128, 128, 128), 'ButtonHilight': (255, 255, 255)}

    def test_window_and_dialog_in_the_system_colours(self):
        """The strip and the dialog's face take the face colour, the dialog's text the window-text
        colour."""
        session = XSession(session_bus=False)
        self.addCleanup(session.close)
        wine = Wine(session)
        self.addCleanup(wine.close)
        for name, rgb in self.SCHEME.items():
            wine.run('reg', 'add', r'HKCU\Control Panel\Colors', '/v', name, '/t', 'REG_SZ', '/d', ' '.join(map(str, rgb)), '/f')
        subprocess.run(['wineserver', '--wait'], env=wine.env, timeout=60)
        program = Program(wine, SOLVED_DEAL)
        self.addCleanup(program.close)
        strip = program.screenshot([100, 8, 200, 10], program.state['form']['client_origin'])
        self.assertEqual({p for row in strip for p in row}, {self.SCHEME['ButtonFace']}, 'the strip')
        program.click_cell(0)
        state = session.wait_for(lambda: (lambda s: s if s['dialog'] else None)(program.inspect()),
                                 lambda: program.explain('no win dialog'), timeout=20)
        dialog = state['dialog']
        left, top, width, height = next(c['rect'] for c in dialog['children'] if c['class'] == 'Static')
        text = program.screenshot([left, top, width, height], dialog['client_origin'])
        colours = collections.Counter(p for row in text for p in row)
        self.assertEqual(colours.most_common(1)[0][0], self.SCHEME['ButtonFace'], f'the dialog\'s face: {colours}')
        self.assertIn(self.SCHEME['WindowText'], colours, f'no text in the window-text colour: {colours}')
        program.key('Escape')
        program.wait_exit(0)


class WinePlayer(scenarios.Player):
    """The scenarios under Wine: real input through xdotool (keys go to the window that is active:
    the dialog while it is open; a window closes by Alt+F4; an answer is a click on the dialog's
    button), the board and the dialog as the inspector sees them. A dialog's focused button counts
    only where it is drawn as the default too, and with no dialog open the window must take input
    again."""

    def __init__(self, test):
        self.test = test

    def start(self, deal):
        self.program = self.test.start(deal)

    def click(self, cell, tile):
        self.program.click_cell(cell)

    def keys(self, *keys):
        self.program.key(*keys)

    def close(self):
        self.program.key('alt+F4')

    def answer(self, button):
        dialog = self.program.inspect()['dialog']
        left, top, width, height = next(c['rect'] for c in dialog['children'] if c['text'] == '&' + button)
        x, y = dialog['client_origin']
        self.test.session.x('xdotool', 'mousemove', str(x + left + width // 2), str(y + top + height // 2), 'click', '1')

    def choose(self, item):
        self.program.choose(item)

    def switch_away(self):
        dialog = self.program.inspect()['dialog']
        window = self.program.window
        if dialog:
            # The dialog's X window, by its title and client size (the application window that stands
            # for the program on the task bar has the same title).
            found = self.test.session.x('xdotool', 'search', '--onlyvisible', '--name', '^Zorvanka$').split()
            size = f'Geometry: {dialog["client"][2]}x{dialog["client"][3]}'
            window = next(w for w in found if size in self.test.session.x('xdotool', 'getwindowgeometry', w))
        self.test.session.switch_away_and_back(window)
        time.sleep(0.3)  # Wine hears of the activation from the X server

    def board(self):
        return self.program.board()

    def dialog(self):
        state = self.program.inspect()
        dialog = state['dialog']
        if dialog is None:
            return None if state['form']['enabled'] else {'error': 'no dialog, and the window takes no input'}
        buttons = sorted((c for c in dialog['children'] if c['class'] == 'Button'), key=lambda b: b['rect'][0])
        focused = [b['text'].replace('&', '') + ('' if b['default'] else ' (not drawn as the default)')
                   for b in buttons if b['focused']]
        return {'title': dialog['title'],
                'lines': tuple(line for c in dialog['children'] if c['class'] == 'Static' for line in c['text'].split('\r\n')),
                'buttons': [b['text'].replace('&', '') for b in buttons],
                'focused': focused[0] if len(focused) == 1 else focused}


scenarios.add_tests(WindowsProgram, WinePlayer)


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
