"""The program on the headless back end, with no display: started with its wall clock frozen
(libfaketime), driven through its commands on stdin and read back from its answers (the windows'
state) and from its screenshots (the client area as painted in memory). It plays every scenario of
tests/scenarios.py, and shows the window as designed, the dealt picture in the gap."""
import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'x11'))
import scenarios  # noqa: E402
from deals import GRID_TOP, NOON, PITCH, SOLVED_DEAL, board, pictures  # noqa: E402
from xsession import CLIENT_HEIGHT, CLIENT_WIDTH, TILE, Idle, cell_box, cell_centre, faked_clock, set_clock  # noqa: E402

BINARY = os.environ['ZORVANKA_HEADLESS']
PICTURES = pictures()
FACE = (0xF0, 0xF0, 0xF0)  # the back end's clBtnFace, a button's face
TEXT = (0, 0, 0)  # its clWindowText: a caption's blocks, the focus mark


class Headless:
    """The program on the headless back end, its wall clock frozen at `deal`'s time (settable
    while it runs), no display in its environment."""

    def __init__(self, deal):
        handle, self.clock_file = tempfile.mkstemp(prefix='zorvanka-clock-')
        os.close(handle)
        env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM')}
        env = faked_clock(env, deal, self.clock_file)
        self.log = tempfile.TemporaryFile(mode='w+')
        self.process = subprocess.Popen([BINARY], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.log, text=True, encoding='utf-8')
        self.shot = tempfile.NamedTemporaryFile(suffix='.ppm', delete=False).name
        # Its answers, a line at a time ('' at the end), read on a thread of their own: a command
        # that is never answered fails at once, not when the suite times out.
        self.answers = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for answer in self.process.stdout:
            self.answers.put(answer)
        self.answers.put('')

    def answer(self, line, timeout=30.0):
        """The next answer, for the command `line`: it fails once the program has sat idle without
        one (it waits for input, and will answer nothing more), or after `timeout` seconds."""
        idle = Idle(lambda: [self.process.pid], 'zorvanka-headless', seconds=2)
        end = time.monotonic() + timeout
        while True:
            try:
                return self.answers.get(timeout=0.05)
            except queue.Empty:
                stopped = idle.idle()
                if stopped or time.monotonic() > end:
                    raise AssertionError(self.explain(f'{line}: no answer ({stopped or f"{timeout:.0f} s"})'))

    def command(self, line):
        """Sends one command; its answer (an error answer fails)."""
        try:
            self.process.stdin.write(line + '\n')
            self.process.stdin.flush()
        except BrokenPipeError:
            raise AssertionError(self.explain(f'{line}: the program has ended'))
        answer = self.answer(line)
        if not answer:
            raise AssertionError(self.explain(f'{line}: the program ended without an answer'))
        if answer.startswith('error'):
            raise AssertionError(self.explain(f'{line}: {answer.strip()}'))
        return answer.rstrip('\n')

    def state(self):
        return json.loads(self.command('state'))

    def screenshot(self):
        """The active form's client area: (width, height, RGB bytes)."""
        self.command(f'screenshot {self.shot}')
        with open(self.shot, 'rb') as f:
            data = f.read()
        magic, width, height, _, pixels = data.split(maxsplit=4)
        assert magic == b'P6', magic
        return int(width), int(height), pixels

    def set_clock(self, deal):
        set_clock(self.clock_file, deal)

    def explain(self, what):
        self.log.flush()
        self.log.seek(0)
        said = self.log.read().strip()
        return f'{what}\n--- stderr of zorvanka-headless ---\n{said[-12000:] if said else "(nothing)"}'

    def close(self):
        """Ends the commands, which ends the program: it must end with 0 (a sanitizer's report at
        the end, or a crash, fails the test), within 5 seconds."""
        problem = None
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(5)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait(5)
                problem = 'the program did not end at the end of its commands'
        if problem is None and self.process.returncode != 0:
            problem = f'the program ended with exit code {self.process.returncode}'
        if problem:
            problem = self.explain(problem)
        self.reader.join(5)  # the program has ended: its answers end too
        for stream in (self.process.stdin, self.process.stdout):
            try:
                stream.close()
            except BrokenPipeError:
                pass
        self.log.close()
        for path in (self.clock_file, self.shot):
            if os.path.exists(path):
                os.unlink(path)
        if problem:
            raise AssertionError(problem)


