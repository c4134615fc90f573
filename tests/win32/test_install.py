"""What a Windows user downloads (make windows-dist): the zip as it unpacks, and the installer run
under Wine unattended, for every user and for the current user only: installed, started from the
Start menu's target, closed, uninstalled, and nothing of it left; and run by hand, page by page,
in English and in Russian, as Windows' language chooses, and in English under a language it lacks
(German)."""
import email.utils
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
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
TEXTS = ('LIBJPEG-TURBO.txt', 'LICENSE.txt', 'MINGW-W64.txt', 'README.txt')
UNINSTALL_KEY = r'Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvanka'
# Each way to install, silently: its switches; the folders it installs into and whose Start menu
# (as cmd expands them), and the registry root of the entry.
MODES = {
    'AllUsers': {'switches': ('/S',), 'programs': '%ProgramFiles%',
                 'start_menu': r'%ProgramData%\Microsoft\Windows\Start Menu\Programs', 'root': 'HKLM'},
    'CurrentUser': {'switches': ('/S', '/CurrentUser'), 'programs': r'%LOCALAPPDATA%\Programs',
                    'start_menu': r'%APPDATA%\Microsoft\Windows\Start Menu\Programs', 'root': 'HKCU'},
}
INSPECT = os.environ.get('ZORVANKA_INSPECT', '')
SOURCE = f'{NAME}.tar.xz'

# What the installer and the uninstaller say, page by page, in each of their languages, with the
# Unix locale that makes it Windows' language under Wine.
LANGUAGES = {
    'English': {
        'locale': 'en_US.UTF-8',
        'caption': f'Zorvanka {VERSION} Setup',
        'mode_heading': 'Choose Users', 'current_user': 'Install just for me',
        'mode': 'CurrentUser',
        'folder_heading': 'Choose Install Location',
        'folder_text': 'Setup will install Zorvanka in the following folder. To install in a different folder, click '
                       'Browse and select another folder. Click Install to start the installation.\r\n\r\n'
                       'Zorvanka is free software under the GNU General Public License, version 2 or later. '
                       f'Its source is the archive {SOURCE}, published beside this installer.',
        'install': '&Install', 'cancel': 'Cancel',
        'installed_heading': 'Installation Complete', 'close': '&Close',
        'comments': f'The fifteen puzzle over a picture. Its source is the archive {SOURCE}, published beside the '
                    'installer.',
        'uninstall_caption': 'Zorvanka Uninstall', 'uninstall_heading': 'Uninstall Zorvanka',
        'uninstall': '&Uninstall', 'uninstalled_heading': 'Uninstallation Complete',
    },
    'Russian': {
        'locale': 'ru_RU.UTF-8',
        'caption': f'Установка Zorvanka {VERSION}',
        'mode_heading': 'Режим установки', 'current_user': 'Установить только для текущего пользователя',
        'mode': 'AllUsers',
        'folder_heading': 'Выбор папки установки',
        'folder_text': 'Программа установит Zorvanka в указанную папку. Чтобы установить приложение в другую папку, '
                       'нажмите кнопку "Обзор" и укажите ее. Нажмите кнопку "Установить", чтобы установить '
                       'программу.\r\n\r\nZorvanka — свободная программа, распространяемая на условиях GNU General '
                       'Public License версии 2 или более поздней. Её исходный код — архив '
                       f'{SOURCE}, опубликованный там же, где и эта программа установки.',
        'install': '&Установить', 'cancel': 'Отмена',
        'installed_heading': 'Установка завершена', 'close': '&Закрыть',
        'comments': f'Пятнашки на картинке. Исходный код — архив {SOURCE}, опубликованный там же, где и программа '
                    'установки.',
        'uninstall_caption': 'Удаление Zorvanka', 'uninstall_heading': 'Удаление Zorvanka',
        'uninstall': 'Уд&алить', 'uninstalled_heading': 'Удаление завершено',
    },
}
# A language the installer lacks: it speaks its first language, English (and installs for every user).
LANGUAGES['German, which the installer lacks'] = dict(LANGUAGES['English'], locale='de_DE.UTF-8', mode='AllUsers')
CHANGELOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'debian', 'changelog')


