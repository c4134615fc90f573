"""The web page's figures for make bench: its size (raw and gzip) and its start-up in headless
Chromium, from the navigation to the first frame that shows the board, beside a plain page of
sixteen buttons over an image (the browser's floor), runs interleaved in one browser."""
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
from browser import Browser  # noqa: E402

# Set before each page's own script: the time of the first animation frame after which the board
# (sixteen buttons, fifteen showing, and the picture) is on the screen, from the navigation's start.
WATCH = """(() => {
  const now = performance.now.bind(performance);
  const shown = () => {
    const buttons = [...document.querySelectorAll('button')].filter((b) => /^[0-9]+$/.test(b.textContent));
    const image = document.querySelector('img');
    return buttons.length === 16 && buttons.filter((b) => getComputedStyle(b).display !== 'none').length === 15 &&
           (!image || (image.complete && image.naturalWidth > 0));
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


def measure(page, runs):
    """The page's size and start-up beside the plain page's, `runs` interleaved runs each."""
    with open(page, 'rb') as f:
        data = f.read()
    result = {'page_bytes': len(data), 'page_gzip_bytes': len(gzip.compress(data, 9, mtime=0))}
    folder = tempfile.mkdtemp(prefix='zv-bench-web-')
    try:
        plain = plain_page(folder)
        times = {'zorvanka.html': [], 'plain page': []}
        with Browser() as browser:
            browser.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': WATCH})
            for _ in range(runs):
                times['zorvanka.html'].append(startup(browser, 'file://' + os.path.abspath(page)))
                times['plain page'].append(startup(browser, 'file://' + plain))
        result['startup_ms'] = {name: {'min': min(v), 'median': statistics.median(v), 'max': max(v), 'n': len(v)}
                                for name, v in times.items()}
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return result


def report(r):
    print(f"web page: {r['page_bytes']} bytes, {r['page_gzip_bytes']} with gzip -9")
    floor = r['startup_ms']['plain page']['median']
    for name, s in r['startup_ms'].items():
        print(f"  navigation to the first frame with the board, {name}: {s['min']:.1f} / {s['median']:.1f} / "
              f"{s['max']:.1f} ms, {s['median'] / floor:.2f} x the plain page")


if __name__ == '__main__':
    report(measure(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-web', 'zorvanka.html'),
                   int(os.environ.get('BENCH_RUNS', '15'))))
