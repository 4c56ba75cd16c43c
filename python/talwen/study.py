"""One operating point, studies over any items, and studies on a Dask cluster."""

import math
import numbers
import warnings

import numpy as np

from . import _core, cluster
from ._core import InputError
from .data_set import DataSet
from .results import OperatingPoint, StudyList, StudyRecord, SweepTable
from .thermal import thermal_settings


class TalwenWarning(UserWarning):
    """A value of the data set that is possible but most often a mistake
    (e.g. "check units: CR is in metres"): the plausibility warnings the
    command line prints on standard error. They are also listed on the
    result (`.warnings`)."""


def _warn(texts, label):
    for text in texts:
        warnings.warn(f"{label}: {text}", TalwenWarning, stacklevel=3)

# The results of a study point, after the varied items (SI units, angles in
# degrees; the stiffness kxx kxy kyx kyy [N/m] and damping cxx .. cyy
# [N s/m], kxy the force in x per motion in y, signed as `sign` asks; the
# former names K11 .. C22 still read with a FutureWarning).
POINT_FIELDS = tuple(_core.point_fields())

# With thermal=...: the heat balance of each point after the POINT_FIELDS:
# inlet, effective and outlet temperature [C], viscosity [Pa s] and density
# [kg/m3] at the effective temperature, iterations (operating-point
# calculations), start_from_neighbour (the converged temperature of a
# neighbouring point the point was started at after failing from its own
# start, else NaN); NaN where it did not converge. A "verdict" ("pass",
# "fail", "" when not converged) follows "status".
THERMAL_FIELDS = tuple(_core.thermal_fields())

# The keys of coefficient_table: the speed [rpm], its angular frequency
# [rad/s], the stiffness [N/m] and damping [N s/m], first index the force,
# second the motion, and the status of the speed's point; the columns of
# `talwen sweep --speed ... --coefficients`.
COEFFICIENT_KEYS = ("speed_rpm", "frequency_rad_s", "kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy",
                    "status")


def _check_sign(sign):
    if sign not in ("film", "rotordynamic"):
        raise ValueError(f"sign must be 'film' or 'rotordynamic', not {sign!r}")


def compute(ds, sign="film", thermal=None):
    """The operating point of the data set: equilibrium, static
    characteristics, coefficients, stability, orbits and the film of every
    wedge. `sign` "film" keeps the reports' sign of the stiffness and damping
    (derivatives of the film force on the journal); "rotordynamic" negates
    them (k = -dF/dx).

    With `thermal` (a talwen.Thermal or a dict of its fields, e.g.
    ``thermal=talwen.Thermal(inlet=40, oil="VG46")``) the operating point is
    the one at the effective temperature of the heat balance, as
    `talwen thermal` finds it; `.thermal` holds the temperatures and the
    iteration, `.checks` the design checks, `.verdict` "pass" or "fail". A
    heat balance that does not converge returns status "not converged" (or
    "aborted" when a calculation ended early) with NaN results.

    The data set goes through the checks of the command line: talwen.InputError
    (a ValueError, with the command line's message) for a data set or
    thermal settings they refuse, or a grid beyond the memory budget
    (talwen.set_memory_limit, TALWEN_MEMORY_LIMIT); values that are possible
    but most often a mistake give a TalwenWarning each and are listed in
    `.warnings`. A calculation that ends early returns status "aborted" and
    its reason; it does not raise. A fault of the program raises
    talwen.InternalError. `.run` records how it ran (version, solver_path,
    threads, node_updates, wall_time [s]).

    The calculation releases the GIL (Python threads compute in parallel);
    Ctrl-C stops it within one solver sweep and raises KeyboardInterrupt."""
    _check_sign(sign)
    if thermal is not None:
        settings = thermal_settings(thermal)
        point = OperatingPoint(_core.compute_thermal(ds._core_items(), ds.label, sign, settings))
    else:
        point = OperatingPoint(_core.compute(ds._core_items(), ds.label, sign))
    _warn(point.warnings, ds.label)
    return point


_INT_MAX = 2**31 - 1


def _check_jobs(jobs):
    """A number of threads as the command line's --jobs takes it."""
    if isinstance(jobs, bool) or not isinstance(jobs, numbers.Integral) or not 0 <= jobs <= _INT_MAX:
        raise InputError(f"jobs: '{jobs}' is not a number of threads (0 .. {_INT_MAX}; 0 = one per core)")
    return int(jobs)


