#!/usr/bin/python3
"""One Google Benchmark program of two builds (before and after a change) in alternating rounds on
one machine: each round runs the program of each build once, in a fresh process, and the medians
over the rounds are printed with their ratio. On a machine that other work keeps busy, the
alternation gives both builds the same mix of loads. Usage:

    /usr/bin/python3 bench/alternate.py BEFORE AFTER PROGRAM FILTER [ROUNDS]

BEFORE and AFTER are bench build folders (build-bench of each tree), PROGRAM a bench program in
their bench/ folder (bench_view), FILTER a --benchmark_filter pattern; ROUNDS defaults to 5.
"""
import json, statistics, subprocess, sys

before, after, program, flt = sys.argv[1:5]
rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 5
SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def run(build):
    """Per bench name: (CPU ms, wall ms, counters) of one process (medians where it repeats)."""
    out = subprocess.run([f"{build}/bench/{program}", f"--benchmark_filter={flt}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        s = SCALE[b["time_unit"]]
        counters = {k: v for k, v in b.items() if k in ("s_per_point", "MB", "pixels_differing")}
        rows[name] = (b["cpu_time"] * s, b["real_time"] * s, counters)
    return rows


results = {"before": [], "after": []}
for r in range(rounds):
    for which, build in (("before", before), ("after", after)):
        results[which].append(run(build))
names = list(results["after"][0])
med = statistics.median
print(f"{program} {flt}: medians of {rounds} alternating rounds (CPU ms, wall ms)")
for name in names:
    line = [f"{name:28s}"]
    for which in ("before", "after"):
        rows = [r[name] for r in results[which] if name in r]
        if not rows:
            line.append(f"{which} -")
            continue
        cpu, wall = med(x[0] for x in rows), med(x[1] for x in rows)
        extra = "".join(f" {k} {med(x[2][k] for x in rows):.4g}" for k in rows[0][2])
        line.append(f"{which} {cpu:9.2f} ({wall:9.2f}){extra}")
    b = [r[name][0] for r in results["before"] if name in r]
    a = [r[name][0] for r in results["after"] if name in r]
    if a and b:
        line.append(f"after/before {med(a) / med(b):.3f}")
    print("   ".join(line))
