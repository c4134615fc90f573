#!/usr/bin/env python3
"""Writes the application icon's files from its one drawing (resources/icon.cpp, drawn at any size
by the program TOOL, zorvanka-icon, as PAM on stdout):
  make-icon.py TOOL png SIZE [--maskable] OUT   one PNG, SIZE x SIZE (RGBA, 8 bits)
  make-icon.py TOOL ico OUT                     the Windows icon: 16, 32 and 48 px in 16 colours
                                                (4 bits a pixel), 256 px as PNG
--maskable: the board inside the middle 56 % of the square, on the outline's colour, so that it
stays whole inside the circle (80 % across) that a launcher's mask keeps of a maskable icon."""
import struct
import subprocess
import sys
import zlib

OUTLINE = (0x20, 0x20, 0x20, 0xFF)


def draw(tool, size):
    """The icon at size x size: rows of (r, g, b, a) tuples."""
    data = subprocess.run([tool, str(size)], check=True, capture_output=True).stdout
    header, pixels = data.split(b'ENDHDR\n', 1)
    if f'WIDTH {size}\nHEIGHT {size}\nDEPTH 4'.encode() not in header or len(pixels) != size * size * 4:
        sys.exit(f'make-icon: {tool} {size} wrote no {size} x {size} RGBA image')
    return [[tuple(pixels[(y * size + x) * 4:(y * size + x) * 4 + 4]) for x in range(size)] for y in range(size)]


def maskable(tool, size):
    inner = size * 56 // 100
    board, offset = draw(tool, inner), (size - inner) // 2
    rows = [[OUTLINE] * size for _ in range(size)]
    for y in range(inner):
        rows[offset + y][offset:offset + inner] = board[y]
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in rows)
    header = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def bmp16(rows):
    """An icon image in 16 colours: BITMAPINFOHEADER, palette, XOR bits, AND mask (transparent)."""
    size = len(rows)
    opaque = sorted({p[:3] for row in rows for p in row if p[3] == 255})
    if len(opaque) > 16 or any(p[3] not in (0, 255) for row in rows for p in row):
        sys.exit(f'make-icon: the {size} px icon has more than 16 colours or partial transparency')
    palette = (opaque + [(0, 0, 0)] * 16)[:16]
    index = {c: i for i, c in enumerate(palette)}
    xor, mask = bytearray(), bytearray()
    mask_pitch = (size + 31) // 32 * 4
    for row in reversed(rows):  # bottom-up
        nibbles = [index[p[:3]] if p[3] == 255 else 0 for p in row] + [0] * 8
        line = bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, size, 2))
        xor += line + b'\0' * (-len(line) % 4)
        bits = bytearray(mask_pitch)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    quads = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    return header + quads + bytes(xor) + bytes(mask)


def ico(tool):
    images = [(size, bmp16(draw(tool, size)), 4, 16) for size in (16, 32, 48)]
    images.append((256, png(draw(tool, 256)), 32, 0))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data, bits, colours in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b''.join(data for _, data, _, _ in images)


def main(argv):
    if len(argv) in (5, 6) and argv[2] == 'png' and argv[3].isdigit() and argv[4:-1] in ([], ['--maskable']):
        size = int(argv[3])
        data = png(maskable(argv[1], size) if argv[4:-1] else draw(argv[1], size))
        out = argv[-1]
    elif len(argv) == 4 and argv[2] == 'ico':
        data, out = ico(argv[1]), argv[3]
    else:
        sys.exit(__doc__)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv)
