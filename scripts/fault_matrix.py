#!/usr/bin/env python3
"""Runs techniques from a macro against qev-sim with lost or garbled bytes, a stall or a hang-up, and
compares each run's saved points with a clean run of the same seed (`qev-sim --noise 0`), or, in the
noise x loss table, of the same seed and noise (the simulator's noise follows its seed, whatever
bytes it loses).

    scripts/fault_matrix.py                        # every technique x six faults x seeds 101-106
    scripts/fault_matrix.py -t impe -f stall:33983 -s 401    # a stall after 33983 bytes
    scripts/fault_matrix.py -t cv,imp -f drop:0.0005 -s 101,103 -v
    scripts/fault_matrix.py -f stall:200,stall:201 -s 101 -v  # silent N bytes after the start command
    scripts/fault_matrix.py --clean -s 1-4         # no faults: every alarm is a false one (noise 0, 1e-7 A,
                                                   # 10, 25, 50 % of full scale, the overload; also the
                                                   # set-ups of two channels or an auxiliary voltage)
    scripts/fault_matrix.py --noise-loss -s 801-806 -j 3   # lost bytes on a noisy signal: every technique x
                                                   # drop:0.0005, drop:0.002 x noise 0, 10, 25, 50 % of
                                                   # full scale, each against the clean run of its seed
                                                   # and noise
    scripts/fault_matrix.py --noise-loss --row cv/drop:0.0005/25%/801   # chosen noise x loss rows
    scripts/fault_matrix.py --noise-loss -f lose:10%,lose:50%,lose:90% --noise 0,1%,10%,25% -s 1301-1302
                                                   # one byte lost at 10, 50 and 90 % of the data
    scripts/fault_matrix.py --noise-loss -t hmv -f lose:50%+0,lose:50%+1 --noise 0 -s 2601
                                                   # the byte at place 0, 1 of the point at 50 %
    scripts/fault_matrix.py --program old/qev --sim old/qev-sim ...    # the binaries of another build
    scripts/fault_matrix.py --row cv/drop:0.0005/101 --row imp/garble:0.001/103   # chosen rows only
    scripts/fault_matrix.py --clean --row cv/25%/701 --row ca/overload/702       # chosen clean rows
    scripts/fault_matrix.py --check ...            # exit 1 when a run went wrong (for ctest)

A run went wrong when it saved points that differ from the clean run's while the macro
ended well (exit 0), when it failed but kept points that differ, or when it failed without
saying why (no message box other than the save's "No data available."); a row that kept wrong
points names the first of them (counted from 1). Noise is given in amperes or in per cent of the
converter's full scale, which is 10 times the sensitivity the macros set. The line's longest
silence is the time from a byte of the simulator to its next byte or to the program's end.
The simulator says where it lost each byte (qev-sim --verbose): a run that lost bytes and failed is
counted by the points it kept (those before the first that differs from the clean run's) against
those that came whole before its first lost byte (placed on the traced clean run, below); a run that
lost one byte (lose:P%, the byte at P per cent of the clean run's data bytes) and kept fewer than
all but max(10 %, 24) of them went wrong (KEPT TOO FEW). Every clean twin must itself succeed: one
that failed or said a link fault went wrong (CLEAN TWIN FAILED).
A stall is no loss: a stall run that kept fewer points than had come whole before it went wrong
(LOST WHOLE POINTS; the clean run is traced with strace to place each point's bytes on the line,
for the techniques whose stream sends a point at a time, and for the others after the last byte
of data), as did one that ended late (ENDED LATE; the end is the link fault in the log, else the
program's): more than a reading interval + 5 s after the last byte. The interval is the longest
silence of the instrument inside a stream of the traced clean run (from its start command to its
first burst, between its bursts), or the technique's own where that is longer (the simulator's clock
runs --speed times faster), at least --min-wait-ms; when the log tells of a failed series of N
link checks, each check's wait stretched by --min-wait-ms beyond its own 110 ms is added
(N x (min-wait - 110 ms)): with --min-wait-ms 110 the bound is exactly the interval + 5 s.
A stall or hang-up placed past the bytes a run sent never struck: a fault that run reports is a
false alarm. The last table sums the runs per technique and kind of fault in Markdown (the noise x
loss table's last two: per technique, and per noise level and fault).
With --clean every run that failed or said a link fault is an alarm, and a run without noise
that keeps other points than a second one of the same seed differs (noisy runs are not compared).
Lost bytes are run at --min-wait-ms 1000 (the default): a loaded machine is not taken for a
silent instrument, so a run's bytes, and the points it keeps, do not depend on the load.
"""

