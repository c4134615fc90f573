"""A screen reader's view of the game: the tiles of a known deal read through AT-SPI, one pressed,
and the win dialog read and answered."""
import os
import sys
import unittest

sys.path[:0] = [os.path.dirname(__file__), os.path.join(os.path.dirname(__file__), '..')]  # xsession, deals
import atspi_view  # noqa: E402
from deals import DIALOG_LINES, NOON, SOLVED_DEAL  # noqa: E402
from xsession import Game, XSession, check_nothing_left, failed_set_up_apart, failing  # noqa: E402

BINARY = os.environ['ZORVANKA_BINARY']
ACCESSIBLE = {'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1'}


class Accessibility(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession()
        # Also when the rest of the set-up fails; the accessibility bus and its registry end with
        # the session's bus (close() checks).
        cls.addClassCleanup(cls.session.close)
        global pyatspi
        pyatspi = atspi_view.connect_session(cls.session)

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


def failing_set_up():
    """Accessibility, its set-up made to fail once its session and the screen reader's connection
    have started."""
    return failing(Accessibility, lambda cls: cls.session.marker)


class FailedSetUp(unittest.TestCase):
    def test_nothing_outlives_a_failed_set_up(self):
        """A class whose set-up fails after its X session and the screen reader's connection
        started leaves nothing running: Xvfb, openbox, the session's bus and what it started for
        the accessibility bus end by the class's clean-up."""
        check_nothing_left(self, *failed_set_up_apart(__file__, 'failing_set_up'), {'Xvfb', 'openbox', 'dbus-daemon'},
                           'the X session')


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
