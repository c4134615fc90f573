#!/usr/bin/python3
"""The licence and notice texts in each download held against what each third-party licence asks
of a copy in binary form, the licences' own texts read from libjpeg-turbo's source and Debian's
copyright files, what the exe carries from its link map:
  test_notices.py --zip ZIP --map LINK_MAP --libjpeg SOURCE   (the Windows zip)
  test_notices.py --page PAGE --libjpeg SOURCE                (the web page)
A page that links its licences (rel="license") holds them in that file beside it: the link is
followed, and the file must be there.
Either or both; each row of ASKED that applies to a download must hold there, and each notice taken
from a Debian copyright file must hold it whole for every part the download carries."""
import argparse
import html.parser
import os
import re
import sys
import unittest
import zipfile

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'scripts'))
# Only to find which files of mingw-w64 the exe was linked from (its link map, their debug
# information); what the notices must hold is read here on its own.
import notices  # noqa: E402

MINGW_COPYRIGHT = '/usr/share/doc/mingw-w64-i686-dev/copyright'
EMSCRIPTEN_COPYRIGHT = '/usr/share/doc/emscripten/copyright'
MUSL_COPYRIGHT = '/usr/share/emscripten/system/lib/libc/musl/COPYRIGHT'
FONT_COPYRIGHT = '/usr/share/doc/fonts-liberation/copyright'
IJG = 'this software is based in part on the work of the Independent JPEG Group'
# What the page's program carries of emscripten's tree: a file of each part, and the name its
# stanza gives the part (the JavaScript run-time, the allocator, musl, libc++, libc++abi, the
# compiler's built-in functions).
PAGE_PARTS = {'src/preamble.js': 'src/', 'system/lib/emmalloc.c': 'system/lib/emmalloc.c',
              'system/lib/libc/musl/src/stdio/vfprintf.c': 'system/lib/libc/musl/',
              'system/lib/libcxx/src/string.cpp': 'system/lib/libcxx/',
              'system/lib/libcxxabi/src/cxa_exception.cpp': 'system/lib/libcxxabi/',
              'system/lib/compiler-rt/lib/builtins/udivti3.c': 'system/lib/compiler-rt/'}


def words(text):
    """Text with its line ends, indentation and runs of spaces as single spaces, in lower case, and
    without the lone "." that stands for an empty line in a Debian copyright file."""
    return ' '.join(w for w in text.lower().split() if w != '.')


