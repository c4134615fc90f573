"""The real binary under valgrind's memcheck in a real X server: start, deal, a few moves, "New", "Exit"."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from xsession import Game, XSession  # noqa: E402

BINARY = os.environ['ZORVANKA_BINARY']
SUPPRESSIONS = os.path.join(os.path.dirname(__file__), '..', 'valgrind.supp')


class Memcheck(unittest.TestCase):
    def test_a_short_game_is_clean(self):
        """No memory error and no definite leak in a short game."""
        session = XSession()
        self.addCleanup(session.close)
        game = Game(session, BINARY, '2026-12-24 00:00:00.000', timeout=120,
                    wrapper=('valgrind', '--tool=memcheck', '--error-exitcode=99', '--leak-check=full',
                             '--show-leak-kinds=definite', '--errors-for-leak-kinds=definite',
                             f'--suppressions={SUPPRESSIONS}', '--num-callers=30'))
        self.addCleanup(game.close)
        time.sleep(2)
        # The menu height: the client window is 440 rows of client area below it.
        _, _, _, height = game.client_geometry()
        menu = height - 440
        for cell in (6, 0, 2, 5):  # moves the 7 into the gap, then a refused click, then two more
            left, top = 104 * (cell % 4) + 52, menu + 24 + 104 * (cell // 4) + 52
            game.click(left, top)
            time.sleep(1)
        game.click(20, menu // 2)             # "Game"
        time.sleep(1)
        game.click(30, menu + menu // 2 + 4)  # "New"
        time.sleep(2)
        game.click(20, menu // 2)
        time.sleep(1)
        game.click(30, menu + menu // 2 + 4 + 22)  # "Exit"
        code = game.wait_exit(timeout=120)
        self.assertEqual(code, 0, game.output()[-6000:])


if __name__ == '__main__':
    unittest.main(verbosity=2)
