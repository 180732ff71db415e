#!/usr/bin/python3
"""The processor time of a live run: the simulated instrument streams a cyclic voltammogram at
the line rate and the program (Qt offscreen) reads, stores and draws it; prints the processor
time of each over the streaming, and their ratio; the program's time per point streamed and per
second of streaming, and its context switches a second. Usage:

    /usr/bin/python3 bench/live_run.py [BUILD[,BUILD...]] [ROUNDS] [SPEED]

BUILD holds bin/qev and bin/qev-sim (default: build, the Release program build); each round is
a fresh simulator and a fresh program. Several builds, comma-separated (before,after), run in
alternating rounds, one of each per round, so that they share the machine's load; each is
summed up by its medians. The load average is printed beside the figures. The streaming is the
stretch in which the simulator works: the longest stretch of 20 ms samples in which it took more
than 10% of a core (gaps of up to 5 samples bridged; it sleeps while the program sets up and
after the stop bytes, and the link checks and commands before the run are short blips); both
processes are measured over that stretch, so the program's start and the run's quiet time stay
out of it. The program's share of a core over that quiet time (the 2 s before the streaming,
less its ends) is printed as well. Processor times come from /proc/PID/task/*/schedstat
(nanoseconds, every thread); context switches (each time a thread of the program gave up the
processor or was taken off it: its wake-ups and preemptions) from the voluntary_ctxt_switches
and nonvoluntary_ctxt_switches of /proc/PID/task/*/status, summed over the program's threads and
split by thread name.

Much of the program's time is a cost per second of streaming (its waits, the status line drawn at
the screen's rate), not per point: the same run costs several times as much per point at a slow
line (--speed 20) as at a fast one (--speed 200). So beside the time per point the program's time
per second of streaming is printed; compare runs at one SPEED only.
"""
import glob, os, statistics, subprocess, sys, tempfile, time

builds = (sys.argv[1] if len(sys.argv) > 1 else "build").split(",")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
SPEED = sys.argv[3] if len(sys.argv) > 3 else "57.6"  # the simulated line's pace: about 5,800 points a second here
SAMPLE = 0.02
BUSY = 0.10  # streaming, the simulator takes a quarter of a core or more; between commands, a few %
GAP = 5

QUIET = 2.0  # the run's quiet time (qt: below)
# 0.1 V/s at 1 mV from 0 V, 10 segments: the first (0 to 1 V) 1000 points, the nine others (2 V
# each) 2000: 19,000 points, about 3.3 s at the pace above.
POINTS = 1000 + 9 * 2000
MACRO = """folder:
fileoverride
tech: cv
ei: 0
eh: 1
el: -1
pn: p
v: 0.1
cl: 10
si: 0.001
qt: 2
sens: 1e-5
run
forcequit: sniswbiwpj
"""


