"""TALWEN: static and dynamic characteristics of hydrodynamic journal bearings.

    import talwen
    ds = talwen.read_data_set("examples/DAN/PRZYKLAD.DAN")
    op = talwen.compute(ds)
    print(op.eps, op.attitude, op.hmin, op.stiffness)
    table = talwen.sweep(ds, OBR=[1000.0, 2000.0, 3000.0], CR=[8e-5, 1e-4])

See docs/python.md.
"""

from . import _core
from ._core import InputError
from .data_set import ITEMS, DataSet, read_data_set
from .results import OperatingPoint, Orbit, Wedge
from .study import POINT_FIELDS, compute, study, sweep

__all__ = [
    "DataSet",
    "ITEMS",
    "InputError",
    "OperatingPoint",
    "Orbit",
    "POINT_FIELDS",
    "Wedge",
    "compute",
    "read_data_set",
    "study",
    "sweep",
]
