#!/usr/bin/python3
"""Compares downloaded files with the same files of a build of your own, file by file, and says
which it compared and how each came out. Exits 0 when every downloaded file is the same bytes as
yours, or differs only by signing: a .dsc or .changes signed inline (the .changes then also names
the signed .dsc's size and checksums), RELEASE's Signing-Key line, and the files that only a
signed release has (SHA256SUMS.asc, zorvanka-release-key.asc). SHA256SUMS is not compared as a
file: it lists the sums of the signed files; the files it lists are compared themselves.
Exits 1 when a file differs otherwise, or your build has no such file.
    scripts/compare-downloads.py DOWNLOADS [MINE]
DOWNLOADS is the folder of the downloaded files; MINE the folder your build wrote them to
(default: build-release/zorvanka-VERSION/ of this clone; build-deb/, build-windows/ or
build-web/ for their own downloads)."""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Present in a signed release only, and made by its signing.
SIGNING_ONLY = {'SHA256SUMS.asc', 'zorvanka-release-key.asc'}
SIGNED_INLINE = re.compile(rb'-----BEGIN PGP SIGNED MESSAGE-----\n(?:[^\n]+\n)*\n(.*?\n)-----BEGIN PGP SIGNATURE-----\n'
                           rb'.*?-----END PGP SIGNATURE-----\n?', re.S)


def unsigned(data):
    """The text an inline signature signs (dash-escaping undone, and the blank line debsign puts
    before the signature), or the text itself unsigned."""
    m = SIGNED_INLINE.fullmatch(data)
    if not m:
        return data
    return re.sub(rb'^- ', b'', m.group(1), flags=re.M).rstrip(b'\n') + b'\n'


def compare(name, downloaded, mine):
    """'identical', 'signing' (differs by signing only) or 'different'."""
    if downloaded == mine:
        return 'identical'
    if name.endswith(('.dsc', '.changes')):
        a, b = unsigned(downloaded), unsigned(mine)
        if name.endswith('.changes'):
            # A .dsc's entries in a .changes name its size and checksums, which its signature changes.
            a, b = (re.sub(rb'^ .* \S+\.dsc\n', b'', x, flags=re.M) for x in (a, b))
        return 'signing' if a == b and (a, b) != (downloaded, mine) else 'different'
    if name == 'RELEASE':
        a, b = (re.sub(rb'^Signing-Key: .*\n', b'', x, flags=re.M) for x in (downloaded, mine))
        return 'signing' if a == b else 'different'
    return 'different'


def main(argv):
    if len(argv) not in (2, 3) or argv[1] in ('-h', '--help'):
        print(__doc__.split('\n    ', 1)[1], file=sys.stderr)
        return 2
    downloads = argv[1]
    if len(argv) == 3:
        mine = argv[2]
    else:
        version = subprocess.run(['dpkg-parsechangelog', '-l', os.path.join(ROOT, 'debian/changelog'), '-S', 'Version'],
                                 capture_output=True, text=True, check=True).stdout.strip()
        mine = os.path.join(ROOT, 'build-release', f'zorvanka-{version.rsplit("-", 1)[0]}')
    for folder in (downloads, mine):
        if not os.path.isdir(folder):
            print(f'compare-downloads: no folder {folder}', file=sys.stderr)
            return 2
    names = sorted(n for n in os.listdir(downloads) if os.path.isfile(os.path.join(downloads, n)))
    if not names:
        print(f'compare-downloads: no files in {downloads}', file=sys.stderr)
        return 2
    print(f'comparing the files of {downloads} with {mine}:')
    counts = {}
    for name in names:
        if name in SIGNING_ONLY or name == 'SHA256SUMS':
            result = 'not compared'
            said = 'not compared: made by signing' if name in SIGNING_ONLY else 'not compared: the list of the others\' sums'
        elif not os.path.isfile(os.path.join(mine, name)):
            result, said = 'missing', 'MISSING from your build'
        else:
            with open(os.path.join(downloads, name), 'rb') as f, open(os.path.join(mine, name), 'rb') as g:
                result = compare(name, f.read(), g.read())
            said = {'identical': 'identical', 'signing': 'identical but for its signature',
                    'different': 'DIFFERENT'}[result]
        counts[result] = counts.get(result, 0) + 1
        print(f'  {name}: {said}')
    compared = counts.get('identical', 0) + counts.get('signing', 0) + counts.get('different', 0)
    bad = counts.get('different', 0) + counts.get('missing', 0)
    print(f'{compared} files compared: {counts.get("identical", 0)} identical, {counts.get("signing", 0)} identical but '
          f'for their signatures, {counts.get("different", 0)} different; {counts.get("missing", 0)} missing from your '
          f'build; {counts.get("not compared", 0)} not compared')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
