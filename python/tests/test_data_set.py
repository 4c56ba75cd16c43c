"""DataSet: items by name, edits, copies, dict and pickle round trips, and the
written data set that the classic run reads back to the same values."""

import math
import pickle
import struct

import pytest

import talwen
from conftest import NAMES, reference_path, reference_text, run_cli

ITEM_NAMES = [item[0] for item in talwen.ITEMS]


def bits(value):
    """A value's exact bits (tells 0.0 from -0.0)."""
    if isinstance(value, list):
        return [bits(v) for v in value]
    return struct.pack("<d", value) if isinstance(value, float) else value


@pytest.fixture
def ds():
    return talwen.read_data_set(reference_path("CYL2G001"))


def test_every_item_by_its_data_set_name(ds):
    assert ITEM_NAMES[:3] == ["WZ", "ALFW", "EPS"] and ITEM_NAMES[35] == "MI" and len(ITEM_NAMES) == 45
    # then the pads of a tilting-pad bearing: none in a fixed bore
    assert ITEM_NAMES[36:] == ["NPAD", "WHIRL", "PADARC", "PIVOT", "POFF", "PRELD", "PADJ", "NPFIP", "PIVK"]
    assert ds.NPAD == 0 and ds.PRELD == [] and ds.WHIRL == 1.0
    assert (ds.WZ, ds.ALFW, ds.OBR, ds.CR, ds.LKL, ds.NPZ, ds.MI) == (5000.0, 270.0, 3000.0, 1e-4, 2, 10, 0.0)
    # per-wedge items: 0-based lists of LKL values, wedge 1 first
    assert ds.FIPW == [10.0, 190.0] and ds.FIKW == [170.0, 350.0] and ds.NPFI == [32, 32]
    assert ds.get("FIPW(2)") == 190.0 and ds.get("OBR") == 3000.0
    assert set(ds.to_dict()) == set(ITEM_NAMES)


def test_edits_check_the_kind_of_each_item(ds):
    ds.OBR = 1500
    assert ds.OBR == 1500.0 and isinstance(ds.OBR, float)
    ds.FIPW[1] = 200.0
    assert ds.get("FIPW(2)") == 200.0
    for name, value, error in [("NPZ", 10.5, TypeError), ("NPZ", "10", TypeError), ("OBR", "3000", TypeError),
                               ("ILEP", True, TypeError), ("NOPE", 1.0, AttributeError),
                               ("FIPW", [1.0] * 5, ValueError)]:
        with pytest.raises(error):
            setattr(ds, name, value)
    for key in ["FIPW(0)", "FIPW(5)", "OBR(1)", "XX(1)", "FIPW(1"]:
        with pytest.raises(KeyError):
            ds.replace(**{key: 1.0})
    with pytest.raises(TypeError):
        ds.replace(FIPW=1.0)  # a per-wedge item as a whole takes a list


def test_replace_returns_a_changed_copy(ds):
    before = ds.to_dict()
    changed = ds.replace(OBR=1000.0, **{"FIPW(2)": 200.0}, NPFI=[16, 16])
    assert ds.to_dict() == before
    assert (changed.OBR, changed.FIPW, changed.NPFI) == (1000.0, [10.0, 200.0], [16, 16])
    changed.FIKW[0] = 160.0  # lists are not shared with the original
    assert ds.FIKW == [170.0, 350.0]


@pytest.mark.parametrize("name", NAMES)
def test_dict_and_pickle_round_trips_keep_every_bit(name):
    ds = talwen.read_data_set(reference_path(name))
    again = talwen.DataSet.from_dict(ds.to_dict())
    assert bits(again.to_dict()) == bits(ds.to_dict())
    unpickled = pickle.loads(pickle.dumps(ds))
    assert bits(unpickled.to_dict()) == bits(ds.to_dict()) and unpickled.label == ds.label


