#!/usr/bin/env python3
"""Operating points per second through talwen.sweep on one thread and on every
core, and through talwen.study on a Dask LocalCluster of two worker
processes. Prints the median of several runs (the machine may be shared).

    PYTHONPATH=build/python /usr/bin/python3 python/bench/throughput.py [--runs 5]
"""

import argparse
import os
import statistics
import time
from pathlib import Path

import numpy as np

import talwen

ROOT = Path(__file__).resolve().parents[2]


def rate(function, points, runs):
    rates = []
    for _ in range(runs):
        start = time.perf_counter()
        function()
        rates.append(points / (time.perf_counter() - start))
    return statistics.median(rates), min(rates), max(rates)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data-set", default=str(ROOT / "examples" / "DAN" / "PRZYKLAD.DAN"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    ds = talwen.read_data_set(args.data_set)
    speeds = np.linspace(1000.0, 6000.0, 40)
    clearances = np.linspace(8e-5, 1.2e-4, 10)
    points = speeds.size * clearances.size
    samples = [{"OBR": float(s), "CR": float(c)} for s in speeds for c in clearances]
    cores = os.cpu_count()
    print(f"{points} points of {Path(args.data_set).name}, median of {args.runs} runs (min .. max), {cores} cores")

    for label, jobs in [("sweep, 1 thread", 1), (f"sweep, all cores ({cores})", 0)]:
        med, lo, hi = rate(lambda: talwen.sweep(ds, jobs=jobs, OBR=speeds, CR=clearances), points, args.runs)
        print(f"{label:>28}: {med:8.1f} points/s ({lo:.1f} .. {hi:.1f})")

    from dask.distributed import Client, LocalCluster
    with LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None, silence_logs=40) as cluster, \
            Client(cluster) as client:
        talwen.study(ds, samples[:20], client=client)  # workers import talwen once
        med, lo, hi = rate(lambda: talwen.study(ds, samples, client=client), points, args.runs)
    print(f"{'dask, 2 worker processes':>28}: {med:8.1f} points/s ({lo:.1f} .. {hi:.1f})")


if __name__ == "__main__":
    main()
