#!/usr/bin/python3
"""Runs the talwen executable on data sets written from published journal-bearing results and
checks every computed figure against the published one within a stated tolerance.

    validate.py TALWEN_EXECUTABLE [--json FILE] [--keep DIR]

Prints one line per compared figure and exits 0 when every figure lies within its tolerance,
1 otherwise. Standard library only. The figures, sources and tolerances are explained in
docs/validation.md (written by refresh.py from the same cases).
"""

import argparse
import json
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean when the tests import the cases
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talwen_cases as tc  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Physical values of the generated data sets; the compared figures are dimensionless.
D, CR, OBR, ETA = 0.1, 1e-4, 3000.0, 0.02

# Grid of the validation runs: 2.5 deg circumferential spacing, 16 axial intervals over the
# half bush: the grid docs/data-set.md recommends for about 1 % in the coefficients.
SPACING_DEG, NPZ = 2.5, 16

# Raimondi & Boyd (1958), full 360 deg bearing: L/D, eps, S, phi, (r/c)f, Q/(rcNl), Qs/Q, P/pmax
RAIMONDI_BOYD = [
    (1.0, 0.2, 0.631, 74.02, 12.8, 3.59, 0.280, 0.529),
    (1.0, 0.4, 0.264, 63.10, 5.79, 3.99, 0.497, 0.484),
    (1.0, 0.6, 0.121, 50.58, 3.22, 4.33, 0.680, 0.415),
    (1.0, 0.8, 0.0446, 36.24, 1.70, 4.62, 0.842, 0.313),
    (0.5, 0.2, 2.03, 74.94, 40.9, 3.72, 0.318, 0.506),
    (0.5, 0.4, 0.779, 61.45, 17.0, 4.29, 0.552, 0.441),
    (0.5, 0.6, 0.319, 48.14, 8.10, 4.85, 0.730, 0.365),
    (0.5, 0.8, 0.0923, 33.31, 3.26, 5.41, 0.874, 0.267),
]

# Lund & Thomsen (1978), two 20 deg axial grooves at the horizontal split, load vertical
# between them: L/D, S, eps, phi, Kxx, Kxy, Kyx, Kyy, Bxx, Bxy = Byx, Byy
LUND_THOMSEN = [
    (0.5, 1.656, 0.244, 65.85, 1.69, 5.06, -2.20, 1.95, 9.93, 2.15, 4.80),
    (0.5, 0.917, 0.372, 57.45, 2.12, 4.01, -1.30, 1.85, 7.70, 2.06, 3.23),
    (0.5, 0.580, 0.477, 51.01, 2.67, 3.70, -0.78, 1.75, 6.96, 1.94, 2.40),
    (0.5, 0.379, 0.570, 45.43, 3.33, 3.64, -0.43, 1.68, 6.76, 1.87, 1.89),
    (0.5, 0.244, 0.655, 40.25, 4.21, 3.74, -0.13, 1.64, 6.87, 1.82, 1.54),
    (1.0, 0.991, 0.150, 70.58, 1.56, 7.29, -2.16, 1.52, 14.66, 1.58, 4.49),
    (1.0, 0.635, 0.224, 63.54, 1.62, 5.33, -1.57, 1.56, 10.80, 1.70, 3.41),
    (1.0, 0.235, 0.460, 49.27, 2.19, 3.57, -0.80, 1.55, 7.36, 1.89, 2.19),
    (1.0, 0.159, 0.559, 44.33, 2.73, 3.36, -0.48, 1.48, 6.94, 1.78, 1.74),
    (1.0, 0.108, 0.650, 39.72, 3.45, 3.34, -0.23, 1.44, 6.89, 1.72, 1.43),
]
COEFFICIENTS = ["Kxx", "Kxy", "Kyx", "Kyy", "Bxx", "Bxy", "Byx", "Byy"]

# Tolerances: (relative, absolute); a figure passes when |computed - published| is within
# max(relative * |published|, absolute). Angles in degrees, eps absolute.
TOLERANCE = {
    # What the program reaches on the validation grid, with a small margin; docs/validation.md
    # gives the deviations themselves and the reasons for the larger ones.
    "S": (0.02, 0.0),                  # largest deviation 1.4 % (L/D 1, eps 0.4)
    "attitude [deg]": (0.0, 0.6),      # largest 0.53 deg (L/D 1, eps 0.4)
    "(r/c)f": (0.02, 0.0),             # largest 0.9 %
    "Qs/(rcNl)": (0.01, 0.0),          # side flow = Q/(rcNl) * Qs/Q of the tables; largest 0.4 %
    "Q/(rcNl)": (0.005, 0.0),          # the inflow; largest 0.07 %
    "rho c dT/P": (0.015, 0.0),        # Raimondi-Boyd heat balance: f, Q and Qs together; largest 0.9 %
    "P/pmax": (0.03, 0.0),             # largest 2.5 % at eps 0.8 (peak of the published coarse grid)
    "eps": (0.0, 0.005),               # largest 0.0008
    "K, B": (0.04, 0.04),              # published to two decimals; largest 3.2 % (Byy), 0.032 (Kyx)
    "threshold": (0.03, 0.0),          # largest 1.6 %
    "short S(L/D)^2": (0.01, 0.0),     # at L/D = 0.05, a limit approached; largest 0.8 %
    "short attitude [deg]": (0.0, 0.5),
    "short Qs/(rcNl)": (0.01, 0.0),
    "short K, B": (0.02, 0.05),        # largest 1 %, 0.048 absolute (Kyx at eps 0.2)
    "long S": (0.15, 0.0),             # Reynolds condition against the pi film: see docs
}


