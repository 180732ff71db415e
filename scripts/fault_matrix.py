#!/usr/bin/env python3
"""Runs techniques from a macro against qev-sim with lost or garbled bytes, a stall or a hang-up, and
compares each run's saved points with a clean run of the same seed (`qev-sim --noise 0`).

    scripts/fault_matrix.py                        # every technique x six faults x seeds 101-106
    scripts/fault_matrix.py -t impe -f stall:33983 -s 401    # a stall after 33983 bytes
    scripts/fault_matrix.py -t cv,imp -f drop:0.0005 -s 101,103 -v
    scripts/fault_matrix.py -f stall:200,stall:201 -s 101 -v  # silent N bytes after the start command
    scripts/fault_matrix.py --clean --noise 0,1e-7 -s 1-4   # no faults: every alarm is a false one
                                                   # (also the set-ups of two channels or an auxiliary voltage)
    scripts/fault_matrix.py --row cv/drop:0.0005/101 --row imp/garble:0.001/103   # chosen rows only
    scripts/fault_matrix.py --check ...            # exit 1 when a run went wrong (for ctest)

A run went wrong when it saved points that differ from the clean run's while the macro
ended well (exit 0), when it failed but kept points that differ, or when it failed without
saying why (no message box other than the save's "No data available."). The line's longest
silence is the time from a byte of the simulator to its next byte or to the program's end.
With --clean every run that failed or said a link fault is an alarm.
"""

import argparse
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
    "ipad": "tech:ipad\nes1:0.6\nes2:0\nes3:0.6\nes4:0.6\nes5:0.8\nes6:0.6\ncl:10\n",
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
SETUPS = {**TECHNIQUES, **TWO_VALUES}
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
# open circuit potential, and the potential of potentiometric stripping, carry a noise that
# --noise does not reach, drawn from the generator that also draws the faults: a fault run sees
# other noise (a run with drop:1e-12 shows it), and the listing's four digits make a difference
# of a few microvolts one of 0.1 mV in the last digit.
TOLERANCE = {"ocpt": 1e-3, "psa": 1e-3}
# A stall (the instrument answers nothing more) or a hang-up (the terminal closes) strikes after
# N bytes ("stall:N"); a bare "stall" or "hangup" strikes at a place drawn from the seed among
# the bytes of the clean run.
FAULTS = ["drop:0.0005", "drop:0.002", "garble:0.001", "garble:0.01", "stall", "hangup"]
FAULT_FORM = re.compile(r"(drop|garble):[0-9.e-]+|(stall|hangup)(:[0-9]+)?")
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


def macro_text(tech):
    save = "" if tech in NO_DATA else "tsave:run\n"
    return "folder:\nfileoverride\n" + SETUPS[tech] + "qt:0\nsens:1e-5\nrun\n" + save + "forcequit:sniswbiwpj\n"


