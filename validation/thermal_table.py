"""Effective temperature of talwen's own bearing (`talwen new`, no supply pressure) over load and
over speed with each heat balance of `talwen thermal`, against the Raimondi-Boyd chart method
applied with the published table of the full 360 deg bearing (the temperature-rise variable
rho c dT / P = 4 pi (r/c)f / ((1 - Qs/2Q) Q/(rcNl)) interpolated in log S). Prints the Markdown
table of docs/thermal.md. Standard library only:

    python3 validation/thermal_table.py build/src/talwen
"""
import json
import math
import os
import subprocess
import sys
import tempfile

# Raimondi & Boyd 1958, full bearing, L/D 0.5: S, (r/c)f, Q/(rcNl), Qs/Q
TABLE_05 = [(4.31, 85.6, 3.43, 0.173), (2.03, 40.9, 3.72, 0.318), (0.779, 17.0, 4.29, 0.552),
            (0.319, 8.10, 4.85, 0.730), (0.0923, 3.26, 5.41, 0.874), (0.0313, 1.60, 5.69, 0.939),
            (0.00609, 0.610, 5.88, 0.980)]


def rise_variable(S):
    pts = sorted((math.log(s), math.log(4 * math.pi * f / ((1 - q / 2) * Q))) for s, f, Q, q in TABLE_05)
    x = math.log(S)
    if x <= pts[0][0]:
        a, b = pts[0], pts[1]
    elif x >= pts[-1][0]:
        a, b = pts[-2], pts[-1]
    else:
        a, b = next((p, q) for p, q in zip(pts, pts[1:]) if p[0] <= x <= q[0])
    return math.exp(a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]))


def chart_temperature(lub, inlet, W, rpm, D=0.1, L=0.05, CR=1e-4):
    """T_eff by the chart method: T = inlet + dT/2, dT = var(S(T)) P / (rho(T) c), by bisection."""
    P = W / (L * D)
    N = rpm / 60.0

    def rho(T):
        return lub["density15_kg_m3"] * (1 - lub["expansion_1_K"] * (T - 15))

    def mu(T):
        nu = 10 ** (10 ** (lub["walther_A"] - lub["walther_B"] * math.log10(T + 273.15))) - 0.7
        return nu * 1e-6 * rho(T)

    def change(T):
        S = (D / 2 / CR) ** 2 * mu(T) * N / P
        dT = rise_variable(S) * P / (rho(T) * lub["heat_capacity_J_kgK"])
        return inlet + dT / 2 - T

    lo, hi = inlet, inlet + 300
    for _ in range(100):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if change(mid) > 0 else (lo, mid)
    return 0.5 * (lo + hi)


def program(exe, work, rpm, W, balance, extra=()):
    out = os.path.join(work, "t.json")
    args = [exe, "sweep", "TRD", "-C", work, "--thermal", "--inlet", "40", "--oil", "VG46", "--vary", "PZW=0",
            "--vary", "OBR=%g" % rpm, "--vary", "WZ=%g" % W, "--heat-balance", balance, "-q", "--json", out] + list(extra)
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        doc = json.load(f)
    p = doc["points"][0]
    return p["effective_C"], p["EPS"]


def main():
    exe = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([exe, "new", "TRD", "-C", work], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([exe, "thermal", "TRD", "-C", work, "--inlet", "40", "--oil", "VG46", "--json",
                        os.path.join(work, "l.json")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "l.json")) as f:
            lub = json.load(f)["thermal"]["lubricant"]
        rows = [(3000, W) for W in (1000, 2000, 4000, 6000, 8000, 10000)]
        rows += [(12000, W) for W in (2000, 4000, 6000, 8000, 10000)]
        rows += [(n, 5000) for n in (1000, 2000, 4000, 6000, 9000, 12000)]
        print("| speed [rpm] | load [kN] | T_eff outflow [°C] | T_eff raimondi-boyd [°C] | EPS (r-b) | "
              "T_eff r-b, carry-over 0.5 [°C] | T_eff from the published table [°C] |")
        print("|---|---|---|---|---|---|---|")
        for rpm, W in rows:
            def cell(balance, extra=()):
                try:
                    return program(exe, work, rpm, W, balance, extra)
                except Exception:
                    return None, None
            tout, _ = cell("outflow")
            trb, eps = cell("raimondi-boyd")
            tcarry, _ = cell("raimondi-boyd", ["--carry-over", "0.5"])
            tab = chart_temperature(lub, 40.0, W, rpm)
            fmt = lambda v: "%.1f" % v if v is not None else "—"
            print("| %d | %g | %s | %s | %s | %s | %.1f |" % (rpm, W / 1000, fmt(tout), fmt(trb),
                                                             "%.3f" % eps if eps is not None else "—",
                                                             fmt(tcarry), tab))


if __name__ == "__main__":
    main()
