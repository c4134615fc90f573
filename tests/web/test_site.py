"""The site (build-dir/site/) as a web server gives it: its files (the manifest, the icons, the
service worker's list, the policy), Chromium's installability check, play offline after a first
visit (the network off, the server stopped; a reload, a new tab), and a new build that replaces
the whole cached set at once on a later visit, never mixed with the old one. ZORVANKA_ENGINE
names the browser, as in test_page.py."""
import base64
import glob
import http.server
import json
import os
import re
import socket
import struct
import sys
import tarfile
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
import zlib

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import ENGINES, REFUSED, wait_picture  # noqa: E402
import deals  # noqa: E402
from test_page import CENTRE, READ_BOARD, READ_PIXELS, TILES, wrong_reference  # noqa: E402

SITE = os.path.abspath(os.environ.get('ZORVANKA_SITE', 'site'))
PAGE = os.path.abspath(os.environ.get('ZORVANKA_PAGE', 'zorvanka.html'))
SOURCE = os.environ.get('ZORVANKA_SOURCE', os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
VERSION = os.environ.get('ZORVANKA_VERSION', '')
ENGINE = os.environ.get('ZORVANKA_ENGINE', 'chromium')
sys.path.insert(0, os.path.join(SOURCE, 'backends', 'web'))
import make_site  # noqa: E402

# The service worker's state, read in the page: its build (the cache it answers from), the caches
# of the site, and the digest of each file as the page gets it now (through the worker).
WORKER_STATE = """
const names = arguments[0];
const registration = await navigator.serviceWorker.getRegistration();
const digest = async (name) => {
  const response = await fetch(name);
  const bytes = await response.arrayBuffer();
  const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return 'sha256-' + btoa(String.fromCharCode(...sum));
};
const files = {};
for (const name of names) files[name] = await digest(name);
const marker = document.querySelector('meta[name=zv-test-build]');
const kept = {};
for (const key of (await caches.keys()).filter((k) => k.startsWith('zorvanka '))) {
  kept[key] = (await (await caches.open(key)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
}
return {controlled: !!navigator.serviceWorker.controller, caches: Object.keys(kept), kept,
        waiting: !!(registration && registration.waiting), files, page: marker ? marker.content : 'A'};
"""
# The new worker that a check for an update finds, once it has installed or failed: 'installed'
# (waiting), 'redundant' (its install failed) or 'none'.
UPDATE = """
const registration = await navigator.serviceWorker.getRegistration();
const found = new Promise((done) => registration.addEventListener('updatefound', () => done(registration.installing), {once: true}));
await registration.update().catch(() => null);
const worker = registration.installing || registration.waiting ||
  await Promise.race([found, new Promise((done) => setTimeout(done, 3000, null))]);
if (!worker) return 'none';
while (worker.state === 'installing') await new Promise((done) => worker.addEventListener('statechange', done, {once: true}));
return worker.state;
"""
# The build whose page shows (the second build's is marked), once the page has loaded.
BUILT = """return document.readyState === 'complete' &&
  (document.querySelector('meta[name=zv-test-build]') ? 'B' : 'A');"""
# A request for a file that is not the site's, which the worker leaves to the network.
PROBE = "return fetch('probe?' + Math.random()).then(() => 'reached', () => 'unreachable');"
# The licences the page links to, as the page's link reaches them: their heading, or what failed.
LICENCES = """
const link = document.querySelector('a[rel~=license]');
if (!link) return 'the page links no licences';
return fetch(link.href).then((r) => r.ok ? r.text().then((t) => t.split('\\n')[0]) : 'status ' + r.status, String);
"""
ACTIVE = """
const registration = await Promise.race([navigator.serviceWorker.ready, new Promise((done) => setTimeout(done, 10000, null))]);
if (!registration) return 'no worker registered within 10 s';
const worker = registration.active;
while (worker.state === 'activating') await new Promise((done) => worker.addEventListener('statechange', done, {once: true}));
return worker.state;
"""


def two_builds(worker_more=''):
    """The site's files (the first build, A) and a second build (B) made from them: another page
    (marked zv-test-build), another module (a custom section of its own), sealed anew with the
    site's worker and `worker_more` after its source."""
    a = site_files(SITE)
    with open(os.path.join(SOURCE, 'backends', 'web', 'site', 'sw.js')) as f:
        worker = f.read()
    b = {name: data for name, data in a.items() if name != make_site.WORKER}
    b['index.html'] = b['index.html'].replace(b'<head>', b'<head>\n<meta name="zv-test-build" content="B">', 1)
    payload = bytes([len(b'zorvanka-test')]) + b'zorvanka-test' + b'B'
    b['zorvanka.wasm'] += b'\x00' + bytes([len(payload)]) + payload
    return a, make_site.seal(b, worker + worker_more)


def async_script(body):
    """A script for browser.run() that awaits `body` (which may use await)."""
    return 'return (async () => {%s})();' % body


def site_files(folder):
    """{name: bytes} of every file in the folder and its folders, by its path relative to it."""
    files = {}
    for top, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(top, name), 'rb') as f:
                files[os.path.relpath(os.path.join(top, name), folder)] = f.read()
    return dict(sorted(files.items()))