def npfi(span_deg, spacing=SPACING_DEG):
    n = int(round(span_deg / spacing))
    return n + n % 2


def full_bearing(title, LD, eps, spacing=SPACING_DEG, npz=NPZ):
    """Full 360 deg bearing at a given position (WZ = 0): journal centre at 0 deg, the film
    starting at the thickest gap (180 deg) with ambient pressure, no supply pressure."""
    return tc.data_set(title, WZ=0.0, ALFW=270.0, EPS=eps, GAM=0.0, OBR=OBR, D=D, L=LD * D, CR=CR,
                       ETA=ETA, wedges=[(180.0, 540.0, 0.0, 0.0, npfi(360.0, spacing))], NPZ=npz)


def two_groove(title, LD, S, spacing=SPACING_DEG, npz=NPZ):
    """Two 20 deg grooves at 0 and 180 deg, load downwards (270 deg) of Sommerfeld number S,
    equilibrium searched from eps = 0.3 at 330 deg."""
    omega = math.pi * OBR / 30.0
    F0 = ETA * omega * LD * D * D / (2 * CR / D) ** 2
    WZ = F0 / (2 * math.pi * S)  # SOZ = WZ / F0 = 1 / (2 pi S)
    n = npfi(160.0, spacing)
    return tc.data_set(title, WZ=WZ, ALFW=270.0, EPS=0.3, GAM=330.0, OBR=OBR, D=D, L=LD * D, CR=CR,
                       ETA=ETA, wedges=[(10.0, 170.0, 0.0, 0.0, n), (190.0, 350.0, 0.0, 0.0, n)], NPZ=npz)


class Results:
    def __init__(self):
        self.rows = []

    def add(self, group, case, quantity, published, computed, tolerance_key, source):
        rel, ab = TOLERANCE[tolerance_key]
        allowed = max(rel * abs(published), ab)
        dev = computed - published
        self.rows.append({
            "group": group, "case": case, "quantity": quantity, "published": published,
            "computed": computed, "deviation": dev,
            "relative": dev / published if published else None,
            "tolerance": tolerance_key, "allowed": allowed, "ok": abs(dev) <= allowed, "source": source,
        })


def raimondi_boyd(exe, res, keep):
    src = "Raimondi & Boyd 1958"
    for i, (LD, eps, S, phi, rcf, Q, QsQ, Ppm) in enumerate(RAIMONDI_BOYD):
        doc = tc.run(exe, "RBOYD%03d" % (i + 1), full_bearing("Raimondi-Boyd L/D %g eps %g" % (LD, eps), LD, eps), keep)
        case = "L/D %g, eps %g" % (LD, eps)
        res.add("Full bearing", case, "S", S, tc.sommerfeld(doc), "S", src)
        res.add("Full bearing", case, "attitude [deg]", phi, tc.attitude_deg(doc), "attitude [deg]", src)
        res.add("Full bearing", case, "(r/c)f", rcf, tc.friction_number(doc), "(r/c)f", src)
        res.add("Full bearing", case, "Qs/(rcNl)", Q * QsQ, tc.flow_number(doc), "Qs/(rcNl)", src)
        res.add("Full bearing", case, "P/pmax", Ppm, tc.load_over_pmax(doc), "P/pmax", src)


def raimondi_boyd_rise(exe, res, keep):
    """The temperature-rise variable of the Raimondi-Boyd heat balance,
    rho c dT / P = 4 pi (r/c)f / ((1 - Qs/2Q) Q/(rcNl)), from the published columns, against
    the rise `talwen thermal --heat-balance raimondi-boyd` gives on the same bearing at its
    constant viscosity (one calculation)."""
    src = "Raimondi & Boyd 1958 (temperature-rise variable from the table)"
    for i, (LD, eps, S, phi, rcf, Q, QsQ, Ppm) in enumerate(RAIMONDI_BOYD):
        doc = tc.run(exe, "RBHEAT%02d" % (i + 1), full_bearing("Raimondi-Boyd L/D %g eps %g" % (LD, eps), LD, eps),
                     keep, thermal=["--inlet", "40", "--heat-balance", "raimondi-boyd"])
        case = "L/D %g, eps %g" % (LD, eps)
        res.add("Heat balance", case, "Q/(rcNl)", Q, tc.inflow_number(doc), "Q/(rcNl)", src)
        published = 4.0 * math.pi * rcf / ((1.0 - 0.5 * QsQ) * Q)
        res.add("Heat balance", case, "rho c dT/P", published, tc.rise_number(doc), "rho c dT/P", src)


