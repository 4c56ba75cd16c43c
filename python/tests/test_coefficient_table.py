"""coefficient_table(ds, speeds, thermal=None, frame="rotor"): the eight
coefficients over speed for a rotor program, and sweep/study with thermal=.
At the data set's own temperature they are the figures of the classic .WSP
report (negated in the rotor frame); with thermal= every speed is the point
`talwen thermal` finds for the data set at that speed, bit for bit."""

import json
import re

import numpy as np
import pytest

import talwen
from conftest import COMPLETED, assert_printed, reference_path, reference_text, run_cli

KEYS = ["speed_rpm", "frequency_rad_s", "kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy", "status"]
# the .WSP order C11 C21 C12 C22 D11 D21 D12 D22 as keys of the table
WSP_KEYS = ["kxx", "kyx", "kxy", "kyy", "cxx", "cyx", "cxy", "cyy"]
OIL = {"inlet": 40.0, "oil": "VG46"}


def wsp_figures(name):
    lines = [l for l in reference_text(name, ".WSP").splitlines() if re.search(r"E[+-]\d", l)]
    return lines[-1].split()


@pytest.mark.parametrize("name", COMPLETED)
def test_the_classic_figures_at_the_data_sets_own_temperature(name):
    ds = talwen.read_data_set(reference_path(name))
    figures = wsp_figures(name)
    assert len(figures) == 8
    for frame, sign in (("rotor", -1.0), ("film", 1.0)):
        table = talwen.coefficient_table(ds, [ds.OBR], frame=frame)
        assert list(table) == KEYS
        assert all(isinstance(v, np.ndarray) and v.shape == (1,) for v in table.values())
        assert table["speed_rpm"][0] == ds.OBR
        assert table["frequency_rad_s"][0] == pytest.approx(np.pi * ds.OBR / 30, rel=1e-15)
        for key, text in zip(WSP_KEYS, figures):
            assert_printed(sign * table[key][0], text, f"{name} {frame} {key}")


def test_frames_keys_and_a_speed_that_fails():
    ds = talwen.read_data_set(reference_path("CYL2G001"))
    rotor = talwen.coefficient_table(ds, np.array([1000.0, 2000.0]))
    film = talwen.coefficient_table(ds, [1000.0, 2000.0], frame="film")
    for key in KEYS[2:-1]:
        np.testing.assert_array_equal(rotor[key], -film[key])
    assert (rotor["kxx"] > 0).all() and (rotor["kyy"] > 0).all()
    with pytest.warns(talwen.TalwenWarning, match="no coefficients at 0 rpm"):
        t = talwen.coefficient_table(ds, [0.0, 2000.0])
    assert np.isnan(t["kxx"][0]) and t["kxx"][1] == rotor["kxx"][1]
    assert list(t["status"]) == ["refused: record B item 1 (OBR) = 0: must be greater than 0", "completed"]
    with pytest.raises(ValueError, match="frame"):
        talwen.coefficient_table(ds, [1000.0], frame="lund")


def test_the_command_line_writes_the_same_table_a_speed_that_fails_a_row_in_both(exe, tmp_path):
    """`sweep --speed ... --coefficients` and coefficient_table: the same
    columns, one row per speed, the status of each, the same numbers."""
    put = tmp_path / "DAN"
    put.mkdir()
    (put / "CYL2G001.DAN").write_text(reference_text("CYL2G001", ".DAN"))
    r = run_cli(exe, tmp_path, "CYL2G001", "sweep", "--speed", "0:3000:1500", "--coefficients", "k.csv")
    assert r.returncode == 0, r.stderr
    lines = [l for l in (tmp_path / "k.csv").read_text().splitlines() if not l.startswith("# ")]
    header, rows = lines[0].split(","), [l.split(",", len(KEYS) - 1) for l in lines[1:]]
    ds = talwen.read_data_set(reference_path("CYL2G001"))
    with pytest.warns(talwen.TalwenWarning, match="no coefficients at 0 rpm"):
        table = talwen.coefficient_table(ds, [0.0, 1500.0, 3000.0])
    assert header == list(table) == KEYS
    assert len(rows) == 3
    for i, row in enumerate(rows):
        assert row[-1] == table["status"][i]
        for key, cell in zip(KEYS[:-1], row):
            value = table[key][i]
            assert (cell == "" and np.isnan(value)) or float(cell) == value, (i, key, cell, value)
    assert table["status"][0].startswith("refused: ") and list(table["status"][1:]) == ["completed"] * 2


@pytest.fixture(scope="module")
def example():
    return talwen.read_data_set(reference_path("CYL2G001"))


def edited_documents(exe, tmp_path, ds, speeds):
    """`talwen thermal --json` on the data set with OBR = each speed."""
    docs = []
    for speed in speeds:
        work = tmp_path / f"n{speed:g}"
        (work / "DAN").mkdir(parents=True)
        ds.replace(OBR=speed).write(work / "DAN" / "EDITED.DAN")
        r = run_cli(exe, work, "EDITED", "thermal", "--inlet", "40", "--oil", "VG46", "--json", "-")
        assert r.returncode == 0, r.stderr
        docs.append(json.loads(r.stdout))
    return docs


def test_thermal_rows_are_the_thermal_command_at_each_speed(exe, tmp_path, example):
    speeds = [1000.0, 2500.0, 4000.0]
    docs = edited_documents(exe, tmp_path, example, speeds)
    table = talwen.coefficient_table(example, speeds, thermal=talwen.Thermal(**OIL))
    for i, doc in enumerate(docs):
        si = doc["si"]
        for key, column in zip(WSP_KEYS, ["C11_N_m", "C21_N_m", "C12_N_m", "C22_N_m",
                                          "D11_Ns_m", "D21_Ns_m", "D12_Ns_m", "D22_Ns_m"]):
            assert table[key][i] == -si[column], (speeds[i], key)

    # sweep and study with thermal=: the same points, bit for bit
    swept = talwen.sweep(example, OBR=speeds, thermal=OIL)
    studied = talwen.study(example, [{"OBR": s} for s in speeds], thermal=talwen.Thermal(**OIL))
    for i, doc in enumerate(docs):
        th, si = doc["thermal"], doc["si"]
        for row in (swept[i], studied[i]):
            assert row["effective"] == th["effective_C"] and row["outlet"] == th["outlet_C"]
            assert row["viscosity"] == th["viscosity_Pa_s"] and row["density"] == th["density_kg_m3"]
            assert row["iterations"] == th["iterations"]
            assert row["eps"] == si["EPS"] and row["hmin"] == si["HMIN_m"] and row["pmax"] == si["PMAX_Pa"]
            assert row["kxy"] == si["C12_N_m"] and row["cyx"] == si["D21_Ns_m"]
            assert row["verdict"] == doc["verdict"] and row["status"] == "completed"
            assert np.isnan(row["start_from_neighbour"])


def test_thermal_settings_are_refused_as_the_command_refuses_them(example):
    with pytest.raises(ValueError, match="TEMP"):
        talwen.sweep(example, TEMP=[40.0], thermal=OIL)
    with pytest.raises(ValueError, match="raimondi-boyd"):
        talwen.coefficient_table(example, [1000.0], thermal=dict(OIL, heat_balance="outflow", carry_over=0.5))
    with pytest.raises(ValueError, match="unknown thermal setting"):
        talwen.study(example, [{"OBR": 1000.0}], thermal={"inlet": 40.0, "oul": "VG46"})
