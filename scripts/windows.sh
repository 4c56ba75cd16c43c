#!/usr/bin/env bash
# Cross-builds the Windows console program build-windows/talwen.exe with
# Debian's MinGW-w64 (installed with apt-get when missing). The runtime is
# linked in: the .exe needs no DLL beside it. Without pictures (no PLplot for
# Windows in Debian): a picture asked for is refused. TALWEN_JOBS sets the
# build processes (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --windows
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-windows -j"${TALWEN_JOBS:-$(nproc)}" --target talwen
cp build-windows/src/talwen.exe build-windows/talwen.exe
echo "build-windows/talwen.exe"
