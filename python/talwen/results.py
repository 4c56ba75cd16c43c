"""The results of one operating point, as named attributes."""

import html
import math
import warnings

import numpy as np

from . import pictures as _pictures


class _Record:
    """Attributes from a dict, shown by name."""

    def __init__(self, values):
        self.__dict__.update(values)

    def to_dict(self):
        return {k: v for k, v in self.__dict__.items() if not k.startswith("_")}

    def __repr__(self):
        shown = ", ".join(f"{k}={v!r}" for k, v in self.__dict__.items()
                          if not isinstance(v, (list, np.ndarray)) and not k.startswith("_"))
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


class Pad(_Record):
    """One pad of a tilting-pad bearing at the operating point: pad (number),
    leading_edge, pivot, trailing_edge [deg], pad_clearance [m], tilt_rad
    (positive in the direction of rotation), load_N, load_direction [deg],
    pivot_force (x, y) [N], hmin_m and hmin_at [deg], leading_edge_film,
    trailing_edge_film [m], pmax_Pa, moment [N m], moment_residual (the
    moment / (load x arc length)), carries_load, power_loss [W], oil_flow
    [m3/s]."""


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
        source = values.pop("pictures", None)
        if "thermal" in values:
            values["thermal"] = ThermalState(values["thermal"])
        values["completed"] = values["status"] == "completed"
        values["wedges"] = [Wedge(w) for w in values["wedges"]]
        # a tilting-pad bearing: its pads and the full matrices over (x, y,
        # tilt of each pad); empty and None for a fixed bore
        values["pads"] = [Pad(p) for p in values.get("pads", [])]
        values.setdefault("full_stiffness", None)
        values.setdefault("full_damping", None)
        # the rotor on the pads, from the eigenvalues (None for a fixed bore)
        values.setdefault("pad_stability", None)
        for key in ("journal_orbit", "rotor_orbit"):
            if values[key] is not None:
                values[key] = Orbit(values[key])
        super().__init__(values)
        self._source = source
        self._drawn = None

    # -- pictures --------------------------------------------------------
    def pictures(self):
        """Every picture of the point, {name: Picture}: "pressure_wedge1" ..,
        "bearing", "orbit" (the SVG documents of `talwen run --plots`).
        Empty for a calculation that did not complete."""
        if self._drawn is None:
            if self._source is None and self.completed:
                raise ValueError("the pictures of this point are not kept (it was pickled): compute it again")
            self._drawn = _pictures.pictures_of(self._source)
        return dict(self._drawn)

    def plot(self, what="pressure", wedge=None):
        """One picture as a talwen.Picture (an SVG text a notebook shows):
        "pressure" (the field of the loaded wedge, or of wedge number
        `wedge`), "bearing" or "orbit"."""
        if what == "pressure":
            w = _pictures._wedge(self, wedge)
            name = f"pressure_wedge{w.number}"
        elif what in ("bearing", "orbit"):
            name = what
        else:
            raise ValueError(f"what must be 'pressure', 'bearing' or 'orbit', not {what!r}")
        drawn = self.pictures()
        if name not in drawn:
            raise ValueError(f"no picture {name!r}: the calculation did not complete ({self.reason})")
        return drawn[name]

    def figure(self, what="pressure", wedge=None):
        """The same as a matplotlib Figure, drawn from the arrays of the point
        (needs python3-matplotlib)."""
        return _pictures.point_figure(self, what, wedge)

    def _repr_html_(self):
        """The notebook view: the main results and the bearing picture."""
        n = _pictures.number
        rows = [("status", self.status + (f": {self.reason}" if self.reason else ""), "")]
        if self.completed:
            rows += [("eccentricity ratio ε", n(self.eps), ""),
                     ("attitude angle", n(self.attitude), "°"),
                     ("minimum film h min", n(self.hmin * 1e6), "µm"),
                     ("peak pressure p max", n(self.pmax * 1e-6), "MPa"),
                     ("power loss", n(self.power_loss * 1e-3), "kW"),
                     ("oil flow", n(self.oil_flow * 6e4), "l/min"),
                     ("stability margin ω_gr/ω", n(self.stability_margin), "")]
            if self.thermal is not None:
                rows += [("effective temperature", n(self.thermal.effective), "°C"),
                         ("outlet temperature", n(self.thermal.outlet), "°C"),
                         ("design checks", str(self.verdict), "")]
        for w in self.warnings:
            rows.append(("warning", w, ""))
        table = "<b>talwen operating point</b>" + _pictures.summary_table(rows)
        picture = ""
        if self.completed and self._source is not None:
            try:
                picture = _pictures.inline(self.plot("bearing"))
            except Exception as e:  # the summary stays useful without the picture
                picture = f"<i>{html.escape(str(e))}</i>"
        return _pictures.side_by_side(table, picture)

    def __getstate__(self):
        state = dict(self.__dict__)
        state["_source"] = None  # the C++ point stays behind; the pictures drawn go along
        return state

    def __setstate__(self, state):
        self.__dict__.update(state)


# The names the stiffness and damping of sweep and study had before they
# were named kxx .. cyy as everywhere else in the new outputs (there "C11"
# was damping, while the .WSP report, CSV and JSON call the stiffness C11).
# They still read, with a FutureWarning.
LEGACY_FIELDS = {"K11": "kxx", "K12": "kxy", "K21": "kyx", "K22": "kyy",
                 "C11": "cxx", "C12": "cxy", "C21": "cyx", "C22": "cyy"}


def _legacy(key):
    new = LEGACY_FIELDS[key]
    warnings.warn(f"the field {key!r} of a sweep or study is now {new!r} (stiffness k.., damping c..; "
                  f"{key!r} will go)", FutureWarning, stacklevel=3)
    return new


