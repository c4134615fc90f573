#!/usr/bin/python3
"""make bench: Zorvanka against what a player would pick instead (sgt-fifteen, gnome-taquin),
against a bare Qt Widgets window (the floor of Qt) and against xmessage (the floor of the X server
and the window manager), in a private Xvfb with openbox, runs interleaved. Start-up is timed in two
settings: a bare X session (no session bus, as a plain X login) and one with a session bus of its
own (as a desktop has), each also with a few hundred more fonts in the user's own font folder (as
a desktop collects them), all interleaved in the same X session. Prints a table and writes
bench/results/DATE.json and bench/results/chart.svg."""
import datetime
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'x11'))
from xsession import (CLIENT_HEIGHT, MIDNIGHT, SOLVED_DEAL, XSession, cell_centre, faked_clock, running,  # noqa: E402
                      scaled, terminate)

BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-bench')
RUNS = int(os.environ.get('BENCH_RUNS', '15'))
CLICKS = int(os.environ.get('BENCH_CLICKS', '60'))
PROBE = os.path.join(BUILD, 'bench', 'bench-probe')
ZORVANKA = os.path.join(BUILD, 'app', 'zorvanka')
PROGRAMS = {
    'zorvanka': [ZORVANKA],
    'bare Qt window': [os.path.join(BUILD, 'bench', 'bench-floor')],
    'sgt-fifteen': ['/usr/games/sgt-fifteen'],
    'gnome-taquin': ['/usr/games/gnome-taquin'],
    'xmessage': ['xmessage', '-geometry', '416x440', 'Zorvanka bench floor'],
}
SETTINGS = {'bare X session': False, 'session bus': True}  # whether the session has a bus
# Each setting is timed twice: with the packaged fonts only, and with this many more in the user's
# font folder (copies of packaged fonts under names of their own, cached by fc-cache).
EXTRA_FONTS = int(os.environ.get('BENCH_EXTRA_FONTS', '400'))
FONT_SETTING = f', {EXTRA_FONTS} more fonts'
# BENCH_COMPARE=PATH adds another build of the game to the start-up runs (make bench: the last
# release's, built by bench/compared.sh; BENCH_COMPARE_REF names what it was built from), and the
# report says where this build starts later or holds more memory than that one beyond the spread
# of the runs themselves (grew()).
COMPARED = 'zorvanka (compared)'
if os.environ.get('BENCH_COMPARE'):
    PROGRAMS[COMPARED] = [os.environ['BENCH_COMPARE']]


def fonts_setting(tmp):
    """The environment of a user without fonts of their own and of one with EXTRA_FONTS of them
    (what to set over a session's environment).

    Both users get a HOME under `tmp` and a fontconfig configuration that reads the system's own and
    keeps its caches under `tmp` first: a program then finds every cache valid, whatever another
    process does meanwhile to the system's caches (one under libfaketime, say, rewrites them with
    its own file times, and the next program to start would scan every font folder again)."""
    envs = []
    for name, count in (('plain', 0), ('fonts', EXTRA_FONTS)):
        home = os.path.join(tmp, name)
        fonts = os.path.join(home, '.local', 'share', 'fonts')
        os.makedirs(fonts)
        packaged = sorted(glob.glob('/usr/share/fonts/truetype/*/*.ttf'))
        for i in range(count):
            source = packaged[i % len(packaged)]
            shutil.copyfile(source, os.path.join(fonts, f'benchfont{i:04d}-{os.path.basename(source)}'))
        config = os.path.join(home, 'fonts.conf')
        with open(config, 'w') as f:
            f.write(f'<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
                    f'<cachedir>{home}/cache</cachedir><include>/etc/fonts/fonts.conf</include></fontconfig>\n')
        user = {'HOME': home, 'FONTCONFIG_FILE': config, 'XDG_DATA_HOME': os.path.join(home, '.local', 'share'),
                'XDG_CACHE_HOME': os.path.join(home, '.cache'), 'XDG_CONFIG_HOME': os.path.join(home, '.config')}
        # -f: the system's folders too, so that their caches are in the bench's folder as well.
        subprocess.run(['fc-cache', '-f'], env=dict(os.environ, **user), check=True, timeout=300)
        envs.append(user)
    return envs


def summary(values):
    """min, median, max and count, the quartiles q1 and q3 (the middle half of the runs lies
    between them; with one run, both are that run), and the runs themselves."""
    q1, _, q3 = statistics.quantiles(values, n=4, method='inclusive') if len(values) > 1 else values * 3
    return {'min': min(values), 'q1': q1, 'median': statistics.median(values), 'q3': q3, 'max': max(values),
            'n': len(values), 'runs': list(values)}


