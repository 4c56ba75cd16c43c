#!/usr/bin/env bash
# Builds talwen and runs the bundled example in examples/ (DAN/ and WYN/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target talwen
cd examples
../build/src/talwen
echo
echo "Reports written to examples/WYN/:"
ls WYN
