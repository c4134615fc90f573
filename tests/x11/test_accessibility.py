"""A screen reader's view of the game: the tiles of a known deal read through AT-SPI, one pressed,
the strip named, and the win dialog read and answered; and the focus marks seen on the screen in
the palettes a desktop hands the program (light, dark, high contrast)."""
import collections
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path[:0] = [os.path.dirname(__file__), os.path.join(os.path.dirname(__file__), '..')]  # xsession, deals
import atspi_view  # noqa: E402
from deals import DIALOG_LINES, NOON, SOLVED_DEAL, contrast, parse_ppm  # noqa: E402
from xsession import GRID_TOP, PITCH, Game, XSession, check_nothing_left, failed_set_up_apart, failing  # noqa: E402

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

    def test_strip_named(self):
        """The tool bar strip reads as a tool bar named by its caption, "ToolBar1", and takes the
        focus from the arrows (Up from Button1, which has it at the start)."""
        game, app, window = self.start(NOON)
        strips = atspi_view.nodes(pyatspi, window, pyatspi.ROLE_TOOL_BAR)
        self.assertEqual([s.name for s in strips], ['ToolBar1'])
        game.key('Up')
        self.session.wait_for(lambda: strips[0].getState().contains(pyatspi.STATE_FOCUSED),
                              lambda: game.explain('Up did not put the focus on the strip'))

    def test_win_dialog_text_and_buttons(self):
        """The win dialog shows its three lines and the buttons Yes and No to a screen reader."""
        game, app, window = self.start(SOLVED_DEAL)
        atspi_view.press(atspi_view.tile(pyatspi, window, '1'))  # cannot move: the win test finds the order
        dialog = atspi_view.window(pyatspi, self.session, game, app, 'Zorvanka')
        self.assertEqual(atspi_view.labels(pyatspi, dialog), ['\n'.join(DIALOG_LINES)])
        self.assertEqual(sorted(b.name for b in atspi_view.showing_buttons(pyatspi, dialog)), ['No', 'Yes'])
        atspi_view.press(atspi_view.tile(pyatspi, dialog, 'No'))
        game.wait_exit(0)


# The palettes a desktop hands Qt: its own light one; GTK's dark Adwaita through the gtk3 platform
# theme; qt6ct's "darker" scheme; and a high-contrast scheme of the user's own in qt6ct (white on
# black with a cyan highlight, as Windows' High Contrast Black has it).
HIGH_CONTRAST = ['#ffffffff', '#ff000000', '#ffffffff', '#ff000000', '#ffffffff', '#ff808080', '#ffffffff', '#ffffffff',
                 '#ffffffff', '#ff000000', '#ff000000', '#ff000000', '#ff1aebff', '#ff000000', '#ffffff00', '#ff00ff00',
                 '#ff000000', '#ff000000', '#ff000000', '#ffffffff', '#80ffffff']


def qt6ct_settings(folder, scheme):
    """An XDG configuration folder in `folder` whose qt6ct takes the colour scheme file `scheme`."""
    os.makedirs(os.path.join(folder, 'qt6ct'))
    with open(os.path.join(folder, 'qt6ct', 'qt6ct.conf'), 'w') as f:
        f.write(f'[Appearance]\ncustom_palette=true\ncolor_scheme_path={scheme}\nstyle=Fusion\n')
    return {'QT_QPA_PLATFORMTHEME': 'qt6ct', 'XDG_CONFIG_HOME': folder}