import argparse
import bisect
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# The macro lines of each technique with an acquisition that a macro can choose (the run's
# parameters, before "qt:0", "sens:1e-5", "run").
TECHNIQUES = {
    "cv": "tech:cv\nei:0.5\neh:0.5\nel:0\npn:n\nv:0.5\ncl:2\nsi:0.001\n",
    "lsv": "tech:lsv\nei:0.5\nef:0\nv:0.2\nsi:0.0005\n",
    "scv": "tech:scv\nei:0.5\nef:0\nincre:0.004\nprod:0.02\nsw:0.005\ncl:1\n",
    "dpv": "tech:dpv\nei:0.5\nef:0\nincre:0.004\namp:0.05\npw:0.05\nsw:0.0167\nprod:0.2\n",
    "swv": "tech:swv\nei:0.5\nef:0\nincre:0.004\namp:0.025\nfreq:25\n",
    "npv": "tech:npv\nei:0.5\nef:0\nincre:0.004\npw:0.05\nsw:0.0167\nprod:0.2\n",
    "dnpv": "tech:dnpv\nei:0.5\nef:0\nincre:0.004\namp:0.05\npw1:0.05\npw2:0.05\nsw:0.0167\nprod:0.2\n",
    "ca": "tech:ca\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.001\n",
    "cc": "tech:cc\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.001\n",
    "i-t": "tech:i-t\nei:0\nst:2\nsi:0.01\n",
    "imp": "tech:imp\nei:0.25\nfl:10\nfh:10000\namp:0.005\n",
    "impt": "tech:impt\nei:0.25\nfreq:1000\nst:3\nsi:1.5\namp:0.005\n",
    "impft": "tech:imp\nimpft\nei:0.25\nfl:200\nfh:100000\namp:0.005\n",
    "impe": "tech:impe\nei:0.5\nef:0\nincre:0.05\nfreq:1000\namp:0.005\n",
    "ocpt": "tech:ocpt\nsi:0.1\nst:10\neh:1\nel:-1\n",
    "tafel": "tech:tafel\nei:0.5\nef:0\nv:0.5\ncl:1\n",
    "cp": "tech:cp\n",
    "cpcr": "tech:cpcr\ni:0\nia:1e-6\nv:1e-6\nsi:0.01\neh:1\nel:-0.2\n",
    "istep": "tech:istep\nis1:2e-6\nst1:0.3\nis2:-5e-7\nst2:0.2\nsi:0.002\ncl:2\neh:1\nel:-0.2\n",
    "psa": "tech:psa\ndepe:0.25\ndept:0\nef:0.6\ni:1e-6\nsi:0.01\n",
    "dpa": "tech:dpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:20\n",
    "ddpa": "tech:ddpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:10\n",
    "tpa": "tech:tpa\nes1:0.6\nes2:0.6\nes3:0\nst1:0.1\nst2:0.1\nst3:0.05\ncl:20\n",
    "ipad": "tech:ipad\n",  # its default run of 400 points
    "ssf": "tech:ssf\nei:0.5\nei1:0.5\nef1:0\nv1:0.5\nes1:0\nst1:0.5\nsi:0.002\nst:0.01\n",
    "step": "tech:step\nei:0.5\nes1:0.5\nst1:0.2\nes2:0\nst2:0.2\nsi:0.002\ncl:2\n",
    "ecn": "tech:ecn\n",
    "be": "tech:be\nei:-0.2\nsi:1\nst:30\niratio:0\n",
    "acv": "tech:acv\nei:0.5\nef:0.45\nincre:0.004\namp:0.025\nfreq:100\n",
    "shacv": "tech:shacv\nei:0.5\nef:0.45\nincre:0.004\namp:0.025\nfreq:100\n",
    "ftacv": "tech:ftacv\nei:0.05\nef:0.45\namp:0.05\nfreq:20\nst:32\n",
    "hmv": "tech:hmv\nei:0.4\nef:0.1\nincre:0.01\nfreq:5\ncl:1\n",
    "swg": "tech:swg\nei:0.5\nef:0\nfreq:100\ncl:20\n",
    "lvdt": "tech:lvdt\nst:2\nprod:0.1\n",
    "smpl": "tech:smpl\n",
}
# Set-ups whose readings take turns between two values (a second working electrode, the
# auxiliary voltage): not in the matrix, but in the clean table by default, where a
# stream of two values must not be taken for one that lost bytes. The listing shows channel 1
# (and the auxiliary voltage) only.
TWO_VALUES = {
    "cv-e2": "e2on\n" + TECHNIQUES["cv"],
    "cv-aux": TECHNIQUES["cv"].replace("v:0.5", "v:0.1") + "auxon\n",
    "lsv-aux": TECHNIQUES["lsv"] + "auxon\n",
    "dpv-e2": "e2on\n" + TECHNIQUES["dpv"],
    "swv-e2": "e2on\n" + TECHNIQUES["swv"],
    "ca-e2": "e2on\n" + TECHNIQUES["ca"],
    "ca-aux": TECHNIQUES["ca"].replace("si:0.001", "si:0.01") + "auxon\n",
    "i-t-i2": "i2on\n" + TECHNIQUES["i-t"],
    "i-t-aux": TECHNIQUES["i-t"] + "auxon\n",
}
# Set-ups whose readings repeat their bytes (multi-current steps as a new document sets them: one
# potential at every point), chosen with -t: a lost byte is placed by the bytes' pattern alone.
QUIET = {"istep-quiet": "tech:istep\n"}
SETUPS = {**TECHNIQUES, **TWO_VALUES, **QUIET}
# Techniques whose run keeps no data (nothing to save).
NO_DATA = {"swg"}
# Where the rows of the run's points end in a listing that goes on with values derived from all
# of them (a partial run derives other values from the same good points).
POINTS_END = {"ftacv": "Absolute ACV data"}
# The command that starts each technique's stream: a stall:N fault strikes N bytes after it (the
# impedance techniques, which start many streams, count from the start of the run).
START_CODE = {"cv": 13, "lsv": 13, "tafel": 13, "dpv": 19, "npv": 19, "swv": 22, "ca": 16, "cc": 17, "i-t": 26,
              "ocpt": 26, "cp": 28, "dpa": 69}
# Relative tolerance of a point against the clean run's (of the column's largest value). The
# open circuit potential, and the potential of potentiometric stripping, carry a noise of their
# own that --noise does not reach; like the current's it follows the seed and not the faults.
TOLERANCE = {}
# Columns the program's own clock fills (technique: column, seconds they may differ by): impedance -
# time stamps each point when it is read, on the program's clock, and a loaded machine moves the
# clean run's stamps as well as the faulted run's, by a second or more. No byte of the line is in
# that column: it is not compared.
CLOCK_COLUMNS = {"impt": (0, float("inf"))}
# The sensitivity (A/V) the macros set, and the current of the converter's full scale (it reads
# +-10 V, so 10 times the sensitivity: the listings clip at +-1e-5 A at sens:1e-6), of which the
# noise levels given in per cent are taken.
SENSITIVITY = 1e-5
FULL_SCALE = 10 * SENSITIVITY
# The clean table's overload: the cell of every technique on a range a hundred times too sensitive.
OVERLOAD_SENSITIVITY = 1e-7
CLEAN_LEVELS = "0,1e-7,10%,25%,50%,overload"
# The noise x loss table: lost bytes at each noise level, against the clean run of seed and noise.
NOISE_LOSS_FAULTS = "drop:0.0005,drop:0.002"
NOISE_LOSS_LEVELS = "0,10%,25%,50%"
# The commands that start a data stream: what the instrument sends after one, up to the program's
# next command, is data, paced by the instrument's clock (a syscall on the line between bursts).
STREAM_CODES = {13, 16, 17, 19, 20, 21, 22, 24, 26, 27, 28, 30, 51, 52, 54, 55, 56, 58, 59, 68, 69, 70, 71, 72, 81,
                82, 85, 88, 99, 100}
# Techniques whose stream paces one burst per stored point, each of the same size (their traces
# show as many bursts as points, or a few more sent before the stop): a point came whole when its
# burst did. For the others only the tail is placed: after the last byte of data every point came.
BURST_POINTS = {"cv", "lsv", "tafel", "scv", "dpv", "npv", "swv", "dnpv", "ca", "cc", "i-t", "ocpt", "cp", "cpcr",
                "istep", "istep-quiet", "psa", "dpa", "ddpa", "tpa", "ipad", "step", "ecn", "be", "hmv", "acv", "shacv"}
