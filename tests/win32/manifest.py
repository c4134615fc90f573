#!/usr/bin/python3
"""A Windows program's application manifest read as Windows reads it: the RT_MANIFEST resource
(type 24, id 1) found through the PE file's own resource directory, parsed as XML, and every value
held against the format its schema gives (Windows refuses to start a program whose manifest has a
value out of its format, with a side-by-side configuration error, which Wine does not); then the
execution level it asks for, the Windows versions it names and the DPI awareness it declares.
  manifest.py PE_FILE --level LEVEL [--uses-common-controls]
LEVEL: asInvoker, highestAvailable or requireAdministrator.
  manifest.py --schema MANIFEST   (a manifest's own file: only its values against their formats)"""
import argparse
import re
import struct
import sys
import xml.etree.ElementTree as tree

ASM_V1 = '{urn:schemas-microsoft-com:asm.v1}'
# The trust information is asm.v2's or asm.v3's (Windows reads both).
TRUST = ('{urn:schemas-microsoft-com:asm.v2}', '{urn:schemas-microsoft-com:asm.v3}')
ASM_V3 = '{urn:schemas-microsoft-com:asm.v3}'
COMPATIBILITY = '{urn:schemas-microsoft-com:compatibility.v1}'
SETTINGS_2005 = '{http://schemas.microsoft.com/SMI/2005/WindowsSettings}'
SETTINGS_2016 = '{http://schemas.microsoft.com/SMI/2016/WindowsSettings}'
# Windows 7, 8, 8.1 and 10/11 by their GUIDs: each later one gives a program that does not name it
# an older one's behaviour.
SUPPORTED_OS = {'{35138b9a-5d96-4fbd-8e2d-a2440225f93a}': 'Windows 7', '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}': 'Windows 8',
                '{1f676c76-80e1-4239-95bb-83d0f6d0da78}': 'Windows 8.1',
                '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}': 'Windows 10 and 11'}
RT_MANIFEST = 24

# The formats of the values Windows reads, as its manifest schema gives them.
VERSION = re.compile(r'(\d{1,5})\.(\d{1,5})\.(\d{1,5})\.(\d{1,5})')
ARCHITECTURES = {'x86', 'amd64', 'arm', 'arm64', 'ia64', 'msil', '*'}
LEVELS = {'asInvoker', 'highestAvailable', 'requireAdministrator'}
BOOLEANS = {'true', 'false'}
GUID = re.compile(r'\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\}')
DPI_AWARE = {'true', 'false', 'true/pm', 'per monitor'}
DPI_AWARENESS = {'unaware', 'system', 'permonitor', 'permonitorv2'}


