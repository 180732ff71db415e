#!/usr/bin/env python3
"""The fault matrix's own reckoning, without a run: the levels of noise (a per cent is of the converter's
full scale) and the rows asked for; which points came whole
before a stall and the instrument's longest time between readings, from a small trace of the
simulator's side of the line; and how long after its last byte a stalled run may end; the points that differ from the clean run's,
and the summaries of the counts."""
import os
import re
import shutil
import sys
import tempfile
import time
from types import SimpleNamespace

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_matrix as fm  # noqa: E402

# strace -ttt of the simulator: two handshake bytes and their answers, a command of two bytes
# answered with one, then the sweep's start command (13) and three paced 2-byte readings, the first
# 0.5 s after the command, the next 0.3 s and (after the program's byte of receipt) 0.4 s apart; the
# stop bytes, one more answer 1 s later; after 2.5 s of the program's own, a second stream (as the
# impedance techniques start one a frequency) whose reading comes 0.1 s after its command.
TRACE = r'''10.000000 write(1, "\x2f\x64\x65\x76\x0a", 5) = 5
10.100000 read(3, "\xa5", 1) = 1
10.100100 write(3, "\xa5", 1) = 1
10.100200 read(3, "\x4b", 1) = 1
10.100300 write(3, "\x5a", 1) = 1
10.100400 read(3, "\x08\x00", 2) = 2
10.100500 write(3, "\x00", 1) = 1
10.200000 read(3, "\x0d\x00\x01\x00\x00\x00", 6) = 6
10.700000 write(3, "\x10", 1) = 1
10.700100 write(3, "\x7f", 1) = 1
10.700200 read(3, 0x7ffd0, 1) = -1 EAGAIN (Resource temporarily unavailable)
11.000100 write(3, "\x11", 1) = 1
11.000200 write(3, "\x7f", 1) = 1
11.300000 read(3, "\x00", 1) = 1
11.400200 write(3, "\x12", 1) = 1
11.400300 write(3, "\x7f", 1) = 1
11.500000 read(3, "\x1b\x1b\xa5", 3) = 3
12.500000 write(3, "\xa5", 1) = 1
15.000000 read(3, "\x4b", 1) = 1
15.000100 write(3, "\x5a", 1) = 1
15.000200 read(3, "\x0d\x00\x01\x00\x00\x00", 6) = 6
15.100200 write(3, "\x13", 1) = 1
15.100300 write(3, "\x7f", 1) = 1
'''
# The program's messages of a stall: inside a stream, and at a failed series of link checks.
SILENT_STREAM = ("Link failed after 2 points: no byte of the instrument's data (its next reading was due 1950 ms "
                 "after its last byte) within 6950 ms (waited 6951 ms).")
SERIES = ("Link failed after 125 points: no echo of the link check's sync byte within 1000 ms (waited 1000 ms), at "
          "each of 11 link checks (13044 ms in all).")
# How long after its last byte a stalled run may end: (reading interval s, --min-wait-ms, log, bound s),
# and the ends on either side of the bound (+ the script's own slack of 0.5 s).
BOUNDS = [
    (1.0, 110, SILENT_STREAM, 6.0, 6.4, 8.0),     # the interval + 5 s: 8 s after readings 1 s apart is late
    (0.004, 110, SERIES, 5.11, 5.6, 5.7),         # checks at their own wait add nothing
    (0.004, 1000, SILENT_STREAM, 6.0, 6.4, 6.6),  # the shortest wait stretches a shorter interval
    (0.004, 1000, SERIES, 15.79, 16.2, 16.4),     # each of the 11 checks waited 890 ms longer
    (0.23, 1000, SERIES.replace("11 link", "3 link"), 8.67, 9.1, 9.3),
]


def trace_of(text):
    with tempfile.NamedTemporaryFile("w", suffix=".trace", delete=False) as f:
        f.write(text)
    try:
        return fm.line_trace(f.name)
    finally:
        os.unlink(f.name)



