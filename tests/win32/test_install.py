"""What a Windows user downloads (make windows-dist): the zip as it unpacks, and the installer run
under Wine as an administrator would run it unattended: installed, started from the Start
menu's target, closed, uninstalled, and nothing of it left."""
import email.utils
import hashlib
import os
import re
import subprocess
import sys
import time
import unittest
import zipfile

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_wine import Program, Wine, XSession  # noqa: E402

BUILD = os.environ.get('ZORVANKA_BUILD', '')
VERSION = os.environ.get('ZORVANKA_VERSION', '')
EXE = os.path.join(BUILD, 'app', 'zorvanka.exe')
NAME = f'zorvanka-{VERSION}'
ZIP = os.path.join(BUILD, f'{NAME}-win32.zip')
SETUP = os.path.join(BUILD, f'{NAME}-setup.exe')
TEXTS = ('LIBJPEG-TURBO.txt', 'LICENSE.txt', 'README.txt')
UNINSTALL_KEY = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvanka'
CHANGELOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'debian', 'changelog')


def changelog_time():
    """The date of debian/changelog's last entry (its first trailer line), in seconds since 1970."""
    with open(CHANGELOG) as f:
        trailer = next(line for line in f if line.startswith(' -- '))
    return email.utils.mktime_tz(email.utils.parsedate_tz(trailer.split('>', 1)[1].strip()))


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def files_under(folder):
    """Every file and folder below `folder`, as paths relative to it."""
    found = set()
    for parent, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


