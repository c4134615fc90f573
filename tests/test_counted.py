"""tests/counted.py and scripts/skips.py through a real CTest run: a unittest module and a Qt Test
program (counted_fixture) each told to pass, to skip a case, to skip one and fail one, to skip
every case, or to die (a crash, SIGKILL) after some cases passed; CTest must count a skip as
skipped, a failure as failed whatever was skipped beside it, a suite that skipped every case as
failed, and one that died as failed whatever passed before, and skips.py must name each skipped case. And every Python suite of tests/
ends through counted.main(), every CTest entry of the build BUILD that runs one taking its exit
code for a skip.

usage: test_counted.py COUNTED_FIXTURE BUILD"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXTURE, BUILD = (os.path.abspath(sys.argv.pop(1)) for _ in range(2)) if len(sys.argv) > 2 else (None, None)
sys.path.insert(0, HERE)
import counted  # noqa: E402

# A unittest module that does as ZV_FIXTURE says (as counted_fixture.cpp does), with a subtest.
MODULE = '''import os, signal, sys, unittest
sys.path.insert(0, %r)
import counted
told = os.environ.get('ZV_FIXTURE', '').split(',')
class Fixture(unittest.TestCase):
    def test_runs(self):
        if 'skip-all' in told:
            self.skipTest('told to skip every case')
        self.assertNotIn('fail', told, 'told to fail')
    def test_skips(self):
        for row in ('first', 'second'):
            with self.subTest(row=row):
                if ('skip' in told and row == 'second') or 'skip-all' in told:
                    self.skipTest('told to skip this row')
    def test_then_dies(self):
        if 'skip-all' in told:
            self.skipTest('told to skip every case')
        if 'crash' in told:
            os.kill(os.getpid(), signal.SIGSEGV)
        if 'killed' in told:
            os.kill(os.getpid(), signal.SIGKILL)
if __name__ == '__main__':
    counted.main()
''' % HERE
# What each fixture is told, and what CTest must say of it: a suite that dies after some cases
# passed (a crash, or SIGKILL, after which it says nothing more) has failed, whatever passed before.
CASES = {'pass': ('', 'Passed'), 'skip': ('skip', 'Skipped'), 'skip_fail': ('skip,fail', 'Failed'),
         'skip_all': ('skip-all', 'Failed'), 'crash': ('crash', 'Failed'), 'killed': ('killed', 'Failed')}


class Counted(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix='zv-counted-')
        cls.addClassCleanup(cls.tmp.cleanup)
        with open(os.path.join(cls.tmp.name, 'fixture.py'), 'w') as f:
            f.write(MODULE)
        tests = []
        for case, (told, _) in CASES.items():
            tests.append(f'add_test(NAME py_{case} COMMAND {sys.executable} {cls.tmp.name}/fixture.py)')
            tests.append(f'set_tests_properties(py_{case} PROPERTIES ENVIRONMENT ZV_FIXTURE={told} '
                         f'SKIP_RETURN_CODE {counted.SKIPPED})')
            if FIXTURE:
                tests.append(f'add_test(NAME qt_{case} COMMAND {sys.executable} {HERE}/counted.py {FIXTURE})')
                tests.append(f'set_tests_properties(qt_{case} PROPERTIES ENVIRONMENT ZV_FIXTURE={told} '
                             f'SKIP_RETURN_CODE {counted.SKIPPED})')
        with open(os.path.join(cls.tmp.name, 'CMakeLists.txt'), 'w') as f:
            f.write('cmake_minimum_required(VERSION 3.25)\nproject(fixture NONE)\nenable_testing()\n' + '\n'.join(tests) + '\n')
        build = os.path.join(cls.tmp.name, 'build')
        subprocess.run(['cmake', '-S', cls.tmp.name, '-B', build], check=True, capture_output=True, timeout=60)
        cls.ctest = subprocess.run(['ctest', '-j4'], cwd=build, capture_output=True, text=True, timeout=120)
        cls.skips = subprocess.run([sys.executable, os.path.join(ROOT, 'scripts', 'skips.py'), build],
                                   capture_output=True, text=True, timeout=60, check=True).stdout

    def kinds(self):
        return ('py', 'qt') if FIXTURE else ('py',)

    def test_ctest_counts(self):
        """CTest fails the run, says each suite's state as expected (a suite that died has failed,
        whatever CTest calls its death), and counts the skipped ones."""
        self.assertNotEqual(self.ctest.returncode, 0, 'CTest passed a run with failures')
        failed = set(re.findall(r'^\s+\d+ - (\w+) \(', self.ctest.stdout.split('The following tests FAILED:')[-1], re.M))
        for kind in self.kinds():
            for case, (_, expected) in CASES.items():
                with self.subTest(suite=f'{kind}_{case}'):
                    line = re.search(rf'Test +#\d+: {kind}_{case} \.+\**(.*?) +[\d.]+ sec', self.ctest.stdout)
                    self.assertIsNotNone(line, self.ctest.stdout)
                    if (f'{kind}_{case}' in failed) != (expected == 'Failed'):
                        self.fail(f'{kind}_{case}: CTest counts it as ' + ('failed' if f'{kind}_{case}' in failed else
                                  f'not failed ({line.group(1).strip()})') + f', not as {expected}:\n{self.ctest.stdout}')
                    if expected != 'Failed' or case not in ('crash', 'killed') or kind == 'qt':
                        self.assertIn(expected, line.group(1), self.ctest.stdout)
        self.assertRegex(self.ctest.stdout, r'The following tests did not run:\n(.*\(Skipped\)\n){%d}' % len(self.kinds()))

    def test_skips_named(self):
        """skips.py names each skipped case with its reason, in the skipped suites and the failed
        one alike, and counts them."""
        expected = {'py': {'skip': 1, 'skip_fail': 1, 'skip_all': 4}, 'qt': {'skip': 1, 'skip_fail': 1, 'skip_all': 3}}
        for kind in self.kinds():
            reason = 'told to skip this row' if kind == 'py' else 'told to skip this case'
            for case, count in expected[kind].items():
                with self.subTest(suite=f'{kind}_{case}'):
                    state = 'skipped' if case == 'skip' else 'failed'
                    self.assertRegex(self.skips, rf'{kind}_{case} \({state}\): \d+ passed, {count} skipped, \d+ failed\n'
                                                 rf'(    .*\n)*    .*: {reason}\n')
        total = sum(sum(expected[kind].values()) for kind in self.kinds())
        self.assertIn(f'skips: {total} cases skipped in {3 * len(self.kinds())} suites ({2 * len(self.kinds())} of them failed)',
                      self.skips)

BARE = re.compile(r'^\s*(sys\.exit\()?unittest\.main\(', re.M)  # a suite's own end through unittest


class EverySuite(unittest.TestCase):
    def test_python_suites_end_through_counted(self):
        """No Python suite under tests/ ends through unittest.main() itself (its skips would go
        uncounted)."""
        bare = [path for path in glob.glob(os.path.join(HERE, '**', '*.py'), recursive=True)
                if path != os.path.join(HERE, 'counted.py') and BARE.search(open(path, encoding='utf-8').read())]
        self.assertEqual(bare, [], 'suites that end through unittest.main(), not counted.main()')

    @unittest.skipUnless(BUILD, 'no build folder named')
    def test_ctest_entries_take_the_skip_code(self):
        """Every CTest entry of the build that runs a Python suite or counted.py sets
        SKIP_RETURN_CODE to counted.SKIPPED."""
        # Read from a copy of the build's CTest files: even a listing writes the folder's CTest
        # log, which this test's own run is writing.
        with tempfile.TemporaryDirectory(prefix='zv-counted-') as copy:
            for path in glob.glob(os.path.join(BUILD, '**', 'CTestTestfile.cmake'), recursive=True):
                into = os.path.join(copy, os.path.relpath(path, BUILD))
                os.makedirs(os.path.dirname(into), exist_ok=True)
                shutil.copy(path, into)
            shown = json.loads(subprocess.run(['ctest', '--show-only=json-v1'], cwd=copy, capture_output=True,
                                              text=True, check=True, timeout=60).stdout)
        python = [t for t in shown['tests'] if any(a.endswith('.py') for a in t.get('command', [])[1:])]
        self.assertGreater(len(python), 5)
        uncounted = [t['name'] for t in python
                     if {p['name']: p['value'] for p in t.get('properties', [])}.get('SKIP_RETURN_CODE') != counted.SKIPPED]
        self.assertEqual(uncounted, [], 'CTest entries whose skips CTest would take for passes')


if __name__ == '__main__':
    counted.main()
