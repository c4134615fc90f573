#!/usr/bin/python3
"""Writes the one page of the web build: the shell with its style, the page's script, the runtime
emscripten made, the WebAssembly module and the window font inlined (deflated, in zlib's format, as
base64 text: the page inflates them with the browser's DecompressionStream), under a
Content-Security-Policy that lets the page run nothing but itself (script and style by hash, no
connection at all). With --site, the site's folder too (make_site.py): the same page with the
module and the font as files beside it, fetched from there.

The page's script is its files (page/*.js, each one concern), without their comments
(uncommented.js), joined in the order given into the body of one function, whose result is the
object `Zv` that library.js calls, after the constants of page_codes.def; then the start file,
which hands the runtime its settings, and the runtime. Before them all, the functions that give
the start the module and the font: sources/carried.js (the one page's) or sources/fetched.js (the
site's).
The page depends on its inputs alone (no time, no path), so the same sources give the same bytes.
"""
import argparse
import base64
import hashlib
import json
import os
import re
import subprocess
import sys
import zlib

import fetched_pictures
import make_site


def read(path, mode='r'):
    with open(path, mode) as f:
        return f.read()


def font_metrics(path):
    """The page's constant of the font's vertical metrics (its 'head' and 'hhea' tables), which
    the page's line heights are made from as a desktop's font engine makes them."""
    from fontTools.ttLib import TTFont
    font = TTFont(path)
    return ('const WindowFontMetrics = Object.freeze({unitsPerEm: %d, ascender: %d, descender: %d});\n'
            % (font['head'].unitsPerEm, font['hhea'].ascent, font['hhea'].descent))


def font_notice(path):
    """The font's copyright and licence notices (its name table's records 0 and 13), one line."""
    from fontTools.ttLib import TTFont
    names = TTFont(path)['name']
    return ' '.join(str(names.getDebugName(i)) for i in (0, 13) if names.getDebugName(i))


def deflated(path):
    """The file's bytes deflated in zlib's format by zopfli, as base64 text: 2 % smaller than
    zlib's best level makes them, which keeps the page within its weight."""
    try:
        packed = subprocess.run(['zopfli', '--zlib', '-c', path], check=True, stdout=subprocess.PIPE).stdout
    except FileNotFoundError:
        sys.exit('make_page: zopfli is missing: run scripts/setup.sh web')
    if zlib.decompress(packed) != read(path, 'rb'):
        sys.exit('make_page: zopfli did not give back ' + path)
    return base64.b64encode(packed).decode('ascii')


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode('utf-8')).digest()).decode('ascii') + "'"


def uncommented(paths):
    """The scripts' texts without their comments and empty lines (uncommented.js, with node and
    Debian's acorn, as emscripten's own tools find it)."""
    tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'uncommented.js')
    env = dict(os.environ, NODE_PATH=os.environ.get('NODE_PATH') or '/usr/share/nodejs')
    return json.loads(subprocess.run(['node', tool, *paths], check=True, capture_output=True, text=True,
                                     env=env).stdout)


def css_uncommented(text):
    """The style sheet as the page carries it: without its comments (a string kept whole, whatever
    it holds) and the lines they leave empty; its source keeps them."""
    out, at, quote = [], 0, None
    while at < len(text):
        c = text[at]
        if quote:  # inside a string: kept as it is, an escaped character with its backslash
            step = 2 if c == '\\' else 1
            out.append(text[at:at + step])
            quote = None if c == quote else quote
            at += step
        elif c in '"\'':
            out.append(c)
            quote = c
            at += 1
        elif text.startswith('/*', at):
            end = text.find('*/', at + 2)
            if end < 0:
                sys.exit('make_page: the style has a comment without its end')
            at = end + 2
        else:
            out.append(c)
            at += 1
    return '\n'.join(line.rstrip() for line in ''.join(out).split('\n') if line.strip()) + '\n'


