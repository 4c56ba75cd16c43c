"""A data set as a Python object: every item by its data-set name."""

import copy
import math
import numbers

from . import _core

# (name, record, integer, per_wedge, unit, meaning) of every item, in the
# order of the records A .. H: the same table the C++ core edits data sets by.
ITEMS = tuple(_core.items())
_BY_NAME = {item[0]: item for item in ITEMS}
MAX_WEDGES = 4
MAX_PADS = 12
# The items of a tilting-pad bearing (records I, J and the optional K after
# record H): per-pad lists hold one value per pad; a data set without them is
# a fixed bore. PIVK, the pivots' stiffness, may be left empty: rigid pivots.
_PER_PAD = {item[0] for item in ITEMS if item[1] in "JK"}
_PAD_DEFAULTS = {item[0]: ([] if item[3] else (0 if item[2] else 1.0 if item[0] == "WHIRL" else 0.0))
                 for item in ITEMS if item[1] in "IJK"}
_OPTIONAL_PER_PAD = {item[0] for item in ITEMS if item[1] == "K"}


def _most(name):
    return MAX_PADS if name in _PER_PAD else MAX_WEDGES


def _check_value(name, value, integer, label="data set"):
    """The value as the item holds it. TypeError for a value of the wrong
    kind; talwen.InputError, worded as the reader words it, for a value the
    reader could not have read (NaN, an infinity, an integer beyond the range
    of an int)."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"item {name}: a number is expected, got {type(value).__name__}")
    if integer and not isinstance(value, numbers.Integral):
        raise TypeError(f"item {name}: an integer is expected, got {type(value).__name__}")
    _core.check_item(label, name, value)
    return int(value) if integer else float(value)


def _split_item(key):
    """'OBR' -> ('OBR', None); 'FIPW(2)' -> ('FIPW', 1) (0-based list index)."""
    name, paren, rest = key.partition("(")
    if name not in _BY_NAME:
        raise KeyError(f"no data-set item named '{key}'")
    per_wedge = _BY_NAME[name][3]
    if not paren:
        return name, None
    if not per_wedge or not rest.endswith(")") or not rest[:-1].isdigit():
        raise KeyError(f"item '{key}': expected a per-wedge item as NAME(WEDGE), e.g. FIPW(1)")
    wedge = int(rest[:-1])
    if not 1 <= wedge <= _most(name):
        what = "pad" if name in _PER_PAD else "wedge"
        raise KeyError(f"item '{key}': the {what} number must be 1 .. {_most(name)}")
    return name, wedge - 1


class DataSet:
    """The values of one data set, in the units of the data set (angles in
    degrees). Every item is an attribute of its data-set name: ``ds.OBR``,
    ``ds.CR``, ``ds.ILEP``. The per-wedge items FIPW, FIKW, XSW, YSW and NPFI
    are Python lists of LKL values, wedge 1 first: ``ds.FIPW[0]`` is FIPW(1).
    Integer items (ILEP, LKL, NPFI, NPZ, IMAX, ISOM, IDRUK) take ints only.

    ``label`` names the data set in the messages of a refused data set (the
    path it was read from)."""

    __slots__ = ("_items", "label")

    def __init__(self, items=None, label="data set"):
        object.__setattr__(self, "_items", {})
        object.__setattr__(self, "label", str(label))
        if items is None:
            raise TypeError("DataSet needs its items: use talwen.read_data_set(path) or DataSet.from_dict(d)")
        items = dict(items)
        for name, value in _PAD_DEFAULTS.items():
            items.setdefault(name, copy.deepcopy(value))
        missing = [name for name in _BY_NAME if name not in items]
        if missing:
            raise KeyError("the data set has no item " + ", ".join(missing))
        for key, value in items.items():
            setattr(self, key, value)

    # -- items ---------------------------------------------------------------
    def __getattr__(self, name):
        items = object.__getattribute__(self, "_items")
        if name in items:
            return items[name]
        raise AttributeError(f"DataSet has no item or attribute '{name}'")

    def __setattr__(self, name, value):
        if name == "label":
            object.__setattr__(self, name, str(value))
            return
        item = _BY_NAME.get(name)
        if item is None:
            raise AttributeError(f"no data-set item named '{name}'")
        _, _, integer, per_wedge, _, _ = item
        if per_wedge:
            if isinstance(value, (str, bytes)) or not hasattr(value, "__iter__"):
                raise TypeError(f"item {name}: a list of one value per wedge is expected")
            values = list(value)
            if len(values) > _most(name):
                what = "pads" if name in _PER_PAD else "wedges"
                raise ValueError(f"item {name}: {len(values)} values, at most {_most(name)} {what}")
            self._items[name] = [_check_value(f"{name}({k + 1})", v, integer, self.label)
                                 for k, v in enumerate(values)]
        else:
            self._items[name] = _check_value(name, value, integer, self.label)

    def __dir__(self):
        return list(_BY_NAME) + ["label", "replace", "to_dict", "from_dict", "write", "get", "set"]

    def get(self, key):
        """The value of an item by its data-set name, 'OBR' or 'FIPW(2)'
        (the wedge number NKL counts from 1, as in the data set)."""
        name, index = _split_item(key)
        value = self._items[name]
        return value if index is None else value[index]

    def set(self, key, value):
        """Sets an item by its data-set name, 'OBR' or 'FIPW(2)'."""
        name, index = _split_item(key)
        if index is None:
            setattr(self, name, value)
            return
        values = self._items[name]
        if name in _OPTIONAL_PER_PAD and len(values) <= index < self._items["NPAD"]:
            values.extend([0.0] * (self._items["NPAD"] - len(values)))  # the others stay rigid
        if index >= len(values):
            raise IndexError(f"item {key}: the data set has {len(values)} wedges")
        values[index] = _check_value(key, value, _BY_NAME[name][2], self.label)

    def replace(self, **items):
        """A changed copy: ``ds.replace(OBR=3000.0, CR=1.2e-4)``; per-wedge
        entries by their data-set name, ``ds.replace(**{"FIPW(2)": 200.0})``,
        or a whole list, ``ds.replace(FIPW=[30.0, 210.0])``."""
        changed = self.copy()
        for key, value in items.items():
            changed.set(key, value)
        return changed

    def copy(self):
        return DataSet(copy.deepcopy(self._items), self.label)

    # -- conversion ----------------------------------------------------------
    def to_dict(self):
        """Every item by name (a fresh dict; per-wedge items as lists)."""
        return copy.deepcopy(self._items)

    @classmethod
    def from_dict(cls, items, label="data set"):
        return cls(copy.deepcopy(dict(items)), label)

    def _core_items(self):
        """The items for the C++ core, after checking that every per-wedge
        list holds LKL values."""
        lkl = self._items["LKL"]
        if 1 <= lkl <= MAX_WEDGES:
            for name, item in _BY_NAME.items():
                if item[3] and name not in _PER_PAD and len(self._items[name]) != lkl:
                    raise ValueError(f"item {name}: {len(self._items[name])} values for LKL = {lkl} wedges")
        return self._items

    def write(self, path, title=None):
        """Writes the data set as a text file that a classic run reads back to
        the same values (every real as its shortest exact text)."""
        for name, value in self._items.items():
            for v in value if isinstance(value, list) else [value]:
                if isinstance(v, float) and not math.isfinite(v):
                    raise ValueError(f"item {name}: {v} cannot be written")
        text = _core.write_data_set(self._core_items(), title or f"TALWEN data set ({self.label})")
        with open(path, "w", encoding="ascii", newline="\n") as out:
            out.write(text)

    # -- pickling (Dask sends data sets to its workers) ----------------------
    def __getstate__(self):
        return {"items": self.to_dict(), "label": self.label}

    def __setstate__(self, state):
        object.__setattr__(self, "_items", {})
        object.__setattr__(self, "label", state["label"])
        items = dict(state["items"])
        for name, value in _PAD_DEFAULTS.items():
            items.setdefault(name, copy.deepcopy(value))
        for key, value in items.items():
            setattr(self, key, value)

    def __eq__(self, other):
        return isinstance(other, DataSet) and self._items == other._items

    def __repr__(self):
        shown = ", ".join(f"{k}={v!r}" for k, v in self._items.items())
        return f"DataSet({shown})"


def read_data_set(path):
    """Reads a data set file (10 heading lines and the records A .. H).
    Raises talwen.InputError with the reader's message for a file that
    cannot be read."""
    return DataSet(_core.read_data_set(str(path)), label=str(path))
