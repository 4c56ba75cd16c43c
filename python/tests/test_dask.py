"""A study on a Dask LocalCluster of two worker processes gives the in-process
results bit for bit."""

import pickle

import numpy as np
import pytest

import talwen
from conftest import reference_path

distributed = pytest.importorskip("distributed")


def samples(count):
    rng = np.random.default_rng(7)
    return [{"CR": float(rng.normal(1e-4, 4e-6)),
             "ETA": float(rng.uniform(0.015, 0.025)),
             "OBR": float(rng.normal(3000.0, 100.0)),
             "FIPW(2)": float(rng.uniform(185.0, 195.0))} for _ in range(count)]


def same_records(a, b):
    assert len(a) == len(b)
    for x, y in zip(a, b):
        assert x["items"] == y["items"] and x["status"] == y["status"] and x["completed"] == y["completed"]
        for key in talwen.POINT_FIELDS:
            # bit for bit, NaN included
            assert np.float64(x[key]).tobytes() == np.float64(y[key]).tobytes(), key


def test_a_study_on_two_worker_processes_equals_the_in_process_study():
    ds = talwen.read_data_set(reference_path("CYL2G001")).replace(NPFI=[24, 24], NPZ=8)
    todo = samples(300) + [{"OBR": 0.0}]  # a refused point travels too
    local = talwen.study(ds, todo)
    assert sum(r["completed"] for r in local) >= 290
    assert local[-1]["status"].startswith("refused: record B item 1 (OBR)")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster) as client:
        remote = talwen.study(ds, todo, client=client)
        pids = set(client.run(lambda: __import__("os").getpid()).values())
    assert len(pids) == 2
    same_records(local, remote)


def test_the_data_set_pickles_with_its_items_and_label():
    ds = talwen.read_data_set(reference_path("FOUR4W01"))
    state = ds.__getstate__()
    assert state == {"items": ds.to_dict(), "label": ds.label}
    again = pickle.loads(pickle.dumps(ds.replace(**{"NPFI(3)": 16})))
    assert again.NPFI[2] == 16 and again.label == ds.label
