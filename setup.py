"""Builds the Python package talwen with CMake for `pip install .`.

The extension (talwen._core), the picture module beside it and the
pure-Python files are built in build-pip/ (TALWEN_PIP_BUILD_DIR names another
folder; TALWEN_JOBS the build processes) for the Python that runs pip, and
installed into the wheel by CMake's own install rules (component python).
"""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

ROOT = Path(__file__).resolve().parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(talwen VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_py):
    """Configures, builds and installs the python component into build_lib."""

    def run(self):
        super().run()
        build = Path(os.environ.get("TALWEN_PIP_BUILD_DIR", ROOT / "build-pip"))
        jobs = os.environ.get("TALWEN_JOBS", str(os.cpu_count() or 1))
        target = Path(self.build_lib).resolve()
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            f"-DTALWEN_PYTHON={sys.executable}", "-DTALWEN_BUILD_PYTHON=ON",
            "-DTALWEN_BUILD_TESTS=OFF", "-DTALWEN_BUILD_BENCH=OFF",
            "-DTALWEN_PYTHON_PACKAGE_DIR=."])
        subprocess.check_call(["cmake", "--build", str(build), "-j", jobs, "--target",
                               "talwen_python", "talwen_plots_module", "talwen_python_sources"])
        subprocess.check_call(["cmake", "--install", str(build), "--component", "python",
                               "--prefix", str(target)])


class BinaryDistribution(Distribution):
    """A wheel for this platform and Python: it carries compiled modules."""

    def has_ext_modules(self):
        return True

    def has_pure_modules(self):
        # The package's files come from CMake's install, not from a list
        # here: without this, setuptools never runs build_py.
        return True


setup(version=version(), cmdclass={"build_py": CMakeBuild}, distclass=BinaryDistribution)
