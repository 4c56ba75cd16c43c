"""A tilting-pad bearing from Python: its items, compute() with every pad and
the full and reduced coefficients, and a sweep over a pad item."""

import math

import numpy as np
import pytest

import talwen
from conftest import reference_path


@pytest.fixture
def pads():
    """The two-groove reference bearing made four pads of 80 deg, load between pads."""
    ds = talwen.read_data_set(reference_path("CYL2G001"))
    return ds.replace(LKL=0, FIPW=[], FIKW=[], XSW=[], YSW=[], NPFI=[], WZ=2500.0, DOKW=1e-5, ISOM=100,
                      NPAD=4, PADARC=[80.0] * 4, PIVOT=[225.0, 315.0, 405.0, 495.0], POFF=[0.5] * 4,
                      PRELD=[0.3] * 4, PADJ=[0.0] * 4, NPFIP=[32] * 4, NPZ=8)


def test_compute_gives_every_pad_and_the_full_matrices(pads):
    r = talwen.compute(pads)
    assert r.completed, r.reason
    assert len(r.pads) == 4 and r.full_stiffness.shape == (6, 6) and r.full_damping.shape == (6, 6)
    loaded = [p for p in r.pads if p.carries_load]
    assert loaded and all(abs(p.moment_residual) < 1e-4 for p in loaded)
    # the film carries the load: the pivot forces add up to it
    assert sum(p.pivot_force[1] for p in r.pads) == pytest.approx(-2500.0, rel=1e-4)
    # symmetric pads: no cross-coupling, and four pads loaded between pads are isotropic
    assert abs(r.stiffness[0, 1]) < 1e-3 * abs(r.stiffness[1, 1])
    assert r.stiffness[0, 0] == pytest.approx(r.stiffness[1, 1], rel=1e-4)
    # the reduced stiffness is the full one with the pads condensed (synchronous, massless pads)
    w = r.omega
    Z = r.full_stiffness + 1j * w * r.full_damping
    Zr = Z[:2, :2] - Z[:2, 2:] @ np.linalg.solve(Z[2:, 2:], Z[2:, :2])
    assert np.allclose(Zr.real, r.stiffness, rtol=1e-9, atol=1e-6 * abs(r.stiffness).max())
    assert np.allclose(Zr.imag / w, r.damping, rtol=1e-9, atol=1e-6 * abs(r.damping).max())


def test_pad_items_edit_and_sweep(pads):
    assert pads.NPAD == 4 and pads.get("PRELD(2)") == 0.3
    with pytest.raises(KeyError):
        pads.get("PRELD(13)")
    points = talwen.sweep(pads, **{"PRELD(1)": [0.1, 0.3]})
    assert len(points) == 2 and all(p["status"] == "completed" for p in points)
    # a fixed bore keeps no pads
    fixed = talwen.compute(talwen.read_data_set(reference_path("CYL2G001")))
    assert fixed.pads == [] and fixed.full_stiffness is None
    assert not math.isnan(fixed.eps)


def test_study_and_pickling_keep_the_pads(pads):
    import pickle
    again = pickle.loads(pickle.dumps(pads))
    assert again == pads and again.PIVOT == [225.0, 315.0, 405.0, 495.0]
    res = talwen.study(pads, [{"PRELD(1)": 0.1}, {"PRELD(1)": 0.3}], jobs=2)
    assert [r["completed"] for r in res] == [True, True]
    # the second sample is the bearing as it is
    assert res[1]["eps"] == pytest.approx(talwen.compute(pads).eps, rel=1e-12)


def test_pivot_springs_are_an_item(pads):
    rigid = talwen.compute(pads)
    # left out, the pivots are rigid; one pad's stiffness set by its item, the others stay rigid
    assert pads.PIVK == [] and all(p.pivot_deflection_m == 0.0 for p in rigid.pads)
    assert pads.replace(**{"PIVK(2)": 1e9}).PIVK == [0.0, 1e9, 0.0, 0.0]
    elastic = talwen.compute(pads.replace(PIVK=[4e8] * 4))
    assert elastic.completed, elastic.reason
    # each pad on its spring adds a radial motion to the full matrices
    assert elastic.full_stiffness.shape == (10, 10)
    assert elastic.pads[0].pivot_deflection_m > 0.0
    # softer supports: the journal sinks further, the bearing is less stiff
    assert elastic.eps > rigid.eps
    assert abs(elastic.stiffness[1, 1]) < abs(rigid.stiffness[1, 1])
    points = talwen.sweep(pads, **{"PIVK(1)": [1e8, 1e9]})
    assert [p["status"] for p in points] == ["completed", "completed"]


def test_rotor_on_the_pads_is_stable_by_its_eigenvalues(pads):
    r = talwen.compute(pads.replace(PADJ=[2e-4] * 4))
    s = r.pad_stability
    assert s["computed"] and s["stable"]
    assert s["rotor_mass"] == pytest.approx(2500.0 / 9.81)
    roots = s["roots"]
    assert roots[0] == complex(s["growth_rate"], s["whirl_frequency"])
    assert all(z.real < 0 for z in roots) and 0 < s["whirl_ratio"] < 1
    # each root makes K + sC - s^2 M singular (the full matrices in the film's sign, the default)
    K, C = r.full_stiffness, r.full_damping
    M = np.diag([s["rotor_mass"]] * 2 + [2e-4] * (K.shape[0] - 2))
    for z in roots[:2]:
        sv = np.linalg.svd(K + z * C - z * z * M, compute_uv=False)
        assert sv[-1] < 1e-8 * sv[0]
    assert talwen.compute(talwen.read_data_set(reference_path("CYL2G001"))).pad_stability is None