# A stall must end the run within the instrument's longest time between two readings + 5 s of the
# last byte. That time is measured on the traced clean run (line_trace), but the simulator runs its
# own clock --speed times faster while the program's waits and pacing keep real time: a silence the
# program paces (a receipt it sends once a second) shows whole, one the instrument paces shows cut by
# the speed. So the interval is the greater of the measured one and the instrument's own, known from
# each technique's macro (s, where above DEFAULT_INTERVAL; ipad: its cycle of six step times; ftacv:
# the second its stream is allowed between readings, as the program's message says).
READING_INTERVAL = {"dpv": 0.2, "npv": 0.2, "dnpv": 0.2, "dpa": 0.2, "ddpa": 0.2, "tpa": 0.25, "hmv": 0.2,
                    "impt": 1.5, "be": 1.0, "imp": 2.0, "impe": 1.0, "ipad": 1.2, "ftacv": 1.0}
DEFAULT_INTERVAL = 0.1
# The wait of a link check that gets no answer (ms), before --min-wait-ms stretches it.
LINK_CHECK_MS = 110
# A failed series of link checks, as the program's message tells it.
LINK_SERIES = re.compile(r"at each of (\d+) link checks \((\d+) ms in all\)")
# The script's own lateness: its polling and the program's message reaching the log.
END_SLACK = 0.5
# A stall (the instrument answers nothing more) or a hang-up (the terminal closes) strikes after
# N bytes ("stall:N"); a bare "stall" or "hangup" strikes at a place drawn from the seed among
# the bytes of the clean run.
FAULTS = ["drop:0.0005", "drop:0.002", "garble:0.001", "garble:0.01", "stall", "hangup"]
FAULT_FORM = re.compile(r"(drop|garble):[0-9.e-]+|(stall|hangup)(:[0-9]+)?|lose:[0-9.]+%(\+[0-9]+)?")
# The simulator's word for a byte it lost (--verbose): its count among the bytes sent before it.
LOST_BYTE = re.compile(r"^qev-sim: byte (\d+) lost$", re.M)
# A run that lost one byte keeps all but this share of the points that came whole before it, or
# all but this many, whichever is more.
KEEP_SHARE, KEEP_FEWEST = 0.1, 24
# Log lines that are no run message: the save's own complaint and the macro's end.
NOT_A_MESSAGE = re.compile(r"^\[(Error|Warning)\] No data available\.|^\[Macro\]")
LINK_FAULT = re.compile(r"Link failed|lost|garbled|lining up|nobody asked for", re.I)


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            lo, hi = part.split("-")
            seeds += range(int(lo), int(hi) + 1)
        elif part:
            seeds.append(int(part))
    return seeds


def macro_text(tech, sens=SENSITIVITY):
    save = "" if tech in NO_DATA else "tsave:run\n"
    return "folder:\nfileoverride\n" + SETUPS[tech] + f"qt:0\nsens:{sens:g}\nrun\n" + save + "forcequit:sniswbiwpj\n"


