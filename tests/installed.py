"""What an installed tree must hold, for `make install` and the Debian package alike: the desktop
entry with exactly the keys a menu files it by, the icon theme's sizes, a software centre's
catalogue entry (appstreamcli compose) without a fault, and no path of the machine that built it
in any file.  installed.py ROOT PREFIX [BUILD-PATH...]  (prints each fault, fails if there is one)"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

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
    for size in ICON_SIZES:
        folder = f'share/icons/hicolor/{size}x{size}/apps'
        icon = os.path.join(base, folder, keys.get('Icon', '') + '.png')
        if not os.path.isfile(icon):
            faults.append(f'{ENTRY}: Icon={keys.get("Icon")!r} is no icon in {prefix}/{folder}')
            continue
        with open(icon, 'rb') as f:
            head = f.read(24)
        if head[:8] != b'\x89PNG\r\n\x1a\n' or head[16:24] != size.to_bytes(4, 'big') * 2:
            faults.append(f'{prefix}/{folder}/{os.path.basename(icon)} is no {size} x {size} PNG')
    return faults


# The icon theme's sizes installed: 32 for menus and task bars, 64 and more for software centres
# (their catalogue takes none below 64) and docks.
ICON_SIZES = (32, 64, 128, 256)


def catalogue_faults(root):
    """What stops a software centre's catalogue (appstreamcli compose over the tree at `root`)
    from holding the game with its icons, as sentences."""
    with tempfile.TemporaryDirectory(prefix='zorvanka-compose-') as out:
        run = subprocess.run(['appstreamcli', 'compose', '--no-color', '--origin', 'zorvanka', f'--result-root={out}',
                              f'--data-dir={out}/data', f'--icons-dir={out}/icons', f'--hints-dir={out}/hints', root],
                             capture_output=True, text=True)
        if run.returncode != 0:
            return [f'appstreamcli compose failed (exit {run.returncode}): {(run.stdout + run.stderr).strip()}']
        hints = os.path.join(out, 'hints', 'zorvanka.hints.yaml')
        faults = []
        if os.path.isfile(hints):
            # The report names each hint's tag; its table of tags gives each one's severity. Errors
            # and warnings are faults (a pedantic or informational hint is not).
            with open(hints, encoding='utf-8') as f:
                report = f.read()
            severity = dict(re.findall(r'^- Tag: (\S+)\n  Severity: (\S+)', report, re.M))
            faults += [f'appstreamcli compose: {severity.get(tag, "unknown")} {tag}'
                       for tag in re.findall(r'^\s+- tag: (\S+)', report, re.M)
                       if severity.get(tag, 'error') in ('error', 'warning', 'unknown')]
        with gzip.open(os.path.join(out, 'data', 'zorvanka.xml.gz'), 'rt', encoding='utf-8') as f:
            catalogue = f.read()
        ids = re.findall(r'<id>([^<]*)</id>', catalogue)
        if ids != ['org.zorvanka.Zorvanka']:
            faults.append(f'the catalogue holds {ids}, not the one component org.zorvanka.Zorvanka')
        for size in (64, 128):
            if f'<icon type="cached" width="{size}" height="{size}">org.zorvanka.Zorvanka.png</icon>' not in catalogue or \
                    not os.path.isfile(os.path.join(out, 'icons', f'{size}x{size}', 'org.zorvanka.Zorvanka.png')):
                faults.append(f'the catalogue has no {size} x {size} icon')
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
    faults = entry_faults(root, prefix) + catalogue_faults(root) + build_path_faults(root, paths)
    for fault in faults:
        print(f'installed: {fault}', file=sys.stderr)
    sys.exit(1 if faults else 0)
