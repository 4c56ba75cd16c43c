"""compute() against the reports of the reference data sets, to the digits
they print, and against the command line's JSON bit for bit."""

import json
import re

import numpy as np
import pytest

import talwen
from conftest import (ABORTED, COMPLETED, assert_printed, put_data_set, reference_path, reference_text,
                      run_cli)


def numbers_after(label, text):
    return re.findall(re.escape(label) + r"\s*(\S+?)(?=\s|\[|$)", text)


@pytest.fixture(scope="module", params=COMPLETED)
def reference(request):
    name = request.param
    return name, talwen.compute(talwen.read_data_set(reference_path(name)))


def test_static_characteristics(reference):
    name, op = reference
    assert op.status == "completed" and op.completed and op.reason is None
    lines = [l.split() for l in reference_text(name, ".CHA").splitlines()]
    eps, gam, fi, gm, qc, pmax, hmin = lines[6]
    wx, wy, soz, so = lines[11]
    for value, text, what in [(op.eps, eps, "eps"), (op.gam, gam, "gam"), (op.fi, fi, "fi"),
                              (op.power_loss / 1000, gm, "power loss [kW]"), (op.oil_flow, qc, "oil flow"),
                              (op.pmax, pmax, "pmax"), (op.hmin, hmin, "hmin"),
                              (op.film_force[0], wx, "WX"), (op.film_force[1], wy, "WY"),
                              (op.SOZ, soz, "SOZ"), (op.SO, so, "SO")]:
        assert_printed(value, text, f"{name} {what}")


def test_coefficients(reference):
    name, op = reference
    printed = reference_text(name, ".WSP").splitlines()[6].split()
    K, C = op.stiffness, op.damping
    values = [K[0, 0], K[1, 0], K[0, 1], K[1, 1], C[0, 0], C[1, 0], C[0, 1], C[1, 1]]
    for value, text, what in zip(values, printed, ["C11", "C21", "C12", "C22", "D11", "D21", "D12", "D22"]):
        assert_printed(value, text, f"{name} {what}")


def test_rotordynamic_sign_negates_the_coefficients(reference):
    name, op = reference
    rotor = talwen.compute(talwen.read_data_set(reference_path(name)), sign="rotordynamic")
    assert rotor.sign == "rotordynamic"
    assert np.array_equal(rotor.stiffness, -op.stiffness) and np.array_equal(rotor.damping, -op.damping)


def test_stability_and_orbits(reference):
    name, op = reference
    dyn = reference_text(name, ".DYN")
    assert_printed(op.OMOGR, numbers_after("OMOGR=", dyn)[0], "OMOGR")
    assert_printed(op.omega_limit, numbers_after("OMEGAGR=", dyn)[0], "OMEGAGR")
    assert op.root_code == int(numbers_after("IER=", dyn)[0])
    u = re.search(r"WAR\.TLUM\. U/OMEGA (.*)", dyn).group(1).split()
    v = re.search(r"CZEST\.    V/OMEGA (.*)", dyn).group(1).split()
    roots = list(op.roots) + [0j] * (6 - len(op.roots))
    for k, root in enumerate(roots):
        assert_printed(root.real, u[k], f"{name} root {k + 1} real")
        assert_printed(root.imag, v[k], f"{name} root {k + 1} imaginary")
    orbits = [op.journal_orbit] + ([op.rotor_orbit] if op.rotor_orbit is not None else [])
    assert len(numbers_after("AEL=", dyn)) == len(orbits)
    for index, orbit in enumerate(orbits):
        for key in ["AEL", "BEL", "GEL", "CEL", "XA", "YA", "A", "B", "C", "D", "FITALO", "FITAL1O", "TALM",
                    "FIX", "FIY"]:
            assert_printed(getattr(orbit, key), numbers_after(f" {key}=", dyn)[index], f"{name} {key}")