def written_bytes(pid):
    try:
        with open(f"/proc/{pid}/io") as f:
            for line in f:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def child_of(pid):
    """The one child of a process (the simulator under strace), or None."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            kids = f.read().split()
        return int(kids[0]) if kids else None
    except (OSError, ValueError):
        return None


def run_once(args, tech, sim_options, sens=SENSITIVITY, trace=False):
    """One program run: exit code, data rows, log, the line's longest silence (s), the bytes the
    simulator sent, the time from its last byte to the run's end (the first link fault in the log,
    else the program's end), and with `trace` the line's bursts (line_trace)."""
    if args.keep:
        # A folder of its own for every run: two runs of one row (a clean table's twins) run at once.
        os.makedirs(args.keep, exist_ok=True)
        home = tempfile.mkdtemp(dir=args.keep, prefix=tech + "".join(sim_options).replace("--", "_")
                                + ("" if sens == SENSITIVITY else f"_sens{sens:g}") + "-")
    else:
        home = tempfile.mkdtemp(prefix="qev-matrix-")
    trace_path = os.path.join(home, "trace")
    sim = sim_pid = prog = None
    try:
        command = [args.sim or os.path.join(args.bin, "qev-sim"), "--speed", str(args.speed)] + sim_options
        if trace:
            command = ["strace", "-o", trace_path, "-ttt", "-e", "trace=read,write", "-xx"] + command
        sim_log = open(os.path.join(home, "sim.log"), "wb")
        sim = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=sim_log)
        tty = sim.stdout.readline().decode().strip()
        # Under strace the simulator is strace's child: its own count of written bytes is the line's.
        sim_pid = (child_of(sim.pid) or sim.pid) if trace else sim.pid
        macro = os.path.join(home, "m.txt")
        with open(macro, "w", newline="\r\n") as f:
            f.write(macro_text(tech, sens))
        env = dict(os.environ, QEV_HOME=home, QEV_COM1=tty, QT_QPA_PLATFORM="offscreen",
                   QEV_MIN_WAIT_MS=str(args.min_wait_ms))
        log_path = os.path.join(home, "log")
        with open(log_path, "wb") as log:
            start = time.monotonic()
            prog = subprocess.Popen([args.program or os.path.join(args.bin, "qev"), "-runmacro:" + macro], env=env, stdout=log,
                                    stderr=subprocess.STDOUT, cwd=home)
            # The simulator writes nothing but the line's bytes once its path is out: its written
            # count moves with every byte it sends.
            base = written_bytes(sim_pid)
            last_count, last_byte, longest = base, None, 0.0
            code = None
            log_seen, fault_at = 0, None
            while code is None:
                now = time.monotonic()
                count = written_bytes(sim_pid)
                if count is not None and count != last_count:
                    if last_byte is not None:
                        longest = max(longest, now - last_byte)
                    last_count, last_byte = count, now
                if fault_at is None:
                    # The program's messages go to an unbuffered stream: a link fault is in the log
                    # as the run ends on it.
                    size = os.path.getsize(log_path)
                    if size != log_seen:
                        log_seen = size
                        with open(log_path, "rb") as f:
                            if any(LINK_FAULT.search(l) for l in messages(f.read().decode("utf-8", "replace"))):
                                fault_at = now
                if now - start > args.timeout:
                    prog.kill()
                    prog.wait()
                    code = "hang"
                    break
                time.sleep(0.02)
                code = prog.poll()
            end = time.monotonic()
            count = written_bytes(sim_pid)
            if count is not None and count != last_count:
                last_count, last_byte = count, end
            if last_byte is not None:
                longest = max(longest, end - last_byte)
            sent = (last_count - base) if base is not None and last_count is not None else None
            ended = None
            if last_byte is not None:
                ended = (fault_at if fault_at is not None and fault_at >= last_byte else end) - last_byte
        os.kill(sim_pid, signal.SIGTERM)
        try:
            sim.wait(5)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()
        sim_log.close()
        with open(os.path.join(home, "sim.log"), "rb") as f:
            lost = lost_bytes(f.read().decode("utf-8", "replace"))
        with open(log_path, "rb") as f:
            log_text = f.read().decode("utf-8", "replace")
        rows = []
        listing = os.path.join(home, "run.txt")
        if os.path.exists(listing):
            with open(listing, "rb") as f:
                rows = data_rows(f.read().decode("utf-8", "replace"), POINTS_END.get(tech))
        bursts = line_trace(trace_path) if trace and os.path.exists(trace_path) else None
        if bursts is not None:
            sent = bursts["sent"]
        return {"code": code, "rows": rows, "log": log_text, "silence": longest, "sent": sent, "ended": ended,
                "bursts": bursts, "lost": lost}
    finally:
        # A run cut short leaves no program and no simulator behind, the program ended first: a
        # simulator that ended before its program frees its terminal for the next simulator, whose
        # program would then find its port in use.
        if prog is not None and prog.poll() is None:
            prog.kill()
            prog.wait()
        if sim is not None and sim.poll() is None:
            for pid in {sim_pid or sim.pid, sim.pid}:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            sim.wait()
        if not args.keep:
            shutil.rmtree(home, ignore_errors=True)


TRACE_LINE = re.compile(r'(?:(\d+\.\d+) )?(read|write)\((\d+), (?:"((?:\\x[0-9a-f]{2})*)"|0x[0-9a-f]+)[^=]*= (-?\d+)')
HANDSHAKE = (0xA5, 0x4B)


def line_trace(path):
    """The simulator's side of the line from an strace of its reads and writes (-ttt: each line
    begins with its time): the bytes it sent ("sent"), the data bursts ("data": the count of bytes
    sent when each ended; "start": the count before the first), and the instrument's longest time
    between readings ("interval", s; None without times or data). A burst is what it writes between
    two reads; data is what follows a command that starts a stream."""
    events = []
    fd = None
    with open(path, errors="replace") as f:
        for line in f:
            m = TRACE_LINE.match(line)
            if not m:
                continue
            when, kind, this, data, result = m.group(1), m.group(2), int(m.group(3)), m.group(4) or "", int(m.group(5))
            when = float(when) if when else None
            if kind == "write":
                # The line is the descriptor of the first write (the path went out by stdio before).
                if fd is None and this != 1:
                    fd = this
                if this != fd:
                    continue
                events.append(("w", result if result > 0 else 0, when))
            elif fd is not None and this == fd:
                events.append(("r", bytes.fromhex(data.replace("\\x", "")) if result > 0 else b"", when))
    sent, data, command, streaming, in_burst = 0, [], b"", False, False
    # The interval is the instrument's longest silence while a stream runs, as the program must
    # accept it: from the last byte of the command that started the stream to the stream's first
    # write, and from each write of the stream to its next (its bursts; a point's receipt, a single
    # byte, does not end the stream, so a stream paced by the program's receipts counts them). The
    # time from a stream's last burst to the program's next command, and so from one stream to the
    # next (the impedance techniques start one at each frequency, and compute between), is the
    # program's own and is left out: the bound stays the instrument's silence, not a looser one.
    heard, last_write, interval, start = None, None, None, None
    for kind, value, when in events:
        if kind == "r":
            if in_burst and streaming:
                data.append(sent)
            in_burst = False
            command += value
            if value:
                heard = when
            continue
        if command:
            # The program's bytes since the last answer: a handshake, a command word (low byte
            # first) and its words, or a single byte of a stream that goes on (a point's receipt).
            if all(b in HANDSHAKE for b in command):
                streaming = False
            elif len(command) >= 2:
                streaming = (command[0] | command[1] << 8) in STREAM_CODES
                last_write = heard
            command = b""
        if streaming and value > 0 and start is None:
            start = sent
        if streaming and value > 0 and when is not None:
            if last_write is not None:
                interval = max(interval or 0.0, when - last_write)
            last_write = when
        sent += value
        in_burst = value > 0
    if in_burst and streaming:
        data.append(sent)
    return {"sent": sent, "data": data, "start": start, "interval": interval if data else None}


def point_ends(tech, bursts, points, data_only=False):
    """Where each of the clean run's `points` ends among the bytes sent (line_trace): for the
    techniques whose stream sends a point a burst, each of the same size; else None. With
    `data_only`, the bytes of a point's data (a point the run computes later, from more than its
    own bytes, may not be whole then): also where there are as many bursts as points, or as many
    data bytes for every point (several points a burst)."""
    data = bursts["data"] if bursts else None
    if not data or not points:
        return None
    if tech in BURST_POINTS and len(data) >= points:
        ends = data[:points]
        if len({b - a for a, b in zip(ends, ends[1:])}) <= 1:
            return ends
    if not data_only:
        return None
    if len(data) == points:
        return data
    start = bursts.get("start")
    size = (data[-1] - start) // points if start is not None else 0
    if size > 0 and start + size * points == data[-1] and all((end - start) % size == 0 for end in data):
        return [start + size * (k + 1) for k in range(points)]
    return None


def whole_points(tech, bursts, points, at, data_only=False):
    """How many of the clean run's `points` came whole in its first `at` bytes (None: not known;
    `data_only`: of the points' data, point_ends)."""
    if not bursts or not bursts["data"] or not points:
        return None
    ends = point_ends(tech, bursts, points, data_only)
    if ends:
        return bisect.bisect_right(ends, at)
    return points if at >= bursts["data"][-1] else None


def lose_at(tech, bursts, points, share, sent, place=None):
    """The byte lost at `share` (0-1) of the clean run's data: of the bytes of its points where they
    are placed (point_ends), else of its data bursts, else of all `sent`. With `place`, the byte at
    that place (0-based) of the point that holds the byte at `share`, where the points are placed."""
    if bursts and bursts["data"] and bursts.get("start") is not None:
        ends = point_ends(tech, bursts, points, True)
        start, end = bursts["start"], (ends or bursts["data"])[-1]
        at = start + int(share * (end - start))
        if place is not None and ends:
            k = bisect.bisect_left(ends, at + 1)
            at = (ends[k - 1] if k > 0 else start) + place
        return at
    return int(share * (sent or 0))


def lost_bytes(log):
    """The bytes the simulator said it lost (--verbose), by their count among the bytes sent before them."""
    return [int(m.group(1)) for m in LOST_BYTE.finditer(log)]


