"""The built game in a real X server with a window manager, driven by real input events: the
player's scenarios (tests/scenarios.py), and what only a window under X11 shows."""
import os
import re
import signal
import sys
import time
import unittest

sys.path[:0] = [os.path.dirname(__file__), os.path.join(os.path.dirname(__file__), '..')]  # xsession, deals
import atspi_view  # noqa: E402
import installed  # noqa: E402
import scenarios  # noqa: E402
from deals import DAY, MIDNIGHT, NOON, SOLVED_DEAL, pictures  # noqa: E402
from xsession import CLIENT_HEIGHT, CLIENT_WIDTH, GRID_TOP, Game, XSession, cell_box, shows_picture  # noqa: E402

BINARY = os.environ['ZORVANKA_BINARY']
PICTURES = pictures()
ACCESSIBLE = {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'}
# Screens the window meets: a laptop's commonest (its frame would run off the bottom), an old
# laptop's, and a desktop's, where it fits.
SCREENS = ((1366, 768), (1024, 768), (1920, 1080))


class RealWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession()
        cls.addClassCleanup(cls.session.close)  # also when the rest of the set-up fails
        global pyatspi
        pyatspi = atspi_view.connect_session(cls.session)

    def start(self, clock=NOON):
        game = Game(self.session, BINARY, clock)
        self.addCleanup(game.close)
        return game

    # --- reading the screen ---
    def layout(self, game, shot, gap=NOON.gap):
        """(menu height, picture index): found where the gap shows a picture pixel for pixel
        (taking new screenshots for a while, in case the first frame is still on its way)."""
        left, top, right, bottom = cell_box(gap)
        end = time.monotonic() + 15
        while True:
            for menu in range(10, 60):
                for index, picture in enumerate(PICTURES):
                    if all(shot[menu + y][x] == picture[y - GRID_TOP][x]
                           for y in range(top, bottom, 7) for x in range(left, right, 7)):
                        return menu, index
            if time.monotonic() > end:
                self.fail(f'the gap in cell {gap} shows none of the pictures')
            time.sleep(0.2)
            shot = game.screenshot()

    def shows_picture(self, shot, menu, picture, cell):
        return shows_picture(shot, 0, menu, PICTURES[picture], cell)

    def cells_showing_picture(self, game, menu, picture):
        shot = game.screenshot()
        return [c for c in range(16) if self.shows_picture(shot, menu, picture, c)]

    def expect_cells(self, game, menu, picture, cells):
        """Waits (on a loaded machine a repaint can take a while) until `cells` show the picture."""
        seen = []
        def shown():
            seen[:] = self.cells_showing_picture(game, menu, picture)
            return seen == cells
        try:
            self.session.wait_for(shown, 'the expected cells', timeout=15)
        except AssertionError:
            self.assertEqual(seen, cells)

    def cells_showing_any_picture(self, game, menu):
        """After a new deal the picture may change (it comes from the real tick count)."""
        shot = game.screenshot()
        return sorted({c for p in range(7) for c in range(16) if self.shows_picture(shot, menu, p, c)})

    # --- the tests ---
    def test_frame_title_and_position(self):
        """Title exactly "Zorvanka.", frame corner at (211, 348), client width 416, neither resizable nor maximisable."""
        game = self.start()
        self.assertEqual(game.title(), 'Zorvanka.')  # Game() checks it too, at once
        # The task bar's name, the application title, read from both properties a task bar may
        # take it from (the EWMH one in UTF-8 and the ICCCM one in Latin-1), each as set.
        self.assertEqual(game.prop('_NET_WM_ICON_NAME').strip(), '_NET_WM_ICON_NAME(UTF8_STRING) = "Zorvanka"')
        self.assertEqual(game.prop('WM_ICON_NAME').strip(), 'WM_ICON_NAME(STRING) = "Zorvanka"')
        # The window is the process's own (a desktop finds its process by it; so does the harness).
        self.assertEqual(game.prop('_NET_WM_PID').strip(), f'_NET_WM_PID(CARDINAL) = {game.process.pid}')
        # The desktop entry finds its window by WM_CLASS: instance and class both the entry's
        # StartupWMClass (the instance is the program's name, the class its application name).
        entry = installed.desktop_entry(os.path.join(os.path.dirname(__file__), '..', '..', 'desktop',
                                                     'org.zorvanka.Zorvanka.desktop'))
        wm_class = re.fullmatch(r'WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)"\n?', game.prop('WM_CLASS'))
        self.assertIsNotNone(wm_class, f'WM_CLASS is not an instance and a class: {game.prop("WM_CLASS")!r}')
        self.assertEqual(wm_class.groups(), (entry.get('StartupWMClass'), entry.get('StartupWMClass')),
                         f'WM_CLASS (instance, class) against the desktop entry\'s StartupWMClass')
        x, y, width, height = game.client_geometry()
        left, right, top, bottom = game.frame_extents()
        self.assertEqual((x - left, y - top), (211, 348))
        self.assertEqual(width, CLIENT_WIDTH)
        hints = game.prop('WM_NORMAL_HINTS')
        self.assertIn(f'minimum size: {CLIENT_WIDTH} by {height}', hints)
        self.assertIn(f'maximum size: {CLIENT_WIDTH} by {height}', hints)
        actions = game.prop('_NET_WM_ALLOWED_ACTIONS')
        for forbidden in ('_NET_WM_ACTION_RESIZE', '_NET_WM_ACTION_MAXIMIZE_HORZ', '_NET_WM_ACTION_MAXIMIZE_VERT'):
            self.assertNotIn(forbidden, actions)
        self.assertIn('_NET_WM_ACTION_MINIMIZE', actions)
        self.assertIn('_NET_WM_ACTION_CLOSE', actions)
        # The icon at each size a desktop shows, drawn for it (xprop lists them in order); Qt
        # hands the window manager those below 256 pixels.
        sizes = re.findall(r'Icon \((\d+) x \d+\)', game.prop('_NET_WM_ICON'))
        self.assertEqual(sizes, ['16', '22', '24', '32', '48', '64', '96', '128'])

    def test_dealt_board_shows_the_picture_in_the_gap(self):
        """The screenshot shows the gap over the picture, 440 rows of client area below the menu, tiles elsewhere."""
        game = self.start()
        shot = game.screenshot()
        menu, picture = self.layout(game, shot)
        self.assertEqual(len(shot) - menu, CLIENT_HEIGHT)
        self.expect_cells(game, menu, picture, [NOON.gap])

    def test_close_box_ends_with_zero(self):
        """The frame's close box ends the program at once with exit code 0 (Alt+F4 and "Exit" are
        the scenarios')."""
        game = self.start()
        x, y, width, _ = game.client_geometry()
        left, right, top, _ = game.frame_extents()
        self.session.x('xdotool', 'mousemove', str(x + width + right - 9), str(y - top // 2), 'click', '1')
        game.wait_exit(0)

    def test_whole_window_on_the_screen(self):
        """At (211, 348) the frame runs off a laptop's screen of 1366 x 768 or 1024 x 768: there it
        moves up just enough to lie wholly on the screen, its bottom edge on the screen's; on a screen
        of 1920 x 1080 it fits and keeps (211, 348) exactly."""
        for width, height in SCREENS:
            with self.subTest(screen=f'{width}x{height}'):
                session = XSession(width, height, session_bus=False)
                self.addCleanup(session.close)
                game = Game(session, BINARY, NOON)
                self.addCleanup(game.close)
                x, y, client_width, client_height = game.client_geometry()
                left, right, top, bottom = game.frame_extents()
                size = (client_width + left + right, client_height + top + bottom)
                expected = (min(211, width - size[0]), min(348, height - size[1]))
                session.wait_for(lambda: (lambda g: (g[0] - left, g[1] - top))(game.client_geometry()) == expected,
                                 lambda: game.explain(f'on {width} x {height} the frame of {size[0]} x {size[1]} stands at '
                                                      f'{(game.client_geometry()[0] - left, game.client_geometry()[1] - top)}, '
                                                      f'not {expected}'), timeout=5)
                game.close()

    def test_deal_seeded_from_utc_whatever_the_zone(self):
        """In a zone 5 h 45 min east of UTC, midnight UTC still deals the midnight board (gap in cell 7)."""
        # libfaketime reads the frozen time in the process's own zone: 05:45 there is midnight UTC.
        game = Game(self.session, BINARY, f'{DAY} 05:45:00.000', {'TZ': 'XYZ-5:45'})
        self.addCleanup(game.close)
        menu, picture = self.layout(game, game.screenshot(), MIDNIGHT.gap)
        self.expect_cells(game, menu, picture, [MIDNIGHT.gap])

    def win(self, game):
        """Wins on the solved deal (a click on cell 0) and waits for the win dialog's window."""
        game.click_cell(0, game.menu_height())
        game.session.wait_for(lambda: dialog_window(game), lambda: game.explain('no win dialog opened'))

    def test_dialog_window_properties(self):
        """The win dialog as the window manager reads it: a modal dialog window, transient for the
        main window (kept above it and out of the task bar), titled "Zorvanka", of this process."""
        game = self.start(SOLVED_DEAL)
        self.win(game)
        dialog = dialog_window(game)
        self.assertEqual(game.prop('WM_TRANSIENT_FOR', dialog).strip(),
                         f'WM_TRANSIENT_FOR(WINDOW): window id # {hex(int(game.window))}')
        self.assertIn('_NET_WM_WINDOW_TYPE_DIALOG', game.prop('_NET_WM_WINDOW_TYPE', dialog))
        self.session.wait_for(lambda: '_NET_WM_STATE_MODAL' in game.prop('_NET_WM_STATE', dialog),
                              lambda: f'the dialog is not modal: {game.prop("_NET_WM_STATE", dialog)!r}', timeout=5)
        self.assertEqual(game.prop('_NET_WM_PID', dialog).strip(), f'_NET_WM_PID(CARDINAL) = {game.process.pid}')

    def test_end_signals_with_and_without_the_dialog(self):
        """SIGTERM (the session's end, kill), SIGINT (Ctrl+C in a terminal) and SIGHUP (the
        terminal gone) end the program with exit code 0 as its close box does, with the win dialog
        up as with the main window alone."""
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for dialog in (False, True):
                with self.subTest(signal=sig.name, dialog=dialog):
                    game = self.start(SOLVED_DEAL)
                    if dialog:
                        self.win(game)
                    game.process.send_signal(sig)
                    game.wait_exit(0, timeout=10)

    def test_the_x_server_gone(self):
        """When the X server goes away under the game (the session ends, the server is killed, a
        forwarded connection drops), the program ends at once with exit code 1, as any X client
        does there, and does not crash: with the main window alone and with the win dialog up."""
        for dialog in (False, True):
            with self.subTest(dialog=dialog):
                session = XSession()
                self.addCleanup(session.close)
                game = Game(session, BINARY, SOLVED_DEAL)
                self.addCleanup(game.close)
                if dialog:
                    self.win(game)
                session.xvfb.kill()
                session.xvfb.wait()
                game.wait_exit(1, timeout=10)


def dialog_window(game):
    """The win dialog's X window (titled "Zorvanka"), or None while none shows."""
    out = game.session.x('xdotool', 'search', '--onlyvisible', '--pid', str(game.process.pid), check=False)
    return next((w for w in out.split() if game.title(w) == 'Zorvanka'), None)


class X11Player(scenarios.Player):
    """The scenarios under X11: real input through xdotool (keys go to the window that is active,
    activated first as a player's click would; a window closes by Alt+F4); the board read twice, from the screen (the cells
    that show the picture, pixel for pixel, are the gap's) and through AT-SPI (the tiles' numbers
    in their cells), and the dialog through AT-SPI."""

    def __init__(self, test):
        self.test, self.session = test, test.session

    def start(self, deal):
        self.program = Game(self.session, BINARY, deal, ACCESSIBLE)
        self.test.addCleanup(self.program.close)
        self.app = atspi_view.application(pyatspi, self.session, self.program)
        self.window = atspi_view.window(pyatspi, self.session, self.program, self.app, 'Zorvanka.')
        self.menu = self.program.menu_height()

    def dialog_window(self):
        return dialog_window(self.program)

    def click(self, cell, tile):
        self.program.click_cell(cell, self.menu)

    def keys(self, *keys):
        self.session.x('xdotool', 'windowactivate', '--sync', self.dialog_window() or self.program.window, check=False)
        self.program.key(*keys)

    def close(self):
        self.keys('alt+F4')

    def answer(self, button):
        node = atspi_view.tile(pyatspi, atspi_view.find_window(self.app, 'Zorvanka'), button)
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)  # X11 has one screen's coordinates
        self.session.x('xdotool', 'mousemove', str(box.x + box.width // 2), str(box.y + box.height // 2), 'click', '1')

    def choose(self, item):
        self.program.choose(item, self.menu)

    def switch_away(self):
        self.session.switch_away_and_back(self.dialog_window() or self.program.window)

    def board(self):
        seen = atspi_view.board(pyatspi, self.window)
        gaps = [c for c, n in enumerate(seen.replace('/', ' ').split()) if n == '0']
        shown = self.test.cells_showing_any_picture(self.program, self.menu)
        return seen if shown == gaps else f'{seen}, with the picture in cells {shown}'

    def dialog(self):
        return atspi_view.dialog(pyatspi, self.app)


scenarios.add_tests(RealWindow, X11Player)


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
