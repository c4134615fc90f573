"""The web build's figures for make bench, all pages served over HTTP on 127.0.0.1 as a web server
sends them (gzip -9 for text and WebAssembly): the sizes of the site and of the one-file page; the
first painted board at device scales 1, 2 and 3 in headless Chromium (cache and service worker
bypassed: a first visit), from the navigation to the first frame that shows the board, the site and
the one-file page beside the peer (Simon Tatham's Fifteen, the emscripten Release build of Debian's
sgt-puzzles, bench/peer-web.sh), a one-file plain page of sixteen buttons over one JPEG (the
browser's floor) and two WebAssembly programs that only draw a board (bench/floor-web.sh): one
built with emscripten's runtime as the peer is (bench/floor-web.c) and one with no runtime, which its
page's own few lines instantiate as it arrives (bench/floor-loader.c, the lowest floor of any board a
WebAssembly program draws), in interleaved rounds; the bytes the site's first visit fetched before
its board (Resource Timing's transfer sizes, headers included); and Lighthouse's scores and timings with its mobile
preset (simulated slow 4G and CPU), for ours and the peer, each page also once more with the
board's hook, whose mark makes the board's time Lighthouse's largest contentful paint."""
import functools
import gzip
import http.server
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
from browser import Browser  # noqa: E402

# Set before each page's own script: the time of the first animation frame after which the board
# is on the screen, from the navigation's start. Ours and the plain page: sixteen buttons, fifteen
# showing, and the picture (an <img> decoded, or the canvas painted with it where it shows: in the
# gap, the hidden button's place). A painted picture is many colours over the gap; a blank or
# plainly filled canvas has a few. The peer (and the WebAssembly floor) draws its whole board on
# its canvas at once: its tiles, their edges and numbers are several colours along the middle
# row, its empty canvas one.
WATCH = """(() => {
  const now = performance.now.bind(performance);
  // The colours in the canvas' rectangle, at every `step`th pixel across and down.
  const colours = (canvas, left, top, width, height, step) => {
    if (!canvas.width || !canvas.height || width < 1 || height < 1) return 0;
    const data = canvas.getContext('2d').getImageData(left, top, width, height).data;
    const seen = new Set();
    for (let y = 0; y < height; y += step)
      for (let i = y * width * 4; i < (y + 1) * width * 4; i += 4 * step) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  };
  const shown = () => {
    const peer = document.getElementById('puzzlecanvas');
    if (peer) return colours(peer, 0, peer.height >> 1, peer.width, 1, 1) >= 3;
    const buttons = [...document.querySelectorAll('button')].filter((b) => /^[0-9]+$/.test(b.textContent));
    const image = document.querySelector('img');
    const canvas = document.querySelector('canvas.zv-surface');
    const gaps = buttons.filter((b) => getComputedStyle(b).display === 'none');
    if (buttons.length !== 16 || gaps.length !== 1) return false;
    if (image) return image.complete && image.naturalWidth > 0;
    // The gap's square, within its edges; a photograph has many colours there, even its sky.
    const gap = gaps[0].style, d = canvas.height / canvas.clientHeight;
    const left = Math.round((parseFloat(gap.left) + 3) * d), top = Math.round((parseFloat(gap.top) + 3) * d);
    const side = Math.round((parseFloat(gap.width) - 6) * d);
    return colours(canvas, left, top, side, side, Math.max(1, Math.round(2 * d))) >= 16;
  };
  const frame = () => {
    if (shown()) requestAnimationFrame(() => { window.zvBoardShown = now(); });
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();"""


