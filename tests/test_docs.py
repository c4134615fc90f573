#!/usr/bin/python3
"""What the README and docs/ say, held to the tree and to the builds, so that it cannot go stale:
- the tree: the release key's fingerprint is the one release-key.asc holds; the keys' sentence is
  the Windows read-me's, word for word; the table of targets names every target a user runs, and
  only the Makefile's; every build folder named is one the Makefile makes;
- with --web DIR (a make web build): the sizes of the page, the site's files and their gzip -9
  sizes (as `gzip -9c FILE | wc -c` counts them) stated in docs/performance.md;
- with --windows DIR (a make windows build): the exe's size stated there.
A figure that differs is reported with the build's value; --write puts the build's values in.
    test_docs.py [--web DIR] [--windows DIR] [--write]"""
import argparse
import glob
import os
import re
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
README = os.path.join(ROOT, 'README.md')
PERFORMANCE = os.path.join(ROOT, 'docs', 'performance.md')


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def words(text):
    return ' '.join(text.split())


def size(path):
    return os.path.getsize(path)


def gzipped(path):
    """`gzip -9c FILE | wc -c`, run in the file's folder (gzip's header holds the file's name; its
    deflate is not zlib's, so gzip itself is run)."""
    return len(subprocess.run(['gzip', '-9c', '--', os.path.basename(path)], cwd=os.path.dirname(path) or '.',
                              capture_output=True, check=True).stdout)


def one(pattern):
    """The one file `pattern` names (the window font, say, whatever its format)."""
    found = glob.glob(pattern)
    if len(found) != 1:
        raise AssertionError(f'not one file {pattern}: {found}')
    return found[0]


def number(n):
    return f'{n:,}'


# The figures: the file they are in, a pattern whose groups are the figures (a space stands for any
# run of white space, as the text is wrapped), and what the build makes of each, from its folder.
WEB_FIGURES = [
    (PERFORMANCE, r'The one page weighs ([\d,]+) bytes \(([\d,]+) with gzip -9\)',
     lambda d: (size(f'{d}/zorvanka.html'), gzipped(f'{d}/zorvanka.html'))),
    (PERFORMANCE, r'needs its page \(([\d,]+) bytes, ([\d,]+) with gzip\)',
     lambda d: (size(f'{d}/site/index.html'), gzipped(f'{d}/site/index.html'))),
    (PERFORMANCE, r'the module \(([\d,]+) bytes, ([\d,]+) with gzip',
     lambda d: (size(f'{d}/site/zorvanka.wasm'), gzipped(f'{d}/site/zorvanka.wasm'))),
    (PERFORMANCE, r'the window font \(([\d,]+), ([\d,]+) with gzip\)',
     lambda d: (size(one(f'{d}/site/window-font.*')), gzipped(one(f'{d}/site/window-font.*')))),
    (PERFORMANCE, r'the one picture dealt \(([\d,]+) to ([\d,]+) bytes\)',
     lambda d: (min(size(f'{d}/site/pictures/{n}') for n in os.listdir(f'{d}/site/pictures')),
                max(size(f'{d}/site/pictures/{n}') for n in os.listdir(f'{d}/site/pictures')))),
]
WINDOWS_FIGURES = [
    (PERFORMANCE, r'The Windows program, `zorvanka\.exe`, is ([\d,]+) bytes',
     lambda d: (size(f'{d}/app/zorvanka.exe'),)),
]


def pattern(text):
    return re.compile(text.replace(' ', r'\s+'))


def check_figures(case, figures, folder):
    """Each figure against the build in `folder`; with --write, the build's put in its place."""
    for path, text, made in figures:
        with case.subTest(figure=text):
            doc = read(path)
            m = pattern(text).search(doc)
            case.assertIsNotNone(m, f'{os.path.relpath(path, ROOT)} no longer says /{text}/: reword this table too')
            built = [number(n) for n in made(folder)]
            if ARGS.write and list(m.groups()) != built:
                for i in reversed(range(len(built))):
                    doc = doc[:m.start(i + 1)] + built[i] + doc[m.end(i + 1):]
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(doc)
                continue
            case.assertEqual(list(m.groups()), built, f'{os.path.relpath(path, ROOT)}: /{text}/ (the build\'s figures '
                             f'on the right; tests/test_docs.py --write puts them in)')


