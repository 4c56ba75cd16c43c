"""Shared fixtures of the Python tests: the reference data sets and their
reports, the built package and the command-line program."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
REFERENCE = ROOT / "tests" / "data" / "reference"
BUILD = Path(os.environ.get("TALWEN_BUILD_DIR", ROOT / "build"))

# The package as the build lays it out, unless another one is on the path
# (PYTHONPATH also reaches the worker processes of a Dask LocalCluster).
if "TALWEN_USE_INSTALLED" not in os.environ:
    package_dir = str(BUILD / "python")
    if package_dir not in sys.path:
        sys.path.insert(0, package_dir)
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [package_dir, os.environ.get("PYTHONPATH")]))

import talwen  # noqa: E402

NAMES = sorted(p.name for p in REFERENCE.iterdir() if p.is_dir())
COMPLETED = [n for n in NAMES if (REFERENCE / n / "exit.txt").read_text().strip() == "0"]
ABORTED = [n for n in NAMES if n not in COMPLETED]


def reference_path(name, ext=".DAN"):
    return REFERENCE / name / f"{name}{ext}"


def reference_text(name, ext):
    return reference_path(name, ext).read_text()


@pytest.fixture(scope="session")
def exe():
    """The talwen program of the same build."""
    path = Path(os.environ.get("TALWEN_EXE", BUILD / "src" / "talwen"))
    if not path.exists():
        pytest.skip(f"no talwen program at {path}")
    return path


def run_cli(exe, workdir, name, *args):
    """Runs the program in `workdir` (DAN/, WYN/) on the data set `name`."""
    (workdir / "DAN").mkdir(exist_ok=True)
    (workdir / "WYN").mkdir(exist_ok=True)
    (workdir / "DAN" / "AANAZWA").write_text("".join(f"linia {i}\n" for i in range(1, 10)) + name + "\n")
    return subprocess.run([str(exe), *args], cwd=workdir, capture_output=True, text=True)


def put_data_set(workdir, name, source):
    (workdir / "DAN").mkdir(exist_ok=True)
    shutil.copy(source, workdir / "DAN" / f"{name}.DAN")


# --------------------------------------------------------------- printed --

_NUMBER = re.compile(r"^([+-]?)(\d*)\.(\d+)(?:[ED]([+-]\d+))?$")


def printed_value(text):
    """The value a report prints and the unit of its last printed digit."""
    m = _NUMBER.match(text)
    assert m, f"not a report number: {text!r}"
    sign, whole, decimals, exponent = m.groups()
    e = int(exponent or 0)
    value = float(f"{sign}{whole or '0'}.{decimals}e{e}")
    return value, 10.0 ** (e - len(decimals))


def assert_printed(value, text, what=""):
    """`value` prints as `text`: it lies within half a unit of the last
    printed digit (and a hair for the decimal rounding of the bound)."""
    printed, unit = printed_value(text)
    assert abs(value - printed) <= 0.5 * unit * (1 + 1e-9) + 1e-12 * abs(printed), (
        f"{what}: {value!r} does not print as {text}")
