"""A private X session for tests: Xvfb on a free display, openbox and a D-Bus session bus of its
own, and the game started in it with a set wall clock, driven with real input events (XTest
through xdotool) and watched from outside, its wall clock settable while it runs. Also the
board's geometry and the menu that every test of the real binary shares."""
import atexit
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import sysconfig
import tempfile
import time
import unittest
import uuid

# The tests' shared knowledge (deals.py) lives beside the folders of the tests; the deals are
# also offered from here, to the bench and the screenshots.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from deals import GRID_TOP, MIDNIGHT, NOON, PITCH, SOLVED_DEAL, Deal, parse_ppm  # noqa: E402,F401


def _faketime():
    """libfaketime for this machine's architecture (Debian puts it under the multiarch triplet)."""
    triplet = sysconfig.get_config_var('MULTIARCH') or ''
    path = f'/usr/lib/{triplet}/faketime/libfaketime.so.1'
    if triplet and os.path.exists(path):
        return path
    found = sorted(glob.glob('/usr/lib/*/faketime/libfaketime.so.1'))
    return found[0] if found else path


FAKETIME = _faketime()

# The board as designed (96 pixels per inch): 105-pixel tiles on the pitch of deals.py of a
# 416 x 440 client area, below the menu bar.
CLIENT_WIDTH, CLIENT_HEIGHT = 416, 440
TILE = 105
# The menu "Game" on the bar, its entries one below the other.
MENU_ENTRIES = ('New', 'Exit')
MENU_ENTRY_HEIGHT = 22

# Every process a session starts carries this variable, so whatever outlives the session is found.
MARKER = 'ZORVANKA_TEST_SESSION'
# A whole run of the suite (CI's) names itself in this variable, which every session and its
# processes inherit, so that the run finds its own leftovers and not another run's on the machine.
RUN = 'ZORVANKA_TEST_RUN'


def scaled(v, scale=(1, 1)):
    """An edge of the layout (>= 0) scaled by scale[0] / scale[1] to the nearest pixel, as the
    program fits its layout to the screen."""
    m, d = scale
    return (2 * v * m + d) // (2 * d)