def pixel(shot, x, y):
    width, _, pixels = shot
    i = (y * width + x) * 3
    return tuple(pixels[i:i + 3])


def cells_showing_picture(shot):
    """The cells whose inside is not a button's face (with its caption and focus mark): a picture
    shows there."""
    return [c for c in range(16)
            if any(pixel(shot, x, y) not in (FACE, TEXT) for x, y in sample(cell_box(c)))]


def sample(box, step=7):
    left, top, right, bottom = box
    return [(x, y) for y in range(top, bottom, step) for x in range(left, right, step)]


class HeadlessPlayer(scenarios.Player):
    """The scenarios on the headless back end: the commands click the middle of a cell, type keys
    as xdotool names them, close the active window from its frame, press a dialog's button by a
    click in its middle and choose from the menu by clicks on its entries, all of them found in
    the toolkit's state (the state command), as any drawn back end's Player may; the board is read twice, from the state (the
    buttons that show, their captions in their cells) and from the screenshot (the cells that show
    no button's face show the picture, and must be the gap's)."""

    no_dialog_wait = 0  # each command is carried out before the next is read

    def __init__(self, test):
        self.test = test

    def start(self, deal):
        self.program = Headless(deal)
        self.test.addCleanup(self.program.close)

    def click(self, cell, tile):
        self.program.command('click %d %d' % cell_centre(cell))

    def keys(self, *keys):
        for key in keys:
            self.program.command(f'key {key}')

    def close(self):
        self.program.command('close')

    def switch_away(self):
        self.program.command('away')

    def answer(self, button):
        dialog = self.program.state()['dialog']
        if dialog is None:
            raise AssertionError(self.explain(f'no dialog to answer {button}'))
        left, top, right, bottom = next(b['bounds'] for b in dialog['buttons'] if b['caption'] == button)
        self.program.command(f'click {(left + right) // 2} {(top + bottom) // 2}')

    def choose(self, item):
        """Clicks the bar's "Game", then the entry in its menu, where the toolkit's state says they
        are (the drawn menu's, in client coordinates: the bar's above 0)."""
        path = []
        for name in ('Game', item):
            entries = self.program.state()['forms'][0]['menu']
            for above in path:
                entries = next(e for e in entries if e['caption'] == above)['items']
            left, top, right, bottom = next(e['bounds'] for e in entries if e['caption'] == name)
            self.program.command(f'click {(left + right) // 2} {(top + bottom) // 2}')
            path.append(name)

    def board(self):
        forms = self.program.state()['forms']
        if not forms:
            return 'no window'
        tiles = [(c['bounds'][0], c['bounds'][1], c['text']) for c in forms[0]['children']
                 if c['kind'] == 'button' and c['visible']]
        seen = board(tiles, origin=(0, GRID_TOP))
        gaps = [c for c, n in enumerate(seen.replace('/', ' ').split()) if n == '0']
        shown = cells_showing_picture(self.program.screenshot())
        return seen if shown == gaps else f'{seen}, with the picture in cells {shown}'

    def dialog(self):
        dialog = self.program.state()['dialog']
        if dialog is None:
            return None
        keys = [(b['caption'], b['accessKey']) for b in dialog['buttons']]
        if keys != [('Yes', 0), ('No', 0)]:
            return {'buttons and access keys': keys}
        focused = next((b['caption'] for b in dialog['buttons'] if b['focused']), None)
        default = next((b['caption'] for b in dialog['buttons'] if b['default']), None)
        return {'title': dialog['title'], 'lines': tuple(dialog['lines']),
                'buttons': [b['caption'] for b in dialog['buttons']],
                'focused': focused if default == focused else f'{focused}, with {default} drawn as the default'}

    def exit_code(self, timeout):
        try:
            return self.program.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None


