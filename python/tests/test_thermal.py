"""compute(ds, thermal=...): the operating point at the effective temperature
of the heat balance. With a viscosity that does not depend on the temperature
it is compute() bit for bit; at the converged point the heat balance holds;
and its numbers are those of `talwen thermal --json`."""

import json
import math
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import talwen
from conftest import COMPLETED, put_data_set, reference_path, run_cli
from test_parallel import same_point

# Reference data sets whose viscosity is the constant ETA (ILEP = 0).
CONSTANT = [n for n in COMPLETED if talwen.read_data_set(reference_path(n)).ILEP == 0]


@pytest.mark.parametrize("name", CONSTANT)
def test_a_constant_viscosity_gives_compute_bit_for_bit(name):
    ds = talwen.read_data_set(reference_path(name))
    plain = talwen.compute(ds, sign="rotordynamic")
    hot = talwen.compute(ds, sign="rotordynamic", thermal=talwen.Thermal(inlet=35.0))
    same_point(plain, hot)
    assert hot.viscosity == plain.viscosity == ds.ETA
    assert hot.log == plain.log and hot.evaluations == plain.evaluations
    assert plain.thermal is None and plain.checks is None and plain.verdict is None
    t = hot.thermal
    assert t.converged and t.iterations == 1 and t.reason is None and t.viscosity == ds.ETA
    # the one point's own heat balance gives the temperatures: the inflow less
    # half the side leakage carries the heat
    assert t.heat_balance == "raimondi-boyd" and t.heat_flow == t.inflow - 0.5 * t.side_leakage
    rise = hot.power_loss / (ds.RO * 2000.0 * t.heat_flow)
    assert t.outlet == pytest.approx(35.0 + rise, rel=1e-12)
    assert t.effective == pytest.approx(35.0 + rise / 2, rel=1e-12)


OIL = dict(inlet=45.0, oil="VG68", vi=95, density=880.0, cp=1950.0, heat_to_oil=0.8, tolerance=0.01,
           t_max=70.0, h_lim=2e-5)


@pytest.fixture(scope="module")
def hot_point():
    ds = talwen.read_data_set(reference_path("CYL2G001"))
    return ds, talwen.compute(ds, thermal=talwen.Thermal(**OIL))


def test_the_heat_balance_holds_at_the_converged_point(hot_point):
    ds, op = hot_point
    t = op.thermal
    assert op.status == "completed" and t.converged and t.iterations > 1
    # T_out = T_in + k P / (rho c_p (Q - Qs/2)) with the results and the density at T_eff
    assert t.heat_flow == t.inflow - 0.5 * t.side_leakage and t.inflow > t.side_leakage > 0
    assert t.outlet == pytest.approx(45.0 + 0.8 * op.power_loss / (t.density * 1950.0 * t.heat_flow), rel=1e-12)
    # and T_eff is the mean of inlet and outlet within the tolerance
    assert abs(t.effective - 0.5 * (t.inlet + t.outlet)) < 0.01
    assert t.history[-1]["effective"] == t.effective and abs(t.history[-1]["change"]) < 0.01
    # the results are those of the data set at that temperature's viscosity
    assert op.viscosity == t.viscosity
    # (started where the final calculation started: the equilibrium before it)
    assert (t.start_eps, t.start_gam) != (ds.EPS, ds.GAM)
    at = talwen.compute(ds.replace(ILEP=0, ETA=t.viscosity, RO=t.density, TEMP=t.effective, EPS=t.start_eps,
                                   GAM=t.start_gam))
    same_point(at, op)
    # the oil is thinner than at the inlet: the film is thinner than isothermally at the inlet viscosity
    cold = talwen.compute(ds.replace(ETA=t.history[0]["viscosity"]))
    assert t.viscosity < t.history[0]["viscosity"] and op.hmin < cold.hmin


