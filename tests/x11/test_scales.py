"""The real binary at the desktop scales 125 % and 150 % (an X session with Xft.dpi 120 and 144):
the layout fitted to the screen, and the picture under the whole board."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from xsession import (CLIENT_HEIGHT, CLIENT_WIDTH, GRID_TOP, MIDNIGHT, SOLVED_DEAL, Game, XSession,  # noqa: E402
                      cell_box, cell_centre, decode_picture, scaled)

BINARY = os.environ['ZORVANKA_BINARY']
PICTURES = [decode_picture(os.path.join(os.environ['ZORVANKA_PICTURES'], f'picture{i}.jpg')) for i in range(1, 8)]
SIDE = 417  # the pictures' size as designed, and as decoded



class Scale:
    """One desktop scale: its X session and what the layout rule makes of it."""

    def __init__(self, ppi, measured):
        self.ppi, self.scale = ppi, (measured, 13)
        self.client = (scaled(CLIENT_WIDTH, self.scale), scaled(CLIENT_HEIGHT, self.scale))
        self.grid_top = scaled(GRID_TOP, self.scale)
        # The pictures' views, from their scaled edges.
        self.view = (scaled(SIDE, self.scale), scaled(GRID_TOP + SIDE, self.scale) - self.grid_top)


class Scales(unittest.TestCase):
    FACE = None

    def session(self, ppi):
        session = XSession(resources=f'Xft.dpi: {ppi}\n')
        self.addCleanup(session.close)
        return session

    def picture_error(self, shot, menu, scale, picture, points):
        """The mean difference between the screen and `picture` mapped onto its scaled view."""
        total = 0
        for x, y in points:
            px = min(SIDE - 1, max(0, int((x + 0.5) * SIDE / scale.view[0])))
            py = min(SIDE - 1, max(0, int((y - scale.grid_top + 0.5) * SIDE / scale.view[1])))
            total += sum(abs(a - b) for a, b in zip(shot[menu + y][x], PICTURES[picture][py][px])) / 3
        return total / len(points)

    def best_picture(self, shot, menu, scale, points):
        errors = [self.picture_error(shot, menu, scale, p, points) for p in range(7)]
        best = min(range(7), key=errors.__getitem__)
        return best, errors[best]

    def check(self, ppi, measured):
        scale = Scale(ppi, measured)
        session = self.session(ppi)
        # Midnight deals the gap into cell 7: it shows picture, not the window's face.
        game = Game(session, BINARY, MIDNIGHT)
        self.addCleanup(game.close)
        x, y, width, height = game.client_geometry()
        self.assertEqual(width, scale.client[0], 'client width by the layout rule')
        menu = height - scale.client[1]
        self.assertGreater(menu, 10, 'client height by the layout rule, below a menu bar')
        left, top, right, bottom = cell_box(7, 4, scale.scale)
        gap = [(px, py) for py in range(top, bottom, 3) for px in range(left, right, 3)]
        shot = game.screenshot()
        face = shot[menu + 10][scale.client[0] // 2]  # the tool bar strip: plain face colour
        self.assertEqual(sum(shot[menu + py][px] == face for px, py in gap), 0, 'the gap shows face colour')
        picture, error = self.best_picture(shot, menu, scale, gap)
        self.assertLess(error, 12, f'the gap does not show a picture scaled to its view (error {error:.1f})')
        game.close()

        # A win: the whole grid shows the picture, to its last row and column.
        game = Game(session, BINARY, SOLVED_DEAL)
        self.addCleanup(game.close)
        cx, cy = cell_centre(0, scale.scale)
        game.click(cx, menu + cy)
        session.wait_for(lambda: len(session.x('xdotool', 'search', '--onlyvisible', '--name', '^Zorvanka$',
                                                check=False).split()) > 0,
                         lambda: game.explain('no win dialog'))
        grid = [(px, py) for py in range(scale.grid_top + 2, scale.client[1], 7)
                for px in range(0, scale.client[0], 7)]
        grid += [(scale.client[0] - 1, scale.client[1] - 1), (scale.client[0] - 1, scale.grid_top + 2),
                 (0, scale.client[1] - 1)]
        def whole():
            shot = game.screenshot()
            return sum(shot[menu + py][px] == face for px, py in grid) == 0 and shot
        shot = session.wait_for(whole, 'the won board shows face colour', timeout=15)
        picture, error = self.best_picture(shot, menu, scale, grid)
        self.assertLess(error, 12, f'the won board does not show a picture over the whole grid (error {error:.1f})')
        game.key('Escape')
        game.wait_exit(0)

    def test_125_percent(self):
        """At Xft.dpi 120 "0" measures 16 pixels: client 512 x 542, the picture over the whole 513-pixel views."""
        self.check(120, 16)

    def test_150_percent(self):
        """At Xft.dpi 144 "0" measures 19 pixels: client 608 x 643, the picture over the whole 609 x 610 views."""
        self.check(144, 19)


if __name__ == '__main__':
    unittest.main(verbosity=2)