def rank_z(ours, theirs):
    """How far above `theirs` the runs `ours` rank, in standard deviations of chance (the
    Mann-Whitney U statistic's normal approximation: every pair of runs compared, a tie counting
    half). Ranks, not means, so that one slow run weighs no more than any other."""
    pairs = len(ours) * len(theirs)
    if not pairs:
        return 0.0
    u = sum(1.0 if a > b else 0.5 if a == b else 0.0 for a in ours for b in theirs)
    sigma = (pairs * (len(ours) + len(theirs) + 1) / 12) ** 0.5
    return (u - pairs / 2) / sigma if sigma else 0.0


# What grew() holds against the compared build: (the key of a program's figures, the name it is
# said by, its unit).
MEASURES = (('startup_ms', 'start-up', 'ms'), ('rss_mib', 'resident set', 'MiB'), ('private_mib', 'private memory', 'MiB'))


# How far above chance this build's runs must rank for grew() (one-sided, about p < 0.01), and by
# how much at least its median must have grown: a real difference smaller than that (a few
# kilobytes of memory, say) is no news.
GREW_Z = 2.33
GREW_AT_LEAST = 0.01


def grew(programs):
    """The measures in which zorvanka grew against the compared build of the same setting beyond
    the runs' own spread: where its runs rank above the compared build's further than chance would
    put them (rank_z() above GREW_Z) and its median is higher.
    [(measure's name, unit, this build's summary, the compared build's)]."""
    if COMPARED not in programs:
        return []
    ours, theirs = programs['zorvanka'], programs[COMPARED]
    return [(name, unit, ours[key], theirs[key]) for key, name, unit in MEASURES
            if key in ours and key in theirs and ours[key]['median'] > theirs[key]['median'] * (1 + GREW_AT_LEAST)
            and rank_z(ours[key].get('runs', []), theirs[key].get('runs', [])) > GREW_Z]


def grew_overall(settings):
    """The measures that grew against the compared build over all the settings together (a slowdown
    of a few per cent shows in every setting, short of GREW_Z in each on a noisy machine): each
    setting's rank_z() combined (their sum over the square root of their count) above GREW_Z,
    with this build's medians GREW_AT_LEAST higher on average. [(measure's name, combined z)]."""
    found = []
    for key, name, _ in MEASURES:
        pairs = [(p['zorvanka'][key], p[COMPARED][key]) for p in settings.values() if COMPARED in p]
        if not pairs:
            continue
        z = sum(rank_z(a.get('runs', []), b.get('runs', [])) for a, b in pairs) / len(pairs) ** 0.5
        change = sum(a['median'] / b['median'] - 1 for a, b in pairs) / len(pairs)
        if z > GREW_Z and change >= GREW_AT_LEAST:
            found.append((name, z))
    return found


def comparison(programs):
    """Lines that hold zorvanka's medians against the compared build's, each measure side by side
    with the middle halves of both, and say which grew beyond the runs' spread."""
    if COMPARED not in programs:
        return []
    ours, theirs = programs['zorvanka'], programs[COMPARED]
    grown = {name for name, *_ in grew(programs)}
    lines = []
    for key, name, unit in MEASURES:
        a, b = ours[key], theirs[key]
        change = a['median'] - b['median']
        lines.append(f"  {name} against the compared build: {a['median']:.2f} against {b['median']:.2f} {unit} "
                     f"({change:+.2f} {unit}, {100 * change / b['median']:+.1f} %; middle halves "
                     f"{a.get('q1', a['min']):.2f}-{a.get('q3', a['max']):.2f} and {b.get('q1', b['min']):.2f}-"
                     f"{b.get('q3', b['max']):.2f}, ranks {rank_z(a.get('runs', []), b.get('runs', [])):+.1f} sigma): "
                     + ('GREW beyond the runs\' spread' if name in grown else 'within the runs\' spread'))
    return lines


def memory(pid):
    """(resident set, private memory) in MiB. Private memory is what the process itself has
    written (Private_Dirty): the clean private pages are the libraries' pages that no other running
    process happens to map at the time, so they count as private or shared depending on what else
    runs on the machine."""
    fields = {}
    with open(f'/proc/{pid}/smaps_rollup') as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(':') and parts[1].isdigit():
                fields[parts[0][:-1]] = int(parts[1])
    return fields['Rss'] / 1024, fields['Private_Dirty'] / 1024