def focus_mark(focused, unfocused, box, depth=9):
    """How a focus mark shows in `box` (left, top, right, bottom; right and bottom exclusive) of two
    screenshots, with the focus and without: for each side, the largest share of the pixels along
    one line 0 .. depth - 1 pixels inside that edge (over its middle four fifths) that change with
    the focus and stand at 3:1 or more against the face (the commonest colour just inside the
    lines looked at). A solid mark gives 1, a dotted one 0.5; a side that a neighbour covers, 0."""
    left, top, right, bottom = box
    depth = min(depth, (bottom - top) // 3)
    band = [focused[y][x] for y in range(top, bottom) for x in range(left, right)
            if depth <= min(x - left, right - 1 - x, y - top, bottom - 1 - y) < depth + 6]
    face = collections.Counter(band).most_common(1)[0][0]

    def share(points):
        return sum(focused[y][x] != unfocused[y][x] and contrast(focused[y][x], face) >= 3 for x, y in points) / len(points)
    width, height = right - left, bottom - top
    across = range(left + width // 10, right - width // 10)
    down = range(top + height // 10, bottom - height // 10)
    return face, {
        'left': max(share([(left + i, y) for y in down]) for i in range(depth)),
        'right': max(share([(right - 1 - i, y) for y in down]) for i in range(depth)),
        'top': max(share([(x, top + i) for x in across]) for i in range(depth)),
        'bottom': max(share([(x, bottom - 1 - i) for x in across]) for i in range(depth))}


def changed_to(focused, unfocused, box, colour):
    """How many pixels of `box` in the screenshot with the focus are `colour` and not so without it."""
    left, top, right, bottom = box
    return sum(focused[y][x] == colour != unfocused[y][x] for y in range(top, bottom) for x in range(left, right))


# Fusion's light palette writes captions in black; its own focus frame there is a shade of blue.
LIGHT_CAPTION = (0, 0, 0)


class Palettes(unittest.TestCase):
    """The focus marks of the tiles, the strip and the dialog's buttons, measured from screenshots in
    each palette the desktop may hand the program: each stands at 3:1 or more against the face it is
    drawn on, along at least two fifths of each side that shows."""

    @classmethod
    def setUpClass(cls):
        cls.session = XSession()
        cls.addClassCleanup(cls.session.close)
        cls.folder = tempfile.mkdtemp(prefix='zorvanka-palettes-')
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)
        scheme = os.path.join(cls.folder, 'high-contrast.conf')
        row = ', '.join(HIGH_CONTRAST)
        with open(scheme, 'w') as f:
            f.write(f'[ColorScheme]\nactive_colors={row}\ndisabled_colors={row}\ninactive_colors={row}\n')
        cls.palettes = {
            'light': {},
            'gtk3 Adwaita:dark': {'QT_QPA_PLATFORMTHEME': 'gtk3', 'GTK_THEME': 'Adwaita:dark'},
            'qt6ct darker': qt6ct_settings(os.path.join(cls.folder, 'darker'), '/usr/share/qt6ct/colors/darker.conf'),
            'qt6ct high contrast': qt6ct_settings(os.path.join(cls.folder, 'high'), scheme)}

    def shot(self, window):
        return parse_ppm(subprocess.run(['import', '-window', window, '-depth', '8', 'ppm:-'], env=self.session.env,
                                        capture_output=True, check=True, timeout=20).stdout)

    def check(self, what, face, sides, showing):
        weak = {side: share for side, share in sides.items() if side in showing and share < 0.4}
        self.assertEqual(weak, {}, f'{what}: the focus mark on the face {face} is under 3:1 or missing on {weak} '
                                   f'(each side: {sides})')

    def test_focus_marks(self):
        for name, env in self.palettes.items():
            with self.subTest(palette=name):
                self.assertIn(env.get('QT_QPA_PLATFORMTHEME', 'xcb'), ('xcb', 'gtk3', 'qt6ct'))
                game = Game(self.session, BINARY, SOLVED_DEAL, env)
                self.addCleanup(game.close)
                menu = game.menu_height()
                tile = (0, menu + GRID_TOP, PITCH, menu + GRID_TOP + PITCH)
                strip = (0, menu, PITCH * 4, menu + GRID_TOP)
                first = self.shot(game.window)  # Button1 focused, as at every start
                game.key('Up')
                on_strip = self.shot(game.window)
                face, sides = focus_mark(first, on_strip, tile)
                # Every palette but the light one is dark: a light face there is the desktop's palette
                # not taken (its platform theme missing: debian-packages.txt's test group has them).
                self.assertEqual(contrast(face, (0, 0, 0)) < 4, name != 'light',
                                 f'{name}: the tile\'s face is {face}: the palette did not apply')
                # The tile's right and bottom edges lie under its neighbours (the tiles overlap by one pixel).
                self.check(f'{name}: Button1', face, sides, ('left', 'top'))
                if name == 'light':  # Fusion's frame stands out there: nothing is added to its look
                    self.assertEqual(changed_to(first, on_strip, tile, LIGHT_CAPTION), 0,
                                     'light: a mark in the caption\'s colour is added to Fusion\'s focus frame on Button1')
                self.check(f'{name}: the strip', *focus_mark(on_strip, first, strip), ('left', 'right', 'top', 'bottom'))
                game.key('Down', 'space')  # Button1 again; it cannot move in the solved order: a win
                dialog = self.session.wait_for(
                    lambda: next((w for w in self.session.x('xdotool', 'search', '--onlyvisible', '--pid',
                                                            str(game.process.pid), check=False).split()
                                  if game.title(w) == 'Zorvanka'), None), lambda: game.explain('no win dialog'))
                time.sleep(0.3)
                yes = self.shot(dialog)
                game.key('Tab')
                no = self.shot(dialog)
                # "Yes" lies where the two differ in the dialog's left half (its frame changes with the focus).
                height, width = len(yes), len(yes[0])
                changed = [(x, y) for y in range(height) for x in range(width // 2) if yes[y][x] != no[y][x]]
                self.assertTrue(changed, f'{name}: the focus moving from "Yes" changes nothing on the screen')
                box = (min(x for x, _ in changed), min(y for _, y in changed),
                       max(x for x, _ in changed) + 1, max(y for _, y in changed) + 1)
                self.check(f'{name}: "Yes" at {box}', *focus_mark(yes, no, box), ('left', 'right', 'top', 'bottom'))
                if name == 'light':
                    self.assertEqual(changed_to(yes, no, box, LIGHT_CAPTION), 0,
                                     'light: a mark in the caption\'s colour is added to Fusion\'s focus frame on "Yes"')
                game.key('Escape')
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
