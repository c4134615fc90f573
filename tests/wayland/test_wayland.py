"""The built game as a native Wayland client under weston's headless back end (no X server):
the window, the midnight deal, a tile that slides and the win dialog, read and driven through
AT-SPI (weston's headless back end injects no input); and an output of scale 2."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'x11'))
import atspi_view  # noqa: E402
from xsession import (CLIENT_HEIGHT, CLIENT_WIDTH, GRID_TOP, MARKER, MIDNIGHT, PITCH, SOLVED_DEAL,  # noqa: E402
                      Program, XSession, _stop, end_marked, start_session_bus)

BINARY = os.environ['ZORVANKA_BINARY']
LINES = '            Поздравляем!\n          Вы выиграли ! ! !\n      Желаете продолжить?'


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
        _stop(self.weston)
        _stop(self.bus)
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

    def start(self, clock=MIDNIGHT, session=None):
        game = Program(session or self.session, BINARY, clock)
        self.addCleanup(game.close)
        app = atspi_view.application(pyatspi, game.session, game)
        return game, app, atspi_view.window(pyatspi, game.session, game, app, 'Zorvanka.')

    def board(self, window):
        """The numbers on the tiles that show, by the cell their place says, row by row; 0 = gap."""
        cells = [0] * 16
        top = None
        tiles = atspi_view.showing_buttons(pyatspi, window)
        for tile in tiles:
            box = tile.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            top = box.y if top is None else min(top, box.y)
        for tile in tiles:
            box = tile.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            cells[box.x // PITCH + 4 * ((box.y - top) // PITCH)] = int(tile.name)
        return ' / '.join(' '.join(str(n) for n in cells[r * 4:r * 4 + 4]) for r in range(4))

    def client_size(self, window):
        """The client area: the window's part that holds the tiles (the form's surface)."""
        for node in atspi_view.nodes(pyatspi, window, pyatspi.ROLE_FILLER) + \
                atspi_view.nodes(pyatspi, window, pyatspi.ROLE_PANEL):
            box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            if any(child is not None and child.getRole() == pyatspi.ROLE_PUSH_BUTTON for child in node):
                return box.width, box.height
        self.fail('no client area holding the tiles')

    def test_window_deal_and_a_move(self):
        """A native Wayland window "Zorvanka." of 416 x 440, the midnight board, tile 7 slides into
        the gap; nothing on stderr (the designed position cannot be applied there, silently)."""
        game, app, window = self.start()
        self.assertEqual(self.client_size(window), (CLIENT_WIDTH, CLIENT_HEIGHT))
        self.assertEqual(self.board(window), '4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12')
        atspi_view.press(next(t for t in atspi_view.showing_buttons(pyatspi, window) if t.name == '7'))
        self.session.wait_for(lambda: self.board(window) == '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12',
                              lambda: game.explain('tile 7 did not slide: ' + self.board(window)))
        time.sleep(0.3)
        self.assertEqual(game.output(), '', 'stderr')
        # Qt runs on its Wayland platform here, not through an X server.
        with open(f'/proc/{game.process.pid}/maps') as f:
            self.assertIn('libqwayland', f.read())

    def win(self):
        game, app, window = self.start(SOLVED_DEAL)
        self.assertEqual(self.board(window), '1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0')
        atspi_view.press(next(t for t in atspi_view.showing_buttons(pyatspi, window) if t.name == '1'))
        dialog = atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka')
        self.assertEqual([label.name for label in atspi_view.nodes(pyatspi, dialog, pyatspi.ROLE_LABEL)], [LINES])
        buttons = atspi_view.showing_buttons(pyatspi, dialog)
        self.assertEqual(sorted(b.name for b in buttons), ['No', 'Yes'])
        self.assertEqual(atspi_view.showing_buttons(pyatspi, window), [], 'tiles show behind the win dialog')
        return game, window, {b.name: b for b in buttons}

    def test_win_then_no_ends_with_zero(self):
        """After a win the dialog "Zorvanka" shows its three lines and Yes and No; No ends the program with 0."""
        game, _, buttons = self.win()
        atspi_view.press(buttons['No'])
        game.wait_exit(0)

    def test_win_then_yes_deals_again(self):
        """Yes deals again: the frozen clock deals the solved order once more, the tiles are back."""
        game, window, buttons = self.win()
        atspi_view.press(buttons['Yes'])
        self.session.wait_for(lambda: self.board(window) == '1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0',
                              lambda: game.explain('no new deal after Yes: ' + self.board(window)))

    def test_app_id_and_dialog_parent(self):
        """The window's app id is the desktop entry's name; the win dialog is a child of the main
        window (its xdg_toplevel's parent), so the compositor keeps it above (read from the
        client's own protocol log)."""
        game = Program(self.session, BINARY, SOLVED_DEAL, {'WAYLAND_DEBUG': 'client'})
        self.addCleanup(game.close)
        app = atspi_view.application(pyatspi, self.session, game)
        window = atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka.')
        atspi_view.press(next(t for t in atspi_view.showing_buttons(pyatspi, window) if t.name == '1'))
        dialog = atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka')
        log = game.output()
        self.assertIn('set_app_id("org.zorvanka.Zorvanka")', log)
        toplevels = re.findall(r'xdg_surface@\d+\.get_toplevel\(new id xdg_toplevel@(\d+)\)', log)
        self.assertGreaterEqual(len(toplevels), 2, 'two top-level surfaces: the window and the dialog')
        main = re.search(r'xdg_toplevel@(\d+)\.set_title\("Zorvanka\."\)', log).group(1)
        child = re.search(r'xdg_toplevel@(\d+)\.set_title\("Zorvanka"\)', log).group(1)
        self.assertIn(f'xdg_toplevel@{child}.set_parent(xdg_toplevel@{main})', log)
        atspi_view.press(next(b for b in atspi_view.showing_buttons(pyatspi, dialog) if b.name == 'No'))
        game.wait_exit(0)

    def test_output_of_scale_2(self):
        """On an output of scale 2 the window keeps its designed layout (416 x 440, tiles on a
        104-pixel pitch) in logical pixels, which the compositor draws at twice the size."""
        session = WaylandSession(scale=2, bus_address=self.session.bus_address)
        self.addCleanup(session.close)
        game, app, window = self.start(MIDNIGHT, session)
        self.assertEqual(self.client_size(window), (CLIENT_WIDTH, CLIENT_HEIGHT))
        self.assertEqual(self.board(window), '4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12')
        one = next(t for t in atspi_view.showing_buttons(pyatspi, window) if t.name == '4')
        self.assertEqual(one.queryComponent().getExtents(pyatspi.WINDOW_COORDS).width, 105)
        self.assertEqual(game.output(), '', 'stderr')


if __name__ == '__main__':
    unittest.main(verbosity=2)
