#!/usr/bin/python3
"""make screenshot: the game in a private Xvfb with openbox, as it opens at midnight UTC
(docs/screenshot.png, at 96 pixels per inch), and the gallery at the desktop scales 125 % and
150 % (Xft.dpi 120 and 144): the window as it opens, with the menu "Game" open, and the win dialog
over the whole picture (docs/scale-PPI-window.png, -menu.png, -dialog.png)."""
import os
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, 'tests', 'x11'))
from xsession import CLIENT_HEIGHT, MIDNIGHT, SOLVED_DEAL, Game, XSession, cell_centre, scaled  # noqa: E402

binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'build', 'app', 'zorvanka')
docs = os.path.join(root, 'docs')


def shoot_root(session, out, x, y, width, height):
    """The part of the screen at (x, y), so that menus and dialogs over the window are in it."""
    subprocess.run(['import', '-window', 'root', '-crop', f'{width}x{height}+{x}+{y}', '+repage', out],
                   env=session.env, check=True)
    print(out)


def geometry(session, window):
    info = session.x('xwininfo', '-id', window)
    get = lambda key: int(info.split(key + ':')[1].split()[0])
    return get('Absolute upper-left X'), get('Absolute upper-left Y'), get('Width'), get('Height')


def gallery(ppi):
    # At 96 the session is left as it comes (no X resources), as the tests see it.
    session = XSession(resources=f'Xft.dpi: {ppi}\n' if ppi != 96 else None)
    try:
        scale = ({96: 13, 120: 16, 144: 19}[ppi], 13)
        game = Game(session, binary, MIDNIGHT)
        try:
            frame = session.frame_of(game.window)
            if ppi == 96:
                out = os.path.join(docs, 'screenshot.png')
                subprocess.run(['import', '-window', frame, out], env=session.env, check=True)
                print(out)
                return
            fx, fy, fw, fh = geometry(session, frame)
            shoot_root(session, os.path.join(docs, f'scale-{ppi}-window.png'), fx, fy, fw, fh)
            menu = game.menu_height(client_height=scaled(CLIENT_HEIGHT, scale))
            game.click(20, menu // 2)
            time.sleep(0.5)
            shoot_root(session, os.path.join(docs, f'scale-{ppi}-menu.png'), fx, fy, fw, fh // 2)
            game.key('Escape')
        finally:
            game.close()
        game = Game(session, binary, SOLVED_DEAL)
        try:
            frame = session.frame_of(game.window)
            fx, fy, fw, fh = geometry(session, frame)
            menu = game.menu_height(client_height=scaled(CLIENT_HEIGHT, scale))
            x, y = cell_centre(0, scale)
            game.click(x, menu + y)
            time.sleep(1.0)
            # The dialog is centred on the 1920 x 1200 screen: take the window and the screen's middle.
            left, top = min(fx, 760), min(fy, 400)
            shoot_root(session, os.path.join(docs, f'scale-{ppi}-dialog.png'), left, top,
                       max(fx + fw, 1160) - left, max(fy + fh, 800) - top)
        finally:
            game.close()
    finally:
        session.close()


for ppi in [int(a) for a in sys.argv[2:]] or (96, 120, 144):
    gallery(ppi)