def stop(pid):
    """Ends a program the probe started (its child, not ours) and waits until it is gone."""
    terminate(lambda: [pid] if running(pid) else [])


RETRIES = []  # the starts the probe saw no frame of, each taken once more: (command, what it said)


def start(env, command):
    """(start-up ms, pid, window) as the probe sees them from outside. A start whose frame the
    probe does not see is said on stderr, recorded (RETRIES) and taken once more."""
    for attempt in (1, 2):
        out = subprocess.run([PROBE, 'start', *command], env=env, capture_output=True, text=True, timeout=90)
        if out.returncode == 0:
            ms, pid, window = out.stdout.split()
            return float(ms), int(pid), window
        said = out.stderr.strip() or 'exit status %d' % out.returncode
        print(f'bench: {command[0]}: {said}' + (', once more' if attempt == 1 else ''), file=sys.stderr)
        RETRIES.append((command[0], said))
    raise RuntimeError(f'{command[0]} showed no frame twice: {said}')


def frozen_clock(env, clock):
    """faked_clock() with the files' times left real: libfaketime would otherwise shift the times
    fontconfig checks its caches against, and make it rewrite them for every later program."""
    return dict(faked_clock(env, clock), NO_FAKE_STAT='1')


def client_origin(env, window):
    info = subprocess.run(['xwininfo', '-id', window], env=env, capture_output=True, text=True, check=True).stdout
    get = lambda key: int(info.split(key + ':')[1].split()[0])
    return get('Absolute upper-left X'), get('Absolute upper-left Y'), get('Height')


