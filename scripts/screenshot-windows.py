#!/usr/bin/python3
"""make screenshot-windows: docs/windows-wine.png, the Windows program as it opens at midnight
UTC under Wine, in a private Xvfb with openbox (the frame is openbox's)."""
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'build-windows')
os.environ['ZORVANKA_EXE'] = os.path.join(build, 'app', 'zorvanka-test-clock.exe')
os.environ['ZORVANKA_INSPECT'] = os.path.join(build, 'tests', 'win32', 'zorvanka-inspect.exe')
sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.join(root, 'tests', 'win32'))
from test_wine import MIDNIGHT, Program, Wine, XSession  # noqa: E402

out = os.path.join(root, 'docs', 'windows-wine.png')
session = XSession()
try:
    wine = Wine(session)
    try:
        program = Program(wine, MIDNIGHT)
        try:
            frame = session.frame_of(program.window)
            subprocess.run(['import', '-window', frame, out], env=session.env, check=True)
        finally:
            program.close()
    finally:
        wine.close()
finally:
    session.close()
print(out)
