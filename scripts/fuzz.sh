#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) in build-fuzz/
# and runs each for a bounded time. Usage: scripts/fuzz.sh [SECONDS per target]
# (default 60). The data-set target starts from the reference data sets and
# the example, the command-line target from tests/fuzz/seeds. Fails when a
# target finds a crash, a sanitizer report or a broken property; the input is
# left in build-fuzz/artifacts/ (add it to tests/fuzz/regressions/TARGET/ with
# the fix).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/deps.sh
fuzzer_works() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local dir
  dir=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$dir/t.cpp"
  clang++ -fsanitize=fuzzer "$dir/t.cpp" -o "$dir/t" >/dev/null 2>&1
  local ok=$?
  rm -rf "$dir"
  return $ok
}
if ! fuzzer_works; then
  echo "installing: clang libclang-rt-dev"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang libclang-rt-dev
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALWEN_FUZZ=ON \
  -DTALWEN_BUILD_TESTS=OFF -DTALWEN_BUILD_BENCH=OFF -DTALWEN_BUILD_PYTHON=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_data_set fuzz_command_line

mkdir -p build-fuzz/corpus/data_set build-fuzz/corpus/command_line build-fuzz/artifacts
for f in tests/data/reference/*/*.DAN examples/DAN/*.DAN; do
  cp "$f" "build-fuzz/corpus/data_set/$(basename "$(dirname "$f")")-$(basename "$f")"
done
cp tests/fuzz/seeds/command_line/* build-fuzz/corpus/command_line/
for d in data_set command_line; do
  [ -d "tests/fuzz/regressions/$d" ] && cp tests/fuzz/regressions/$d/* build-fuzz/corpus/$d/ 2>/dev/null || true
done

status=0
for target in data_set command_line; do
  dict=()
  [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
  echo "fuzzing $target for ${seconds}s"
  if ! ./build-fuzz/tests/fuzz/fuzz_$target build-fuzz/corpus/$target "${dict[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/artifacts/$target- 2> build-fuzz/$target.log; then
    echo "fuzz_$target FAILED: see build-fuzz/$target.log and build-fuzz/artifacts/"
    tail -40 build-fuzz/$target.log
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' build-fuzz/$target.log | sed "s/^/  $target /"
done
exit $status
