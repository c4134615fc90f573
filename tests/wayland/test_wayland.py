"""The built game as a native Wayland client of weston (its desktop shell), whose output is a
window in an Xvfb of its own, driven by real input: keys and pointer clicks sent to that window
through XTest (xdotool), which weston hands to the focused client as a seat's keyboard and pointer.
The window, a known deal, the player's scenarios (tests/scenarios.py) with the dialog's focus, and an
output of scale 2; the board read through AT-SPI and from weston's screen, the dialog through AT-SPI,
where the windows stand on weston's screen from weston's own scene graph (a Wayland client never
learns where its windows are)."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path[:0] = [os.path.join(os.path.dirname(__file__), '..', 'x11'), os.path.join(os.path.dirname(__file__), '..')]
import atspi_view  # noqa: E402
import scenarios  # noqa: E402
from deals import NOON, SOLVED_DEAL, parse_ppm, pictures  # noqa: E402
from xsession import (CLIENT_HEIGHT, CLIENT_WIDTH, MARKER, MENU_ENTRIES, MENU_ENTRY_HEIGHT, Idle, Program, XSession,  # noqa: E402
                      cell_box, cell_centre, end_marked, run, shows_picture, start_session_bus, start_xvfb, stop)

BINARY = os.environ['ZORVANKA_BINARY']
PICTURES = pictures()

# weston's output in logical pixels; its window sits at the X screen's corner, which is larger by a
# margin, so that the X pointer can come into that window from outside it (weston takes the X
# pointer's motion only once it has entered its window).
OUTPUT_WIDTH, OUTPUT_HEIGHT, MARGIN = 1024, 768, 32
# The frame Qt draws around a window on a compositor that draws none (Qt's default "bradient"
# decoration): 3 pixels each side, a title bar of 30 at the top with the close box last on its
# right, 18 pixels square, 8 pixels from the frame's inner edge.
FRAME_LEFT, FRAME_TOP, FRAME_RIGHT = 3, 30, 3
CLOSE_BOX_FROM_RIGHT, CLOSE_BOX_MIDDLE = FRAME_RIGHT + 8 + 18 // 2, (30 - 18) // 2 + 18 // 2
# weston's desktop shell without its panel, lock screen, fade-in or on-screen keyboard: only the
# program's windows on the background.
WESTON_INI = """[core]
idle-time=0
[shell]
panel-position=none
locking=false
startup-animation=none
[input-method]
path=
"""
# A top-level window in weston's scene graph (weston-debug scene-graph): its client's process, its
# title and where its surface (frame included) lies on the output.
VIEW = re.compile(r"View \d+ \(role xdg_toplevel, PID (\d+), surface ID \d+, top-level window '([^']*)'[^\n]*\n"
                  r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


class WaylandSession:
    """weston with its desktop shell, its output a window in an Xvfb of its own, a socket of its own
    and a session bus (its own, or the one at `bus_address`); `scale` is the output's scale. `env`
    is a Wayland session's (no X display); x() runs an X client on weston's X screen (xdotool).
    close() ends what it started and fails if anything of it outlives it."""

    def __init__(self, scale=1, bus_address=None):
        self.tmp = tempfile.mkdtemp(prefix='zorvanka-wayland-')
        os.chmod(self.tmp, 0o700)
        self.marker = os.path.basename(self.tmp)
        base = dict(os.environ, XDG_RUNTIME_DIR=self.tmp, **{MARKER: self.marker})
        for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM', 'DBUS_SESSION_BUS_ADDRESS'):
            base.pop(name, None)
        self.xvfb = self.bus = self.weston = self.log = None
        try:
            self._start(base, scale, bus_address)
        except BaseException:
            self.close()
            raise

    def _start(self, base, scale, bus_address):
        width, height = OUTPUT_WIDTH * scale, OUTPUT_HEIGHT * scale
        self.xvfb, display = start_xvfb(base, width + MARGIN, height + MARGIN)
        self.x_env = dict(base, DISPLAY=display)
        self.bus, self.bus_address = start_session_bus(base) if not bus_address else (None, bus_address)
        config = os.path.join(self.tmp, 'weston.ini')
        with open(config, 'w') as f:
            f.write(WESTON_INI)
        self.log = open(os.path.join(self.tmp, 'weston.log'), 'w')
        # --debug offers the scene graph to weston-debug, which says where the windows are.
        self.weston = subprocess.Popen(['weston', '--backend=x11-backend.so', '--use-pixman', '--shell=desktop-shell.so',
                                        '--socket=wayland-zv', f'--config={config}', '--debug', f'--width={width}',
                                        f'--height={height}', f'--scale={scale}'],
                                       env=self.x_env, stdout=self.log, stderr=subprocess.STDOUT)
        # A Wayland session as a desktop starts it: the session type says so, and there is no X display.
        self.env = dict(base, WAYLAND_DISPLAY='wayland-zv', XDG_SESSION_TYPE='wayland',
                        DBUS_SESSION_BUS_ADDRESS=self.bus_address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        self.wait_for(lambda: self.weston.poll() is not None or ('"Weston Compositor' in self.x('xwininfo', '-root', '-tree', check=False)
                                                                 and 'Layer' in self.scene()), 'weston did not start')
        if self.weston.poll() is not None:
            raise AssertionError('weston ended: ' + open(os.path.join(self.tmp, 'weston.log')).read()[-3000:])
        # The X pointer comes into weston's window from outside it.
        self.x('xdotool', 'mousemove', str(width + MARGIN // 2), str(height + MARGIN // 2), 'mousemove', '10', '10')

    wait_for = staticmethod(XSession.wait_for)

    def x(self, *args, check=True):
        return run(*args, env=self.x_env, check=check)

    def scene(self):
        """weston's scene graph as weston-debug prints it."""
        try:
            return subprocess.run(['weston-debug', 'scene-graph'], env=self.env, capture_output=True, text=True,
                                  timeout=10).stdout
        except subprocess.TimeoutExpired as stopped:
            return stopped.stdout.decode() if stopped.stdout else ''

    def frame(self, program, title):
        """(left, top, right, bottom) on the output of `program`'s window titled `title`, frame
        included, or None while it shows none."""
        for pid, name, *box in VIEW.findall(self.scene()):
            if int(pid) == program.process.pid and name == title:
                return tuple(int(v) for v in box)
        return None

    def screenshot(self):
        """weston's screen as rows of (r, g, b): its output at the corner, the pointer drawn on it."""
        data = subprocess.run(['import', '-window', 'root', '-depth', '8', 'ppm:-'], env=self.x_env,
                              capture_output=True, check=True, timeout=20).stdout
        return parse_ppm(data)

    def close(self):
        for process in (self.weston, self.bus, self.xvfb):
            stop(process)
        if self.log:
            self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
        end_marked(self.marker, 'the Wayland session')


class Wayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WaylandSession()
        cls.addClassCleanup(cls.session.close)  # also when the rest of the set-up fails
        global pyatspi
        pyatspi = atspi_view.connect_session(cls.session)

    def start(self, clock=NOON, session=None, extra_env=None):
        game = Program(session or self.session, BINARY, clock, extra_env)
        self.addCleanup(game.close)
        # Its window first, on weston's screen: a program that ends, or sits idle without one (its
        # platform's plugins not loaded, say), fails at once, saying so.
        def shown():
            if game.process.poll() is not None:
                raise AssertionError(game.explain(f'zorvanka ended early with exit code {game.process.returncode}'))
            return game.session.frame(game, 'Zorvanka.')
        game.session.wait_for(shown, lambda: game.explain('weston shows no window "Zorvanka."'), timeout=60,
                              idle=Idle(lambda: [game.process.pid], 'zorvanka'))
        app = atspi_view.application(pyatspi, game.session, game)
        window = atspi_view.window(pyatspi, game.session, game, app, 'Zorvanka.')
        # Qt on its Wayland platform, not on an X server (there is none in its session, nor XWayland).
        with open(f'/proc/{game.process.pid}/maps') as f:
            maps = f.read()
        self.assertIn('libqwayland', maps, 'Qt\'s Wayland platform plugin is not loaded')
        self.assertNotIn('libqxcb', maps, 'Qt\'s X11 platform plugin is loaded')
        return game, app, window

    def board(self, window):
        return atspi_view.board(pyatspi, window)

    def expect_board(self, game, window, board, what):
        self.session.wait_for(lambda: self.board(window) == board,
                              lambda: game.explain(f'{what}: the board reads {self.board(window)}, not {board}'))

    def client_box(self, window):
        """The client area (the window's part that holds the tiles, the form's surface) in the
        window's coordinates."""
        for node in atspi_view.nodes(pyatspi, window, pyatspi.ROLE_FILLER) + \
                atspi_view.nodes(pyatspi, window, pyatspi.ROLE_PANEL):
            box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            if any(child is not None and child.getRole() == pyatspi.ROLE_PUSH_BUTTON for child in node):
                return box
        self.fail('no client area holding the tiles')

    def client_size(self, window):
        box = self.client_box(window)
        return box.width, box.height

    # --- real input, through weston's seat ---
    def origin(self, game, title):
        """The corner of `game`'s window titled `title` inside Qt's frame, on weston's output: the
        window's own coordinates start there."""
        frame = game.session.wait_for(lambda: game.session.frame(game, title),
                                      lambda: game.explain(f'weston shows no window "{title}"'))
        return frame[0] + FRAME_LEFT, frame[1] + FRAME_TOP

    def click_at(self, game, x, y):
        """A click of the left button at (x, y) of weston's output; then the pointer goes aside, off
        the main window, which weston draws it over."""
        main = game.session.frame(game, 'Zorvanka.') or (OUTPUT_WIDTH, 0, OUTPUT_WIDTH, 0)
        aside = 2 if main[0] > 40 else OUTPUT_WIDTH - 30  # the pointer's picture is 32 pixels square
        game.session.x('xdotool', 'mousemove', str(x), str(y), 'click', '1', 'mousemove', str(aside), '2')
        time.sleep(0.15)

    def click(self, game, title, x, y):
        """A click of the left button at (x, y) of `game`'s window titled `title`."""
        left, top = self.origin(game, title)
        self.click_at(game, left + x, top + y)

    def click_button(self, game, window, title, name):
        """A click in the middle of the showing button named `name` of the window titled `title`."""
        box = atspi_view.tile(pyatspi, window, name).queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        self.click(game, title, box.x + box.width // 2, box.y + box.height // 2)

    def close_box(self, game, title):
        """A click on the close box of the frame around `game`'s window titled `title`."""
        frame = game.session.wait_for(lambda: game.session.frame(game, title),
                                      lambda: game.explain(f'weston shows no window "{title}"'))
        self.click_at(game, frame[2] - CLOSE_BOX_FROM_RIGHT, frame[1] + CLOSE_BOX_MIDDLE)

    def key(self, game, *keys):
        """Keys typed on weston's keyboard: they go to the window it has focused."""
        game.session.x('xdotool', 'key', '--clearmodifiers', *keys)
        time.sleep(0.15)

    def test_window_deal_and_a_move(self):
        """A native Wayland window "Zorvanka." of 416 x 440, the noon board, a click on tile 5 slides
        it up into the gap; nothing on stderr (the designed position cannot be applied there,
        silently)."""
        game, app, window = self.start()
        self.assertEqual(self.client_size(window), (CLIENT_WIDTH, CLIENT_HEIGHT))
        self.assertEqual(self.board(window), NOON.board)
        self.click_button(game, window, 'Zorvanka.', '5')
        self.expect_board(game, window, '10 5 2 4 / 15 0 14 6 / 9 1 3 7 / 13 8 11 12', 'tile 5 did not slide up')
        time.sleep(0.3)
        self.assertEqual(game.output(), '', 'stderr')

    def test_app_id_and_dialog_parent(self):
        """The window's app id is the desktop entry's name; the win dialog is a child of the main
        window (its xdg_toplevel's parent), so the compositor keeps it above (read from the
        client's own protocol log)."""
        game, app, window = self.start(SOLVED_DEAL, extra_env={'WAYLAND_DEBUG': 'client'})
        self.click_button(game, window, 'Zorvanka.', '1')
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
        self.click_button(game, dialog, 'Zorvanka', 'No')
        game.wait_exit(0)

    def test_a_screen_reader_presses_the_buttons(self):
        """A screen reader's press (AT-SPI's action, no pointer) slides a tile, and answers the win
        dialog, on Wayland as on X11."""
        game, app, window = self.start(SOLVED_DEAL)
        atspi_view.press(atspi_view.tile(pyatspi, window, '15'))
        self.expect_board(game, window, scenarios.SOLVED_15_OUT, 'tile 15 did not slide right')
        atspi_view.press(atspi_view.tile(pyatspi, window, '15'))
        dialog = atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka')
        atspi_view.press(atspi_view.tile(pyatspi, dialog, 'No'))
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

    def win(self, game, window):
        """Wins on the solved deal (a click on tile 1) and waits for the win dialog to show."""
        self.click_button(game, window, 'Zorvanka.', '1')
        game.session.wait_for(lambda: game.session.frame(game, 'Zorvanka'), lambda: game.explain('no win dialog opened'))

    def test_end_signals_with_and_without_the_dialog(self):
        """SIGTERM, SIGINT and SIGHUP end the program with exit code 0, with the win dialog up as
        with the main window alone."""
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for dialog in (False, True):
                with self.subTest(signal=sig.name, dialog=dialog):
                    game, app, window = self.start(SOLVED_DEAL)
                    if dialog:
                        self.win(game, window)
                    game.process.send_signal(sig)
                    game.wait_exit(0, timeout=10)

    def test_the_compositor_gone(self):
        """When the compositor goes away under the game, the program ends at once with exit code
        1 and does not crash: with the main window alone and with the win dialog up."""
        for dialog in (False, True):
            with self.subTest(dialog=dialog):
                session = WaylandSession(bus_address=self.session.bus_address)
                self.addCleanup(session.close)
                game, app, window = self.start(SOLVED_DEAL, session)
                if dialog:
                    self.win(game, window)
                session.weston.kill()
                session.weston.wait()
                game.wait_exit(1, timeout=10)


class WaylandPlayer(scenarios.Player):
    """The scenarios under Wayland, with real input through weston's seat: a click at the cell's
    middle, keys to the window weston has focused (the win dialog while it is open, as weston
    focuses a new window), a window closed by its frame's close box, a dialog's button and the menu
    clicked where they show; the board and the dialog (its focus too) read through AT-SPI."""

    def __init__(self, test):
        self.test = test

    def start(self, deal):
        self.program, self.app, self.window = self.test.start(deal)
        self.menu = self.test.client_box(self.window).y  # the menu bar above the client area

    def dialog_open(self):
        return self.test.session.frame(self.program, 'Zorvanka') is not None

    def click(self, cell, tile):
        x, y = cell_centre(cell)
        self.test.click(self.program, 'Zorvanka.', x, self.menu + y)

    def keys(self, *keys):
        self.test.key(self.program, *keys)

    def close(self):
        self.test.close_box(self.program, 'Zorvanka' if self.dialog_open() else 'Zorvanka.')

    def answer(self, button):
        dialog = atspi_view.window(pyatspi, self.program.session, self.program, self.app, 'Zorvanka')
        self.test.click_button(self.program, dialog, 'Zorvanka', button)

    def choose(self, item):
        """Opens "Game" on the menu bar and clicks `item` in the menu that drops from it."""
        self.test.click(self.program, 'Zorvanka.', 20, self.menu // 2)
        self.test.click(self.program, 'Zorvanka.', 30, self.menu + self.menu // 2 + 4 + MENU_ENTRY_HEIGHT * MENU_ENTRIES.index(item))

    def switch_away(self):
        """Another client's small window (weston-eventdemo) clicked, so that weston focuses it; then the
        program's window (the dialog while it is open) clicked on its title bar, away from the close
        box; each time until AT-SPI says the program's window is active, or not."""
        title = 'Zorvanka' if self.dialog_open() else 'Zorvanka.'
        window = atspi_view.window(pyatspi, self.program.session, self.program, self.app, title)
        active = lambda: window.getState().contains(pyatspi.STATE_ACTIVE)  # noqa: E731
        session = self.test.session
        other = subprocess.Popen(['weston-eventdemo', '--title=another program', '--width=120', '--height=60'], env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            box = session.wait_for(lambda: next((tuple(int(v) for v in b) for pid, _, *b in VIEW.findall(session.scene())
                                                 if int(pid) == other.pid), None), 'weston-eventdemo shows no window')
            self.test.click_at(self.program, (box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
            session.wait_for(lambda: not active(), f'"{title}" stayed active beside weston-eventdemo')
            # On its title bar, left of the close box, where weston-eventdemo does not lie over it.
            frame = session.frame(self.program, title)
            clear = [(x, frame[1] + FRAME_TOP // 2) for x in range(frame[0] + 10, frame[2] - 2 * CLOSE_BOX_FROM_RIGHT, 10)
                     if not (box[0] <= x < box[2] and box[1] <= frame[1] + FRAME_TOP // 2 < box[3])]
            self.test.assertTrue(clear, f'weston-eventdemo at {box} covers the title bar of "{title}" at {frame}')
            self.test.click_at(self.program, *clear[0])
            session.wait_for(active, f'"{title}" did not become active again')
        finally:
            other.kill()
            other.wait()

    def board(self):
        """The board through AT-SPI, and where the screen shows the picture pixel for pixel (in the
        cells the dialog does not cover): in the gaps, and there alone."""
        seen = self.test.board(self.window)
        gaps = [c for c, n in enumerate(seen.replace('/', ' ').split()) if n == '0']
        left, top = self.test.origin(self.program, 'Zorvanka.')
        top += self.menu
        dialog = self.test.session.frame(self.program, 'Zorvanka')
        def covered(cell):
            x0, y0, x1, y1 = cell_box(cell, 0)
            return dialog is not None and left + x0 < dialog[2] and dialog[0] < left + x1 and \
                top + y0 < dialog[3] and dialog[1] < top + y1
        shot = self.test.session.screenshot()
        read = [c for c in range(16) if not covered(c)]
        shown = [c for c in read if any(shows_picture(shot, left, top, picture, c) for picture in PICTURES)]
        expected = [c for c in gaps if c in read]
        return seen if shown == expected else f'{seen}, with the picture on the screen in cells {shown} of {read}'

    def dialog(self):
        return atspi_view.dialog(pyatspi, self.app)


scenarios.add_tests(Wayland, WaylandPlayer)


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
