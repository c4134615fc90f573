"""The browsers the page is tested in, each behind the same small interface: headless Chromium
through chromedriver (Debian's chromium, chromium-driver and python3-selenium; also the
screenshot's and the bench's browser), headless Firefox ESR over WebDriver BiDi through a
puppeteer-core helper (firefox.mjs) and WebKitGTK's MiniBrowser through WebKitWebDriver in an Xvfb
of its own. Each starts with a fresh profile, in the time zone it is given, with nothing of the
browser's own on the network; the page's clock is set from outside the page."""
import base64
import glob
import hashlib
import json
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import urllib3
from selenium import webdriver
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.remote_connection import RemoteConnection

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
FIREFOX = '/usr/bin/firefox-esr'
WEBKITDRIVER = '/usr/bin/WebKitWebDriver'
FIREFOX_HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'firefox.mjs')
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'x11'))
from xsession import MARKER, end_marked, start_xvfb, stop  # noqa: E402


def clock_source(wall_ms, tick_ms):
    """A script that stops the page's wall clock (Date.now, UTC milliseconds) and its tick
    (performance.now) at these values."""
    return ('(() => { const wall = %d, tick = %d; Date.now = () => wall; performance.now = () => tick; })();'
            % (wall_ms, tick_ms))


# Keys by their names in the KeyboardEvent key values ('Tab', 'ArrowDown', 'F10', 'Alt', 'y'),
# 'Space' for ' ', a chord as 'Alt+y' or 'Shift+Tab'.
MODIFIERS = ('Shift', 'Control', 'Alt')
SELENIUM_KEYS = {
    'Tab': Keys.TAB, 'Enter': Keys.ENTER, 'Space': Keys.SPACE, 'Escape': Keys.ESCAPE, 'F10': Keys.F10,
    'ArrowLeft': Keys.ARROW_LEFT, 'ArrowRight': Keys.ARROW_RIGHT, 'ArrowUp': Keys.ARROW_UP,
    'ArrowDown': Keys.ARROW_DOWN, 'Shift': Keys.SHIFT, 'Control': Keys.CONTROL, 'Alt': Keys.ALT,
}


def chord(name):
    """(modifiers, key) of a key's name (see SELENIUM_KEYS)."""
    parts = name.split('+') if len(name) > 1 else [name]
    modifiers, key = parts[:-1], parts[-1]
    if any(m not in MODIFIERS for m in modifiers) or not (len(key) == 1 or key in SELENIUM_KEYS):
        raise ValueError('no such key: %r' % name)
    return modifiers, key


# Run in a page with (base, picture, file): a picture `base + picture`, a script of the page's own
# making and a connection to `base + file`, which a strict policy refuses when `base` is another
# origin; answers [what the connection did, whether the script ran, the directives reported].
REFUSED = """
const [base, picture, file] = arguments, seen = [];
document.addEventListener('securitypolicyviolation', (e) => seen.push(e.effectiveDirective));
const image = new Image();
image.src = base + picture;
document.body.append(image);
const script = document.createElement('script');
script.textContent = 'window.zvInjected = true;';
document.body.append(script);
return fetch(base + file).then(() => 'fetched', () => 'refused').then((fetched) =>
  new Promise((done) => setTimeout(() => done([fetched, !!window.zvInjected, seen.sort()]), 300)));
"""


class BrowserError(AssertionError):
    """The browser refused or failed an operation; says which and why."""


# The colours of the inside of the gap's square (the first tile hidden, every one once the board is
# won) on the client area's canvas: one or two where the board is drawn without its picture, more
# than 90 where any of the seven shows.
GAP_COLOURS = """
const gap = [...document.querySelectorAll('.zv-client > button.zv-button')].find((b) => !b.checkVisibility());
const canvas = document.querySelector('.zv-surface');
if (!gap || !canvas || !canvas.clientWidth) return 0;
const d = canvas.width / canvas.clientWidth;
const data = canvas.getContext('2d').getImageData(Math.round((parseFloat(gap.style.left) + 2) * d),
  Math.round((parseFloat(gap.style.top) + 2) * d), Math.round(100 * d), Math.round(100 * d)).data;
const seen = new Set();
for (let i = 0; i < data.length; i += 4) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
return seen.size;"""
PICTURE_COLOURS = 32