def _checked(label, name, value):
    """A study value, refused as the reader refuses it."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"item {name}: a number is expected, got {type(value).__name__}")
    _core.check_item(label, name, value)
    return float(value)


def _dtype(names, thermal=False):
    fields = [(name, "f8") for name in names] + [(name, "f8") for name in POINT_FIELDS]
    if thermal:
        fields += [(name, "f8") for name in THERMAL_FIELDS]
    fields += [("completed", "?"), ("status", "O")]
    if thermal:
        fields += [("verdict", "O")]
    return np.dtype(fields)


def _thermal(thermal):
    return None if thermal is None else thermal_settings(thermal)


def sweep(ds, jobs=0, sign="film", thermal=None, **axes):
    """The data set at every combination of the given item values (a
    cartesian product; the first item varies slowest), computed in parallel on
    `jobs` threads (0 = all cores) with the GIL released:

        talwen.sweep(ds, OBR=np.arange(1000, 6001, 1000.0), CR=[8e-5, 1e-4])
        talwen.sweep(ds, **{"FIPW(2)": [200.0, 210.0]})

    Returns a numpy structured array (a SweepTable), one row per point: the
    varied items, then POINT_FIELDS, `completed` and `status` ("completed",
    "refused: ..." or "aborted: ..."; the results of such a point are NaN);
    `.warnings` lists the plausibility warnings of the data set (also given
    as TalwenWarning) and `.run` records how it ran. The data set is checked
    as compute() checks it. Ctrl-C stops the sweep within one solver sweep
    and raises KeyboardInterrupt.

    With `thermal` (a talwen.Thermal or a dict of its fields) every point is
    the operating point at the temperature of its heat balance, the same
    numbers as `talwen thermal` gives for the data set with those values;
    the THERMAL_FIELDS and "verdict" are added. A point that fails from its
    own start is computed again from a converged neighbour's temperature,
    as `talwen sweep --thermal` does."""
    _check_sign(sign)
    if not axes:
        raise ValueError("sweep needs at least one item to vary, e.g. OBR=[1000.0, 2000.0]")
    names = list(axes)
    jobs = _check_jobs(jobs)
    pairs = [(name, [_checked(ds.label, name, v) for v in np.atleast_1d(values).tolist()])
             for name, values in axes.items()]
    rows, texts, run, pictures = _core.sweep(ds._core_items(), ds.label, pairs, jobs, sign, _thermal(thermal))
    _warn(texts, ds.label)
    return SweepTable.of(np.array(rows, dtype=_dtype(names, thermal is not None)), texts, run, pictures)


def coefficient_table(ds, speeds, thermal=None, frame="rotor", jobs=0):
    """The eight coefficients of the film over speed, for a rotor program:

        table = talwen.coefficient_table(ds, np.arange(1000.0, 12001.0, 1000.0),
                                         thermal=talwen.Thermal(inlet=40, oil="VG46"))

    Returns a dict of numpy arrays with exactly the keys COEFFICIENT_KEYS:
    speed_rpm (the speeds given), frequency_rad_s (pi n / 30), kxx, kxy, kyx,
    kyy [N/m] and cxx, cxy, cyx, cyy [N s/m], status; kxy is the force in x per
    displacement in y. Axes: x at 0 deg and y at 90 deg of the bearing (the
    data set's angles), the shaft turning from x to y. frame="rotor": the
    force on the journal is F = -k x - c dx/dt (a restoring film has positive
    kxx, kyy); frame="film": the derivatives of the film force as the .WSP
    report prints them (C11 = kxx, C21 = kyx, C12 = kxy, C22 = kyy, D.. = c..).

    Each speed is the data set with OBR changed, isothermal at the data
    set's viscosity, or with `thermal` at that speed's operating temperature
    (as `talwen thermal` and `talwen sweep --speed ... --thermal
    --coefficients` find it). Every speed is a row: "status" is "completed"
    or why its point did not; such a speed has NaN coefficients and a
    TalwenWarning says why."""
    if frame not in ("rotor", "film"):
        raise ValueError(f"frame must be 'rotor' or 'film', not {frame!r}")
    if not isinstance(ds, DataSet):
        raise TypeError("coefficient_table needs a talwen.DataSet")
    jobs = _check_jobs(jobs)
    values = [_checked(ds.label, "OBR", v) for v in np.atleast_1d(speeds).tolist()]
    columns, missing, texts, _ = _core.coefficient_table(ds._core_items(), ds.label, values, jobs,
                                                         _thermal(thermal), frame)
    _warn(texts, ds.label)
    for speed, status in missing:
        warnings.warn(f"{ds.label}: no coefficients at {speed:g} rpm: {status}", TalwenWarning, stacklevel=2)
    return {key: np.asarray(columns[key]) for key in COEFFICIENT_KEYS}


def _sample_pairs(sample, label="data set"):
    return [(name, _checked(label, name, value)) for name, value in sample.items()]


def _run_chunk(ds, chunk, sign, thermal=None):
    """A Dask task: the samples of one chunk on the worker's core. The data
    set travels with the task (pickled through DataSet.to_dict)."""
    rows, _, _, _ = _core.run_samples(ds._core_items(), ds.label, [_sample_pairs(s) for s in chunk], 1, sign, thermal)
    return rows


def _records(samples, rows, thermal=False):
    keys = ["items"] + list(POINT_FIELDS) + (list(THERMAL_FIELDS) if thermal else []) + ["completed", "status"]
    if thermal:
        keys.append("verdict")
    out = []
    for sample, row in zip(samples, rows):
        n = len(sample)
        record = StudyRecord(zip(keys[1:], row[n:]))
        record["items"] = dict(zip(sample.keys(), row[:n]))
        out.append(record)
    return out


def study(ds, samples, client=None, chunk_size=None, sign="film", jobs=0, thermal=None, task_timeout=None,
          timeout=None, retries=2):
    """Operating points of the data set with the changes of each sample, a
    list of dicts of items (``[{"CR": 1e-4, "OBR": 3000.0}, ...]``; per-wedge
    items as "FIPW(2)").

    With a dask.distributed `client`, the samples go to its workers in chunks
    (`chunk_size` samples per task; by default about four tasks per worker
    thread); each task carries the data set, so any cluster whose workers can
    import talwen runs it. A task that runs longer than `task_timeout`
    seconds on its worker (by default ten times the slowest finished task,
    at least 30 s) is taken for stalled (a frozen worker) and sent to another
    worker, at most `retries` times; `timeout` limits the whole study. The
    samples of a task that failed or never finished get status "failed: ..."
    and NaN results, are listed in `.failed` and are named in a
    RuntimeWarning; every finished sample is kept. Only when no sample
    finished and a task raised is that exception raised. Without a client,
    the samples run on local threads (`jobs`, 0 = all cores).

    Returns one dict per sample, in order (a StudyList): "items" (the
    sample's values), the POINT_FIELDS, "completed" and "status";
    `.warnings` lists the plausibility warnings of the data set (also given
    as TalwenWarning), `.run` how a local study ran (None with a client),
    `.failed` the indices of the samples that failed on the cluster.
    The data set is checked as compute() checks it. Ctrl-C stops a local
    study within one solver sweep and raises KeyboardInterrupt.

    With `thermal` (a talwen.Thermal or a dict of its fields) every sample
    is the operating point at the temperature of its heat balance, the same
    numbers as `talwen thermal` gives for the data set with those changes;
    the records add the THERMAL_FIELDS and "verdict"."""
    _check_sign(sign)
    samples = [dict(s) for s in samples]
    if not isinstance(ds, DataSet):
        raise TypeError("study needs a talwen.DataSet")
    jobs = _check_jobs(jobs)
    pairs = [_sample_pairs(s, ds.label) for s in samples]  # refuses before any point is computed
    settings = _thermal(thermal)
    hot = settings is not None
    if client is None:
        rows, texts, run, _ = _core.run_samples(ds._core_items(), ds.label, pairs, jobs, sign, settings)
        _warn(texts, ds.label)
        return StudyList(_records(samples, rows, hot), texts, run)
    _core.check_samples(ds._core_items(), pairs, ds.label)  # on the client, before any task is sent
    # the data set (and the thermal settings) are checked once here, as a local study checks them
    _, texts, _, _ = _core.run_samples(ds._core_items(), ds.label, [], 1, sign, settings)
    _warn(texts, ds.label)
    if chunk_size is None:
        threads = sum(client.nthreads().values()) or 1
        chunk_size = max(1, -(-len(samples) // (4 * threads)))
    if isinstance(chunk_size, bool) or not isinstance(chunk_size, numbers.Integral) or chunk_size < 1:
        raise InputError(f"chunk_size: '{chunk_size}' is not a number of samples (1 or more)")
    if isinstance(retries, bool) or not isinstance(retries, numbers.Integral) or retries < 0:
        raise InputError(f"retries: '{retries}' is not a number of retries (0 or more)")
    chunks = [samples[i:i + chunk_size] for i in range(0, len(samples), chunk_size)]

    def submit(i, workers):
        if workers is None:
            return client.submit(_run_chunk, ds, chunks[i], sign, settings, pure=False)
        return client.submit(_run_chunk, ds, chunks[i], sign, settings, pure=False, workers=workers,
                             allow_other_workers=False)

    outcome = cluster.run_chunks(client, submit, len(chunks), task_timeout=task_timeout, timeout=timeout,
                                 retries=retries)
    rows, failed, reasons = [], [], []
    for i, result in enumerate(outcome):
        first = i * chunk_size
        if result.rows is not None:
            rows.extend(result.rows)
            continue
        reasons.append(result.reason)
        for k, sample in enumerate(chunks[i]):
            failed.append(first + k)
            results = len(POINT_FIELDS) + (len(THERMAL_FIELDS) if hot else 0)
            rows.append(tuple(sample.values()) + (math.nan,) * results + (False, "failed: " + result.reason)
                        + ((None,) if hot else ()))
    if failed and len(failed) == len(samples):
        errors = [r.error for r in outcome if r.error is not None]
        if errors:
            raise errors[0]
    records = StudyList(_records(samples, rows, hot), texts, None)
    records.failed = failed
    if failed:
        warnings.warn(f"study: {len(failed)} of {len(samples)} samples failed on the cluster "
                      f"(indices {_ranges(failed)}): {reasons[0]}", RuntimeWarning, stacklevel=2)
    return records


def _ranges(indices):
    """'0-9, 20-29' for the sorted indices."""
    parts, start = [], None
    for k, i in enumerate(indices):
        if start is None:
            start = i
        if k + 1 == len(indices) or indices[k + 1] != i + 1:
            parts.append(f"{start}" if start == i else f"{start}-{i}")
            start = None
    return ", ".join(parts)
