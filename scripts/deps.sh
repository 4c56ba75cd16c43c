#!/usr/bin/env bash
# Installs the build and test dependencies that are missing (Debian packages).
# With --docs also what scripts/refresh-docs.sh needs to draw the generated
# documents (python3-matplotlib for Debian's /usr/bin/python3); --windows and
# --ci: see below.
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
command -v pkg-config >/dev/null 2>&1 || need+=(pkgconf)
# Debian's python3 runs the validation test (standard library only).
[ -x /usr/bin/python3 ] || need+=(python3)
# libplplot-dev brings the PLplot library with its SVG driver and font data
# (libplplot17, libplplot-data), which the pictures (--plots) need at run time.
# The Python module: pybind11 and the headers of Debian's Python; numpy for its
# arrays, pytest for its tests, dask and distributed for studies on a cluster.
# chromium and poppler-utils (pdftotext, pdfinfo, pdftoppm) for the tests of the HTML reports in a
# headless browser and printed to PDF; python3-matplotlib for the figures of the Python module.
for pkg in libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libplplot-dev \
           pybind11-dev python3-dev python3-numpy python3-pytest python3-dask python3-distributed \
           chromium poppler-utils python3-matplotlib; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done

if [ "${1:-}" = "--docs" ]; then
  dpkg -s librsvg2-bin >/dev/null 2>&1 || need+=(librsvg2-bin)
fi
# --windows: the cross-compiler of scripts/windows.sh; --package: the tools of
# the Debian packages (dpkg-shlibdeps); --ci: all of that, wine to run the
# Windows program and venv, pip and setuptools for `pip install .`.
case "${1:-}" in
  --windows) extra=(g++-mingw-w64-x86-64-posix) ;;
  --package) extra=(dpkg-dev file) ;;
  --ci) extra=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev file python3-venv python3-pip python3-setuptools
               python3-wheel) ;;
  *) extra=() ;;
esac
for pkg in "${extra[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done

if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
