#!/usr/bin/python3
"""What the last CTest run in each build folder named did not run: every suite that skipped a case
(CTest counts it as skipped, or as failed where a case failed or every case was skipped), with
each case it skipped and why (the "SKIPPED <case>: <reason>" lines of tests/counted.py), and the
totals.

usage: skips.py BUILD...   (a folder without a CTest log is said to have none)"""
import os
import re
import sys

# One test's entry in Testing/Temporary/LastTest.log: its name, its output, and its end.
ENTRY = re.compile(r'^\d+/\d+ Test: (?P<name>.+?)\n.*?^Output:\n-+\n(?P<output>.*?)^<end of output>\n'
                   r'.*?^-+\n(?P<status>[^\n]*)\n', re.S | re.M)
SKIP = re.compile(r'^SKIPPED (.+)$', re.M)
COUNTS = re.compile(r'^counted: (\d+ passed, \d+ skipped, \d+ failed)$', re.M)


def entries(log):
    """(suite, status line, [skipped case and reason], its counts or None) of each test in a CTest
    log's text."""
    return [(m['name'], m['status'].strip(), SKIP.findall(m['output']), (COUNTS.findall(m['output']) or [None])[-1])
            for m in ENTRY.finditer(log)]


def summary(builds):
    """The report's lines for the build folders `builds`. (CTest's log says "Test Passed." of a
    suite it counted as skipped: a suite that skipped a case and did not fail is one.)"""
    lines, suites, failed, cases = [], 0, 0, 0
    for build in builds:
        path = os.path.join(build, 'Testing', 'Temporary', 'LastTest.log')
        if not os.path.exists(path):
            lines.append(f'{build}: no CTest log')
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            found = entries(f.read())
        for suite, status, skipped, counts in found:
            if not skipped:
                continue
            state = 'failed' if 'Failed' in status else 'skipped'
            suites += 1
            failed += state == 'failed'
            cases += len(skipped)
            lines.append(f'{build}: {suite} ({state}): {counts or str(len(skipped)) + " skipped"}')
            lines += [f'    {case}' for case in skipped]
    lines.append(f'skips: {cases} cases skipped in {suites} suites' + (f' ({failed} of them failed)' if failed else ''))
    return lines


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit('usage: skips.py BUILD...')
    print('\n'.join(summary(sys.argv[1:])))
