"""The Windows program's GDI and USER objects under Wine over hundreds of deals and tens of wins,
driven by real input events: after a first round, in which every picture has shown once and
every window and font is made, no round holds one object more or less than the first did.
The inspector counts them (see inspect.cpp: GetGuiResources on Windows; under Wine, whose
GetGuiResources answers 0, the process's GDI handle table and its windows)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_wine  # noqa: E402
from test_wine import NOON, SOLVED_DEAL, Program, cell_centre  # noqa: E402

ROUNDS = 4
PICTURES = 7  # one tick count each (tick mod 7 picks the picture)
NEW_GAMES = 5  # "New" over each picture, each after a move
WINS = 3  # over each picture: two answered Yes (a deal each), the last closed by its close box
# NOON's gap is in cell 1: cell 5 slides into it.
MOVED_NOON = '10 5 2 4 / 15 0 14 6 / 9 1 3 7 / 13 8 11 12'


class GuiObjects(test_wine.InWine):
    def play(self, program, *steps):
        """Real input in one xdotool run: ('click', cell), ('new',), ('key', name), each followed by
        the time Wine takes to paint what it did (and to open the win dialog after a click)."""
        x, y = program.state['form']['client_origin']
        args = []
        for step in steps:
            if step[0] == 'click':
                cx, cy = cell_centre(step[1])
                args += ['mousemove', str(x + cx), str(y + cy), 'click', '1', 'sleep', '0.1']
            elif step[0] == 'new':  # "Game" -> "New" from the keyboard: F10, Down opens "Game", Return
                args += ['key', '--delay', '30', 'F10', 'Down', 'Return', 'sleep', '0.1']
            else:  # an answer to the win dialog, once it is open
                args[-1] = '0.3'
                args += ['key', '--clearmodifiers', step[1], 'sleep', '0.1']
        self.session.x('xdotool', *args)

    def round(self, program, number):
        """Over each picture: five "New" games with a move each, then three wins; each step's outcome
        checked from the inspector. The objects the process holds at the end."""
        for tick in range(PICTURES):
            where = f'round {number}, tick count {tick}'
            program.set_clock(NOON, tick)
            self.play(program, *[step for _ in range(NEW_GAMES) for step in (('click', 5), ('new',))], ('click', 5))
            state = program.inspect()
            self.assertEqual(program.board(state), MOVED_NOON, f'{where}: "New" and a move')
            program.set_clock(SOLVED_DEAL, tick)
            self.play(program, ('new',), *[step for _ in range(WINS - 1) for step in (('click', 0), ('key', 'y'))],
                      ('click', 0), ('key', 'alt+F4'))
            state = program.inspect()
            self.assertIsNone(state['dialog'], f'{where}: the win dialog stayed open')
            self.assertEqual([t['text'] for t in program.tiles(state) if t['visible']], [],
                             f'{where}: the last win, closed, should leave the whole picture')
        return state['objects']

    def test_objects_flat(self):
        """Four rounds of 56 deals and 21 wins each over all seven pictures: the GDI and USER
        objects after every round equal those after the first."""
        program = Program(self.wine, NOON, tick=0)
        self.addCleanup(program.close)
        deals, wins = PICTURES * (NEW_GAMES + 1 + WINS - 1), PICTURES * WINS
        counts = [self.round(program, 1)]
        first = counts[0]
        self.assertGreater(first['gdi'], 0, f'no GDI objects counted: {first}')
        self.assertGreater(first['user'], 0, f'no USER objects counted: {first}')
        for number in range(2, ROUNDS + 1):
            counts.append(self.round(program, number))
            for kind in ('gdi', 'user'):
                seen = [c[kind] for c in counts]
                self.assertEqual(seen, [first[kind]] * number,
                                 f'{kind.upper()} objects after each round of {deals} deals and {wins} wins '
                                 f'(counted by {first["counted_by"]}): {seen}, not flat from the first round')
        self.assertIsNone(program.process.poll(), 'the program ended during the rounds')


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
