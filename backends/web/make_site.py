"""The site: the files of the web build for any static web server (make_page.py writes them into
build-dir/site/): the page index.html, the program's files beside it, the web app manifest with its
icons, the pictures, and the service worker that keeps the whole set for play offline. Its file
list is the one dict site_files() returns; seal() adds the worker, which names each file with its
digest."""
import base64
import hashlib
import json
import os
import re
import shutil
import struct

NAME = 'Zorvanka, the fifteen puzzle'
SHORT_NAME = 'Zorvanka'
DESCRIPTION = ('The fifteen puzzle: slide the fifteen numbered tiles into order over one of seven '
               'nature photographs. Plays offline once installed.')
WORKER = 'sw.js'
MANIFEST = 'manifest.webmanifest'  # sources/fetched.js links it by this name
DECODER = 'zorvanka-decoder.wasm'  # fetched.js asks for it by this name
FONT = 'window-font.woff2'
# The third-party parts' licences, which the page links to (the one page carries them in itself).
LICENCES = 'licences.txt'
# The page's additions to its head on the site: the module and the font asked for at once, before
# the browser has read the page's markup and script (the script's fetches then take these answers:
# the same place, mode and credentials); the browser's colour, the home screen's icon where a phone
# looks for it by name (the manifest's of 192 pixels), which it fetches only to install the site.
# The manifest is linked by the page's script (sources/fetched.js) once the first board's files
# have come: a browser fetches it, and its icons, at once.
HEAD = ('\n<link rel="preload" href="zorvanka.wasm" as="fetch" type="application/wasm" crossorigin>'
        '\n<link rel="preload" href="%s" as="fetch" crossorigin>'
        '\n<meta name="theme-color" content="%%s">\n'
        '<link rel="apple-touch-icon" href="icon-192.png">' % FONT)
# Where the site's policy allows its own files beyond what the one page's allows: the manifest's
# icons (which Chromium loads as the page's images), the module and the font, the worker, the manifest.
POLICY = ('img-src', 'connect-src', 'worker-src', 'manifest-src')


def png_size(data):
    """(width, height) of a PNG's bytes."""
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        raise SystemExit('make_site: an icon is not a PNG')
    return struct.unpack('>II', data[16:24])


def desk_colour(css):
    """The colour of the page's background (the desk), from the style's rule for html and body."""
    found = re.search(r'^html, body \{[^}]*background: (#[0-9a-fA-F]{6});', css, re.M)
    if not found:
        raise SystemExit('make_site: the style gives html and body no background "#rrggbb"')
    return found.group(1).lower()


def manifest(colour, icons):
    """The web app manifest: every place relative to the manifest, so the site works from any
    folder; `icons` {name: PNG bytes}, a maskable one by its name."""
    return json.dumps({
        'name': NAME, 'short_name': SHORT_NAME, 'description': DESCRIPTION, 'lang': 'en', 'dir': 'ltr',
        'id': './', 'start_url': './', 'scope': './', 'display': 'standalone', 'categories': ['games'],
        'theme_color': colour, 'background_color': colour,
        'icons': [{'src': name, 'sizes': '%dx%d' % png_size(data), 'type': 'image/png',
                   'purpose': 'maskable' if 'maskable' in name else 'any'} for name, data in sorted(icons.items())],
    }, indent=2) + '\n'


def site_files(page, module, font, licences, pictures, icons, colour, decoder):
    """The site's files but its worker, {name: bytes}: the page, the program's module, its font,
    the licences the page links to and its pictures ({name: bytes}, which the page fetches), the
    manifest and its icons ({name: PNG bytes}, the apple-touch-icon of HEAD among them), and the
    page's own JPEG decoder (a module, fetched only where the browser's decoder gives other
    pixels: kept with the rest for play offline)."""
    if 'icon-192.png' not in icons:
        raise SystemExit('make_site: no icon-192.png, the home screen\'s icon')
    return dict({'index.html': page.encode('utf-8'), 'zorvanka.wasm': module, FONT: font,
                 LICENCES: licences, MANIFEST: manifest(colour, icons).encode('utf-8'), DECODER: decoder},
                **pictures, **icons)


def integrity(data):
    return 'sha256-' + base64.b64encode(hashlib.sha256(data).digest()).decode('ascii')


def seal(files, worker):
    """`files` with the service worker added: its source `worker` with the declaration of SITE
    after its 'use strict': each file's digest and the digest of them all (the build)."""
    digests = {name: integrity(files[name]) for name in sorted(files)}
    build = hashlib.sha256(json.dumps(digests, sort_keys=True).encode('ascii')).hexdigest()[:20]
    lines = worker.split('\n')
    head = lines.index("'use strict';") + 1
    site = 'const SITE = ' + json.dumps({'build': build, 'files': digests}, indent=2) + ';'
    return dict(files, **{WORKER: '\n'.join(lines[:head] + [site] + lines[head:]).encode('utf-8')})


def write(folder, files):
    """The folder holds `files` and nothing else."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in sorted(files):
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(files[name])