def debian_licence(path, name):
    """The text of licence `name` as a Debian copyright file gives it (inline under a Files
    paragraph or stand-alone), its lone "." lines as paragraph breaks."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    m = re.search(r'^License: ' + re.escape(name) + r'\n((?: .*\n?)+)', text, re.M)
    if not m:
        raise AssertionError(f'{path} gives no text for the licence {name}')
    return '\n'.join('' if l.strip() == '.' else l[1:] for l in m.group(1).splitlines())


def font_licence():
    """The licence of fonts-liberation as its (free-form) Debian copyright file words it: the
    indented paragraphs after its "License:" line."""
    text = source_text(FONT_COPYRIGHT)
    body = text.split('\nLicense:', 1)[1]
    return '\n'.join(l for l in body.splitlines() if l.startswith(' ') or not l.strip())


def dep5(path):
    """A Debian copyright file's paragraphs, each {field: value} with its continuation lines, read
    here on their own and not by scripts/notices.py (an oracle sharing the writer's reading of the
    file would share its faults)."""
    blocks = re.split(r'\n[ \t]*\n', source_text(path))
    return [p for p in (dict(re.findall(r'^([\w-]+):[ \t]*(.*(?:\n[ \t].*)*)', b, re.M)) for b in blocks) if p]


def covering(paras, path):
    """The Files paragraph that covers `path`: the last whose patterns match it (* any text, ? one
    character), as the machine-readable format says."""
    def matches(glob):
        return re.fullmatch(re.escape(glob).replace(r'\*', '.*').replace(r'\?', '.'), path)
    found = [p for p in paras if 'Files' in p and any(matches(g) for g in p['Files'].split())]
    if not found:
        raise AssertionError(f'no Files paragraph covers {path}')
    return found[-1]


def licence_names(para):
    """The licences a Files paragraph names, each on its own (joined by "or" or "and")."""
    return [n.strip() for n in re.split(r'\s+(?:or|and)\s+', para['License'].split('\n', 1)[0])]


def notice_stanzas(text):
    """The stanzas in Debian's copyright format that a notice holds (from a "Files:" line to the
    next empty line), each as its (field, value) pairs in order."""
    blocks = re.findall(r'^Files: .*?(?=\n[ \t]*\n|\Z)', text.replace('\r\n', '\n'), re.M | re.S)
    return [re.findall(r'^([\w-]+):[ \t]*(.*(?:\n[ \t].*)*)', b, re.M) for b in blocks]


def named_for_terms(source, name):
    """The texts of the files beside licence file `name` of `source` that it names for its terms
    (its Markdown links to them: LICENSE.md's to README.ijg, which holds the IJG licence)."""
    places = re.findall(r'\]\(([^()#:\s]+)\)', source_text(os.path.join(source, name)))
    return [source_text(os.path.join(source, p)) for p in places if os.path.isfile(os.path.join(source, p))]


def source_text(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def linked(link_map, pattern):
    """Whether the link map shows an archive member matching `pattern` linked in."""
    with open(link_map, encoding='utf-8', errors='replace') as f:
        return re.search(pattern, f.read(), re.M) is not None


# What each licence asks of a binary copy: (download kind, licence, when it applies, the file of the
# download that must hold it, the texts it must hold there).
def asked(a):
    libjpeg_licence = source_text(f'{a.libjpeg}/LICENSE.md')
    libjpeg_terms = named_for_terms(a.libjpeg, 'LICENSE.md')
    rows = []
    if a.zip:
        rows += [
            ('zip', 'IJG licence: its sentence in the documentation', True, 'README.txt', [IJG]),
            ('zip', 'libjpeg-turbo: LICENSE.md (BSD notice, conditions, disclaimer)', True, 'LIBJPEG-TURBO.txt',
             [libjpeg_licence]),
            ('zip', 'libjpeg-turbo: the files its LICENSE.md names for its terms (README.ijg), whole', True,
             'LIBJPEG-TURBO.txt', libjpeg_terms),
            ('zip', 'mingw-w64 ZPL-2.1: notice, conditions, disclaimer', linked(a.map, r'libmingw(ex|32)\.a\('),
             'MINGW-W64.txt', ['2009-2016 the mingw-w64 project', debian_licence(MINGW_COPYRIGHT, 'ZPL-2.1')]),
            ('zip', 'gdtoa (Lucent): notice, permission, disclaimer', linked(a.map, r'libmingwex\.a\(\S*gdtoa\.o\)'),
             'MINGW-W64.txt', ['1997-2001 Lucent Technologies', debian_licence(MINGW_COPYRIGHT, 'Lucent')]),
            ('zip', 'mingw_pformat: its author named', linked(a.map, r'mingw_pformat\.o\)'), 'MINGW-W64.txt',
             ['Keith Marshall', debian_licence(MINGW_COPYRIGHT, 'Keith-Marshall')]),
        ]
    if a.page:
        rows += [
            ('page', 'IJG licence: its sentence where the page shows its source', True, 'shown', [IJG]),
            ('page', 'libjpeg-turbo: LICENSE.md (BSD notice, conditions, disclaimer)', True, 'source',
             [libjpeg_licence]),
            ('page', 'libjpeg-turbo: the files its LICENSE.md names for its terms (README.ijg), whole', True,
             'source', libjpeg_terms),
            ('page', 'musl (MIT): its COPYRIGHT', True, 'source', [source_text(MUSL_COPYRIGHT)]),
            ('page', 'emscripten\'s run-time (MIT): notice and permission', True, 'source',
             ['The Emscripten Authors', debian_licence(EMSCRIPTEN_COPYRIGHT, 'Expat')]),
            ('page', 'Liberation Sans (GPL-2 with Red Hat\'s font exception): its copyright and licence', True,
             'source', ['(C) 2007 Red Hat, Inc.', font_licence()]),
        ]
    return rows


class Shown(html.parser.HTMLParser):
    """The page's text as a reader sees it: outside scripts, styles and comments; and the places
    of the licences it links to."""
    def __init__(self):
        super().__init__()
        self.text, self.skip, self.licences = [], 0, []

    def handle_starttag(self, tag, attrs):
        self.skip += tag in ('script', 'style')
        attrs = dict(attrs)
        if tag in ('a', 'link') and 'license' in (attrs.get('rel') or '').split() and attrs.get('href'):
            self.licences.append(attrs['href'])

    def handle_endtag(self, tag):
        self.skip -= tag in ('script', 'style')

    def handle_data(self, data):
        if not self.skip:
            self.text.append(data)


class Notices(unittest.TestCase):
    def downloads(self):
        """Each text a download holds: (kind, file) to its text."""
        downloads = {}
        if ARGS.zip:
            with zipfile.ZipFile(ARGS.zip) as z:
                for name in z.namelist():
                    if name.endswith('.txt'):
                        downloads[('zip', name.split('/', 1)[1])] = z.read(name).decode('utf-8')
        if ARGS.page:
            page = source_text(ARGS.page)
            shown = Shown()
            shown.feed(page)
            # What the page links to as its licences is part of its source, read from beside it.
            for place in shown.licences:
                self.assertRegex(place, r'^[\w.-]+$', 'the page links its licences outside its own folder')
                page += '\n' + source_text(os.path.join(os.path.dirname(ARGS.page), place))
            downloads[('page', 'source')] = page
            downloads[('page', 'shown')] = ''.join(shown.text)
        return downloads

    def test_asked(self):
        downloads = self.downloads()
        rows = asked(ARGS)
        self.assertTrue(rows, 'no download given')
        for kind, licence, applies, where, texts in rows:
            with self.subTest(download=kind, licence=licence):
                if not applies:
                    print(f'{kind}: {licence}: not linked in, nothing asked')
                    continue
                held = downloads.get((kind, where))
                self.assertIsNotNone(held, f'the {kind} has no {where}')
                for text in texts:
                    self.assertTrue(words(text) in words(held), f'the {kind}\'s {where} lacks what {licence} '
                                                                   f'asks: "{words(text)[:100]}..."')

    def test_stanzas_whole(self):
        """Each notice taken from a Debian copyright file holds it whole for what the download
        carries: for each part, a stanza with the whole Copyright field and the licences of the
        paragraph that covers it; and in every stanza each licence's whole text (or, after it was
        given, a pointer to it) and a Copyright field that is one of the file's, whole. A notice
        cut short anywhere fails."""
        downloads = self.downloads()
        held_notices = []
        if ARGS.zip:
            members = [(a, m) for a, m in notices.linked_members(ARGS.map) if a.startswith(notices.MINGW_LIB + '/')]
            parts = {notices.source_path(a, m): notices.source_path(a, m) for a, m in members}
            held_notices.append(('zip', 'MINGW-W64.txt', MINGW_COPYRIGHT, parts))
        if ARGS.page:
            held_notices.append(('page', 'source', EMSCRIPTEN_COPYRIGHT, PAGE_PARTS))
        self.assertTrue(held_notices, 'no download given')
        for kind, where, path, parts in held_notices:
            with self.subTest(download=kind, notice=where):
                held = downloads.get((kind, where))
                self.assertIsNotNone(held, f'the {kind} has no {where}')
                paras = dep5(path)
                copyrights = {words(p['Copyright']) for p in paras if 'Copyright' in p}
                stanzas = notice_stanzas(held)
                given = set()
                for fields in stanzas:
                    files = ' '.join(dict(fields).get('Files', '').split())
                    self.assertIn(words(dict(fields).get('Copyright', '')), copyrights,
                                  f'the {kind}\'s {where}: the stanza of {files}: its Copyright is none of {path}\'s whole')
                    for name, value in fields:
                        if name != 'License':
                            continue
                        head, _, body = value.partition('\n')
                        if words(body) == '(its text is given above)':
                            self.assertIn(head, given, f'the {kind}\'s {where}: {head} pointed to before its text')
                            continue
                        self.assertEqual(words(body), words(debian_licence(path, head)),
                                         f'the {kind}\'s {where}: the stanza of {files}: {head} not whole')
                        given.add(head)
                for part, named in sorted(parts.items()):
                    para = covering(paras, part)
                    fields = next((f for f in stanzas if named in dict(f).get('Files', '').split()), None)
                    self.assertIsNotNone(fields, f'the {kind}\'s {where} has no stanza for {named}')
                    self.assertEqual(words(dict(fields).get('Copyright', '')), words(para['Copyright']),
                                     f'the {kind}\'s {where}: {named}: not the Copyright of the paragraph covering {part}')
                    heads = [v.split('\n', 1)[0].strip() for n, v in fields if n == 'License']
                    self.assertEqual(heads, licence_names(para), f'the {kind}\'s {where}: {named}: its licences')


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    for name in ('zip', 'map', 'page', 'libjpeg'):
        parser.add_argument('--' + name)
    ARGS, rest = parser.parse_known_args()
    if ARGS.zip and not ARGS.map:
        parser.error('--zip needs --map')
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main(argv=[sys.argv[0]] + rest)