class Tree(unittest.TestCase):
    def test_release_key(self):
        """The fingerprint the README gives is the release key's in the source (release-key.asc)."""
        shown = subprocess.run(['gpg', '--batch', '--with-colons', '--show-keys', os.path.join(ROOT, 'release-key.asc')],
                               capture_output=True, text=True, check=True).stdout.splitlines()
        keys = [shown[i + 1].split(':')[9] for i, line in enumerate(shown) if line.startswith('pub:')]
        self.assertEqual(len(keys), 1, 'release-key.asc holds no key, or more than one')
        said = re.findall(r'^ {4}((?:[0-9A-F]{4} ?){5} ((?:[0-9A-F]{4} ?){5}))$', read(README), re.M)
        self.assertEqual([s[0].replace(' ', '') for s in said], keys, 'the README\'s fingerprint is not release-key.asc\'s')

    def test_keys_as_in_the_windows_readme(self):
        """The README's sentence on the keys is the Windows read-me's, word for word."""
        readme = words(read(README))
        m = re.search(r'Keys: [^.]*\.', readme)
        self.assertIsNotNone(m, 'the README has no sentence "Keys: ..."')
        for key in ('Tab', 'Shift+Tab', 'arrow'):
            self.assertIn(key, m.group(0))
        self.assertIn(m.group(0), words(read(os.path.join(ROOT, 'scripts', 'windows-readme.txt'))))

    def test_targets_table(self):
        """The README's table of targets names every target a user runs, and each is the Makefile's."""
        makefile = read(os.path.join(ROOT, 'Makefile'))
        phony = set(re.search(r'^\.PHONY: (.*)$', makefile, re.M).group(1).split())
        table = re.search(r'^\| Command \| What it does \|\n((?:\|.*\n)+)', read(README), re.M)
        self.assertIsNotNone(table, 'the README has no table of targets')
        named = set(re.findall(r'`make ([a-z-]+)', table.group(1)))
        self.assertEqual(sorted(named - phony), [], 'targets in the table that the Makefile lacks')
        # What the table need not name: the README's two commands above it, and the steps of others.
        inner = {'all', 'setup', 'setup-test', 'configure', 'build', 'run', 'test'}
        self.assertEqual(sorted(phony - inner - named), [], 'targets the table does not name')

    def test_build_folders(self):
        """Every build folder the README and docs/ name is one the Makefile makes (make clean's)."""
        makefile = read(os.path.join(ROOT, 'Makefile'))
        variables = dict(re.findall(r'^([A-Z_]+) \?= (\S+)$', makefile, re.M))
        clean = re.search(r'^clean:\n\trm -rf (.*)$', makefile, re.M).group(1).split()
        made = {re.sub(r'\$\(([A-Z_]+)\)', lambda m: variables[m.group(1)], word) for word in clean}
        docs = [README] + [os.path.join(ROOT, 'docs', n) for n in sorted(os.listdir(os.path.join(ROOT, 'docs')))
                           if n.endswith('.md')]
        for path in docs:
            named = set(re.findall(r'(?<![\w/.-])(build(?:-[a-z]+)*)/', read(path)))
            with self.subTest(doc=os.path.relpath(path, ROOT)):
                self.assertEqual(sorted(named - made), [], 'build folders that no make target makes')


class Web(unittest.TestCase):
    def test_figures(self):
        """docs/performance.md's sizes of the page and the site's files are this build's."""
        check_figures(self, WEB_FIGURES, ARGS.web)


class Windows(unittest.TestCase):
    def test_figures(self):
        """docs/performance.md's size of the exe is this build's."""
        check_figures(self, WINDOWS_FIGURES, ARGS.windows)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--web', help='a make web build folder')
    parser.add_argument('--windows', help='a make windows build folder')
    parser.add_argument('--write', action='store_true', help='put the build\'s figures into the docs')
    ARGS, rest = parser.parse_known_args()
    suites = [name for name, on in (('Web', ARGS.web), ('Windows', ARGS.windows)) if on] or ['Tree']
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main(argv=[sys.argv[0]] + suites + rest)
