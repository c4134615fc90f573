"""The built game in a real X server with a window manager, driven by real input events."""
import os
import re
import sys
import time
import unittest

sys.path[:0] = [os.path.dirname(__file__), os.path.join(os.path.dirname(__file__), '..')]  # xsession, deals
import installed  # noqa: E402
from deals import DAY, MIDNIGHT, NOON, SOLVED_DEAL, pictures  # noqa: E402
from xsession import CLIENT_HEIGHT, CLIENT_WIDTH, GRID_TOP, Game, XSession, cell_box  # noqa: E402

BINARY = os.environ['ZORVANKA_BINARY']
PICTURES = pictures()


class RealWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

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
        left, top, right, bottom = cell_box(cell)
        return all(shot[menu + y][x] == PICTURES[picture][y - GRID_TOP][x]
                   for y in range(top, bottom, 5) for x in range(left, right, 5))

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

    def expect_any_cells(self, game, menu, cells, what):
        """Waits until `cells` show a picture, any of the seven."""
        seen = []
        def shown():
            seen[:] = self.cells_showing_any_picture(game, menu)
            return seen == cells
        self.session.wait_for(shown, lambda: game.explain(f'{what} the picture shows in cells {seen}, not {cells}'),
                              timeout=15)

    def click_cell(self, game, menu, cell):
        game.click_cell(cell, menu)

    def dialog(self, game):
        def find():
            out = self.session.x('xdotool', 'search', '--onlyvisible', '--pid', str(game.process.pid), check=False)
            for w in out.split():
                if re.search(r'= "Zorvanka"$', game.prop('_NET_WM_NAME', w).strip()):
                    return w
            if game.process.poll() is not None:
                raise AssertionError(game.explain(f'zorvanka ended with exit code {game.process.returncode}'))
            return None
        return self.session.wait_for(find, lambda: game.explain('the win dialog did not open'))

    # --- the tests ---
    def test_frame_title_and_position(self):
        """Title exactly "Zorvanka.", frame corner at (211, 348), client width 416, neither resizable nor maximisable."""
        game = self.start()
        self.assertEqual(game.title(), 'Zorvanka.')  # Game() checks it too, at once
        self.assertIn('= "Zorvanka"', game.prop('_NET_WM_ICON_NAME'))  # the task bar's name: the application title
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
        self.assertIn('_NET_WM_ICON(CARDINAL) = \tIcon (32 x 32)', game.prop('_NET_WM_ICON'))

    def test_dealt_board_shows_the_picture_in_the_gap(self):
        """The screenshot shows the gap over the picture, 440 rows of client area below the menu, tiles elsewhere."""
        game = self.start()
        shot = game.screenshot()
        menu, picture = self.layout(game, shot)
        self.assertEqual(len(shot) - menu, CLIENT_HEIGHT)
        self.expect_cells(game, menu, picture, [NOON.gap])

    def test_clicks_move_only_neighbours(self):
        """A click on a tile next to the gap moves it; a click on any other tile does not, nor one
        across the end of a row (cell 3 into a gap in cell 4)."""
        game = self.start()
        menu, picture = self.layout(game, game.screenshot())
        for cell, gap in ((6, 1), (5, 5), (2, 5), (4, 4), (3, 4)):
            self.click_cell(game, menu, cell)
            self.expect_cells(game, menu, picture, [gap])

    def test_keyboard_only_play(self):
        """Tab passes over the gap (Button2) to a tile next to it, and Space slides that tile."""
        game = self.start()
        menu, picture = self.layout(game, game.screenshot())
        game.key(*['Tab'] * 4)  # Button1 -> Button3, Button4, Button5, Button6 (cell 5)
        game.key('space')
        self.expect_cells(game, menu, picture, [5])

    def test_win_then_escape_ends_with_zero(self):
        """A won game shows the whole picture and the dialog titled "Zorvanka"; Esc answers No."""
        game = self.start(SOLVED_DEAL)
        shot = game.screenshot()
        menu, picture = self.layout(game, shot, 15)
        self.click_cell(game, menu, 0)
        dialog = self.dialog(game)
        self.expect_cells(game, menu, picture, list(range(16)))
        self.session.x('xdotool', 'windowactivate', '--sync', dialog, check=False)
        game.key('Escape')
        game.wait_exit(0)

    def no_dialog(self, game, what):
        time.sleep(0.5)  # the dialog would open in the same click's handler, after the move shows
        out = self.session.x('xdotool', 'search', '--onlyvisible', '--pid', str(game.process.pid), check=False)
        titles = [game.title(w) for w in out.split()]
        self.assertNotIn('Zorvanka', titles, game.explain(f'a win dialog {what}'))

    def test_win_only_when_solved_then_yes_deals_again(self):
        """Tile 15, then tile 12, slides into the gap of the solved deal without a win (the win
        test reads cells 14 and 11 too); slid back, each wins. Yes brings the tiles back with a
        new deal from the clock of that moment: the solved order again, then the noon board,
        whose gap is not the last cell."""
        game = self.start(SOLVED_DEAL)
        menu, _ = self.layout(game, game.screenshot(), 15)
        for cell, clock in ((14, SOLVED_DEAL), (11, NOON)):
            self.click_cell(game, menu, cell)
            self.expect_any_cells(game, menu, [cell], f'after a click on cell {cell}')
            self.no_dialog(game, f'with the tile of cell {cell} out of place')
            self.click_cell(game, menu, 15)
            self.dialog(game)
            game.set_clock(clock)
            game.key('y')
            self.expect_any_cells(game, menu, [clock.gap], 'after Yes')

    def test_win_then_close_box_keeps_the_picture_until_new(self):
        """Closing the dialog from its frame (Alt+F4) answers cancel: the picture stays whole until "New"."""
        game = self.start(SOLVED_DEAL)
        menu, picture = self.layout(game, game.screenshot(), 15)
        self.click_cell(game, menu, 0)
        dialog = self.dialog(game)
        self.session.x('xdotool', 'windowactivate', '--sync', dialog, check=False)
        game.key('alt+F4')
        self.session.wait_for(lambda: game.prop('_NET_WM_NAME', dialog).find('Zorvanka') < 0, 'dialog still open')
        time.sleep(0.3)
        self.assertIsNone(game.process.poll(), game.explain('zorvanka ended after cancel'))
        self.click_cell(game, menu, 5)
        self.expect_cells(game, menu, picture, list(range(16)))
        game.set_clock(NOON)
        game.choose('New', menu)
        self.expect_any_cells(game, menu, [NOON.gap], 'after "New"')

    def test_exit_close_box_and_alt_f4_end_with_zero(self):
        """"Exit", the frame's close box and Alt+F4 each end the program at once with exit code 0."""
        game = self.start()
        menu, _ = self.layout(game, game.screenshot())
        game.choose('Exit', menu)
        game.wait_exit(0)

        game = self.start()
        x, y, width, _ = game.client_geometry()
        left, right, top, _ = game.frame_extents()
        self.session.x('xdotool', 'mousemove', str(x + width + right - 9), str(y - top // 2), 'click', '1')
        game.wait_exit(0)

        game = self.start()
        self.session.x('xdotool', 'windowactivate', '--sync', game.window, check=False)
        game.key('alt+F4')
        game.wait_exit(0)

    def test_deal_seeded_from_utc_whatever_the_zone(self):
        """In a zone 5 h 45 min east of UTC, midnight UTC still deals the midnight board (gap in cell 7)."""
        # libfaketime reads the frozen time in the process's own zone: 05:45 there is midnight UTC.
        game = Game(self.session, BINARY, f'{DAY} 05:45:00.000', {'TZ': 'XYZ-5:45'})
        self.addCleanup(game.close)
        menu, picture = self.layout(game, game.screenshot(), MIDNIGHT.gap)
        self.expect_cells(game, menu, picture, [MIDNIGHT.gap])


if __name__ == '__main__':
    unittest.main(verbosity=2)
