#!/usr/bin/env python3
"""Monte-Carlo tolerance study of the example bearing on a Dask cluster.

The radial clearance, the oil viscosity and the speed are drawn from their
distributions (manufacturing tolerance, oil temperature, speed variation);
every sample is one operating point. Prints the distribution of the minimum
film and of the stability margin (stability limit over running speed) and
draws their histograms (PNG through matplotlib when it is installed, else as
text).

    /usr/bin/python3 examples/monte_carlo.py                  # LocalCluster of 2 workers
    /usr/bin/python3 examples/monte_carlo.py --samples 5000 --workers 4
    /usr/bin/python3 examples/monte_carlo.py --scheduler tcp://scheduler:8786   # a running cluster

The talwen package must be importable (cmake --install build --component
python, or PYTHONPATH=build/python), on the workers of a real cluster too.
"""

import argparse
import time
from pathlib import Path

import numpy as np

import talwen

HERE = Path(__file__).resolve().parent


def draw(count, seed):
    """Clearance: tolerance band 90 .. 110 µm as a normal law of σ = 10/3 µm,
    cut at the band; viscosity: 0.02 Pa s at ±15 % (uniform, from the oil
    temperature); speed: 3000 rpm, σ = 1 %."""
    rng = np.random.default_rng(seed)
    clearance = np.clip(rng.normal(100e-6, 10e-6 / 3, count), 90e-6, 110e-6)
    viscosity = rng.uniform(0.017, 0.023, count)
    speed = rng.normal(3000.0, 30.0, count)
    return [{"CR": float(c), "ETA": float(e), "OBR": float(n)} for c, e, n in zip(clearance, viscosity, speed)]


def text_histogram(values, title, unit, bins=15, width=50):
    counts, edges = np.histogram(values, bins=bins)
    print(f"\n{title} [{unit}]")
    top = counts.max() if counts.size else 1
    for count, lo, hi in zip(counts, edges[:-1], edges[1:]):
        print(f"  {lo:10.4g} .. {hi:10.4g} | {'#' * int(round(width * count / top)):<{width}} {count}")


def summary(values, name, unit):
    q = np.percentile(values, [0.1, 5, 50, 95])
    print(f"{name:>22}: mean {values.mean():.4g} {unit}, std {values.std():.3g}, "
          f"0.1 % {q[0]:.4g}, 5 % {q[1]:.4g}, median {q[2]:.4g}, 95 % {q[3]:.4g}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data-set", default=str(HERE / "DAN" / "PRZYKLAD.DAN"))
    parser.add_argument("--samples", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--workers", type=int, default=2, help="worker processes of the LocalCluster")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler (tcp://host:8786)")
    parser.add_argument("--png", default="monte_carlo.png", help="histogram picture (matplotlib)")
    args = parser.parse_args()

    from dask.distributed import Client, LocalCluster

    ds = talwen.read_data_set(args.data_set)
    samples = draw(args.samples, args.seed)
    if args.scheduler:
        client, cluster = Client(args.scheduler), None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, dashboard_address=None)
        client = Client(cluster)
    try:
        start = time.perf_counter()
        results = talwen.study(ds, samples, client=client)
        seconds = time.perf_counter() - start
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    done = [r for r in results if r["completed"]]
    print(f"{len(samples)} samples of {ds.label} in {seconds:.2f} s on "
          f"{'the cluster at ' + args.scheduler if args.scheduler else f'{args.workers} local workers'}; "
          f"{len(done)} completed")
    for r in results:
        if not r["completed"]:
            print(f"  {r['items']}: {r['status']}")
    hmin = np.array([r["hmin"] for r in done]) * 1e6
    margin = np.array([r["stability_margin"] for r in done])
    real = margin[np.isfinite(margin)]
    summary(hmin, "minimum film", "µm")
    if real.size:
        summary(real, "stability margin", "")
        print(f"{'unstable (margin < 1)':>22}: {np.mean(real < 1) * 100:.2f} % of the points with a real limit")
    print(f"{'no real limit':>22}: {margin.size - real.size} points")

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        text_histogram(hmin, "minimum film", "µm")
        if real.size:
            text_histogram(real, "stability margin (limit / running speed)", "-")
        return
    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4.2))
    left.hist(hmin, bins=40, color="tab:blue")
    left.set_xlabel("minimum film h min [µm]")
    left.set_ylabel("samples")
    left.set_title("minimum film")
    if real.size:
        right.hist(real, bins=40, color="tab:red")
        right.axvline(1.0, color="black", linestyle="--", linewidth=1)
    right.set_xlabel("stability limit / running speed [-]")
    right.set_title("stability margin (stable above 1)")
    fig.suptitle(f"{Path(ds.label).name}: {len(done)} samples, CR 100±10 µm, ETA 0.02±15 %, n 3000 rpm σ 1 %")
    fig.tight_layout()
    fig.savefig(args.png, dpi=100)
    print(f"histograms: {args.png}")


if __name__ == "__main__":
    main()
