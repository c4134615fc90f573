#!/usr/bin/python3
"""A release folder (make release) checked whole, as someone who downloads it would check it, and
against the commit and the builds it was made from:
- SHA256SUMS lists every file of the folder once, nothing else, not itself (nor its signature),
  each with its SHA-256;
- each source package (Zorvanka's and libjpeg-turbo's) is verified and unpacked from a copy of the
  folder's files alone, and every file the .changes names is there with its checksums;
- the source archive holds exactly the files git tracks in the commit its header names, and its
  entries follow the policy: one folder zorvanka-VERSION/, entries in name order, owner and group
  0 without names, mode 644 (755 where git has the file executable, and for folders), every time
  the changelog's;
- the release manifest names that commit, the version and the SBOM; the SBOM is an SPDX 2.3
  document with a package for each artefact (its SHA-256, and the version the file carries itself)
  and each part it carries, at the versions the builds used (Debian's .buildinfo of the package, the exe's link map, the pinned
  libjpeg-turbo source, the page's compiler);
- the zip and the page hold the notices their third-party parts ask for;
- every file the package's metadata names is in the package;
- the signatures: all there and good (SHA256SUMS.asc, the .dsc, the .changes), each by the key
  RELEASE names (Signing-Key) and the key file beside them holds (zorvanka-release-key.asc), or
  none at all, and then neither.
  check_release.py DIR --deb-dir DIR --windows-dir DIR --web-dir DIR"""
import argparse
import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

sys.dont_write_bytecode = True  # the source tree stays as it is
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import installed_names  # noqa: E402


def run(*command, cwd=None):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, check=True).stdout


def changelog(field):
    return run('dpkg-parsechangelog', '-l', os.path.join(ROOT, 'debian', 'changelog'), '-S', field).strip()


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def control_field(path, field):
    """A field of a Debian control file (a .dsc, .changes or .buildinfo), continuation lines kept."""
    with open(path, encoding='utf-8') as f:
        m = re.search(r'^' + field + r':(.*(?:\n[ \t].*)*)', f.read(), re.M)
    return m.group(1).strip() if m else None


