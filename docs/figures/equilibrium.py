#!/usr/bin/python3
"""Measures the equilibrium searches for docs/solver.md: every reference and
perf data set run by `talwen run --json` with --equilibrium classic and
--equilibrium newton (one thread), the evaluations and the median whole-run
time of each, and the largest relative difference of the printed results.
Standard library only.

    /usr/bin/python3 docs/figures/equilibrium.py TALWEN SHARED_DIR [REPEATS]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

talwen, shared = sys.argv[1], sys.argv[2]
repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3


def data_sets():
    for group in ("reference", "perf"):
        root = os.path.join(shared, group)
        for name in sorted(os.listdir(root)):
            dan = os.path.join(root, name, name + ".DAN")
            if os.path.isfile(dan):
                yield group, name, dan


def run(dan, name, method):
    work = tempfile.mkdtemp()
    try:
        os.makedirs(os.path.join(work, "DAN"))
        os.makedirs(os.path.join(work, "WYN"))
        shutil.copy(dan, os.path.join(work, "DAN", name + ".DAN"))
        times = []
        for _ in range(repeats):
            start = time.perf_counter()
            p = subprocess.run([talwen, "run", name, "-C", work, "-j", "1", "--equilibrium", method,
                                "--json", os.path.join(work, "out.json")], capture_output=True, text=True)
            times.append(time.perf_counter() - start)
        doc = json.load(open(os.path.join(work, "out.json")))
        return p.returncode, statistics.median(times), doc
    finally:
        shutil.rmtree(work)


def printed(doc):
    values = {}
    for key, v in (doc.get("si") or {}).items():
        if isinstance(v, (int, float)):
            values[key] = v
        elif isinstance(v, list):
            for i, row in enumerate(v):
                for j, x in enumerate(row if isinstance(row, list) else [row]):
                    if isinstance(x, (int, float)):
                        values[f"{key}[{i}][{j}]"] = x
    return values


print("| data set | classic: evaluations | time [s] | newton: evaluations | time [s] | largest relative difference |")
print("| --- | ---: | ---: | ---: | ---: | --- |")
for group, name, dan in data_sets():
    rc_c, t_c, c = run(dan, name, "classic")
    rc_n, t_n, n = run(dan, name, "newton")
    ev = lambda d: d.get("derived", {}).get("ISO", "-")
    worst, where = 0.0, "-"
    if rc_c == 0 and rc_n == 0:
        a, b = printed(c), printed(n)
        load = c["input"]["WZ_N"]
        force = max(abs(b[k] - a[k]) / load for k in a if k in ("WX_N", "WY_N"))
        for k in a:
            if k in ("WX_N", "WY_N"):
                continue  # a component near zero: against the load below
            if k in b and a[k] != 0:
                d = abs(b[k] - a[k]) / abs(a[k])
                if d > worst:
                    worst, where = d, k
        where = f"{where} {worst:.2e}; force {force:.1e} of the load"
    else:
        where = f"status classic {rc_c}, newton {rc_n}"
    print(f"| {name} | {ev(c)} | {t_c:.3f} | {ev(n)} | {t_n:.3f} | {where} |")