def worker_site(worker):
    """The SITE the service worker's source declares."""
    found = re.search(r'^const SITE = (\{.*?^\});$', worker.decode('utf-8'), re.S | re.M)
    return json.loads(found.group(1))


def png_rows(data):
    """The rows of an 8-bit RGBA PNG's pixels (bytes each), as make-icon.py writes it: one IDAT,
    every row of filter 0."""
    width, height = make_site.png_size(data)
    at = data.index(b'IDAT')
    raw = zlib.decompress(data[at + 4:at + 4 + struct.unpack('>I', data[at - 4:at])[0]])
    pitch = width * 4 + 1
    if any(raw[y * pitch] for y in range(height)):
        raise ValueError('a row of another filter than 0')
    return [raw[y * pitch + 1:(y + 1) * pitch] for y in range(height)]


def policy(page):
    """The Content-Security-Policy of a page's meta element, {directive: [sources]}."""
    found = re.search(rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)"', page)
    return {d.split()[0]: d.split()[1:] for d in found.group(1).decode().split('; ')}


class Server:
    """A static web server on 127.0.0.1 at one port for its life, serving `folder` (which may be
    changed, as a new build is published) while it runs; stopped and started again on the same
    port, the same origin. `requests` lists the paths asked for; `update_checks` those of them that
    a browser asked for itself, to see whether a worker it keeps has changed (the `Service-Worker:
    script` header the browser alone sends). It answers every request whole (no 304), as a server
    that has just been given new files might."""

    def __init__(self, folder):
        self.folder, self.requests, self.update_checks, self.server = folder, [], [], None
        with socket.socket() as probe:
            probe.bind(('127.0.0.1', 0))
            self.port = probe.getsockname()[1]
        self.base = 'http://127.0.0.1:%d/' % self.port

    def handler(self):
        """The class of the server's request handler."""
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=server.folder, **kwargs)

            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append(self.path)
                if self.headers.get('Service-Worker') == 'script':
                    server.update_checks.append(self.path)
                del self.headers['If-Modified-Since']
                super().do_GET()
        return Handler

    def start(self):
        if self.server:
            return
        server = self

        class Listener(http.server.ThreadingHTTPServer):
            # The connections it has taken, closed when it stops: a browser opens some ahead of
            # its requests, and a stopped server answers on none.
            def get_request(self):
                connection, address = super().get_request()
                server.connections.append(connection)
                return connection, address

        self.connections = []
        self.server = Listener(('127.0.0.1', self.port), self.handler())
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            for connection in self.connections:
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                connection.close()
            self.server = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()