def package_of(path):
    """The Debian package that installed the file, and that package's version."""
    package = run('dpkg', '-S', path).split(':')[0]
    return package, run('dpkg-query', '-W', '-f', '${Version}', package)


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = ARGS.dir
        cls.version = changelog('Version')
        cls.upstream = cls.version.rsplit('-', 1)[0]
        cls.name = f'zorvanka-{cls.upstream}'
        cls.archive = os.path.join(cls.dir, cls.name + '.tar.xz')
        cls.files = sorted(os.listdir(cls.dir))
        cls.epoch = int(run('dpkg-parsechangelog', '-l', os.path.join(ROOT, 'debian', 'changelog'),
                            '-S', 'Timestamp'))

    def path(self, name):
        return os.path.join(self.dir, name)

    def one(self, pattern):
        found = glob.glob(os.path.join(self.dir, pattern))
        self.assertEqual(len(found), 1, f'not one {pattern} in the release: {found}')
        return found[0]

    def test_sums(self):
        """SHA256SUMS against the folder: each file once, nothing unlisted, nothing missing, not
        itself, each digest right."""
        self.assertEqual([f for f in self.files if os.path.isdir(self.path(f))], [], 'folders in the release')
        with open(self.path('SHA256SUMS')) as f:
            lines = f.read().splitlines()
        listed = []
        for line in lines:
            m = re.fullmatch(r'([0-9a-f]{64})  (\S+)', line)
            self.assertIsNotNone(m, f'not a SHA256SUMS line: {line!r}')
            listed.append(m.groups())
        names = [n for _, n in listed]
        self.assertEqual(sorted({n for n in names if names.count(n) > 1}), [], 'listed more than once')
        self.assertNotIn('SHA256SUMS', names, 'SHA256SUMS lists itself')
        self.assertNotIn('SHA256SUMS.asc', names, 'SHA256SUMS lists its own signature')
        self.assertEqual(sorted(set(self.files) - {'SHA256SUMS', 'SHA256SUMS.asc'} - set(names)), [],
                         'files in the release that SHA256SUMS does not list')
        self.assertEqual(sorted(set(names) - set(self.files)), [], 'listed in SHA256SUMS but not in the release')
        self.assertEqual([n for h, n in listed if digest(self.path(n)) != h], [], 'files whose SHA-256 differs')

    def test_expected_files(self):
        """The release holds what it promises: the source archive, the Debian source and binary
        packages and their .changes, the downloads, libjpeg-turbo's source, the SBOM, the manifest."""
        arch = run('dpkg', '--print-architecture').strip()
        for name in (self.name + '.tar.xz', f'zorvanka_{self.version}.dsc', f'zorvanka_{self.upstream}.orig.tar.xz',
                     f'zorvanka_{self.version}.debian.tar.xz', f'zorvanka_{self.version}_{arch}.deb',
                     f'zorvanka_{self.version}_{arch}.changes', f'{self.name}-win32.zip', f'{self.name}-setup.exe',
                     'zorvanka.html', f'{self.name}-site.tar.xz', f'{self.name}.spdx.json', 'RELEASE', 'SHA256SUMS'):
            self.assertIn(name, self.files)
        self.assertEqual(digest(self.archive), digest(self.path(f'zorvanka_{self.upstream}.orig.tar.xz')),
                         'the Debian source\'s .orig.tar.xz is not the source archive')

    def test_source_packages_from_the_folder(self):
        """Each .dsc verified and unpacked by dpkg-source from a copy of the folder's files alone,
        and every file the .changes names there, with its size and SHA-256."""
        dscs = sorted(glob.glob(self.path('*.dsc')))
        self.assertEqual(len(dscs), 2, f'not two source packages: {dscs}')
        with tempfile.TemporaryDirectory(prefix='zorvanka-release-') as copy:
            for name in self.files:
                shutil.copy(self.path(name), copy)
            for dsc in dscs:
                with self.subTest(source=os.path.basename(dsc)):
                    target = os.path.join(copy, 'unpacked-' + os.path.basename(dsc))
                    done = subprocess.run(['dpkg-source', '-x', os.path.basename(dsc), target], cwd=copy,
                                          capture_output=True, text=True)
                    self.assertEqual(done.returncode, 0, f'dpkg-source -x {os.path.basename(dsc)}: {done.stderr}')
                    self.assertTrue(os.path.isfile(os.path.join(target, 'debian', 'changelog')))
        changes = self.one('*.changes')
        listed = re.findall(r'^ ([0-9a-f]{64}) (\d+) (\S+)$', control_field(changes, 'Checksums-Sha256') or '', re.M)
        self.assertTrue(listed, f'{changes} names no files')
        for sha, size, name in listed:
            self.assertIn(name, self.files, f'{os.path.basename(changes)} names {name}, not in the release')
            self.assertEqual((digest(self.path(name)), os.path.getsize(self.path(name))), (sha, int(size)), name)

    def archive_entries(self):
        with tarfile.open(self.archive) as archive:
            return archive.pax_headers, archive.getmembers()

    def archive_commit(self):
        return self.archive_entries()[0].get('comment')

    def test_archive_is_the_commit(self):
        """The archive's files are exactly those git tracks in the commit its header names."""
        commit = self.archive_commit()
        self.assertRegex(commit or '', r'^[0-9a-f]{40}$', 'the archive names no commit (its pax header\'s comment)')
        with open(self.archive, 'rb') as f:
            named = subprocess.run(['xz', '-dc'], stdin=f, capture_output=True, check=True).stdout
        said = subprocess.run(['git', 'get-tar-commit-id'], input=named, capture_output=True).stdout.decode().strip()
        self.assertEqual(said, commit, 'git get-tar-commit-id does not read the commit from the archive')
        tracked = run('git', '-C', ROOT, 'ls-tree', '-r', '--name-only', '-z', commit).split('\0')
        tracked = sorted(t for t in tracked if t)
        _, members = self.archive_entries()
        held = sorted(m.name[len(self.name) + 1:] for m in members if not m.isdir())
        self.assertEqual(sorted(set(tracked) - set(held)), [], 'tracked in the commit but not in the archive')
        self.assertEqual(sorted(set(held) - set(tracked)), [], 'in the archive but not tracked in the commit')

    def test_archive_policy(self):
        """Every entry: under the one folder, in name order, 0:0 without names, 644 or 755 as git
        has the file (755 for folders), the changelog's time, no other header than its path."""
        globals_, members = self.archive_entries()
        self.assertEqual(set(globals_), {'comment'}, 'the global header holds more than the commit')
        commit = globals_.get('comment')
        modes = {}
        for line in run('git', '-C', ROOT, 'ls-tree', '-r', '-z', commit).split('\0'):
            if line:
                mode, _, rest = line.partition(' ')
                modes[rest.split('\t', 1)[1]] = mode
        names = [m.name for m in members]
        # Name order folder by folder, as tar --sort=name walks the tree: a folder, then what it holds.
        self.assertEqual(names, sorted(names, key=lambda n: n.encode().split(b'/')), 'entries not in name order')
        wrong = []
        for m in members:
            inside = m.name[len(self.name) + 1:]
            if m.name != self.name and not m.name.startswith(self.name + '/'):
                wrong.append((m.name, 'outside the folder'))
            if (m.uid, m.gid, m.uname, m.gname) != (0, 0, '', ''):
                wrong.append((m.name, f'owner {m.uid}:{m.gid} {m.uname!r}:{m.gname!r}'))
            if m.mtime != self.epoch:
                wrong.append((m.name, f'time {m.mtime}, not {self.epoch}'))
            if set(m.pax_headers) - {'comment', 'path', 'linkpath'}:
                wrong.append((m.name, f'extended headers {sorted(set(m.pax_headers) - {"comment"})}'))
            if m.isdir():
                want = 0o755
            elif m.issym():
                want = m.mode if modes.get(inside) == '120000' else None
            elif m.isfile():
                want = 0o755 if modes.get(inside) == '100755' else 0o644
            else:
                want = None
            if want is None or m.mode != want:
                wrong.append((m.name, f'type {m.type!r} mode {oct(m.mode)}, git mode {modes.get(inside)}'))
        self.assertEqual(wrong, [], 'entries against the archive policy')

    def test_manifest(self):
        """RELEASE names the name, the versions, the commit (the archive's), the date and the SBOM."""
        with open(self.path('RELEASE')) as f:
            fields = dict(line.split(': ', 1) for line in f.read().splitlines())
        fields.pop('Signing-Key', None)  # a signed release's (test_signatures)
        self.assertEqual(fields, {'Name': 'zorvanka', 'Version': self.upstream, 'Debian-Version': self.version,
                                  'Commit': self.archive_commit(),
                                  'Date': run('date', '-u', '-d', f'@{self.epoch}', '+%Y-%m-%dT%H:%M:%SZ').strip(),
                                  'SBOM': f'{self.name}.spdx.json'})

    def own_version(self, filename):
        """The version an artefact of the release carries itself, read from it: the .deb's control
        field, the one folder of each archive (zorvanka-VERSION/, the site's zorvanka-VERSION-site/),
        the installer's version block, the source archive the page names as its own."""
        path = self.path(filename)
        if filename.endswith('.deb'):
            return run('dpkg-deb', '-f', path, 'Version').strip()
        if filename.endswith('.tar.xz'):
            with tarfile.open(path) as archive:
                tops = {m.name.split('/', 1)[0] for m in archive.getmembers()}
        elif filename.endswith('.zip'):
            with zipfile.ZipFile(path) as archive:
                tops = {n.split('/', 1)[0] for n in archive.namelist()}
        elif filename.endswith('.exe'):
            found = re.findall(r'VALUE "ProductVersion", "([^"]*)"', run('i686-w64-mingw32-windres', '-i', path, '-O', 'rc'))
            self.assertEqual(len(found), 1, f'{filename}: not one ProductVersion in its version block: {found}')
            return found[0]
        else:
            named = re.findall(r'\bzorvanka-([^\s"\'<>/]+?)\.tar\.xz\b', read(path))
            tops = {v for v in named if not v.endswith('-site')}  # the site's archive is not its source
            self.assertEqual(len(tops), 1, f'{filename} names not one source archive of its own: {tops}')
            return tops.pop()
        self.assertEqual(len(tops), 1, f'{filename}: not one folder: {sorted(tops)}')
        m = re.fullmatch(r'zorvanka-(.+?)(-site)?', tops.pop())
        self.assertIsNotNone(m, f'{filename}: its folder is not zorvanka-VERSION')
        return m.group(1)

    def test_sbom(self):
        """One SPDX 2.3 document: a package per artefact with its SHA-256 and the commit, each part
        it carries or links with the version the builds used and a licence, every reference known."""
        with open(self.path(f'{self.name}.spdx.json'), encoding='utf-8') as f:
            doc = json.load(f)
        commit = self.archive_commit()
        for key, value in (('spdxVersion', 'SPDX-2.3'), ('dataLicense', 'CC0-1.0'), ('SPDXID', 'SPDXRef-DOCUMENT')):
            self.assertEqual(doc.get(key), value, key)
        self.assertRegex(doc['documentNamespace'], r'^[a-z][a-z0-9+.-]*:\S+$', 'the namespace is not a URI')
        self.assertTrue(doc['creationInfo']['creators'] and doc['creationInfo']['created'].endswith('Z'))
        self.assertIn(commit, doc['comment'])
        packages = {p['SPDXID']: p for p in doc['packages']}
        self.assertEqual(len(packages), len(doc['packages']), 'SPDX ids not unique')
        for ident, p in packages.items():
            self.assertRegex(ident, r'^SPDXRef-[A-Za-z0-9.-]+$')
            for key in ('name', 'versionInfo', 'downloadLocation', 'licenseDeclared', 'supplier'):
                self.assertTrue(p.get(key), f'{ident} has no {key}')
        refs = {e['licenseId'] for e in doc.get('hasExtractedLicensingInfos', []) if e.get('extractedText')}
        used = {r for p in packages.values() for r in re.findall(r'LicenseRef-[A-Za-z0-9.-]+', p['licenseDeclared'])}
        self.assertEqual(used - refs, set(), 'licence references without their text')
        for r in doc['relationships']:
            for end in (r['spdxElementId'], r['relatedSpdxElement']):
                self.assertIn(end, set(packages) | {'SPDXRef-DOCUMENT'}, f'relationship to an unknown {end}')
        described = {r['relatedSpdxElement'] for r in doc['relationships'] if r['relationshipType'] == 'DESCRIBES'}
        artefacts = {p['packageFileName']: p for p in packages.values() if p.get('packageFileName')}
        arch = run('dpkg', '--print-architecture').strip()
        deb = f'zorvanka_{self.version}_{arch}.deb'
        self.assertEqual(set(artefacts), {self.name + '.tar.xz', deb, f'{self.name}-win32.zip',
                                          f'{self.name}-setup.exe', 'zorvanka.html', f'{self.name}-site.tar.xz'})
        for filename, p in artefacts.items():
            with self.subTest(artefact=filename):
                self.assertEqual(p['versionInfo'], self.own_version(filename),
                                 f'{filename}: the SBOM\'s version, not the one the file itself carries')
            self.assertIn(p['SPDXID'], described, f'{filename} not described by the document')
            self.assertEqual(p['checksums'], [{'algorithm': 'SHA256', 'checksumValue': digest(self.path(filename))}],
                             f'{filename}\'s checksum')
            self.assertIn(commit, p['sourceInfo'])

        def parts(filename, kind):
            ident = artefacts[filename]['SPDXID']
            return {packages[r['relatedSpdxElement']]['name']: packages[r['relatedSpdxElement']]
                    for r in doc['relationships'] if r['spdxElementId'] == ident and r['relationshipType'] == kind}

        # What the builds used: the Debian package's .buildinfo, the exe's link map, the source the
        # cross-builds took, the page's compiler.
        buildinfo = glob.glob(os.path.join(ARGS.deb_dir, '*.buildinfo'))
        self.assertEqual(len(buildinfo), 1, f'no one .buildinfo in {ARGS.deb_dir}')
        depends = dict(re.findall(r'(\S+) \(= ([^)]+)\)', control_field(buildinfo[0], 'Installed-Build-Depends')))
        link_map = os.path.join(ARGS.windows_dir, 'app', 'zorvanka.map')
        with open(link_map, encoding='utf-8', errors='replace') as f:
            mapped = f.read()
        mingwex = os.path.realpath(re.search(r'^(/\S+/libmingwex\.a)\(', mapped, re.M).group(1))
        libstdcxx = os.path.realpath(re.search(r'^(/\S+/libstdc\+\+\.a)\(', mapped, re.M).group(1))
        libjpeg_dsc = self.one('libjpeg-turbo_*.dsc')
        pinned = [l for l in read(os.path.join(ROOT, 'scripts', 'libjpeg-turbo.pin')).splitlines()
                  if not l.startswith('#')][0]
        self.assertEqual(control_field(libjpeg_dsc, 'Version'), pinned.split()[0], 'libjpeg-turbo not the pinned one')
        self.assertEqual(digest(libjpeg_dsc), pinned.split()[1], 'libjpeg-turbo\'s .dsc not the pinned one')
        compiler = re.search(r'^CMAKE_C_COMPILER:\w+=(.*)$', read(os.path.join(ARGS.web_dir, 'CMakeCache.txt')),
                             re.M).group(1)
        with open('/usr/share/emscripten/system/lib/libc/musl/VERSION') as f:
            musl = f.read().strip()
        used = {
            'Qt (qtbase)': ('deb', 'DEPENDS_ON', depends['qt6-base-dev']),
            'libjpeg-turbo (libjpeg62-turbo)': ('deb', 'DEPENDS_ON', depends['libjpeg62-turbo-dev']),
            'Liberation Sans': ('deb', 'CONTAINS', depends['fonts-liberation']),
            'libjpeg-turbo': ('zip', 'CONTAINS', control_field(libjpeg_dsc, 'Version')),
            "mingw-w64's run-time library": ('zip', 'CONTAINS', package_of(mingwex)[1]),
            "GCC's run-time libraries": ('zip', 'CONTAINS', package_of(libstdcxx)[1]),
            "emscripten's run-time": ('page', 'CONTAINS', package_of(os.path.realpath(compiler))[1]),
        }
        files = {'deb': deb, 'zip': f'{self.name}-win32.zip', 'page': 'zorvanka.html'}
        for part, (artefact, kind, version) in used.items():
            with self.subTest(part=part):
                found = parts(files[artefact], kind)
                self.assertIn(part, found, f'the SBOM does not say the {artefact} {kind} {part}')
                p = found[part]
                quoted = version.replace(':', '%3A').replace('+', '%2B').replace('~', '%7E')
                locators = [r['referenceLocator'] for r in p.get('externalRefs', [])]
                self.assertTrue(any(f'@{quoted}' in l for l in locators),
                                f'{part}: the SBOM says {locators}, the build used {version}')
                # The whole upstream part of the version used: only a Debian revision or repack suffix after it.
                self.assertRegex(version.split(':', 1)[-1], r'^' + re.escape(p['versionInfo']) + r'([+~-]|$)',
                                 f'{part}: version {p["versionInfo"]}, the build used {version}')
        self.assertIn('musl (in emscripten)', parts('zorvanka.html', 'CONTAINS'))
        self.assertEqual(parts('zorvanka.html', 'CONTAINS')['musl (in emscripten)']['versionInfo'], musl)
        for artefact in (f'{self.name}-setup.exe',):
            self.assertEqual(set(parts(artefact, 'CONTAINS')), set(parts(files['zip'], 'CONTAINS')),
                             'the installer carries what the zip does')
        self.assertIn('libjpeg-turbo', parts('zorvanka.html', 'CONTAINS'))
        self.assertIn('Liberation Sans', parts('zorvanka.html', 'CONTAINS'))

    def test_notices(self):
        """The downloads in the folder (the zip, the page) hold what each third-party licence asks
        of them (test_notices.py, with the exe's link map and the pinned libjpeg-turbo source)."""
        source = glob.glob(os.path.join(ARGS.windows_dir, 'sources', 'libjpeg-turbo-*', 'LICENSE.md'))
        self.assertEqual(len(source), 1, f'no one libjpeg-turbo source in {ARGS.windows_dir}/sources')
        done = subprocess.run([sys.executable, '-W', 'ignore', os.path.join(HERE, 'test_notices.py'),
                               '--zip', self.path(f'{self.name}-win32.zip'),
                               '--map', os.path.join(ARGS.windows_dir, 'app', 'zorvanka.map'),
                               '--page', self.path('zorvanka.html'), '--libjpeg', os.path.dirname(source[0])],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr[-3000:])

    def test_package_names_installed(self):
        """Every file the package's metadata names (AppStream's launchable and binary, the desktop
        entry's program and icon) is in the package."""
        with tempfile.TemporaryDirectory(prefix='zorvanka-deb-') as tree:
            run('dpkg-deb', '-x', self.one('zorvanka_*.deb'), tree)
            named = installed_names.check(tree)
        self.assertGreaterEqual(len(named), 4, named)
        self.assertEqual([what for what, found in named if not found], [], 'named but not in the package')

    def test_signatures(self):
        """Signed all through or not at all: SHA256SUMS.asc a detached armoured signature of
        SHA256SUMS, the .dsc and the .changes signed inline, each good; or none of them signed."""
        signed = [os.path.basename(p) for p in (self.path('SHA256SUMS.asc'),) if os.path.exists(p)]
        inline = [n for n in self.files if n.startswith('zorvanka_') and n.endswith(('.dsc', '.changes')) and
                  read(self.path(n)).startswith('-----BEGIN PGP SIGNED MESSAGE-----')]
        with open(self.path('RELEASE')) as f:
            named = re.findall(r'^Signing-Key: (.*)$', f.read(), re.M)
        key_file = self.path('zorvanka-release-key.asc')
        if not signed and not inline:
            self.assertEqual((named, os.path.exists(key_file)), ([], False), 'a key named, or given, for no signature')
            print('release not signed')
            return
        # The key beside the release, its public half alone, is the one RELEASE names and the one
        # every signature is made with: a user who imports it into an empty keyring verifies all.
        self.assertEqual(len(named), 1, 'RELEASE names no signing key, or more than one')
        with open(key_file) as f:
            armoured = f.read()
        self.assertTrue(armoured.startswith('-----BEGIN PGP PUBLIC KEY BLOCK-----'), 'the key file is not an armoured public key')
        self.assertNotIn('PRIVATE KEY', armoured, 'the key file holds a secret key')
        shown = run('gpg', '--batch', '--with-colons', '--show-keys', key_file).splitlines()
        primaries = [shown[i + 1].split(':')[9] for i, line in enumerate(shown) if line.startswith('pub:')]
        self.assertEqual(primaries, named, 'the key file does not hold the one key RELEASE names')
        self.assertEqual(signed, ['SHA256SUMS.asc'], 'inline signatures without SHA256SUMS.asc')
        self.assertEqual(sorted(inline), sorted(n for n in self.files if n.startswith('zorvanka_') and
                                                n.endswith(('.dsc', '.changes'))), 'not every .dsc and .changes signed')
        with open(self.path('SHA256SUMS.asc')) as f:
            self.assertTrue(f.read().startswith('-----BEGIN PGP SIGNATURE-----'), 'SHA256SUMS.asc is not armoured')
        checks = [['gpg', '--batch', '--verify', self.path('SHA256SUMS.asc'), self.path('SHA256SUMS')]]
        checks += [['gpg', '--batch', '--verify', self.path(n)] for n in inline]
        for command in checks:
            done = subprocess.run(command[:2] + ['--status-fd', '1'] + command[2:], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, f'{" ".join(command)}: {done.stderr}')
            primaries = [line.split()[-1] for line in done.stdout.splitlines() if line.startswith('[GNUPG:] VALIDSIG ')]
            self.assertEqual(primaries, [named[0]], f'{" ".join(command)}: not signed by the key RELEASE names')
            if ARGS.key and re.fullmatch(r'(0x)?[0-9A-Fa-f]{16,40}', ARGS.key):  # a key id, not a name
                self.assertIn(ARGS.key.upper()[-16:], done.stderr.replace(' ', '').upper(), 'signed with another key')


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('dir')
    parser.add_argument('--deb-dir', required=True)
    parser.add_argument('--windows-dir', required=True)
    parser.add_argument('--web-dir', required=True)
    parser.add_argument('--key', help='the key the release must be signed with')
    ARGS, rest = parser.parse_known_args()
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main(argv=[sys.argv[0]] + rest)
