#!/usr/bin/env python3
"""Writes the Windows icon (.ico) from icon.xpm: one 32 x 32 image in 16 colours (4 bits a pixel),
its transparent pixels in the AND mask. Usage: make-ico.py icon.xpm out.ico"""
import re
import struct
import sys

xpm, out = sys.argv[1], sys.argv[2]
strings = re.findall(r'"([^"]*)"', open(xpm).read())
width, height, ncolours, cpp = (int(v) for v in strings[0].split()[:4])
colours = {}
for line in strings[1:1 + ncolours]:
    key, value = line[:cpp], line[cpp:].split()[-1]
    colours[key] = None if value.lower() == 'none' else value
pixels = strings[1 + ncolours:1 + ncolours + height]
opaque = sorted({c for c in colours.values() if c})
if width != 32 or height != 32 or len(opaque) > 16:
    sys.exit(f'make-ico: {xpm}: want 32 x 32 in at most 16 colours')
palette = (opaque + ['#000000'] * 16)[:16]
index = {c: i for i, c in enumerate(palette)}

xor, mask = bytearray(), bytearray()
for row in reversed(pixels):  # bottom-up
    keys = [row[x * cpp:(x + 1) * cpp] for x in range(width)]
    nibbles = [index[colours[k]] if colours[k] else 0 for k in keys]
    xor += bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, width, 2))
    bits = 0
    for x, k in enumerate(keys):
        if not colours[k]:
            bits |= 1 << (31 - x)
    mask += struct.pack('>I', bits)
rgbquads = b''.join(bytes((int(c[5:7], 16), int(c[3:5], 16), int(c[1:3], 16), 0)) for c in palette)
header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
image = header + rgbquads + bytes(xor) + bytes(mask)
with open(out, 'wb') as f:
    f.write(struct.pack('<HHH', 0, 1, 1))
    f.write(struct.pack('<BBBBHHII', width, height, 16, 0, 1, 4, len(image), 6 + 16))
    f.write(image)
