"""Python refuses what the command line refuses, in the reader's words:
values no data set can hold, numbers of threads, and items the data set does
not have."""

import math
import re

import numpy as np
import pytest

import talwen
from conftest import reference_path, reference_text

INT_RANGE = "(-2147483648 .. 2147483647)"
REAL_RANGE = "(magnitude at most 1.7976931348623157e+308)"


@pytest.fixture
def ds():
    return talwen.read_data_set(reference_path("CYL2G001"))


# (item, the value in Python, the same value as a data set's text, the reason)
VALUES = [
    ("RB", math.nan, "nan", "'nan' is not a number"),
    ("ALFW", -math.nan, "nan", "'nan' is not a number"),
    ("EPS", 10**400, "1" + "0" * 400,
     "'10000000000000000000000000000000... (401 characters)' is out of the range of a real number " + REAL_RANGE),
    ("NPZ", 2**31, "2147483648", "'2147483648' is out of the range of an integer " + INT_RANGE),
    ("NPFI(2)", -2**70, str(-2**70), f"'{-2**70}' is out of the range of an integer " + INT_RANGE),
    ("IMAX", np.int64(2**40), str(2**40), f"'{2**40}' is out of the range of an integer " + INT_RANGE),
]


@pytest.mark.parametrize("key,value,text,why", VALUES, ids=[v[0] for v in VALUES])
def test_an_edit_the_reader_could_not_have_read_raises_its_message(ds, key, value, text, why, tmp_path):
    with pytest.raises(talwen.InputError) as refused:
        ds.replace(**{key: value})
    place = re.escape(ds.label) + r": (record \w item \d+ \(" + re.escape(key) + r"\)): "
    m = re.fullmatch(place + "(.*)", str(refused.value))
    assert m, str(refused.value)
    assert m.group(2) == why
    # the reader, given the same value as text, names the same item with the same words
    integer = dict((item[0], item[2]) for item in talwen.ITEMS)[key.partition("(")[0]]
    marker = 987654 if integer else 987654.25
    probe = ds.replace(**{key: marker})
    probe.write(tmp_path / "PROBE.DAN")
    written = (tmp_path / "PROBE.DAN").read_text()
    assert written.count(str(marker)) == 1
    (tmp_path / "PROBE.DAN").write_text(written.replace(str(marker), text))
    with pytest.raises(talwen.InputError) as read:
        talwen.read_data_set(tmp_path / "PROBE.DAN")
    assert str(read.value).endswith(f": {m.group(1)}: {why}"), str(read.value)


def test_infinities_are_refused_with_the_range_of_a_real_number(ds):
    for key in ["ALFW", "RB", "EPS", "GAM", "DOKW", "KPAR", "TEMP", "XSW(1)", "YSW(2)", "FIKW(2)"]:
        for value in [math.inf, -math.inf, np.float64("inf")]:
            with pytest.raises(talwen.InputError, match=re.escape(f"({key}): '") + r"-?inf' is out of the range "
                                                         "of a real number"):
                ds.replace(**{key: value})


def test_a_data_set_from_elsewhere_is_checked_by_the_core(ds):
    # a dict that never went through DataSet: validate refuses what the reader would
    items = ds.to_dict()
    items["RB"] = math.nan
    with pytest.raises(talwen.InputError, match=r"^L: record H item 2 \(RB\): 'nan' is not a number$"):
        talwen._core.compute(items, "L", "film")
    items = ds.to_dict()
    items["NPZ"] = 2**31
    with pytest.raises(talwen.InputError, match=r"record F item 1 \(NPZ\): '2147483648' is out of the range"):
        talwen._core.compute(items, "L", "film")


def test_studies_refuse_such_values_before_computing_anything(ds):
    cases = [
        (lambda: talwen.sweep(ds, OBR=[1000.0, 2000.0], RB=[0.1, math.nan]), r"\(RB\): 'nan' is not a number"),
        (lambda: talwen.sweep(ds, NPZ=np.array([8, 2**40])), r"\(NPZ\): '1099511627776' is out of the range"),
        (lambda: talwen.sweep(ds, NPZ=[8.5]), r"\(NPZ\): '8.5' is not an integer"),
        (lambda: talwen.study(ds, [{"OBR": 1000.0}, {"KPAR": -math.inf}]), r"\(KPAR\): '-inf' is out of"),
        (lambda: talwen.study(ds, [{"CR": 10**400}]), r"\(CR\): '1000.*' is out of the range of a real"),
    ]
    for run, message in cases:
        with pytest.raises(talwen.InputError, match=message):
            run()


@pytest.mark.parametrize("jobs", [2**40, -1, 2**31, 1.5, True, "2"])
def test_a_number_of_threads_is_refused_like_the_command_lines(ds, jobs):
    message = re.escape(f"jobs: '{jobs}' is not a number of threads (0 .. 2147483647; 0 = one per core)")
    with pytest.raises(talwen.InputError, match=message):
        talwen.sweep(ds, jobs=jobs, OBR=[1000.0])
    with pytest.raises(talwen.InputError, match=message):
        talwen.study(ds, [{"OBR": 1000.0}], jobs=jobs)


def test_a_study_may_vary_only_the_items_the_data_set_has(ds):
    label = re.escape(ds.label)
    with pytest.raises(talwen.InputError,
                       match=label + r": record C item 5 \(FIPW\(3\)\): the data set has no wedge 3 \(LKL = 2\)"):
        talwen.sweep(ds, **{"FIPW(3)": [1.0, 2.0]})
    with pytest.raises(talwen.InputError, match=r"record E item 4 \(NPFI\(4\)\): the data set has no wedge 4"):
        talwen.study(ds, [{"OBR": 2000.0}, {"NPFI(4)": 8}])
    # refused on the client, before any task goes to a cluster
    with pytest.raises(talwen.InputError, match=r"\(XSW\(3\)\): the data set has no wedge 3"):
        talwen.study(ds, [{"XSW(3)": 0.1}], client=object())
    # ds.replace says the same kind of thing for the same item
    with pytest.raises(IndexError, match="FIPW"):
        ds.replace(**{"FIPW(3)": 1.0})
    # the items it has are fine, and a sample that gives LKL with the wedge is its own point
    assert talwen.study(ds, [{"FIPW(2)": 195.0}])[0]["completed"]
    fewer = talwen.study(ds, [{"LKL": 1, "FIPW(2)": 195.0}])[0]
    assert not fewer["completed"] and "no wedge 2 (LKL = 1)" in fewer["status"]
