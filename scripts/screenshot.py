#!/usr/bin/python3
"""Writes docs/screenshot.png: the game as it opens at midnight UTC, in a private Xvfb with openbox."""
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, 'tests', 'x11'))
from xsession import Game, XSession  # noqa: E402

binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'build', 'app', 'zorvanka')
out = os.path.join(root, 'docs', 'screenshot.png')
session = XSession()
try:
    game = Game(session, binary, '2026-12-24 00:00:00.000')
    try:
        frame = session.x('xwininfo', '-id', game.window, '-children').split('Parent window id: ')[1].split()[0]
        subprocess.run(['import', '-window', frame, out], env=session.env, check=True)
    finally:
        game.close()
finally:
    session.close()
print(out)
