"""The web page's figures for make bench: its size (raw and gzip), its start-up in headless
Chromium at device scales 1, 2 and 3, from the navigation to the first frame that shows the board
painted, beside a plain page of sixteen buttons over an image (the browser's floor) at the same
scale, runs interleaved in one browser; and Lighthouse's scores with its mobile preset, the page
served on 127.0.0.1 as a web server sends it (gzip)."""
import functools
import gzip
import http.server
import json
import os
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
# (sixteen buttons, fifteen showing, and the picture, an <img> loaded or the canvas painted with
# it) is on the screen, from the navigation's start. A painted picture is many colours along the
# canvas' middle row; a blank or plainly filled canvas has a few.
WATCH = """(() => {
  const now = performance.now.bind(performance);
  const painted = (canvas) => {
    if (!canvas.width || !canvas.height) return false;
    const row = canvas.getContext('2d').getImageData(0, canvas.height >> 1, canvas.width, 1).data;
    const colours = new Set();
    for (let i = 0; i < row.length; i += 4) colours.add((row[i] << 16) | (row[i + 1] << 8) | row[i + 2]);
    return colours.size >= 32;
  };
  const shown = () => {
    const buttons = [...document.querySelectorAll('button')].filter((b) => /^[0-9]+$/.test(b.textContent));
    const image = document.querySelector('img');
    const canvas = document.querySelector('canvas.zv-surface');
    return buttons.length === 16 && buttons.filter((b) => getComputedStyle(b).display !== 'none').length === 15 &&
           (!image || (image.complete && image.naturalWidth > 0)) && (!canvas || painted(canvas));
  };
  const frame = () => {
    if (shown()) requestAnimationFrame(() => { window.zvBoardShown = now(); });
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();"""


def plain_page(folder):
    """The floor: sixteen buttons (one hidden) over a picture, as plain HTML and CSS."""
    shutil.copy(os.path.join(ROOT, 'resources', 'pictures', 'picture1.jpg'), folder)
    buttons = '\n'.join(
        f'<button style="left:{104 * (c % 4)}px;top:{24 + 104 * (c // 4)}px{";display:none" if c == 7 else ""}">'
        f'{c + 1}</button>' for c in range(16))
    path = os.path.join(folder, 'plain.html')
    with open(path, 'w') as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>plain</title><style>'
                'div{position:relative;width:416px;height:440px;overflow:hidden}'
                'img{position:absolute;left:0;top:24px}'
                'button{position:absolute;width:105px;height:105px;font:33px sans-serif}</style></head>'
                f'<body><div><img src="picture1.jpg" alt="">{buttons}</div></body></html>')
    return path


def startup(browser, url):
    browser.driver.get(url)
    for _ in range(500):
        shown = browser.driver.execute_script('return window.zvBoardShown')
        if shown is not None:
            return shown
        time.sleep(0.005)
    raise RuntimeError(url + ' never showed its board')


SCALES = (1, 2, 3)
LIGHTHOUSE = os.path.join(ROOT, 'tools', 'node_modules', '.bin', 'lighthouse')
CATEGORIES = ('performance', 'accessibility', 'best-practices', 'seo')


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Compressing(Quiet):
    """Sends the page as a web server does: gzip -9 for a browser that accepts it (robots.txt and
    anything else missing: 404)."""
    def do_GET(self):
        if self.path.split('?')[0] != '/index.html' or 'gzip' not in self.headers.get('Accept-Encoding', ''):
            return super().do_GET()
        with open(os.path.join(self.directory, 'index.html'), 'rb') as f:
            data = gzip.compress(f.read(), 9, mtime=0)
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def lighthouse(page):
    """Lighthouse's four scores (0-100) and its timings for the page with its default (mobile)
    settings, the page served (compressed) by a server of our own on a free port of 127.0.0.1."""
    folder = tempfile.mkdtemp(prefix='zv-bench-lighthouse-')
    shutil.copy(page, os.path.join(folder, 'index.html'))
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Compressing, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        report = os.path.join(folder, 'report.json')
        flags = '--headless=new --no-first-run --disable-gpu --user-data-dir=' + os.path.join(folder, 'profile')
        if os.geteuid() == 0:
            flags += ' --no-sandbox'  # Chromium's sandbox refuses to run as root
        subprocess.run([LIGHTHOUSE, f'http://127.0.0.1:{server.server_address[1]}/index.html', '--quiet',
                        '--output=json', '--output-path=' + report, '--only-categories=' + ','.join(CATEGORIES),
                        '--chrome-flags=' + flags], env=dict(os.environ, CHROME_PATH='/usr/bin/chromium'),
                       check=True, timeout=300, stdout=subprocess.DEVNULL)
        with open(report) as f:
            r = json.load(f)
        audits = r['audits']
        return {'scores': {c: round(100 * r['categories'][c]['score']) for c in CATEGORIES},
                'first_contentful_paint_ms': audits['first-contentful-paint']['numericValue'],
                'largest_contentful_paint_ms': audits['largest-contentful-paint']['numericValue'],
                'total_blocking_time_ms': audits['total-blocking-time']['numericValue'],
                'speed_index_ms': audits['speed-index']['numericValue']}
    finally:
        server.shutdown()
        server.server_close()
        shutil.rmtree(folder, ignore_errors=True)


def measure(page, runs):
    """The page's size, its start-up beside the plain page's at each device scale (`runs`
    interleaved runs each), and Lighthouse's scores."""
    with open(page, 'rb') as f:
        data = f.read()
    result = {'page_bytes': len(data), 'page_gzip_bytes': len(gzip.compress(data, 9, mtime=0)), 'startup_ms': {}}
    folder = tempfile.mkdtemp(prefix='zv-bench-web-')
    try:
        plain = plain_page(folder)
        for scale in SCALES:
            times = {'zorvanka.html': [], 'plain page': []}
            with Browser(scale=scale) as browser:
                browser.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': WATCH})
                for _ in range(runs):
                    times['zorvanka.html'].append(startup(browser, 'file://' + os.path.abspath(page)))
                    times['plain page'].append(startup(browser, 'file://' + plain))
            result['startup_ms'][f'scale {scale}'] = {
                name: {'min': min(v), 'median': statistics.median(v), 'max': max(v), 'n': len(v)}
                for name, v in times.items()}
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if os.environ.get('BENCH_LIGHTHOUSE', '1') != '0':
        result['lighthouse_mobile'] = lighthouse(page)
    return result


def report(r):
    print(f"web page: {r['page_bytes']} bytes, {r['page_gzip_bytes']} with gzip -9")
    for scale, pages in r['startup_ms'].items():
        floor = pages['plain page']['median']
        for name, s in pages.items():
            print(f"  navigation to the first frame with the board painted, device {scale}, {name}: "
                  f"{s['min']:.1f} / {s['median']:.1f} / {s['max']:.1f} ms, {s['median'] / floor:.2f} x the plain page")
    if 'lighthouse_mobile' in r:
        m = r['lighthouse_mobile']
        print('  Lighthouse, mobile: ' + ', '.join(f'{c} {v}' for c, v in m['scores'].items()) +
              f"; first contentful paint {m['first_contentful_paint_ms']:.0f} ms, largest "
              f"{m['largest_contentful_paint_ms']:.0f} ms, total blocking time {m['total_blocking_time_ms']:.0f} ms, "
              f"speed index {m['speed_index_ms']:.0f} ms")


if __name__ == '__main__':
    report(measure(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-web', 'zorvanka.html'),
                   int(os.environ.get('BENCH_RUNS', '15'))))
