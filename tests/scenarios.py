"""The player's scenarios, written once for every harness that plays the real program (X11,
Wayland, Wine, the browser): the deal (by its clock), what the player does, and what the program
must show or answer. Each harness keeps only what is its own: a Player that starts the program,
sends its input and reads the board; add_tests() makes one test a scenario of it.

A harness that cannot send some kind of input skips the scenarios that need it, saying which; one
whose windows never take the keyboard focus (a compositor with no keyboard focuses no window) says
so, and the dialog's focus is not looked for there. Any other
expectation that a harness cannot read makes the test fail, never pass unread."""
import dataclasses
import subprocess
import time
import unittest

from deals import DIALOG_LINES, MIDNIGHT, NOON, SOLVED_DEAL, Deal

# The board while the win dialog is up, and after it was cancelled: every tile gone, the picture whole.
WHOLE_PICTURE = '0 0 0 0 / 0 0 0 0 / 0 0 0 0 / 0 0 0 0'


# ---- what the player does ----

@dataclasses.dataclass(frozen=True)
class Click:
    """A click (a tap in the browser) in the middle of board cell `cell` (0 .. 15, row by row)."""
    cell: int


@dataclasses.dataclass(frozen=True)
class Keys:
    """Keys typed one after another, named as xdotool names them: 'Tab', 'shift+Tab', 'space',
    'Return', 'Escape', 'y'. They go to the window that is active: the win dialog while it is
    open."""
    keys: tuple

    def __init__(self, *keys):
        object.__setattr__(self, 'keys', keys)


@dataclasses.dataclass(frozen=True)
class Close:
    """The active window (the win dialog while it is open) closed from its frame: its close box,
    or Alt+F4, as the harness closes a window."""


@dataclasses.dataclass(frozen=True)
class Answer:
    """The win dialog's button `button` ('Yes' or 'No') pressed, as the harness presses a button."""
    button: str


@dataclasses.dataclass(frozen=True)
class Choose:
    """The entry `item` ('New' or 'Exit') chosen from the menu "Game"."""
    item: str


@dataclasses.dataclass(frozen=True)
class SwitchAway:
    """Another program's window is activated, then the program's active window (the win dialog
    while it is open) again, as a player switches to another program and back."""


@dataclasses.dataclass(frozen=True)
class Clock:
    """From now on the program's wall clock reads `deal`'s time (the next deal takes it)."""
    deal: Deal


INPUTS = (Click, Keys, Close, Answer, Choose, SwitchAway, Clock)


# ---- what the program must show ----

@dataclasses.dataclass(frozen=True)
class Board:
    """The board reads `board` (as deals.board() writes it; 0: a cell no tile shows)."""
    board: str


@dataclasses.dataclass(frozen=True)
class Dialog:
    """The win dialog is open: titled "Zorvanka", the three lines, "Yes" then "No", with `focused`
    holding the focus (and drawn as the default button)."""
    focused: str = 'Yes'


@dataclasses.dataclass(frozen=True)
class NoDialog:
    """No win dialog opens (given the time the click's handler would take to open one), and the
    program goes on."""


@dataclasses.dataclass(frozen=True)
class Exit:
    """The program ends with exit code `code`."""
    code: int = 0


@dataclasses.dataclass(frozen=True)
class Scenario:
    name: str  # the test's name: test_<name>
    what: str  # what it shows, the test's description
    deal: Deal  # the clock the program starts at
    steps: tuple


# The boards the scenarios reach, each from the one before it.
NOON_5_UP = '10 5 2 4 / 15 0 14 6 / 9 1 3 7 / 13 8 11 12'  # tile 5 (cell 5) slid up into cell 1
NOON_15_RIGHT = '10 5 2 4 / 0 15 14 6 / 9 1 3 7 / 13 8 11 12'  # then tile 15 (cell 4) right
NOON_14_LEFT = '10 5 2 4 / 15 14 0 6 / 9 1 3 7 / 13 8 11 12'  # or tile 14 (cell 6) left
MIDNIGHT_7_RIGHT = '4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12'  # tile 7 (cell 6) into cell 7
MIDNIGHT_11_UP = '4 6 2 8 / 1 5 11 7 / 9 10 0 3 / 13 14 15 12'  # then tile 11 (cell 10) up
SOLVED_15_OUT = '1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 0 15'  # tile 15 slid right, out of place
SOLVED_12_OUT = '1 2 3 4 / 5 6 7 8 / 9 10 11 0 / 13 14 15 12'  # tile 12 slid down, out of place

