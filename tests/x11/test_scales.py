"""The real binary at the desktop scales 125 % and 150 % (an X session with Xft.dpi 120 and 144):
the layout fitted to the screen, and the picture resampled smoothly to the whole of its view."""
import os
import sys
import unittest

sys.path[:0] = [os.path.dirname(__file__), os.path.join(os.path.dirname(__file__), '..')]  # xsession, deals
from deals import NOON, SOLVED_DEAL, pictures, resampling_taps  # noqa: E402
from xsession import CLIENT_HEIGHT, CLIENT_WIDTH, GRID_TOP, Game, XSession, cell_box, cell_centre, scaled  # noqa: E402

BINARY = os.environ['ZORVANKA_BINARY']
PICTURES = pictures()
SIDE = 417  # the pictures' size as designed, and as decoded
# The screen may differ from the reference by the rounding of single-precision sums.
TOLERANCE = 1


class Scale:
    """One desktop scale: its X session and what the layout rule makes of it."""

    def __init__(self, ppi, measured):
        self.ppi, self.scale = ppi, (measured, 13)
        self.client = (scaled(CLIENT_WIDTH, self.scale), scaled(CLIENT_HEIGHT, self.scale))
        self.grid_top = scaled(GRID_TOP, self.scale)
        # The pictures' views, from their scaled edges.
        self.view = (scaled(SIDE, self.scale), scaled(GRID_TOP + SIDE, self.scale) - self.grid_top)
        self.across, self.down = resampling_taps(SIDE, self.view[0]), resampling_taps(SIDE, self.view[1])

    def expected(self, picture, x, y):
        """The colour of client pixel (x, y) where `picture` is resampled to its view."""
        colour = [0.0, 0.0, 0.0]
        for sy, wy in self.down[y - self.grid_top]:
            row = PICTURES[picture][sy]
            for sx, wx in self.across[x]:
                for c in range(3):
                    colour[c] += wy * wx * row[sx][c]
        return tuple(min(255, max(0, round(v))) for v in colour)


class Scales(unittest.TestCase):
    def session(self, ppi):
        session = XSession(resources=f'Xft.dpi: {ppi}\n')
        self.addCleanup(session.close)
        return session

    def check_picture(self, shot, menu, scale, points, what):
        """Every point of `points` (client coordinates) shows, within TOLERANCE, the same one of
        the pictures resampled to its view."""
        def worst(picture):
            return max(((max(abs(a - b) for a, b in zip(shot[menu + y][x], scale.expected(picture, x, y))), (x, y))
                        for x, y in points))
        # The picture is the one whose first points match best; then every point must match it.
        picture = min(range(7), key=lambda p: sum(sum(abs(a - b) for a, b in zip(shot[menu + y][x], scale.expected(p, x, y)))
                                                  for x, y in points[:40]))
        error, (x, y) = worst(picture)
        self.assertLessEqual(error, TOLERANCE,
                             f'{what}: at ({x}, {y}) the screen shows {shot[menu + y][x]}, picture {picture + 1} '
                             f'resampled to {scale.view[0]} x {scale.view[1]} gives {scale.expected(picture, x, y)}')

    def check(self, ppi, measured):
        scale = Scale(ppi, measured)
        session = self.session(ppi)
        # The noon deal puts the gap into cell 1: it shows picture, not the window's face.
        game = Game(session, BINARY, NOON)
        self.addCleanup(game.close)
        x, y, width, height = game.client_geometry()
        self.assertEqual(width, scale.client[0], 'client width by the layout rule')
        menu = height - scale.client[1]
        self.assertGreater(menu, 10, 'client height by the layout rule, below a menu bar')
        left, top, right, bottom = cell_box(NOON.gap, 4, scale.scale)
        gap = [(px, py) for py in range(top, bottom, 3) for px in range(left, right, 3)]
        shot = game.screenshot()
        face = shot[menu + 10][scale.client[0] // 2]  # the tool bar strip: plain face colour
        self.assertEqual(sum(shot[menu + py][px] == face for px, py in gap), 0, 'the gap shows face colour')
        self.check_picture(shot, menu, scale, gap, f'the gap in cell {NOON.gap}')
        game.close()

        # A win: the whole grid shows the picture, to the last row and column of the client area.
        # The dialog, centred on the screen, would hide part of a large window: it is closed from
        # its frame (cancel), which leaves the picture whole.
        game = Game(session, BINARY, SOLVED_DEAL)
        self.addCleanup(game.close)
        cx, cy = cell_centre(0, scale.scale)
        game.click(cx, menu + cy)
        dialogs = lambda: session.x('xdotool', 'search', '--onlyvisible', '--name', '^Zorvanka$', check=False).split()
        dialog = session.wait_for(dialogs, lambda: game.explain('no win dialog'))[0]
        session.x('xdotool', 'windowactivate', '--sync', dialog, check=False)
        game.key('alt+F4')
        session.wait_for(lambda: not dialogs(), lambda: game.explain('the win dialog stayed after Alt+F4'))
        last_x, last_y = scale.client[0] - 1, scale.client[1] - 1
        grid = [(px, py) for py in range(scale.grid_top + 2, scale.client[1], 7) for px in range(0, scale.client[0], 7)]
        edges = [(last_x, py) for py in range(scale.grid_top, scale.client[1])] + \
            [(px, last_y) for px in range(scale.client[0])]
        def whole():
            shot = game.screenshot()
            return sum(shot[menu + py][px] == face for px, py in grid + edges) == 0 and shot
        shot = session.wait_for(whole, 'the won board shows face colour', timeout=15)
        self.check_picture(shot, menu, scale, grid + edges, 'the won board')

    def test_first_keys_meet_the_bindings(self):
        """A session's first keys find the window manager's key bindings in place: openbox saw
        the keyboard's new map (XTest's) before the session was handed over, not while Alt+F4
        was typed (when F4 went past its binding to the window, and the dialog stayed)."""
        session = self.session(96)
        rebound = lambda: session.wm_log.flush() or open(session.wm_log.name).read().count('Keyboard map changed')
        before = rebound()
        session.x('xdotool', 'key', '--clearmodifiers', 'shift', 'Tab')
        # A window managed after the keys: openbox has read whatever the keys made the server say.
        self.assertTrue(session._probe_managed(timeout=20, reasons=[]), 'openbox managed no window after the keys')
        self.assertEqual(rebound(), before, 'openbox bound its keys again on the session\'s first keys')

    def test_125_percent(self):
        """At Xft.dpi 120 "0" measures 16 pixels: client 512 x 542, the picture over the whole 513-pixel views."""
        self.check(120, 16)

    def test_150_percent(self):
        """At Xft.dpi 144 "0" measures 19 pixels: client 608 x 643, the picture over the whole 609 x 610 views."""
        self.check(144, 19)


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
