#!/usr/bin/python3
"""Writes docs/validation.md and docs/validation.png from runs of the talwen executable, and the
generated data sets into validation/cases/ (Debian python3 with python3-matplotlib).

    /usr/bin/python3 validation/refresh.py build/src/talwen

scripts/refresh-docs.sh builds the program, installs what is missing and runs this.
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean when the tests import the cases
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talwen_cases as tc  # noqa: E402
import validate as v  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DOC = os.path.join(ROOT, "docs", "validation.md")
PNG = os.path.join(ROOT, "docs", "validation.png")
CASES = os.path.join(ROOT, "validation", "cases")

GRIDS = [(5.0, 8), (2.5, 16), (1.25, 32)]
REFERENCE_GRID = (0.625, 64)


def fmt(x, quantity):
    if quantity in ("attitude [deg]",):
        return "%.2f" % x
    if quantity == "eps":
        return "%.3f" % x
    return "%.4g" % x


def deviation_text(r):
    if r["quantity"] in ("attitude [deg]", "eps"):
        unit = "°" if r["quantity"] != "eps" else ""
        return "%+.3f%s" % (r["deviation"], unit), "±%.3g%s" % (r["allowed"], unit)
    rel, ab = v.TOLERANCE[r["tolerance"]]
    allowed = "±%.3g %%" % (100 * rel)
    if ab:
        allowed += " or ±%.3g" % ab
    return "%+.2f %%" % (100 * r["relative"]), allowed


# ------------------------------------------------------------- grid study --

def static_figures(doc):
    return {"S": tc.sommerfeld(doc), "attitude": tc.attitude_deg(doc), "(r/c)f": tc.friction_number(doc),
            "Qs": tc.flow_number(doc), "P/pmax": tc.load_over_pmax(doc)}


def grid_study(exe):
    """Largest deviation from the reference grid, per group of results, for each grid."""
    static_cases = [(1.0, 0.8), (0.5, 0.6)]
    dynamic_cases = [(0.5, 0.244), (1.0, 0.108), (1.0, 0.991)]

    def static_runs(grid):
        return [static_figures(tc.run(exe, "GRIDS%03d" % i, v.full_bearing("grid", LD, e, *grid)))
                for i, (LD, e) in enumerate(static_cases)]

    def dynamic_runs(grid):
        out = []
        for i, (LD, S) in enumerate(dynamic_cases):
            doc = tc.run(exe, "GRIDD%03d" % i, v.two_groove("grid", LD, S, *grid))
            k = tc.lund_coefficients(doc, 270.0)
            out.append((k, doc["dynamics"]["OMOGR"] ** 2))
        return out

    ref_s, ref_d = static_runs(REFERENCE_GRID), dynamic_runs(REFERENCE_GRID)
    rows = []
    for grid in GRIDS:
        s, d = static_runs(grid), dynamic_runs(grid)
        static_dev = 0.0
        attitude_dev = 0.0
        for a, b in zip(s, ref_s):
            for key in ("S", "(r/c)f", "Qs"):
                static_dev = max(static_dev, abs(a[key] / b[key] - 1))
            attitude_dev = max(attitude_dev, abs(a["attitude"] - b["attitude"]))
        pmax_dev = max(abs(a["P/pmax"] / b["P/pmax"] - 1) for a, b in zip(s, ref_s))
        k_dev = b_dev = thr_dev = 0.0
        for (ka, ta), (kb, tb) in zip(d, ref_d):
            kscale = max(abs(kb[n]) for n in v.COEFFICIENTS if n[0] == "K")
            bscale = max(abs(kb[n]) for n in v.COEFFICIENTS if n[0] == "B")
            for n in v.COEFFICIENTS:
                if n[0] == "K":
                    k_dev = max(k_dev, abs(ka[n] - kb[n]) / kscale)
                else:
                    b_dev = max(b_dev, abs(ka[n] - kb[n]) / bscale)
            thr_dev = max(thr_dev, abs(ta / tb - 1))
        rows.append({"spacing": grid[0], "NPZ": grid[1], "static": static_dev, "attitude": attitude_dev,
                     "pmax": pmax_dev, "K": k_dev, "B": b_dev, "threshold": thr_dev})
    return rows


# ------------------------------------------------------------------ curves --

def curves(exe):
    out = {}
    eps_list = [0.1 + 0.05 * i for i in range(17)]
    for LD in (1.0, 0.5):
        pts = []
        for i, e in enumerate(eps_list):
            doc = tc.run(exe, "CURVE%03d" % i, v.full_bearing("curve", LD, e))
            pts.append((e, tc.sommerfeld(doc), tc.attitude_deg(doc)))
        out[LD] = pts
    lund = []
    for i, S in enumerate([1.8, 1.4, 1.0, 0.8, 0.6, 0.45, 0.35, 0.28, 0.22]):
        doc = tc.run(exe, "CURVL%03d" % i, v.two_groove("curve", 0.5, S))
        lund.append((S, tc.lund_coefficients(doc, 270.0)))
    out["lund"] = lund
    return out


def plot(rows, curve, grid):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(2, 2, figsize=(11, 8.5))
    colors = {1.0: "tab:blue", 0.5: "tab:orange"}
    a = ax[0][0]
    for LD, pts in ((k, p) for k, p in curve.items() if k != "lund"):
        a.plot([p[0] for p in pts], [p[1] for p in pts], "-", color=colors[LD], label="TALWEN, L/D = %g" % LD)
        pub = [r for r in v.RAIMONDI_BOYD if r[0] == LD]
        a.plot([r[1] for r in pub], [r[2] for r in pub], "o", mfc="none", color=colors[LD],
               label="Raimondi & Boyd, L/D = %g" % LD)
    a.set_yscale("log")
    a.set_xlabel("eccentricity ratio ε")
    a.set_ylabel("Sommerfeld number S = 1/(2π·SO)")
    a.set_title("Full 360° bearing: load")
    a.legend(fontsize=8)
    a.grid(True, which="both", alpha=0.3)

    a = ax[0][1]
    for LD, pts in ((k, p) for k, p in curve.items() if k != "lund"):
        a.plot([p[0] for p in pts], [p[2] for p in pts], "-", color=colors[LD], label="TALWEN, L/D = %g" % LD)
        pub = [r for r in v.RAIMONDI_BOYD if r[0] == LD]
        a.plot([r[1] for r in pub], [r[3] for r in pub], "o", mfc="none", color=colors[LD],
               label="Raimondi & Boyd, L/D = %g" % LD)
    a.set_xlabel("eccentricity ratio ε")
    a.set_ylabel("attitude angle GAM − FI [deg]")
    a.set_title("Full 360° bearing: attitude angle")
    a.legend(fontsize=8)
    a.grid(True, alpha=0.3)

    a = ax[1][0]
    pub = [r for r in v.LUND_THOMSEN if r[0] == 0.5]
    names = ["Kxx", "Kxy", "Kyx", "Kyy", "Bxx", "Bxy", "Byy"]
    cols = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    for i, n in enumerate(names):
        a.plot([p[0] for p in curve["lund"]], [p[1][n] for p in curve["lund"]], "-", color=cols[i], label=n)
        a.plot([r[1] for r in pub], [r[4 + i] for r in pub], "o", mfc="none", color=cols[i])
    a.set_xscale("log")
    a.set_xticks([0.2, 0.3, 0.5, 1.0, 1.5])
    a.set_xticklabels(["0.2", "0.3", "0.5", "1", "1.5"])
    a.set_xlabel("Sommerfeld number S")
    a.set_ylabel("K = k·c/W,  B = b·c·ω/W")
    a.set_title("Two-groove bearing L/D = 0.5: lines TALWEN, circles Lund & Thomsen", fontsize=10)
    a.legend(fontsize=8, ncol=2)
    a.grid(True, which="both", alpha=0.3)

    a = ax[1][1]
    sp = list(range(len(grid)))
    for key, label in [("static", "S, (r/c)f, Qs"), ("pmax", "P/pmax"), ("K", "stiffness K"),
                       ("B", "damping B"), ("threshold", "stability threshold")]:
        a.plot(sp, [100 * g[key] for g in grid], "o-", label=label)
    a.set_yscale("log")
    a.set_xticks(sp)
    a.set_xticklabels(["%g° / NPZ %d" % (g["spacing"], g["NPZ"]) for g in grid])
    a.axhline(1.0, color="0.5", ls="--", lw=0.8)
    a.set_xlabel("grid: circumferential spacing / axial intervals of the half bush")
    a.set_ylabel("largest deviation from a 0.625° / NPZ 64 grid [%]")
    a.set_title("Grid convergence")
    a.legend(fontsize=8)
    a.grid(True, which="both", alpha=0.3)

    fig.tight_layout()
    fig.savefig(PNG, dpi=100)


# ---------------------------------------------------------------- document --

def write_doc(rows, grid):
    L = []
    add = L.append
    add("# Validation against published results")
    add("")
    add("Generated by `validation/refresh.py` (run `bash scripts/refresh-docs.sh`); the test "
        "`validation.published` (`validation/validate.py`, run by `bash scripts/test.sh`) checks every "
        "figure below against its tolerance. The data sets are written by `validation/talwen_cases.py` "
        "from the published cases (copies in `validation/cases/`) and run through the `talwen` executable "
        "(`talwen run NAME --json FILE`).")
    add("")
    add("How the cases are set up:")
    add("")
    add("- **Full 360° bearing** (Raimondi & Boyd, A solution for the finite journal bearing and its "
        "application to analysis and design, ASLE Transactions 1, 1958): one wedge from the thickest gap "
        "round to it again (journal centre at 0°, wedge 180° .. 540°), ambient pressure there (`PZW` = 0), "
        "no groove. `WZ` = 0 fixes the eccentricity; the program computes the load at that position. "
        "S = 1/(2π·`SO`); attitude angle = `GAM` − `FI`; (r/c)f = 1000·`GM`/(ω·c·W); the program's flow "
        "`QC` is the side leakage here (the smaller of inflow and side flow of the wedge), compared with "
        "Q/(rcNl)·Qs/Q of the tables; P/pmax = W/(L·D·`PMAX`).")
    add("- **Two-axial-groove bearing** (Lund & Thomsen, A calculation method and data for the dynamic "
        "coefficients of oil-lubricated journal bearings, ASME 1978): grooves of 20° at 0° and 180°, "
        "wedges 10°..170° and 190°..350°, load downwards (`ALFW` = 270) with `SOZ` = 1/(2π·S), "
        "equilibrium searched to `DOKW` = 1e-4. The coefficients are turned into Lund's frame (x along "
        "the load, y 90° ahead in the direction of rotation) and sign (k = −dF/dx): "
        "Kxx = −C22·c/W, Kxy = C21·c/W, Kyx = C12·c/W, Kyy = −C11·c/W, and the same for B with c·ω/W. "
        "The stability threshold is derived from the published coefficients for a rigid rotor whose "
        "weight is the bearing load: c·ω²/g = K0/γ² (see [reports.md](reports.md)), against the "
        "program's `OMOGR`².")
    add("- **Short-bearing limit** (Ocvirk closed forms, π film): the full 360° bearing at L/D = 0.05. "
        "The side flow of the π film is π(1+ε) − π(1−ε) = 2πε.")
    add("- **Long-bearing limit** (Sommerfeld/Gümbel closed form, π film): the full bearing at L/D = 8.")
    add("- **Hand-written data set** `validation/DAN/CHECK1.DAN`: a bearing unlike the bundled example "
        "(full film, horizontal load, oil law at 60 °C, D = 60 mm, L/D = 1, c = 45 µm, 4500 rpm, 20.6 kN), "
        "written from [data-set.md](data-set.md) alone for S = 0.121, where the tables give ε = 0.6.")
    add("")
    add("Grid of all cases: 2.5° circumferential spacing, `NPZ` = 16 (the grid the manual recommends), "
        "`TOL` = 1e-6. Tolerances are what the program reaches with a small margin, not targets; each "
        "figure passes when |computed − published| ≤ max(relative·|published|, absolute).")
    add("")
    npass = sum(r["ok"] for r in rows)
    add("**%d of %d figures within tolerance.**" % (npass, len(rows)))
    add("")
    add("![Validation](validation.png)")
    add("")
    group = None
    for r in rows:
        if r["group"] != group:
            group = r["group"]
            add("## %s" % group)
            add("")
            add("Source: %s." % r["source"])
            add("")
            add("| case | quantity | published | TALWEN | deviation | tolerance | |")
            add("|---|---|---|---|---|---|---|")
        dev, allowed = deviation_text(r)
        add("| %s | %s | %s | %s | %s | %s | %s |" % (
            r["case"], r["quantity"].replace("threshold c*w^2/g", "threshold c·ω²/g"),
            fmt(r["published"], r["quantity"]), fmt(r["computed"], r["quantity"]), dev, allowed,
            "ok" if r["ok"] else "**outside**"))
        if r is rows[-1] or rows[rows.index(r) + 1]["group"] != group:
            add("")
    add("## What the deviations mean")
    add("")
    add("- Full bearing: load, attitude, friction and side flow agree with the tables to about 1 % and "
        "0.5°; the grid changes them by less than 0.2 %, so the remaining differences at L/D = 1, "
        "ε = 0.4 (S −1.4 %, attitude −0.5°) belong to the tables. The peak-pressure ratio at ε = 0.8 "
        "stays 2 to 2.5 % above the tables on every grid (the program's `PMAX` is the largest grid value; "
        "a finer grid does not raise it further).")
    add("- Two-groove bearing: ε within 0.001, attitude within 0.12°, coefficients mostly within 1 to 2 %; "
        "the damping terms Bxy, Byy at the heavily loaded points come out 2 to 3 % above the published "
        "values on every grid, and Kyx, a small difference of large terms, differs by up to 0.03.")
    add("- Short bearing: at L/D = 0.05 the finite bearing is within 1 % of Ocvirk's load and "
        "coefficients; it approaches them from above in S (below in load) as L/D falls (at ε = 0.5: "
        "+5.6 % at L/D = 0.25, +1.0 % at 0.1, +0.2 % at 0.05).")
    add("- Long bearing: the program applies the Reynolds (film-rupture) condition, the closed form the "
        "π-film (Gümbel) condition, so they do not meet at large L/D: at L/D = 8 the program carries "
        "10 to 15 % more load, and its attitude angle is 8 to 15° smaller. The tolerance of 15 % states "
        "this difference; it is not a discretisation error.")
    add("")
    add("## Grid convergence")
    add("")
    add("Largest deviation from the results on a 0.625° / `NPZ` = 64 grid, over the full bearing at "
        "L/D = 1, ε = 0.8 and L/D = 0.5, ε = 0.6 (static results) and the two-groove bearing at "
        "L/D = 0.5, S = 0.244 and L/D = 1, S = 0.108 and 0.991 (coefficients as a fraction of the largest "
        "stiffness or damping term, threshold relative):")
    add("")
    add("| spacing | `NPZ` | S, (r/c)f, Qs | attitude | P/pmax | stiffness | damping | threshold |")
    add("|---|---|---|---|---|---|---|---|")
    for g in grid:
        add("| %g° | %d | %.2f %% | %.3f° | %.2f %% | %.2f %% | %.2f %% | %.2f %% |" % (
            g["spacing"], g["NPZ"], 100 * g["static"], g["attitude"], 100 * g["pmax"], 100 * g["K"],
            100 * g["B"], 100 * g["threshold"]))
    add("")
    add("The static results need only the 5° / `NPZ` = 8 grid for 1 %. The 2.5° / `NPZ` = 16 grid "
        "(`NPFI` = wedge span / 2.5°, even), which the manual recommends, gives the coefficients to about "
        "0.3 % of their largest term (a small term such as Kyx can still differ by a few per cent of "
        "itself). The stability threshold converges slowly: it moves by about 2 % between the "
        "recommended grid and the finest one and still by 0.5 to 1 % per halving of the spacing, so "
        "read it to about 2 %.")
    add("")
    # The tilting-pad bearings: kept by hand until a command computes them.
    with open(os.path.join(ROOT, "validation", "tilting_pads.md")) as f:
        add(f.read().rstrip("\n"))
        add("")
    with open(DOC, "w") as f:
        f.write("\n".join(L))


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "src", "talwen"))
    rows = v.compute(exe, os.path.join(CASES))
    grid = grid_study(exe)
    write_doc(rows, grid)
    plot(rows, curves(exe), grid)
    print("wrote", os.path.relpath(DOC, ROOT), "and", os.path.relpath(PNG, ROOT))
    for g in grid:
        print(g)


if __name__ == "__main__":
    main()