SCENARIOS = (
    Scenario('clicks_move_only_neighbours',
             'A click on a tile next to the gap slides it in; one on any other tile does not, nor one '
             'across the end of a row (cell 3 into a gap in cell 4).',
             NOON, (Click(6), Board(NOON.board), Click(5), Board(NOON_5_UP), Click(2), Board(NOON_5_UP),
                    Click(4), Board(NOON_15_RIGHT), Click(3), Board(NOON_15_RIGHT))),
    Scenario('clicks_at_midnight',
             'The same on the midnight deal, whose gap is in the last column: a click on cell 8 (the '
             'first cell after the gap, one row down) moves nothing.',
             MIDNIGHT, (Click(0), Board(MIDNIGHT.board), Click(8), Board(MIDNIGHT.board),
                        Click(6), Board(MIDNIGHT_7_RIGHT), Click(10), Board(MIDNIGHT_11_UP))),
    Scenario('keyboard_only_play',
             'From the first tile, which has the focus at the start, Tab passes over the hidden tile of '
             'the gap (Button2) to the tile in cell 5, and Space slides it.',
             NOON, (Keys('Tab', 'Tab', 'Tab', 'Tab', 'space'), Board(NOON_5_UP))),
    Scenario('tab_after_a_click_then_new_and_exit',
             'The clicked tile becomes the hidden gap, so the focus goes to the window: Tab starts from '
             'Button1 and passes over the gap (Button6) to Button7, whose tile Space slides; "New" deals '
             'again and "Exit" ends the program with exit code 0.',
             NOON, (Click(15), Board(NOON.board), Click(5), Board(NOON_5_UP),
                    Keys(*['Tab'] * 6, 'space'), Board(NOON_14_LEFT),
                    Choose('New'), Board(NOON.board), Choose('Exit'), Exit(0))),
    Scenario('win_then_escape_ends_with_zero',
             'A click on a tile that cannot move in the solved order wins: every tile goes, the picture '
             'shows whole behind the dialog, "Yes" focused; Esc answers No, and the program ends with 0.',
             SOLVED_DEAL, (Click(0), Dialog(), Board(WHOLE_PICTURE), Keys('Escape'), Exit(0))),
    Scenario('win_then_no_ends_with_zero',
             'The win dialog\'s "No" ends the program with exit code 0.',
             SOLVED_DEAL, (Click(0), Dialog(), Board(WHOLE_PICTURE), Answer('No'), Exit(0))),
    Scenario('win_only_when_solved_then_yes_deals_again',
             'Tile 15, then tile 12, slides into the gap of the solved deal without a win (the win test '
             'reads cells 14 and 11 too); slid back, each wins. Yes deals anew from the clock of that '
             'moment: the solved order again, then the noon board, whose gap is not the last cell.',
             SOLVED_DEAL, (Click(14), Board(SOLVED_15_OUT), NoDialog(), Click(15), Dialog(), Board(WHOLE_PICTURE),
                           Answer('Yes'), Board(SOLVED_DEAL.board),
                           Click(11), Board(SOLVED_12_OUT), NoDialog(), Click(15), Dialog(), Board(WHOLE_PICTURE),
                           Clock(NOON), Answer('Yes'), Board(NOON.board))),
    Scenario('dialog_keys',
             'Tab and Shift+Tab go round the dialog\'s two buttons; Enter presses the focused one: on '
             '"Yes" a new deal, on "No" the end with exit code 0.',
             SOLVED_DEAL, (Click(0), Dialog('Yes'), Keys('Tab'), Dialog('No'), Keys('Tab'), Dialog('Yes'),
                           Keys('shift+Tab'), Dialog('No'), Keys('shift+Tab'), Dialog('Yes'),
                           Clock(NOON), Keys('Return'), Board(NOON.board),
                           Clock(SOLVED_DEAL), Choose('New'), Board(SOLVED_DEAL.board),
                           Click(0), Dialog(), Keys('Tab', 'Return'), Exit(0))),
    Scenario('dialog_keeps_its_focus_when_activated_again',
             'Switched to another program and back, the win dialog has its focus where it was, drawn '
             'as the default: Space on "Yes" deals again; after Tab, Enter on "No" ends the program.',
             SOLVED_DEAL, (Click(0), Dialog('Yes'), SwitchAway(), Dialog('Yes'), Keys('space'),
                           Board(SOLVED_DEAL.board),
                           Click(0), Dialog('Yes'), Keys('Tab'), Dialog('No'), SwitchAway(), Dialog('No'),
                           Keys('Return'), Exit(0))),
    Scenario('win_then_close_keeps_the_picture_until_new',
             'Closing the win dialog from its frame answers cancel: the program goes on, the '
             'picture stays whole and a click on it does nothing, until "New" deals again.',
             SOLVED_DEAL, (Click(0), Dialog(), Close(), NoDialog(), Board(WHOLE_PICTURE),
                           Click(5), NoDialog(), Board(WHOLE_PICTURE),
                           Clock(NOON), Choose('New'), Board(NOON.board))),
    Scenario('close_ends_with_zero',
             'Closing the window from its frame ends the program at once with exit code 0.',
             NOON, (Close(), Exit(0))),
)