# Stand-ins for the simulator and the program: the simulator prints its own process id where
# qev-sim prints its terminal and waits to be ended; the program (given it as its port) notes
# its own id, writes a log line and, when `linger` is in its folder, runs on until it is ended,
# noting in `orphaned` should its simulator end first.
FAKE_SIM = """import os, sys, time
print(os.getpid(), flush=True)
time.sleep(120)
"""
FAKE_PROGRAM = """import os, sys, time
sim = int(os.environ["QEV_COM1"])
open("pid", "w").write(str(os.getpid()))
print("run", flush=True)
while os.path.exists("linger"):
    try:
        os.kill(sim, 0)
    except OSError:
        open("orphaned", "w").close()
        sys.exit(1)
    time.sleep(0.01)
"""


def alive(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


def newest(folder):
    """The folder made last in folder."""
    return max((os.path.join(folder, n) for n in os.listdir(folder)), key=lambda p: os.stat(p).st_ctime_ns)


def keep_cases(expect):
    """--keep: a folder of its own for each run of one row; a run cut short ends its program before
    its simulator."""
    work = tempfile.mkdtemp(prefix="qev-matrix-test-")
    try:
        sim, program = os.path.join(work, "sim.py"), os.path.join(work, "qev.py")
        for path, text in [(sim, FAKE_SIM), (program, FAKE_PROGRAM)]:
            with open(path, "w") as f:
                f.write("#!" + sys.executable + "\n" + text)
            os.chmod(path, 0o755)
        keep = os.path.join(work, "keep")
        args = SimpleNamespace(keep=keep, sim=sim, program=program, bin=work, speed=1, min_wait_ms=1000, timeout=60)
        runs = [fm.run_once(args, "cv", ["--seed", "1"]) for _ in range(2)]
        folders = sorted(os.listdir(keep))
        expect("folders of two runs of one row", len(folders), 2)
        for name in folders:
            with open(os.path.join(keep, name, "log")) as f:
                expect(f"log of {name}", f.read(), "run\n")
        expect("exit codes", [r["code"] for r in runs], [0, 0])
        # A run cut short while its program runs: the program is ended, and its simulator outlives it.
        real = fm.written_bytes
        calls = []

        def failing(pid):
            calls.append(pid)
            if len(calls) == 1:
                # The program is started: it runs on until it is ended.
                home = newest(keep)
                open(os.path.join(home, "linger"), "w").close()
                for _ in range(500):
                    if os.path.exists(os.path.join(home, "pid")):
                        break
                    time.sleep(0.01)
                return real(pid)
            raise OSError("cut short")

        fm.written_bytes = failing
        try:
            fm.run_once(args, "cv", ["--seed", "1"])
            expect("a run cut short", "ran on", "raised")
        except OSError:
            pass
        finally:
            fm.written_bytes = real
        home = newest(keep)
        with open(os.path.join(home, "pid")) as f:
            pid = int(f.read())
        for _ in range(500):
            if not alive(pid):
                break
            time.sleep(0.01)
        expect("program of a run cut short still running", alive(pid), False)
        expect("program outlived its simulator", os.path.exists(os.path.join(home, "orphaned")), False)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append(f"{what}: {got!r}, not {want!r}")

    # The converter reads +-10 V: its full scale is 10 times the sensitivity, 1e-4 A at sens:1e-5.
    expect("full scale", fm.FULL_SCALE, 1e-4)
    expect("level 25%", fm.clean_level("25%"), (2.5e-5, fm.SENSITIVITY))
    expect("level 10%", fm.clean_level("10%"), (1e-5, fm.SENSITIVITY))
    expect("options at 50%", fm.clean_options("50%", 801), ["--seed", "801", "--noise", "5e-05"])
    expect("options at 0", fm.clean_options("0", 801), ["--seed", "801", "--noise", "0"])
    expect("options of the overload", fm.clean_options("overload", 7), ["--seed", "7", "--noise", "0"])
    expect("level overload", fm.clean_level("overload"), (0.0, fm.OVERLOAD_SENSITIVITY))
    expect("level 1e-7", fm.clean_level("1e-7"), (1e-7, fm.SENSITIVITY))
    expect("no level", fm.clean_level("loud"), None)
    # Rows: a fault row's level is 0 but in the noise x loss table.
    for row, clean, noise_loss, want in [("cv/drop:0.0005/101", False, False, ("cv", "drop:0.0005", "0", 101)),
                                         ("cv/drop:0.0005/25%/801", False, True, ("cv", "drop:0.0005", "25%", 801)),
                                         ("cv/25%/701", True, False, ("cv", "25%", 701))]:
        expect(f"row {row}", fm.row_key(row, clean, noise_loss), want)
    for row, clean, noise_loss in [("cv/drop:0.0005/25%/801", False, False), ("cv/drop:0.0005/801", False, True),
                                   ("cv/25%/x", True, False)]:
        try:
            fm.row_key(row, clean, noise_loss)
            failures.append(f"row {row}: taken")
        except ValueError:
            pass
    untimed = re.sub(r"(?m)^[0-9.]+ ", "", TRACE)
    line, bare = trace_of(TRACE), trace_of(untimed)
    expect("bytes sent", line["sent"], 13)
    expect("data bursts", line["data"], [5, 7, 9, 13])
    expect("first byte of data", line["start"], 3)
    # The longest silence inside a stream: from the start command to the first reading, not the
    # stop's answer nor the program's time between the streams.
    expect("reading interval", round(line["interval"], 6), 0.5)
    expect("untimed trace", (bare["sent"], bare["data"], bare["interval"]), (13, [5, 7, 9, 13], None))
    # One byte lost at a share of the data: of the points' bytes where a burst is a point (3 to 7 for
    # two points of cv), else of every burst of data (3 to 13), else of the bytes sent.
    for tech, points, share, want in [("cv", 2, 0.5, 5), ("cv", 2, 0.9, 6), ("ftacv", 2, 0.5, 8), ("cv", 2, 0.0, 3)]:
        expect(f"{tech} byte lost at {share}", fm.lose_at(tech, line, points, share, 13), want)
    expect("byte lost without a trace", fm.lose_at("cv", None, 2, 0.5, 13), 6)
    # The simulator's words for the bytes it lost.
    expect("lost bytes", fm.lost_bytes("/dev/pts/3\nqev-sim: byte 1964 lost\nqev-sim: byte 2001 lost\nother\n"),
           [1964, 2001])
    # The points kept before the first that differs, against those that came whole: all but
    # max(10 %, 24) of them.
    expect("kept, none differs", fm.kept_sound([[0.0]] * 5, []), 5)
    expect("kept before the first that differs", fm.kept_sound([[0.0]] * 5, [3, 4]), 3)
    for kept, whole, want in [(876, 900, False), (810, 900, False), (809, 900, True), (0, 24, False),
                              (75, 100, True), (76, 100, False), (1000, 900, False)]:
        expect(f"too few, {kept} of {whole}", fm.kept_too_few(kept, whole), want)
    # The measured interval where it is the longer one, else the technique's own.
    expect("interval of the trace", fm.reading_interval("cv", line), line["interval"])
    expect("interval of the technique", fm.reading_interval("imp", line), fm.READING_INTERVAL["imp"])
    expect("interval without times", fm.reading_interval("cv", bare), fm.DEFAULT_INTERVAL)
    expect("interval without a trace", fm.reading_interval("ipad", None), fm.READING_INTERVAL["ipad"])
    # A point a burst: byte 6 holds one point whole, the tail after the last reading all of them;
    # a technique not sent a point at a time is placed only after its last byte of data.
    for tech, at, want in [("cv", 4, 0), ("cv", 6, 1), ("cv", 7, 2), ("cv", 10, 2), ("ftacv", 9, None),
                           ("ftacv", 13, 2)]:
        expect(f"{tech} whole after {at} bytes", fm.whole_points(tech, line, 2, at), want)
    # Of the points' data only: as many bursts as points (of any size); as many bytes a point (five
    # points of two bytes each, 3 to 13); neither. (Not so for a stall: such a point may be computed
    # later, from more than its own bytes.)
    for tech, points, at, want in [("ftacv", 4, 8, 2), ("ftacv", 4, 9, 3), ("ftacv", 5, 8, 2), ("ftacv", 5, 12, 4),
                                   ("ftacv", 3, 12, None)]:
        expect(f"{tech} of {points} points whole after {at} bytes", fm.whole_points(tech, line, points, at, True),
               want)
    expect("ftacv of 4 points whole after 8 bytes, not of its data", fm.whole_points("ftacv", line, 4, 8), None)
    for interval, min_wait, log, bound, inside, outside in BOUNDS:
        case = f"{interval} s, {min_wait} ms, {log[-40:]!r}"
        expect(f"bound of {case}", round(fm.stall_bound(interval, min_wait, log), 6), bound)
        expect(f"late at {inside} s of {case}", fm.ended_late(inside, fm.stall_bound(interval, min_wait, log)), False)
        expect(f"late at {outside} s of {case}", fm.ended_late(outside, fm.stall_bound(interval, min_wait, log)), True)
    # Points against the clean run's: a value off by more than its tolerance is wrong, a time the
    # program's clock stamped only when off by more than its clock's seconds.
    clean = [[0.0, 139.3], [1.0, 139.3], [3.0, 139.3]]
    for name, rows, clock, want in [
        ("same points", [[0.0, 139.3], [1.0, 139.3]], None, 0),
        ("a value off", [[0.0, 139.3], [1.0, 139.4]], None, 1),
        ("a row beyond the clean run's", clean + [[4.0, 139.3]], None, 1),
        ("a later time stamp, no clock", [[0.0, 139.3], [2.0, 139.3]], None, 1),
        ("a later time stamp within the clock's seconds", [[0.0, 139.3], [2.0, 139.3]], (0, 1.5), 0),
        ("a time stamp beyond them", [[0.0, 139.3], [3.0, 139.3]], (0, 1.5), 1),
        ("a value off beside a clock", [[0.0, 139.3], [1.0, 139.4]], (0, 1.5), 1)]:
        expect(f"wrong rows, {name}", fm.wrong_rows(rows, clean, 1e-4, clock), want)
    # Which rows differ (the first named in a verdict): a value off, and every row beyond the clean run's.
    expect("differing rows", fm.differing_rows([[0.0, 139.3], [1.0, 139.4], [3.0, 139.3], [4.0, 1.0]], clean),
           [1, 3])
    expect("differing rows without a clean run", fm.differing_rows([[0.0, 1.0], [1.0, 1.0]], []), [0, 1])
    # The noise x loss table's summaries: the rows of a technique (or of a level and fault) summed.
    stats = {}
    for key, counts in [(("cv", "drop:0.0005", "0"), dict(runs=6, failed=5)),
                        (("cv", "drop:0.002", "25%"), dict(runs=6, failed=4, wrong_ok=1, wrong_failed=1)),
                        (("lsv", "drop:0.002", "25%"), dict(runs=6, failed=6, silent=1, hang=1))]:
        stats[key] = dict(fm.new_counts(), **counts)
    stats[("cv", "lose:90%", "25%")] = dict(fm.new_counts(), runs=2, failed=2, losses=2, kept=1700, whole=1800, few=1,
                                            twin=1)
    expect("summary per technique", fm.summary_table(stats, fm.NOISE_LOSS_COLUMNS, fm.NOISE_LOSS_BY_TECHNIQUE[1],
                                                     fm.NOISE_LOSS_BY_TECHNIQUE[0]),
           ["| technique | runs | failed | wrong kept, exit 0 | failed, kept wrong | no message | hung | kept of whole | "
            "kept too few | clean twin failed |",
            "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|",
            "| cv | 14 | 11 | 1 | 1 | 0 | 0 | 1700/1800 | 1 | 1 |",
            "| lsv | 6 | 6 | 0 | 0 | 1 | 1 | - | 0 | 0 |"])
    expect("summary per level", fm.summary_table(stats, fm.NOISE_LOSS_COLUMNS, fm.NOISE_LOSS_BY_LEVEL[1],
                                                 fm.NOISE_LOSS_BY_LEVEL[0])[2:],
           ["| 0 | drop:0.0005 | 6 | 5 | 0 | 0 | 0 | 0 | - | 0 | 0 |",
            "| 25% | drop:0.002 | 12 | 10 | 1 | 1 | 1 | 1 | - | 0 | 0 |",
            "| 25% | lose:90% | 2 | 2 | 0 | 0 | 0 | 0 | 1700/1800 | 1 | 1 |"])
    # The points kept per technique and noise level, summed over the faults.
    expect("kept per technique and level", fm.kept_table(stats),
           ["| technique | noise 0 | noise 25% |", "|---|--:|--:|", "| cv | - | 1700/1800 (1 too few) |",
            "| lsv | - | - |"])
    keep_cases(expect)
    for f in failures:
        print("fault matrix:", f)
    if not failures:
        print("fault matrix: every case as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
