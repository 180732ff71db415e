#!/usr/bin/python3
"""The program's figures beside the peers a user would otherwise reach for, on the
same machine in the same run: medians of alternating runs. Needs python3-numpy and
python3-pandas (Debian) and the bench build (cmake --preset bench; cmake --build
--preset bench). Usage: /usr/bin/python3 bench/peers.py [build-bench [fft] [files] [text]]
(the parts named, or all)."""
import json, os, statistics, subprocess, sys, tempfile, time

import numpy as np
import pandas as pd

build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
bench = os.path.join(build, "bench")
tmp = tempfile.mkdtemp(prefix="qev_peers_")
ROUNDS = 5
FILE_ROUNDS = 9  # a fresh process each: cheap enough for more rounds
# Seconds of rest before each fresh process of the files part. On a virtual machine, memory that
# a process has just freed is quick to touch again for the next one; after a rest the system
# has handed it back and the next first touch is slow. Without the rest each contender would
# run on what the one before it freed (numpy.fromfile after our load took 14 ms, after a rest
# 123 ms): every contender gets the same rest instead.
SETTLE = 2.0
parts = set(sys.argv[2:]) or {"fft", "files", "text"}


def gbench_both(exe, flt):
    """Wall and CPU seconds of a bench (the median of its repetitions)."""
    out = subprocess.run([os.path.join(bench, exe), "--benchmark_filter=" + flt, "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    b = next((r for r in runs if r.get("aggregate_name") == "median"), runs[0])
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale, b["cpu_time"] * scale


def gbench(exe, flt):
    return gbench_both(exe, flt)[0]


def timed_both(fn):
    w, c = time.perf_counter(), time.process_time()
    fn()
    return time.perf_counter() - w, time.process_time() - c


def timed(fn):
    t = time.perf_counter()
    fn()
    return time.perf_counter() - t


def fresh(op, path):
    """Wall and CPU seconds of one load or save in a fresh process."""
    out = subprocess.run([os.path.join(bench, "first_touch"), op, path], check=True, capture_output=True, text=True)
    wall, cpu = map(float, out.stdout.split())
    return wall / 1e3, cpu / 1e3


def report(name, ours, peer, peer_name, target):
    o, p = statistics.median(ours), statistics.median(peer)
    print(f"{name:34s} {o * 1e3:9.1f} ms   {peer_name:22s} {p * 1e3:9.1f} ms   ratio {o / p:6.2f}  (target {target})")


if "fft" in parts:
    # FFT of 2^24 points.
    x = np.cos(np.arange(1 << 24, dtype=np.float32) * np.float32(0.001))
    ours, peer = [], []
    for _ in range(ROUNDS):
        ours.append(gbench("bench_dataproc", "BM_Fft2p24"))
        peer.append(timed(lambda: np.fft.rfft(x)))
    report("FFT 2^24", ours, peer, "numpy.fft.rfft", "<= 1.5")

if "files" in parts:
    # First load and save of a 16,777,216-point file, each in a fresh process, beside numpy
    # in a fresh process too; each save replaces the file its writer wrote a round before.
    # Wall time and the process's CPU time are reported apart: on a busy machine compare CPU.
    cv = os.path.join(tmp, "cv.bin")
    npf = os.path.join(tmp, "np.bin")
    fresh("save", cv)
    rows = {k: [] for k in ("load", "save", "fromfile", "tofile")}
    code = ("import numpy as np, time, sys\n"
            "w = time.perf_counter(); c = time.process_time()\n"
            "a = np.fromfile(sys.argv[1], dtype=np.float32)\n"
            "fw = time.perf_counter() - w; fc = time.process_time() - c\n"
            "w = time.perf_counter(); c = time.process_time()\n"
            "a.tofile(sys.argv[2])\n"
            "print(fw, fc, time.perf_counter() - w, time.process_time() - c)\n")
    for _ in range(FILE_ROUNDS):
        time.sleep(SETTLE)
        rows["save"].append(fresh("save", cv))
        time.sleep(SETTLE)
        rows["load"].append(fresh("load", cv))
        time.sleep(SETTLE)
        v = list(map(float, subprocess.run(["/usr/bin/python3", "-c", code, cv, npf], check=True, capture_output=True,
                                           text=True).stdout.split()))
        rows["fromfile"].append((v[0], v[1]))
        rows["tofile"].append((v[2], v[3]))
    for name, ours, peer, peer_name in (("first load, fresh process", "load", "fromfile", "numpy.fromfile"),
                                        ("first save, fresh process", "save", "tofile", "ndarray.tofile")):
        report(name + " (wall)", [w for w, _ in rows[ours]], [w for w, _ in rows[peer]], peer_name, "<= 3")
        report(name + " (CPU)", [c for _, c in rows[ours]], [c for _, c in rows[peer]], peer_name, "<= 3")

if "text" in parts:
    # Text export and import of a 1,000,000-point CV with the same columns and number forms.
    # Warm: the benches (repetitions after an untimed run) beside numpy and pandas repeated in
    # this process. Cold: one export or import in a fresh process each, beside the same in a
    # fresh Python (its imports not timed), each after the same rest as in the files part.
    ours_txt = os.path.join(tmp, "listing.txt")
    np_txt = os.path.join(tmp, "np.txt")
    n = 1000000
    i = np.arange(n)
    e = (-0.5 + 0.001 * (i % 1000)).astype(np.float32)
    c = (1e-6 * np.sin(0.001 * i)).astype(np.float32)
    fresh("export", ours_txt)
    with open(ours_txt) as f:
        skip = next(k for k, line in enumerate(f) if line.startswith("Potential/V")) + 2
    save_code = ("import numpy as np, sys, time\n"
                 "n = 1000000; i = np.arange(n)\n"
                 "e = (-0.5 + 0.001 * (i % 1000)).astype(np.float32)\n"
                 "c = (1e-6 * np.sin(0.001 * i)).astype(np.float32)\n"
                 "w = time.perf_counter(); p = time.process_time()\n"
                 "np.savetxt(sys.argv[1], np.column_stack([e, c]), fmt=['%.3f', '%.3e'], delimiter=', ')\n"
                 "print(time.perf_counter() - w, time.process_time() - p)\n")
    read_code = ("import pandas as pd, sys, time\n"
                 "w = time.perf_counter(); p = time.process_time()\n"
                 "pd.read_csv(sys.argv[1], skiprows=int(sys.argv[2]), sep=',', header=None, engine='c')\n"
                 "print(time.perf_counter() - w, time.process_time() - p)\n")

    def python_fresh(code, *args):
        out = subprocess.run(["/usr/bin/python3", "-c", code, *map(str, args)], check=True, capture_output=True,
                             text=True).stdout
        return tuple(map(float, out.split()))

    warm = {k: [] for k in ("export", "import", "savetxt", "read_csv")}
    cold = {k: [] for k in ("export", "import", "savetxt", "read_csv")}
    for _ in range(ROUNDS):
        warm["export"].append(gbench_both("bench_listing", "BM_ExportCv"))
        warm["import"].append(gbench_both("bench_listing", "BM_ImportCv"))
        warm["savetxt"].append(timed_both(lambda: np.savetxt(np_txt, np.column_stack([e, c]), fmt=["%.3f", "%.3e"],
                                                             delimiter=", ")))
        warm["read_csv"].append(timed_both(lambda: pd.read_csv(ours_txt, skiprows=skip, sep=",", header=None,
                                                               engine="c")))
        for key, run in (("export", lambda: fresh("export", ours_txt)), ("import", lambda: fresh("import", ours_txt)),
                         ("savetxt", lambda: python_fresh(save_code, np_txt)),
                         ("read_csv", lambda: python_fresh(read_code, ours_txt, skip))):
            time.sleep(SETTLE)
            cold[key].append(run())
    for label, rows in (("warm", warm), ("cold", cold)):
        for k, what in ((0, "wall"), (1, "CPU")):
            report(f"text export, {label} ({what})", [r[k] for r in rows["export"]], [r[k] for r in rows["savetxt"]],
                   "numpy.savetxt", "<= 0.1")
            report(f"text import, {label} ({what})", [r[k] for r in rows["import"]], [r[k] for r in rows["read_csv"]],
                   "pandas.read_csv", "<= 0.5")
