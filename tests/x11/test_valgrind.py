"""The real binary under valgrind's memcheck in a real X server: start, deal, a few moves, "New", "Exit"."""
import os
import sys
import time
import unittest

sys.path[:0] = [os.path.dirname(__file__), os.path.join(os.path.dirname(__file__), '..')]  # xsession, deals
from deals import NOON  # noqa: E402
from xsession import Game, XSession  # noqa: E402

BINARY = os.environ['ZORVANKA_BINARY']
SUPPRESSIONS = os.path.join(os.path.dirname(__file__), '..', 'valgrind.supp')


class Memcheck(unittest.TestCase):
    def test_a_short_game_is_clean(self):
        """No memory error and no definite leak in a short game."""
        session = XSession()
        self.addCleanup(session.close)
        game = Game(session, BINARY, NOON, timeout=120,
                    wrapper=('valgrind', '--tool=memcheck', '--error-exitcode=99', '--leak-check=full',
                             '--show-leak-kinds=definite', '--errors-for-leak-kinds=definite',
                             f'--suppressions={SUPPRESSIONS}', '--num-callers=30'))
        self.addCleanup(game.close)
        time.sleep(2)
        menu = game.menu_height()
        for cell in (5, 0, 4, 8):  # tile 5 up into the gap, a refused click, then two more moves
            game.click_cell(cell, menu)
            time.sleep(1)
        game.choose('New', menu)
        time.sleep(2)
        game.choose('Exit', menu)
        game.wait_exit(0, timeout=120)


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