def kept_sound(rows, differing):
    """The points a run kept before the first that differs from the clean run's (differing_rows)."""
    return differing[0] if differing else len(rows)


def kept_too_few(kept, whole):
    """A run that lost one byte kept fewer than all but max(KEEP_SHARE, KEEP_FEWEST) of the `whole`
    points that came before it."""
    return whole - min(kept, whole) > max(KEEP_SHARE * whole, KEEP_FEWEST)


NUMBER = re.compile(r"^[-+.]?\d")


def data_rows(listing, end=None):
    """The numeric rows of a listing, each a list of values (up to the line that begins with end)."""
    rows = []
    for line in listing.splitlines():
        line = line.strip()
        if end and line.startswith(end):
            break
        if not NUMBER.match(line):
            continue
        try:
            rows.append([float(w) for w in re.split(r"[,\s]+", line) if w])
        except ValueError:
            continue
    return rows


def differing_rows(rows, clean, tolerance=1e-4, clock=None):
    """The indices of the rows that differ from the clean run's: kept beyond its count, or off by
    more than `tolerance` of the column's largest value in the clean run (the `clock` column, a
    pair of column and seconds, by more than those seconds)."""
    if not clean:
        return list(range(len(rows)))
    width = max(len(r) for r in clean)
    scale = [max((abs(r[k]) for r in clean if k < len(r)), default=0.0) for k in range(width)]
    return [i for i, row in enumerate(rows)
            if i >= len(clean) or len(row) != len(clean[i])
            or any(abs(a - b) > (clock[1] if clock and k == clock[0] else tolerance * scale[k]) + 1e-30
                   for k, (a, b) in enumerate(zip(row, clean[i])))]


def wrong_rows(rows, clean, tolerance=1e-4, clock=None):
    """How many rows differ from the clean run's (differing_rows)."""
    return len(differing_rows(rows, clean, tolerance, clock))


def messages(log):
    return [l for l in log.splitlines() if l.startswith("[") and not NOT_A_MESSAGE.match(l)]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--bin", default=os.path.join(here, "..", "build-asan", "bin"), help="folder of qev and qev-sim")
    p.add_argument("--sim", help="qev-sim (default: in --bin)")
    p.add_argument("--program", help="qev (default: in --bin)")
    p.add_argument("--row", action="append", default=[], metavar="TECH/FAULT/SEED",
                   help="run this row only (repeatable), as cv/drop:0.0005/101 (--clean: TECH/LEVEL/SEED, as "
                        "cv/25%%/701 or cv/overload/701; --noise-loss: TECH/FAULT/LEVEL/SEED, as "
                        "cv/drop:0.0005/25%%/801)")
    p.add_argument("-t", "--techniques", help="comma list of " + ",".join(SETUPS) + " (default: the first "
                   f"{len(TECHNIQUES)}; --clean: all)")
    p.add_argument("-f", "--faults",
                   help="comma list of drop:P, garble:P, stall[:N] and hangup[:N] (stall:N: the instrument falls "
                        "silent N bytes after the technique's start command; bare: at a byte drawn from the seed); "
                        "default " + ",".join(FAULTS) + ", with --noise-loss " + NOISE_LOSS_FAULTS)
    p.add_argument("-s", "--seeds", default="101-106", help="seeds: 101-106 or 4,101")
    mode = p.add_mutually_exclusive_group()
    mode.add_argument("--clean", action="store_true", help="no faults: count the alarms at each noise level")
    mode.add_argument("--noise-loss", action="store_true",
                      help="the faults (lost bytes) at each noise level, each run against the clean run of its "
                           "seed and noise")
    p.add_argument("--noise",
                   help="levels of --clean and --noise-loss: noise (A), noise in per cent of the converter's full "
                        f"scale ({FULL_SCALE:g} A, 10 times the sensitivity {SENSITIVITY:g} A/V: 25%%), overload "
                        f"(the cell at sens:{OVERLOAD_SENSITIVITY:g}, no noise); default "
                        + CLEAN_LEVELS.replace("%", "%%") + ", with --noise-loss " + NOISE_LOSS_LEVELS.replace("%", "%%"))
    p.add_argument("--speed", type=float, default=100)
    p.add_argument("--min-wait-ms", type=int, default=1000,
                   help="shortest wait for the instrument (QEV_MIN_WAIT_MS, as the tests: a loaded machine is not "
                        "taken for a silent instrument, and a run's bytes do not depend on the load); 0: the "
                        "protocol's own waits")
    p.add_argument("-j", "--jobs", type=int, default=4, help="runs at once (at most 4)")
    p.add_argument("--timeout", type=float, default=180, help="seconds before a run counts as hung")
    p.add_argument("--keep", metavar="DIR", help="keep each run's program folder (log, listing run.txt) in DIR")
    p.add_argument("-v", "--verbose", action="store_true", help="a line per run")
    p.add_argument("--check", action="store_true", help="exit 1 when a run went wrong (or, --clean, raised an alarm)")
    args = p.parse_args()
    args.bin = os.path.abspath(args.bin)
    args.keep = args.keep and os.path.abspath(args.keep)
    args.sim = args.sim and os.path.abspath(args.sim)
    args.program = args.program and os.path.abspath(args.program)
    techs = [t for t in (args.techniques or ",".join(SETUPS if args.clean else TECHNIQUES)).split(",") if t]
    seeds = parse_seeds(args.seeds)
    faults = [f for f in (args.faults or (NOISE_LOSS_FAULTS if args.noise_loss else ",".join(FAULTS))).split(",") if f]
    levels = [x for x in (args.noise or (NOISE_LOSS_LEVELS if args.noise_loss else CLEAN_LEVELS)).split(",") if x]
    # Clean rows are (technique, level, seed), fault rows (technique, fault, level, seed): level 0
    # but in the noise x loss table.
    if args.clean:
        keys = [(t, m, s) for t in techs for m in levels for s in seeds]
    else:
        keys = [(t, f, m, s) for t in techs for f in faults for m in (levels if args.noise_loss else ["0"])
                for s in seeds]
    if args.row:
        try:
            keys = [row_key(row, args.clean, args.noise_loss) for row in args.row]
        except ValueError as e:
            p.error(str(e))
    for t in set([k[0] for k in keys] + techs):
        if t not in SETUPS:
            p.error(f"unknown technique {t}")
    for k in keys:
        level = k[1] if args.clean else k[2]
        if clean_level(level) is None:
            p.error(f"a level is a noise in A, a per cent of full scale (25%) or overload, not {level}")
        if not args.clean and not FAULT_FORM.fullmatch(k[1]):
            p.error(f"a fault is drop:P, garble:P, stall[:N], hangup[:N] or lose:P%[+O], not {k[1]}")
    jobs = max(1, min(args.jobs, 4))
    lock = threading.Lock()

    def say(line):
        with lock:
            print(line, flush=True)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        if args.clean:
            return clean_table(args, pool, keys, say)
        return fault_table(args, pool, keys, say)


