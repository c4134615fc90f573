"""make bench's set-up provides every npm tool the bench runs: its recipe installs tools/ from the
lock file (scripts/setup-npm.sh) before it measures, and each program bench/ starts from
tools/node_modules/.bin is one that the lock file's packages link there, pinned to an exact version.
Read from `make -n bench` and the files, so that nothing is installed or measured here."""
import json
import os
import re
import subprocess
import sys
import unittest

ROOT = os.environ.get('ZORVANKA_SOURCE') or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BENCH = os.path.join(ROOT, 'bench')
# A program of tools/node_modules/.bin, named as a path or as os.path.join's parts.
TOOL = re.compile(r"""node_modules/\.bin/([\w.-]+)|'node_modules',\s*'\.bin',\s*'([\w.-]+)'""")
EXACT = re.compile(r'^\d+\.\d+\.\d+$')


def bench_tools():
    """The programs of tools/node_modules/.bin that bench/'s scripts start, by file."""
    found = {}
    for name in sorted(os.listdir(BENCH)):
        path = os.path.join(BENCH, name)
        if os.path.isfile(path) and name.endswith(('.py', '.sh')):
            with open(path) as f:
                for match in TOOL.finditer(f.read()):
                    found.setdefault(match.group(1) or match.group(2), path)
    return found


def linked_programs(lock):
    """The programs npm links into node_modules/.bin from a lock file: the `bin` entries of its
    packages installed at the top (node_modules/NAME, not nested in another's node_modules)."""
    programs = {}
    for where, package in lock['packages'].items():
        if where.count('node_modules/') == 1 and where.startswith('node_modules/'):
            bins = package.get('bin', {})
            if isinstance(bins, str):
                bins = {where.rsplit('/', 1)[-1]: bins}
            for program in bins:
                programs[program] = where[len('node_modules/'):]
    return programs


class BenchSetUp(unittest.TestCase):
    def test_recipe_installs_the_tools_before_measuring(self):
        commands = subprocess.run(['make', '-n', '--no-print-directory', '-C', ROOT, 'bench'], check=True,
                                  capture_output=True, text=True, timeout=60).stdout.splitlines()
        measuring = [i for i, c in enumerate(commands) if 'bench/run.py' in c]
        self.assertTrue(measuring, 'make bench runs no bench/run.py:\n' + '\n'.join(commands))
        installing = [i for i, c in enumerate(commands) if re.search(r'(^|[\s/])scripts/setup-npm\.sh(\s|$)', c)]
        self.assertTrue(installing and installing[0] < measuring[0],
                        "make bench measures without installing tools/'s npm packages first "
                        "(scripts/setup-npm.sh):\n" + '\n'.join(commands))
        # What setup-npm.sh installs is the lock file, exactly.
        with open(os.path.join(ROOT, 'scripts', 'setup-npm.sh')) as f:
            self.assertRegex(f.read(), r'npm ci\b')

    def test_every_tool_the_bench_starts_is_pinned_and_linked(self):
        tools = bench_tools()
        self.assertTrue(tools, 'bench/ starts no program of tools/node_modules/.bin: nothing checked')
        with open(os.path.join(ROOT, 'tools', 'package.json')) as f:
            wanted = json.load(f).get('dependencies', {})
        with open(os.path.join(ROOT, 'tools', 'package-lock.json')) as f:
            lock = json.load(f)
        programs = linked_programs(lock)
        for tool, path in sorted(tools.items()):
            with self.subTest(tool=tool):
                self.assertIn(tool, programs, f'{path} starts {tool}, which no package of tools/package-lock.json links')
                package = programs[tool]
                self.assertIn(package, wanted, f'{tool} comes from {package}, which tools/package.json does not name')
                self.assertRegex(wanted[package], EXACT, f'{package} is not pinned to one version')
                self.assertEqual(lock['packages']['node_modules/' + package]['version'], wanted[package])
        print('bench starts ' + ', '.join(f'{t} ({programs[t]} {wanted[programs[t]]})' for t in sorted(tools)))


if __name__ == '__main__':
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
