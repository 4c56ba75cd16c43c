"""Threads, sweeps and local studies give the results of single calculations
bit for bit; refused and aborted points keep their reasons."""

from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import talwen
from conftest import COMPLETED, reference_path

SCALARS = ["eps", "gam", "attitude", "fi", "power_loss", "oil_flow", "pmax", "hmin", "SO", "omega_limit",
           "OMOGR", "stability_margin"]


def same_point(a, b):
    assert a.status == b.status and a.reason == b.reason and a.console == b.console
    for key in SCALARS:
        assert np.array_equal(getattr(a, key), getattr(b, key), equal_nan=True), key
    if a.completed:
        for key in ["stiffness", "damping", "roots", "film_force"]:
            assert np.array_equal(getattr(a, key), getattr(b, key)), key
        for wa, wb in zip(a.wedges, b.wedges, strict=True):
            assert np.array_equal(wa.pressure, wb.pressure) and np.array_equal(wa.film, wb.film)


def test_threads_give_the_results_of_one_thread():
    data = [talwen.read_data_set(reference_path(n)) for n in COMPLETED]
    jobs = [ds.replace(OBR=speed) for ds in data for speed in (1500.0, 3000.0, 4500.0)]
    alone = [talwen.compute(ds) for ds in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(talwen.compute, jobs * 2))
    for a, b in zip(alone * 2, together):
        same_point(a, b)


@pytest.fixture(scope="module")
def ds():
    return talwen.read_data_set(reference_path("CYL2G001"))


def test_sweep_is_the_cartesian_product_of_single_calculations(ds):
    speeds, clearances = [1000.0, 2500.0, 0.0], [8e-5, 1e-4]
    table = talwen.sweep(ds, OBR=speeds, CR=clearances, sign="rotordynamic")
    assert table.dtype.names[:2] == ("OBR", "CR") and len(table) == 6
    assert table.dtype.names[2:-2] == talwen.POINT_FIELDS
    for row, (speed, clearance) in zip(table, [(s, c) for s in speeds for c in clearances]):
        assert (row["OBR"], row["CR"]) == (speed, clearance)
        if speed == 0:
            # refused like a data set, with the checks' reason
            assert not row["completed"] and row["status"].startswith("refused: record B item 1 (OBR)")
            assert np.isnan(row["eps"])
            continue
        op = talwen.compute(ds.replace(OBR=speed, CR=clearance), sign="rotordynamic")
        assert row["completed"] and row["status"] == "completed"
        for key in SCALARS:
            assert np.array_equal(row[key], getattr(op, key), equal_nan=True), key
        assert [row["kxx"], row["kxy"], row["kyx"], row["kyy"]] == list(op.stiffness.ravel())
        assert [row["cxx"], row["cxy"], row["cyx"], row["cyy"]] == list(op.damping.ravel())
        assert row["omega"] == op.omega and (row["force_x"], row["force_y"]) == tuple(op.film_force)


def test_coefficients_are_named_k_and_c_and_the_former_names_still_read(ds):
    # stiffness k.., damping c.. as in coefficient_table; "C11" was damping
    # here while the .WSP report calls the stiffness C11
    table = talwen.sweep(ds, OBR=[3000.0])
    records = talwen.study(ds, [{"OBR": 3000.0}])
    op = talwen.compute(ds.replace(OBR=3000.0))
    assert table["kxx"][0] == op.stiffness[0, 0] and table["cyx"][0] == op.damping[1, 0]
    for old, new in talwen.results.LEGACY_FIELDS.items():
        with pytest.warns(FutureWarning, match=f"'{old}' of a sweep or study is now '{new}'"):
            assert np.array_equal(table[old], table[new])
        with pytest.warns(FutureWarning):
            assert records[0][old] == records[0][new]
    with pytest.raises(KeyError):
        records[0]["K33"]


def test_sweep_over_a_wedge_item_and_an_integer_item(ds):
    table = talwen.sweep(ds, jobs=2, **{"FIPW(2)": [185.0, 195.0]}, NPZ=[8, 12])
    for row in table:
        op = talwen.compute(ds.replace(**{"FIPW(2)": row["FIPW(2)"]}, NPZ=int(row["NPZ"])))
        assert row["eps"] == op.eps and row["hmin"] == op.hmin
    with pytest.raises(ValueError, match="not an integer"):
        talwen.sweep(ds, NPZ=[8.5])
    with pytest.raises(ValueError, match="no such data-set item"):
        talwen.sweep(ds, SPEED=[1.0])


def test_an_aborted_point_keeps_its_reason(ds):
    table = talwen.sweep(ds, IMAX=[2, 3000])  # two sweeps cannot converge
    assert table["status"][0].startswith("aborted: ") and not table["completed"][0]
    assert table["completed"][1]


def test_local_study_equals_the_sweep(ds):
    samples = [{"OBR": s, "CR": c} for s in (1000.0, 2000.0) for c in (8e-5, 1e-4)]
    records = talwen.study(ds, samples, jobs=3)
    table = talwen.sweep(ds, OBR=[1000.0, 2000.0], CR=[8e-5, 1e-4])
    for record, row, sample in zip(records, table, samples, strict=True):
        assert record["items"] == sample and record["status"] == row["status"]
        for key in talwen.POINT_FIELDS:
            assert np.array_equal(record[key], row[key], equal_nan=True)
