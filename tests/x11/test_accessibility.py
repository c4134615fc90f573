"""A screen reader's view of the game: the tiles of a known deal read through AT-SPI, one pressed,
and the win dialog read and answered."""
import os
import sys
import unittest

sys.path[:0] = [os.path.dirname(__file__), os.path.join(os.path.dirname(__file__), '..')]  # xsession, deals
import atspi_view  # noqa: E402
from deals import DIALOG_LINES, NOON, SOLVED_DEAL  # noqa: E402
from xsession import Game, XSession  # noqa: E402

BINARY = os.environ['ZORVANKA_BINARY']
ACCESSIBLE = {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'}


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

    def start(self, deal):
        game = Game(self.session, BINARY, deal, ACCESSIBLE)
        self.addCleanup(game.close)
        app = atspi_view.application(pyatspi, self.session, game)
        return game, app, atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka.')

    def test_tiles_read_and_pressed(self):
        """Each visible tile is a push button named by its number in its cell; the gap is not
        there; a press on tile 5, below the gap, slides it up."""
        game, app, window = self.start(NOON)
        self.assertEqual(atspi_view.board(pyatspi, window), NOON.board)
        self.assertNotIn('0', [b.name for b in atspi_view.nodes(pyatspi, window, pyatspi.ROLE_PUSH_BUTTON)])
        atspi_view.press(atspi_view.tile(pyatspi, window, '5'))
        moved = '10 5 2 4 / 15 0 14 6 / 9 1 3 7 / 13 8 11 12'
        self.session.wait_for(lambda: atspi_view.board(pyatspi, window) == moved,
                              lambda: game.explain(f'tile 5 did not slide up: {atspi_view.board(pyatspi, window)}'))

    def test_win_dialog_text_and_buttons(self):
        """The win dialog shows its three lines and the buttons Yes and No to a screen reader."""
        game, app, window = self.start(SOLVED_DEAL)
        atspi_view.press(atspi_view.tile(pyatspi, window, '1'))  # cannot move: the win test finds the order
        dialog = atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka')
        self.assertEqual(atspi_view.labels(pyatspi, dialog), ['\n'.join(DIALOG_LINES)])
        self.assertEqual(sorted(b.name for b in atspi_view.showing_buttons(pyatspi, dialog)), ['No', 'Yes'])
        atspi_view.press(atspi_view.tile(pyatspi, dialog, 'No'))
        game.wait_exit(0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
