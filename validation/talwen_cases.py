"""Data sets for published journal-bearing results, run through the talwen executable.

Standard library only: the validation test (validate.py) imports this module.

Conventions of the program used here (see docs/data-set.md):
- angles are measured from the bearing's x axis, positive in the direction of
  rotation (the journal surface moves towards increasing angle);
- GAM is the angle of the journal centre, the film is thinnest there;
- ALFW and FI are the directions of the load (FI: the load the film carries);
- the attitude angle is GAM - FI (the journal centre lies that far ahead of
  the load line in the direction of rotation);
- the coefficients C11..D22 of the .WSP report are derivatives of the film
  force on the journal in the x, y frame of the bearing: Cij = dWi/dxj.
"""

import json
import math
import os
import subprocess
import tempfile

HEADING = [
    "TALWEN validation case: {title}",
    "written by validation/talwen_cases.py",
    "units: N, deg, C, Pa s, rpm, m, Pa, kg/m3",
    "", "", "", "", "", "", "",
]


def data_set(title, *, WZ, ALFW, EPS, GAM, OBR, D, L, CR, wedges, ETA=0.02, TEMP=50.0, ILEP=0,
             BR=None, NPZ=12, TOL=1e-6, IMAX=20000, DOKW=1e-4, ISOM=3000, DXY0=0.05,
             PZW=0.0, RO=870.0, KPAR=1.0, HGRW=None, RA=0.0, RB=0.1, KOM=1.0, KLA=1.0,
             FIO=0.0, RG=1.0, MI=0.0):
    """Text of a data set. `wedges` is a list of (start deg, end deg, XSW, YSW, NPFI)."""
    if BR is None:
        BR = 0.5 * L
    if HGRW is None:
        HGRW = 1e-3 * CR
    head = [line.format(title=title) for line in HEADING]
    lines = head + [
        "{} {} {} {} {} {} {}".format(WZ, ALFW, EPS, GAM, TEMP, ETA, ILEP),
        "   OBR[rpm] D[m] L[m] BR[m] CR[m] LKL", "",
        "{} {} {} {} {} {}".format(OBR, D, L, BR, CR, len(wedges)),
        "   FIPW FIKW [deg] of each wedge", "",
        " ".join("{} {}".format(w[0], w[1]) for w in wedges),
        "   XSW YSW [CR] of each wedge", "",
        " ".join("{} {}".format(w[2], w[3]) for w in wedges),
        "   NPFI of each wedge", "",
        " ".join(str(w[4]) for w in wedges),
        "   NPZ TOL IMAX DOKW ISOM DXY0 IDRUK", "",
        "{} {} {} {} {} {} 0".format(NPZ, TOL, IMAX, DOKW, ISOM, DXY0),
        "   PZW[Pa] RO[kg/m3] KPAR HGRW[m]", "",
        "{} {} {} {}".format(PZW, RO, KPAR, HGRW),
        "", "   rotor and excitation", "", "",
        "   RA RB KOM KLA FIO[deg] RG MI",
        "{} {} {} {} {} {} {}".format(RA, RB, KOM, KLA, FIO, RG, MI),
    ]
    return "\n".join(lines) + "\n"


