#!/usr/bin/python3
"""Makes the picture with which the page checks the browser's JPEG decoder (page/pictures.js):
the busiest 48 x 48 square of one of the program's pictures, made again as the pictures are made
(progressive, every component sampled 1 x 1, no colour profile) by libjpeg-turbo's cjpeg, and the
digest of the pixels its djpeg decodes from it with the accurate integer inverse DCT (R, G, B and
A 255, FNV-1a of 32 bits), which are the pixels the desktop programs show. Writes the page's
constant ZV_PROBE: {jpeg: base64, width, height, rgba: the digest}.

    make_probe.py PICTURE OUT.js
"""
import base64
import json
import os
import subprocess
import sys
import tempfile

SIDE = 48


def ppm(data):
    """(width, height, RGB bytes) of a binary PPM of 8 bits."""
    magic, width, height, maximum, pixels = data.split(maxsplit=4)
    if magic != b'P6' or maximum != b'255':
        sys.exit('make_probe: djpeg gave no 8-bit PPM')
    return int(width), int(height), pixels


def decoded(path):
    return ppm(subprocess.run(['djpeg', '-dct', 'int', '-pnm', path], check=True, capture_output=True).stdout)


def busiest(width, height, rgb):
    """(x, y) of the SIDE x SIDE square, on a grid of SIDE / 2, whose neighbouring samples differ
    the most: where an inverse DCT's rounding shows most."""
    def busy(x0, y0):
        total = 0
        for y in range(y0, y0 + SIDE):
            row = rgb[(y * width + x0) * 3:(y * width + x0 + SIDE) * 3]
            total += sum(abs(a - b) for a, b in zip(row, row[3:]))
        return total
    step = SIDE // 2
    return max(((x, y) for y in range(0, height - SIDE + 1, step) for x in range(0, width - SIDE + 1, step)),
               key=lambda p: busy(*p))


def digest(data):
    h = 0x811c9dc5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return '%08x' % h


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.rsplit('\n\n', 1)[1])
    picture, out = sys.argv[1:]
    width, height, rgb = decoded(picture)
    x0, y0 = busiest(width, height, rgb)
    square = b''.join(rgb[(y * width + x0) * 3:(y * width + x0 + SIDE) * 3] for y in range(y0, y0 + SIDE))
    with tempfile.TemporaryDirectory() as folder:
        source, probe = os.path.join(folder, 'probe.ppm'), os.path.join(folder, 'probe.jpg')
        with open(source, 'wb') as f:
            f.write(b'P6\n%d %d\n255\n' % (SIDE, SIDE) + square)
        subprocess.run(['cjpeg', '-quality', '90', '-sample', '1x1', '-progressive', '-optimize', '-dct', 'int',
                        '-outfile', probe, source], check=True)
        with open(probe, 'rb') as f:
            jpeg = f.read()
        w, h, reference = decoded(probe)
    rgba = b''.join(reference[i:i + 3] + b'\xff' for i in range(0, len(reference), 3))
    table = {'jpeg': base64.b64encode(jpeg).decode('ascii'), 'width': w, 'height': h, 'rgba': digest(rgba)}
    with open(out, 'w') as f:
        f.write('const ZV_PROBE = Object.freeze(%s);\n' % json.dumps(table, separators=(',', ':')))


if __name__ == '__main__':
    main()
