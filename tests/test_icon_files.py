"""The icon's files as make-icon.py writes them from the drawing (zorvanka-icon): each PNG decodes
to the drawing's pixels at its size; a maskable one keeps the whole board inside the circle a
launcher's mask keeps, on the outline's colour; the Windows icon holds 16, 32 and 48 px in 16
colours and 256 px as PNG, each the drawing's pixels.  test_icon_files.py TOOL MAKE-ICON"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

TOOL, MAKE_ICON = sys.argv[1], sys.argv[2]
OUTLINE = (0x20, 0x20, 0x20, 0xFF)


def drawn(size):
    """The drawing at size x size, rows of (r, g, b, a)."""
    data = subprocess.run([TOOL, str(size)], capture_output=True, check=True).stdout
    raw = data.split(b'ENDHDR\n', 1)[1]
    return [[tuple(raw[(y * size + x) * 4:(y * size + x) * 4 + 4]) for x in range(size)] for y in range(size)]


def png_pixels(data):
    """An 8-bit RGBA PNG's rows of (r, g, b, a) (filter type 0 on every row, as make-icon.py writes)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'no PNG signature'
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        chunks[kind] = chunks.get(kind, b'') + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack('>IIBB', chunks[b'IHDR'][:10])
    assert (depth, colour) == (8, 6), f'not 8-bit RGBA: depth {depth}, colour type {colour}'
    raw = zlib.decompress(chunks[b'IDAT'])
    stride = 1 + width * 4
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, f'row {y}: filter {line[0]}'
        rows.append([tuple(line[1 + x * 4:5 + x * 4]) for x in range(width)])
    return rows


def make(*args):
    out = os.path.join(tempfile.mkdtemp(prefix='zorvanka-icon-'), 'icon')
    subprocess.run([sys.executable, MAKE_ICON, TOOL, *args, out], check=True)
    with open(out, 'rb') as f:
        data = f.read()
    subprocess.run(['rm', '-rf', os.path.dirname(out)], check=True)
    return data


class IconFiles(unittest.TestCase):
    def same(self, shown, expected, what):
        """shown and expected, rows of pixels, are the same size and the same pixels (a failure says
        how many differ and where the first does, not the whole image)."""
        self.assertEqual((len(shown), len(shown[0]) if shown else 0), (len(expected), len(expected[0])), f'{what}: its size')
        wrong = [(x, y) for y, (row, want) in enumerate(zip(shown, expected)) for x, (a, b) in enumerate(zip(row, want)) if a != b]
        self.assertEqual(len(wrong), 0, f'{what}: {len(wrong)} pixels not the drawing\'s, the first at {wrong[:1]}')

    def test_png_at_each_size(self):
        for size in (16, 32, 64, 192, 256, 512):
            with self.subTest(size=size):
                self.same(png_pixels(make('png', str(size))), drawn(size), f'the {size} px PNG')

    def test_maskable(self):
        """The board drawn at 56 % of the square, in its middle; the rest the outline's colour;
        nothing but that colour outside the middle circle of 80 % (a launcher's safe zone)."""
        for size in (192, 512):
            with self.subTest(size=size):
                shown = png_pixels(make('png', str(size), '--maskable'))
                inner = size * 56 // 100
                offset = (size - inner) // 2
                board = drawn(inner)
                self.same([row[offset:offset + inner] for row in shown[offset:offset + inner]], board, f'the board in the {size} px maskable icon')
                centre, radius = size / 2, 0.4 * size
                outside = [(x, y) for y in range(size) for x in range(size)
                           if (x + 0.5 - centre) ** 2 + (y + 0.5 - centre) ** 2 > radius ** 2 and shown[y][x] != OUTLINE]
                self.assertEqual(len(outside), 0, f'{len(outside)} pixels of the board outside the safe zone, e.g. {outside[:1]}')

    def test_windows_icon(self):
        data = make('ico')
        reserved, kind, count = struct.unpack('<HHH', data[:6])
        self.assertEqual((reserved, kind, count), (0, 1, 4))
        sizes = []
        for i in range(count):
            width, height, colours, _, planes, bits, length, offset = struct.unpack('<BBBBHHII', data[6 + 16 * i:22 + 16 * i])
            size = width or 256
            sizes.append((size, bits))
            image = data[offset:offset + length]
            if size == 256:
                self.same(png_pixels(image), drawn(256), 'the 256 px image')
                continue
            self.assertEqual((width, height, colours, planes, bits), (size, size, 16, 1, 4))
            header = struct.unpack('<IiiHH', image[:16])
            self.assertEqual(header, (40, size, 2 * size, 1, 4))
            palette = [tuple(image[40 + 4 * c:43 + 4 * c][::-1]) + (255,) for c in range(16)]
            pitch = (size // 2 + 3) // 4 * 4
            pixels = image[40 + 64:]
            # Bottom-up rows of 4-bit indices into the palette; no pixel is transparent.
            shown = [[palette[(pixels[(size - 1 - y) * pitch + x // 2] >> (4 - 4 * (x % 2))) & 15] for x in range(size)]
                     for y in range(size)]
            self.same(shown, drawn(size), f'the {size} px image')
        self.assertEqual(sizes, [(16, 4), (32, 4), (48, 4), (256, 32)])


if __name__ == '__main__':
    sys.dont_write_bytecode = True  # the source tree stays as it is
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main(argv=sys.argv[:1])
