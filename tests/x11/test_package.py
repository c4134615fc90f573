"""The Debian package: what it holds, and its binary, unpacked with dpkg-deb -x (nothing installed),
started once in a private X session and ended from its menu."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..'))
import installed  # noqa: E402
from xsession import Game, XSession  # noqa: E402

DEB = os.environ['ZORVANKA_DEB']
# The folders the package was built in (scripts/build-deb.sh's, the tree's copy among them) and
# the source tree it was copied from.
BUILT_IN = [os.path.dirname(os.path.abspath(DEB)), os.path.join(os.path.dirname(__file__), '..', '..')]


class Package(unittest.TestCase):
    def test_contents(self):
        """The binary in /usr/games, the desktop entry, the icon, the AppStream metadata, the man page and the copyright."""
        listing = subprocess.run(['dpkg-deb', '-c', DEB], capture_output=True, text=True, check=True).stdout
        files = {line.split()[-1].lstrip('.') for line in listing.splitlines()}
        for path in ('/usr/games/zorvanka', '/usr/share/applications/org.zorvanka.Zorvanka.desktop',
                     *(f'/usr/share/icons/hicolor/{size}x{size}/apps/org.zorvanka.Zorvanka.png' for size in installed.ICON_SIZES),
                     '/usr/share/metainfo/org.zorvanka.Zorvanka.metainfo.xml', '/usr/share/man/man6/zorvanka.6.gz',
                     '/usr/share/doc/zorvanka/copyright'):
            self.assertIn(path, files)
        self.assertIn('-rwxr-xr-x', next(line for line in listing.splitlines() if line.endswith('/usr/games/zorvanka')))
        fields = subprocess.run(['dpkg-deb', '-f', DEB, 'Package', 'Version', 'Architecture', 'Section', 'Depends'],
                                capture_output=True, text=True, check=True).stdout
        self.assertIn('Version: 1.0.0.1-1', fields)
        self.assertIn('Section: games', fields)
        self.assertIn('qt6-wayland', fields)
        # The font compiled into the program, at the version it was built with (the machine's).
        font = subprocess.run(['dpkg-query', '-W', '-f', '${Version}', 'fonts-liberation'],
                              capture_output=True, text=True, check=True).stdout
        built_using = subprocess.run(['dpkg-deb', '-f', DEB, 'Built-Using'], capture_output=True, text=True, check=True).stdout
        self.assertEqual(built_using.strip(), f'fonts-liberation (= {font})')

    def test_watch_finds_the_release(self):
        """debian/watch's pattern takes the name of the source archive a release publishes and
        gives its version (the changelog's, without the Debian revision)."""
        import re
        root = os.path.join(os.path.dirname(__file__), '..', '..')
        version = subprocess.run(['dpkg-parsechangelog', '-l', os.path.join(root, 'debian', 'changelog'), '-S', 'Version'],
                                 capture_output=True, text=True, check=True).stdout.strip()
        upstream = version.rsplit('-', 1)[0]
        with open(os.path.join(root, 'debian', 'watch'), encoding='utf-8') as f:
            lines = [line.split() for line in f if line.strip() and not line.startswith('#')]
        self.assertEqual(lines[0], ['version=4'])
        self.assertEqual(len(lines), 2, 'one place to look')
        found = re.fullmatch(lines[1][-1], f'zorvanka-{upstream}.tar.xz')
        self.assertTrue(found and found.group(1) == upstream, f'{lines[1][-1]} on zorvanka-{upstream}.tar.xz')

    def test_installed_files(self):
        """The desktop entry's keys exactly, the icons, a software centre's catalogue entry, and no
        file of the package holds a path of the folders it was built in."""
        root = tempfile.mkdtemp(prefix='zorvanka-deb-')
        self.addCleanup(subprocess.run, ['rm', '-rf', root], check=True)
        subprocess.run(['dpkg-deb', '-x', DEB, root], check=True)
        faults = installed.entry_faults(root, '/usr') + installed.catalogue_faults(root) + \
            installed.build_path_faults(root, BUILT_IN)
        self.assertEqual(faults, [], 'the package')

    def test_packaged_binary_runs(self):
        """The packaged binary opens its window "Zorvanka." and ends with 0 from "Exit"."""
        root = tempfile.mkdtemp(prefix='zorvanka-deb-')
        subprocess.run(['dpkg-deb', '-x', DEB, root], check=True)
        session = XSession()
        self.addCleanup(session.close)
        game = Game(session, os.path.join(root, 'usr', 'games', 'zorvanka'))
        self.addCleanup(game.close)
        game.choose('Exit', game.menu_height())
        game.wait_exit(0)
        subprocess.run(['rm', '-rf', root], check=True)


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