class SweepTable(np.ndarray):
    """The structured array of talwen.sweep, with `.warnings` (the
    plausibility warnings of the data set) and `.run` (how it ran)."""

    def __getitem__(self, key):
        if isinstance(key, str) and key in LEGACY_FIELDS and key not in (self.dtype.names or ()):
            key = _legacy(key)
        return super().__getitem__(key)

    warnings = ()
    run = None
    _source = None

    @classmethod
    def of(cls, array, warnings, run, source=None):
        table = array.view(cls)
        table.warnings = list(warnings)
        table.run = dict(run)
        table._source = source
        return table

    def __array_finalize__(self, obj):
        if obj is not None:
            self.warnings = getattr(obj, "warnings", ())
            self.run = getattr(obj, "run", None)
            self._source = getattr(obj, "_source", None)

    # -- pictures (of the whole study, as computed) ----------------------
    def pictures(self):
        """The charts of the study, {name: Picture}: "study_film",
        "study_position", "study_stability" (the SVG documents of `talwen
        sweep --vary ... --plots`); "sweep_position" .. "sweep_stability"
        for OBR or WZ alone; empty for more than two items."""
        if self._source is None:
            return {}
        drawn = self.__dict__.get("_drawn")
        if drawn is None:
            drawn = _pictures.pictures_of(self._source)
            self.__dict__["_drawn"] = drawn
        return dict(drawn)

    def plot(self, what="film"):
        """One chart as a talwen.Picture: "film", "position" or "stability";
        a study by the heat balance also "temperature" and, over two items,
        "window" (the safe operating window); a study of the speed or the
        load alone has the charts against it of `talwen sweep --speed`
        ("position", "film", "losses", "stiffness", "damping", "stability")."""
        drawn = self.pictures()
        for name in (f"study_{what}", f"thermal_study_{what}", f"sweep_{what}"):
            if name in drawn:
                return drawn[name]
        have = ", ".join(n.split("study_")[-1].removeprefix("sweep_") for n in drawn) or "none (more than two items)"
        raise ValueError(f"no chart {what!r}; the study has: {have}")

    def figure(self, what="film"):
        """A chart as a matplotlib Figure drawn from the table ("film",
        "position", "stability", "losses", "flow", "pressure"; needs
        python3-matplotlib)."""
        return _pictures.study_figure(self, what)

    def _repr_html_(self):
        """The notebook view: the size of the study and its film chart."""
        n = _pictures.number
        done = int(np.count_nonzero(self["completed"])) if self.ndim == 1 and len(self) else 0
        items = [f for f in self.dtype.names if f not in _pictures._result_fields()]
        rows = [("points", f"{done} of {len(self)} completed", "")]
        for item in items:
            values = np.unique(np.asarray(self[item]))
            rows.append((item, ", ".join(n(float(v), 6) for v in values[:8]) + (" …" if len(values) > 8 else ""), ""))
        if done:
            ok = np.asarray(self["completed"])
            rows.append(("minimum film h min", f"{n(float(np.min(self['hmin'][ok])) * 1e6)} .. "
                                               f"{n(float(np.max(self['hmin'][ok])) * 1e6)}", "µm"))
        for w in self.warnings:
            rows.append(("warning", w, ""))
        table = "<b>talwen study</b>" + _pictures.summary_table(rows)
        picture = ""
        try:
            if self.pictures():
                picture = _pictures.inline(self.plot("film"))
        except Exception as e:
            picture = f"<i>{html.escape(str(e))}</i>"
        return _pictures.side_by_side(table, picture)


class StudyRecord(dict):
    """One record of talwen.study: a dict; the former names K11 .. C22 of
    the coefficients still read (as kxx .. cyy) with a FutureWarning."""

    def __missing__(self, key):
        if isinstance(key, str) and key in LEGACY_FIELDS and LEGACY_FIELDS[key] in self:
            return self[_legacy(key)]
        raise KeyError(key)


class StudyList(list):
    """The records of talwen.study, with `.warnings` (the plausibility
    warnings of the data set), `.run` (how a local study ran) and `.failed`
    (the indices of the samples that failed on a cluster)."""

    def __init__(self, records, warnings, run):
        super().__init__(records)
        self.warnings = list(warnings)
        self.run = dict(run) if run is not None else None
        self.failed = []

    def _repr_html_(self):
        """The notebook view: how many samples completed, which items they
        change, the range of the main results and the warnings. (A list of
        samples has no axes to draw against; talwen.sweep tables have
        charts.)"""
        n = _pictures.number
        done = [r for r in self if r.get("completed")]
        rows = [("samples", f"{len(done)} of {len(self)} completed", "")]
        if self.failed:
            rows.append(("failed on the cluster", ", ".join(str(i) for i in self.failed[:12])
                         + (" …" if len(self.failed) > 12 else ""), ""))
        items = sorted({name for r in self for name in r.get("items", {})})
        if items:
            rows.append(("items changed", ", ".join(items), ""))
        for key, label, scale, unit in (("eps", "eccentricity ratio ε", 1.0, ""),
                                        ("hmin", "minimum film h min", 1e6, "µm"),
                                        ("pmax", "peak pressure p max", 1e-6, "MPa"),
                                        ("power_loss", "power loss", 1e-3, "kW")):
            values = [float(r[key]) * scale for r in done if key in r and math.isfinite(float(r[key]))]
            if values:
                rows.append((label, f"{n(min(values))} .. {n(max(values))}", unit))
        if self.run:
            rows.append(("wall time", n(float(self.run.get("wall_time", float("nan")))), "s"))
        for w in self.warnings:
            rows.append(("warning", w, ""))
        return "<b>talwen study</b>" + _pictures.summary_table(rows)