def main():
    session_tmp = tempfile.mkdtemp(prefix='zorvanka-bench-')
    results = {'date': datetime.datetime.now(datetime.timezone.utc).isoformat(timespec='seconds'),
               'cores': os.cpu_count(), 'runs': RUNS, 'extra_fonts': EXTRA_FONTS, 'font_setting': FONT_SETTING,
               'settings': {}}
    # 1, 2: start-up and memory in each setting, with and without the extra fonts, interleaved
    # A B C D E A' B' C' D' E' A B C ...
    plain, fonts = fonts_setting(session_tmp)
    for setting, bus in SETTINGS.items():
        session = XSession(session_bus=bus)
        variants = {setting: dict(session.env, **plain), setting + FONT_SETTING: dict(session.env, **fonts)}
        try:
            startup = {(v, name): [] for v in variants for name in PROGRAMS}
            rss = {key: [] for key in startup}
            private = {key: [] for key in startup}
            for _ in range(RUNS):
                for variant, env in variants.items():
                    for name, command in PROGRAMS.items():
                        ms, pid, _ = start(env, command)
                        time.sleep(1.0)
                        r, p = memory(pid)
                        stop(pid)
                        key = (variant, name)
                        startup[key].append(ms), rss[key].append(r), private[key].append(p)
                        time.sleep(0.2)
        finally:
            session.close()
        for variant in variants:
            results['settings'][variant] = {
                name: {'startup_ms': summary(startup[variant, name]), 'rss_mib': summary(rss[variant, name]),
                       'private_mib': summary(private[variant, name])} for name in PROGRAMS}

    # 3: response in sessions with a bus, Zorvanka at 96 and at 120 pixels per inch (Xft.dpi, the
    # layout fitted and the picture scaled) and the floor: a click on a push button to its
    # repainted frame, the tile in cell 6 sliding into the gap in cell 7 and back.
    response = {}
    for name, program, clock, ppi, measured in (('zorvanka, 96 ppi', 'zorvanka', MIDNIGHT, 96, 13),
                                                ('zorvanka, 120 ppi', 'zorvanka', MIDNIGHT, 120, 16),
                                                ('bare Qt window', 'bare Qt window', None, 96, 13)):
        session = XSession(resources=f'Xft.dpi: {ppi}\n' if ppi != 96 else None)
        try:
            env = session.env
            ms, pid, window = start(frozen_clock(env, clock) if clock else env, PROGRAMS[program])
            time.sleep(0.5)
            x, y, height = client_origin(env, window)
            scale = (measured, 13)
            menu = height - scaled(CLIENT_HEIGHT, scale)
            (x1, y1), (x2, y2) = cell_centre(6, scale), cell_centre(7, scale)
            p1, p2 = (x + x1, y + menu + y1), (x + x2, y + menu + y2)
            out = subprocess.run([PROBE, 'clicks', window, str(CLICKS), *map(str, p1 + p2)], env=env,
                                 capture_output=True, text=True, timeout=120, check=True).stdout
            response[name] = [float(v) for v in out.split() if float(v) >= 0]
            stop(pid)
        finally:
            session.close()

    session = XSession()
    env = session.env
    try:
        win = []
        for _ in range(RUNS):
            ms, pid, window = start(frozen_clock(env, SOLVED_DEAL), PROGRAMS['zorvanka'])
            time.sleep(0.3)
            x, y, height = client_origin(env, window)
            cx, cy = cell_centre(0)
            out = subprocess.run([PROBE, 'map', str(x + cx), str(y + height - CLIENT_HEIGHT + cy)], env=env,
                                 capture_output=True, text=True, timeout=30, check=True).stdout
            win.append(float(out))
            stop(pid)
    finally:
        session.close()

    # 4: decoding each picture, the program's decoder against djpeg, same bytes, same output (PPM
    # on stdout). Each is a process of its own, so each tool's own start-up (timed on a 1 x 1 JPEG,
    # interleaved with the rest) is taken off its figures: what remains is decoding and writing.
    tiny = os.path.join(session_tmp, 'tiny.jpg')
    subprocess.run(['cjpeg', '-outfile', tiny], input=b'P6\n1 1\n255\n\x80\x80\x80', check=True)
    ours_tool = os.path.join(BUILD, 'bench', 'zorvanka-decode')
    tools = {'zorvanka': lambda path: [ours_tool, path], 'djpeg': lambda path: ['djpeg', '-dct', 'int', '-ppm', path]}
    def timed(command):
        t0 = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        return (time.perf_counter() - t0) * 1000
    decode = {}
    for i in range(1, 8):
        path = os.path.join(ROOT, 'resources', 'pictures', f'picture{i}.jpg')
        gross = {t: [] for t in tools}
        base = {t: [] for t in tools}
        for _ in range(RUNS):
            for t, command in tools.items():
                gross[t].append(timed(command(path)))
                base[t].append(timed(command(tiny)))
        decode[f'picture{i}'] = {t: dict(summary(gross[t]), start_ms=statistics.median(base[t]),
                                         net_ms=statistics.median(gross[t]) - statistics.median(base[t]))
                                 for t in tools}

    if COMPARED in PROGRAMS:
        results['compared'] = {'ref': os.environ.get('BENCH_COMPARE_REF', os.environ['BENCH_COMPARE']),
                               'program': os.environ['BENCH_COMPARE'],
                               'grew': {setting: [name for name, *_ in grew(programs)]
                                        for setting, programs in results['settings'].items()},
                               'grew_overall': [name for name, _ in grew_overall(results['settings'])]}
    results['response_ms'] = {name: summary(v) for name, v in response.items()}
    results['win_dialog_ms'] = summary(win)
    results['decode_ms'] = decode
    results['probe_retries'] = RETRIES
    shutil.rmtree(session_tmp, ignore_errors=True)
    import web  # bench/web.py: the site and the page beside the peer and a plain page, in headless Chromium
    os.environ.setdefault('BENCH_BUILD', BUILD)
    results['web'] = web.measure(runs=int(os.environ.get('BENCH_WEB_RUNS', '21')), **web.arguments())
    report(results)
    web.report(results['web'])
    os.makedirs(os.path.join(ROOT, 'bench', 'results'), exist_ok=True)
    stamp = results['date'][:19].replace(':', '')
    with open(os.path.join(ROOT, 'bench', 'results', f'{stamp}.json'), 'w') as f:
        json.dump(results, f, indent=2)
    with open(os.path.join(ROOT, 'bench', 'results', 'chart.svg'), 'w') as f:
        f.write(chart(results))


