#!/usr/bin/python3
"""Writes the notices a cross-built download owes its third-party parts, taken at build time from
the texts their makers and Debian ship, never retyped:
  notices.py libjpeg SOURCE OUT       libjpeg-turbo's LICENSE.md and README.ijg (its source tree)
  notices.py mingw MAP COPYRIGHT OUT  the paragraphs of Debian's copyright file for mingw-w64 that
                                      cover each file of its run-time library that the link map
                                      MAP shows linked into the exe
  notices.py font COPYRIGHT OUT       the copyright and licence of Liberation Sans (the window font
                                      the page carries, cut), from Debian's copyright file for
                                      fonts-liberation (not in the machine-readable format)
  notices.py emscripten COPYRIGHT MUSL OUT
                                      the paragraphs of Debian's copyright file for emscripten that
                                      cover the run-time parts the page carries, and musl's own
                                      COPYRIGHT file (MUSL)
Debian's copyright files are read as their machine-readable format says (DEP-5): the last Files
paragraph whose patterns match a file is the one that covers it; a licence named without its text
is the stand-alone License paragraph of that name.
"""
import os
import re
import subprocess
import sys

# Where mingw-w64's own run-time library lies (GCC's libraries, beside it, are GCC's).
MINGW_LIB = '/usr/i686-w64-mingw32/lib'
# The parts of emscripten's tree that its run-time in the page comes from: the JavaScript run-time
# (src/), the allocator the page links (emmalloc), musl's C library, libc++, libc++abi and the
# compiler's built-in functions: a file of each, and what it stands for.
EMSCRIPTEN_PARTS = {'src/preamble.js': 'src/ (the JavaScript run-time)',
                    'system/lib/emmalloc.c': 'system/lib/emmalloc.c (the allocator)',
                    'system/lib/libc/musl/src/stdio/vfprintf.c': 'system/lib/libc/musl/ (musl, the C library)',
                    'system/lib/libcxx/src/string.cpp': 'system/lib/libcxx/ (libc++)',
                    'system/lib/libcxxabi/src/cxa_exception.cpp': 'system/lib/libcxxabi/ (libc++abi)',
                    'system/lib/compiler-rt/lib/builtins/udivti3.c': 'system/lib/compiler-rt/ (built-in functions)'}


def paragraphs(path):
    """The copyright file's paragraphs, each {field: value} (continuation lines kept, without
    their one leading space; a lone "." an empty line), in order."""
    found = []
    with open(path, encoding='utf-8') as f:
        for block in re.split(r'\n\s*\n', f.read()):
            fields, name = {}, None
            for line in block.splitlines():
                if line.startswith((' ', '\t')) and name:
                    text = line[1:]
                    fields[name] += '\n' + ('' if text.strip() == '.' else text)
                elif ':' in line:
                    name, value = line.split(':', 1)
                    fields[name] = value.strip()
            if fields:
                found.append(fields)
    return found


def pattern(glob):
    """A Files pattern as a regular expression: * any text (slashes too), ? one character."""
    return re.compile(''.join('.*' if c == '*' else '.' if c == '?' else re.escape(c) for c in glob) + r'\Z')


def covering(paras, path):
    """The Files paragraph that covers `path` (the last that matches)."""
    last = None
    for p in paras:
        if 'Files' in p and any(pattern(g).match(path) for g in p['Files'].split()):
            last = p
    if last is None:
        sys.exit(f'notices: no Files paragraph covers {path}')
    return last


def licence_texts(paras, para):
    """The licence of a Files paragraph: its own text, else that of each licence its name joins
    (by "or", "and", "with"), from the stand-alone License paragraphs."""
    name, _, text = para['License'].partition('\n')
    if text.strip():
        return [para['License']]
    standalone = {p['License'].partition('\n')[0]: p['License'] for p in paras if 'Files' not in p and 'License' in p}
    names = [n.strip() for n in re.split(r'\s+(?:or|and)\s+', name)]
    missing = [n for n in names if n not in standalone]
    if missing:
        sys.exit(f'notices: no text for the licence {", ".join(missing)}')
    return [standalone[n] for n in names]


def licence_named(paras, name):
    """The text of the licence `name`, wherever the copyright file gives it (under a Files
    paragraph or in one of its own)."""
    for p in paras:
        head, _, text = p.get('License', '').partition('\n')
        if head == name and text.strip():
            return text
    sys.exit(f'notices: no text for the licence {name}')


def stanzas(copyright_file, paths):
    """Each covering paragraph once, with the paths it covers (or, where `paths` maps each to a
    label, their labels): its files, copyright and licence texts, in the copyright file's words."""
    paras = paragraphs(copyright_file)
    labels = paths if isinstance(paths, dict) else {p: p for p in paths}
    groups = {}
    for path in sorted(labels):
        para = covering(paras, path)
        groups.setdefault(id(para), (para, []))[1].append(labels[path])
    out, given = [], set()
    for para, covered in sorted(groups.values(), key=lambda g: paras.index(g[0])):
        lines = ['Files: ' + '\n       '.join(covered),
                 'Copyright: ' + '\n '.join(para.get('Copyright', '').strip().splitlines())]
        if para.get('License-Grant'):
            lines.append('License-Grant:\n ' + '\n '.join(para['License-Grant'].strip().splitlines()))
        for text in licence_texts(paras, para):
            head, _, body = text.partition('\n')
            if text in given:  # each licence's text once, the first time it is named
                lines.append('License: ' + head + '\n (its text is given above)')
                continue
            given.add(text)
            lines.append('License: ' + head + ''.join('\n ' + (l if l else '.') for l in body.splitlines()))
        out.append('\n'.join(lines))
    return '\n\n'.join(out)