class Unsupported(Exception):
    """Raised by a Player for an input it cannot send: the scenario is skipped."""


class Player:
    """What a harness does for the scenarios. `inputs` names the kinds of input it can send (a
    scenario with another kind is skipped); a kind left out need not be implemented. Where start()
    sets `program` to a tests/x11/xsession.Program (or one like it: process, set_clock, explain),
    set_clock(), exit_code() and explain() need nothing more."""

    inputs = INPUTS
    # Whether the program's windows take the keyboard focus there (False: no keyboard at all).
    focus = True
    # How long a dialog that is not to open is given to show itself, in seconds.
    no_dialog_wait = 0.5

    def start(self, deal):
        """Starts the program with its wall clock at `deal`'s time; returns once it has dealt."""
        raise NotImplementedError

    def click(self, cell, tile):
        """Clicks board cell `cell`, where the board read last shows `tile` ('0': no tile)."""
        raise NotImplementedError

    def keys(self, *keys):
        raise NotImplementedError

    def close(self):
        raise NotImplementedError

    def answer(self, button):
        raise NotImplementedError

    def choose(self, item):
        raise NotImplementedError

    def switch_away(self):
        """Activates another program's window, then the program's active window again."""
        raise Unsupported('no other program\'s window to switch to')

    def set_clock(self, deal):
        self.program.set_clock(deal)

    def board(self):
        """The board as deals.board() writes it."""
        raise NotImplementedError

    def dialog(self):
        """The win dialog as shown, {'title', 'lines', 'buttons', 'focused'}, or None when none is
        open. 'lines' is a tuple, 'buttons' the captions without their "&", in order."""
        raise NotImplementedError

    def exit_code(self, timeout):
        """Waits up to `timeout` seconds for the program to end: its exit code, None if it runs on."""
        try:
            return self.program.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def explain(self, what):
        """`what`, with whatever helps to see why (the program's stderr)."""
        return self.program.explain(what)

    # How the expectations are checked: each waits until it holds, a while at the most.
    def wait(self, predicate, what, timeout=15.0):
        end = time.monotonic() + timeout
        while True:
            seen = predicate()
            if seen is True:
                return
            if time.monotonic() > end:
                raise AssertionError(self.explain(what(seen)))
            time.sleep(0.05)

    def expect_board(self, board, where):
        def check():
            seen = self.board()
            return True if seen == board else seen
        self.wait(check, lambda seen: f'{where}: the board reads {seen}, not {board}')

    def expect_dialog(self, focused, where):
        expected = {'title': 'Zorvanka', 'lines': DIALOG_LINES, 'buttons': ['Yes', 'No'], 'focused': focused}
        def check():
            seen = self.dialog()
            if seen is not None and not self.focus:
                seen = dict(seen, focused=focused)  # no keyboard, no focus to look for
            return True if seen == expected else seen
        self.wait(check, lambda seen: f'{where}: the dialog shows {seen}, not {expected}')

    def expect_no_dialog(self, where):
        time.sleep(self.no_dialog_wait)
        if self.dialog() is not None:
            raise AssertionError(self.explain(f'{where}: a win dialog is open'))
        code = self.exit_code(0)
        if code is not None:
            raise AssertionError(self.explain(f'{where}: the program ended with exit code {code}'))

    def expect_exit(self, code, where):
        seen = self.exit_code(30)
        if seen != code:
            raise AssertionError(self.explain(f'{where}: the program ' + (
                'runs on' if seen is None else f'ended with exit code {seen}') + f', not with exit code {code}'))