def written_bytes(pid):
    try:
        with open(f"/proc/{pid}/io") as f:
            for line in f:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_once(args, tech, sim_options):
    """One program run: exit code, data rows, log, the line's longest silence (s)."""
    if args.keep:
        home = os.path.join(args.keep, tech + "".join(sim_options).replace("--", "_"))
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
    else:
        home = tempfile.mkdtemp(prefix="qev-matrix-")
    try:
        sim = subprocess.Popen([args.sim or os.path.join(args.bin, "qev-sim"), "--speed", str(args.speed)] + sim_options,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        tty = sim.stdout.readline().decode().strip()
        macro = os.path.join(home, "m.txt")
        with open(macro, "w", newline="\r\n") as f:
            f.write(macro_text(tech))
        env = dict(os.environ, QEV_HOME=home, QEV_COM1=tty, QT_QPA_PLATFORM="offscreen",
                   QEV_MIN_WAIT_MS=str(args.min_wait_ms))
        log_path = os.path.join(home, "log")
        with open(log_path, "wb") as log:
            start = time.monotonic()
            prog = subprocess.Popen([args.program or os.path.join(args.bin, "qev"), "-runmacro:" + macro], env=env, stdout=log,
                                    stderr=subprocess.STDOUT, cwd=home)
            # The simulator writes nothing but the line's bytes once its path is out: its written
            # count moves with every byte it sends.
            base = written_bytes(sim.pid)
            last_count, last_byte, longest = base, None, 0.0
            code = None
            while code is None:
                now = time.monotonic()
                count = written_bytes(sim.pid)
                if count is not None and count != last_count:
                    if last_byte is not None:
                        longest = max(longest, now - last_byte)
                    last_count, last_byte = count, now
                if now - start > args.timeout:
                    prog.kill()
                    prog.wait()
                    code = "hang"
                    break
                time.sleep(0.02)
                code = prog.poll()
            if last_byte is not None:
                longest = max(longest, time.monotonic() - last_byte)
            sent = (last_count - base) if base is not None and last_count is not None else None
        sim.send_signal(signal.SIGTERM)
        try:
            sim.wait(5)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()
        with open(log_path, "rb") as f:
            log_text = f.read().decode("utf-8", "replace")
        rows = []
        listing = os.path.join(home, "run.txt")
        if os.path.exists(listing):
            with open(listing, "rb") as f:
                rows = data_rows(f.read().decode("utf-8", "replace"), POINTS_END.get(tech))
        return {"code": code, "rows": rows, "log": log_text, "silence": longest, "sent": sent}
    finally:
        if not args.keep:
            shutil.rmtree(home, ignore_errors=True)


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


def wrong_rows(rows, clean, tolerance=1e-4):
    """Rows that differ from the clean run's: kept beyond its count, or off by more than
    `tolerance` of the column's largest value in the clean run."""
    if not clean:
        return len(rows)
    width = max(len(r) for r in clean)
    scale = [max((abs(r[k]) for r in clean if k < len(r)), default=0.0) for k in range(width)]
    wrong = 0
    for i, row in enumerate(rows):
        if i >= len(clean) or len(row) != len(clean[i]):
            wrong += 1
            continue
        if any(abs(a - b) > tolerance * scale[k] + 1e-30 for k, (a, b) in enumerate(zip(row, clean[i]))):
            wrong += 1
    return wrong


def messages(log):
    return [l for l in log.splitlines() if l.startswith("[") and not NOT_A_MESSAGE.match(l)]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--bin", default=os.path.join(here, "..", "build-asan", "bin"), help="folder of qev and qev-sim")
    p.add_argument("--sim", help="qev-sim (default: in --bin)")
    p.add_argument("--program", help="qev (default: in --bin)")
    p.add_argument("--row", action="append", default=[], metavar="TECH/FAULT/SEED",
                   help="run this row only (repeatable), as cv/drop:0.0005/101")
    p.add_argument("-t", "--techniques", help="comma list of " + ",".join(SETUPS) + " (default: the first "
                   f"{len(TECHNIQUES)}; --clean: all)")
    p.add_argument("-f", "--faults", default=",".join(FAULTS),
                   help="comma list of drop:P, garble:P, stall[:N] and hangup[:N] (stall:N: the instrument falls "
                        "silent N bytes after the technique's start command; bare: at a byte drawn from the seed)")
    p.add_argument("-s", "--seeds", default="101-106", help="seeds: 101-106 or 4,101")
    p.add_argument("--clean", action="store_true", help="no faults: count the alarms at each noise level")
    p.add_argument("--noise", default="0,1e-7", help="noise levels (A) of --clean")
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
    faults = [f for f in args.faults.split(",") if f]
    keys = [(t, f, s) for t in techs for f in faults for s in seeds]
    if args.row:
        keys = []
        for row in args.row:
            parts = row.split("/")
            if len(parts) != 3 or not parts[2].isdigit():
                p.error(f"a row is TECH/FAULT/SEED, not {row}")
            keys.append((parts[0], parts[1], int(parts[2])))
    for t in set([k[0] for k in keys] + techs):
        if t not in SETUPS:
            p.error(f"unknown technique {t}")
    for f in set(k[1] for k in keys):
        if not FAULT_FORM.fullmatch(f):
            p.error(f"a fault is drop:P, garble:P, stall[:N] or hangup[:N], not {f}")
    jobs = max(1, min(args.jobs, 4))
    lock = threading.Lock()

    def say(line):
        with lock:
            print(line, flush=True)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        if args.clean:
            return clean_table(args, pool, techs, seeds, say)
        return fault_table(args, pool, keys, say)


def clean_table(args, pool, techs, seeds, say):
    levels = [x for x in args.noise.split(",") if x]
    keys = [(t, n, s) for t in techs for n in levels for s in seeds]
    futures = {k: pool.submit(run_once, args, k[0], ["--seed", str(k[2]), "--noise", k[1]]) for k in keys}
    alarms = {}
    for k in keys:
        r = futures[k].result()
        faults = [l for l in r["log"].splitlines() if LINK_FAULT.search(l)]
        alarm = r["code"] != 0 or bool(faults)
        if alarm:
            alarms.setdefault((k[0], k[1]), []).append(k[2])
        if args.verbose or alarm:
            say(f"{k[0]:6} noise {k[1]:6} seed {k[2]:4}: exit {r['code']} rows {len(r['rows'])}"
                + (" ALARM " + " | ".join(faults[:2] + messages(r["log"])[:2]) if alarm else ""))
    print(f"\nClean runs (no fault), seeds {args.seeds}: alarms per technique and noise level")
    print(f"{'technique':10}" + "".join(f"{'noise ' + n:>14}" for n in levels))
    total = 0
    for t in techs:
        cells = [len(alarms.get((t, n), [])) for n in levels]
        total += sum(cells)
        print(f"{t:10}" + "".join(f"{str(c) + '/' + str(len(seeds)):>14}" for c in cells))
    print(f"runs: {len(keys)}, alarms: {total}")
    return 1 if args.check and total else 0


def strike_at(tech, kind, seed, sent):
    """Where a bare stall or hang-up strikes: a byte of the clean run drawn from the seed."""
    if not sent or sent < 2:
        return 1
    return 1 + int(random.Random(f"{tech}/{kind}/{seed}").random() * (sent - 1))


def fault_run(args, key, clean):
    """One faulted run; its fault with the byte count a bare stall or hang-up strikes at."""
    tech, fault, seed = key
    kind, _, value = fault.partition(":")
    if kind in ("stall", "hangup"):
        if not value:
            # Every clean run is handed to the pool before any faulted one: it is running or done.
            value = str(strike_at(tech, kind, seed, clean.result()["sent"]))
        option = ["--stall-after-bytes" if kind == "stall" else "--hangup-after-bytes", value]
        # A stall:N given counts from the start of the technique's stream where one is known.
        if kind == "stall" and fault != kind and tech in START_CODE:
            option += ["--stall-after-command", str(START_CODE[tech])]
    else:
        option = ["--" + kind, value]
    r = run_once(args, tech, ["--seed", str(seed), "--noise", "0"] + option)
    r["fault"] = kind + ":" + value
    return r


def fault_table(args, pool, keys, say):
    clean = {}
    for t, _, s in keys:
        if (t, s) not in clean:
            clean[(t, s)] = pool.submit(run_once, args, t, ["--seed", str(s), "--noise", "0"])
    runs = {}
    for k in keys:
        runs[k] = pool.submit(fault_run, args, k, clean[(k[0], k[2])])
    stats = {}  # (tech, fault) -> counts
    worst = (0.0, None)
    total = dict(runs=0, wrong_ok=0, wrong_failed=0, silent=0, failed=0, short_ok=0, hang=0)
    for k in keys:
        c = clean[(k[0], k[2])].result()
        r = runs[k].result()
        wrong = wrong_rows(r["rows"], c["rows"], TOLERANCE.get(k[0], 1e-4))
        msgs = messages(r["log"])
        failed = r["code"] != 0
        row = stats.setdefault((k[0], k[1]), dict(total))
        verdicts = []
        row["runs"] += 1
        if r["code"] == "hang":
            row["hang"] += 1
            verdicts.append("HUNG")
        if failed:
            row["failed"] += 1
        if not failed and wrong:
            row["wrong_ok"] += 1
            verdicts.append(f"WRONG POINTS, EXIT 0 ({wrong} of {len(r['rows'])})")
        if not failed and not wrong and len(r["rows"]) < len(c["rows"]):
            row["short_ok"] += 1
            verdicts.append(f"POINTS MISSING, EXIT 0 ({len(r['rows'])} of {len(c['rows'])})")
        if failed and wrong:
            row["wrong_failed"] += 1
            verdicts.append(f"FAILED, KEPT WRONG POINTS ({wrong} of {len(r['rows'])})")
        if failed and not msgs:
            row["silent"] += 1
            verdicts.append("FAILED WITHOUT A MESSAGE")
        if r["silence"] > worst[0]:
            worst = (r["silence"], k)
        if args.verbose or verdicts:
            say(f"{k[0]:6} {r['fault']:13} seed {k[2]:4}: exit {r['code']} rows {len(r['rows'])}/{len(c['rows'])} "
                f"wrong {wrong} silence {r['silence']:.1f}s " + "; ".join(verdicts)
                + (" | " + " | ".join(msgs[:2]) if msgs and verdicts else ""))
    seeds = ",".join(str(s) for s in sorted(set(k[2] for k in keys)))
    print(f"\nFault runs against clean runs of the same seed (seeds {seeds}, --noise 0, --speed {args.speed:g})")
    head = f"{'technique':10}{'fault':14}{'runs':>5}{'failed':>7}{'wrong,exit 0':>13}{'failed,kept wrong':>18}" \
           f"{'no message':>11}{'short,exit 0':>13}{'hung':>5}"
    print(head)
    sums = dict(total)
    for (t, f), row in stats.items():
        print(f"{t:10}{f:14}{row['runs']:>5}{row['failed']:>7}{row['wrong_ok']:>13}{row['wrong_failed']:>18}"
              f"{row['silent']:>11}{row['short_ok']:>13}{row['hang']:>5}")
        for key in sums:
            sums[key] += row[key]
    print(f"{'all':24}{sums['runs']:>5}{sums['failed']:>7}{sums['wrong_ok']:>13}{sums['wrong_failed']:>18}"
          f"{sums['silent']:>11}{sums['short_ok']:>13}{sums['hang']:>5}")
    if worst[1]:
        print(f"slowest end after the last byte (the line's longest silence): {worst[0]:.1f} s "
              f"({worst[1][0]} {worst[1][1]} seed {worst[1][2]})")
    bad = sums["wrong_ok"] + sums["wrong_failed"] + sums["silent"] + sums["hang"]
    return 1 if args.check and bad else 0


if __name__ == "__main__":
    sys.exit(main())