def plain_page(folder):
    """The floor: sixteen buttons (one hidden) over a picture, as plain HTML and CSS in one file
    (the picture a data: URI), as our one-file page carries its pictures."""
    import base64
    with open(os.path.join(ROOT, 'resources', 'pictures', 'picture1.jpg'), 'rb') as f:
        picture = 'data:image/jpeg;base64,' + base64.b64encode(f.read()).decode('ascii')
    buttons = '\n'.join(
        f'<button style="left:{104 * (c % 4)}px;top:{24 + 104 * (c // 4)}px{";display:none" if c == 7 else ""}">'
        f'{c + 1}</button>' for c in range(16))
    os.makedirs(folder)
    with open(os.path.join(folder, 'index.html'), 'w') as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>plain</title><style>'
                'div{position:relative;width:416px;height:440px;overflow:hidden}'
                'img{position:absolute;left:0;top:24px}'
                'button{position:absolute;width:105px;height:105px;font:33px sans-serif}</style></head>'
                f'<body><div><img src="{picture}" alt="">{buttons}</div></body></html>')


SCALES = (1, 2, 3)
TOOLS = os.path.join(ROOT, 'tools')
LIGHTHOUSE = os.path.join(TOOLS, 'node_modules', '.bin', 'lighthouse')
CATEGORIES = ('performance', 'accessibility', 'best-practices', 'seo')
TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
         '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
         '.css': 'text/css', '.txt': 'text/plain; charset=utf-8', '.svg': 'image/svg+xml', '.ttf': 'font/ttf', '.woff2': 'font/woff2'}


# What the server compresses, as most do: text and WebAssembly, but not fonts (a WOFF2 font is
# compressed already, and a server sends a TrueType font as it is) or pictures.
COMPRESSED = ('.html', '.js', '.mjs', '.wasm', '.json', '.webmanifest', '.css', '.svg', '.txt')


class Serving(http.server.SimpleHTTPRequestHandler):
    """Sends the files as a web server does: text and WebAssembly compressed with gzip -9 for a
    browser that accepts it (made once a file, so no request waits for it); anything missing,
    robots.txt among them: 404."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)
    compressed = {}
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        kind = os.path.splitext(path)[1]
        if kind not in COMPRESSED or not os.path.isfile(path) or 'gzip' not in self.headers.get('Accept-Encoding', ''):
            return super().do_GET()
        with self.lock:
            if path not in self.compressed:
                with open(path, 'rb') as f:
                    self.compressed[path] = gzip.compress(f.read(), 9, mtime=0)
            data = self.compressed[path]
        self.send_response(200)
        self.send_header('Content-Type', TYPES[kind])
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)


class Server:
    """The folder served on a free port of 127.0.0.1 while in a `with`."""
    def __init__(self, folder):
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Serving, directory=folder))
        self.origin = f'http://127.0.0.1:{self.httpd.server_address[1]}'

    def __enter__(self):
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


def cold(browser, origin):
    """Every later visit a first one: no HTTP cache, no service worker, nothing stored."""
    browser.driver.execute_cdp_cmd('Network.enable', {})
    browser.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
    browser.driver.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': True})
    browser.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': WATCH})


def startup(browser, url, origin, timeout=30):
    """Milliseconds from the navigation's start to the first frame that shows the board; the page
    is then left and what it stored (a service worker, its caches) cleared."""
    browser.driver.get(url)
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shown = browser.driver.execute_script('return window.zvBoardShown')
            if shown is not None:
                return shown
            time.sleep(0.005)
        raise RuntimeError(url + ' never showed its board')
    finally:
        browser.driver.get('about:blank')
        browser.driver.execute_cdp_cmd('Storage.clearDataForOrigin', {'origin': origin, 'storageTypes': 'all'})


# Run once the board is shown: every file the page fetched, with the bytes that came for it (Resource
# Timing's transferSize: headers and body as sent) and whether it had come before the board.
FETCHED = """
const board = window.zvBoardShown, page = performance.getEntriesByType('navigation')[0];
return [page, ...performance.getEntriesByType('resource')].map((e) =>
  [new URL(e.name).pathname.split('/').pop() || 'index.html', e.transferSize, e.responseEnd <= board]);
