"""TALWEN: static and dynamic characteristics of hydrodynamic journal bearings.

    import talwen
    ds = talwen.read_data_set("examples/DAN/PRZYKLAD.DAN")
    op = talwen.compute(ds)
    print(op.eps, op.attitude, op.hmin, op.stiffness)
    table = talwen.sweep(ds, OBR=[1000.0, 2000.0, 3000.0], CR=[8e-5, 1e-4])
    hot = talwen.compute(ds, thermal=talwen.Thermal(inlet=40, oil="VG46"))
    print(hot.thermal.effective, hot.checks, hot.verdict)
    k = talwen.coefficient_table(ds, [1000.0, 3000.0], thermal=talwen.Thermal(inlet=40, oil="VG46"))

See docs/python.md.
"""

from . import _core
from ._core import InputError, InternalError, equilibrium, memory_limit, set_equilibrium, set_memory_limit
from .data_set import ITEMS, DataSet, read_data_set
from .pictures import Picture
from .results import OperatingPoint, Orbit, StudyList, SweepTable, ThermalState, Wedge
from .study import (COEFFICIENT_KEYS, POINT_FIELDS, THERMAL_FIELDS, TalwenWarning, coefficient_table, compute,
                    study, sweep)
from .thermal import Thermal

__all__ = [
    "COEFFICIENT_KEYS",
    "DataSet",
    "ITEMS",
    "InputError",
    "InternalError",
    "OperatingPoint",
    "Picture",
    "Orbit",
    "POINT_FIELDS",
    "StudyList",
    "THERMAL_FIELDS",
    "SweepTable",
    "TalwenWarning",
    "Thermal",
    "ThermalState",
    "Wedge",
    "coefficient_table",
    "compute",
    "equilibrium",
    "memory_limit",
    "read_data_set",
    "set_equilibrium",
    "set_memory_limit",
    "study",
    "sweep",
]
