"""The WebAssembly the web build ships, read in its disassembly (wabt's wasm-objdump): no loop in
it calls a function per byte. A std::vector constructs and destroys its elements one by one
through its allocator; where the optimiser keeps the allocator's accessor out of line (as -Os did
for the pictures' bytes) that is a call for every byte of every picture sized or freed, which no
test of the pixels notices."""
import base64
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zlib

SITE = os.environ.get('ZORVANKA_SITE', 'site')
PAGE = os.environ.get('ZORVANKA_PAGE', 'zorvanka.html')
FUNCTION = re.compile(r'^[0-9a-f]+ func\[(\d+)\]')
# What a function may do and still be one that only works out an address from its arguments
# (an accessor such as a vector's allocator, `this + 8`): nothing that reads, writes or calls.
ACCESSOR = re.compile(r'^(local\.get|local\.set|local\.tee|i32\.const|i64\.const|i32\.add|i32\.sub|i32\.shl|'
                      r'i32\.mul|drop|nop|return|end)\b')


SMALL = 24  # instructions in a loop that does little but step and call


def functions(disassembly):
    """{index: [(depth, instruction)]} of `wasm-objdump -d`'s text; depth is the instruction's
    nesting (its indentation)."""
    found, current = {}, None
    for line in disassembly.splitlines():
        head = FUNCTION.match(line)
        if head:
            current = found.setdefault(int(head.group(1)), [])
        elif current is not None and '|' in line:
            text = line.split('|', 1)[1]
            current.append(((len(text) - len(text.lstrip())) // 2, text.strip()))
    return found


def per_byte_call_loops(disassembly):
    """[(function, callee)] of the small innermost loops (a vector's construction or destruction
    of its elements: a few instructions besides the call) that call an accessor (a function that
    only works out a value from its arguments: no load, store or call) while stepping one of their
    locals by one towards a bound that is not a constant: a call an element, an element a byte."""
    code = functions(disassembly)
    accessors = {f for f, body in code.items() if all(ACCESSOR.match(i) for _, i in body)}
    found = []
    for f, body in code.items():
        for at, (depth, instruction) in enumerate(body):
            if not instruction.startswith('loop'):
                continue
            end = next(j for j in range(at + 1, len(body)) if body[j][0] == depth and body[j][1] == 'end')
            inner = [i for _, i in body[at + 1:end]]
            if len(inner) > SMALL or any(i.startswith('loop') for i in inner):
                continue
            steps = any(inner[k] == 'i32.const 1' and inner[k + 1] in ('i32.add', 'i32.sub')
                        for k in range(len(inner) - 1))
            # The exit's test against a constant bound: a loop over a fixed number of things.
            bounded = any(re.match(r'i32\.const \d+$', inner[k]) and inner[k + 1] in ('i32.ne', 'i32.lt_u', 'i32.lt_s')
                          for k in range(len(inner) - 1))
            callees = {int(i.split()[1]) for i in inner if re.match(r'call \d+', i)}
            for callee in sorted(callees & accessors):
                if steps and not bounded:
                    found.append((f, callee))
    return found


def disassembled(module):
    with tempfile.NamedTemporaryFile(suffix='.wasm') as f:
        f.write(module)
        f.flush()
        return subprocess.run(['wasm-objdump', '-d', f.name], capture_output=True, text=True, check=True).stdout


# A module with the loop a vector of bytes sizes itself with when its allocator's accessor stays
# out of line, and the same loop with the accessor inlined (wabt's text format).
PLANTED = """
(module
  (memory 1)
  (func $alloc (param i32) (result i32) local.get 0 i32.const 8 i32.add)
  (func $grow (param $v i32) (param $end i32) (local $p i32)
    local.get $v i32.load offset=4 local.set $p
    loop
      local.get $v call $alloc drop
      local.get $v local.get $p i32.const 1 i32.add local.tee $p i32.store offset=4
      local.get $p local.get $end i32.ne br_if 0
    end)
  (func $grow_inlined (param $v i32) (param $end i32) (local $p i32)
    local.get $v i32.load offset=4 local.set $p
    loop
      local.get $v local.get $p i32.const 1 i32.add local.tee $p i32.store offset=4
      local.get $p local.get $end i32.ne br_if 0
    end)
  (export "grow" (func $grow))
  (export "grow_inlined" (func $grow_inlined)))
"""


class PerByteCallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ('wasm-objdump', 'wat2wasm'):
            if subprocess.run(['which', tool], capture_output=True).returncode:
                raise unittest.SkipTest(tool + ' is missing: run scripts/setup.sh web (it installs wabt)')

    def test_the_detector_sees_the_loop(self):
        """The reading finds the loop of a vector of bytes whose accessor stayed out of line, and
        not the same loop with it inlined."""
        with tempfile.TemporaryDirectory() as folder:
            source, module = os.path.join(folder, 'planted.wat'), os.path.join(folder, 'planted.wasm')
            with open(source, 'w') as f:
                f.write(PLANTED)
            subprocess.run(['wat2wasm', source, '-o', module], check=True)
            with open(module, 'rb') as f:
                found = per_byte_call_loops(disassembled(f.read()))
        self.assertEqual(found, [(1, 0)], 'the planted loop (in function 1, calling function 0) alone')

    def test_shipped_modules(self):
        """The site's module, the one page's and the site's fallback decoder (as they ship) call no
        function per byte."""
        modules = {}
        with open(os.path.join(SITE, 'zorvanka.wasm'), 'rb') as f:
            modules['site/zorvanka.wasm'] = f.read()
        decoder = os.path.join(SITE, 'zorvanka-decoder.wasm')
        if os.path.exists(decoder):
            with open(decoder, 'rb') as f:
                modules['site/zorvanka-decoder.wasm'] = f.read()
        with open(PAGE, encoding='utf-8') as f:
            page = f.read()
        for name, text in re.findall(r'const (ZV_[A-Z]+) = "([A-Za-z0-9+/=]*)"', page):
            data = base64.b64decode(text)
            try:  # deflated, or carried as it is
                data = zlib.decompress(data)
            except zlib.error:
                pass
            if data[:4] == b'\0asm':
                modules['zorvanka.html ' + name] = data
        self.assertIn('zorvanka.html ZV_WASM', modules, 'the one page carries its module')
        for name, module in modules.items():
            with self.subTest(module=name):
                self.assertEqual(per_byte_call_loops(disassembled(module)), [],
                                 '%s: loops that call a function per byte ([(function, callee)])' % name)


if __name__ == '__main__':
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
