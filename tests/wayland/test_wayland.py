"""The built game as a native Wayland client under weston's headless back end (no X server):
the window, a known deal, a tile that slides, the win test and the win dialog, read and driven through
AT-SPI (weston's headless back end injects no input); and an output of scale 2."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path[:0] = [os.path.join(os.path.dirname(__file__), '..', 'x11'), os.path.join(os.path.dirname(__file__), '..')]
import atspi_view  # noqa: E402
from deals import DIALOG_LINES, NOON, SOLVED_DEAL  # noqa: E402
from xsession import (CLIENT_HEIGHT, CLIENT_WIDTH, MARKER, Program, XSession, end_marked, start_session_bus,  # noqa: E402
                      stop)

BINARY = os.environ['ZORVANKA_BINARY']


class WaylandSession:
    """weston on its headless back end with a socket of its own and a session bus (its own, or the
    one at `bus_address`); `scale` is the output's scale. close() ends what it started and fails
    if anything of it outlives it."""

    def __init__(self, scale=1, bus_address=None):
        self.tmp = tempfile.mkdtemp(prefix='zorvanka-wayland-')
        os.chmod(self.tmp, 0o700)
        self.marker = os.path.basename(self.tmp)
        base = dict(os.environ, XDG_RUNTIME_DIR=self.tmp, **{MARKER: self.marker})
        for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM', 'DBUS_SESSION_BUS_ADDRESS'):
            base.pop(name, None)
        self.bus, self.bus_address = start_session_bus(base) if not bus_address else (None, bus_address)
        self.log = open(os.path.join(self.tmp, 'weston.log'), 'w')
        self.weston = subprocess.Popen(['weston', '--backend=headless-backend.so', '--socket=wayland-zv',
                                        '--width=1280', '--height=1024', f'--scale={scale}', '--idle-time=0'],
                                       env=base, stdout=self.log, stderr=subprocess.STDOUT)
        # A Wayland session as a desktop starts it: the session type says so, and there is no X display.
        self.env = dict(base, WAYLAND_DISPLAY='wayland-zv', XDG_SESSION_TYPE='wayland',
                        DBUS_SESSION_BUS_ADDRESS=self.bus_address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        XSession.wait_for(lambda: os.path.exists(os.path.join(self.tmp, 'wayland-zv')) or self.weston.poll() is not None,
                          'weston did not start')
        if self.weston.poll() is not None:
            raise AssertionError('weston ended: ' + open(os.path.join(self.tmp, 'weston.log')).read()[-3000:])

    wait_for = staticmethod(XSession.wait_for)

    def close(self):
        stop(self.weston)
        stop(self.bus)
        self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
        end_marked(self.marker, 'the Wayland session')


class Wayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WaylandSession()
        global pyatspi
        pyatspi = atspi_view.connect_session(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def start(self, clock=NOON, session=None, extra_env=None):
        game = Program(session or self.session, BINARY, clock, extra_env)
        self.addCleanup(game.close)
        app = atspi_view.application(pyatspi, game.session, game)
        return game, app, atspi_view.window(pyatspi, game.session, game, app, 'Zorvanka.')

    def board(self, window):
        return atspi_view.board(pyatspi, window)

    def expect_board(self, game, window, board, what):
        self.session.wait_for(lambda: self.board(window) == board,
                              lambda: game.explain(f'{what}: the board reads {self.board(window)}, not {board}'))

    def press(self, node, name):
        atspi_view.press(atspi_view.tile(pyatspi, node, name))

    def client_size(self, window):
        """The client area: the window's part that holds the tiles (the form's surface)."""
        for node in atspi_view.nodes(pyatspi, window, pyatspi.ROLE_FILLER) + \
                atspi_view.nodes(pyatspi, window, pyatspi.ROLE_PANEL):
            box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            if any(child is not None and child.getRole() == pyatspi.ROLE_PUSH_BUTTON for child in node):
                return box.width, box.height
        self.fail('no client area holding the tiles')

    def test_window_deal_and_a_move(self):
        """A native Wayland window "Zorvanka." of 416 x 440, the noon board, tile 5 slides up into
        the gap; nothing on stderr (the designed position cannot be applied there, silently)."""
        game, app, window = self.start()
        self.assertEqual(self.client_size(window), (CLIENT_WIDTH, CLIENT_HEIGHT))
        self.assertEqual(self.board(window), NOON.board)
        self.press(window, '5')
        self.expect_board(game, window, '10 5 2 4 / 15 0 14 6 / 9 1 3 7 / 13 8 11 12', 'tile 5 did not slide up')
        time.sleep(0.3)
        self.assertEqual(game.output(), '', 'stderr')
        # Qt runs on its Wayland platform here, not through an X server.
        with open(f'/proc/{game.process.pid}/maps') as f:
            self.assertIn('libqwayland', f.read())

    def dialog(self, game, app, window):
        """The win dialog, once open: its three lines, Yes and No, and no tile showing behind it."""
        dialog = atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka')
        self.assertEqual(atspi_view.labels(pyatspi, dialog), ['\n'.join(DIALOG_LINES)])
        self.assertEqual(sorted(b.name for b in atspi_view.showing_buttons(pyatspi, dialog)), ['No', 'Yes'])
        self.assertEqual(atspi_view.showing_buttons(pyatspi, window), [], 'tiles show behind the win dialog')
        return dialog

    def test_win_then_no_ends_with_zero(self):
        """After a win the dialog "Zorvanka" shows its three lines and Yes and No; No ends the program with 0."""
        game, app, window = self.start(SOLVED_DEAL)
        self.assertEqual(self.board(window), SOLVED_DEAL.board)
        self.press(window, '1')  # cannot move: the win test finds the order
        self.press(self.dialog(game, app, window), 'No')
        game.wait_exit(0)

    def test_win_only_when_solved_then_yes_deals_again(self):
        """Tile 15, then tile 12, slides into the gap of the solved deal without a win (the win test
        reads cells 14 and 11 too); each slid back wins. Yes deals once more, from the clock of that
        moment, with every tile back but the new gap's."""
        game, app, window = self.start(SOLVED_DEAL)
        for number, moved in (('15', '1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 0 15'),
                              ('12', '1 2 3 4 / 5 6 7 8 / 9 10 11 0 / 13 14 15 12')):
            self.press(window, number)
            self.expect_board(game, window, moved, f'tile {number} did not slide into the gap')
            time.sleep(0.5)
            self.assertIsNone(atspi_view.find_window(app, 'Zorvanka'), f'a win dialog with tile {number} out of place')
            self.press(window, number)
            dialog = self.dialog(game, app, window)
            if number == '15':
                self.press(dialog, 'Yes')  # the clock still deals the solved order
                self.expect_board(game, window, SOLVED_DEAL.board, 'no new deal after Yes')
        game.set_clock(NOON)
        self.press(dialog, 'Yes')
        self.expect_board(game, window, NOON.board, 'no new deal after Yes')

    def test_app_id_and_dialog_parent(self):
        """The window's app id is the desktop entry's name; the win dialog is a child of the main
        window (its xdg_toplevel's parent), so the compositor keeps it above (read from the
        client's own protocol log)."""
        game, app, window = self.start(SOLVED_DEAL, extra_env={'WAYLAND_DEBUG': 'client'})
        self.press(window, '1')
        dialog = atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka')
        log = game.output()
        self.assertEqual(set(re.findall(r'set_app_id\("([^"]*)"\)', log)), {'org.zorvanka.Zorvanka'}, 'the app ids set')
        toplevels = re.findall(r'xdg_surface@\d+\.get_toplevel\(new id xdg_toplevel@(\d+)\)', log)
        self.assertGreaterEqual(len(toplevels), 2, 'two top-level surfaces: the window and the dialog')
        titled = lambda title: re.findall(rf'xdg_toplevel@(\d+)\.set_title\("{re.escape(title)}"\)', log)
        main, child = titled('Zorvanka.'), titled('Zorvanka')
        self.assertEqual((len(main), len(child)), (1, 1), 'one top level titled "Zorvanka." and one "Zorvanka"')
        parents = re.findall(rf'xdg_toplevel@{child[0]}\.set_parent\(xdg_toplevel@(\d+)\)', log)
        self.assertIn(main[0], parents, "the dialog's parents: the main window's top level")
        self.press(dialog, 'No')
        game.wait_exit(0)

    def test_output_of_scale_2(self):
        """On an output of scale 2 the window keeps its designed layout (416 x 440, tiles on a
        104-pixel pitch) in logical pixels, which the compositor draws at twice the size."""
        session = WaylandSession(scale=2, bus_address=self.session.bus_address)
        self.addCleanup(session.close)
        game, app, window = self.start(NOON, session)
        self.assertEqual(self.client_size(window), (CLIENT_WIDTH, CLIENT_HEIGHT))
        self.assertEqual(self.board(window), NOON.board)
        self.assertEqual(atspi_view.tile(pyatspi, window, '4').queryComponent().getExtents(pyatspi.WINDOW_COORDS).width, 105)
        self.assertEqual(game.output(), '', 'stderr')

if __name__ == '__main__':
    unittest.main(verbosity=2)