def lund_thomsen(exe, res, keep):
    src = "Lund & Thomsen 1978"
    for i, (LD, S, eps, phi, *c) in enumerate(LUND_THOMSEN):
        doc = tc.run(exe, "LUNDT%03d" % (i + 1), two_groove("Lund-Thomsen L/D %g S %g" % (LD, S), LD, S), keep)
        case = "L/D %g, S %g" % (LD, S)
        res.add("Two-groove bearing", case, "eps", eps, doc["si"]["EPS"], "eps", src)
        res.add("Two-groove bearing", case, "attitude [deg]", phi, tc.attitude_deg(doc), "attitude [deg]", src)
        pub = dict(zip(["Kxx", "Kxy", "Kyx", "Kyy", "Bxx", "Bxy", "Byy"], c))
        pub["Byx"] = pub["Bxy"]
        got = tc.lund_coefficients(doc, 270.0)
        for n in COEFFICIENTS:
            res.add("Two-groove bearing", case, n, pub[n], got[n], "K, B", src)
        # Stability threshold of a rigid rotor whose weight is the bearing load, c w^2 / g:
        # from the published coefficients, against the program's OMOGR^2.
        derived, _ = tc.threshold_from_coefficients(pub, pub)
        res.add("Two-groove bearing", case, "threshold c*w^2/g", derived, doc["dynamics"]["OMOGR"] ** 2,
                "threshold", src + " (derived from the coefficients)")


def short_and_long(exe, res, keep):
    src = "Ocvirk short bearing (closed form)"
    for i, eps in enumerate([0.2, 0.5, 0.8]):
        LD = 0.05
        doc = tc.run(exe, "SHORT%03d" % (i + 1), full_bearing("short bearing eps %g" % eps, LD, eps), keep)
        o = tc.ocvirk(eps)
        case = "L/D %g, eps %g" % (LD, eps)
        res.add("Short-bearing limit", case, "S(L/D)^2", o["S_LD2"], tc.sommerfeld(doc) * LD * LD, "short S(L/D)^2", src)
        res.add("Short-bearing limit", case, "attitude [deg]", o["attitude"], tc.attitude_deg(doc), "short attitude [deg]", src)
        # Side flow of the pi film: inflow pi(1+eps) less the outflow pi(1-eps) at the film end.
        res.add("Short-bearing limit", case, "Qs/(rcNl)", 2 * math.pi * eps, tc.flow_number(doc), "short Qs/(rcNl)", src)
        got = tc.lund_coefficients(doc, doc["si"]["FI_deg"])
        for n in COEFFICIENTS:
            res.add("Short-bearing limit", case, n, o["coefficients"][n], got[n], "short K, B", src)
    src = "Sommerfeld/Guembel long bearing, pi film (closed form)"
    for i, eps in enumerate([0.2, 0.5, 0.8]):
        LD = 8.0
        doc = tc.run(exe, "LONGB%03d" % (i + 1), full_bearing("long bearing eps %g" % eps, LD, eps), keep)
        res.add("Long-bearing limit", "L/D %g, eps %g" % (LD, eps), "S", tc.long_bearing(eps)["S"],
                tc.sommerfeld(doc), "long S", src)


def hand_written(exe, res):
    """The data set written from docs/data-set.md alone (validation/DAN/CHECK1.DAN)."""
    path = os.path.join(HERE, "DAN", "CHECK1.DAN")
    with open(path) as f:
        text = f.read()
    doc = tc.run(exe, "CHECK1  ", text)
    src = "Raimondi & Boyd 1958 (hand-written data set)"
    case = "CHECK1: L/D 1, S 0.121"
    res.add("Hand-written data set", case, "eps", 0.6, doc["si"]["EPS"], "eps", src)
    res.add("Hand-written data set", case, "attitude [deg]", 50.58, tc.attitude_deg(doc), "attitude [deg]", src)
    res.add("Hand-written data set", case, "(r/c)f", 3.22, tc.friction_number(doc), "(r/c)f", src)


def compute(exe, keep=None):
    res = Results()
    raimondi_boyd(exe, res, keep)
    raimondi_boyd_rise(exe, res, keep)
    lund_thomsen(exe, res, keep)
    short_and_long(exe, res, keep)
    if os.path.exists(os.path.join(HERE, "DAN", "CHECK1.DAN")):
        hand_written(exe, res)
    return res.rows


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("exe")
    ap.add_argument("--json", help="write the compared figures to FILE")
    ap.add_argument("--keep", help="also write the generated data sets into DIR")
    args = ap.parse_args()
    rows = compute(os.path.abspath(args.exe), args.keep)
    failed = 0
    for r in rows:
        mark = "ok  " if r["ok"] else "FAIL"
        print("%s %-20s %-24s %-18s published %10.4g computed %10.4g deviation %+9.3g (allowed %.3g)" %
              (mark, r["group"], r["case"], r["quantity"], r["published"], r["computed"], r["deviation"], r["allowed"]))
        failed += not r["ok"]
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rows, f, indent=1)
    print("%d passed, %d failed" % (len(rows) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
