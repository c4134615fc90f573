#!/usr/bin/python3
"""Fails if any process that a test or bench X session started is still running (each carries
the session's marker in its environment). A run that names itself in ZORVANKA_TEST_RUN (as
.ci/run does) counts only its own, so that another run on the same machine does not fail it;
without it, every session's process counts."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'tests', 'x11'))
from xsession import RUN, marked_processes  # noqa: E402

run = os.environ.get(RUN) or None
left = marked_processes(run=run)
for pid, command in left:
    print(f'still running{" in run " + run if run else ""}: {pid} {command}', file=sys.stderr)
sys.exit(1 if left else 0)
