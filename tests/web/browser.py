"""Headless Chromium driven through chromedriver (Debian's chromium, chromium-driver and
python3-selenium), for the page's tests, its screenshot and the bench: a fresh profile each time,
nothing of the browser's own on the network, the page's clock set from outside the page."""
import base64
import json
import os
import shutil
import signal
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'x11'))
from xsession import MARKER, marked_processes  # noqa: E402


class Browser:
    """One headless Chromium; `scale` is the device pixel ratio it pretends."""

    def __init__(self, scale=1.0, width=900, height=760):
        self.profile = tempfile.mkdtemp(prefix='zv-chromium-')
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ('--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                         '--disable-component-update', '--disable-sync', '--user-data-dir=' + self.profile,
                         '--window-size=%d,%d' % (width, height), '--force-device-scale-factor=%g' % scale,
                         '--hide-scrollbars', '--font-render-hinting=none'):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
        # The browser's processes carry a marker of their own, so that none outlives close() (and
        # CI's check for leftovers sees any that would).
        self.marker = 'web-%d-%d' % (os.getpid(), id(self))
        env = dict(os.environ, **{MARKER: self.marker})
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER, env=env), options=options)
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise

    def set_clock(self, wall_ms, tick_ms):
        """From the next page on, the page's wall clock (Date.now, UTC milliseconds) and tick
        (performance.now) stand still at these values; set before the page's own script runs."""
        source = ('(() => { const wall = %d, tick = %d; Date.now = () => wall; '
                  'performance.now = () => tick; })();' % (wall_ms, tick_ms))
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': source})

    def console(self):
        """The console's messages since the last call, as (level, text)."""
        return [(entry['level'], entry['message']) for entry in self.driver.get_log('browser')]

    def requests(self):
        """The URLs the page asked for since the last call (the network domain's log)."""
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        return urls

    def screenshot(self, path, clip=None):
        """The viewport (or the part `clip` = [left, top, width, height] of it, in CSS pixels) at
        the device's pixels, as PNG."""
        args = {'format': 'png'}
        if clip:
            args['clip'] = dict(zip(('x', 'y', 'width', 'height'), clip), scale=1)
        data = self.driver.execute_cdp_cmd('Page.captureScreenshot', args)['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.driver.quit()
        finally:
            end = time.monotonic() + 5
            while marked_processes(self.marker) and time.monotonic() < end:
                time.sleep(0.05)
            for pid, _ in marked_processes(self.marker):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
