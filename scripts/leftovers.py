#!/usr/bin/python3
"""Fails if any process that a test or bench X session started is still running (each carries
the session's marker in its environment)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'tests', 'x11'))
from xsession import marked_processes  # noqa: E402

left = marked_processes()
for pid, command in left:
    print(f'still running: {pid} {command}', file=sys.stderr)
sys.exit(1 if left else 0)