def linked_members(link_map):
    """(archive or object, member or None) of every file the link map shows linked in."""
    found = []
    with open(link_map, encoding='utf-8', errors='replace') as f:
        text = f.read()
    included = text.split('Archive member included to satisfy reference by file (symbol)', 1)[-1]
    included = re.split(r'\n(?:Discarded input sections|Memory Configuration|Allocating common symbols)', included)[0]
    for archive, member in re.findall(r'^(/\S+\.a)\(([^)]+)\)$', included, re.M):
        found.append((os.path.realpath(archive), member))
    for obj in re.findall(r'^LOAD (/\S+\.o)$', text, re.M):
        found.append((os.path.realpath(obj), None))
    return sorted(set(found))


def source_path(archive, member):
    """The mingw-w64 source file a linked object was compiled from, as its debug information names
    it (mingw-w64-crt/...), or, for an import library's stub, which has none, the library's name
    under mingw-w64-crt/ (whose paragraph is then the package's general one)."""
    data = subprocess.run(['i686-w64-mingw32-ar', 'p', archive, member], capture_output=True, check=True).stdout \
        if member else open(archive, 'rb').read()
    named = re.search(rb'\./(mingw-w64-crt/[\w./+-]+\.[cS])\b', data)
    return named.group(1).decode() if named else 'mingw-w64-crt/' + os.path.basename(archive)


def mingw(link_map, copyright_file):
    members = [(a, m) for a, m in linked_members(link_map) if a.startswith(MINGW_LIB + '/')]
    if not members:
        sys.exit(f'notices: {link_map} shows nothing of mingw-w64 linked in ({MINGW_LIB})')
    gcc = sorted({os.path.basename(a) for a, _ in linked_members(link_map) if '/lib/gcc/' in a})
    paths = {source_path(a, m) for a, m in members}
    version = subprocess.run(['dpkg-query', '-W', '-f', '${Version}', 'mingw-w64-i686-dev'],
                             capture_output=True, text=True, check=True).stdout
    return (f'zorvanka.exe carries parts of mingw-w64\'s run-time library, linked in statically from Debian\'s\n'
            f'mingw-w64-i686-dev {version}. These are the files it was linked from, with their copyright and\n'
            f'licences as Debian\'s copyright file for mingw-w64 gives them.\n\n'
            + stanzas(copyright_file, paths) + '\n\n'
            f'GCC\'s run-time libraries are linked in too ({", ".join(gcc)}),\n'
            f'under the GNU General Public License version 3 with the GCC Runtime Library Exception, which asks\n'
            f'no notice of a program compiled with them.\n')


def emscripten(copyright_file, musl):
    version = subprocess.run(['dpkg-query', '-W', '-f', '${Version}', 'emscripten'],
                             capture_output=True, text=True, check=True).stdout
    with open(musl, encoding='utf-8') as f:
        musl_text = f.read()
    return (f'The page carries the run-time of Debian\'s emscripten {version}: its JavaScript run-time, its\n'
            f'allocator (emmalloc), musl\'s C library, libc++, libc++abi and the compiler\'s built-in functions,\n'
            f'compiled into the page\'s program. Their copyright and licences, as Debian\'s copyright file for\n'
            f'emscripten gives them:\n\n'
            + stanzas(copyright_file, EMSCRIPTEN_PARTS) + '\n\n'
            'musl\'s own COPYRIGHT file:\n\n' + musl_text)


def font(copyright_file):
    """fonts-liberation's copyright file from its Copyright line to its licence's end (without the
    pointer to Debian's own copy of the GPL, which a page's reader does not have)."""
    with open(copyright_file, encoding='utf-8') as f:
        text = f.read()
    start = text.find('Copyright:')
    end = text.find('On Debian systems')
    if start < 0 or end < start:
        sys.exit(f'notices: {copyright_file} has no Copyright line before its licence\'s end')
    return ('The page carries Liberation Sans Regular, cut to the glyphs it draws, from Debian\'s\n'
            'fonts-liberation. Its copyright and licence, as Debian\'s copyright file gives them:\n\n'
            + text[start:end].rstrip() + '\n')


def libjpeg(source):
    texts = []
    for name in ('LICENSE.md', 'README.ijg'):
        with open(os.path.join(source, name), encoding='utf-8') as f:
            texts.append(f.read().rstrip('\n') + '\n')
    return '\n\n'.join(texts)


def main():
    kind, *args = sys.argv[1:]
    makers = {'libjpeg': (libjpeg, 2), 'mingw': (mingw, 3), 'emscripten': (emscripten, 3), 'font': (font, 2)}
    if kind not in makers or len(args) != makers[kind][1]:
        sys.exit(__doc__)
    text = makers[kind][0](*args[:-1])
    with open(args[-1], 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)


if __name__ == '__main__':
    main()
