"""What every end-to-end test of the game knows beforehand: the deals that known wall clocks give,
the board read back as text, the seven pictures and the win dialog's text."""
import dataclasses
import functools
import math
import os
import subprocess

# The board as designed (96 pixels per inch): tiles on a 104-pixel pitch from (0, 24) of the
# client area.
PITCH, GRID_TOP = 104, 24

# The day every frozen wall clock of the tests falls on; only the time of day seeds a deal.
DAY = '2026-12-24'


@dataclasses.dataclass(frozen=True)
class Deal:
    """A time of day (UTC, 'hh:mm:ss.mmm') and the board it deals, as board() writes it."""
    time: str
    board: str

    @property
    def clock(self):
        """The wall clock (date and time) that deals it, as libfaketime takes it."""
        return f'{DAY} {self.time}'

    @property
    def gap(self):
        """The cell of the gap."""
        return self.board.replace('/', ' ').split().index('0')

    def cell_of(self, number):
        """The cell that holds tile `number` (1 .. 15)."""
        return self.board.replace('/', ' ').split().index(str(number))


# Seed 0. 152 moves of the shuffle give the same board.
MIDNIGHT = Deal('00:00:00.000', '4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12')
# Seed 43,200,000: the gap away from the last column, and a board that 152 moves would not give.
NOON = Deal('12:00:00.000', '10 0 2 4 / 15 5 14 6 / 9 1 3 7 / 13 8 11 12')
# Seed 73,766: the moves of the shuffle undo one another, the solved order is dealt.
SOLVED_DEAL = Deal('00:01:13.766', '1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0')


def board(tiles, origin=(0, GRID_TOP), pitch=PITCH):
    """The board as text, row by row ('4 6 2 8 / 1 5 7 0 / ...'), from (left, top, caption) of
    each tile that shows, its corner relative to `origin` (the grid's top-left corner); a cell
    that no tile shows is the gap, 0. The gap's own button (captioned 0) where it shows is '[0]',
    a cell that two tiles claim shows both ('5+2'), and a tile off the board is named after it,
    so that a board read in the middle of a change matches no deal."""
    cells, outside = ['0'] * 16, []
    for left, top, caption in tiles:
        column, row = (left - origin[0]) // pitch, (top - origin[1]) // pitch
        if not (0 <= column < 4 and 0 <= row < 4):
            outside.append(f'{caption} at ({left}, {top})')
            continue
        cell, caption = column + 4 * row, '[0]' if str(caption) == '0' else str(caption)
        cells[cell] = caption if cells[cell] == '0' else f'{cells[cell]}+{caption}'
    text = ' / '.join(' '.join(cells[r * 4:r * 4 + 4]) for r in range(4))
    return text + ''.join(f', {tile} off the board' for tile in outside)


# The win dialog's text, line by line, with its leading spaces.
DIALOG_LINES = ('            Поздравляем!', '          Вы выиграли ! ! !', '      Желаете продолжить?')


def parse_ppm(data):
    """A binary PPM (P6, 8 bits) as rows of (r, g, b)."""
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6', parts[0]
    width, height, maximum = int(parts[1]), int(parts[2]), int(parts[3])
    assert maximum == 255
    pixels = parts[4]
    rows = []
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        rows.append([tuple(line[i:i + 3]) for i in range(0, len(line), 3)])
    return rows


def contrast(a, b):
    """The contrast ratio of two colours (r, g, b) as WCAG reckons it, 1 to 21 (a focus mark needs 3)."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in colour[:3]]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def decode_picture(path):
    """A picture decoded by libjpeg-turbo's own djpeg: RGB, accurate integer IDCT."""
    return parse_ppm(subprocess.run(['djpeg', '-dct', 'int', '-pnm', path], capture_output=True, check=True).stdout)


@functools.cache
def pictures():
    """The seven pictures the program carries (picture1.jpg .. picture7.jpg in the folder that
    ZORVANKA_PICTURES names), decoded, in the order of Image1 .. Image7."""
    folder = os.environ['ZORVANKA_PICTURES']
    return tuple(decode_picture(os.path.join(folder, f'picture{i}.jpg')) for i in range(1, 8))


def drawn_board(picture, d, backing, steps=9):
    """[((x, y), (r, g, b))] at a grid of about steps x steps device pixels of the web page's client
    area canvas (`backing`: its width and height) at `d` device pixels a CSS pixel: the colours
    the program draws there, `picture` (417 pixels a side from (0, GRID_TOP)) resampled to the
    device's pixels, as its canvas rounds them."""
    rounded = lambda v: math.floor(v + 0.5)  # noqa: E731
    top = rounded(GRID_TOP * d)
    across, down = rounded(417 * d), rounded((GRID_TOP + 417) * d) - top
    columns, rows = resampling_taps(417, across), resampling_taps(417, down)
    points = []
    for y in range(0, min(down, backing[1] - top), max(1, down // steps)):
        for x in range(0, min(across, backing[0]), max(1, across // steps)):
            colour = [0.0, 0.0, 0.0]
            for j, wy in rows[y]:
                for i, wx in columns[x]:
                    for c in range(3):
                        colour[c] += wy * wx * picture[j][i][c]
            points.append(((x, top + y), tuple(round(c) for c in colour)))
    return points


def resampling_taps(source, destination):
    """How the program resamples a picture's `source` pixels (a row, or a column) to
    `destination`: for each destination pixel, [(source pixel, weight)] of a separable triangle
    filter, bilinear when enlarging, the average of the covered pixels when reducing; the edge
    pixels repeated beyond the edges. The one reference the screen tests hold the screen against."""
    scale = source / destination
    radius = max(1.0, scale)
    taps = []
    for i in range(destination):
        centre = (i + 0.5) * scale - 0.5
        span = range(math.ceil(centre - radius), math.floor(centre + radius) + 1)
        weights = [max(0.0, 1.0 - abs(j - centre) / radius) for j in span]
        total = sum(weights)
        taps.append([(min(max(j, 0), source - 1), w / total) for j, w in zip(span, weights)])
    return taps
