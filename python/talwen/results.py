"""The results of one operating point, as named attributes."""

import numpy as np


class _Record:
    """Attributes from a dict, shown by name."""

    def __init__(self, values):
        self.__dict__.update(values)

    def to_dict(self):
        return dict(self.__dict__)

    def __repr__(self):
        shown = ", ".join(f"{k}={v!r}" for k, v in self.__dict__.items() if not isinstance(v, (list, np.ndarray)))
        return f"{type(self).__name__}({shown})"


class Orbit(_Record):
    """One elliptic forced orbit (journal or rotor centre) as the dynamics
    report gives it: semi-axes AEL, BEL and focal distance CEL, end of the
    major axis XA, YA and amplitudes A, B, C, D in radial clearances
    (x = A sin t + B cos t, y = C sin t + D cos t); GEL, FITALO, FITAL1O,
    TALM, FIX, FIY in degrees."""


class Wedge(_Record):
    """The film of one wedge at the operating point.

    number    the wedge number NKL (1 .. LKL)
    start/end its start and end angle [deg]
    angle     the angle of each circumferential grid line [deg], shape (lines,)
    z         the axial position of each axial grid line from the bush
              mid-plane to the edge [m], shape (axial,)
    pressure  the pressure [Pa], shape (lines, axial): row m at angle[m],
              column j at z[j] (as the pressure report prints it)
    film      the film thickness [m], same shape (the film does not vary
              along the axis: every column is the same)"""


class ThermalState(_Record):
    """The heat balance of a thermal calculation: inlet, effective and
    outlet temperature [C], viscosity [Pa s] and density [kg/m3] at the
    effective temperature, iterations (operating-point calculations),
    converged, reason (None when converged), lubricant (a description),
    heat_capacity [J/(kg K)], heat_to_oil, heat_balance ("raimondi-boyd" or
    "outflow"), carry_over, inflow, side_leakage and heat_flow [m3/s] (the
    oil entering the film, leaving at its sides, carrying the heat),
    film_minimum [m] (the film of the bore, before the floor HGRW),
    start_eps, start_gam (where the final calculation started its
    equilibrium search: the equilibrium before it, or EPS, GAM), history
    (one dict per calculation: effective, viscosity, density, completed,
    power_loss [W], oil_flow and heat_flow [m3/s], outlet, change [K])."""


class OperatingPoint(_Record):
    """Everything one calculation yields (see docs/python.md for the list).

    warnings  the plausibility warnings of the data set (each also given as
              a talwen.TalwenWarning)
    run       how it ran: version, solver_path, threads, node_updates,
              wall_time [s]
    status    "completed" or "aborted" ("not converged" for a heat balance
              that did not settle); reason: why it stopped (None when
              completed). The results of an aborted calculation are NaN or
              None, its wedges an empty list.
    thermal, checks, verdict   with compute(..., thermal=...): the heat
              balance (ThermalState), the design checks (dicts name, value,
              limit, margin, ok, unit, kind, note) and "pass"/"fail" (None
              when not converged); None otherwise.
    """

    thermal = None
    checks = None
    verdict = None
    warnings = ()
    run = None

    def __init__(self, values):
        values = dict(values)
        if "thermal" in values:
            values["thermal"] = ThermalState(values["thermal"])
        values["completed"] = values["status"] == "completed"
        values["wedges"] = [Wedge(w) for w in values["wedges"]]
        for key in ("journal_orbit", "rotor_orbit"):
            if values[key] is not None:
                values[key] = Orbit(values[key])
        super().__init__(values)


class SweepTable(np.ndarray):
    """The structured array of talwen.sweep, with `.warnings` (the
    plausibility warnings of the data set) and `.run` (how it ran)."""

    warnings = ()
    run = None

    @classmethod
    def of(cls, array, warnings, run):
        table = array.view(cls)
        table.warnings = list(warnings)
        table.run = dict(run)
        return table

    def __array_finalize__(self, obj):
        if obj is not None:
            self.warnings = getattr(obj, "warnings", ())
            self.run = getattr(obj, "run", None)


class StudyList(list):
    """The records of talwen.study, with `.warnings` (the plausibility
    warnings of the data set) and `.run` (how a local study ran)."""

    def __init__(self, records, warnings, run):
        super().__init__(records)
        self.warnings = list(warnings)
        self.run = dict(run) if run is not None else None
