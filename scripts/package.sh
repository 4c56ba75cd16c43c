#!/usr/bin/env bash
# Builds the Debian packages into build/packages/: talwen_<version>_amd64.deb
# (the program, its picture module, the manual and the example) and
# python3-talwen_<version>_amd64.deb (the Python package). Installs what it
# needs with apt-get. The build for /usr is made in build-package/.
#   sudo apt install ./build/packages/talwen_*_amd64.deb ./build/packages/python3-talwen_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --package
mkdir -p build/packages
# (the Python options named: `pip install .` may share this build, see scripts/ci-install.sh)
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DTALWEN_BUILD_TESTS=OFF -DTALWEN_BUILD_BENCH=OFF -DTALWEN_PACKAGE_DIR="$PWD/build/packages" \
      -DTALWEN_PYTHON=/usr/bin/python3 -DTALWEN_PYTHON_PACKAGE_DIR=lib/python3/dist-packages >/dev/null
cmake --build build-package -j"${TALWEN_JOBS:-$(nproc)}"
(cd build-package && cpack -G DEB >/dev/null)
ls build/packages/*.deb
