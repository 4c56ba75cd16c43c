"""A study on a Dask LocalCluster of two worker processes gives the in-process
results bit for bit."""

import math
import re
import os
import pickle
import signal
import time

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


# ------------------------------------------------------- frozen workers --

def heavy_samples(count):
    rng = np.random.default_rng(11)
    return [{"CR": float(rng.normal(1e-4, 4e-6)), "OBR": float(rng.normal(3000.0, 100.0))} for _ in range(count)]


@pytest.fixture(scope="module")
def two_workers():
    """A LocalCluster of two single-threaded worker processes and their pids."""
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=50) as cluster, distributed.Client(cluster) as client:
        pids = client.run(lambda: __import__("os").getpid())
        yield client, pids


class Stopped:
    """SIGSTOP to a worker process `after` seconds, SIGCONT on leaving."""

    def __init__(self, pids, after):
        self.pids, self.after = list(pids), after

    def __enter__(self):
        import threading
        self.timer = threading.Timer(self.after, lambda: [os.kill(p, signal.SIGSTOP) for p in self.pids])
        self.timer.start()
        return self

    def __exit__(self, *exc):
        self.timer.cancel()
        for p in self.pids:
            os.kill(p, signal.SIGCONT)


def test_a_frozen_worker_does_not_hang_the_study_its_tasks_go_to_the_other_worker(two_workers):
    client, pids = two_workers
    ds = talwen.read_data_set(reference_path("CYL2G001")).replace(NPFI=[128, 128], NPZ=32)
    todo = heavy_samples(120)
    local = talwen.study(ds, todo)
    frozen = sorted(pids.values())[0]
    began = time.monotonic()
    with Stopped([frozen], after=1.0):
        remote = talwen.study(ds, todo, client=client, chunk_size=4, task_timeout=4.0, timeout=60)
        took = time.monotonic() - began
    assert remote.failed == []
    same_records(local, remote)
    # the stalled tasks were seen within their timeout, not after the scheduler gave up on the worker
    assert took < 60, took


def test_a_study_past_its_timeout_keeps_the_finished_samples_and_names_the_failed_ones(two_workers):
    client, pids = two_workers
    ds = talwen.read_data_set(reference_path("CYL2G001")).replace(NPFI=[128, 128], NPZ=32)
    todo = heavy_samples(160)
    local = talwen.study(ds, todo)
    began = time.monotonic()
    with Stopped(pids.values(), after=1.0):  # every worker frozen: nowhere to send the tasks again
        with pytest.warns(RuntimeWarning, match=r"samples failed on the cluster \(indices \d+"):
            remote = talwen.study(ds, todo, client=client, chunk_size=4, timeout=4.0)
        took = time.monotonic() - began
    assert took < 15, took
    assert 0 < len(remote.failed) < len(todo)
    for i, (a, b) in enumerate(zip(local, remote)):
        if i in remote.failed:
            # past the timeout, or earlier: the frozen worker holding the
            # task (or the rows it finished) was taken for stalled and no
            # other worker was left; which comes first is up to the timing
            assert not b["completed"] and re.match(r"failed: (the study did not finish within its timeout of 4 s|"
                                                   r"its worker \S+ was taken for stalled|its result could not be "
                                                   r"fetched from|it waited for a worker while the others stalled)",
                                                   b["status"]), b["status"]
            assert b["items"] == a["items"] and math.isnan(b["eps"])
        else:
            same_records([a], [b])
    # the cluster works again once its workers go on
    again = talwen.study(ds, todo[:8], client=client, chunk_size=4, timeout=60)
    same_records(local[:8], again)


def test_stalled_tasks_without_another_worker_fail_after_their_retries(two_workers):
    client, pids = two_workers
    ds = talwen.read_data_set(reference_path("CYL2G001")).replace(NPFI=[128, 128], NPZ=32)
    todo = heavy_samples(60)
    with Stopped(pids.values(), after=0.5):
        with pytest.warns(RuntimeWarning, match="no other worker left to try"):
            remote = talwen.study(ds, todo, client=client, chunk_size=4, task_timeout=1.5, timeout=60)
    assert remote.failed
    assert all(remote[i]["status"].startswith("failed: ") and "no other worker left to try" in remote[i]["status"]
               for i in remote.failed)


def test_time_limits_and_retries_are_checked(two_workers):
    client, _ = two_workers
    ds = talwen.read_data_set(reference_path("CYL2G001"))
    for kwargs, error in [({"task_timeout": 0}, ValueError), ({"timeout": -1}, ValueError),
                          ({"timeout": math.nan}, ValueError), ({"retries": -1}, talwen.InputError),
                          ({"chunk_size": 0}, talwen.InputError)]:
        with pytest.raises(error):
            talwen.study(ds, [{"OBR": 2000.0}], client=client, **kwargs)


@pytest.mark.parametrize("thermal", [None, {"inlet": 40, "oil": "VG46"}])
def test_failed_chunks_become_failed_records_beside_the_finished_ones(monkeypatch, thermal):
    """The records of a study whose second chunk failed: the others as a
    local study gives them, the failed ones NaN with the reason."""
    ds = talwen.read_data_set(reference_path("CYL2G001")).replace(NPFI=[24, 24], NPZ=8)
    todo = [{k: v for k, v in s.items() if k != "ETA"} for s in samples(6)]  # ETA: the heat balance's
    local = talwen.study(ds, todo, thermal=thermal)
    import sys
    cluster = sys.modules["talwen.cluster"]
    study_module = sys.modules["talwen.study"]  # talwen.study is the function

    def fake_run_chunks(client, submit, count, **limits):
        out = []
        for i in range(count):
            if i == 1:
                out.append(cluster.ChunkResult(reason="no task finished on tcp://x for 5 s (no retries left)"))
            else:
                chunk = todo[2 * i:2 * i + 2]
                out.append(cluster.ChunkResult(rows=study_module._run_chunk(
                    ds, chunk, "film", study_module._thermal(thermal))))
        return out

    monkeypatch.setattr(cluster, "run_chunks", fake_run_chunks)
    with pytest.warns(RuntimeWarning, match=r"2 of 6 samples failed on the cluster \(indices 2-3\)"):
        remote = talwen.study(ds, todo, client=object(), chunk_size=2, thermal=thermal)
    assert remote.failed == [2, 3]
    assert [sorted(r) for r in remote] == [sorted(r) for r in local]
    same_records(local[:2] + local[4:], remote[:2] + remote[4:])
    for r, sample in zip(remote[2:4], todo[2:4]):
        assert r["items"] == sample and not r["completed"] and math.isnan(r["hmin"])
        assert r["status"] == "failed: no task finished on tcp://x for 5 s (no retries left)"