def row_key(row, clean, noise_loss):
    """The key of a row given as --row: (technique, level, seed) with --clean, else (technique,
    fault, level, seed), the level 0 but with --noise-loss. ValueError when it is not of its form."""
    form = "TECH/LEVEL/SEED" if clean else "TECH/FAULT/LEVEL/SEED" if noise_loss else "TECH/FAULT/SEED"
    parts = row.split("/")
    if len(parts) != form.count("/") + 1 or not parts[-1].isdigit():
        raise ValueError(f"a row is {form}, not {row}")
    if not clean and not noise_loss:
        parts.insert(2, "0")
    return tuple(parts[:-1]) + (int(parts[-1]),)


def clean_level(level):
    """A level of noise: (noise in A, sensitivity), or None when it is no level. A per cent is of
    the converter's full scale (FULL_SCALE)."""
    if level == "overload":
        return 0.0, OVERLOAD_SENSITIVITY
    try:
        if level.endswith("%"):
            return float(level[:-1]) / 100 * FULL_SCALE, SENSITIVITY
        return float(level), SENSITIVITY
    except ValueError:
        return None


def clean_table(args, pool, keys, say):
    """Runs without faults: a run that failed or said a link fault is a false alarm. The runs
    without noise (not the overload) also keep the points of a second such run, point by point:
    the fault table compares against them."""
    futures, again = {}, {}
    for k in keys:
        noise, sens = clean_level(k[1])
        futures[k] = pool.submit(run_once, args, k[0], clean_options(k[1], k[2]), sens)
        if noise == 0 and sens == SENSITIVITY and (k[0], k[2]) not in again:
            again[(k[0], k[2])] = pool.submit(run_once, args, k[0], clean_options("0", k[2]))
    summary = {}
    for k in keys:
        r = futures[k].result()
        faults = [l for l in r["log"].splitlines() if LINK_FAULT.search(l)]
        alarm = r["code"] != 0 or bool(faults)
        noise, sens = clean_level(k[1])
        wrong = None
        if noise == 0 and sens == SENSITIVITY:
            other = again[(k[0], k[2])].result()["rows"]
            wrong = wrong_rows(r["rows"], other, TOLERANCE.get(k[0], 1e-4), CLOCK_COLUMNS.get(k[0])) + max(0, len(other) - len(r["rows"]))
        row = summary.setdefault((k[0], k[1]), new_counts())
        row["runs"] += 1
        row["alarms"] += alarm
        verdicts = []
        if alarm:
            verdicts.append("ALARM " + " | ".join(faults[:2] + messages(r["log"])[:2]))
        if wrong is not None:
            row["compared"] += 1
            row["wrong"] += bool(wrong)
            if wrong:
                verdicts.append(f"DIFFERS FROM A SECOND RUN ({wrong} of {len(r['rows'])} rows)")
        if args.verbose or verdicts:
            say(f"{k[0]:6} {k[1]:9} seed {k[2]:4}: exit {r['code']} rows {len(r['rows'])}" + (" " if verdicts else "")
                + "; ".join(verdicts))
    levels = list(dict.fromkeys(k[1] for k in keys))
    techs = list(dict.fromkeys(k[0] for k in keys))
    seeds = sorted(set(k[2] for k in keys))
    print(f"\nClean runs (no fault), seeds {','.join(map(str, seeds))}: alarms per technique and level "
          f"(per cent: of the full scale {FULL_SCALE:g} A; overload: sens:{OVERLOAD_SENSITIVITY:g})")
    print(f"{'technique':10}" + "".join(f"{k:>14}" for k in levels))
    total = 0
    for t in techs:
        cells = [summary.get((t, n)) for n in levels]
        total += sum(c["alarms"] + c["wrong"] for c in cells if c)
        print(f"{t:10}" + "".join(f"{(str(c['alarms']) + '/' + str(c['runs'])) if c else '-':>14}" for c in cells))
    print(f"runs: {sum(c['runs'] for c in summary.values())}, alarms: "
          f"{sum(c['alarms'] for c in summary.values())}, noise 0 differing: {sum(c['wrong'] for c in summary.values())}")
    print("\n" + "\n".join(summary_table(summary, {"kept wrong": lambda c: c["wrong"] if c["compared"] else None,
                                                  "lost whole": lambda c: None, "ended late": lambda c: None,
                                                  "false alarms": lambda c: c["alarms"]},
                                        lambda k: (k[0], "noise " + k[1] if k[1] != "overload" else k[1]),
                                        ("technique", "level"))))
    return 1 if args.check and total else 0


def new_counts():
    return dict(runs=0, wrong_ok=0, wrong_failed=0, silent=0, failed=0, short_ok=0, hang=0, lost=0, late=0,
                alarms=0, wrong=0, compared=0, placed=0, timed=0, losses=0, kept=0, whole=0, few=0, twin=0)


def summary_table(summary, columns, group, heads=("technique", "fault")):
    """The lines of a Markdown table of the counts (new_counts) summed over the rows that `group`
    takes to the same cells of its `heads` (a row's key to a tuple), in the order first met; a
    column (name to the count of a row) gives None where it was not measured (-)."""
    lines = ["| " + " | ".join(heads) + " | runs | " + " | ".join(columns) + " |",
             "|" + "---|" * len(heads) + "--:|" + "--:|" * len(columns)]
    merged = {}
    for k, c in summary.items():
        into = merged.setdefault(group(k), new_counts())
        for key in c:
            into[key] += c[key]
    for cells, c in merged.items():
        counts = [columns[name](c) for name in columns]
        lines.append("| " + " | ".join(cells) + f" | {c['runs']} | "
                     + " | ".join("-" if v is None else str(v) for v in counts) + " |")
    return lines


def kept_table(stats):
    """The lines of a Markdown table of the points kept against those that came whole (new_counts),
    a row per technique and a column per noise level (a row's key is (technique, fault, level)),
    summed over the faults: "kept/whole", with the runs that kept too few; - where none was placed."""
    techs = list(dict.fromkeys(k[0] for k in stats))
    levels = list(dict.fromkeys(k[2] for k in stats))
    lines = ["| technique | " + " | ".join(f"noise {n}" for n in levels) + " |", "|---|" + "--:|" * len(levels)]
    for t in techs:
        cells = []
        for n in levels:
            c = new_counts()
            for k, v in stats.items():
                if k[0] == t and k[2] == n:
                    for key in c:
                        c[key] += v[key]
            cells.append(f"{c['kept']}/{c['whole']}" + (f" ({c['few']} too few)" if c["few"] else "")
                         if c["losses"] else "-")
        lines.append(f"| {t} | " + " | ".join(cells) + " |")
    return lines


