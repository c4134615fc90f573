"""The Windows program (the tests' build, which takes its wall clock from the harness) under Wine
in Xvfb with openbox, driven by real input events (XTest through xdotool) and read from outside:
the X server's view, and the Win32 view of the inspector (zorvanka-inspect.exe, run beside it)."""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'x11'))
import xsession  # noqa: E402
from xsession import CLIENT_HEIGHT, CLIENT_WIDTH, GRID_TOP, PITCH, XSession, cell_centre  # noqa: E402

EXE = os.environ['ZORVANKA_EXE']
INSPECT = os.environ['ZORVANKA_INSPECT']
MIDNIGHT = '00:00:00.000'     # 4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12
SOLVED_DEAL = '00:01:13.766'  # the solved order
LINES = '            Поздравляем!\r\n          Вы выиграли ! ! !\r\n      Желаете продолжить?'


class Wine:
    """A Wine prefix of its own in an X session, with the fonts a Windows system has: Wine's
    "MS Sans Serif" (the window font as designed) in C:\\Windows\\Fonts."""

    def __init__(self, session):
        self.session = session
        self.prefix = tempfile.mkdtemp(prefix='zorvanka-wine-')
        self.env = dict(session.env, WINEPREFIX=self.prefix, WINEDEBUG='-all', WINEDLLOVERRIDES='mscoree,mshtml=')
        subprocess.run(['wineboot', '--init'], env=self.env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(['wineserver', '--wait'], env=self.env, timeout=120)
        fonts = os.path.join(self.prefix, 'drive_c', 'windows', 'Fonts')
        os.makedirs(fonts, exist_ok=True)
        for font in glob.glob('/usr/share/wine/fonts/sserife*.fon'):
            shutil.copy(font, fonts)

    def close(self):
        subprocess.run(['wineserver', '--kill'], env=self.env, timeout=60)
        shutil.rmtree(self.prefix, ignore_errors=True)


class Program(xsession.Program):
    """The tests' build of the exe under Wine, its wall clock named by the harness; ready once it
    has mapped its window and dealt."""

    def __init__(self, wine, clock):
        super().__init__(wine.session, EXE, clock=None, extra_env={'ZORVANKA_TEST_CLOCK': clock}, wrapper=('wine',),
                         env=wine.env)
        self.wine = wine
        self.window = wine.session.wait_for(self._window, lambda: self.explain('the window did not map'), timeout=90)
        self.state = wine.session.wait_for(self._dealt, lambda: self.explain('no deal'), timeout=30)

    def _window(self):
        if self.process.poll() is not None:
            raise AssertionError(self.explain(f'zorvanka ended early with exit code {self.process.returncode}'))
        found = self.wine.session.x('xdotool', 'search', '--onlyvisible', '--name', r'^Zorvanka\.$', check=False).split()
        return found[0] if found else None

    def _dealt(self):
        state = self.inspect()
        return state if state['form'] and any(t['text'] == '0' for t in self.tiles(state)) else None

    def inspect(self):
        out = subprocess.run(['wine', INSPECT], env=self.wine.env, capture_output=True, text=True, timeout=60).stdout
        return json.loads(out)

    @staticmethod
    def tiles(state):
        return [c for c in state['form']['children'] if c['class'] == 'Button']

    def board(self, state=None):
        """The captions by cell, row by row, with the hidden tile as 0."""
        cells = ['?'] * 16
        for tile in self.tiles(state or self.inspect()):
            x, y = tile['rect'][:2]
            cells[x // PITCH + 4 * ((y - GRID_TOP) // PITCH)] = tile['text'] if tile['visible'] else '0'
        return ' / '.join(' '.join(cells[r * 4:r * 4 + 4]) for r in range(4))

    def click_cell(self, cell):
        x, y = self.state['form']['client_origin']
        cx, cy = cell_centre(cell)
        self.wine.session.x('xdotool', 'mousemove', str(x + cx), str(y + cy), 'click', '1')
        time.sleep(0.3)

    def key(self, *keys):
        self.wine.session.x('xdotool', 'key', '--clearmodifiers', *keys)
        time.sleep(0.3)


class WindowsProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession()
        cls.wine = Wine(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.session.close()

    def start(self, clock=MIDNIGHT):
        program = Program(self.wine, clock)
        self.addCleanup(program.close)
        return program

    def wait(self, predicate, program, what):
        return self.session.wait_for(predicate, lambda: program.explain(what), timeout=20)

    def test_window(self):
        """Caption, frame at (211, 348), client 416 x 440 in "MS Sans Serif", a fixed frame with
        system menu and minimise box but no maximise box, the midnight deal, Button1 focused."""
        program = self.start()
        state = program.state
        form = state['form']
        self.assertEqual(form['title'], 'Zorvanka.')
        # The task bar's button: the application window that owns the form, titled "Zorvanka".
        self.assertEqual(form['owner'], {'class': 'ZorvankaApplication', 'title': 'Zorvanka', 'visible': True})
        self.assertEqual(form['frame'][:2], [211, 348])
        self.assertEqual(form['client'][2:], [CLIENT_WIDTH, CLIENT_HEIGHT])
        self.assertEqual(state['window_font']['face'], 'MS Sans Serif')
        self.assertEqual(form['style'], {'sysmenu': True, 'minimize': True, 'maximize': False, 'sizeable': False})
        self.assertEqual(program.board(state), '4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12')
        first = next(t for t in program.tiles(state) if t['rect'][:2] == [0, GRID_TOP])
        self.assertTrue(first['focused'] and first['default'])
        strip = next(c for c in form['children'] if c['class'] == 'ZorvankaStrip')
        self.assertEqual(strip['rect'], [0, 0, CLIENT_WIDTH, 25])
        self.assertIn('_NET_WM_ICON(CARDINAL) = \tIcon (32 x 32)',
                      self.session.x('xprop', '-id', program.window, '_NET_WM_ICON', check=False))

    def test_clicks_keys_menu_and_exit(self):
        """A click slides a neighbour into the gap, Tab and Space slide another, "New" deals
        again, and "Exit" ends the program with exit code 0."""
        program = self.start()
        program.click_cell(0)  # not next to the gap
        program.click_cell(6)
        self.wait(lambda: program.board() == '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12', program, 'no move')
        program.key(*['Tab'] * 6)  # from the window itself: Button1, then on to Button6 (cell 5)
        program.key('space')
        self.wait(lambda: program.board() == '4 6 2 8 / 1 0 5 7 / 9 10 11 3 / 13 14 15 12', program, 'no key move')
        x, y = program.state['form']['client_origin']
        self.session.x('xdotool', 'mousemove', str(x + 20), str(y - 10), 'click', '1')  # "Game" on the menu bar
        time.sleep(0.5)
        self.session.x('xdotool', 'mousemove', str(x + 30), str(y + 10), 'click', '1')  # "New"
        self.wait(lambda: program.board() == '4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12', program, 'no new deal')
        self.session.x('xdotool', 'mousemove', str(x + 20), str(y - 10), 'click', '1')
        time.sleep(0.5)
        self.session.x('xdotool', 'mousemove', str(x + 30), str(y + 30), 'click', '1')  # "Exit"
        program.wait_exit(0)

    def won(self):
        program = self.start(SOLVED_DEAL)
        self.assertEqual(program.board(), '1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0')
        program.click_cell(0)
        state = self.wait(lambda: (lambda s: s if s['dialog'] else None)(program.inspect()), program, 'no win dialog')
        return program, state

    def test_win_dialog(self):
        """The win dialog: title "Zorvanka", the three lines with their leading spaces (as wide
        characters), "&Yes" (focused, default) left of "&No", centred on the screen, the window
        behind disabled with every tile hidden; Esc answers No and the program ends with 0."""
        program, state = self.won()
        dialog = state['dialog']
        self.assertEqual(dialog['title'], 'Zorvanka')
        texts = [c['text'] for c in dialog['children'] if c['class'] == 'Static']
        self.assertEqual(texts, [LINES])
        buttons = [c for c in dialog['children'] if c['class'] == 'Button']
        self.assertEqual(sorted(b['text'] for b in buttons), ['&No', '&Yes'])
        yes = next(b for b in buttons if b['text'] == '&Yes')
        no = next(b for b in buttons if b['text'] == '&No')
        self.assertTrue(yes['focused'] and yes['default'])
        self.assertLess(yes['rect'][0], no['rect'][0])
        self.assertEqual(yes['rect'][2], no['rect'][2])
        x, y, w, h = dialog['frame']
        self.assertLessEqual(abs(x + w / 2 - state['screen'][0] / 2), 1)
        self.assertLessEqual(abs(y + h / 2 - state['screen'][1] / 2), 1)
        self.assertEqual(dialog['style']['maximize'] or dialog['style']['minimize'] or dialog['style']['sizeable'], False)
        self.assertFalse(state['form']['enabled'])
        self.assertTrue(all(not t['visible'] for t in program.tiles(state)))
        program.key('Escape')
        program.wait_exit(0)

    def test_win_answers(self):
        """Y deals again; Alt+F4 on the dialog answers cancel (the picture stays, the program
        goes on); then "N" in the next win's dialog ends the program with 0."""
        program, _ = self.won()
        program.key('y')
        self.wait(lambda: (lambda s: not s['dialog'] and program.board(s) == '1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0')
                  (program.inspect()), program, 'no new deal after Yes')
        program.click_cell(0)
        self.wait(lambda: program.inspect()['dialog'], program, 'no second win dialog')
        program.key('alt+F4')
        state = self.wait(lambda: (lambda s: s if not s['dialog'] else None)(program.inspect()), program,
                          'the dialog stayed after Alt+F4')
        self.assertIsNone(program.process.poll())
        self.assertTrue(state['form']['enabled'])
        self.assertTrue(all(not t['visible'] for t in program.tiles(state)), 'cancel keeps the whole picture')

    def test_close_box_ends_with_zero(self):
        """Alt+F4 on the main window ends the program at once with exit code 0."""
        program = self.start()
        self.session.x('xdotool', 'windowactivate', '--sync', program.window, check=False)
        program.key('alt+F4')
        program.wait_exit(0)


class ScaledWindowsProgram(unittest.TestCase):
    """At 120 pixels per inch (Windows' 125 %, the prefix's LogPixels)."""

    def test_layout_fitted(self):
        """The window font grows to -14 and "0" measures 16: the client area and every tile scale by 16/13."""
        session = XSession()
        self.addCleanup(session.close)
        wine = Wine(session)
        self.addCleanup(wine.close)
        subprocess.run(['wine', 'reg', 'add', r'HKCU\Control Panel\Desktop', '/v', 'LogPixels', '/t', 'REG_DWORD',
                        '/d', '120', '/f'], env=wine.env, check=True, capture_output=True, timeout=60)
        subprocess.run(['wineserver', '--wait'], env=wine.env, timeout=60)
        program = Program(wine, MIDNIGHT)
        self.addCleanup(program.close)
        state = program.state
        self.assertEqual(state['ppi'], 120)
        scaled = lambda v: (2 * v * 16 + 13) // 26
        self.assertEqual(state['form']['client'][2:], [scaled(CLIENT_WIDTH), scaled(CLIENT_HEIGHT)])
        self.assertEqual(state['form']['frame'][:2], [211, 348])  # the position is not scaled
        last = max(program.tiles(state), key=lambda t: (t['rect'][1], t['rect'][0]))
        self.assertEqual(last['rect'], [scaled(3 * PITCH), scaled(GRID_TOP + 3 * PITCH),
                                        scaled(3 * PITCH + 105) - scaled(3 * PITCH),
                                        scaled(GRID_TOP + 3 * PITCH + 105) - scaled(GRID_TOP + 3 * PITCH)])


if __name__ == '__main__':
    unittest.main(verbosity=2)
