"""Runs a test suite so that CTest counts what it skipped: a unittest module (main()) or a Qt Test
program (`counted.py PROGRAM [ARGUMENT...]`) ends with exit code SKIPPED, which every such CTest
entry sets as its SKIP_RETURN_CODE, when it skipped a case and nothing failed; with 1 when a case
failed, or when nothing ran at all (every case skipped: such a suite tests nothing, and must not
pass); with 0 when every case ran and passed. Each skip is printed on a line of its own,
"SKIPPED <case>: <reason>", and a last line counts them, for scripts/skips.py to gather."""
import re
import subprocess
import sys
import unittest

SKIPPED = 77  # the CTest entries' SKIP_RETURN_CODE (tests/CMakeLists.txt, tests/*/CMakeLists.txt)


def verdict(passed, skips, failed, stream):
    """The exit code for a suite whose cases gave these counts (`skips`: [(case, reason)]), having
    printed the skips and their count on `stream`."""
    for case, reason in skips:
        print(f'SKIPPED {case}: {" ".join(str(reason).split())}', file=stream)
    print(f'counted: {passed} passed, {len(skips)} skipped, {failed} failed', file=stream)
    if failed:
        return 1
    if passed == 0:
        print('counted: no case ran' + (' (every one was skipped)' if skips else ''), file=stream)
        return 1
    return SKIPPED if skips else 0


class CountingResult(unittest.TextTestResult):
    """A text result that also counts the cases that passed: a test without subtests is one case,
    each of a test's subtests is one (unittest reports a test whose subtests were all skipped as a
    success)."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.passes, self.with_subtests = [], set()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passes.append(test.id())

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        self.with_subtests.add(test.id())
        if err is None:
            self.passes.append(subtest.id())

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        if isinstance(test, unittest.case._SubTest):
            self.with_subtests.add(test.test_case.id())

    def passed(self):
        return sum(1 for case in self.passes if case not in self.with_subtests)


def main(module='__main__', argv=None):
    """unittest.main(verbosity=2) for `module` (and `argv`), ending with verdict()'s exit code."""
    runner = unittest.TextTestRunner(verbosity=2, resultclass=CountingResult)
    result = unittest.main(module=module, argv=argv, testRunner=runner, exit=False).result
    sys.exit(verdict(result.passed(), [(case.id(), reason) for case, reason in result.skipped],
                     len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses), sys.stderr))


# Qt Test's lines for a case (its own set-up and clean-up functions are no cases of the suite).
QT_CASE = re.compile(r'^(PASS|FAIL!|SKIP|XFAIL|XPASS|BPASS|BFAIL) +: (\S+?)::(\w+)\((.*)\)(.*)$')


def run_qt(command):
    """Runs the Qt Test program `command`, its output passed on as it comes, and returns the exit
    code for its counts (the program's own code where that is not 0: a crash or a report of a
    sanitizer is a failure whatever the cases said). A program that is no Qt Test program (it
    never says "Start testing of") keeps its own exit code."""
    passed, skips, failed, qt = 0, [], 0, False
    process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True, errors='replace')
    for line in process.stdout:
        sys.stdout.write(line)
        qt = qt or line.startswith('********* Start testing of ')
        m = QT_CASE.match(line.rstrip('\n'))
        if not m or (m.group(3) in ('initTestCase', 'cleanupTestCase') and m.group(1) != 'SKIP'):
            continue
        case = f'{m.group(2)}::{m.group(3)}({m.group(4)})'
        if m.group(1) == 'PASS':
            passed += 1
        elif m.group(1) == 'SKIP':
            skips.append((case, m.group(5).strip()))
        elif m.group(1) in ('FAIL!', 'XPASS'):
            failed += 1
    code = process.wait()
    sys.stdout.flush()
    if not qt:
        return code  # a check of its own (no Qt Test program): it has no cases to count
    counted = verdict(passed, skips, failed, sys.stdout)
    if code != 0:
        return 1 if code == SKIPPED or code < 0 else code
    return counted


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit('usage: counted.py QT_TEST_PROGRAM [ARGUMENT...]')
    sys.exit(run_qt(sys.argv[1:]))