def cell_box(cell, margin=6, scale=(1, 1)):
    """The inside of a cell's tile in client-area coordinates (left, top, right, bottom), the
    layout scaled by `scale` (see scaled())."""
    edge = lambda v: scaled(v, scale)
    left, top = edge(PITCH * (cell % 4)), edge(GRID_TOP + PITCH * (cell // 4))
    right, bottom = edge(PITCH * (cell % 4) + TILE), edge(GRID_TOP + PITCH * (cell // 4) + TILE)
    return (left + margin, top + margin, min(right - margin, edge(CLIENT_WIDTH) - 1),
            min(bottom - margin, edge(CLIENT_HEIGHT) - 1))


def cell_centre(cell, scale=(1, 1)):
    left, top, right, bottom = cell_box(cell, 0, scale)
    return (left + right) // 2, (top + bottom) // 2


def shows_picture(shot, left, top, picture, cell):
    """Whether board cell `cell` of a screenshot `shot` (rows of (r, g, b)), whose client area's
    corner is at (left, top) there, shows `picture` (rows, as deals.pictures() gives them) pixel for
    pixel inside its tile's box (every fifth pixel each way): the gap, not a tile."""
    x0, y0, x1, y1 = cell_box(cell)
    return all(shot[top + y][left + x] == picture[y - GRID_TOP][x] for y in range(y0, y1, 5) for x in range(x0, x1, 5))


def run(*args, env=None, check=True, timeout=20):
    return subprocess.run(args, env=env, check=check, timeout=timeout, capture_output=True, text=True).stdout


def wall_clock(clock):
    """libfaketime's absolute time for `clock`: a Deal (its time of day on the tests' day) or a
    date and time ('yyyy-mm-dd hh:mm:ss.mmm')."""
    return clock.clock if isinstance(clock, Deal) else clock


def faked_clock(env, clock, file=None):
    """`env` with the wall clock frozen at `clock` (see wall_clock(); UTC) through libfaketime,
    monotonic clock real. With `file`, the clock is written there and read from there at every
    call (FAKETIME_TIMESTAMP_FILE), so that rewriting the file sets a running program's clock.
    File times stay real (NO_FAKE_STAT): fontconfig compares them with its caches, and faked ones
    would make it rewrite the system's caches, which every later program then rescans."""
    env = dict(env, LD_PRELOAD=FAKETIME, FAKETIME_DONT_FAKE_MONOTONIC='1', NO_FAKE_STAT='1', TZ='UTC')
    if file is None:
        return dict(env, FAKETIME=wall_clock(clock))
    set_clock(file, clock)
    env.pop('FAKETIME', None)  # it would take precedence over the file
    return dict(env, FAKETIME_TIMESTAMP_FILE=file, FAKETIME_NO_CACHE='1')


def replace_file(path, text):
    """Writes `text` to `path` at once: a reader sees the old file or the new one, never half."""
    with open(path + '.new', 'w') as f:
        f.write(text)
    os.replace(path + '.new', path)


def set_clock(file, clock):
    """Sets the clock that faked_clock(..., file) reads, at once."""
    replace_file(file, wall_clock(clock) + '\n')


def running(pid):
    """Whether process `pid` runs (a zombie that waits for its parent does not)."""
    try:
        with open(f'/proc/{pid}/stat') as f:
            return f.read().rsplit(')', 1)[1].split()[0] != 'Z'
    except OSError:
        return False


def cpu_time(pid):
    """The CPU time (user and system, in clock ticks) that process `pid` has used, or None once it
    has gone."""
    try:
        with open(f'/proc/{pid}/stat') as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


# How long the processes that would bring a window or an answer may all sit idle before the wait
# for it gives up: on a loaded machine a starting program is slow, but it still runs, and so do
# the window manager and the compositor that map its window; none of them idles for seconds
# while something it owes is on its way.
IDLE_DUE = 5.0


class Idle:
    """Watches the processes `pids()` names: idle() says, once none of them has used any CPU time
    (nor started or ended) for `seconds`, that nothing is on its way; else None."""

    def __init__(self, pids, what, seconds=IDLE_DUE):
        self.pids, self.what, self.seconds = pids, what, seconds
        self.seen, self.since = None, time.monotonic()

    def idle(self):
        seen = {pid: cpu_time(pid) for pid in self.pids()}
        if seen != self.seen:
            self.seen, self.since = seen, time.monotonic()
        elif time.monotonic() - self.since >= self.seconds:
            return f'nothing moved for {self.seconds:.0f} s ({self.what}: idle)'
        return None


def terminate(pids, grace=5.0):
    """Ends the processes that `pids()` names: SIGTERM, then SIGKILL, each with `grace` seconds
    for them to go."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        end = time.monotonic() + grace
        while pids() and time.monotonic() < end:
            time.sleep(0.05)
        if not pids():
            return


def marked_processes(value=None, run=None):
    """(pid, command) of the running processes that a test session started: any session's, or
    the one's whose marker is `value`; with `run`, only those of the run that names itself so
    (its RUN variable)."""
    marker = MARKER.encode() + b'='
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit() or not running(entry):
            continue
        try:
            with open(f'/proc/{entry}/environ', 'rb') as f:
                environ = set(f.read().split(b'\0'))
            with open(f'/proc/{entry}/cmdline', 'rb') as f:
                command = f.read().replace(b'\0', b' ').decode(errors='replace').strip()
        except OSError:
            continue
        if run is not None and f'{RUN}={run}'.encode() not in environ:
            continue
        if any(item.startswith(marker) and (value is None or item == marker + value.encode()) for item in environ):
            found.append((int(entry), command))
    return found


# Sessions not closed yet: a test program that ends without closing one (a failed set-up, say)
# still ends it, and says so.
_open = []


@atexit.register
def _close_forgotten():
    for session in list(_open):
        print(f'xsession: closing a session that was never closed ({session.tmp})', file=sys.stderr)
        try:
            session.close()
        except AssertionError as error:
            print(f'xsession: {error}', file=sys.stderr)


def end_marked(marker, what):
    """Ends every process that carries `marker`: those that leave with their bus within a few
    seconds are let go, the rest are terminated, then killed. Raises AssertionError if one survives."""
    pids = lambda: [pid for pid, _ in marked_processes(marker)]
    end = time.monotonic() + 5
    while pids() and time.monotonic() < end:
        time.sleep(0.05)
    terminate(pids)
    left = marked_processes(marker)
    if left:
        raise AssertionError(f'still running after {what} ended: ' + '; '.join(f'{pid} {command}' for pid, command in left))


FAILED_ON_PURPOSE = 'a set-up made to fail once it has started what it starts'


def failing(case, marker):
    """A subclass of the TestCase class `case` whose set-up, once `case`'s own has run, lists the
    processes that carry the marker marker(cls) in `started` and then fails on purpose."""
    class Failing(case):
        @classmethod
        def setUpClass(cls):
            super().setUpClass()
            cls.started += marked_processes(marker(cls))
            raise RuntimeError(FAILED_ON_PURPOSE)

        def test_never_runs(self):
            raise AssertionError('a test ran after its class\'s set-up failed')
    return Failing


def check_nothing_left(test, errors, left, started, names, what):
    """failed_set_up()'s answer for a set-up of failing(): it failed on purpose, once, having
    started programs of all the `names`, and nothing it started runs on."""
    test.assertEqual(len(errors), 1, errors)
    test.assertIn(FAILED_ON_PURPOSE, errors[0])
    test.assertLessEqual(names, {os.path.basename(command.split()[0]) for _, command in started},
                         f'{what}: not all that it starts was seen')
    test.assertEqual(left, [], f'{what}: still running after its class\'s set-up failed')


def failed_set_up(case):
    """Runs the TestCase class `case`, whose setUpClass starts processes, lists them (pid, command)
    in case.started and then fails on purpose: (the errors unittest reported as text, the
    processes of case.started still running once its clean-ups are done, which ought to be none).
    Whatever is left is ended here, by its pid."""
    case.started = []
    result = unittest.TestResult()
    unittest.TestLoader().loadTestsFromTestCase(case).run(result)
    left = [(pid, command) for pid, command in case.started if running(pid)]
    terminate(lambda: [pid for pid, _ in left if running(pid)])
    return [text for _, text in result.errors], left


def failed_set_up_apart(module, factory):
    """failed_set_up() of the class that `factory`() of the test module at the path `module` makes,
    in a Python process of its own (AT-SPI connects a process to the bus of one session only):
    (its errors, what was left, what its set-up had started)."""
    script = ('import json, runpy, sys; sys.path.insert(0, %r); import xsession; case = runpy.run_path(%r)[%r](); '
              'errors, left = xsession.failed_set_up(case); print(json.dumps([errors, left, case.started]))'
              % (os.path.dirname(os.path.abspath(__file__)), module, factory))
    out = subprocess.run([sys.executable, '-W', 'ignore', '-c', script], capture_output=True, text=True, timeout=240)
    if out.returncode != 0:
        raise AssertionError(f'the failing set-up did not run through: {out.stderr[-2000:]}')
    errors, left, started = json.loads(out.stdout.splitlines()[-1])
    return errors, [tuple(p) for p in left], [tuple(p) for p in started]


def start_xvfb(env, width, height, *options):
    """An Xvfb of `width` x `height` with `env` on a display it picks free itself (-displayfd),
    listening on no TCP port: (the process, its display ':N'). AssertionError if it did not start."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', f'{width}x{height}x24',
                             '-nolisten', 'tcp', *options], pass_fds=[write], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        stop(xvfb)
        raise AssertionError('Xvfb did not start')
    return xvfb, ':' + number


def start_session_bus(env):
    """A private D-Bus session bus: (process, address). Services it starts on demand (the
    accessibility bus among them) inherit `env`, marker included."""
    read, write = os.pipe()
    config = tempfile.NamedTemporaryFile('w', suffix='.conf', delete=False)
    config.write('<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>'
                 '<standard_session_servicedirs/><policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                 '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>')
    config.close()
    bus = subprocess.Popen(['dbus-daemon', f'--config-file={config.name}', '--nofork', f'--print-address={write}'],
                           pass_fds=[write], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        address = f.readline().strip()
    os.unlink(config.name)
    if not address:
        raise AssertionError('dbus-daemon did not start')
    return bus, address


def stop(process, grace=5):
    """Ends `process` (a Popen, or None): SIGTERM, then SIGKILL after `grace` seconds."""
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _state(process, log):
    """Whether `process` runs, and the end of what it wrote to `log`, for a failure's message."""
    code = process.poll()
    log.seek(0)
    said = ' '.join(log.read().split())[-400:]
    return ('running' if code is None else f'ended with {code}') + (f', said: {said}' if said else '')


class XSession:
    """Xvfb, openbox and a session bus, stopped again by close() (also after a failed test).
    `session_bus=False` leaves the session without a bus, as a bare X login would be.
    `resources` are X resources put on the root window before anything starts (e.g. Xft.dpi)."""

    def __init__(self, width=1920, height=1200, session_bus=True, resources=None):
        self.tmp = tempfile.mkdtemp(prefix='zorvanka-x11-')
        self.marker = uuid.uuid4().hex
        self.session_bus = session_bus
        self.resources = resources
        # Should the window manager still manage no window, the whole session is started again.
        _open.append(self)
        reasons = []
        for attempt in range(3):
            self.xvfb = self.wm = self.bus = self.wm_log = None
            try:
                self._start(width, height)
                return
            except AssertionError as error:
                reasons.append(str(error))
                self._stop()
            except BaseException:
                self._stop()
                shutil.rmtree(self.tmp, ignore_errors=True)
                raise
        shutil.rmtree(self.tmp, ignore_errors=True)
        raise AssertionError('no X session with a working window manager after three tries: ' + '; '.join(reasons))

    def _start(self, width, height):
        base = dict(os.environ, XDG_RUNTIME_DIR=self.tmp, **{MARKER: self.marker})
        for name in ('QT_QPA_PLATFORM', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'DISPLAY'):
            base.pop(name, None)
        self.xvfb, self.display = start_xvfb(base, width, height, '-noreset')
        self.env = dict(base, DISPLAY=self.display)
        if self.resources:
            subprocess.run(['xrdb', '-merge'], input=self.resources, text=True, env=self.env, check=True, timeout=20)
        if self.session_bus:
            # Without a bus, libdbus in the game would autolaunch one through dbus-launch (where
            # that is installed), which outlives the test.
            self.bus, self.bus_address = start_session_bus(self.env)
            self.env['DBUS_SESSION_BUS_ADDRESS'] = self.bus_address
        self.wm_log = open(os.path.join(self.tmp, 'openbox.log'), 'w+')
        # --debug: its log (in failures' messages) says what it did, the rebinding below among it.
        self.wm = subprocess.Popen(['openbox', '--sm-disable', '--debug'], env=self.env,
                                   stdout=self.wm_log, stderr=subprocess.STDOUT)
        # openbox names itself on the root window early, and sets the work area only once it has
        # finished starting: a window mapped before then may never be managed.
        self.wait_for(lambda: '_NET_WORKAREA' in run('xprop', '-root', env=self.env, check=False),
                      'openbox did not start')
        # The first key that XTest types makes the server's keyboard the XTest one, which clients
        # hear as a new keyboard map: openbox lets go of its key bindings and grabs them again.
        # A test's first keys (Alt+F4) would race that, and F4 slip past the binding to the
        # window. So a key nobody minds is typed now; the probe below, managed after openbox has
        # read the new map (it reads the server's news in order), has it bound again.
        run('xdotool', 'key', 'shift', env=self.env)
        # Then prove that it manages windows: a small client must get into its client list. Now and
        # then a freshly started openbox drops the first map request it gets (that window stays
        # unmapped and unmanaged; the next client, or the same window mapped again, is managed), so
        # the probe takes that loss: a probe left unmanaged is replaced by another.
        reasons = []
        for attempt in range(4):
            if self._probe_managed(timeout=5 if attempt < 3 else 20, reasons=reasons):
                break
        else:
            raise AssertionError('openbox manages no window: ' + '; '.join(reasons))
        self.wait_for(lambda: '# 0x' not in run('xprop', '-root', '_NET_CLIENT_LIST', env=self.env, check=False),
                      'the warm-up window stayed')

    def _probe_managed(self, timeout, reasons):
        """Whether a small xmessage window gets managed within `timeout` seconds; if not, says in
        `reasons` what the window manager and the probe were doing."""
        with open(os.path.join(self.tmp, 'xmessage.log'), 'w+') as probe_log:
            probe = subprocess.Popen(['xmessage', '-name', 'zorvanka-warmup', 'warming up'], env=self.env,
                                     stdout=probe_log, stderr=subprocess.STDOUT)
            try:
                self.wait_for(lambda: re.search(r'_NET_CLIENT_LIST\(WINDOW\): window id # 0x',
                                                run('xprop', '-root', '_NET_CLIENT_LIST', env=self.env, check=False)),
                              'managed', timeout=timeout)
                return True
            except AssertionError:
                tree = run('xwininfo', '-root', '-tree', env=self.env, check=False)
                windows = [line.split()[0] for line in tree.splitlines() if '"zorvanka-warmup"' in line]
                mapped = [run('xwininfo', '-id', w, env=self.env, check=False).split('Map State: ')[-1].split()[0]
                          for w in windows]
                reasons.append(f'after {timeout} s openbox {_state(self.wm, self.wm_log)}, '
                               f'xmessage {_state(probe, probe_log)}, its windows {mapped or "none"}')
                return False
            finally:
                probe.kill()
                probe.wait()

    def _stop(self):
        for p in (self.wm, self.xvfb, self.bus):
            stop(p)
        if self.wm_log:
            self.wm_log.close()

    def close(self):
        """Ends the session and whatever it started (services that the session bus or the
        accessibility bus activated too); raises AssertionError if anything survives that."""
        if self in _open:
            _open.remove(self)
        self._stop()
        shutil.rmtree(self.tmp, ignore_errors=True)
        end_marked(self.marker, 'the X session')

    @staticmethod
    def wait_for(predicate, what, timeout=30.0, idle=None):
        """The first true value of predicate(); `what` (text, or a function giving it) says what
        did not happen. With `idle` (an Idle), the wait ends as soon as the processes it watches
        have all sat idle for its while, saying so."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = predicate()
            if value:
                return value
            stopped = idle.idle() if idle else None
            if stopped:
                raise AssertionError(f'{stopped}: {what() if callable(what) else what}')
            time.sleep(0.05)
        raise AssertionError(f'timed out: {what() if callable(what) else what}')

    def x(self, *args, check=True):
        return run(*args, env=self.env, check=check)

    def switch_away_and_back(self, window):
        """Activates another program's window (a small xmessage), then `window` again, each time
        waiting until the window manager says it is the active one."""
        active = lambda: int(self.x('xdotool', 'getactivewindow', check=False).strip() or 0)  # noqa: E731
        other = subprocess.Popen(['xmessage', '-name', 'zorvanka-other', '-geometry', '+0+0', 'another program'],
                                 env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            found = self.wait_for(lambda: self.x('xdotool', 'search', '--onlyvisible', '--classname', 'zorvanka-other',
                                                 check=False).split(), 'the other program\'s window did not map')
            self.x('xdotool', 'windowactivate', '--sync', found[0], check=False)
            self.wait_for(lambda: active() == int(found[0]), 'the other program\'s window did not become active')
            self.x('xdotool', 'windowactivate', '--sync', window, check=False)
            self.wait_for(lambda: active() == int(window), f'window {window} did not become active again')
        finally:
            other.kill()
            other.wait()

    def frame_of(self, window):
        """The window manager's frame around a client window."""
        return self.x('xwininfo', '-id', window, '-children').split('Parent window id: ')[1].split()[0]


class Program:
    """The zorvanka binary in a session (X11 or Wayland) whose `env` it takes (or `env`, when given),
    its wall clock frozen at `clock` (a Deal or a date and time, UTC; None: the real one) and set
    again by set_clock(), monotonic clock real; its stderr kept for the messages of failed checks."""

    def __init__(self, session, binary, clock=MIDNIGHT, extra_env=None, wrapper=(), env=None):
        self.session = session
        env = env or session.env
        self.clock_file = None
        if clock:
            handle, self.clock_file = tempfile.mkstemp(prefix='zorvanka-clock-')
            os.close(handle)
            env = faked_clock(env, clock, self.clock_file)
        env = dict(env, **(extra_env or {}))
        self.log = tempfile.TemporaryFile(mode='w+')
        self.process = subprocess.Popen([*wrapper, binary], env=env, stdout=subprocess.DEVNULL, stderr=self.log)

    def set_clock(self, clock):
        """Freezes the running program's wall clock at `clock` from now on (the next deal takes it)."""
        if self.clock_file is None:
            raise AssertionError('set_clock: this program runs on the real clock')
        set_clock(self.clock_file, clock)

    def explain(self, what):
        """`what`, followed by everything the program wrote on stderr so far (sanitizer and
        valgrind reports included)."""
        said = self.output().strip()
        return f'{what}\n--- stderr of zorvanka ---\n{said[-12000:] if said else "(nothing)"}'

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)
        self.log.close()
        if self.clock_file:
            os.unlink(self.clock_file)
            self.clock_file = None

    def output(self):
        if self.log.closed:
            return ''
        self.log.flush()
        self.log.seek(0)
        text = self.log.read()
        self.log.seek(0, os.SEEK_END)
        return text

    def wait_exit(self, expect=0, timeout=30):
        """Waits for the program to end and checks its exit code (None: any)."""
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(self.explain(f'zorvanka did not end within {timeout} s'))
        if expect is not None and code != expect:
            raise AssertionError(self.explain(f'zorvanka ended with exit code {code}, not {expect}'))
        return code


class Game(Program):
    """The game in an X session, found by its process once its window is managed."""

    TITLE = 'Zorvanka.'

    def __init__(self, session, binary, clock=MIDNIGHT, extra_env=None, wrapper=(), timeout=60.0):
        super().__init__(session, binary, clock, extra_env, wrapper)
        # The program and the window manager (which the polls below never wake) both idle: the
        # window is not coming.
        idle = Idle(lambda: [self.process.pid, session.wm.pid], 'zorvanka, the window manager')
        self.window = session.wait_for(self._find_window, lambda: self.explain('the game window did not map'), timeout,
                                       idle)
        title = self.title()
        if title != self.TITLE:
            raise AssertionError(self.explain(f'the game window is titled {title!r}, not {self.TITLE!r}'))
        session.wait_for(lambda: self.frame_extents() is not None, lambda: self.explain('no frame extents'))
        time.sleep(0.2)  # let the first frame reach the screen

    def _find_window(self):
        """The process's first visible window that the window manager manages (it then has a frame)."""
        if self.process.poll() is not None:
            raise AssertionError(self.explain(f'zorvanka ended early with exit code {self.process.returncode}'))
        out = self.session.x('xdotool', 'search', '--onlyvisible', '--pid', str(self.process.pid), check=False)
        for w in out.split():
            if 'WM_STATE(WM_STATE)' in self.session.x('xprop', '-id', w, 'WM_STATE', check=False):
                return w
        return None

    # --- what the window manager and the X server see ---
    def prop(self, name, window=None):
        return self.session.x('xprop', '-id', window or self.window, name, check=False)

    def title(self, window=None):
        m = re.search(r'= "(.*)"', self.prop('_NET_WM_NAME', window))
        return m.group(1) if m else None

    def frame_extents(self):
        m = re.search(r'= (\d+), (\d+), (\d+), (\d+)', self.prop('_NET_FRAME_EXTENTS'))
        return tuple(int(v) for v in m.groups()) if m else None

    def client_geometry(self):
        info = self.session.x('xwininfo', '-id', self.window)
        get = lambda key: int(re.search(key + r':\s+(-?\d+)', info).group(1))
        return get('Absolute upper-left X'), get('Absolute upper-left Y'), get('Width'), get('Height')

    def menu_height(self, client_height=CLIENT_HEIGHT):
        """The menu bar's height: the window is the client area below it."""
        return self.client_geometry()[3] - client_height

    def screenshot(self):
        """The client window as rows of (r, g, b)."""
        data = subprocess.run(['import', '-window', self.window, '-depth', '8', 'ppm:-'], env=self.session.env,
                              capture_output=True, check=True, timeout=20).stdout
        return parse_ppm(data)

    # --- real input ---
    def click(self, x, y, button=1):
        self.session.x('xdotool', 'mousemove', '--window', self.window, str(x), str(y), 'click', str(button))
        time.sleep(0.15)

    def click_cell(self, cell, menu, scale=(1, 1)):
        x, y = cell_centre(cell, scale)
        self.click(x, menu + y)

    def choose(self, entry, menu):
        """Opens "Game" on the menu bar and clicks `entry` ("New" or "Exit")."""
        self.click(20, menu // 2)
        self.click(30, menu + menu // 2 + 4 + MENU_ENTRY_HEIGHT * MENU_ENTRIES.index(entry))

    def key(self, *keys):
        self.session.x('xdotool', 'key', '--clearmodifiers', *keys)
        time.sleep(0.15)