ENTRY = re.compile(r'^(ZV_[A-Z]+)\((.*)\)\s*(//.*)?$')
ARGUMENT = re.compile(r'\s*([A-Za-z_]\w*|-?\d+|"(?:[^"\\]|\\.)*")\s*(?:,|$)')


def codes(path):
    """page_codes.def's entries, {macro: [arguments]}, names as str, numbers as int."""
    table = {}
    for number, line in enumerate(read(path).splitlines(), 1):
        line = line.strip()
        if not line or line.startswith(('//', '#')):
            continue
        entry = ENTRY.match(line)
        arguments = ARGUMENT.findall(entry.group(2)) if entry else []
        if not entry or ''.join(ARGUMENT.sub('', entry.group(2))).strip():
            sys.exit('make_page: %s:%d: not an entry: %s' % (path, number, line))
        values = [json.loads(a) if a[0] in '"-0123456789' else a for a in arguments]
        table.setdefault(entry.group(1), []).append(values)
    return table


def codes_js(path):
    """The page's constants for the entries of page_codes.def."""
    table = codes(path)
    lower = lambda name: name[0].lower() + name[1:]
    def named(entries):
        return '{' + ', '.join('%s: %d' % (e[0], e[1]) for e in entries) + '}'
    keys = table['ZV_KEY']
    constants = [
        ('PageEvent', named(table['ZV_EVENT'])),
        ('PageEventFields', '[' + ', '.join(json.dumps(lower(f[0])) for f in table['ZV_FIELD']) + ']'),
        ('PageKey', named(keys)),
        ('PageKeyOfDom', '{' + ', '.join('%s: %d' % (json.dumps(k[2]), k[1]) for k in keys if len(k) > 2) + '}'),
        ('PageModifier', named(table['ZV_MODIFIER'])),
        ('FontStyle', named(table['ZV_STYLE'])),
    ]
    return ''.join('const %s = Object.freeze(%s);\n' % c for c in constants)


def policy(scripts, css, own=()):
    """The page's Content-Security-Policy: nothing but its own scripts and style (by their hashes),
    WebAssembly and pictures of its own making (data: URLs); and, for each directive named in
    `own`, the files of its own origin ('self')."""
    sources = {
        'default-src': ["'none'"],
        'script-src': [digest(script) for script in scripts] + ["'wasm-unsafe-eval'"],
        'style-src': [digest(css)],
        'img-src': ['data:'],
    }
    for directive in own:
        sources.setdefault(directive, []).insert(0, "'self'")
    sources.update({'base-uri': ["'none'"], 'form-action': ["'none'"]})
    return '; '.join(directive + ' ' + ' '.join(values) for directive, values in sources.items())


# Where the page's end says the licences stand: the one page carries them after its document, the
# site's page links to them in a file beside it, which comes only when it is asked for.
CARRIED_LICENCES = 'stand at the end of its source'
LINKED_LICENCES = ('stand in <a href="%s" rel="license">%s</a> beside it'
                   % (make_site.LICENCES, make_site.LICENCES))


def filled(shell, marks, notices=None):
    """The shell with each of its marks ({'@MARK@': text}, each standing once) replaced; with the
    licence texts `notices`, if given, after the document, where the parser meets them last: with
    the page wherever it is copied."""
    for mark, value in marks.items():
        if shell.count(mark) != 1:
            sys.exit('make_page: %s must stand once in the shell' % mark)
        shell = shell.replace(mark, value)
    if notices is None:
        return shell
    return shell.rstrip('\n') + '\n<!--\n' + LICENCES_HEADING + '\n\n' + notices + '\n-->\n'


