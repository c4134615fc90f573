"""The pictures a page fetches instead of carrying them in its module: where the program's data
holds each one, byte for byte, in the module's memory; the module with those places zeroed (they
are filled when the page has fetched the picture); and the table the page reads (ZV_PICTURES)."""
import json


def leb(data, at, signed=False):
    """The LEB128 number at data[at]: (value, the offset after it)."""
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            if signed and byte & 0x40:
                value -= 1 << shift
            return value, at


def data_segments(module):
    """The module's active data segments of memory 0: (memory address, offset of its bytes in
    `module`, length) each. Precondition: a WebAssembly binary whose segments' offsets are
    constants (i32.const), as emscripten writes them."""
    if module[:8] != b'\0asm\1\0\0\0':
        raise ValueError('not a WebAssembly module (version 1)')
    at = 8
    while at < len(module):
        section = module[at]
        size, at = leb(module, at + 1)
        end = at + size
        if section == 11:
            count, p = leb(module, at)
            for _ in range(count):
                flags, p = leb(module, p)
                if flags == 1:  # passive: no place in memory of its own
                    length, p = leb(module, p)
                    p += length
                    continue
                if flags == 2:
                    memory, p = leb(module, p)
                    if memory != 0:
                        raise ValueError('a data segment of another memory')
                elif flags != 0:
                    raise ValueError('a data segment of kind %d' % flags)
                if module[p] != 0x41:  # i32.const
                    raise ValueError("a data segment's offset is not a constant")
                address, p = leb(module, p + 1, signed=True)
                if module[p] != 0x0B:
                    raise ValueError("a data segment's offset is more than one constant")
                length, p = leb(module, p + 1)
                yield address, p, length
                p += length
        at = end


def split(module, pictures):
    """`module` (bytes) with the bytes of each of `pictures` ({file name in the site: bytes}) zeroed,
    and the table of where each was: [{'at': address, 'size': bytes, 'file': name}]. Each picture
    must stand exactly once in the module's initial memory (its data segments laid out, zeros
    between them: the optimiser leaves the runs of zeros out of the segments)."""
    segments = list(data_segments(module))
    top = max(address + length for address, _, length in segments)
    memory = bytearray(top)
    for address, start, length in segments:
        memory[address:address + length] = module[start:start + length]
    out = bytearray(module)
    table = []
    for name, picture in pictures.items():
        at = memory.find(picture)
        if at < 0 or memory.find(picture, at + 1) >= 0:
            raise ValueError('%s does not stand once in the module' % name)
        end = at + len(picture)
        for address, start, length in segments:
            low, high = max(address, at), min(address + length, end)
            if low < high:
                out[start + low - address:start + high - address] = bytes(high - low)
        table.append({'at': at, 'size': len(picture), 'file': name})
    return bytes(out), table


def table_js(table):
    """The page's constant for the pictures it fetches (none: an empty table)."""
    return 'const ZV_PICTURES = Object.freeze(%s);\n' % json.dumps(table, separators=(',', ':'))