def wait_picture(browser, timeout=10.0):
    """Waits until the board `browser` shows has its picture in the gap: the page decodes the
    picture while the program builds its window and the program draws it when it comes, which may
    be after the board shows. Fails (BrowserError) where it has not come within `timeout` s."""
    end = time.monotonic() + timeout
    while True:
        colours = browser.run(GAP_COLOURS)
        if colours >= PICTURE_COLOURS:
            return
        if time.monotonic() > end:
            raise BrowserError('waited %g s for the picture in the gap; the gap shows %d colour(s), as a board drawn '
                               'without its picture' % (timeout, colours))
        time.sleep(0.02)


# How long the browser has for what it is asked, in seconds: a script (the longest the tests run
# waits 10 s for what it awaits), a page's load, and any request at all (an input or a DevTools
# command, which a driver gives no time of its own, and a script or a load that it does not end in
# theirs: WebKitWebDriver on a tab that stops answering). A browser that lets one go by has stopped
# answering (a page's script that never returns holds its tab): each later request fails at once
# with what it stopped at, rather than waiting its time again.
SCRIPT_S, LOAD_S, COMMAND_S = 20, 20, 30
RemoteConnection.set_timeout(COMMAND_S)


def stopped(engine, what, seconds):
    """The BrowserError of `engine` having given no answer to `what` within `seconds`, kept as
    the reason of every later request."""
    engine.stuck = ('%s stopped answering: no answer to %s within %g s; nothing more is asked of it'
                    % (engine.name, what, seconds))
    return BrowserError(engine.stuck)


def guard(engine):
    """Every command of a selenium engine's driver (its one way to the browser) bounded in time,
    and refused once the browser has stopped answering."""
    execute = engine.driver.execute
    engine.stuck = None

    def guarded(command, params=None):
        if engine.stuck:
            raise BrowserError(engine.stuck)
        started = time.monotonic()
        try:
            return execute(command, params)
        except (TimeoutException, urllib3.exceptions.TimeoutError, socket.timeout):
            raise stopped(engine, '%s %s' % (command, json.dumps(params, default=str)[:160]),
                          round(time.monotonic() - started)) from None
    engine.driver.execute = guarded
    engine.driver.set_script_timeout(SCRIPT_S)
    engine.driver.set_page_load_timeout(LOAD_S)


