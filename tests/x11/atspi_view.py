"""A screen reader's view of the game through AT-SPI (pyatspi, connected to the session bus that
DBUS_SESSION_BUS_ADDRESS names when it is first imported): the application, its buttons and
labels, and pressing a button. Works alike under X11 and Wayland."""
import os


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


def window(pyatspi, session, game, app, name):
    return session.wait_for(lambda: next((w for w in app if w is not None and w.name == name), None),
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