def run(exe, name, text, keep_dir=None, thermal=None):
    """Runs one data set; returns the JSON document of the run (status 'completed' or the reason).
    `name` has eight characters (the program fills shorter names with blanks). With `thermal`
    (a list of options of `talwen thermal`) the document is that of `talwen thermal`."""
    if len(name) != 8:
        raise ValueError("data-set names here have eight characters: " + name)
    with tempfile.TemporaryDirectory(prefix="talwen-validation-") as work:
        os.mkdir(os.path.join(work, "DAN"))
        os.mkdir(os.path.join(work, "WYN"))
        with open(os.path.join(work, "DAN", name + ".DAN"), "w") as f:
            f.write(text)
        if keep_dir:
            os.makedirs(keep_dir, exist_ok=True)
            with open(os.path.join(keep_dir, name + ".DAN"), "w") as f:
                f.write(text)
        out = os.path.join(work, "run.json")
        command = [exe, "run", "-C", work, "-j", "1", "--json", out, name]
        if thermal is not None:
            command = [exe, "thermal", "-C", work, "--json", out, name] + list(thermal)
        proc = subprocess.run(command,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if not os.path.exists(out):
            raise RuntimeError("{}: talwen exited {}: {}".format(name, proc.returncode, proc.stderr.strip()))
        with open(out) as f:
            doc = json.load(f)
    if doc.get("status") != "completed":
        raise RuntimeError("{}: {}".format(name, doc.get("status")))
    return doc


# ------------------------------------------------------------ quantities --

def sommerfeld(doc):
    """S = (R/c)^2 mu N / P with P = W/(L D), N in rev/s, W the load the film carries."""
    return 1.0 / (2.0 * math.pi * doc["dimensionless"]["SO"])


def attitude_deg(doc):
    """Angle from the load line to the line of centres, in the direction of rotation."""
    si = doc["si"]
    return (si["GAM_deg"] - si["FI_deg"]) % 360.0


def carried_load(doc):
    return doc["dimensionless"]["SO"] * doc["derived"]["F0_N"]


def friction_number(doc):
    """(r/c) f with f = friction force / load = power / (omega R W)."""
    d, inp = doc["derived"], doc["input"]
    return doc["si"]["GM_kW"] * 1000.0 / (d["OMEGA_rad_s"] * inp["CR_m"] * carried_load(doc))


def flow_number(doc):
    """QC / (R c N L), N in rev/s."""
    inp = doc["input"]
    N = inp["OBR_rpm"] / 60.0
    return doc["si"]["QC_m3_s"] / (0.5 * inp["D_m"] * inp["CR_m"] * N * inp["L_m"])


def inflow_number(doc):
    """Q / (R c N L): the oil entering the film, N in rev/s (`talwen thermal` document)."""
    inp = doc["input"]
    N = inp["OBR_rpm"] / 60.0
    return doc["thermal"]["inflow_m3_s"] / (0.5 * inp["D_m"] * inp["CR_m"] * N * inp["L_m"])


def rise_number(doc):
    """rho c dT / P of the heat balance of `talwen thermal`: dT the rise from inlet to outlet,
    P = W / (L D) the specific load of the load the film carries."""
    inp, th = doc["input"], doc["thermal"]
    rho_c = th["density_kg_m3"] * th["lubricant"]["heat_capacity_J_kgK"]
    P = carried_load(doc) / (inp["L_m"] * inp["D_m"])
    return rho_c * (th["outlet_C"] - th["inlet_C"]) / P


def load_over_pmax(doc):
    inp = doc["input"]
    return carried_load(doc) / (inp["L_m"] * inp["D_m"]) / doc["si"]["PMAX_Pa"]


def lund_coefficients(doc, load_deg):
    """Stiffness K = k c / W and damping B = b c omega / W in the frame x along the load,
    y 90 deg ahead in the direction of rotation, with k = -dF/dx (restoring film positive).
    Returns dict Kxx.. Byy."""
    si, inp, d = doc["si"], doc["input"], doc["derived"]
    W = carried_load(doc)
    c, w = inp["CR_m"], d["OMEGA_rad_s"]
    C = [[si["C11_N_m"], si["C12_N_m"]], [si["C21_N_m"], si["C22_N_m"]]]
    B = [[si["D11_Ns_m"], si["D12_Ns_m"]], [si["D21_Ns_m"], si["D22_Ns_m"]]]
    a = math.radians(load_deg)
    T = [[math.cos(a), math.sin(a)], [-math.sin(a), math.cos(a)]]  # rows: load axis, 90 deg ahead

    def rotate(M):
        return [[sum(T[i][k] * M[k][l] * T[j][l] for k in range(2) for l in range(2)) for j in range(2)]
                for i in range(2)]

    Kr, Br = rotate(C), rotate(B)
    out = {}
    for i, ni in enumerate("xy"):
        for j, nj in enumerate("xy"):
            out["K" + ni + nj] = -Kr[i][j] * c / W
            out["B" + ni + nj] = -Br[i][j] * c * w / W
    return out


def threshold_from_coefficients(K, B):
    """Rigid symmetric rotor on the film: the threshold c*omega^2/g of a rotor whose
    weight is the bearing load (the program's OMOGR^2), from K, B in the load frame.
    Returns (K0 / gamma^2, gamma) or (inf, nan) when the film has no instability."""
    Kxx, Kxy, Kyx, Kyy = K["Kxx"], K["Kxy"], K["Kyx"], K["Kyy"]
    Bxx, Bxy, Byx, Byy = B["Bxx"], B["Bxy"], B["Byx"], B["Byy"]
    K0 = (Kxx * Byy + Kyy * Bxx - Kxy * Byx - Kyx * Bxy) / (Bxx + Byy)
    g2 = ((K0 - Kxx) * (K0 - Kyy) - Kxy * Kyx) / (Bxx * Byy - Bxy * Byx)
    if g2 <= 0:
        return math.inf, math.nan
    return K0 / g2, math.sqrt(g2)


# ------------------------------------------------------ closed-form limits --

def ocvirk(eps):
    """Short-bearing (pi film) solution: S (L/D)^2, attitude [deg], Q/(rcNl), and K, B."""
    e2 = eps * eps
    s = math.sqrt(1 - e2)
    pi2 = math.pi ** 2
    h0 = (pi2 * (1 - e2) + 16 * e2) ** -1.5
    f = eps * math.sqrt(16 * e2 + pi2 * (1 - e2)) / (1 - e2) ** 2
    coeffs = {
        "Kxx": 4 * h0 * (pi2 * (1 + 2 * e2) + 32 * e2 * (1 + e2) / (1 - e2)),
        "Kxy": math.pi * h0 * (pi2 * (1 - e2) * (1 + 2 * e2) + 32 * e2 * (1 + e2)) / (eps * s),
        "Kyx": -math.pi * h0 * (pi2 * (1 - e2) ** 2 - 16 * e2 * e2) / (eps * s),
        "Kyy": 4 * h0 * (pi2 * (2 - e2) + 16 * e2),
        "Bxx": 2 * math.pi * h0 * (pi2 * (1 - e2) ** 2 + 48 * e2) / (eps * s),
        "Bxy": 8 * h0 * (pi2 * (1 + 2 * e2) - 16 * e2),
        "Byy": 2 * math.pi * h0 * s * (pi2 * (1 + 2 * e2) - 16 * e2) / eps,
    }
    coeffs["Byx"] = coeffs["Bxy"]
    return {"S_LD2": 1 / (math.pi * f), "attitude": math.degrees(math.atan(math.pi * s / (4 * eps))),
            "Q": math.pi * (1 + eps), "coefficients": coeffs}


def long_bearing(eps):
    """Infinitely long bearing, pi film (Gumbel condition): S and attitude [deg]."""
    e2 = eps * eps
    S = (2 + e2) * (1 - e2) / (6 * math.pi * eps * math.sqrt(math.pi ** 2 * (1 - e2) + 4 * e2))
    return {"S": S, "attitude": math.degrees(math.atan(math.pi * math.sqrt(1 - e2) / (2 * eps)))}