def resource(path, kind, ident):
    """The bytes of resource `ident` of type `kind` (its first language), from the PE file's
    resource directory (data directory 2), or None."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] != b'MZ':
        sys.exit(f'{path}: not a PE file')
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        sys.exit(f'{path}: not a PE file')
    sections, optional_size = struct.unpack_from('<H', data, pe + 6)[0], struct.unpack_from('<H', data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from('<H', data, optional)[0]
    directories = optional + {0x10b: 96, 0x20b: 112}[magic]
    root_rva, _ = struct.unpack_from('<II', data, directories + 2 * 8)
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from('<IIII', data, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        sys.exit(f'{path}: the address {rva:#x} lies in no section')

    root = offset(root_rva)

    def entries(directory):
        named, ids = struct.unpack_from('<HH', data, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from('<II', data, directory + 16 + 8 * i)
            yield name, target

    def find(directory, wanted):
        for name, target in entries(directory):
            if wanted is None or (not name & 0x80000000 and name == wanted):
                return target
        return None

    level = root
    for wanted in (kind, ident, None):
        target = find(level, wanted)
        if target is None:
            return None
        level = root + (target & 0x7fffffff)
    data_rva, size = struct.unpack_from('<II', data, level)
    start = offset(data_rva)
    return data[start:start + size]


def schema_errors(manifest):
    """Every value of the manifest out of the format its schema gives, as (what, value)."""
    wrong = []
    if manifest.tag != ASM_V1 + 'assembly':
        wrong.append(('root element', manifest.tag))
    if manifest.get('manifestVersion') != '1.0':
        wrong.append(('assembly manifestVersion', manifest.get('manifestVersion')))
    for identity in manifest.iter(ASM_V1 + 'assemblyIdentity'):
        name = identity.get('name', '')
        version = identity.get('version', '')
        m = VERSION.fullmatch(version)
        if not m or any(int(part) > 65535 for part in m.groups()):
            wrong.append((f'{name}: version (four dotted parts, each 0 to 65535)', version))
        if identity.get('type', '').lower() != 'win32':
            wrong.append((f'{name}: type', identity.get('type')))
        if not re.fullmatch(r'[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*', name):
            wrong.append(('assemblyIdentity name', name))
        if identity.get('processorArchitecture', '*').lower() not in ARCHITECTURES:
            wrong.append((f'{name}: processorArchitecture', identity.get('processorArchitecture')))
        token = identity.get('publicKeyToken')
        if token is not None and not re.fullmatch(r'[0-9a-fA-F]{16}', token):
            wrong.append((f'{name}: publicKeyToken', token))
    for trust in TRUST:
        for e in manifest.iter(trust + 'requestedExecutionLevel'):
            if e.get('level') not in LEVELS:
                wrong.append(('requestedExecutionLevel level', e.get('level')))
            if e.get('uiAccess', 'false') not in BOOLEANS:
                wrong.append(('requestedExecutionLevel uiAccess', e.get('uiAccess')))
    for e in manifest.iter(COMPATIBILITY + 'supportedOS'):
        if not GUID.fullmatch(e.get('Id', '')):
            wrong.append(('supportedOS Id', e.get('Id')))
    for e in manifest.iter(SETTINGS_2005 + 'dpiAware'):
        if (e.text or '').strip().lower() not in DPI_AWARE:
            wrong.append(('dpiAware', e.text))
    for e in manifest.iter(SETTINGS_2016 + 'dpiAwareness'):
        if any(v.strip().lower() not in DPI_AWARENESS for v in (e.text or '').split(',')):
            wrong.append(('dpiAwareness', e.text))
    return wrong


def check(path, level, common_controls):
    """What is wrong with the manifest of `path`, one line each (none: it is as wanted)."""
    data = resource(path, RT_MANIFEST, 1)
    if data is None:
        return ['no application manifest (resource 1 of type 24)']
    try:
        manifest = tree.fromstring(data)
    except tree.ParseError as e:
        return [f'the manifest is not well-formed XML: {e}']
    problems = [f'{what}: {value!r}' for what, value in schema_errors(manifest)]
    levels = [(e.get('level'), e.get('uiAccess')) for trust in TRUST for e in manifest.iter(trust + 'requestedExecutionLevel')]
    if levels != [(level, 'false')]:
        problems.append(f'requestedExecutionLevel (level, uiAccess) {levels}, not once {level} without UI access')
    named = [e.get('Id', '').lower() for e in manifest.iter(COMPATIBILITY + 'supportedOS')]
    if sorted(named) != sorted(SUPPORTED_OS):
        problems.append(f'supportedOS {", ".join(SUPPORTED_OS.get(i, i) for i in named)}; wanted once each: '
                        + ', '.join(SUPPORTED_OS.values()))
    aware = [(e.text or '').strip() for e in manifest.iter(SETTINGS_2005 + 'dpiAware')]
    if aware != ['true'] or list(manifest.iter(SETTINGS_2016 + 'dpiAwareness')):
        problems.append(f'DPI awareness {aware}: not system DPI awareness alone')
    uses = any(i.get('name') == 'Microsoft.Windows.Common-Controls'
               for i in manifest.iter(ASM_V1 + 'assemblyIdentity'))
    if uses != common_controls:
        problems.append('asks for Common Controls 6' if uses else 'does not ask for Common Controls 6')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('file')
    parser.add_argument('--schema', action='store_true', help='the file is a manifest of its own')
    parser.add_argument('--level', choices=sorted(LEVELS))
    parser.add_argument('--uses-common-controls', action='store_true')
    args = parser.parse_args()
    if args.schema:
        with open(args.file, 'rb') as f:
            wrong = schema_errors(tree.fromstring(f.read()))
        for what, value in wrong:
            print(f'{args.file}: {what}: {value!r}', file=sys.stderr)
        sys.exit(1 if wrong else 0)
    if not args.level:
        parser.error('--level is needed for a program\'s file')
    problems = check(args.file, args.level, args.uses_common_controls)
    for p in problems:
        print(f'{args.file}: the manifest: {p}', file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f'{args.file}: the manifest is as Windows reads it: {args.level}, system DPI aware, Windows 7 to 11')


if __name__ == '__main__':
    main()