def changelog_time():
    """The date of debian/changelog's last entry (its first trailer line), in seconds since 1970."""
    with open(CHANGELOG) as f:
        trailer = next(line for line in f if line.startswith(' -- '))
    return email.utils.mktime_tz(email.utils.parsedate_tz(trailer.split('>', 1)[1].strip()))


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def ntpath_of(path):
    """A path below drive_c as Windows names it after C:\\ (the end of the name that
    PendingFileRenameOperations holds as \\??\\C:\\...)."""
    return path.replace('/', '\\')


def pending_renames(prefix):
    """The names in PendingFileRenameOperations as the prefix's system.reg holds them (REG_MULTI_SZ,
    which Wine writes as str(7):"...", its strings ended by \\0), empty where there is none."""
    with open(os.path.join(prefix, 'system.reg'), encoding='utf-8', errors='replace') as f:
        text = f.read()
    m = re.search(r'^"PendingFileRenameOperations"=str\(7\):"((?:[^"\\]|\\.)*)"', text, re.M)
    if not m:
        return []
    value = re.sub(r'\\(.)', lambda e: '\0' if e.group(1) == '0' else e.group(1), m.group(1))
    return [n for n in value.split('\0') if n]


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
            # Where the source is, by the names of the files published beside the download.
            words = ' '.join(readme.split())
            self.assertIn(f'The source of this version is the archive {SOURCE}, published beside this download', words)
            self.assertRegex(words, r'libjpeg-turbo_[0-9][^ ]*\.dsc and the files it names')
            self.assertNotIn('://', words, 'the read-me sends its reader to an address, which a copy cannot keep true')
            self.assertIn('based in part on the work of the Independent JPEG Group', readme)
            self.assertIn('GNU GENERAL PUBLIC LICENSE', archive.read(f'{NAME}/LICENSE.txt').decode('ascii'))
        with open(os.path.join(BUILD, 'SHA256SUMS')) as f:
            sums = dict(reversed(line.split()) for line in f)
        self.assertEqual(sums, {os.path.basename(SETUP): digest(SETUP), os.path.basename(ZIP): digest(ZIP)})

    def test_installer(self):
        """Silently, for every user (/S alone) and for the current user only (/S /CurrentUser):
        the files in that mode's programs folder, a shortcut to the exe in that mode's Start menu
        and the uninstall entry under its root (name, version, publisher, icon, size, uninstall
        commands that name the mode), and nothing under the other's; the installed exe runs from
        there and ends with 0 on Alt+F4; the uninstaller, run silently by the entry's quiet
        command, takes away everything the installer brought."""
        for mode in MODES:
            with self.subTest(mode=mode):
                self.silently(mode)

    def silently(self, mode):
        said = MODES[mode]
        session = XSession()
        self.addCleanup(session.close)
        # Windows in English, whatever the locale the tests run in.
        wine = Wine(session, extra_env={'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8'})
        self.addCleanup(wine.close)
        drive = os.path.join(wine.prefix, 'drive_c')
        before = files_under(drive)

        wine.run(SETUP, *said['switches'], timeout=180)
        folder = wine.run('cmd', '/c', f'echo {said["programs"]}').strip() + r'\Zorvanka'
        installed = wine.unix_path(folder)
        self.assertTrue(os.path.isdir(installed), f'nothing installed in {folder}')
        self.assertEqual(sorted(os.listdir(installed)), sorted(TEXTS + ('uninstall.exe', 'zorvanka.exe')), installed)
        self.assertEqual(digest(os.path.join(installed, 'zorvanka.exe')), digest(EXE))
        with zipfile.ZipFile(ZIP) as archive:
            for name in TEXTS:  # the read-me, the licence and the notices as the zip has them
                self.assertEqual(digest(os.path.join(installed, name)),
                                 hashlib.sha256(archive.read(f'{NAME}/{name}')).hexdigest(), name)
        # The installer keeps the times its files were packed with: the changelog's date (the
        # uninstaller is written at install time).
        released = changelog_time()
        wrong = {n: time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(os.stat(os.path.join(installed, n)).st_mtime))
                 for n in TEXTS + ('zorvanka.exe',) if int(os.stat(os.path.join(installed, n)).st_mtime) != released}
        self.assertEqual(wrong, {}, f'installed files not at the changelog\'s date '
                                    f'{time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(released))} UTC')
        exe = folder + r'\zorvanka.exe'

        start_menu = wine.run('cmd', '/c', f'echo {said["start_menu"]}').strip()
        shortcut = wine.unix_path(start_menu + r'\Zorvanka.lnk')
        self.assertTrue(os.path.isfile(shortcut), f'no shortcut {start_menu}\\Zorvanka.lnk')
        with open(shortcut, 'rb') as f:
            link = f.read()
        self.assertTrue(exe.encode('ascii') in link or exe.encode('utf-16-le') in link,
                        f'the shortcut does not lead to {exe}')

        for root in {m['root'] for m in MODES.values()} - {said['root']}:
            self.assertIsNone(self.registry(wine, root), f'an entry under {root} too')
        if mode == 'CurrentUser':
            # Nothing that needs administrator rights: no file outside the users' own folders.
            users = 'users' + os.sep
            shared = sorted(p for p in files_under(drive) - before if not p.startswith(users))
            self.assertEqual(shared, [], 'files outside the user\'s own folders')
        entry = self.registry(wine, said['root'])
        self.assertIsNotNone(entry, f'no uninstall entry under {said["root"]}')
        size_kb = sum(os.path.getsize(os.path.join(installed, n)) for n in os.listdir(installed)) // 1024
        self.assertEqual({k: v for k, v in entry.items() if k != 'EstimatedSize'}, {
            'DisplayName': 'Zorvanka', 'DisplayVersion': VERSION, 'Publisher': 'The Zorvanka developers',
            'DisplayIcon': exe + ',0', 'InstallLocation': folder,
            'UninstallString': f'"{folder}\\uninstall.exe" /{mode}',
            'QuietUninstallString': f'"{folder}\\uninstall.exe" /{mode} /S', 'NoModify': '0x1', 'NoRepair': '0x1',
            'URLInfoAbout': f'{folder}\\README.txt', 'HelpLink': f'{folder}\\README.txt',
            'Readme': f'{folder}\\README.txt', 'Comments': LANGUAGES['English']['comments']})
        self.assertLessEqual(abs(int(entry['EstimatedSize'], 16) - size_kb), 8, f'EstimatedSize for {size_kb} KB')

        program = Program(wine, None, exe)
        self.addCleanup(program.close)
        self.assertEqual(program.state['form']['program'].lower(), exe.lower())
        session.x('xdotool', 'windowactivate', '--sync', program.window, check=False)
        program.key('alt+F4')
        program.wait_exit(0)

        # The uninstaller runs from a copy of itself outside the folder it takes away, so it is
        # waited for by its result.
        uninstaller, switches = re.fullmatch(r'"([^"]+)" (.*)', entry['QuietUninstallString']).groups()
        wine.run(uninstaller, *switches.split())
        session.wait_for(lambda: not os.path.exists(installed) and not os.path.exists(shortcut) and
                         self.registry(wine, said['root']) is None,
                         lambda: f'left after uninstalling: folder {os.path.exists(installed)}, '
                                 f'shortcut {os.path.exists(shortcut)}, entry {self.registry(wine, said["root"])}',
                         timeout=60)
        # The uninstaller's copy of itself in the temporary folder (~nsuN.tmp\Un.exe) stays, in use
        # while it runs, and is put in PendingFileRenameOperations, to go at the next start of
        # Windows (here, of the prefix) with its folder: as on Windows, so under Wine.
        subprocess.run(['wineserver', '--wait'], env=wine.env, timeout=120)
        waiting = sorted(files_under(drive) - before)
        self.assertTrue(waiting and all(re.search(r'/Temp/~nsu[^/]*\.tmp(/Un[^/]*\.exe)?$', p) for p in waiting),
                        f'left before the restart, other than the uninstaller\'s copy: {waiting}')
        # Read from the prefix's saved registry: the next program started in the prefix would
        # start it again, and carry the renames out first.
        pending = pending_renames(wine.prefix)
        copy = next(p for p in waiting if p.endswith('.exe'))
        self.assertTrue(any(p.lower().endswith(ntpath_of(copy).lower()) for p in pending),
                        f'the copy {copy} is not to go at the next start: PendingFileRenameOperations {pending}')
        subprocess.run(['wineboot', '--restart'], env=wine.env, timeout=120, capture_output=True)
        subprocess.run(['wineserver', '--wait'], env=wine.env, timeout=120)
        left = sorted(files_under(drive) - before)
        self.assertEqual(left, [], 'files the installer or uninstaller left behind')

    def test_installer_by_hand(self):
        """Run by hand in Windows in English and in Russian (and in German, which it lacks, in
        English), the installer and its uninstaller speak Windows' language: each page's caption,
        heading, text and buttons; the first page chooses for whom (the current user only, in
        English), the folder page offers that mode's folder and says where the source is; Enter
        installs, closes, uninstalls and closes again, and the uninstall entry (under that mode's
        root) has its comment in that language too."""
        locales = tempfile.mkdtemp(prefix='zorvanka-locales-')
        self.addCleanup(subprocess.run, ['rm', '-rf', locales])
        for language, said in LANGUAGES.items():
            # From Debian's locale sources (the locales package), into a folder of the test's own.
            made = subprocess.run(['localedef', '-i', said['locale'].split('.')[0], '-f', 'UTF-8',
                                   os.path.join(locales, said['locale'])], capture_output=True, text=True, timeout=120)
            if not os.path.isfile(os.path.join(locales, said['locale'], 'LC_CTYPE')):
                raise AssertionError(f'localedef could not make {said["locale"]} (the locales package?): {made.stderr}')
            with self.subTest(language=language):
                session = XSession()
                self.addCleanup(session.close)
                wine = Wine(session, extra_env={'LANG': said['locale'], 'LC_ALL': said['locale'], 'LOCPATH': locales})
                self.addCleanup(wine.close)
                self.by_hand(session, wine, said)

    def by_hand(self, session, wine, said):
        setup = subprocess.Popen(['wine', SETUP], env=wine.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: setup.poll() is not None or setup.kill())
        # For whom: every user is chosen at first; Shift+Tab reaches the choice (from the default
        # button) and Down moves it to the current user only. The folder page then offers that
        # mode's programs folder.
        page = self.page(session, wine, said['caption'], said['mode_heading'])
        self.assertIn(said['current_user'], self.texts(page, 'Button'))
        if said['mode'] == 'CurrentUser':
            self.press(session, said['caption'], 'shift+Tab')
            self.press(session, said['caption'], 'Down')
        self.press(session, said['caption'], 'Return')
        page = self.page(session, wine, said['caption'], said['folder_heading'])
        folder = wine.run('cmd', '/c', f'echo {MODES[said["mode"]]["programs"]}').strip() + r'\Zorvanka'
        self.assertEqual(self.texts(page, 'Edit'), [folder], f'the folder offered for {said["mode"]}')
        self.assertEqual(self.texts(page, 'Static', said['folder_text'][:20]), [said['folder_text']])
        self.assertIn(said['install'], self.texts(page, 'Button'))
        self.assertIn(said['cancel'], self.texts(page, 'Button'))
        self.press(session, said['caption'], 'Return')
        page = self.page(session, wine, said['caption'], said['installed_heading'])
        self.assertIn(said['close'], self.texts(page, 'Button'))
        self.press(session, said['caption'], 'Return')
        setup.wait(60)
        self.assertEqual(setup.returncode, 0, 'the installer ended with an error')

        root = MODES[said['mode']]['root']
        entry = self.registry(wine, root)
        self.assertIsNotNone(entry, f'no uninstall entry under {root} after installing')
        self.assertEqual(entry['Comments'], said['comments'])
        self.assertTrue(entry['UninstallString'].endswith(' /' + said['mode']), entry['UninstallString'])

        # The uninstaller goes on as a copy of itself in the temporary folder (which would hold
        # captured output open).
        uninstaller = subprocess.Popen(['wine', *re.fullmatch(r'"([^"]+)" (.*)', entry['UninstallString']).groups()],
                                       env=wine.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: uninstaller.poll() is not None or uninstaller.kill())
        page = self.page(session, wine, said['uninstall_caption'], said['uninstall_heading'])
        self.assertIn(said['uninstall'], self.texts(page, 'Button'))
        self.assertIn(said['cancel'], self.texts(page, 'Button'))
        self.press(session, said['uninstall_caption'], 'Return')
        page = self.page(session, wine, said['uninstall_caption'], said['uninstalled_heading'])
        self.assertIn(said['close'], self.texts(page, 'Button'))
        self.press(session, said['uninstall_caption'], 'Return')
        session.wait_for(lambda: self.registry(wine, root) is None, 'the uninstall entry is still there', timeout=60)

    @staticmethod
    def dialogs(wine):
        """The visible dialog boxes' titles and windows, as the inspector sees them."""
        try:
            done = subprocess.run(['wine', INSPECT, '--dialogs'], env=wine.env, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:  # a window that answered late, while the installer was busy
            return []
        return json.loads(done.stdout.decode('utf-8')) if done.returncode == 0 else []

    def page(self, session, wine, caption, heading):
        """The dialog titled `caption` once it shows the page headed `heading`."""
        def shown():
            for dialog in self.dialogs(wine):
                # NSIS puts a page's subcaption, here a space, after the caption.
                if dialog['title'] == caption + ' ' and heading in self.texts(dialog, 'Static'):
                    return dialog
            return None
        return session.wait_for(shown, lambda: f'no page "{heading}" in a window "{caption}"; the dialogs: '
                                               f'{json.dumps(self.dialogs(wine), ensure_ascii=False)}', timeout=90)

    @staticmethod
    def texts(dialog, kind, start=''):
        """The texts of the visible windows of class `kind` in `dialog` (those that begin with `start`)."""
        return [w['text'] for w in dialog['windows'] if w['class'] == kind and w['visible'] and
                w['text'].startswith(start)]

    @staticmethod
    def press(session, caption, key):
        """`key` pressed, with real input, in the window titled `caption` (its default button)."""
        window = session.wait_for(lambda: session.x('xdotool', 'search', '--onlyvisible', '--name',
                                                    '^' + re.escape(caption) + ' $', check=False).split(),
                                  f'no window "{caption}" on the X screen')[0]
        session.x('xdotool', 'windowactivate', '--sync', window, check=False)
        session.x('xdotool', 'key', '--clearmodifiers', key)

    @staticmethod
    def registry(wine, root):
        """The uninstall entry's values by name under `root` (HKLM or HKCU; text as it is, a number
        as reg query writes it: 0x1), or None. reg export writes UTF-16 whatever the console's code
        page, so Russian comes through."""
        handle, exported = tempfile.mkstemp(prefix='zorvanka-entry-', suffix='.reg')
        os.close(handle)
        try:
            done = subprocess.run(['wine', 'reg', 'export', root + '\\' + UNINSTALL_KEY, 'Z:' + exported.replace('/', '\\'), '/y'],
                                  env=wine.env,
                                  capture_output=True, timeout=60)
            if done.returncode != 0:
                return None
            with open(exported, encoding='utf-16') as f:
                lines = f.read().splitlines()
        finally:
            os.unlink(exported)
        values = {}
        for line in lines:
            m = re.match(r'"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]{8}))$', line)
            if m:
                name, text, number = m.groups()
                values[name] = re.sub(r'\\(.)', r'\1', text) if number is None else hex(int(number, 16))
        return values


if __name__ == '__main__':
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
