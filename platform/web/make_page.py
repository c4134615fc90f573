#!/usr/bin/python3
"""Writes the one page of the web build: the shell with its style, the page's script, the runtime
emscripten made, the WebAssembly module and the window font inlined, under a Content-Security-Policy
that lets the page run nothing but itself (script and style by hash, no connection at all).

usage: make_page.py SHELL STYLE PAGE_JS RUNTIME_JS MODULE_WASM FONT OUT
The page depends on its inputs alone (no time, no path), so the same sources give the same bytes.
"""
import base64
import hashlib
import sys


def read(path, mode='r'):
    with open(path, mode) as f:
        return f.read()


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode('utf-8')).digest()).decode('ascii') + "'"


def main(shell, style, page_js, runtime_js, module, font, out):
    wasm = base64.b64encode(read(module, 'rb')).decode('ascii')
    font_data = base64.b64encode(read(font, 'rb')).decode('ascii')
    runtime = read(runtime_js)
    if '</script' in runtime.lower() or '</script' in read(page_js).lower():
        sys.exit('make_page: a script holds "</script", which would end it early')
    script = ('\nconst ZV_WASM = "' + wasm + '";\nconst ZV_FONT = "' + font_data + '";\n'
              + read(page_js) + '\n' + runtime + '\n')
    css = '\n' + read(style)
    policy = '; '.join([
        "default-src 'none'",
        "script-src " + digest(script) + " 'wasm-unsafe-eval'",
        "style-src " + digest(css),
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = read(shell)
    for mark, value in (('@CSP@', policy), ('@STYLE@', css), ('@SCRIPT@', script)):
        if page.count(mark) != 1:
            sys.exit('make_page: %s must stand once in %s' % (mark, shell))
        page = page.replace(mark, value)
    with open(out, 'w', newline='\n') as f:
        f.write(page)


if __name__ == '__main__':
    if len(sys.argv) != 8:
        sys.exit('usage: make_page.py SHELL STYLE PAGE_JS RUNTIME_JS MODULE_WASM FONT OUT')
    main(*sys.argv[1:])