def report(r):
    print(f"{r['runs']} interleaved runs each, {r['cores']} cores, {r['date']}")
    for setting, programs in r['settings'].items():
        z = programs['zorvanka']
        print(f"{setting}:")
        print(f"  {'':20} {'start-up ms (min/med/max)':>28} {'ratio':>6} {'RSS MiB (med)':>14} {'ratio':>6} {'private MiB (med)':>18} {'ratio':>6}")
        for name, p in programs.items():
            s, m, q = p['startup_ms'], p['rss_mib'], p['private_mib']
            print(f"  {name:20} {s['min']:8.1f} /{s['median']:8.1f} /{s['max']:8.1f} {s['median'] / z['startup_ms']['median']:6.2f} "
                  f"{m['median']:14.1f} {m['median'] / z['rss_mib']['median']:6.2f} {q['median']:18.1f} {q['median'] / z['private_mib']['median']:6.2f}")
        floor = programs['xmessage']['startup_ms']['median']
        print(f"  start-up against xmessage: " + ', '.join(f"{name} {p['startup_ms']['median'] / floor:.2f}"
                                                        for name, p in programs.items()))
        for line in comparison(programs):
            print(line)
        plain = r['settings'].get(setting.removesuffix(r.get('font_setting', FONT_SETTING)))
        if plain is not programs and plain:
            print(f"  start-up against the same without the extra fonts: " + ', '.join(
                f"{name} {p['startup_ms']['median'] / plain[name]['startup_ms']['median']:.2f}" for name, p in programs.items()))
    if r.get('compared'):
        grown = [f'{name} ({setting})' for setting, names in r['compared']['grew'].items() for name in names]
        grown += [f'{name} (all settings together, ranks {z:+.1f} sigma)' for name, z in grew_overall(r['settings'])]
        print(f"against the compared build ({r['compared']['ref']}): " +
              ('GREW beyond the runs\' spread: ' + ', '.join(grown) if grown else
               'nothing grew beyond the runs\' spread'))
    for name, v in r['response_ms'].items():
        print(f"click to repainted frame, {name}: {v['min']:.2f} / {v['median']:.2f} / {v['max']:.2f} ms over {v['n']} clicks")
    w = r['win_dialog_ms']
    print(f"winning click to dialog mapped, zorvanka: {w['min']:.1f} / {w['median']:.1f} / {w['max']:.1f} ms")
    for name, d in r['decode_ms'].items():
        a, b = d['zorvanka'], d['djpeg']
        print(f"decode {name}: zorvanka {a['min']:.2f} / {a['median']:.2f} / {a['max']:.2f} ms (start-up {a['start_ms']:.2f}, "
              f"decoding {a['net_ms']:.2f}), djpeg {b['min']:.2f} / {b['median']:.2f} / {b['max']:.2f} ms (start-up "
              f"{b['start_ms']:.2f}, decoding {b['net_ms']:.2f}); decoding ratio {a['net_ms'] / b['net_ms']:.2f}")


def chart(r):
    """Start-up medians in every setting, and resident and private memory medians (with a bus, no
    extra fonts), as a small SVG."""
    settings = list(r['settings'])
    names = list(r['settings'][settings[0]])
    colours = ['#3C8C3C', '#888888', '#4060A0', '#C08020', '#B04040', '#80C080']
    groups = [(f'start-up, ms|{s}', [r['settings'][s][n]['startup_ms']['median'] for n in names]) for s in settings]
    last = r['settings'].get('session bus', r['settings'][settings[-1]])
    groups += [('resident set, MiB', [last[n]['rss_mib']['median'] for n in names]),
               ('private memory, MiB', [last[n]['private_mib']['median'] for n in names])]
    bar, group_width = 26, len(names) * 30 + 40
    width, height = 20 + len(groups) * group_width, 260
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif" font-size="11">',
           '<rect width="100%" height="100%" fill="white"/>']
    for g, (title, values) in enumerate(groups):
        x0 = 20 + g * group_width
        top = max(values) or 1
        for line, text in enumerate(title.split('|')):
            out.append(f'<text x="{x0}" y="{16 + 13 * line}" font-weight="{"bold" if line == 0 else "normal"}">{text}</text>')
        for i, v in enumerate(values):
            h = 150 * v / top
            x = x0 + i * (bar + 4)
            out.append(f'<rect x="{x}" y="{200 - h:.1f}" width="{bar}" height="{h:.1f}" fill="{colours[i]}"/>')
            out.append(f'<text x="{x + bar / 2}" y="{195 - h:.1f}" text-anchor="middle">{v:.0f}</text>')
    for i, n in enumerate(names):
        out.append(f'<rect x="{20 + i * 140}" y="225" width="10" height="10" fill="{colours[i]}"/>'
                   f'<text x="{34 + i * 140}" y="234">{n}</text>')
    out.append(f'<text x="20" y="252" fill="#555">medians of {r["runs"]} interleaved runs, {r["cores"]} cores, {r["date"][:10]}; '
               f'memory with a session bus</text>')
    out.append('</svg>')
    return '\n'.join(out) + '\n'


if __name__ == '__main__':
    main()
