"""The built game as a native Wayland client under weston's headless back end (no X server):
the window, a known deal, a tile that slides, and the player's scenarios (tests/scenarios.py) that
need no keys or menu, read and driven through AT-SPI (weston's headless back end injects no input);
and an output of scale 2."""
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
import scenarios  # noqa: E402
from deals import NOON, SOLVED_DEAL  # noqa: E402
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


class WaylandPlayer(scenarios.Player):
    """The scenarios under Wayland, through AT-SPI: a click is the tile's press action, an answer
    the dialog button's; the board and the dialog read there too."""

    inputs = (scenarios.Click, scenarios.Answer, scenarios.Clock)
    focus = False

    def __init__(self, test):
        self.test = test

    def start(self, deal):
        self.program, self.app, self.window = self.test.start(deal)

    def click(self, cell, tile):
        if tile == '0':
            raise scenarios.Unsupported(f'cell {cell} shows no tile to press')
        self.test.press(self.window, tile)

    def answer(self, button):
        self.test.press(atspi_view.window(pyatspi, self.program.session, self.program, self.app, 'Zorvanka'), button)

    def board(self):
        return self.test.board(self.window)

    def dialog(self):
        return atspi_view.dialog(pyatspi, self.app)


scenarios.add_tests(Wayland, WaylandPlayer)


if __name__ == '__main__':
    unittest.main(verbosity=2)
