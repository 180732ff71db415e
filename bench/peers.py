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
parts = set(sys.argv[2:]) or {"fft", "files", "text"}


def gbench(exe, flt):
    out = subprocess.run([os.path.join(bench, exe), "--benchmark_filter=" + flt, "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale


def timed(fn):
    t = time.perf_counter()
    fn()
    return time.perf_counter() - t


def fresh(op, path):
    out = subprocess.run([os.path.join(bench, "first_touch"), op, path], check=True, capture_output=True, text=True)
    return float(out.stdout) / 1e3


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
    # First load and save of a 16,777,216-point file, each in a fresh process.
    cv = os.path.join(tmp, "cv.bin")
    npf = os.path.join(tmp, "np.bin")
    fresh("save", cv)
    loads, saves, fromfile, tofile = [], [], [], []
    for _ in range(ROUNDS):
        saves.append(fresh("save", cv))
        loads.append(fresh("load", cv))
        code = ("import numpy as np, time, sys\n"
                "t = time.perf_counter(); a = np.fromfile(sys.argv[1], dtype=np.float32); f = time.perf_counter() - t\n"
                "t = time.perf_counter(); a.tofile(sys.argv[2]); print(f, time.perf_counter() - t)\n")
        f, s = map(float, subprocess.run(["/usr/bin/python3", "-c", code, cv, npf], check=True, capture_output=True,
                                         text=True).stdout.split())
        fromfile.append(f)
        tofile.append(s)
    report("first load, fresh process", loads, fromfile, "numpy.fromfile", "<= 3")
    report("first save, fresh process", saves, tofile, "ndarray.tofile", "<= 3")

if "text" in parts:
    # Text export and import of a 1,000,000-point CV.
    listing = os.path.join(tempfile.gettempdir(), "qev_bench_listing.txt")
    ours_e, ours_i, savetxt, readcsv = [], [], [], []
    for _ in range(ROUNDS):
        ours_e.append(gbench("bench_listing", "BM_ExportCv"))
        ours_i.append(gbench("bench_listing", "BM_ImportCv"))
        n = 1000000
        i = np.arange(n)
        e = (-0.5 + 0.001 * (i % 1000)).astype(np.float32)
        c = (1e-6 * np.sin(0.001 * i)).astype(np.float32)
        out = os.path.join(tmp, "np.txt")
        savetxt.append(timed(lambda: np.savetxt(out, np.column_stack([e, c]), fmt=["%.3f", "%.3e"], delimiter=", ")))
        with open(listing) as f:
            skip = next(k for k, line in enumerate(f) if line.startswith("Potential/V")) + 2
        readcsv.append(timed(lambda: pd.read_csv(listing, skiprows=skip, sep=",", header=None, engine="c")))
    report("text export 1,000,000 points", ours_e, savetxt, "numpy.savetxt", "ratio <= 0.1")
    report("text import 1,000,000 points", ours_i, readcsv, "pandas.read_csv", "ratio <= 0.5")
