"""A screen reader's view of the game: the tiles of a known deal read through AT-SPI, one pressed."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import atspi_view  # noqa: E402
from xsession import MIDNIGHT, PITCH, SOLVED_DEAL, Game, XSession  # noqa: E402

BINARY = os.environ['ZORVANKA_BINARY']


class Accessibility(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession()
        global pyatspi
        pyatspi = atspi_view.connect_session(cls.session)

    @classmethod
    def tearDownClass(cls):
        # The accessibility bus and its registry end with the session's bus (close() checks).
        cls.session.close()

    def application(self, game):
        return atspi_view.application(pyatspi, self.session, game)

    def buttons(self, node):
        return atspi_view.nodes(pyatspi, node, pyatspi.ROLE_PUSH_BUTTON)

    def tile_names(self, app):
        window = next(w for w in app if w is not None and w.name == 'Zorvanka.')
        showing = [b for b in self.buttons(window) if b.getState().contains(pyatspi.STATE_SHOWING)]
        return window, showing

    def test_tiles_read_and_pressed(self):
        """Each visible tile is a push button named by its number; the gap is not there; a press moves a tile."""
        game = Game(self.session, BINARY, MIDNIGHT, {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'})
        self.addCleanup(game.close)
        app = self.application(game)
        window, tiles = self.tile_names(app)
        names = sorted(int(t.name) for t in tiles)
        self.assertEqual(names, list(range(1, 16)))
        self.assertNotIn('0', [b.name for b in self.buttons(window)])
        self.press(next(t for t in tiles if t.name == '7'))  # cell 6, next to the gap in cell 7
        time.sleep(0.3)
        _, tiles = self.tile_names(app)
        self.assertEqual(sorted(int(t.name) for t in tiles), list(range(1, 16)))
        # Tile 7 now stands in the last column (cell 7), where the gap was.
        seven = next(t for t in tiles if t.name == '7')
        self.assertEqual(seven.queryComponent().getExtents(pyatspi.WINDOW_COORDS).x, 3 * PITCH)

    def press(self, node):
        atspi_view.press(node)

    def test_win_dialog_text_and_buttons(self):
        """The win dialog shows its three lines and the buttons Yes and No to a screen reader."""
        game = Game(self.session, BINARY, SOLVED_DEAL, {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'})
        self.addCleanup(game.close)
        app = self.application(game)
        _, tiles = self.tile_names(app)
        self.press(next(t for t in tiles if t.name == '1'))  # cannot move: the win test finds the order
        dialog = self.session.wait_for(lambda: next((w for w in app if w is not None and w.name == 'Zorvanka'), None),
                                       lambda: game.explain('no win dialog on the accessibility bus'))
        texts = [label.name for label in atspi_view.nodes(pyatspi, dialog, pyatspi.ROLE_LABEL)]
        self.assertEqual(texts, ['            Поздравляем!\n          Вы выиграли ! ! !\n      Желаете продолжить?'])
        self.assertEqual(sorted(b.name for b in self.buttons(dialog)), ['No', 'Yes'])
        self.press(next(b for b in self.buttons(dialog) if b.name == 'No'))
        game.wait_exit(0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
