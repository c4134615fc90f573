"""A screen reader's view of the game through AT-SPI (pyatspi, connected to the session bus that
DBUS_SESSION_BUS_ADDRESS names when it is first imported): the application, its buttons and
labels, the board its tiles show, and pressing a button. Works alike under X11 and Wayland."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import deals  # noqa: E402


def connect(address):
    """Imports pyatspi on the bus at `address` and returns it."""
    os.environ['DBUS_SESSION_BUS_ADDRESS'] = address
    import pyatspi
    return pyatspi


def connect_session(session):
    """pyatspi on `session`'s bus, with the accessibility bus and its registry started now, before
    any program looks for them."""
    pyatspi = connect(session.bus_address)
    session.wait_for(lambda: pyatspi.Registry.getDesktop(0).childCount >= 0, 'no accessibility registry', timeout=60)
    return pyatspi


def application(pyatspi, session, game):
    """The game's application node on the accessibility bus, found by its process."""
    def find():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == game.process.pid:
                return app
        return None
    return session.wait_for(find, lambda: game.explain('the game never appeared on the accessibility bus'), timeout=20)


def find_window(app, name):
    """`app`'s window titled `name`, or None."""
    return next((w for w in app if w is not None and w.name == name), None)


def window(pyatspi, session, game, app, name):
    """`app`'s window titled `name`, once it is there."""
    return session.wait_for(lambda: find_window(app, name),
                            lambda: game.explain(f'no window "{name}" on the accessibility bus'))


def nodes(pyatspi, node, role):
    found = []
    for child in node:
        if child is None:
            continue
        if child.getRole() == role:
            found.append(child)
        found += nodes(pyatspi, child, role)
    return found


def showing_buttons(pyatspi, node):
    return [b for b in nodes(pyatspi, node, pyatspi.ROLE_PUSH_BUTTON) if b.getState().contains(pyatspi.STATE_SHOWING)]


def press(node):
    action = node.queryAction()
    action.doAction(next(i for i in range(action.nActions) if action.getName(i).lower() in ('press', 'click')))


def labels(pyatspi, node):
    """The texts of the labels under `node`."""
    return [label.name for label in nodes(pyatspi, node, pyatspi.ROLE_LABEL)]


def tile(pyatspi, window, name):
    """The showing push button named `name` (a tile's number, or a dialog's button)."""
    found = [b for b in showing_buttons(pyatspi, window) if b.name == name]
    if len(found) != 1:
        raise AssertionError(f'{len(found)} showing buttons named {name!r}, not one')
    return found[0]


def board(pyatspi, window):
    """The board that `window`'s tiles show, as deals.board() writes it: each showing tile in the
    cell its place in the client area (the tiles' parent) says."""
    tiles, origin = [], None
    for button in showing_buttons(pyatspi, window):
        box = button.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        tiles.append((box.x, box.y, button.name))
        if origin is None and button.parent is not None:
            client = button.parent.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            origin = (client.x, client.y + deals.GRID_TOP)
    return deals.board(tiles, origin or (0, deals.GRID_TOP))


def dialog(pyatspi, app):
    """`app`'s win dialog as scenarios.Player.dialog() gives it, or None while none is open: its
    title, its lines, its buttons from left to right and the one that has the focus."""
    found = find_window(app, 'Zorvanka')
    if found is None:
        return None
    buttons = sorted(showing_buttons(pyatspi, found), key=lambda b: b.queryComponent().getExtents(pyatspi.WINDOW_COORDS).x)
    focused = [b.name for b in buttons if b.getState().contains(pyatspi.STATE_FOCUSED)]
    return {'title': found.name, 'lines': tuple(line for label in labels(pyatspi, found) for line in label.split('\n')),
            'buttons': [b.name for b in buttons], 'focused': focused[0] if len(focused) == 1 else focused}