def unsupported(scenario, player):
    """The first kind of input `scenario` needs that `player` cannot send, or None."""
    for step in scenario.steps:
        if isinstance(step, INPUTS) and not isinstance(step, tuple(player.inputs)):
            return type(step).__name__
    return None


def play(scenario, player):
    """Plays `scenario` on `player`, failing at the first expectation that does not hold."""
    missing = unsupported(scenario, player)
    if missing:
        raise unittest.SkipTest(f'{harness(player)} cannot send the input {missing}')
    player.start(scenario.deal)
    board = scenario.deal.board
    for number, step in enumerate(scenario.steps, 1):
        where = f'step {number} ({step})'
        try:
            if isinstance(step, Click):
                player.click(step.cell, board.replace('/', ' ').split()[step.cell])
            elif isinstance(step, Keys):
                player.keys(*step.keys)
            elif isinstance(step, Close):
                player.close()
            elif isinstance(step, Answer):
                player.answer(step.button)
            elif isinstance(step, Choose):
                player.choose(step.item)
            elif isinstance(step, SwitchAway):
                player.switch_away()
            elif isinstance(step, Clock):
                player.set_clock(step.deal)
            elif isinstance(step, Board):
                player.expect_board(step.board, where)
                board = step.board
            elif isinstance(step, Dialog):
                player.expect_dialog(step.focused, where)
            elif isinstance(step, NoDialog):
                player.expect_no_dialog(where)
            elif isinstance(step, Exit):
                player.expect_exit(step.code, where)
            else:
                raise TypeError(f'{where}: no such step')
        except Unsupported as missing:
            raise unittest.SkipTest(f'{harness(player)} cannot play {where}: {missing}')


def harness(player):
    """The name of the harness's Player (behind a Recorder too)."""
    return type(player.player if isinstance(player, Recorder) else player).__name__


class Recorder:
    """A harness's player, and each input it was sent as (method, arguments...) in `sent`."""
    INPUTS = ('start', 'click', 'keys', 'close', 'answer', 'choose', 'switch_away', 'set_clock')

    def __init__(self, player):
        self.player, self.sent = player, []

    def __getattr__(self, name):
        value = getattr(self.player, name)
        if name not in self.INPUTS:
            return value

        def send(*args):
            self.sent.append((name, *args))
            return value(*args)
        return send


def inputs_of(scenario):
    """What a player is sent for `scenario`, as a Recorder keeps it (a click without the tile the
    player reads there)."""
    sent = [('start', scenario.deal)]
    for step in scenario.steps:
        if isinstance(step, Click):
            sent.append(('click', step.cell))
        elif isinstance(step, Keys):
            sent.append(('keys', *step.keys))
        elif isinstance(step, Close):
            sent.append(('close',))
        elif isinstance(step, Answer):
            sent.append(('answer', step.button))
        elif isinstance(step, Choose):
            sent.append(('choose', step.item))
        elif isinstance(step, SwitchAway):
            sent.append(('switch_away',))
        elif isinstance(step, Clock):
            sent.append(('set_clock', step.deal))
    return sent


def add_tests(case, make_player, scenarios=SCENARIOS):
    """Adds test_<name> to the TestCase class `case` for each scenario: it plays it on the player
    that make_player(test) makes (the test being run, for its clean-ups), and checks that what the
    player was sent is the input of the row that the test is named after (each test its own row)."""
    rows = {scenario.name: scenario for scenario in scenarios}
    for scenario in scenarios:
        def test(self, scenario=scenario):
            player = Recorder(make_player(self))
            play(scenario, player)
            row = rows[self._testMethodName[len('test_'):]]
            sent = [(name, args[0]) if name == 'click' else (name, *args) for name, *args in player.sent]
            if sent != inputs_of(row):
                raise AssertionError(f'{self._testMethodName} sent {sent}, not the input of its row {row.name}: '
                                     f'{inputs_of(row)}')
        test.__name__ = f'test_{scenario.name}'
        test.__doc__ = scenario.what
        setattr(case, test.__name__, test)
    return case