class HeadlessWindow(unittest.TestCase):
    def start(self, deal=NOON):
        program = Headless(deal)
        self.addCleanup(program.close)
        return program

    def test_window_as_designed(self):
        """The window as the design has it: its title, frame corner, client area and menu; the tool
        bar strip's etched line along its top; the first tile focused and drawn as the default."""
        program = self.start()
        form = program.state()['forms'][0]
        self.assertEqual((form['title'], form['active'], form['frame'], form['client']),
                         ('Zorvanka.', True, [211, 348], [CLIENT_WIDTH, CLIENT_HEIGHT]))
        shown = lambda items: [{k: v for k, v in item.items() if k not in ('bounds', 'open')} | (
            {'items': shown(item['items'])} if 'items' in item else {}) for item in items]
        self.assertEqual(shown(form['menu']), [{'caption': 'Game', 'accessKey': -1, 'items': [
            {'caption': 'New', 'accessKey': -1}, {'caption': 'Exit', 'accessKey': -1}]}])
        # The drawn bar lies above the client area, its menu (closed) below the bar's entry.
        game = form['menu'][0]
        self.assertLess(game['bounds'][3], 1)
        self.assertFalse(game['open'])
        self.assertEqual([e['bounds'][1] >= 0 for e in game['items']], [True, True])
        focused = [c for c in form['children'] if c['focused']]
        self.assertEqual([(c['text'], c['default']) for c in focused], [('10', True)])
        self.assertEqual(sum(c['default'] for c in form['children'] if c['kind'] == 'button'), 1)
        shot = program.screenshot()
        self.assertEqual(shot[:2], (CLIENT_WIDTH, CLIENT_HEIGHT))
        self.assertEqual({pixel(shot, x, 0) for x in range(0, CLIENT_WIDTH, 13)}, {(0xA0, 0xA0, 0xA0)})
        self.assertEqual({pixel(shot, x, 1) for x in range(0, CLIENT_WIDTH, 13)}, {(0xFF, 0xFF, 0xFF)})

    def test_gap_shows_a_dealt_picture_pixel_for_pixel(self):
        """The gap shows one of the seven pictures, as libjpeg-turbo decodes it, where the picture
        lies under the board; every other cell a tile's face."""
        program = self.start()
        shot = program.screenshot()
        left, top, right, bottom = cell_box(NOON.gap)
        points = sample((left, top, right, bottom), 5)
        matching = [i for i, p in enumerate(PICTURES)
                    if all(pixel(shot, x, y) == p[y - GRID_TOP][x] for x, y in points)]
        self.assertEqual(len(matching), 1, f'the gap in cell {NOON.gap} shows {len(matching)} of the pictures')
        self.assertEqual(cells_showing_picture(shot), [NOON.gap])

    def test_the_menu_by_command_and_by_keys(self):
        """The menu command clicks through the drawn menu ("New" deals again, the focus on the
        first tile); F10 gives the keyboard to the bar, whose menu Down opens and whose second
        entry, "Exit", Enter chooses: the program ends with 0."""
        program = self.start()
        program.command('click %d %d' % cell_centre(5))
        program.command('menu Game New')
        form = program.state()['forms'][0]
        self.assertEqual(board([(c['bounds'][0], c['bounds'][1], c['text']) for c in form['children']
                                if c['kind'] == 'button' and c['visible']], origin=(0, GRID_TOP)), NOON.board)
        for key in ('F10', 'Down', 'Down', 'Return'):
            program.command(f'key {key}')
        self.assertEqual(program.process.wait(5), 0)

    def test_a_wrong_command_is_answered_with_an_error(self):
        """A command it does not know, a key it has no name for, a menu entry that is not there: each
        answered with an error, and the program goes on."""
        program = self.start()
        for line in ('jump', 'key Hyper', 'menu Game Open', 'click 1'):
            with self.assertRaisesRegex(AssertionError, f'{line}: error '):
                program.command(line)
        self.assertEqual(program.state()['forms'][0]['title'], 'Zorvanka.')

    def test_clicks_at_the_edges(self):
        """A click on each edge pixel of a tile, and on a corner of each tile beside the gap,
        reaches that tile: where two tiles share their one overlapping pixel, the later one (to the
        right, below), which is on top; the tool bar strip's last row, under the first row of tiles,
        is theirs. A click just inside the gap, a pixel past the tiles round it, reaches no tile
        (nor the strip below the gap's top); the board's last edges lie outside the client area."""
        gap = NOON.gap
        cells = NOON.board.replace('/', ' ').split()
        def tile_box(cell):
            left, top = PITCH * (cell % 4), GRID_TOP + PITCH * (cell // 4)
            return left, top, left + TILE, top + TILE  # right and bottom outside the tile
        def target(x, y):
            """What the design puts at (x, y): the topmost tile that shows there, the strip, or None."""
            hits = [c for c in range(16) if c != gap and tile_box(c)[0] <= x < tile_box(c)[2]
                    and tile_box(c)[1] <= y < tile_box(c)[3]]
            return max(hits) if hits else 'strip' if y < STRIP_HEIGHT else None
        points = set()
        for cell in range(16):
            left, top, right, bottom = tile_box(cell)
            middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
            points |= {(left, middle_y), (right - 1, middle_y), (middle_x, top), (middle_x, bottom - 1)}
            if cell in neighbours(gap):
                points |= {(left, top), (right - 1, top), (left, bottom - 1), (right - 1, bottom - 1)}
        left, top, right, bottom = tile_box(gap)
        inside = {(left + 1, (top + bottom) // 2), (right - 2, (top + bottom) // 2),
                  ((left + right) // 2, STRIP_HEIGHT), ((left + right) // 2, bottom - 2)}
        self.assertEqual({target(x, y) for x, y in inside}, {None}, 'the design: a pixel inside the gap is no tile\'s')
        points |= inside
        points = sorted((x, y) for x, y in points if x < CLIENT_WIDTH and y < CLIENT_HEIGHT)
        for x, y in points:
            with self.subTest(x=x, y=y):
                program = self.start()
                program.command(f'click {x} {y}')
                form = program.state()['forms'][0]
                seen = board([(c['bounds'][0], c['bounds'][1], c['text']) for c in form['children']
                              if c['kind'] == 'button' and c['visible']], origin=(0, GRID_TOP))
                focused = [c.get('text', c['kind']) for c in form['children'] if c['focused']]
                hit = target(x, y)
                if hit in neighbours(gap):
                    slid = list(cells)
                    slid[gap], slid[hit] = slid[hit], '0'
                    expected = (' / '.join(' '.join(slid[r * 4:r * 4 + 4]) for r in range(4)), [])  # the gap's button hides
                else:
                    expected = (NOON.board, [cells[hit] if isinstance(hit, int) else hit or cells[0]])
                self.assertEqual((seen, focused), expected, f'a click at ({x}, {y}): the design puts '
                                 + (f'tile {cells[hit]} (cell {hit})' if isinstance(hit, int) else hit or 'no control') + ' there')
                program.close()

    def test_dialog_clicks_at_the_edges(self):
        """On the win dialog, a click on each edge pixel of a button (its corners and the middles
        of its sides) presses it; one a pixel outside any of them presses nothing."""
        probe = self.start(SOLVED_DEAL)
        probe.command('click %d %d' % cell_centre(0))
        buttons = probe.state()['dialog']['buttons']
        probe.close()
        for button in buttons:
            left, top, right, bottom = button['bounds']
            middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
            on = [(left, top), (right - 1, top), (left, bottom - 1), (right - 1, bottom - 1),
                  (left, middle_y), (right - 1, middle_y), (middle_x, top), (middle_x, bottom - 1)]
            off = [(left - 1, middle_y), (right, middle_y), (middle_x, top - 1), (middle_x, bottom)]
            for (x, y), presses in [(p, True) for p in on] + [(p, False) for p in off]:
                if not presses and any(b['bounds'][0] <= x < b['bounds'][2] and b['bounds'][1] <= y < b['bounds'][3]
                                       for b in buttons):
                    continue  # the other button's own pixel
                with self.subTest(button=button['caption'], x=x, y=y):
                    program = self.start(SOLVED_DEAL)
                    program.command('click %d %d' % cell_centre(0))
                    program.command(f'click {x} {y}')
                    if button['caption'] == 'No' and presses:
                        self.assertEqual(program.process.wait(5), 0, program.explain(f'a click at ({x}, {y}) on No'))
                        continue
                    dialog = program.state()['dialog']
                    if presses:  # Yes: a new deal, the dialog gone
                        self.assertIsNone(dialog, f'a click at ({x}, {y}), on Yes, left the dialog open')
                    else:
                        self.assertIsNotNone(dialog, f'a click at ({x}, {y}), outside {button["caption"]}, answered it')
                    program.close()


# The tool bar strip's height: its last row lies under the first row of tiles.
STRIP_HEIGHT = 25


def neighbours(cell):
    """The cells next to `cell` in its row and column."""
    row, column = divmod(cell, 4)
    return {r * 4 + c for r, c in ((row - 1, column), (row + 1, column), (row, column - 1), (row, column + 1))
            if 0 <= r < 4 and 0 <= c < 4}


scenarios.add_tests(HeadlessWindow, HeadlessPlayer)


if __name__ == '__main__':
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
