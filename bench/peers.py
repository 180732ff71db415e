#!/usr/bin/python3
"""The program's figures beside the peers a user would otherwise reach for, on the
same machine in the same run: medians of alternating runs. Needs python3-numpy and
python3-pandas (Debian) and the bench build (cmake --preset bench; cmake --build
--preset bench); the fft part also times scipy.fft when python3-scipy is installed, and
the fit part impedance.py when it is installed (pip install impedance, from the Python
package index); where scipy is there, the fit part also prints the time of a scipy stand-in, which is
not the peer (see the fit part). The targets stand in TARGETS below. Usage: /usr/bin/python3
bench/peers.py [build-bench [fft] [fit] [files] [text]] (the parts named, or all)."""
import importlib.util, json, os, statistics, subprocess, sys, tempfile, time

import numpy as np

build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
bench = os.path.join(build, "bench")
tmp = tempfile.mkdtemp(prefix="qev_peers_")
ROUNDS = 5
FILE_ROUNDS = 9  # a fresh process each: cheap enough for more rounds
# The fit benches differ by up to a third from process to process on a shared machine (the same
# binary gives 17 or 24 ms): more rounds, so that the medians compare like with like.
FIT_ROUNDS = 15
# Seconds of rest before each fresh process of the files part. On a virtual machine, memory that
# a process has just freed is quick to touch again for the next one; after a rest the system
# has handed it back and the next first touch is slow. Without the rest each contender would
# run on what the one before it freed (numpy.fromfile after our load took 14 ms, after a rest
# 123 ms): every contender gets the same rest instead.
SETTLE = 2.0
parts = set(sys.argv[2:]) or {"fft", "fit", "files", "text"}
# The targets, ours / the peer's time (bench/README.md points here).
TARGETS = {"fft": "<= 1", "fit": "<= 0.5", "fit in the window": "<= 1.2", "first load": "<= 1.5", "first save": "<= 3",
           "text export": "<= 0.1", "text import": "<= 0.5"}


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
    print(f"{name:34s} {o * 1e3:9.4g} ms   {peer_name:22s} {p * 1e3:9.4g} ms   ratio {o / p:6.2f}  (target {target})")


# Peers with their memory kept from call to call (no fresh pages to touch in each call), as the
# bench's arrays are: a Python process started with these settings of the C library's allocator.
KEPT = dict(os.environ, MALLOC_MMAP_THRESHOLD_="2147483647", MALLOC_TRIM_THRESHOLD_="4294967295")


def python_kept(code, *args):
    """The timing lines a peer prints (lines starting with # are notes, printed as they are)."""
    out = subprocess.run(["/usr/bin/python3", "-c", code, *map(str, args)], check=True, capture_output=True, text=True,
                         env=KEPT).stdout
    for line in out.splitlines():
        if line.startswith("#"):
            print(line)
    return [tuple(map(float, line.split())) for line in out.splitlines() if line.strip() and not line.startswith("#")]


