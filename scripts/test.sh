#!/usr/bin/env bash
# Builds talwen and runs all tests: the C++ tests with ctest, then the tests of
# the Python module with Debian's pytest. With TALWEN_SANITIZE=1 the build uses
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-sanitize/), with
# TALWEN_SANITIZE=thread ThreadSanitizer (in build-tsan/); both without the
# Python module. TALWEN_JOBS sets the build and test processes (default: one
# per core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ "${TALWEN_SANITIZE:-0}" = "1" ]; then
  dir=build-sanitize
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALWEN_SANITIZE=ON -DTALWEN_BUILD_BENCH=OFF -DTALWEN_BUILD_PYTHON=OFF >/dev/null
elif [ "${TALWEN_SANITIZE:-0}" = "thread" ]; then
  dir=build-tsan
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALWEN_SANITIZE_THREAD=ON -DTALWEN_BUILD_BENCH=OFF -DTALWEN_BUILD_PYTHON=OFF >/dev/null
  export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
else
  dir=build
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
jobs="${TALWEN_JOBS:-$(nproc)}"
cmake --build "$dir" -j"$jobs"
ctest --test-dir "$dir" --output-on-failure -j"$jobs"

if [ -d "$dir/python/talwen" ]; then
  set +e
  PYTHONPATH="$PWD/$dir/python" TALWEN_BUILD_DIR="$PWD/$dir" /usr/bin/python3 -m pytest python/tests -q
  status=$?
  set -e
  # 5: pytest collected no test, which here means the tests were not found.
  if [ "$status" -eq 5 ]; then
    echo "pytest found no tests in python/tests" >&2
    exit 1
  fi
  exit "$status"
fi
