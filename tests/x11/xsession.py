"""A private X session for tests: Xvfb on a free display, openbox, and the game started in it
with a set wall clock, driven with real input events (XTest through xdotool) and watched from outside."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

FAKETIME = '/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1'


def run(*args, env=None, check=True, timeout=20):
    return subprocess.run(args, env=env, check=check, timeout=timeout, capture_output=True, text=True).stdout


class XSession:
    """Xvfb and openbox, stopped again by close() (also after a failed test)."""

    def __init__(self, width=1920, height=1200):
        self.tmp = tempfile.mkdtemp(prefix='zorvanka-x11-')
        # Now and then a freshly started openbox manages no window at all (seen on loaded machines,
        # never with our program at fault): then the whole session is started again.
        for attempt in range(3):
            self.xvfb = self.wm = None
            try:
                self._start(width, height)
                return
            except AssertionError:
                self._stop()
        raise AssertionError('no X session with a working window manager after three tries')

    def _start(self, width, height):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', f'{width}x{height}x24',
                                      '-nolisten', 'tcp', '-noreset'], pass_fds=[write],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError('Xvfb did not start')
        self.display = ':' + number
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.tmp)
        self.env.pop('QT_QPA_PLATFORM', None)
        self.env.pop('WAYLAND_DISPLAY', None)
        self.wm = subprocess.Popen(['openbox', '--sm-disable'], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # openbox names itself on the root window early, and sets the work area only once it has
        # finished starting: a window mapped before then may never be managed.
        self.wait_for(lambda: '_NET_WORKAREA' in run('xprop', '-root', env=self.env, check=False),
                      'openbox did not start')
        # Then prove that it manages windows: one small client must get into its client list.
        probe = subprocess.Popen(['xmessage', '-name', 'zorvanka-warmup', 'warming up'], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.wait_for(lambda: re.search(r'_NET_CLIENT_LIST\(WINDOW\): window id # 0x',
                                            run('xprop', '-root', '_NET_CLIENT_LIST', env=self.env, check=False)),
                          'openbox manages no window', timeout=10)
        finally:
            probe.kill()
            probe.wait()
        self.wait_for(lambda: '# 0x' not in run('xprop', '-root', '_NET_CLIENT_LIST', env=self.env, check=False),
                      'the warm-up window stayed')

    def _stop(self):
        for p in (self.wm, self.xvfb):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    def close(self):
        self._stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    @staticmethod
    def wait_for(predicate, what, timeout=30.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = predicate()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError(f'timed out: {what}')

    def x(self, *args, check=True):
        return run(*args, env=self.env, check=check)


class Game:
    """The zorvanka binary in a session, its wall clock frozen at `clock` (UTC), monotonic clock real."""

    def __init__(self, session, binary, clock='2026-12-24 00:00:00.000', extra_env=None, wrapper=(), timeout=60.0):
        self.session = session
        env = dict(session.env, LD_PRELOAD=FAKETIME, FAKETIME=clock, FAKETIME_DONT_FAKE_MONOTONIC='1', TZ='UTC')
        env.update(extra_env or {})
        self.log = tempfile.TemporaryFile(mode='w+')
        self.process = subprocess.Popen([*wrapper, binary], env=env, stdout=subprocess.DEVNULL, stderr=self.log)
        try:
            self.window = session.wait_for(self._find_window, 'the game window did not map', timeout)
        except AssertionError:
            raise AssertionError('the game window did not map; windows: ' +
                                 session.x('xwininfo', '-root', '-tree', check=False)[-3000:] +
                                 '\nmap states: ' + ' '.join(
                                     line.strip() for w in session.x('xdotool', 'search', '--pid', str(self.process.pid),
                                                                      check=False).split()
                                     for line in session.x('xwininfo', '-id', w, check=False).splitlines()
                                     if 'Map State' in line or 'xwininfo: Window id' in line) +
                                 '\nopenbox running: ' + str(session.wm.poll() is None) +
                                 '\nprocess state: ' + open(f'/proc/{self.process.pid}/status').read().split('\n')[2])
        session.wait_for(lambda: self.frame_extents() is not None, 'no frame extents')
        time.sleep(0.2)  # let the first frame reach the screen

    def _find_window(self):
        if self.process.poll() is not None:
            self.log.seek(0)
            raise AssertionError(f'zorvanka ended early: {self.log.read()}')
        out = self.session.x('xdotool', 'search', '--onlyvisible', '--pid', str(self.process.pid), check=False)
        for w in out.split():
            if 'Zorvanka.' in self.session.x('xprop', '-id', w, '_NET_WM_NAME', check=False):
                return w
        return None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)
        self.log.close()

    def output(self):
        self.log.seek(0)
        return self.log.read()

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError('zorvanka did not end')

    # --- what the window manager and the X server see ---
    def prop(self, name, window=None):
        return self.session.x('xprop', '-id', window or self.window, name, check=False)

    def title(self):
        m = re.search(r'= "(.*)"', self.prop('_NET_WM_NAME'))
        return m.group(1) if m else None

    def frame_extents(self):
        m = re.search(r'= (\d+), (\d+), (\d+), (\d+)', self.prop('_NET_FRAME_EXTENTS'))
        return tuple(int(v) for v in m.groups()) if m else None

    def client_geometry(self):
        info = self.session.x('xwininfo', '-id', self.window)
        get = lambda key: int(re.search(key + r':\s+(-?\d+)', info).group(1))
        return get('Absolute upper-left X'), get('Absolute upper-left Y'), get('Width'), get('Height')

    def screenshot(self):
        """The client window as rows of (r, g, b)."""
        data = subprocess.run(['import', '-window', self.window, '-depth', '8', 'ppm:-'], env=self.session.env,
                              capture_output=True, check=True, timeout=20).stdout
        return parse_ppm(data)

    # --- real input ---
    def click(self, x, y, button=1):
        self.session.x('xdotool', 'mousemove', '--window', self.window, str(x), str(y), 'click', str(button))
        time.sleep(0.15)

    def key(self, *keys):
        self.session.x('xdotool', 'key', '--clearmodifiers', *keys)
        time.sleep(0.15)


def parse_ppm(data):
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6', parts[0]
    width, height, maximum = int(parts[1]), int(parts[2]), int(parts[3])
    assert maximum == 255
    pixels = parts[4]
    rows = []
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        rows.append([tuple(line[i:i + 3]) for i in range(0, len(line), 3)])
    return rows


def decode_picture(path):
    """A picture decoded by libjpeg-turbo's own djpeg: RGB, accurate integer IDCT."""
    return parse_ppm(subprocess.run(['djpeg', '-dct', 'int', '-pnm', path], capture_output=True, check=True).stdout)


def start_session_bus():
    """A private D-Bus session bus (the accessibility bus and desktop programs start on it on demand)."""
    read, write = os.pipe()
    config = tempfile.NamedTemporaryFile('w', suffix='.conf', delete=False)
    config.write('<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>'
                 '<standard_session_servicedirs/><policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                 '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>')
    config.close()
    bus = subprocess.Popen(['dbus-daemon', f'--config-file={config.name}', '--nofork', f'--print-address={write}'],
                           pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        address = f.readline().strip()
    os.unlink(config.name)
    return bus, address