def test_pressure_fields_print_as_the_pressure_report(reference):
    name, op = reference
    blocks = re.split(r"KLIN SMARNY NR \d", reference_text(name, ".CIS"))[1:]
    assert len(blocks) == len(op.wedges)
    for number, (wedge, block) in enumerate(zip(op.wedges, blocks), start=1):
        assert wedge.number == number
        tokens = block.split("BRZEG PANWI", 1)[1].split()
        lines, axial = wedge.pressure.shape
        assert wedge.film.shape == wedge.pressure.shape and wedge.angle.shape == (lines,)
        assert wedge.z.shape == (axial,) and wedge.z[0] == 0
        assert len(tokens) == lines * (axial + 1)
        for m in range(lines):
            row = tokens[m * (axial + 1):(m + 1) * (axial + 1)]
            assert_printed(wedge.angle[m], row[0], f"{name} wedge {number} angle {m}")
            for j in range(axial):
                assert_printed(wedge.pressure[m, j], row[j + 1], f"{name} wedge {number} p[{m},{j}]")
        assert wedge.angle[0] == pytest.approx(wedge.start) and wedge.angle[-1] == pytest.approx(wedge.end)
        # the film is one value per line, the same on every axial line
        assert np.all(wedge.film == wedge.film[:, :1]) and np.all(wedge.film > 0)


def test_log_lines_are_the_console_lines_of_the_run(reference):
    name, op = reference
    console = (reference_path(name).parent / "console.txt").read_text()
    assert console.endswith("\n".join(op.console) + "\n")
    assert op.evaluations == sum("ISO=" in line for line in op.console)


def test_attitude_angle_is_from_the_load_line_to_the_journal_centre(reference):
    name, op = reference
    ds = talwen.read_data_set(reference_path(name))
    assert op.load_direction == ds.ALFW and op.load == ds.WZ
    turned = (op.gam - ds.ALFW) % 360
    assert -180 < op.attitude <= 180 and (op.attitude - turned) % 360 == pytest.approx(0, abs=1e-9)
    if all(x == 0 for x in ds.XSW + ds.YSW):
        # a plain bore: the journal centre lies downstream of the load line
        # in the sense of rotation, by less than a right angle
        assert 0 < op.attitude < 90


@pytest.mark.parametrize("name", COMPLETED)
def test_results_equal_the_command_line_json_bit_for_bit(name, exe, tmp_path):
    put_data_set(tmp_path, name, reference_path(name))
    run = run_cli(exe, tmp_path, name, "run", "--json", "out.json")
    assert run.returncode == 0, run.stderr
    document = json.loads((tmp_path / "out.json").read_text())
    op = talwen.compute(talwen.read_data_set(reference_path(name)))
    si = document["si"]
    assert [op.eps, op.gam, op.fi, op.pmax, op.hmin, op.oil_flow, op.SOZ, op.SO] == [
        si["EPS"], si["GAM_deg"], si["FI_deg"], si["PMAX_Pa"], si["HMIN_m"], si["QC_m3_s"], si["SOZ"], si["SO"]]
    assert op.power_loss == si["GM_kW"] * 1000.0
    assert list(op.film_force) == [si["WX_N"], si["WY_N"]]
    K, C = op.stiffness, op.damping
    assert [K[0, 0], K[1, 0], K[0, 1], K[1, 1]] == [si["C11_N_m"], si["C21_N_m"], si["C12_N_m"], si["C22_N_m"]]
    assert [C[0, 0], C[1, 0], C[0, 1], C[1, 1]] == [si["D11_Ns_m"], si["D21_Ns_m"], si["D12_Ns_m"], si["D22_Ns_m"]]
    assert op.omega_limit == document["dynamics"]["OMEGAGR_rad_s"]
    for wedge, expected in zip(op.wedges, document["wedges"], strict=True):
        assert np.array_equal(wedge.pressure, np.array(expected["pressure_Pa"]))
        assert np.array_equal(wedge.film[:, 0], np.array(expected["film_m"]))
        assert np.array_equal(wedge.z, np.array(expected["z_m"]))


@pytest.mark.parametrize("name", ABORTED)
def test_an_aborted_calculation_returns_its_reason(name):
    op = talwen.compute(talwen.read_data_set(reference_path(name)))
    assert op.status == "aborted" and not op.completed
    assert op.reason and "completed" not in op.reason
    assert np.isnan(op.eps) and np.isnan(op.hmin) and op.stiffness is None and op.wedges == []
    console = (reference_path(name).parent / "console.txt").read_text()
    assert console.endswith("\n".join(op.console) + "\n")
