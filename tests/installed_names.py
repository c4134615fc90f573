#!/usr/bin/python3
"""Every file that an installed metadata file names is installed beside it: under ROOT (a package's
unpacked tree or an installation's DESTDIR), each AppStream file's launchable desktop entry, its
binary, its own name (its id), any local or stock icon it names, and each desktop entry's program
(Exec, TryExec) and icon (Icon, in the hicolor theme).
  installed_names.py ROOT
Prints what each names and where it was found; exits 1 naming what is missing."""
import glob
import os
import sys
import xml.etree.ElementTree as tree

from installed import desktop_entry  # the [Desktop Entry] group's keys

# Where a desktop finds a program by its bare name (Debian's games are in /usr/games).
PROGRAM_DIRS = ('usr/bin', 'usr/games', 'usr/local/bin', 'usr/local/games')
ICON_SUFFIXES = ('.png', '.svg', '.xpm')


def program(root, name):
    paths = [os.path.join(root, d, name) for d in PROGRAM_DIRS] if '/' not in name else [root + name]
    return [p for p in paths if os.path.isfile(p) and os.access(p, os.X_OK)]


def hicolor_icon(root, name):
    return sorted(p for s in ICON_SUFFIXES for p in glob.glob(os.path.join(root, 'usr/share/icons/hicolor/*/apps',
                                                                           name + s)))


def check(root):
    """(what names what, found paths) for every name; a name with no found path is missing."""
    named = []
    metainfos = sorted(glob.glob(os.path.join(root, 'usr/share/metainfo/*.xml')))
    desktops = sorted(glob.glob(os.path.join(root, 'usr/share/applications/*.desktop')))
    if not metainfos and not desktops:
        named.append(('the installation: an AppStream file or a desktop entry', []))
    for path in metainfos:
        where = os.path.relpath(path, root)
        component = tree.parse(path).getroot()
        ident = component.findtext('id', '').strip()
        named.append((f'{where}: its id {ident} (the file name)',
                      [path] if os.path.basename(path) in (ident + '.metainfo.xml', ident + '.appdata.xml') else []))
        for launchable in component.iter('launchable'):
            if launchable.get('type') == 'desktop-id':
                entry = os.path.join(root, 'usr/share/applications', launchable.text.strip())
                named.append((f'{where}: launchable {launchable.text.strip()}', [entry] if os.path.isfile(entry) else []))
        for binary in component.iter('binary'):
            named.append((f'{where}: binary {binary.text.strip()}', program(root, binary.text.strip())))
        for icon in component.iter('icon'):
            kind, value = icon.get('type'), (icon.text or '').strip()
            if kind == 'stock':
                named.append((f'{where}: stock icon {value}', hicolor_icon(root, value)))
            elif kind == 'local':
                named.append((f'{where}: local icon {value}', [root + value] if os.path.isfile(root + value) else []))
    for path in desktops:
        where = os.path.relpath(path, root)
        keys = desktop_entry(path)
        for key in ('Exec', 'TryExec'):
            if key in keys:
                name = keys[key].split()[0]
                named.append((f'{where}: {key} {name}', program(root, name)))
        if 'Icon' in keys:
            icon = keys['Icon']
            found = [root + icon] if icon.startswith('/') and os.path.isfile(root + icon) else hicolor_icon(root, icon)
            named.append((f'{where}: Icon {icon}', found))
    return named


def main():
    root = sys.argv[1].rstrip('/')
    missing = []
    for what, found in check(root):
        print(f'{what}: ' + (', '.join(os.path.relpath(p, root) for p in found) if found else 'MISSING'))
        if not found:
            missing.append(what)
    if missing:
        sys.exit('installed_names: not installed: ' + '; '.join(missing))


if __name__ == '__main__':
    main()