AWKWARD = {"WZ": 1 / 3, "ETA": 0.1 + 0.2, "CR": 1.0000000000000002e-4, "HGRW": 5e-324, "FIO": -0.0,
           "TEMP": 1e300, "RA": -123456789.125, "KPAR": 2.0 ** -60}


@pytest.mark.parametrize("name", NAMES)
def test_written_data_set_reads_back_bit_for_bit(name, tmp_path):
    ds = talwen.read_data_set(reference_path(name))
    for source in (ds, ds.replace(**AWKWARD)):
        path = tmp_path / "WRITTEN.DAN"
        source.write(path)
        assert bits(talwen.read_data_set(path).to_dict()) == bits(source.to_dict())


@pytest.mark.parametrize("name", NAMES)
def test_classic_run_of_a_written_data_set_gives_the_reference_reports(name, exe, tmp_path):
    talwen.read_data_set(reference_path(name)).write(tmp_path / "written.DAN")
    (tmp_path / "DAN").mkdir()
    (tmp_path / "written.DAN").rename(tmp_path / "DAN" / f"{name}.DAN")
    run = run_cli(exe, tmp_path, name)
    assert run.returncode == int((reference_path(name).parent / "exit.txt").read_text())
    for ext in [".CHA", ".WSP", ".DYN", ".CIS", ".SLD"]:
        assert (tmp_path / "WYN" / f"{name}{ext}").read_text() == reference_text(name, ext), ext


def test_writing_refuses_a_value_that_is_not_finite(ds, tmp_path):
    with pytest.raises(ValueError):
        ds.replace(OBR=math.inf).write(tmp_path / "X.DAN")
    with pytest.raises(ValueError):
        ds.replace(LKL=3).write(tmp_path / "X.DAN")  # the wedge lists hold two values


REFUSED = [
    ("NPZ", 11),           # odd axial grid count
    ("CR", 0.0),           # no clearance
    ("IMAX", 1),
    ("FIPW(2)", 400.0),
]


@pytest.mark.parametrize("key,value", REFUSED)
def test_a_refused_data_set_raises_the_command_line_message(key, value, exe, tmp_path, monkeypatch):
    """The message of InputError is the line the command line prints (after
    'talwen: '), when the data set is read by the same path."""
    name = "REFUSED1"
    (tmp_path / "DAN").mkdir()
    ds = talwen.read_data_set(reference_path("CYL2G001"))
    ds = ds.replace(**{key: value})
    items = ds.to_dict()
    ds.write(tmp_path / "DAN" / f"{name}.DAN")
    run = run_cli(exe, tmp_path, name)
    assert run.returncode == 2
    monkeypatch.chdir(tmp_path)
    written = talwen.read_data_set(f"DAN/{name}.DAN")
    assert written.to_dict() == items
    with pytest.raises(talwen.InputError) as refused:
        talwen.compute(written)
    assert run.stderr == f"talwen: {refused.value}\n"
    assert isinstance(refused.value, ValueError)


def test_more_wedges_than_the_model_takes_are_refused_by_the_checks(ds, tmp_path):
    five = ds.replace(LKL=5)
    with pytest.raises(talwen.InputError, match=r"CYL2G001.DAN: record B item 6 \(LKL\) = 5"):
        talwen.compute(five)
    with pytest.raises(ValueError):
        five.write(tmp_path / "X.DAN")


def test_reading_a_broken_file_raises_input_error(tmp_path):
    text = reference_text("CYL2G001", ".DAN").replace("10 1e-05 3000", "10 1e-05 abc")
    (tmp_path / "BROKEN.DAN").write_text(text)
    with pytest.raises(talwen.InputError, match=r"BROKEN\.DAN line \d+: record F item 3 \(IMAX\): 'abc'"):
        talwen.read_data_set(tmp_path / "BROKEN.DAN")
    with pytest.raises(talwen.InputError, match="cannot open"):
        talwen.read_data_set(tmp_path / "MISSING.DAN")