def test_the_checks_agree_with_the_results(hot_point):
    ds, op = hot_point
    checks = {c["name"]: c for c in op.checks}
    assert list(checks) == ["minimum_film", "outlet_temperature", "specific_load", "stability"]
    assert checks["minimum_film"]["value"] == op.hmin and checks["minimum_film"]["limit"] == 2e-5
    assert checks["outlet_temperature"]["value"] == op.thermal.outlet and checks["outlet_temperature"]["limit"] == 70
    assert checks["specific_load"]["value"] == pytest.approx(ds.WZ / (ds.L * ds.D), rel=1e-15)
    for c in op.checks:
        if not math.isnan(c["limit"]):
            assert c["ok"] == (c["margin"] >= 0)
    assert op.verdict == ("pass" if all(c["ok"] for c in op.checks) else "fail")


def test_the_numbers_are_those_of_the_command_line(exe, tmp_path, hot_point):
    ds, op = hot_point
    put_data_set(tmp_path, "CYL2G001", reference_path("CYL2G001"))
    r = run_cli(exe, tmp_path, "CYL2G001", "thermal", "--inlet", "45", "--oil", "VG68", "--vi", "95", "--density",
                "880", "--cp", "1950", "--heat-to-oil", "0.8", "--tolerance", "0.01", "--t-max", "70", "--h-lim",
                "2e-5", "--json", "-")
    assert r.returncode == 0, r.stderr
    doc = json.loads(r.stdout)
    th = doc["thermal"]
    t = op.thermal
    assert (t.inlet, t.effective, t.outlet, t.viscosity, t.density, t.iterations, t.converged) == (
        th["inlet_C"], th["effective_C"], th["outlet_C"], th["viscosity_Pa_s"], th["density_kg_m3"],
        th["iterations"], th["converged"])
    assert [h["effective"] for h in t.history] == [h["effective_C"] for h in th["history"]]
    si = doc["si"]
    assert (op.eps, op.hmin, op.pmax, op.oil_flow) == (si["EPS"], si["HMIN_m"], si["PMAX_Pa"], si["QC_m3_s"])
    assert op.power_loss == si["GM_kW"] * 1000.0
    assert op.omega_limit == doc["dynamics"]["OMEGAGR_rad_s"]
    assert [(c["name"], c["value"], c["margin"], c["ok"]) for c in op.checks] == [
        (c["name"], c["value"], c["margin"], c["ok"]) for c in doc["checks"]]
    assert op.verdict == doc["verdict"]


def test_a_dict_and_threads_give_the_same_point(hot_point):
    ds, op = hot_point
    with ThreadPoolExecutor(max_workers=4) as pool:
        points = list(pool.map(lambda _: talwen.compute(ds, thermal=dict(OIL)), range(4)))
    for p in points:
        same_point(op, p)
        assert p.thermal.to_dict() == op.thermal.to_dict() and p.checks == op.checks


def test_not_converged_and_refused_settings():
    ds = talwen.read_data_set(reference_path("CYL2G001"))
    op = talwen.compute(ds, thermal={"inlet": 40.0, "oil": "VG46", "max_iterations": 1})
    assert op.status == "not converged" and not op.completed
    assert op.reason.startswith("the effective temperature did not settle within 1 operating-point")
    assert math.isnan(op.eps) and op.stiffness is None and op.checks == [] and op.verdict is None
    assert not op.thermal.converged and math.isnan(op.thermal.effective) and op.thermal.iterations == 1

    with pytest.raises(ValueError, match="unknown thermal setting 'inlet_C'"):
        talwen.compute(ds, thermal={"inlet_C": 40.0})
    with pytest.raises(TypeError):
        talwen.compute(ds, thermal={"oil": "VG46"})  # no inlet
    with pytest.raises(ValueError, match="VG47"):
        talwen.compute(ds, thermal=talwen.Thermal(inlet=40.0, oil="VG47"))
    with pytest.raises(ValueError, match=r"\(0, 1\]"):
        talwen.compute(ds, thermal=talwen.Thermal(inlet=40.0, heat_to_oil=0.0))
    with pytest.raises(ValueError, match="--nu40 and --nu100 go together"):
        talwen.compute(ds, thermal=talwen.Thermal(inlet=40.0, nu40=46.0))
    assert np.isfinite(talwen.compute(ds, thermal=talwen.Thermal(inlet=40.0, oil=46)).thermal.effective)
