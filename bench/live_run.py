#!/usr/bin/python3
"""The processor time of a live run: the simulated instrument streams a cyclic voltammogram at
the line rate and the program (Qt offscreen) reads, stores and draws it; prints the processor
time of each over the streaming, and their ratio; the program's time per point streamed and per
second of streaming. Usage:

    /usr/bin/python3 bench/live_run.py [BUILD] [ROUNDS] [SPEED]

BUILD holds bin/qev and bin/qev-sim (default: build, the Release program build); each round is
a fresh simulator and a fresh program. The streaming is the stretch in which the simulator
works: the longest stretch of 20 ms samples in which it took more than 10% of a core (gaps of up
to 5 samples bridged; it sleeps while the program sets up and after the stop bytes, and the link
checks and commands before the run are short blips); both processes are measured over that
stretch, so the program's start and the run's quiet time stay out of it. Processor times come from /proc/PID/task/*/schedstat (nanoseconds, every thread).

Much of the program's time is a cost per second of streaming (its waits, the status line drawn at
the screen's rate), not per point: the same run costs several times as much per point at a slow
line (--speed 20) as at a fast one (--speed 200). So beside the time per point the program's time
per second of streaming is printed; compare runs at one SPEED only.
"""
import glob, os, statistics, subprocess, sys, tempfile, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
SPEED = sys.argv[3] if len(sys.argv) > 3 else "57.6"  # the simulated line's pace: about 5,800 points a second here
SAMPLE = 0.02
BUSY = 0.10  # streaming, the simulator takes a quarter of a core or more; between commands, a few %
GAP = 5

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


def one_round():
    home = tempfile.mkdtemp(prefix="qev_live_")
    macro = os.path.join(home, "live.mcr")
    with open(macro, "w") as f:
        f.write(MACRO)
    sim = subprocess.Popen([os.path.join(build, "bin", "qev-sim"), "--speed", SPEED], stdout=subprocess.PIPE, text=True)
    pty = sim.stdout.readline().strip()
    env = dict(os.environ, QEV_HOME=home, QEV_COM1=pty, QT_QPA_PLATFORM="offscreen")
    prog = subprocess.Popen([os.path.join(build, "bin", "qev"), "-runmacro:" + macro], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    samples = []  # (seconds, simulator ns, program ns)
    while prog.poll() is None:
        samples.append((time.perf_counter(), cpu_ns(sim.pid), cpu_ns(prog.pid)))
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
    return secs, (samples[b][1] - samples[a][1]) / 1e9, (samples[b][2] - samples[a][2]) / 1e9


results = [r for r in (one_round() for _ in range(rounds)) if r]
if not results:
    sys.exit("no streaming seen: is the program build there?")
print(f"{POINTS} points at --speed {SPEED}")
for secs, s, p in results:
    print(f"streaming {secs:.2f} s: simulator {s * 1000:.0f} ms ({100 * s / secs:.0f}% of a core), "
          f"program {p * 1000:.0f} ms ({100 * p / secs:.0f}%: {p * 1000 / secs:.0f} ms per second streamed, "
          f"{p * 1e6 / POINTS:.1f} us per point), ratio {p / s:.2f}")
med = statistics.median
print(f"median of {len(results)} rounds: simulator {med(r[1] for r in results) * 1000:.0f} ms, "
      f"program {med(r[2] for r in results) * 1000:.0f} ms "
      f"({med(r[2] / r[0] for r in results) * 1000:.0f} ms per second streamed, "
      f"{med(r[2] for r in results) * 1e6 / POINTS:.1f} us per point), "
      f"ratio {med(r[2] / r[1] for r in results):.2f} (program / simulator)")
