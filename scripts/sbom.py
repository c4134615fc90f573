#!/usr/bin/python3
"""Writes the release's software bill of materials: one SPDX 2.3 JSON document with a package for
each artefact in the release folder (its file's SHA-256) and one for each third-party part that
artefact carries or, for the Debian package, links at run time, each with its version and licence,
and the relationships between them. The versions are those the builds used: Debian's packages as
dpkg has them installed (the machine the release is built on), libjpeg-turbo's from the .dsc of
the source the cross-builds were made from.
  sbom.py RELEASE_DIR COMMIT LIBJPEG_DSC OUT
(the name and version from debian/changelog; the time from SOURCE_DATE_EPOCH)."""
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import uuid

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import notices  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MINGW_COPYRIGHT = '/usr/share/doc/mingw-w64-i686-dev/copyright'
MUSL_VERSION = '/usr/share/emscripten/system/lib/libc/musl/VERSION'
FONT_COPYRIGHT = '/usr/share/doc/fonts-liberation/copyright'


def installed(package):
    """The version of a Debian package as dpkg has it installed."""
    done = subprocess.run(['dpkg-query', '-W', '-f', '${Version}', package], capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout:
        sys.exit(f'sbom: the Debian package {package} is not installed')
    return done.stdout


def changelog(field):
    return subprocess.run(['dpkg-parsechangelog', '-l', os.path.join(ROOT, 'debian', 'changelog'), '-S', field],
                          capture_output=True, text=True, check=True).stdout.strip()


def dsc_field(path, field):
    with open(path, encoding='utf-8') as f:
        m = re.search(r'^' + field + r': (.*)$', f.read(), re.M)
    if not m:
        sys.exit(f'sbom: {path} has no {field}')
    return m.group(1)


def sha256(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def upstream(version):
    """A Debian version's upstream part: no epoch, no Debian revision, no repack suffix."""
    return re.sub(r'(\+dfsg|~dfsg).*$', '', version.split(':', 1)[-1].rsplit('-', 1)[0])


def purl(package, version, arch=None):
    quoted = version.replace(':', '%3A').replace('+', '%2B').replace('~', '%7E')
    return {'referenceCategory': 'PACKAGE-MANAGER', 'referenceType': 'purl',
            'referenceLocator': f'pkg:deb/debian/{package}@{quoted}' + (f'?arch={arch}' if arch else '')}


def main():
    release, commit, libjpeg_dsc, out = sys.argv[1:]
    name, version = changelog('Source'), changelog('Version')
    epoch = int(os.environ['SOURCE_DATE_EPOCH'])
    arch = subprocess.run(['dpkg', '--print-architecture'], capture_output=True, text=True, check=True).stdout.strip()
    up = version.rsplit('-', 1)[0]
    libjpeg = dsc_field(libjpeg_dsc, 'Version')
    with open(MUSL_VERSION) as f:
        musl = f.read().strip()
    qt, font, emscripten = installed('qt6-base-dev'), installed('fonts-liberation'), installed('emscripten')
    mingw, gcc, system_jpeg = installed('mingw-w64-i686-dev'), installed('gcc-mingw-w64-i686-win32'), \
        installed('libjpeg62-turbo-dev')
    pictures = re.search(r'mate-backgrounds` package \(version ([^,]+),',
                         open(os.path.join(ROOT, 'resources', 'SOURCES.md')).read()).group(1)

    def component(ident, label, version_text, licence, supplier, comment, ref=None):
        package = {'SPDXID': 'SPDXRef-' + ident, 'name': label, 'versionInfo': version_text,
                   'supplier': supplier, 'downloadLocation': 'NOASSERTION', 'filesAnalyzed': False,
                   'licenseConcluded': licence, 'licenseDeclared': licence, 'copyrightText': 'NOASSERTION',
                   'comment': comment}
        if ref:
            package['externalRefs'] = [ref]
        return package

    debian = 'Organization: Debian'
    parts = [
        component('Qt', 'Qt (qtbase)', upstream(qt), 'LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only', debian,
                  f"Debian's qt6-base {qt}: Qt Core, Gui and Widgets, linked at run time", purl('qt6-base', qt, arch)),
        component('libjpeg-turbo-system', 'libjpeg-turbo (libjpeg62-turbo)', upstream(system_jpeg),
                  'IJG AND BSD-3-Clause AND Zlib', debian,
                  f"Debian's libjpeg-turbo {system_jpeg}, linked at run time", purl('libjpeg-turbo', system_jpeg, arch)),
        component('libjpeg-turbo', 'libjpeg-turbo', upstream(libjpeg), 'IJG AND BSD-3-Clause AND Zlib', debian,
                  f"built from Debian's source package libjpeg-turbo {libjpeg} ({os.path.basename(libjpeg_dsc)}), "
                  'linked in statically', purl('libjpeg-turbo', libjpeg)),
        component('Liberation-Sans', 'Liberation Sans', upstream(font), 'LicenseRef-Liberation-Fonts-License', debian,
                  f"Debian's fonts-liberation {font}: LiberationSans-Regular.ttf, embedded (the page: cut to the "
                  'glyphs it draws, as WOFF2)', purl('fonts-liberation', font)),
        component('emscripten-runtime', "emscripten's run-time", upstream(emscripten),
                  '(MIT OR NCSA) AND Apache-2.0 WITH LLVM-exception', debian,
                  f"Debian's emscripten {emscripten}: its JavaScript run-time, emmalloc, libc++, libc++abi and "
                  'compiler-rt, compiled into the page', purl('emscripten', emscripten)),
        component('musl', 'musl (in emscripten)', musl, 'MIT', debian,
                  f"musl {musl} as Debian's emscripten {emscripten} carries it, compiled into the page",
                  purl('emscripten', emscripten)),
        component('mingw-w64-runtime', "mingw-w64's run-time library", upstream(mingw),
                  'ZPL-2.1 AND LicenseRef-Lucent AND LicenseRef-Keith-Marshall AND LicenseRef-public-domain', debian,
                  f"Debian's mingw-w64-i686-dev {mingw}: the C run-time start-up, gdtoa and mingw_pformat among it, "
                  'linked in statically', purl('mingw-w64', mingw)),
        component('GCC-runtime', "GCC's run-time libraries", upstream(gcc),
                  'GPL-3.0-or-later WITH GCC-exception-3.1', debian,
                  f"Debian's gcc-mingw-w64-i686-win32 {gcc}: libstdc++, libgcc and libssp, linked in statically",
                  purl('gcc-mingw-w64', gcc)),
        component('pictures', 'the pictures (mate-backgrounds)', pictures, 'GPL-2.0-or-later', debian,
                  f"cut from the photographs of Debian's mate-backgrounds {pictures}", purl('mate-backgrounds', pictures)),
    ]
    # What each artefact carries (CONTAINS) or links at run time (DEPENDS_ON).
    artefacts = [
        (f'{name}-{up}.tar.xz', 'source', 'the source archive', [], []),
        (f'{name}_{version}_{arch}.deb', 'deb', 'the Debian package',
         ['Liberation-Sans', 'pictures'], ['Qt', 'libjpeg-turbo-system']),
        (f'{name}-{up}-win32.zip', 'zip', 'the Windows zip',
         ['libjpeg-turbo', 'mingw-w64-runtime', 'GCC-runtime', 'pictures'], []),
        (f'{name}-{up}-setup.exe', 'setup', 'the Windows installer',
         ['libjpeg-turbo', 'mingw-w64-runtime', 'GCC-runtime', 'pictures'], []),
        ('zorvanka.html', 'page', 'the web page',
         ['libjpeg-turbo', 'Liberation-Sans', 'emscripten-runtime', 'musl', 'pictures'], []),
        (f'{name}-{up}-site.tar.xz', 'site', 'the web site',
         ['libjpeg-turbo', 'Liberation-Sans', 'emscripten-runtime', 'musl', 'pictures'], []),
    ]
    packages, relationships = [], []
    for filename, ident, what, contains, depends in artefacts:
        path = os.path.join(release, filename)
        packages.append({
            'SPDXID': 'SPDXRef-' + ident, 'name': f'{name} ({what})', 'versionInfo': version if ident == 'deb' else up,
            'packageFileName': filename, 'supplier': 'Organization: The Zorvanka developers',
            'downloadLocation': 'NOASSERTION', 'filesAnalyzed': False,
            'checksums': [{'algorithm': 'SHA256', 'checksumValue': sha256(path)}],
            'licenseConcluded': 'GPL-2.0-or-later', 'licenseDeclared': 'GPL-2.0-or-later',
            'copyrightText': 'NOASSERTION', 'sourceInfo': f'built from commit {commit}'})
        relationships.append({'spdxElementId': 'SPDXRef-DOCUMENT', 'relationshipType': 'DESCRIBES',
                              'relatedSpdxElement': 'SPDXRef-' + ident})
        relationships += [{'spdxElementId': 'SPDXRef-' + ident, 'relationshipType': 'CONTAINS',
                           'relatedSpdxElement': 'SPDXRef-' + c} for c in contains]
        relationships += [{'spdxElementId': 'SPDXRef-' + ident, 'relationshipType': 'DEPENDS_ON',
                           'relatedSpdxElement': 'SPDXRef-' + d} for d in depends]
    extracted = [{'licenseId': 'LicenseRef-' + n, 'name': n,
                  'extractedText': notices.licence_named(notices.paragraphs(MINGW_COPYRIGHT), n)}
                 for n in ('Lucent', 'Keith-Marshall', 'public-domain')]
    extracted.append({'licenseId': 'LicenseRef-Liberation-Fonts-License', 'name': 'Liberation Fonts License',
                      'extractedText': notices.font(FONT_COPYRIGHT)})
    created = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ')
    document = {
        'spdxVersion': 'SPDX-2.3', 'dataLicense': 'CC0-1.0', 'SPDXID': 'SPDXRef-DOCUMENT',
        'name': f'{name}-{up}',
        'documentNamespace': 'urn:uuid:' + str(uuid.uuid5(uuid.NAMESPACE_OID, f'{name} {version} {commit}')),
        'comment': f'The release of {name} {version}, made from commit {commit}.',
        'creationInfo': {'created': created, 'creators': [f'Organization: The Zorvanka developers',
                                                          'Tool: scripts/sbom.py']},
        'packages': packages + parts, 'relationships': relationships, 'hasExtractedLicensingInfos': extracted,
    }
    with open(out, 'w', encoding='utf-8', newline='\n') as f:
        json.dump(document, f, indent=1, ensure_ascii=False)
        f.write('\n')


if __name__ == '__main__':
    main()