LICENCES_HEADING = 'The licences of the third-party parts this page carries.'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    for name in ('shell', 'style', 'codes', 'frame', 'start', 'carried', 'runtime', 'module', 'decoder', 'probe', 'font',
                 'version', 'out'):
        parser.add_argument('--' + name, required=True)
    parser.add_argument('--notices', nargs='+', required=True,
                        help="the third-party notices the page owes, written at its end as a comment")
    parser.add_argument('--site', help="the site's folder, written too (make_site.py)")
    parser.add_argument('--fetched', help="the site's sources of the module and the font")
    parser.add_argument('--worker', help="the site's service worker")
    parser.add_argument('--icons', nargs='+', default=[], help="the manifest's icons (PNG)")
    parser.add_argument('--pictures', nargs='+', default=[],
                        help="the pictures the site's page fetches rather than its module carrying them")
    parser.add_argument('scripts', nargs='+', help="the page's files, in order")
    args = parser.parse_args()

    # The page's own scripts as the page carries them: without their comments.
    own = args.scripts + [args.start, args.carried, args.frame] + ([args.fetched] if args.site else [])
    sources = uncommented(own) + [read(args.runtime)]
    if any('</script' in text.lower() for text in sources):
        sys.exit('make_page: a script holds "</script", which would end it early')
    scripts = sources[:len(args.scripts)]
    start, carried, frame = sources[len(args.scripts):len(args.scripts) + 3]
    fetched = sources[len(args.scripts) + 3] if args.site else ''
    body = '\n'.join([codes_js(args.codes) + font_metrics(args.font)] + scripts)
    program = 'const Zv = (() => {\n\'use strict\';\n' + body + '})();\n\n' + start + '\n' + sources[-1] + '\n'
    notice = font_notice(args.font)
    if '*/' in notice or '</' in notice:
        sys.exit('make_page: the font\'s notices would end their comment or the script')
    notices = '\n\n'.join(read(path).rstrip('\n') for path in args.notices)
    if '-->' in notices or '--!>' in notices:
        sys.exit('make_page: a notice would end its comment')
    # The one page carries its pictures in its module, the module and the font in itself: it fetches none.
    # With the picture that checks the browser's decoder, and the page's own decoder for a browser
    # that fails the check (make_probe.py, decoder.c).
    probe = read(args.probe)
    script = ('\n' + fetched_pictures.table_js([]) + probe + 'const ZV_WASM = "' + deflated(args.module)
              + '";\nconst ZV_DECODER = "' + deflated(args.decoder)
              + '";\n/* The window font, cut to the glyphs the page draws: ' + notice + ' */\n'
              + 'const ZV_FONT = "' + base64.b64encode(read(args.font, 'rb')).decode('ascii') + '";\n'
              + carried + '\n' + program)
    css = '\n' + css_uncommented(read(args.style))
    shell = read(args.shell)
    frame = '\n' + frame
    page = filled(shell, {'@VERSION@': args.version, '@CSP@': policy([frame, script], css), '@STYLE@': css, '@FRAME@': frame,
                          '@SCRIPT@': script, '@HEAD@': '', '@LICENCES@': CARRIED_LICENCES}, notices)
    with open(args.out, 'w', newline='\n') as f:
        f.write(page)
    if not args.site:
        return

    # The site: the module, the font and the pictures beside the page, fetched (the pictures' places
    # in the module zeroed, filled when they come).
    pictures = {'pictures/' + os.path.basename(path): read(path, 'rb') for path in args.pictures}
    module, table = fetched_pictures.split(read(args.module, 'rb'), pictures)
    script = '\n' + fetched_pictures.table_js(table) + probe + fetched + '\n' + program
    colour = make_site.desk_colour(css)
    page = filled(shell, {'@VERSION@': args.version, '@CSP@': policy([frame, script], css, make_site.POLICY),
                          '@STYLE@': css, '@FRAME@': frame,
                          '@SCRIPT@': script, '@HEAD@': make_site.HEAD % colour,
                          '@LICENCES@': LINKED_LICENCES})
    licences = (LICENCES_HEADING.replace('this page carries', 'the site carries') + '\n\n' + notices + '\n')
    files = make_site.site_files(page, module, read(args.font, 'rb'), licences.encode('utf-8'), pictures,
                                 {os.path.basename(path): read(path, 'rb') for path in args.icons}, colour,
                                 read(args.decoder, 'rb'))
    make_site.write(args.site, make_site.seal(files, read(args.worker)))


if __name__ == '__main__':
    main()