def reading_interval(tech, bursts):
    """The instrument's longest time between readings (s): the greater of what the clean run's trace
    measured (None without one) and the technique's own (READING_INTERVAL, DEFAULT_INTERVAL)."""
    measured = bursts.get("interval") if bursts else None
    return max(measured or 0.0, READING_INTERVAL.get(tech, DEFAULT_INTERVAL))


def stall_bound(interval, min_wait_ms, log):
    """How long after the last byte a stalled run may end (s): the reading interval, which the
    shortest wait the program is given (--min-wait-ms) stretches, + 5 s; and when the log tells of
    a failed series of link checks, the harness's stretch of each check's wait beyond its own."""
    bound = max(interval, min_wait_ms / 1000) + 5
    series = LINK_SERIES.search(log)
    if series:
        bound += int(series.group(1)) * max(0, min_wait_ms - LINK_CHECK_MS) / 1000
    return bound


def ended_late(ended, bound):
    """A stalled run that ended (s after the last byte) past its bound, beyond the script's own slack."""
    return ended > bound + END_SLACK


def strike_at(tech, kind, seed, sent):
    """Where a bare stall or hang-up strikes: a byte of the clean run drawn from the seed, anywhere
    from the first to the last (the tail after the last reading too)."""
    if not sent or sent < 2:
        return 1
    return 1 + int(random.Random(f"{tech}/{kind}/{seed}").random() * (sent - 1))


def clean_options(level, seed):
    """The simulator's options of a run of the seed at the level (clean_level) without faults."""
    return ["--seed", str(seed), "--noise", f"{clean_level(level)[0]:g}"]


def fault_run(args, key, clean):
    """One faulted run; its fault with the byte count a bare stall or hang-up strikes at, and that
    count from the run's start ("at"; None when it counts from a command)."""
    tech, fault, level, seed = key
    kind, _, value = fault.partition(":")
    at = None
    if kind == "lose":
        c = clean.result()
        share, _, place = value.partition("+")
        value = str(lose_at(tech, c["bursts"], len(c["rows"]), float(share[:-1]) / 100, c["sent"],
                            int(place) if place else None))
        option = ["--lose-after-bytes", value, "--verbose"]
    elif kind in ("stall", "hangup"):
        if not value:
            # Every clean run is handed to the pool before any faulted one: it is running or done.
            value = str(strike_at(tech, kind, seed, clean.result()["sent"]))
        option = ["--stall-after-bytes" if kind == "stall" else "--hangup-after-bytes", value]
        at = int(value)
        # A stall:N given counts from the start of the technique's stream where one is known.
        if kind == "stall" and fault != kind and tech in START_CODE:
            option += ["--stall-after-command", str(START_CODE[tech])]
            at = None
    else:
        option = ["--" + kind, value, "--verbose"]
    r = run_once(args, tech, clean_options(level, seed) + option, clean_level(level)[1])
    r["fault"] = fault if kind == "lose" else kind + ":" + value
    r["at"] = at
    return r


# The noise x loss table's summaries: per technique, and per noise level and fault over every
# technique (a row's key is (technique, fault, level)).
NOISE_LOSS_COLUMNS = {"failed": lambda c: c["failed"], "wrong kept, exit 0": lambda c: c["wrong_ok"],
                      "failed, kept wrong": lambda c: c["wrong_failed"], "no message": lambda c: c["silent"],
                      "hung": lambda c: c["hang"],
                      "kept of whole": lambda c: f"{c['kept']}/{c['whole']}" if c["losses"] else None,
                      "kept too few": lambda c: c["few"], "clean twin failed": lambda c: c["twin"]}
NOISE_LOSS_BY_TECHNIQUE = (("technique",), lambda k: (k[0],))
NOISE_LOSS_BY_LEVEL = (("noise", "fault"), lambda k: (k[2], k[1]))