class SeleniumEngine:
    """What Chromium and WebKit share: WebDriver classic through selenium. The interface every
    engine offers (Firefox's too):
      name                      'chromium', 'firefox' or 'webkit'
      page(path) -> path        the file to load for the page at `path` (a copy, where the engine
                                needs one to carry its preloads)
      set_clock(wall_ms, tick_ms), preload(source) -> handle, unpreload(handle)
                                scripts run before the page's own, from the next document on
      goto(url), reload(), back(), forward()
      run(script, *args)        the body of a function of `arguments`; a promise it returns is
                                awaited; JSON values in and out
      click_at(x, y), tap_at(x, y), hover_at(x, y), keys(*names)
                                real input at viewport coordinates (CSS pixels), keys by name
      accessible_buttons(names, role='button')
                                {name: how many objects of that role (ARIA's: 'button',
                                'toolbar') and accessible name the engine's accessibility tree
                                holds} for each of `names`
      errors()                  the console's errors since the last call
      requests()                the URLs asked for since the last call, or None where unknown
      new_tab()                 a new tab of the same browser (its profile, its service workers),
                                driven from then on
      set_offline(offline) -> bool
                                the network off (True) or on for the tab driven, as a browser's
                                "offline" has it; False where the engine cannot
      switch_away()             another window (Chromium, WebKit) or tab (Firefox) of the browser
                                opened, so that the page's is no longer the active one, then
                                closed, and the page's driven and active again
      close()
    Chromium and Firefox also offer set_viewport(w, h, ratio=None) (a viewport narrower than a
    window can be, and the device pixels a CSS pixel, the engine's own if None: MiniBrowser's
    window is at least 447 CSS pixels wide, its tool bar's width, WebDriver classic has neither a
    viewport of its own nor a zoom, and WebKitGTK's ratio is GDK_SCALE's, fixed at its start),
    screenshot_png(clip) (the viewport or a part of it at the device's pixels, as PNG) and the
    constructor's touch and contrast (a touch screen's pointer, a contrast theme: WebKitGTK takes
    both from the machine alone, and its Xvfb has no touch screen and no such theme); Chromium
    alone screenshot(path, clip)."""

    def run(self, script, *args):
        try:
            return self.driver.execute_script(script, *args)
        except BrowserError:
            raise
        except Exception as error:
            raise BrowserError('%s could not run %r: %s' % (self.name, script[:200], error)) from None

    def goto(self, url):
        self.driver.get(url)

    def reload(self):
        self.driver.refresh()

    def back(self):
        self.driver.back()

    def forward(self):
        self.driver.forward()

    def pointer(self, kind, x, y):
        actions = ActionBuilder(self.driver, mouse=PointerInput(kind, kind))
        actions.pointer_action.move_to_location(round(x), round(y))
        actions.pointer_action.click()
        actions.perform()

    def click_at(self, x, y):
        self.pointer(interaction.POINTER_MOUSE, x, y)

    def hover_at(self, x, y):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(round(x), round(y))
        actions.perform()

    def tap_at(self, x, y):
        self.pointer(interaction.POINTER_TOUCH, x, y)

    def keys(self, *names):
        chain = ActionChains(self.driver)
        for modifiers, key in map(chord, names):
            for m in modifiers:
                chain.key_down(SELENIUM_KEYS[m])
            chain.send_keys(SELENIUM_KEYS.get(key, key))
            for m in reversed(modifiers):
                chain.key_up(SELENIUM_KEYS[m])
        chain.perform()

    def new_tab(self):
        self.driver.switch_to.new_window('tab')

    def switch_away(self):
        page = self.driver.current_window_handle
        self.driver.switch_to.new_window('window')
        self.driver.close()
        self.driver.switch_to.window(page)

    def set_offline(self, offline):
        return False

    def set_clock(self, wall_ms, tick_ms):
        if getattr(self, 'clock', None) is not None:
            self.unpreload(self.clock)
        self.clock = self.preload(clock_source(wall_ms, tick_ms))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Browser(SeleniumEngine):
    """One headless Chromium; `scale` is the device pixel ratio it pretends, `zone` its time zone
    (TZ), the machine's if None; with `touch` a touch screen its pointer (pointer: coarse), with
    `contrast` ('dark' or 'light') a contrast theme of that scheme in force (forced-colors:
    active), both by the DevTools protocol's emulation."""
    name = 'chromium'

    def __init__(self, scale=1.0, width=900, height=760, zone=None, touch=False, contrast=None):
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
        env = dict(os.environ, **{MARKER: self.marker}, **({'TZ': zone} if zone else {}))
        self.clock = None
        self.touch = touch
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER, env=env), options=options)
        except Exception:
            try:
                end_marked(self.marker, self.name)  # a chromedriver or a Chromium that started
            finally:
                shutil.rmtree(self.profile, ignore_errors=True)
            raise
        try:
            guard(self)
            if touch:
                self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
            if contrast:
                self.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': [
                    {'name': 'forced-colors', 'value': 'active'}, {'name': 'prefers-color-scheme', 'value': contrast}]})
        except BaseException:
            self.close()
            raise

    def page(self, path):
        return path

    def preload(self, source):
        return self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': source})['identifier']

    def unpreload(self, handle):
        self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': handle})

    def console(self):
        """The console's messages since the last call, as (level, text)."""
        return [(entry['level'], entry['message']) for entry in self.driver.get_log('browser')]

    def errors(self):
        return [text for level, text in self.console() if level in ('SEVERE', 'ERROR')]

    def accessible_buttons(self, names, role='button'):
        self.driver.execute_cdp_cmd('Accessibility.enable', {})
        nodes = self.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        found = [n.get('name', {}).get('value') for n in nodes
                 if not n.get('ignored') and n.get('role', {}).get('value') == role]
        return {name: found.count(name) for name in names}

    def requests(self):
        """The URLs the page asked for since the last call (the network domain's log)."""
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        return urls

    def tap_at(self, x, y):
        # A touch that the page takes for a finger's: touch emulation on, as a phone has it.
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
        try:
            self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
            self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
        finally:
            if not self.touch:
                self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})

    def set_offline(self, offline):
        # Chromium has it per target: the tab's, and each service worker's, which makes the
        # requests that it leaves to the network itself (a session of its own, through the tab's).
        conditions = {'offline': offline, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1}
        self.driver.execute_cdp_cmd('Network.enable', {})
        self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', conditions)
        self.workers = getattr(self, 'workers', {})  # {(tab, worker): session}
        for target in self.driver.execute_cdp_cmd('Target.getTargets', {})['targetInfos']:
            if target['type'] != 'service_worker':
                continue
            key = (self.driver.current_window_handle, target['targetId'])
            if key not in self.workers:
                self.workers[key] = self.driver.execute_cdp_cmd(
                    'Target.attachToTarget', {'targetId': target['targetId'], 'flatten': False})['sessionId']
            for method, params in (('Network.enable', {}), ('Network.emulateNetworkConditions', conditions)):
                self.messages = getattr(self, 'messages', 0) + 1
                self.driver.execute_cdp_cmd('Target.sendMessageToTarget', {'sessionId': self.workers[key], 'message':
                                            json.dumps({'id': self.messages, 'method': method, 'params': params})})
        return True

    # A new ratio alone (the same viewport) is no news to the page under Chromium's emulation: its
    # media queries then match the new resolution, but none reports a change, nor does a resize
    # observer of the device's pixels. A real Chromium taken to another monitor reports it.
    ratio_alone_reported = False

    def set_viewport(self, width, height, ratio=None):
        # A viewport (the page's screen) narrower than a browser's window can be.
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': width, 'height': height, 'deviceScaleFactor': ratio or 0, 'mobile': False})
        return True

    def screenshot_png(self, clip=None):
        """The viewport (or the part `clip` = [left, top, width, height] of it, in CSS pixels) at
        the device's pixels, as PNG bytes."""
        args = {'format': 'png'}
        if clip:
            args['clip'] = dict(zip(('x', 'y', 'width', 'height'), clip), scale=1)
        return base64.b64decode(self.driver.execute_cdp_cmd('Page.captureScreenshot', args)['data'])

    def screenshot(self, path, clip=None):
        """screenshot_png() written to `path`."""
        with open(path, 'wb') as f:
            f.write(self.screenshot_png(clip))

    def close(self):
        try:
            if not self.stuck:  # else it would wait its time again: its processes are ended below
                self.driver.quit()
        finally:
            end_marked(self.marker, self.name)
            shutil.rmtree(self.profile, ignore_errors=True)


