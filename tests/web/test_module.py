"""The WebAssembly the web build ships: read in its disassembly (wabt's wasm-objdump), no loop in
it calls a function per byte; and the page's own JPEG decoder (the site's zorvanka-decoder.wasm)
run under node with the page's imports: libjpeg-turbo's pixels of every picture, and damaged data
refused. A std::vector constructs and destroys its elements one by one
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


# Decodes the JPEG files named after the module with the page's own decoder, instantiated with the
# imports the page gives it (page/pictures.js): prints a line a file, its width, height and its
# pixels as R, G, B (the A bytes checked to be 255) in hexadecimal, or "refused: WHY".
DECODE = r"""
const fs = require('fs');
const [module, ...files] = process.argv.slice(1);
class DecoderFailure extends Error {}
const imports = {env: {failed: (code) => { throw new DecoderFailure('message ' + code); }, emscripten_notify_memory_growth: () => {}}};
let decoder = null;
for (const file of files) {
  if (!decoder) {
    decoder = new WebAssembly.Instance(new WebAssembly.Module(fs.readFileSync(module)), imports).exports;
    decoder._initialize();
  }
  const jpeg = fs.readFileSync(file), d = decoder;
  const at = d.allocate(jpeg.length), size = d.allocate(8);
  new Uint8Array(d.memory.buffer).set(jpeg, at);
  try {
    const pixels = d.decode(at, jpeg.length, size);
    const [width, height] = new Int32Array(d.memory.buffer, size, 2);
    const rgba = new Uint8Array(d.memory.buffer, pixels, width * height * 4);
    const rgb = Buffer.alloc(width * height * 3);
    let opaque = true;
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
      opaque = opaque && rgba[i + 3] === 255;
    }
    console.log(opaque ? width + ' ' + height + ' ' + rgb.toString('hex') : 'not opaque');
    d.release(pixels);
  } catch (error) {
    if (!(error instanceof DecoderFailure)) throw error;
    console.log('refused: ' + error.message);
    decoder = null;  // as the page does: a new instance after a failure
  }
}
"""


class OwnDecoderTest(unittest.TestCase):
    def test_pictures_and_damaged_data(self):
        """The site's own decoder gives each picture as djpeg decodes it (accurate integer inverse
        DCT), byte for byte; a picture cut short, or with a byte of its scans changed into a
        marker, is refused (never papered over with grey), and the next one decoded again."""
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
        import deals
        folder = os.environ['ZORVANKA_PICTURES']
        pictures = [os.path.join(folder, 'picture%d.jpg' % n) for n in range(1, 8)]
        with open(pictures[0], 'rb') as f:
            whole = f.read()
        with tempfile.TemporaryDirectory() as tmp:
            damaged = {'cut short': whole[:len(whole) // 2], 'a marker in its scans': whole[:len(whole) // 2] + b'\xff\xd9' + whole[len(whole) // 2 + 2:]}
            paths = []
            for name, data in damaged.items():
                paths.append(os.path.join(tmp, name.replace(' ', '-') + '.jpg'))
                with open(paths[-1], 'wb') as f:
                    f.write(data)
            lines = subprocess.run(['node', '-e', DECODE, os.path.join(SITE, 'zorvanka-decoder.wasm'),
                                    *pictures[:1], *paths, *pictures], capture_output=True, text=True, check=True).stdout.splitlines()
        self.assertEqual(len(lines), 10)
        shown = [lines[0]] + lines[3:]
        for n, (line, path) in enumerate(zip(shown, pictures[:1] + pictures), 1):
            with self.subTest(picture=os.path.basename(path), run=n):
                rows = deals.decode_picture(path)
                expected = '%d %d %s' % (len(rows[0]), len(rows), bytes(c for row in rows for p in row for c in p).hex())
                self.assertTrue(line == expected, '%s is not djpeg\'s decoding: %s' % (os.path.basename(path), line[:40]))
        for name, line in zip(damaged, lines[1:3]):
            with self.subTest(damaged=name):
                self.assertTrue(line.startswith('refused: '), '%s: %s' % (name, line[:40]))


if __name__ == '__main__':
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