def fault_table(args, pool, keys, say):
    # The clean runs of techniques that stall are traced (when strace is there): where each point's
    # bytes end on the line, to know which points came whole before a stall.
    trace = shutil.which("strace") is not None
    # (and of those that lose bytes: which points came whole before the first lost byte)
    stalled = {k[0] for k in keys if k[1].startswith(("stall", "drop", "lose"))}
    # The clean twin of each technique, level and seed.
    clean = {}
    for t, _, level, s in keys:
        if (t, level, s) not in clean:
            clean[(t, level, s)] = pool.submit(run_once, args, t, clean_options(level, s), clean_level(level)[1],
                                               trace=trace and t in stalled)
    runs = {}
    for k in keys:
        runs[k] = pool.submit(fault_run, args, k, clean[(k[0], k[2], k[3])])
    noisy = args.noise_loss
    stats = {}  # (tech, fault, level) -> counts
    worst = (0.0, None)
    twins_failed = set()
    for k in keys:
        c = clean[(k[0], k[2], k[3])].result()
        r = runs[k].result()
        differing = differing_rows(r["rows"], c["rows"], TOLERANCE.get(k[0], 1e-4), CLOCK_COLUMNS.get(k[0]))
        wrong = len(differing)
        first = f", first {differing[0] + 1}" if differing else ""
        msgs = messages(r["log"])
        failed = r["code"] != 0
        said_fault = any(LINK_FAULT.search(l) for l in msgs)
        row = stats.setdefault(k[:3], new_counts())
        verdicts = []
        row["runs"] += 1
        if r["code"] == "hang":
            row["hang"] += 1
            verdicts.append("HUNG")
        if failed:
            row["failed"] += 1
        if not failed and wrong:
            row["wrong_ok"] += 1
            verdicts.append(f"WRONG POINTS, EXIT 0 ({wrong} of {len(r['rows'])}{first})")
        if not failed and not wrong and len(r["rows"]) < len(c["rows"]):
            row["short_ok"] += 1
            verdicts.append(f"POINTS MISSING, EXIT 0 ({len(r['rows'])} of {len(c['rows'])})")
        if failed and wrong:
            row["wrong_failed"] += 1
            verdicts.append(f"FAILED, KEPT WRONG POINTS ({wrong} of {len(r['rows'])}{first})")
        if failed and not msgs:
            row["silent"] += 1
            verdicts.append("FAILED WITHOUT A MESSAGE")
        # A stall or hang-up placed past the bytes this run sent never struck: a fault it reports
        # is a false alarm.
        struck = r["at"] is None or r["sent"] is None or r["sent"] >= r["at"]
        if not struck and (failed or said_fault):
            row["alarms"] += 1
            verdicts.append(f"FALSE ALARM (the fault at byte {r['at']} never came, {r['sent']} bytes sent)")
        notes = ""
        # The points kept against those that came whole before the first lost byte.
        first_lost = min(r["lost"]) if r["lost"] else None
        whole = whole_points(k[0], c["bursts"], len(c["rows"]), first_lost, True) if first_lost is not None else None
        if failed and whole is not None:
            kept = kept_sound(r["rows"], differing)
            row["losses"] += 1
            row["kept"] += min(kept, whole)
            row["whole"] += whole
            notes += f" kept {kept} of {whole} whole before byte {first_lost}"
            if k[1].startswith("lose") and kept_too_few(kept, whole):
                row["few"] += 1
                verdicts.append(f"KEPT TOO FEW ({kept} of the {whole} points that came whole before byte {first_lost})")
        twin_said = [l for l in messages(c["log"]) if LINK_FAULT.search(l)]
        if c["code"] != 0 or twin_said:
            if (k[0], k[2], k[3]) not in twins_failed:
                twins_failed.add((k[0], k[2], k[3]))
                row["twin"] += 1
            verdicts.append(f"CLEAN TWIN FAILED (exit {c['code']}" + (": " + twin_said[0] if twin_said else "") + ")")
        if k[1].startswith("stall") and struck:
            whole = whole_points(k[0], c["bursts"], len(c["rows"]), r["at"]) if r["at"] is not None else None
            if whole is not None:
                row["placed"] += 1
                notes += f" whole {whole}"
                if len(r["rows"]) < whole:
                    row["lost"] += 1
                    verdicts.append(f"LOST WHOLE POINTS (kept {len(r['rows'])} of {whole} that came whole)")
            interval = reading_interval(k[0], c["bursts"])
            limit = stall_bound(interval, args.min_wait_ms, r["log"])
            if r["ended"] is not None and r["code"] != "hang":
                row["timed"] += 1
                notes += f" ended {r['ended']:.1f}s (bound {limit:.2f}s)"
                if ended_late(r["ended"], limit):
                    row["late"] += 1
                    verdicts.append(f"ENDED LATE ({r['ended']:.1f} s after the last byte, bound {limit:.2f} s of a "
                                    f"reading interval of {interval:.2f} s)")
        if r["silence"] > worst[0]:
            worst = (r["silence"], k)
        if args.verbose or verdicts:
            say(f"{k[0]:6} {r['fault']:13}" + (f" noise {k[2]:5}" if noisy else "") + f" seed {k[3]:4}: exit "
                f"{r['code']} rows {len(r['rows'])}/{len(c['rows'])} wrong {wrong}{first} silence {r['silence']:.1f}s"
                f"{notes} " + "; ".join(verdicts) + (" | " + " | ".join(msgs[:2]) if msgs and verdicts else ""))
    seeds = ",".join(str(s) for s in sorted(set(k[3] for k in keys)))
    print(f"\nFault runs against clean runs of the same seed" + (" and noise" if noisy else "")
          + f" (seeds {seeds}, --noise " + (f"in per cent of the full scale {FULL_SCALE:g} A" if noisy else "0")
          + f", --speed {args.speed:g})")
    head = f"{'technique':10}{'fault':14}" + (f"{'noise':>6}" if noisy else "") \
        + f"{'runs':>5}{'failed':>7}{'wrong,exit 0':>13}{'failed,kept wrong':>18}" \
          f"{'no message':>11}{'short,exit 0':>13}{'hung':>5}{'lost whole':>11}{'late':>5}{'false':>6}" \
          f"{'kept/whole':>14}{'too few':>8}{'twin':>5}"
    print(head)
    sums = new_counts()
    for (t, f, level), row in stats.items():
        print(f"{t:10}{f:14}" + (f"{level:>6}" if noisy else "")
              + f"{row['runs']:>5}{row['failed']:>7}{row['wrong_ok']:>13}{row['wrong_failed']:>18}"
              f"{row['silent']:>11}{row['short_ok']:>13}{row['hang']:>5}{row['lost']:>11}{row['late']:>5}"
              f"{row['alarms']:>6}{(str(row['kept']) + '/' + str(row['whole'])) if row['losses'] else '-':>14}"
              f"{row['few']:>8}{row['twin']:>5}")
        for key in sums:
            sums[key] += row[key]
    print(f"{'all':{30 if noisy else 24}}{sums['runs']:>5}{sums['failed']:>7}{sums['wrong_ok']:>13}"
          f"{sums['wrong_failed']:>18}{sums['silent']:>11}{sums['short_ok']:>13}{sums['hang']:>5}{sums['lost']:>11}"
          f"{sums['late']:>5}{sums['alarms']:>6}{str(sums['kept']) + '/' + str(sums['whole']):>14}{sums['few']:>8}"
          f"{sums['twin']:>5}")
    if worst[1]:
        print(f"slowest end after the last byte (the line's longest silence): {worst[0]:.1f} s "
              f"({worst[1][0]} {worst[1][1]}" + (f" noise {worst[1][2]}" if noisy else "") + f" seed {worst[1][3]})")
    if noisy:
        for heads, group in (NOISE_LOSS_BY_TECHNIQUE, NOISE_LOSS_BY_LEVEL):
            print("\n" + "\n".join(summary_table(stats, NOISE_LOSS_COLUMNS, group, heads)))
        print("\nPoints kept by the failed runs that lost bytes, of those that came whole before the first lost "
              "byte (kept too few: of a run that lost one byte, fewer than all but max(10 %, 24)):")
        print("\n".join(kept_table(stats)))
    else:
        print("\n" + "\n".join(summary_table(stats, {"kept wrong": lambda c: c["wrong_ok"] + c["wrong_failed"],
                                                    "lost whole": lambda c: c["lost"] if c["placed"] else None,
                                                    "ended late": lambda c: c["late"] if c["timed"] else None,
                                                    "false alarms": lambda c: c["alarms"]},
                                            lambda k: (k[0], k[1].partition(":")[0]))))
    bad = sums["wrong_ok"] + sums["wrong_failed"] + sums["silent"] + sums["hang"] + sums["lost"] + sums["late"] \
        + sums["alarms"] + sums["few"] + sums["twin"]
    return 1 if args.check and bad else 0


if __name__ == "__main__":
    sys.exit(main())