Chromium = Browser


class Firefox:
    """One headless Firefox ESR, driven by firefox.mjs (puppeteer-core over WebDriver BiDi) through
    a pipe: a request a line, its answer a line. See SeleniumEngine for the interface."""
    name = 'firefox'

    def __init__(self, scale=1.0, width=900, height=760, zone=None, timeout=60, touch=False, contrast=None):
        # A touch screen and a contrast theme are the settings Firefox takes them from: the pointer's
        # capabilities (1: coarse, no hover) and "override the page's colours: always", with the
        # user's colours of the scheme.
        prefs = {}
        if touch:
            prefs.update({'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1})
        if contrast:
            dark = contrast == 'dark'
            prefs.update({'browser.display.document_color_use': 2, 'ui.systemUsesDarkTheme': int(dark),
                          'browser.display.foreground_color': '#ffffff' if dark else '#000000',
                          'browser.display.background_color': '#000000' if dark else '#ffffff'})
        self.profile = tempfile.mkdtemp(prefix='zv-firefox-')
        self.marker = 'web-%d-%d' % (os.getpid(), id(self))
        self.log = tempfile.TemporaryFile('w+')
        env = dict(os.environ, **{MARKER: self.marker}, **({'TZ': zone} if zone else {}))
        self.helper = subprocess.Popen(['node', FIREFOX_HELPER, FIREFOX, self.profile, str(width), str(height),
                                        json.dumps(prefs)],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log,
                                       env=env, text=True, bufsize=1)
        self.ids = 0
        self.clock = None
        self.scale = scale
        self.stuck = None
        try:
            self.call('run', 'return 1;', [], timeout=timeout)
            if scale != 1:
                self.call('viewport', width, height, scale)
        except BaseException:
            self.close()
            raise

    def call(self, op, *args, timeout=COMMAND_S):
        """The answer to one request; BrowserError with the helper's words if it fails."""
        if self.stuck:
            raise BrowserError(self.stuck)
        self.ids += 1
        try:
            self.helper.stdin.write(json.dumps({'id': self.ids, 'op': op, 'args': args}) + '\n')
            self.helper.stdin.flush()
        except (BrokenPipeError, ValueError):
            raise BrowserError('firefox: the helper is gone (%s)' % self.said()) from None
        ready, _, _ = select.select([self.helper.stdout], [], [], timeout)
        line = self.helper.stdout.readline() if ready else None
        if line is None:  # the helper still waits for the browser: it answers nothing more
            raise stopped(self, '%s %s (%s)' % (op, json.dumps(args)[:160], self.said()), timeout)
        if not line:
            raise BrowserError('firefox: the helper ended during %s (%s)' % (op, self.said()))
        answer = json.loads(line)
        if 'error' in answer:
            raise BrowserError('firefox: %s %s failed: %s' % (op, json.dumps(args)[:200], answer['error']))
        return answer['value']

    def said(self):
        """The end of what the helper wrote to stderr, and whether it still runs."""
        self.log.seek(0)
        text = ' '.join(self.log.read().split())[-600:]
        code = self.helper.poll()
        return ('running' if code is None else 'ended with %d' % code) + (', said: ' + text if text else '')

    def page(self, path):
        return path

    def preload(self, source):
        return self.call('preload', source)

    def unpreload(self, handle):
        self.call('unpreload', handle)

    set_clock = SeleniumEngine.set_clock

    def goto(self, url):
        self.call('goto', url)

    def reload(self):
        self.call('reload')

    def back(self):
        self.call('history', -1)

    def forward(self):
        self.call('history', 1)

    def run(self, script, *args):
        return self.call('run', script, args, timeout=SCRIPT_S)

    def click_at(self, x, y):
        self.call('click', x, y)

    def tap_at(self, x, y):
        self.call('tap', x, y)

    def hover_at(self, x, y):
        self.call('hover', x, y)

    def keys(self, *names):
        self.call('keys', [[modifiers, key] for modifiers, key in map(chord, names)])

    ratio_alone_reported = True

    def screenshot_png(self, clip=None):
        return base64.b64decode(self.call('screenshot', clip))

    def set_viewport(self, width, height, ratio=None):
        self.call('viewport', width, height, ratio or self.scale)
        return True

    def accessible_buttons(self, names, role='button'):
        # BiDi's accessibility locator (role and accessible name, as Firefox's tree has them).
        return {name: self.call('accessible', role, name) for name in names}

    def new_tab(self):
        self.call('tab')

    def switch_away(self):
        self.call('away')

    def set_offline(self, offline):
        self.call('offline', offline)
        return True

    def errors(self):
        return [text for level, text in self.call('console') if level == 'error']

    def requests(self):
        return self.call('requests')

    def close(self):
        try:
            if self.helper.poll() is None and not self.stuck:
                try:
                    self.call('close', timeout=20)
                except BrowserError:
                    pass
            stop(self.helper)
        finally:
            end_marked(self.marker, self.name)
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# What WebKit's page copy records for errors(): WebKitWebDriver has no log of the console, so the
# page's console.error calls, uncaught errors, unhandled rejections, failed loads and refusals by
# its policy are kept in the page, where errors() reads (and empties) them.
WEBKIT_RECORDER = """(() => {
  const seen = [];
  Object.defineProperty(window, 'zvTestErrors', {value: seen});
  const error = console.error;
  console.error = (...args) => { seen.push(args.map(String).join(' ')); error.apply(console, args); };
  addEventListener('error', (e) => seen.push(e.message || 'could not load ' + (e.target.src || e.target.href || e.target)), true);
  addEventListener('unhandledrejection', (e) => seen.push('unhandled rejection: ' + e.reason));
  document.addEventListener('securitypolicyviolation',
                            (e) => seen.push('refused by the policy (' + e.effectiveDirective + '): ' + e.blockedURI));
})();"""


class WebKit(SeleniumEngine):
    """WebKitGTK's MiniBrowser through WebKitWebDriver, in an Xvfb on a free display. WebDriver
    classic has no way to run a script before the page's own, so the page is loaded from a copy
    beside it that carries one more inline script at the top of its head (the preloads and the
    recorder of errors), whose hash joins the copy's script-src; the policy is otherwise the
    page's. `scale` is a whole number of device pixels a CSS pixel (GDK_SCALE)."""
    name = 'webkit'

    def __init__(self, scale=1, width=900, height=760, zone=None, network=None):
        if scale != int(scale):
            raise ValueError('WebKitGTK scales by whole numbers only')
        # `network`: an HTTP proxy the browser goes through (.url), whose start() and stop() turn
        # the network on and off (set_offline), where a test needs that: WebDriver classic has no
        # network conditions of its own.
        self.network = network
        self.tmp = tempfile.mkdtemp(prefix='zv-webkit-')
        self.site = os.path.join(self.tmp, 'site')
        os.mkdir(self.site)
        self.marker = 'web-%d-%d' % (os.getpid(), id(self))
        self.preloads, self.ids, self.source, self.clock = {}, 0, None, None
        self.xvfb = self.webdriver = self.driver = self.stuck = None
        self.log = open(os.path.join(self.tmp, 'webdriver.log'), 'w+')
        env = dict(os.environ, **{MARKER: self.marker}, **({'TZ': zone} if zone else {}),
                   XDG_RUNTIME_DIR=self.tmp, HOME=self.tmp, GDK_SCALE=str(int(scale)), GDK_BACKEND='x11')
        for name in ('WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'DISPLAY'):
            env.pop(name, None)
        try:
            self.xvfb, env['DISPLAY'] = start_xvfb(env, 1600, 1200)
            self.start_driver(env)
            self.driver.set_window_rect(0, 0, width, height)
        except BaseException:
            self.close()
            raise

    def start_driver(self, env):
        """WebKitWebDriver on a free port (another run may take the port between the probe and the
        driver's bind: then once more), and a session in MiniBrowser."""
        minibrowser = sorted(glob.glob('/usr/lib/*/webkit2gtk-4.1/MiniBrowser'))
        if not minibrowser:
            raise BrowserError('webkit: no MiniBrowser (libwebkit2gtk-4.1-0) under /usr/lib/*/webkit2gtk-4.1')
        options = webdriver.WebKitGTKOptions()
        options.binary_location = minibrowser[0]
        options.add_argument('--automation')
        if self.network:
            options.add_argument('--proxy=' + self.network.url)
        for attempt in range(3):
            with socket.socket() as probe:
                probe.bind(('127.0.0.1', 0))
                port = probe.getsockname()[1]
            self.webdriver = subprocess.Popen([WEBKITDRIVER, '--port=%d' % port], env=env,
                                              stdout=self.log, stderr=subprocess.STDOUT)
            end = time.monotonic() + 10
            while self.webdriver.poll() is None and time.monotonic() < end:
                try:
                    socket.create_connection(('127.0.0.1', port), timeout=1).close()
                    self.driver = webdriver.Remote(command_executor='http://127.0.0.1:%d' % port, options=options)
                    guard(self)
                    return
                except ConnectionRefusedError:
                    time.sleep(0.05)
            stop(self.webdriver)
        self.log.seek(0)
        raise BrowserError('webkit: WebKitWebDriver did not start: ' + ' '.join(self.log.read().split())[-600:])

    def page(self, path):
        """A copy of the page at `path`, in a folder of its own under the same name, carrying the
        preloads; rewritten whenever they change (a reload reads the new one)."""
        self.source = path
        with open(path, encoding='utf-8') as f:
            page = f.read()
        script = '\n'.join([WEBKIT_RECORDER] + list(self.preloads.values()))
        digest = "'sha256-%s'" % base64.b64encode(hashlib.sha256(script.encode()).digest()).decode()
        policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="[^"]*script-src ', page)
        if not policy:
            raise BrowserError('webkit: the page %s has no script-src in a policy to add the preload to' % path)
        at = policy.end()
        head_end = page.index('>', at) + 1
        page = page[:at] + digest + ' ' + page[at:head_end] + '\n<script>' + script + '</script>' + page[head_end:]
        copy = os.path.join(self.site, os.path.basename(path))
        with open(copy + '.new', 'w', encoding='utf-8') as f:
            f.write(page)
        os.replace(copy + '.new', copy)
        return copy

    def preload(self, source):
        self.ids += 1
        self.preloads[self.ids] = source
        if self.source:
            self.page(self.source)
        return self.ids

    def unpreload(self, handle):
        del self.preloads[handle]
        if self.source:
            self.page(self.source)

    def set_offline(self, offline):
        if not self.network:
            return False
        (self.network.stop if offline else self.network.start)()
        return True

    def new_tab(self):
        # A window: MiniBrowser's new tab stays behind the first (its document hidden), where
        # WebKitWebDriver's input never arrives.
        self.driver.switch_to.new_window('window')

    def errors(self):
        return self.run('return window.zvTestErrors ? window.zvTestErrors.splice(0) : [];')

    def accessible_buttons(self, names, role='button'):
        # WebKitWebDriver has no view of the whole tree: each element's computed role and label
        # (WebDriver's), where WebKit has an accessible object for it (none: an error, skipped).
        found = []
        for element in self.driver.find_elements(By.CSS_SELECTOR, 'body *'):
            try:
                if element.aria_role == role:
                    found.append(element.accessible_name)
            except WebDriverException:
                pass
        return {name: found.count(name) for name in names}

    def requests(self):
        return None

    def close(self):
        try:
            if self.driver and not self.stuck:
                self.driver.quit()
        finally:
            for process in (self.webdriver, self.xvfb):
                stop(process)
            end_marked(self.marker, self.name)
            self.log.close()
            shutil.rmtree(self.tmp, ignore_errors=True)


ENGINES = {'chromium': Chromium, 'firefox': Firefox, 'webkit': WebKit}
