#!/usr/bin/env bash
# Builds talwen and redraws the generated documents: docs/validation.md and
# docs/validation.png (with the data sets in validation/cases/) from runs of
# the executable, and the manual's figure docs/conventions.png. Needs Debian's
# python3-matplotlib, which scripts/deps.sh --docs installs (the tests do not
# need it). TALWEN_BUILD_DIR names the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --docs
build=${TALWEN_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target talwen
/usr/bin/python3 docs/figures/conventions.py
/usr/bin/python3 validation/refresh.py "$build/src/talwen"