class Downloads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for path in (ZIP, SETUP):
            if not os.path.isfile(path):
                raise AssertionError(f'{path} is missing: make windows-dist writes it')

    def test_zip(self):
        """One folder with the shipped exe and the read-me and licences as Windows text (CRLF),
        entries in name order at one fixed time; the read-me says where the source is; SHA256SUMS
        holds both downloads."""
        with zipfile.ZipFile(ZIP) as archive:
            entries = archive.infolist()
            names = [e.filename for e in entries]
            self.assertEqual(names, [f'{NAME}/'] + [f'{NAME}/{n}' for n in sorted(TEXTS + ('zorvanka.exe',))])
            # A zip holds local times to two seconds; the build writes them in UTC.
            released = time.gmtime(changelog_time() // 2 * 2)[:6]
            wrong = [(e.filename, e.date_time) for e in entries if e.date_time != released]
            self.assertEqual(wrong, [], f'entries not at the changelog\'s date {released}')
            self.assertEqual(hashlib.sha256(archive.read(f'{NAME}/zorvanka.exe')).hexdigest(), digest(EXE),
                             'the zip\'s exe is not the one make windows built')
            for name in TEXTS:
                text = archive.read(f'{NAME}/{name}')
                self.assertEqual(text.count(b'\n'), text.count(b'\r\n'), f'{name} has line ends other than CRLF')
                self.assertGreater(text.count(b'\r\n'), 10, name)
            readme = archive.read(f'{NAME}/README.txt').decode('ascii')
            self.assertIn('https://zorvanka.org/', readme)
            self.assertIn(VERSION, readme)
            self.assertIn('based in part on the work of the Independent JPEG Group', readme)
            self.assertIn('GNU GENERAL PUBLIC LICENSE', archive.read(f'{NAME}/LICENSE.txt').decode('ascii'))
        with open(os.path.join(BUILD, 'SHA256SUMS')) as f:
            sums = dict(reversed(line.split()) for line in f)
        self.assertEqual(sums, {os.path.basename(SETUP): digest(SETUP), os.path.basename(ZIP): digest(ZIP)})

    def test_installer(self):
        """/S installs per machine into the 32-bit Program Files folder: the files, a Start-menu
        shortcut to the exe and the uninstall entry (name, version, publisher, icon, size,
        uninstall command); the installed exe runs from there and ends with 0 on Alt+F4; the
        uninstaller, run silently, takes away everything the installer brought."""
        session = XSession()
        self.addCleanup(session.close)
        wine = Wine(session)
        self.addCleanup(wine.close)
        drive = os.path.join(wine.prefix, 'drive_c')
        before = files_under(drive)

        wine.run(SETUP, '/S', timeout=180)
        program_files = wine.run('cmd', '/c', 'echo %ProgramFiles%').strip()
        folder = program_files + r'\Zorvanka'
        installed = wine.unix_path(folder)
        self.assertEqual(sorted(os.listdir(installed)), sorted(TEXTS + ('uninstall.exe', 'zorvanka.exe')), installed)
        self.assertEqual(digest(os.path.join(installed, 'zorvanka.exe')), digest(EXE))
        # The installer keeps the times its files were packed with: the changelog's date (the
        # uninstaller is written at install time).
        released = changelog_time()
        wrong = {n: time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(os.stat(os.path.join(installed, n)).st_mtime))
                 for n in TEXTS + ('zorvanka.exe',) if int(os.stat(os.path.join(installed, n)).st_mtime) != released}
        self.assertEqual(wrong, {}, f'installed files not at the changelog\'s date '
                                    f'{time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(released))} UTC')
        exe = folder + r'\zorvanka.exe'

        start_menu = wine.run('cmd', '/c', r'echo %ProgramData%\Microsoft\Windows\Start Menu\Programs').strip()
        shortcut = wine.unix_path(start_menu + r'\Zorvanka.lnk')
        self.assertTrue(os.path.isfile(shortcut), f'no shortcut {start_menu}\\Zorvanka.lnk')
        with open(shortcut, 'rb') as f:
            link = f.read()
        self.assertTrue(exe.encode('ascii') in link or exe.encode('utf-16-le') in link,
                        f'the shortcut does not lead to {exe}')

        entry = self.registry(wine)
        size_kb = sum(os.path.getsize(os.path.join(installed, n)) for n in os.listdir(installed)) // 1024
        self.assertEqual({k: v for k, v in entry.items() if k != 'EstimatedSize'}, {
            'DisplayName': 'Zorvanka', 'DisplayVersion': VERSION, 'Publisher': 'The Zorvanka developers',
            'DisplayIcon': exe + ',0', 'InstallLocation': folder, 'UninstallString': f'"{folder}\\uninstall.exe"',
            'QuietUninstallString': f'"{folder}\\uninstall.exe" /S', 'NoModify': '0x1', 'NoRepair': '0x1'})
        self.assertLessEqual(abs(int(entry['EstimatedSize'], 16) - size_kb), 8, f'EstimatedSize for {size_kb} KB')

        program = Program(wine, None, exe)
        self.addCleanup(program.close)
        self.assertEqual(program.state['form']['program'].lower(), exe.lower())
        session.x('xdotool', 'windowactivate', '--sync', program.window, check=False)
        program.key('alt+F4')
        program.wait_exit(0)

        # The uninstaller runs from a copy of itself outside the folder it takes away, so it is
        # waited for by its result.
        wine.run(entry['UninstallString'].strip('"'), '/S')
        session.wait_for(lambda: not os.path.exists(installed) and not os.path.exists(shortcut) and
                         self.registry(wine) is None,
                         lambda: f'left after uninstalling: folder {os.path.exists(installed)}, '
                                 f'shortcut {os.path.exists(shortcut)}, entry {self.registry(wine)}', timeout=60)
        # The uninstaller's copy of itself in the temporary folder goes at the next start of
        # Windows, as a file in use does.
        subprocess.run(['wineserver', '--wait'], env=wine.env, timeout=120)
        subprocess.run(['wineboot', '--restart'], env=wine.env, timeout=120, capture_output=True)
        subprocess.run(['wineserver', '--wait'], env=wine.env, timeout=120)
        left = sorted(files_under(drive) - before)
        self.assertEqual(left, [], 'files the installer or uninstaller left behind')

    @staticmethod
    def registry(wine):
        """The uninstall entry's values by name (as reg query writes them), or None."""
        done = subprocess.run(['wine', 'reg', 'query', UNINSTALL_KEY], env=wine.env, capture_output=True, text=True,
                              timeout=60)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.splitlines():
            m = re.match(r'\s+(\S+)\s+REG_\w+\s+(.*)$', line)
            if m:
                values[m.group(1)] = m.group(2).strip()
        return values


if __name__ == '__main__':
    unittest.main(verbosity=2)