if "fft" in parts:
    # Transforms of 2^16 to 2^24 real float32 points. Warm: the bench repeats the transform on kept
    # arrays; the peers run in a process with kept memory, their first call at each length untimed,
    # then the mean of as many calls as take about a tenth of a second. numpy as run (fresh memory
    # for every result) too, as a user's script meets it.
    LENGTHS = (16, 18, 20, 22, 24)
    have_scipy = importlib.util.find_spec("scipy") is not None
    warm_code = ("import numpy as np, sys, time\n"
                 "fs = [np.fft.rfft]\n"
                 "if sys.argv[1] == '1':\n"
                 "    import scipy.fft\n"
                 "    fs.append(scipy.fft.rfft)\n"
                 "for bits in map(int, sys.argv[2:]):\n"
                 "    x = np.cos(np.arange(1 << bits, dtype=np.float32) * np.float32(0.001))\n"
                 "    reps = max(3, (1 << 24) // (1 << bits))\n"
                 "    for f in fs:\n"
                 "        f(x)\n"
                 "        w = time.perf_counter(); c = time.process_time()\n"
                 "        for _ in range(reps):\n"
                 "            y = f(x)\n"
                 "            del y\n"
                 "        print((time.perf_counter() - w) / reps, (time.process_time() - c) / reps)\n")

    def ours_fft():
        out = subprocess.run([os.path.join(bench, "bench_dataproc"), "--benchmark_filter=BM_RealFft/",
                              "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
        rows = {}
        for r in json.loads(out)["benchmarks"]:
            scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[r["time_unit"]]
            rows[int(r["name"].split("/")[1])] = (r["real_time"] * scale, r["cpu_time"] * scale)
        return rows

    rows = {bits: {k: [] for k in ("ours", "numpy", "numpy_kept", "scipy_kept")} for bits in LENGTHS}
    for _ in range(ROUNDS):
        ours = ours_fft()
        kept = python_kept(warm_code, int(have_scipy), *LENGTHS)
        per = 2 if have_scipy else 1
        for i, bits in enumerate(LENGTHS):
            x = np.cos(np.arange(1 << bits, dtype=np.float32) * np.float32(0.001))
            rows[bits]["ours"].append(ours[bits])
            rows[bits]["numpy"].append(timed_both(lambda: np.fft.rfft(x)))
            rows[bits]["numpy_kept"].append(kept[per * i])
            if have_scipy:
                rows[bits]["scipy_kept"].append(kept[per * i + 1])
    for bits in LENGTHS:
        r = rows[bits]
        for k, what in ((0, "wall"), (1, "CPU")):
            ours = [x[k] for x in r["ours"]]
            name = f"FFT 2^{bits} real ({what})"
            report(name, ours, [x[k] for x in r["numpy"]], "numpy.fft.rfft", "-")
            report(name, ours, [x[k] for x in r["numpy_kept"]], "numpy rfft, kept mem", "-")
            if have_scipy:
                report(name, ours, [x[k] for x in r["scipy_kept"]], "scipy rfft f32, kept", TARGETS["fft"])
    if not have_scipy:
        print("scipy is not installed (Debian: python3-scipy): no scipy.fft figure")

if "fit" in parts:
    # The Randles + CPE + Warburg fit of 60 noisy points: the engine alone, the same fit through
    # the program's window (Qt host, offscreen), and impedance.py's least-squares fit of the
    # same data (circuit R0-p(CPE1,R1-W1), started from rough values read off the spectrum, each
    # point weighted by its modulus as the engine's error weights it, where the installed
    # version offers that).
    csv = os.path.join(tmp, "randles.csv")
    subprocess.run([os.path.join(bench, "bench_circuitsim"), "--benchmark_filter=BM_RandlesFit",
                    "--benchmark_min_time=0.000001"], check=True, capture_output=True,
                   env=dict(os.environ, QEV_RANDLES_CSV=csv))
    have_impedance = importlib.util.find_spec("impedance") is not None
    window = os.path.exists(os.path.join(bench, "bench_circuit_window"))
    fit_code = ("import numpy as np, sys, time, warnings\n"
                "from impedance.models.circuits import CustomCircuit\n"
                "f, zr, zi = np.loadtxt(sys.argv[1], delimiter=',', unpack=True)\n"
                "z = zr + 1j * zi\n"
                "guess = [zr.min(), 1e-5, 0.8, zr.max() - zr.min(), 100.0]\n"
                "warnings.simplefilter('ignore')\n"
                "def fit():\n"
                "    c = CustomCircuit('R0-p(CPE1,R1-W1)', initial_guess=guess)\n"
                "    try:\n"
                "        return c.fit(f, z, weight_by_modulus=True)\n"
                "    except TypeError:\n"
                "        return c.fit(f, z)\n"
                "fit()\n"
                "for _ in range(int(sys.argv[2])):\n"
                "    w = time.perf_counter(); c = time.process_time()\n"
                "    fit()\n"
                "    print(time.perf_counter() - w, time.process_time() - c)\n")
    # The stand-in (not impedance.py; for machines where it cannot be installed): the least-squares
    # fit CustomCircuit('R0-p(CPE1,R1-W1)').fit(f, z, weight_by_modulus=True) performs, written out
    # here with scipy. The same model (CPE 1/(Q (j w)^a), Warburg Aw (1 - j)/sqrt(w), w = 2 pi f),
    # the same initial guess, impedance.py's default bounds (every parameter >= 0, the CPE's
    # exponent <= 1), its curve_fit settings (maxfev 1e5, ftol 1e-13) and sigma = |Z| on
    # hstack(Z', Z''). impedance.py builds its model from the circuit's text and evaluates it
    # through its element functions, which costs more per evaluation than this closed form.
    standin_code = ("import numpy as np, sys, time\n"
                    "from scipy.optimize import curve_fit\n"
                    "f, zr, zi = np.loadtxt(sys.argv[1], delimiter=',', unpack=True)\n"
                    "z = zr + 1j * zi\n"
                    "guess = [zr.min(), 1e-5, 0.8, zr.max() - zr.min(), 100.0]\n"
                    "bounds = ([0, 0, 0, 0, 0], [np.inf, np.inf, 1, np.inf, np.inf])\n"
                    "sigma = np.hstack([np.abs(z), np.abs(z)])\n"
                    "def model(f, r0, q, a, r1, aw):\n"
                    "    w = 2 * np.pi * f\n"
                    "    cpe = 1.0 / (q * (1j * w) ** a)\n"
                    "    branch = r1 + aw * (1 - 1j) / np.sqrt(w)\n"
                    "    zm = r0 + 1 / (1 / cpe + 1 / branch)\n"
                    "    return np.hstack([zm.real, zm.imag])\n"
                    "def fit():\n"
                    "    return curve_fit(model, f, np.hstack([zr, zi]), p0=guess, bounds=bounds, sigma=sigma,\n"
                    "                     maxfev=int(1e5), ftol=1e-13)[0]\n"
                    "p = fit()\n"
                    "m = model(f, *p)\n"
                    "rms = np.sqrt(np.mean(np.abs(m[:len(f)] + 1j * m[len(f):] - z) ** 2 / np.abs(z) ** 2))\n"
                    "if sys.argv[3] == '1':\n"
                    "    print('# stand-in fit: R0 %.6g Q %.6g n %.6g R1 %.6g Aw %.6g, error %.6g' % (*p, rms))\n"
                    "for _ in range(int(sys.argv[2])):\n"
                    "    w = time.perf_counter(); c = time.process_time()\n"
                    "    fit()\n"
                    "    print(time.perf_counter() - w, time.process_time() - c)\n")
    have_scipy = importlib.util.find_spec("scipy") is not None
    rows = {k: [] for k in ("engine", "window", "impedance", "standin")}
    for r in range(FIT_ROUNDS):
        rows["engine"].append(gbench_both("bench_circuitsim", "BM_RandlesFit"))
        if window:
            rows["window"].append(gbench_both("bench_circuit_window", "BM_RandlesFitInWindow"))
        if have_impedance:
            rows["impedance"].append(statistics.median(python_kept(fit_code, csv, 5)))
        if have_scipy:
            rows["standin"].append(statistics.median(python_kept(standin_code, csv, 5, int(r == 0))))
    for k, what in ((0, "wall"), (1, "CPU")):
        engine = [r[k] for r in rows["engine"]]
        if window:
            report(f"fit in the window ({what})", [r[k] for r in rows["window"]], engine, "the engine alone",
                   TARGETS["fit in the window"])
        if have_impedance:
            report(f"Randles fit, engine ({what})", engine, [r[k] for r in rows["impedance"]], "impedance.py",
                   TARGETS["fit"])
        else:
            print(f"{'Randles fit, engine (' + what + ')':34s} {statistics.median(engine) * 1e3:9.1f} ms   "
                  "(impedance.py is not installed: pip install impedance; no peer figure)")
        if have_scipy:
            # Not the peer: a vectorised least-squares fit of the same model, about ten times
            # faster than impedance.py itself. Its time is printed alone, without a ratio to the
            # target.
            print(f"{'scipy curve_fit stand-in (' + what + ')':34s} {statistics.median(r[k] for r in rows['standin']) * 1e3:9.1f} ms"
                  "   (not impedance.py: the same model written out; says nothing of the target)")
    if not have_scipy:
        print("scipy is not installed (Debian: python3-scipy): no stand-in for impedance.py")

if "files" in parts:
    # First load and save of a 16,777,216-point file, each in a fresh process, beside numpy
    # in a fresh process too; each save replaces the file its writer wrote a round before.
    # Wall time and the process's CPU time are reported apart: on a busy machine compare CPU.
    # The save puts the new file on the disk before it takes the old one's place (a safe
    # replace): beside plain tofile, tofile followed by fsync of the file and of its folder,
    # what any save that survives a power cut pays at least.
    cv = os.path.join(tmp, "cv.bin")
    npf = os.path.join(tmp, "np.bin")
    npsafe = os.path.join(tmp, "np_synced.bin")
    fresh("save", cv)
    rows = {k: [] for k in ("load", "save", "fromfile", "tofile", "tofile_sync")}
    code = ("import numpy as np, os, time, sys\n"
            "w = time.perf_counter(); c = time.process_time()\n"
            "a = np.fromfile(sys.argv[1], dtype=np.float32)\n"
            "fw = time.perf_counter() - w; fc = time.process_time() - c\n"
            "w = time.perf_counter(); c = time.process_time()\n"
            "a.tofile(sys.argv[2])\n"
            "tw = time.perf_counter() - w; tc = time.process_time() - c\n"
            "time.sleep(float(sys.argv[4]))\n"
            "w = time.perf_counter(); c = time.process_time()\n"
            "with open(sys.argv[3], 'wb') as f:\n"
            "    a.tofile(f)\n"
            "    f.flush()\n"
            "    os.fsync(f.fileno())\n"
            "d = os.open(os.path.dirname(sys.argv[3]), os.O_RDONLY)\n"
            "os.fsync(d)\n"
            "os.close(d)\n"
            "print(fw, fc, tw, tc, time.perf_counter() - w, time.process_time() - c)\n")
    for _ in range(FILE_ROUNDS):
        time.sleep(SETTLE)
        rows["save"].append(fresh("save", cv))
        time.sleep(SETTLE)
        rows["load"].append(fresh("load", cv))
        time.sleep(SETTLE)
        v = list(map(float, subprocess.run(["/usr/bin/python3", "-c", code, cv, npf, npsafe, str(SETTLE)], check=True,
                                           capture_output=True, text=True).stdout.split()))
        rows["fromfile"].append((v[0], v[1]))
        rows["tofile"].append((v[2], v[3]))
        rows["tofile_sync"].append((v[4], v[5]))
    for name, ours, peer, peer_name, target in (
            ("first load, fresh process", "load", "fromfile", "numpy.fromfile", TARGETS["first load"]),
            ("first save, fresh process", "save", "tofile", "ndarray.tofile", TARGETS["first save"]),
            ("first save, fresh process", "save", "tofile_sync", "tofile+fsync file,dir", "-")):
        report(name + " (wall)", [w for w, _ in rows[ours]], [w for w, _ in rows[peer]], peer_name, target)
        report(name + " (CPU)", [c for _, c in rows[ours]], [c for _, c in rows[peer]], peer_name, target)

if "text" in parts:
    import pandas as pd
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
                   "numpy.savetxt", TARGETS["text export"])
            report(f"text import, {label} ({what})", [r[k] for r in rows["import"]], [r[k] for r in rows["read_csv"]],
                   "pandas.read_csv", TARGETS["text import"])