def cpu_ns(pid):
    total = 0
    for f in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(f) as fh:
                total += int(fh.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that has just ended
    return total


def switches(pid):
    """Context switches of each thread of pid so far, by thread id: (name, count)."""
    out = {}
    for f in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(f) as fh:
                fields = dict(line.split(":", 1) for line in fh if ":" in line)
            out[f.split("/")[4]] = (fields["Name"].strip(),
                                    int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"]))
        except (OSError, ValueError, KeyError):
            pass  # a thread that has just ended
    return out


def switches_between(a, b):
    """Switches from sample a to sample b by thread name (threads that began meanwhile from 0)."""
    by_name = {}
    for tid, (name, n) in b.items():
        by_name[name] = by_name.get(name, 0) + n - a.get(tid, (name, 0))[1]
    return by_name


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def one_round(build):
    home = tempfile.mkdtemp(prefix="qev_live_")
    macro = os.path.join(home, "live.mcr")
    with open(macro, "w") as f:
        f.write(MACRO)
    sim = subprocess.Popen([os.path.join(build, "bin", "qev-sim"), "--speed", SPEED], stdout=subprocess.PIPE, text=True)
    pty = sim.stdout.readline().strip()
    env = dict(os.environ, QEV_HOME=home, QEV_COM1=pty, QT_QPA_PLATFORM="offscreen")
    prog = subprocess.Popen([os.path.join(build, "bin", "qev"), "-runmacro:" + macro], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    samples = []  # (seconds, simulator ns, program ns, program switches by thread)
    while prog.poll() is None:
        samples.append((time.perf_counter(), cpu_ns(sim.pid), cpu_ns(prog.pid), switches(prog.pid)))
        time.sleep(SAMPLE)
    sim.terminate()
    sim.wait()
    busy = [i for i in range(1, len(samples))
            if samples[i][1] - samples[i - 1][1] > BUSY * 1e9 * (samples[i][0] - samples[i - 1][0])]
    if not busy:
        return None
    # The longest stretch of busy samples (gaps of up to GAP samples bridged): the link checks
    # and commands before the run make short blips of their own, which are not the streaming.
    runs, start = [], busy[0]
    for prev, cur in zip(busy, busy[1:] + [None]):
        if cur is None or cur - prev > GAP:
            runs.append((start, prev))
            start = cur
    first, last = max(runs, key=lambda r: r[1] - r[0])
    a, b = first - 1, last
    secs = samples[b][0] - samples[a][0]
    # The run's quiet time (QUIET s, the instrument waits and the program shows the time left) ends
    # as the streaming begins: its middle stretch, clear of the commands on either side.
    qa = next((i for i in range(a, -1, -1) if samples[a][0] - samples[i][0] >= QUIET - 0.3), None)
    qb = next((i for i in range(a, -1, -1) if samples[a][0] - samples[i][0] >= 0.2), None)
    quiet = None
    if qa is not None and qb is not None and qb > qa:
        qsecs = samples[qb][0] - samples[qa][0]
        quiet = ((samples[qb][2] - samples[qa][2]) / 1e9 / qsecs,
                 sum(switches_between(samples[qa][3], samples[qb][3]).values()) / qsecs)
    return dict(secs=secs, sim=(samples[b][1] - samples[a][1]) / 1e9, prog=(samples[b][2] - samples[a][2]) / 1e9,
                switches=switches_between(samples[a][3], samples[b][3]), quiet=quiet, load=load())


results = {build: [] for build in builds}
for _ in range(rounds):
    for build in builds:
        r = one_round(build)
        if r:
            results[build].append(r)
if not any(results.values()):
    sys.exit("no streaming seen: is the program build there?")
med = statistics.median
print(f"{POINTS} points at --speed {SPEED}")
for build in builds:
    rs = results[build]
    if not rs:
        print(f"{build}: no streaming seen")
        continue
    print(f"{build}:")
    for r in rs:
        secs, s, p = r["secs"], r["sim"], r["prog"]
        sw = sum(r["switches"].values())
        split = ", ".join(f"{name} {n / secs:.0f}" for name, n in sorted(r["switches"].items()) if n)
        print(f"  streaming {secs:.2f} s: simulator {s * 1000:.0f} ms ({100 * s / secs:.0f}% of a core), "
              f"program {p * 1000:.0f} ms ({100 * p / secs:.0f}%: {p * 1000 / secs:.0f} ms per second streamed, "
              f"{p * 1e6 / POINTS:.1f} us per point), ratio {p / s:.2f}; "
              f"{sw / secs:.0f} context switches a second ({split})"
              + (f"; quiet time {100 * r['quiet'][0]:.2f}% of a core, {r['quiet'][1]:.0f} switches a second"
                 if r["quiet"] else "") + f"; load {r['load']:.1f}")
    print(f"  median of {len(rs)} rounds: simulator {med(r['sim'] for r in rs) * 1000:.0f} ms, "
          f"program {med(r['prog'] for r in rs) * 1000:.0f} ms "
          f"({med(r['prog'] / r['secs'] for r in rs) * 1000:.0f} ms per second streamed, "
          f"{med(r['prog'] for r in rs) * 1e6 / POINTS:.1f} us per point), "
          f"ratio {med(r['prog'] / r['sim'] for r in rs):.2f} (program / simulator), "
          f"{med(sum(r['switches'].values()) / r['secs'] for r in rs):.0f} context switches a second; "
          + (f"quiet time {100 * med(r['quiet'][0] for r in qs):.2f}% of a core; " if (qs := [r for r in rs if r["quiet"]])
             else "") +
          f"load {min(r['load'] for r in rs):.1f}-{max(r['load'] for r in rs):.1f}")
