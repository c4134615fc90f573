"""What an installed tree must hold, for `make install` and the Debian package alike: the desktop
entry with exactly the keys a menu files it by, and no path of the machine that built it in any
file.  installed.py ROOT PREFIX [BUILD-PATH...]  (prints each fault, fails if there is one)"""
import gzip
import os
import sys

ENTRY = 'share/applications/org.zorvanka.Zorvanka.desktop'
# The menu files the game under Games (Game, with LogicGame as its kind), starts it by the name it
# is installed as, finds its icon and its window by these, and searches it by these words.
ENTRY_KEYS = {
    'Type': 'Application',
    'Name': 'Zorvanka',
    'GenericName': 'Fifteen Puzzle',
    'Comment': 'Slide the fifteen tiles into order and uncover the picture beneath',
    'Exec': 'zorvanka',
    'Icon': 'org.zorvanka.Zorvanka',
    'Terminal': 'false',
    'Categories': 'Game;LogicGame;',
    'Keywords': 'puzzle;fifteen;sliding;tiles;',
    'StartupWMClass': 'zorvanka',
}


def desktop_entry(path):
    """The keys of the [Desktop Entry] group of the file at `path`, as a dict."""
    keys, group = {}, None
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('['):
                group = line
            elif group == '[Desktop Entry]' and '=' in line and not line.startswith('#'):
                key, value = line.split('=', 1)
                keys[key.strip()] = value.strip()
    return keys


def entry_faults(root, prefix):
    """What is wrong with the desktop entry installed under root/prefix, as sentences."""
    base = os.path.join(root, prefix.lstrip('/'))
    path = os.path.join(base, ENTRY)
    if not os.path.isfile(path):
        return [f'no desktop entry {prefix}/{ENTRY}']
    keys = desktop_entry(path)
    faults = [f'{ENTRY}: {key}={keys[key]!r}, expected {key}={value!r}' if key in keys else f'{ENTRY}: no {key} (expected {value!r})'
              for key, value in ENTRY_KEYS.items() if keys.get(key) != value]
    faults += [f'{ENTRY}: an unexpected key {key}={value!r}' for key, value in keys.items() if key not in ENTRY_KEYS]
    programs = [os.path.join(base, folder, keys.get('Exec', '')) for folder in ('bin', 'games')]
    if not any(os.path.isfile(p) and os.access(p, os.X_OK) for p in programs):
        faults.append(f'{ENTRY}: Exec={keys.get("Exec")!r} is no program in {prefix}/bin or {prefix}/games')
    icon = os.path.join(base, 'share/icons/hicolor/32x32/apps', keys.get('Icon', '') + '.png')
    if not os.path.isfile(icon):
        faults.append(f'{ENTRY}: Icon={keys.get("Icon")!r} is no icon in {prefix}/share/icons/hicolor/32x32/apps')
    return faults


def build_path_faults(root, paths):
    """The files under `root` (a gzip file read unpacked) that hold one of `paths` (the build's
    folders on the machine that built it), as sentences."""
    needles = sorted({os.fsencode(p.rstrip('/')) for path in paths for p in (path, os.path.realpath(path))}, key=len)
    faults = []
    for parent, _, files in os.walk(root):
        for name in sorted(files):
            path = os.path.join(parent, name)
            if os.path.islink(path):
                continue
            with open(path, 'rb') as f:
                data = f.read()
            if name.endswith('.gz'):
                data = gzip.decompress(data)
            found = [n.decode() for n in needles if n in data]
            if found:
                at = data.index(os.fsencode(found[0]))
                context = data[max(0, at - 40):at + len(found[0]) + 40].decode(errors='replace')
                faults.append(f'{os.path.relpath(path, root)} holds the build path {found[0]} '
                              f'({data.count(os.fsencode(found[0]))} times; e.g. {context!r})')
    return faults


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit('usage: installed.py ROOT PREFIX [BUILD-PATH...]')
    root, prefix, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    faults = entry_faults(root, prefix) + build_path_faults(root, paths)
    for fault in faults:
        print(f'installed: {fault}', file=sys.stderr)
    sys.exit(1 if faults else 0)