class Network(Server):
    """The network between a browser and the servers, for an engine whose driver cannot turn its
    own off (WebKitGTK): an HTTP proxy on 127.0.0.1 that the browser is started behind, which
    forwards each request whole while it runs; stopped, no connection of the browser's goes
    anywhere, as when the network is off, and the servers run on."""

    def __init__(self):
        super().__init__(None)
        self.url = self.base.rstrip('/')

    def handler(self):
        network = self
        direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))

        class Forward(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                network.requests.append(self.path)
                try:
                    answer = direct.open(urllib.request.Request(self.path, headers={
                        k: v for k, v in self.headers.items() if k.lower() not in ('connection', 'proxy-connection')}))
                except urllib.error.HTTPError as error:
                    answer = error
                body = answer.read()
                self.send_response(answer.status)
                for key, value in answer.headers.items():
                    if key.lower() not in ('connection', 'transfer-encoding', 'content-length'):
                        self.send_header(key, value)
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)
        return Forward


def engines(*names):
    def mark(cls):
        cls.engines = names or tuple(ENGINES)
        return cls
    return mark


@engines('chromium')
class SiteFilesTest(unittest.TestCase):
    """The folder as it is published (no browser)."""

    def setUp(self):
        self.files = site_files(SITE)

    def test_manifest_and_icons(self):
        """The manifest names the game, opens it standalone from its own folder, gives the desk's
        colour as theme and background, and icons of 192 and 512 pixels, one maskable, that are
        those sizes; the maskable one draws only inside the circle a launcher's mask keeps."""
        manifest = json.loads(self.files[make_site.MANIFEST])
        for key in ('name', 'short_name', 'start_url', 'display', 'theme_color', 'background_color', 'icons'):
            self.assertIn(key, manifest)
        self.assertEqual((manifest['short_name'], manifest['start_url'], manifest['scope'], manifest['display']),
                         ('Zorvanka', './', './', 'standalone'))
        with open(os.path.join(SOURCE, 'backends', 'web', 'page.css')) as f:
            desk = re.search(r'^html, body \{[^}]*background: (#[0-9a-f]{6})', f.read(), re.M).group(1)
        self.assertEqual((manifest['theme_color'], manifest['background_color']), (desk, desk))
        sizes = {}
        for entry in manifest['icons']:
            data = self.files.get(entry['src'])
            self.assertIsNotNone(data, 'the icon %s is not in the site' % entry['src'])
            self.assertEqual(entry['type'], 'image/png')
            width, height = make_site.png_size(data)
            self.assertEqual('%dx%d' % (width, height), entry['sizes'], entry['src'])
            sizes.setdefault(entry['purpose'], set()).add(width)
            rows = png_rows(data)
            colours = {row[x:x + 4] for row in rows for x in range(0, len(row), 4)}
            self.assertGreater(len(colours), 4, '%s is not a drawing' % entry['src'])
            if entry['purpose'] == 'maskable':
                # Outside the circle a mask keeps, one opaque colour: the drawing is all inside it.
                fill = rows[0][:4]
                outside = [(x, y) for y in range(height) for x in range(width)
                           if (x + 0.5 - width / 2) ** 2 + (y + 0.5 - height / 2) ** 2 > (0.4 * width) ** 2
                           and rows[y][x * 4:x * 4 + 4] != fill]
                self.assertEqual((fill[3], outside[:5]), (255, []), '%s draws outside the circle of 80 %%' % entry['src'])
        self.assertTrue({192, 512} <= sizes.get('any', set()), sizes)
        self.assertIn('maskable', sizes)

    def test_worker_keeps_every_file(self):
        """The service worker names every other file of the folder with its digest, and its build
        is the digest of them all: a build that differs in one file is another build."""
        site = worker_site(self.files[make_site.WORKER])
        others = {name: data for name, data in self.files.items() if name != make_site.WORKER}
        self.assertEqual(sorted(site['files']), sorted(others))
        for name, data in others.items():
            self.assertEqual(site['files'][name], make_site.integrity(data), name)
        changed = dict(others, **{'index.html': others['index.html'] + b'\n'})
        with open(os.path.join(SOURCE, 'backends', 'web', 'site', 'sw.js')) as f:
            worker = f.read()
        self.assertNotEqual(worker_site(make_site.seal(changed, worker)[make_site.WORKER])['build'], site['build'])

    def test_policy_and_places(self):
        """The site's page has the one page's policy but for its own files where it needs them
        (the manifest's icons, its module and font, its worker, its manifest); every place it
        names is relative (the site works from any folder) and no path of the build machine."""
        with open(PAGE, 'rb') as f:
            page = policy(f.read())
        site = policy(self.files['index.html'])
        for directive in ('script-src', 'style-src'):  # each its own hashes
            self.assertEqual(len(site.pop(directive)), len(page.pop(directive)), directive)
        wanted = dict(page, **{'img-src': ["'self'", 'data:'], 'connect-src': ["'self'"], 'worker-src': ["'self'"],
                               'manifest-src': ["'self'"]})
        self.assertEqual(site, wanted)
        manifest = json.loads(self.files[make_site.MANIFEST])
        places = (re.findall(rb'\b(?:src|href)="([^"]*)"', self.files['index.html'])
                  + [manifest[key].encode() for key in ('id', 'start_url', 'scope')]
                  + [icon['src'].encode() for icon in manifest['icons']]
                  + [name.encode() for name in worker_site(self.files[make_site.WORKER])['files']])
        self.assertEqual([p for p in places if not p.startswith(b'data:') and re.match(rb'[a-z]+:|/', p)], [])
        for name in ('index.html', make_site.MANIFEST, make_site.WORKER):
            for path in (SOURCE, os.path.dirname(SITE)):
                self.assertNotIn(path.encode(), self.files[name], name)

    def test_archive_holds_the_folder(self):
        """The release's site archive holds the folder as it is, in one folder named for the version."""
        archives = glob.glob(os.path.join(os.path.dirname(SITE), 'zorvanka-*-site.tar.xz'))
        if not archives:
            self.skipTest('no site archive beside %s (scripts/build-web.sh makes it, after the build)' % SITE)
        with tarfile.open(archives[0]) as archive:
            members = {m.name: m for m in archive.getmembers()}
            top = 'zorvanka-%s-site' % VERSION
            folders = {top} | {top + '/' + os.path.dirname(name) for name in self.files if '/' in name}
            self.assertEqual(sorted(members), sorted(folders | {top + '/' + name for name in self.files}))
            for name, data in self.files.items():
                member = members[top + '/' + name]
                self.assertEqual((member.uid, member.gid, member.mode), (0, 0, 0o644), name)
                self.assertEqual(archive.extractfile(member).read(), data, name)


