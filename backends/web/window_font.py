#!/usr/bin/python3
"""Cuts the window font down to the glyphs the page draws with it: the Latin letters, the digits and
the punctuation of sentences (every Latin text of the program and of the page, and the words of
an error message: a sign such as # or {, which none of them holds, comes from the browser's own
font), the characters of the game's own texts (game/texts.h, code page 1251) and the title bar's
boxes (– and ×). Its kerning and its
whole name table (copyright, trademark and licence notices) stay as they are. Its hinting goes:
two thirds of the cut font's bytes, and Chromium and Firefox draw the same pixels without it (they
hint no web font's outlines by its instructions); WebKitGTK, which does, draws the text a little
differently and measures it as it draws it. Written as WOFF2 (its tables transformed and
compressed with Brotli): a web server sends a font as it is, uncompressed, and the one page
carries it without deflating it again.

usage: window_font.py FONT TEXTS_H OUT
The cut depends on its inputs alone, so the same sources give the same bytes.
"""
import re
import string
import sys

from fontTools import subset

COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)  # the texts' literals hold no "//" or "/*"
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPE = re.compile(r'\\(x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|.)')
SENTENCES = ' .,:;!?-()/\'"'  # the punctuation of sentences and of a file's name or address
SIMPLE = {'n': 10, 'r': 13, 't': 9, '0': 0, '\\': 92, '"': 34, "'": 39, '?': 63}


def literal_bytes(text):
    """A C string literal's characters (between the quotes) as the bytes they stand for."""
    out = bytearray()
    at = 0
    for m in ESCAPE.finditer(text):
        out += text[at:m.start()].encode('ascii')
        code = m.group(1)
        if code[0] == 'x':
            out.append(int(code[1:], 16))
        elif code[0] in '01234567' and code != '0':
            out.append(int(code, 8))
        elif code in SIMPLE:
            out.append(SIMPLE[code])
        else:
            sys.exit('window_font: unknown escape \\%s' % code)
        at = m.end()
    return bytes(out + text[at:].encode('ascii'))


def characters(texts_h):
    with open(texts_h, encoding='utf-8') as f:
        source = COMMENT.sub('', f.read())
    drawn = set(string.ascii_letters + string.digits + SENTENCES) | {'\u2013', '\u00d7'}
    for literal in LITERAL.findall(source):
        drawn |= {c for c in literal_bytes(literal).decode('cp1251') if c >= ' '}
    return ''.join(sorted(drawn))


def main(font, texts_h, out):
    subset.main([font, '--text=' + characters(texts_h), '--name-IDs=*', '--name-languages=*', '--legacy-kern',
                 '--drop-tables+=FFTM',  # FontForge's dates, which nothing reads
                 '--no-hinting', '--flavor=woff2',
                 '--output-file=' + out])


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit('usage: window_font.py FONT TEXTS_H OUT')
    main(*sys.argv[1:])