"""


def before_board(url, origin, visits=3):
    """The bytes that came before the board on a first visit at device scale 1, file by file, from
    the visit with the most of them (the dealt picture differs from visit to visit; so may the
    files that had come before the board): {file: bytes} and their sum, the dealt picture (a
    file under pictures/) apart."""
    best = None
    with Browser(scale=1) as browser:
        cold(browser, origin)
        for _ in range(visits):
            browser.driver.get(url)
            try:
                deadline = time.monotonic() + 30
                while browser.driver.execute_script('return window.zvBoardShown') is None:
                    if time.monotonic() > deadline:
                        raise RuntimeError(url + ' never showed its board')
                    time.sleep(0.005)
                time.sleep(1)  # what came after the board too, for the record
                fetched = browser.driver.execute_script(FETCHED)
            finally:
                browser.driver.get('about:blank')
                browser.driver.execute_cdp_cmd('Storage.clearDataForOrigin', {'origin': origin, 'storageTypes': 'all'})
            files = {name: size for name, size, before in fetched if before}
            pictures = [name for name in files if name.startswith('picture')]
            visit = {'files': files, 'after': {name: size for name, size, before in fetched if not before},
                     'dealt_picture': sum(files[name] for name in pictures),
                     'bytes': sum(size for name, size in files.items() if name not in pictures)}
            if best is None or visit['bytes'] > best['bytes']:
                best = visit
    return best


def iqm(values):
    """The interquartile mean: the mean of the middle half (a quarter of the runs, rounded down,
    left off at each end)."""
    v = sorted(values)
    k = len(v) // 4
    return statistics.mean(v[k:len(v) - k])


def summary(values):
    return {'iqm': iqm(values), 'min': min(values), 'median': statistics.median(values), 'max': max(values),
            'n': len(values), 'runs': values}


def rounds(pages, origin, runs, scale):
    """`runs` rounds of a visit to each page at the device scale, one browser, the order turned by
    one page each round (so that no page always follows the same one)."""
    times = {name: [] for name in pages}
    names = list(pages)
    with Browser(scale=scale) as browser:
        cold(browser, origin)
        for name in names:  # a visit each first, unmeasured: the browser's own start-up aside
            startup(browser, origin + pages[name], origin)
        for r in range(runs):
            for name in names[r % len(names):] + names[:r % len(names)]:
                times[name].append(startup(browser, origin + pages[name], origin))
    return {name: summary(v) for name, v in times.items()}


# Set beside WATCH for Lighthouse: once the board is shown, a large text along the foot of the
# screen, painted the frame after: the largest paint there, so that Lighthouse's largest contentful
# paint is the board's time (a frame late), throttled as Lighthouse throttles every other figure.
BOARD_MARK = """(() => {
  const mark = () => {
    if (window.zvBoardShown === undefined) return requestAnimationFrame(mark);
    const text = document.createElement('div');
    text.textContent = 'board shown';
    text.style.cssText = 'position: fixed; left: 0; bottom: 0; z-index: 99; font: bold 160px sans-serif; ' +
      'color: #fff; white-space: nowrap; pointer-events: none';
    document.documentElement.append(text);
  };
  requestAnimationFrame(mark);
})();"""


def with_board_mark(source, target, page):
    """A copy of the folder `source` in `target` whose `page` runs WATCH and BOARD_MARK first (right
    after its character set, before any policy of the page's own)."""
    shutil.copytree(source, target, symlinks=False)
    path = os.path.join(target, page)
    with open(path, encoding='utf-8') as f:
        html = f.read()
    charset = re.search(r'<meta[^>]*charset[^>]*>', html, re.I)
    if not charset:
        raise RuntimeError(page + ' names no character set to set the hook after')
    hook = '<script>' + WATCH + '\n' + BOARD_MARK + '</script>'
    with open(path, 'w', encoding='utf-8') as f:
        f.write(html[:charset.end()] + hook + html[charset.end():])


def lighthouse(url, folder):
    """Lighthouse's four scores (0-100) and its timings for the page with its default (mobile)
    settings and throttling (simulated)."""
    report = os.path.join(folder, 'report.json')
    profile = tempfile.mkdtemp(prefix='zv-bench-lighthouse-')
    try:
        flags = '--headless=new --no-first-run --disable-gpu --user-data-dir=' + profile
        if os.geteuid() == 0:
            flags += ' --no-sandbox'  # Chromium's sandbox refuses to run as root
        subprocess.run([LIGHTHOUSE, url, '--quiet', '--output=json', '--output-path=' + report,
                        '--only-categories=' + ','.join(CATEGORIES), '--chrome-flags=' + flags],
                       env=dict(os.environ, CHROME_PATH='/usr/bin/chromium'), check=True, timeout=300,
                       stdout=subprocess.DEVNULL)
        with open(report) as f:
            r = json.load(f)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    audits = r['audits']
    metric = lambda name: audits[name]['numericValue']  # noqa: E731
    return {'scores': {c: round(100 * r['categories'][c]['score']) for c in CATEGORIES},
            'first_contentful_paint_ms': metric('first-contentful-paint'),
            'largest_contentful_paint_ms': metric('largest-contentful-paint'),
            'total_blocking_time_ms': metric('total-blocking-time'),
            'speed_index_ms': metric('speed-index'),
            'cumulative_layout_shift': metric('cumulative-layout-shift')}


def folder_bytes(folder):
    """The folder's bytes, raw and with each file compressed as the server sends it."""
    raw = packed = 0
    for base, _, files in os.walk(folder):
        for name in files:
            with open(os.path.join(base, name), 'rb') as f:
                data = f.read()
            raw += len(data)
            packed += len(gzip.compress(data, 9, mtime=0)) if os.path.splitext(name)[1] in COMPRESSED else len(data)
    return raw, packed


def measure(page, runs, site=None, peer=None, compared=None, floor=None, floor_loader=None):
    """The sizes, the first board at each device scale (`runs` interleaved rounds) and
    Lighthouse's scores and timings, the board's among them. `page`: the one-file page; `site`: the site's folder;
    `peer`: the peer's folder (fifteen.html); `compared`: another one-file page to set beside;
    `floor`, `floor_loader`: the WebAssembly floors' folders (bench/floor-web.sh)."""
    with open(page, 'rb') as f:
        data = f.read()
    result = {'page_bytes': len(data), 'page_gzip_bytes': len(gzip.compress(data, 9, mtime=0)), 'startup_ms': {}}
    folder = tempfile.mkdtemp(prefix='zv-bench-web-')
    try:
        pages = {}
        if site:
            os.symlink(os.path.abspath(site), os.path.join(folder, 'site'))
            pages['site'] = '/site/'
            result['site_bytes'], result['site_gzip_bytes'] = folder_bytes(site)
        os.makedirs(os.path.join(folder, 'page'))
        shutil.copy(page, os.path.join(folder, 'page', 'index.html'))
        pages['zorvanka.html'] = '/page/'
        if compared:
            os.makedirs(os.path.join(folder, 'compared'))
            shutil.copy(compared, os.path.join(folder, 'compared', 'index.html'))
            pages['zorvanka.html (compared)'] = '/compared/'
        if peer:
            os.symlink(os.path.abspath(peer), os.path.join(folder, 'peer'))
            pages['peer'] = '/peer/fifteen.html'
            result['peer_bytes'], result['peer_gzip_bytes'] = folder_bytes(peer)
        if floor:
            os.symlink(os.path.abspath(floor), os.path.join(folder, 'floor'))
            pages['WebAssembly floor'] = '/floor/'
        if floor_loader:
            os.symlink(os.path.abspath(floor_loader), os.path.join(folder, 'floor-loader'))
            pages['WebAssembly floor, own loader'] = '/floor-loader/'
        plain_page(os.path.join(folder, 'plain'))
        pages['plain page'] = '/plain/'
        # For Lighthouse, each of ours and the peer also with the board's hook in its page.
        marked = {}
        for name, page_file in (('site', 'index.html'), ('zorvanka.html', 'index.html'), ('peer', 'fifteen.html')):
            if name in pages:
                where = pages[name].strip('/').split('/')[0]
                with_board_mark(os.path.join(folder, where), os.path.join(folder, where + '-marked'), page_file)
                marked[name] = pages[name].replace('/' + where + '/', '/' + where + '-marked/')
        with Server(folder) as server:
            for scale in SCALES:
                result['startup_ms'][f'scale {scale}'] = rounds(pages, server.origin, runs, scale)
            if site:
                result['site_before_board'] = before_board(server.origin + pages['site'], server.origin)
            if os.environ.get('BENCH_LIGHTHOUSE', '1') != '0':
                result['lighthouse_mobile'] = {}
                for name, path in pages.items():
                    if name not in marked:
                        continue
                    scores = lighthouse(server.origin + path, folder)
                    board = lighthouse(server.origin + marked[name], folder)
                    scores['board_ms'] = board['largest_contentful_paint_ms']
                    result['lighthouse_mobile'][name] = scores
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return result


def report(r):
    print(f"web page (one file): {r['page_bytes']} bytes, {r['page_gzip_bytes']} with gzip -9")
    if 'site_bytes' in r:
        print(f"web site: {r['site_bytes']} bytes, {r['site_gzip_bytes']} with gzip -9 (text and WebAssembly)")
    if 'peer_bytes' in r:
        print(f"peer: {r['peer_bytes']} bytes, {r['peer_gzip_bytes']} with gzip -9")
    for scale, pages in r['startup_ms'].items():
        floor = pages['plain page']['iqm']
        peer = pages.get('peer', {}).get('iqm')
        for name, s in pages.items():
            print(f"  first board, device {scale}, {name}: interquartile mean {s['iqm']:.1f} ms "
                  f"(min {s['min']:.1f}, median {s['median']:.1f}, max {s['max']:.1f}, {s['n']} runs), "
                  f"{s['iqm'] / floor:.2f} x the plain page" + (f", {s['iqm'] / peer:.2f} x the peer" if peer else ''))
    if 'site_before_board' in r:
        b = r['site_before_board']
        print(f"  the site's first visit before its board, device scale 1: {b['bytes']} bytes besides the dealt "
              f"picture ({b['dealt_picture']}): " + ', '.join(f'{name} {size}' for name, size in sorted(b['files'].items())))
    for name, m in r.get('lighthouse_mobile', {}).items():
        print(f'  Lighthouse, mobile, {name}: ' + ', '.join(f'{c} {v}' for c, v in m['scores'].items()) +
              f"; first contentful paint {m['first_contentful_paint_ms']:.0f} ms, largest "
              f"{m['largest_contentful_paint_ms']:.0f} ms, total blocking "
              f"time {m['total_blocking_time_ms']:.0f} ms, speed index {m['speed_index_ms']:.0f} ms, "
              f"layout shift {m['cumulative_layout_shift']:.3f}; the board (its hook's mark, Lighthouse's "
              f"largest paint) {m['board_ms']:.0f} ms")


def arguments():
    """The pages as make bench builds them: the one-file page and the site in WEB_BUILD
    (build-web), the peer in the bench's build folder (BENCH_BUILD, build-bench); BENCH_WEB_COMPARE
    names another one-file page to set beside."""
    web = os.path.join(ROOT, os.environ.get('WEB_BUILD', 'build-web'))
    site = os.path.join(web, 'site')
    bench = os.path.join(ROOT, os.environ.get('BENCH_BUILD', 'build-bench'))
    peer, floor = os.path.join(bench, 'peer-web', 'site'), os.path.join(bench, 'floor-web', 'site')
    floor_loader = os.path.join(bench, 'floor-web', 'loader')
    return {'page': os.path.join(web, 'zorvanka.html'), 'site': site if os.path.isdir(site) else None,
            'peer': peer if os.path.isdir(peer) else None, 'compared': os.environ.get('BENCH_WEB_COMPARE'),
            'floor': floor if os.path.isdir(floor) else None,
            'floor_loader': floor_loader if os.path.isdir(floor_loader) else None}


if __name__ == '__main__':
    report(measure(runs=int(os.environ.get('BENCH_RUNS', '21')), **arguments()))