class SiteCase(unittest.TestCase):
    engines = ()

    def setUp(self):
        # WebKitGTK behind a network of the test's own, which its driver cannot turn off.
        self.network = Network() if ENGINE == 'webkit' else None
        if self.network:
            self.network.start()
        try:
            self.browser = ENGINES[ENGINE](**({'network': self.network} if self.network else {}))
        except BaseException:
            self.network and self.network.stop()
            raise

    def tearDown(self):
        try:
            if not self.browser.stuck:
                self.assertEqual(self.browser.errors(), [], '%s: the console shows errors' % ENGINE)
        finally:
            self.browser.close()
            if self.network:
                self.network.stop()

    def run_js(self, script, *args):
        return self.browser.run(script, *args)

    def wait(self, predicate, what, timeout=15.0):
        end = time.monotonic() + timeout
        while True:
            try:
                value = predicate()
            except Exception as error:  # a page between documents
                if self.browser.stuck:
                    raise  # it answers nothing more: no use waiting
                value, last = None, error
            else:
                last = value
            if value:
                return value
            if time.monotonic() > end:
                self.fail('%s: waited %g s for %s; last saw %r' % (ENGINE, timeout, what, last))
            time.sleep(0.05)

    def cells(self):
        """{cell: caption} of the visible tiles."""
        return {(top - 24) // 104 * 4 + left // 104: text for left, top, text in self.run_js(READ_BOARD)}

    def plays(self, what):
        """The board shows, with no notice of a failure, and a click on a tile next to the gap
        slides it there."""
        self.wait(lambda: len(self.cells()) == 15 and self.run_js('return document.fonts.status') == 'loaded',
                  'the board %s' % what)
        self.assertEqual(self.run_js("const n = document.getElementById('zv-notice'); return n.hidden ? null : n.textContent;"),
                         None, '%s: the page says it failed %s' % (ENGINE, what))
        cells = self.cells()
        gap = (set(range(16)) - set(cells)).pop()
        tile = next(c for c in (gap - 4, gap + 4, gap - 1, gap + 1)
                    if 0 <= c < 16 and (c // 4 == gap // 4 or c % 4 == gap % 4))
        index = self.run_js('return %s.findIndex((b) => b.textContent === arguments[0])' % TILES, cells[tile])
        self.browser.click_at(*self.run_js(CENTRE, '.zv-client > button.zv-button', index))
        self.wait(lambda: self.cells().get(gap) == cells[tile], 'tile %s to slide into the gap %s' % (cells[tile], what))

    def visit(self, server):
        """A first visit: the board, then the service worker active with the whole set kept; the
        site asked for nothing but its own files."""
        self.browser.goto(server.base)
        self.plays('on the first visit')
        self.assertEqual(self.wait(lambda: self.run_js(async_script(ACTIVE)), 'the service worker'), 'activated')
        own = {'/' + name for name in site_files(server.folder)} | {'/'}
        self.assertEqual(sorted(set(server.requests) - own), [], 'requests for files not the site\'s')

    def state(self, names):
        return self.run_js(async_script(WORKER_STATE), names)

    def builds(self, server, builds):
        """expect(build, kept, what) for the builds {name: files} published at `server`: the page
        shown and every file it gets are of the build named `build`, and the caches kept are
        those of the builds named in `kept`, each holding every file."""
        digests = {build: worker_site(files[make_site.WORKER]) for build, files in builds.items()}
        names = sorted(next(iter(digests.values()))['files'])
        cache = {build: 'zorvanka %s %s' % (server.base, digests[build]['build']) for build in digests}

        def expect(build, kept, what):
            shown = self.state(names)
            self.assertEqual(shown['page'], build, '%s: the page shown' % what)
            self.assertEqual(sorted(shown['caches']), sorted(cache[k] for k in kept), '%s: the caches kept' % what)
            self.assertEqual([k for k, held in shown['kept'].items() if held != names], [],
                             '%s: caches that do not hold every file' % what)
            wrong = [name for name in names if shown['files'][name] != digests[build]['files'][name]]
            self.assertEqual(wrong, [], '%s: files not of build %s' % (what, build))
        expect.cache, expect.names = cache, names
        return expect


@engines('chromium')
class InstallTest(SiteCase):
    def test_installable(self):
        """Served from 127.0.0.1, Chromium finds nothing missing to install the site, and the site
        asked for nothing but its own files."""
        with Server(SITE) as server:
            self.visit(server)
            errors = self.browser.driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})['installabilityErrors']
            self.assertEqual(errors, [])
            manifest = self.browser.driver.execute_cdp_cmd('Page.getAppManifest', {})
            self.assertEqual((manifest['url'], manifest['errors']), (server.base + make_site.MANIFEST, []))
            own = {'/' + name for name in site_files(SITE)} | {'/'}
            self.assertEqual(sorted(set(server.requests) - own), [])


@engines()
class PolicyTest(SiteCase):
    def test_policy_in_force(self):
        """The site's page, which fetches its own files, refuses a connection and an image from
        another origin (another port of 127.0.0.1) and a script that is not its own."""
        with Server(SITE) as server, Server(SITE) as other:
            self.visit(server)
            self.assertEqual(self.run_js(REFUSED, other.base, 'icon-192.png', 'manifest.webmanifest'), ['refused', False, ['connect-src', 'img-src', 'script-src-elem']])
            self.assertEqual(other.requests, [], 'requests reached the other origin')
            self.browser.errors()  # the refusals are reported there, as they should be


@engines()
class OfflineTest(SiteCase):
    def test_offline(self):
        """After a first visit, with the network off and with the server stopped, a reload, a
        new tab and a shared link (an address with a query, which only the page reads) show the
        board and play, all from the kept set: nothing of the page's reaches the server."""
        with Server(SITE) as server:
            self.visit(server)
            names = sorted(worker_site(site_files(SITE)[make_site.WORKER])['files'])
            kept = self.state(names)
            self.assertEqual(kept['files'], worker_site(site_files(SITE)[make_site.WORKER])['files'])
            self.assertEqual(list(kept['kept'].values()), [names], 'the one cache does not hold every file')
            for condition in ('the network off', 'the server stopped'):
                for way in ('reload', 'new tab', 'shared link'):
                    with self.subTest(condition=condition, way=way):
                        if condition == 'the network off' and not self.browser.set_offline(False):
                            self.skipTest('%s has no way to turn the network off under its driver' % ENGINE)
                        if way == 'new tab':
                            self.browser.new_tab()
                        if condition == 'the network off':
                            self.browser.set_offline(True)
                        else:
                            server.stop()
                        asked, checked = len(server.requests), len(server.update_checks)
                        if way == 'reload':
                            self.browser.reload()
                        elif way == 'shared link':
                            self.browser.goto(server.base + 'index.html?from=a-friend#board')
                        else:
                            self.browser.goto(server.base)
                        self.plays('after a %s with %s' % (way, condition))
                        self.assertTrue(self.run_js('return !!navigator.serviceWorker.controller'))
                        # Nothing reaches the server, and nothing could: a file that is not the site's,
                        # which the worker leaves to the network, is not there.
                        self.assertEqual(self.run_js(LICENCES), 'The licences of the third-party parts the site carries.',
                                         'the licences the page links to are not kept for play offline')
                        self.assertEqual(self.run_js(PROBE), 'unreachable', 'the network is not off')
                        self.browser.errors()  # the failed probe's report
                        # The browser's own check whether the worker changed is not the page's:
                        # it comes on the browser's timer after a navigation, and Firefox's driver
                        # turns the network off for the page alone, so it may reach the server.
                        reached = server.requests[asked:]
                        for check in server.update_checks[checked:]:
                            if check in reached:  # (not if it came just as the two were counted)
                                reached.remove(check)
                        self.assertEqual(reached, [], 'requests of the page reached the server')
                        if condition == 'the network off':
                            self.browser.set_offline(False)
                        else:
                            server.start()


@engines()
class UpdateTest(SiteCase):
    def test_new_build_replaces_the_whole_set(self):
        """Two builds published one after the other at the same place: while a page of the first
        is open (or reloaded) every file it gets is the first build's, even when the server holds
        the second build's worker beside the first build's files (an upload halfway: that install
        fails); on a later visit every file is the second build's, and only its cache is kept."""
        a, b = two_builds()
        halfway = dict(a, **{make_site.WORKER: b[make_site.WORKER]})
        with tempfile.TemporaryDirectory(prefix='zv-site-') as tmp:
            folders = {}
            for build, files in (('A', a), ('B', b), ('halfway', halfway)):
                folders[build] = os.path.join(tmp, build)
                make_site.write(folders[build], files)
            server = Server(folders['A'])
            with server:
                self.visit(server)
            expect = self.builds(server, {'A': a, 'B': b})

            # Halfway, the new worker fails its install and leaves no cache; whole, it waits, its set kept.
            for published, outcome, kept in (('halfway', 'redundant', 'A'), ('B', 'installed', 'AB')):
                with self.subTest(published=published):
                    server.folder = folders[published]
                    with server:
                        self.browser.reload()
                        self.plays('reloaded with %s published' % published)
                        self.assertEqual(self.run_js(async_script(UPDATE)), outcome, 'the new worker')
                        expect('A', kept, 'reloaded with %s published, its worker %s' % (published, outcome))
                        self.plays('with %s published, its worker %s' % (published, outcome))
            with self.subTest(published='B', visit='later'):
                server.folder = folders['B']
                with server:
                    # The tab leaves the site (its last page of build A) and comes back: the
                    # waiting worker takes over once the browser has let the old page go, which
                    # may come a moment after the next visit has started. Each visit shows one
                    # build whole.
                    end = time.monotonic() + 15
                    while True:
                        self.browser.goto('about:blank')
                        self.browser.goto(server.base)
                        self.wait(lambda: self.run_js(BUILT), 'the page')
                        build = self.run_js(BUILT)
                        if build == 'B' or time.monotonic() > end:
                            break
                        expect('A', 'AB', 'a visit before the second build took over')
                        time.sleep(0.5)
                    self.assertEqual(build, 'B', 'the page of a visit once the first build\'s page is gone')
                    self.plays('on the later visit')
                    self.wait(lambda: self.state(expect.names)['caches'] == [expect.cache['B']], 'the first build\'s cache gone')
                    expect('B', 'B', 'the later visit')
                self.browser.reload()
                self.plays('the second build, reloaded with the server stopped')


# What the second build's worker of NavigationTest has beyond the site's: a page's word makes it
# take over at once (a seam of that test's own build), as it would by itself once no page of the
# first build were open, while one is.
TAKE_OVER = """
self.addEventListener('message', (e) => {
  if (e.data === 'zv-test: take over') self.skipWaiting();
});
"""
# The waiting worker told to take over; answers once it controls the page (or why not).
TAKE_OVER_NOW = """
const registration = await navigator.serviceWorker.getRegistration();
if (!registration || !registration.waiting) return 'no worker waiting';
const changed = new Promise((done) => navigator.serviceWorker.addEventListener('controllerchange', done, {once: true}));
registration.waiting.postMessage('zv-test: take over');
return Promise.race([changed.then(() => 'taken over'), new Promise((done) => setTimeout(done, 10000, 'no takeover within 10 s'))]);
"""
# A link to the site's folder on the page, over its corner (for a real click), and the page marked
# as the one left.
LINK = """
const link = document.createElement('a');
link.href = './';
link.textContent = 'Zorvanka';
link.style.cssText = 'position: fixed; left: 0; top: 0; z-index: 100; width: 60px; height: 16px; background: #fff;';
document.body.append(link);
window.zvLeft = true;
"""


@engines()
class NavigationTest(SiteCase):
    def navigate(self, way, server):
        """A new document of the site in the tab driven: in a new tab, by a reload or by a real
        click on a link; once it has loaded."""
        if way == 'a new tab':
            self.browser.new_tab()
            self.browser.goto(server.base)
        elif way == 'a reload':
            self.run_js('window.zvLeft = true;')
            self.browser.reload()
        else:
            self.run_js(LINK)
            self.browser.click_at(20, 8)
        self.wait(lambda: self.run_js('return !window.zvLeft && ' + BUILT[len('return '):]), 'the page after %s' % way)

    def test_each_page_tied_to_its_build(self):
        """A page that a new tab, a reload or a link opens has every file from its own build: the
        first build's while the second build's worker waits; after the second has taken over while
        a page of the first is open (made to take over then, on the test's word), that page's
        files are still the first build's, and every page opened after it is the second build's,
        its files all of the second; the first build's cache is kept while a page of it is open."""
        a, b = two_builds(TAKE_OVER)
        with tempfile.TemporaryDirectory(prefix='zv-site-') as tmp:
            folders = {'A': os.path.join(tmp, 'A'), 'B': os.path.join(tmp, 'B')}
            make_site.write(folders['A'], a)
            make_site.write(folders['B'], b)
            server = Server(folders['A'])
            with server:
                self.visit(server)
                expect = self.builds(server, {'A': a, 'B': b})
                # The second build published; the first visit's page has no worker, the page that
                # follows it has the first build's.
                server.folder = folders['B']
                self.browser.reload()
                self.plays('reloaded')
                self.assertEqual(self.run_js(async_script(UPDATE)), 'installed', 'the second build\'s worker')
                for build, ways in (('A', ('a new tab', 'a reload', 'a link')), ('B', ('a new tab', 'a reload', 'a link'))):
                    if build == 'B':
                        with self.subTest(takeover='while a page of the first build is open'):
                            self.assertEqual(self.run_js(async_script(TAKE_OVER_NOW)), 'taken over')
                            expect('A', 'AB', 'the first build\'s page after the second took over')
                            self.plays('on the first build\'s page after the second took over')
                    for way in ways:
                        with self.subTest(build=build, way=way):
                            self.navigate(way, server)
                            self.plays('after %s' % way)
                            expect(build, 'AB', '%s %s' % (way, 'while the second build waits' if build == 'A'
                                                           else 'after the second build took over'))


@engines()
class OwnDecoderTest(SiteCase):
    def gap_picture(self):
        """The index of the picture the gap shows, pixel for pixel as libjpeg-turbo decodes it
        (its square's inside, at the device's pixels: 1 here), or None."""
        gap = (set(range(16)) - set(self.cells())).pop()
        left, top = 104 * (gap % 4) + 1, 24 + 104 * (gap // 4) + 1
        w, h, data = self.run_js(READ_PIXELS, left, top, 103, 103)
        raw = base64.b64decode(data)
        shown = [[tuple(raw[(y * w + x) * 4:(y * w + x) * 4 + 3]) for x in range(w)] for y in range(h)]
        for index, picture in enumerate(deals.pictures()):
            if shown == [row[left:left + 103] for row in picture[top - 24:top - 24 + 103]]:
                return index
        return None

    def test_own_decoder_offline(self):
        """Where the browser's decoder fails the page's check (here: the check expecting other
        pixels), the page fetches the site's own decoder before its board, which shows libjpeg-
        turbo's pixels of the picture dealt; after the first visit, with the server stopped, a
        reload does so again from the kept set."""
        files = {name: data for name, data in site_files(SITE).items() if name != make_site.WORKER}
        files['index.html'] = wrong_reference(files['index.html'].decode('utf-8')).encode('utf-8')
        with open(os.path.join(SOURCE, 'backends', 'web', 'site', 'sw.js')) as f:
            files = make_site.seal(files, f.read())
        with tempfile.TemporaryDirectory(prefix='zv-site-') as folder:
            make_site.write(folder, files)
            with Server(folder) as server:
                self.visit(server)
                decoder = '/' + make_site.DECODER
                self.assertIn(decoder, server.requests, 'the site\'s own decoder was not fetched')
                self.assertLess(server.requests.index(decoder), server.requests.index('/' + make_site.WORKER),
                                'the decoder came only with the service worker\'s set, not for the board')
                wait_picture(self.browser)
                self.assertIsNotNone(self.gap_picture(), 'the gap does not show a picture as libjpeg-turbo decodes it')
                server.stop()
                asked = len(server.requests)
                self.browser.reload()
                self.plays('reloaded with the server stopped')
                self.wait(lambda: self.gap_picture() is not None, 'the gap\'s picture, as libjpeg-turbo decodes it, offline')
                self.assertEqual(server.requests[asked:], [], 'requests reached the server')
                server.start()


def load_tests(loader, standard, pattern):
    if ENGINE not in ENGINES:
        raise SystemExit('test_site: no engine %r (ZORVANKA_ENGINE is one of %s)' % (ENGINE, ', '.join(ENGINES)))
    suite = unittest.TestSuite()
    for value in list(globals().values()):
        if isinstance(value, type) and issubclass(value, unittest.TestCase) and ENGINE in getattr(value, 'engines', ()):
            suite.addTests(loader.loadTestsFromTestCase(value))
    return suite


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
