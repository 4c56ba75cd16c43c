#!/usr/bin/env bash
# CI of the installed forms of talwen (after scripts/test.sh has built build/):
#  0. `cmake --install build` to a scratch prefix: the example run with the
#     installed program from a folder outside the tree, `import talwen`;
#  1. the Windows program (scripts/windows.sh) under wine64 on every reference
#     data set and solver path, compared byte for byte with the Linux build
#     (reports, stamped data set, console, exit status); a folder given with
#     a drive letter and backslashes; Ctrl-C (130, the data set untouched);
#     a second run in the same folder waits for the first;
#  2. the Debian packages (scripts/package.sh), unpacked into a scratch root
#     and their dependencies resolved by apt; the example run with the
#     unpacked program from a folder outside the tree, `import talwen` of the
#     unpacked module;
#  3. `pip install .` into a venv (Debian's Python, offline) and the Python
#     tests against the installed package.
# Installs what it needs with apt-get (scripts/deps.sh --ci).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
bash scripts/deps.sh --ci
jobs="${TALWEN_JOBS:-$(nproc)}"
linux="$root/build/src/talwen"
[ -x "$linux" ] || { echo "ci-install: build/src/talwen is missing (run scripts/test.sh first)" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $* ($(date -u +%T))"; }

# A classic-run folder for the reference data set $1 in $2.
prepare() {
  mkdir -p "$2/DAN" "$2/WYN"
  cp "$root/tests/data/reference/$1/$1.DAN" "$2/DAN/"
  printf '\n\n\n\n\n\n\n\n\n%s\n' "$1" >"$2/DAN/AANAZWA"
}

# ----------------------------------------------------------- cmake --install --
step "cmake --install to a scratch prefix"
prefix="$scratch/prefix"
cmake --install build --prefix "$prefix" >/dev/null
mkdir -p "$scratch/installed"
cp -r "$prefix/share/talwen/examples/DAN" "$prefix/share/talwen/examples/WYN" "$scratch/installed/"
(cd "$scratch/installed" && "$prefix/bin/talwen" run PRZYKLAD --plots pictures >/dev/null) || fail "the installed program did not run the example"
ls "$scratch/installed/pictures/"*.svg >/dev/null 2>&1 || fail "the installed program drew no picture"
pydir="$(echo "$prefix"/lib/python3*/dist-packages)"
(cd "$scratch" && PYTHONPATH="$pydir" /usr/bin/python3 -c \
  "import talwen; assert talwen.__file__.startswith('$prefix'); print('installed module:', talwen.compute(talwen.read_data_set('installed/DAN/PRZYKLAD.DAN')).eps)") ||
  fail "the installed Python module did not import"

# ---------------------------------------------------------------- Windows --
step "Windows build"
TALWEN_JOBS="$jobs" bash scripts/windows.sh
exe="$root/build-windows/talwen.exe"
if x86_64-w64-mingw32-objdump -p "$exe" | grep 'DLL Name' | grep -viE 'KERNEL32|msvcrt|USER32|ADVAPI32|WS2_32|api-ms-win' ; then
  fail "talwen.exe needs a DLL that Windows does not have"
fi
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
wine "$exe" --version

step "Windows: reference data sets on every solver path"
for dir in "$root"/tests/data/reference/*/; do
  name="$(basename "$dir")"
  for path in scalar portable avx2 avx512; do
    for system in linux windows; do
      run="$scratch/ref/$name-$path/$system"
      prepare "$name" "$run"
      set +e
      if [ $system = linux ]; then
        (cd "$run" && TALWEN_SOLVER_PATH=$path "$linux" >console.txt 2>errors.txt)
      else
        (cd "$run" && TALWEN_SOLVER_PATH=$path wine "$exe" >console.txt 2>errors.txt)
      fi
      echo $? >"$run/exit.txt"
      set -e
    done
    if ! diff -r "$scratch/ref/$name-$path/linux" "$scratch/ref/$name-$path/windows" >/dev/null; then
      fail "$name ($path): talwen.exe differs from the Linux build"
      diff -r "$scratch/ref/$name-$path/linux" "$scratch/ref/$name-$path/windows" | head -20 >&2 || true
    fi
  done
done

step "Windows: a folder with a drive letter and backslashes"
prepare CYL2G001 "$scratch/drive/linux"
prepare CYL2G001 "$scratch/drive/windows"
(cd "$scratch/drive/linux" && "$linux" run CYL2G001 >console.txt 2>errors.txt)
winfolder="$(winepath -w "$scratch/drive/windows")"
(cd "$scratch" && wine "$exe" run CYL2G001 -C "$winfolder" >"$scratch/drive/windows/console.txt" 2>"$scratch/drive/windows/errors.txt")
diff -r "$scratch/drive/linux" "$scratch/drive/windows" || fail "run -C 'Z:\\...' differs from the Linux build"

step "Windows: Ctrl-C and a second run in the same folder"
# (TALWEN_TEST_PAUSE holds the run after its first evaluation until the file goes)
held="$scratch/held"
prepare CYL2G001 "$held"
cp "$held/DAN/CYL2G001.DAN" "$scratch/before.DAN"
(cd "$held" && TALWEN_TEST_PAUSE=evaluation:paused exec wine "$exe" >console.txt 2>errors.txt) &
first=$!
for _ in $(seq 300); do [ -e "$held/paused" ] && break; sleep 0.1; done
kill -INT "$first"
set +e
wait "$first"
status=$?
set -e
[ "$status" = 130 ] || fail "Ctrl-C: exit status $status, not 130"
cmp -s "$held/DAN/CYL2G001.DAN" "$scratch/before.DAN" || fail "Ctrl-C: the data set was changed"
ls -A "$held/DAN" "$held/WYN" | grep -q '\.tmp' && fail "Ctrl-C: a temporary file was left"
grep -q 'interrupted by SIGINT' "$held/errors.txt" || fail "Ctrl-C: no message: $(cat "$held/errors.txt")"
rm -f "$held/paused"
(cd "$held" && TALWEN_TEST_PAUSE=evaluation:paused exec wine "$exe" >console1.txt 2>errors1.txt) &
first=$!
for _ in $(seq 300); do [ -e "$held/paused" ] && break; sleep 0.1; done
(cd "$held" && exec wine "$exe" >console2.txt 2>errors2.txt) &
second=$!
for _ in $(seq 300); do grep -q 'waiting for it to end' "$held/errors2.txt" && break; sleep 0.1; done
grep -q 'waiting for it to end' "$held/errors2.txt" || fail "second run: it did not wait"
kill -0 "$second" 2>/dev/null || fail "second run: it ended while the first was running"
rm -f "$held/paused"
wait "$first" || fail "second run: the first ended with $?"
wait "$second" || fail "second run: it ended with $?"
cmp -s "$held/WYN/CYL2G001.CHA" "$root/tests/data/reference/CYL2G001/CYL2G001.CHA" ||
  fail "second run: its report differs from the reference"
[ -e "$held/WYN/.CYL2G001.lock" ] && fail "second run: the lock file was left"

# ---------------------------------------------------------- Debian package --
step "Debian packages"
TALWEN_JOBS="$jobs" bash scripts/package.sh
debs=("$root"/build/packages/*.deb)
apt-get install --simulate -qq "${debs[@]/#/}" >/dev/null || fail "the packages' dependencies do not resolve"
pkgroot="$scratch/pkgroot"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$pkgroot"; done
mkdir -p "$scratch/example"
cp -r "$pkgroot/usr/share/talwen/examples/DAN" "$pkgroot/usr/share/talwen/examples/WYN" "$scratch/example/"
(cd "$scratch/example" && "$pkgroot/usr/bin/talwen" run PRZYKLAD --plots pictures >/dev/null) || fail "the packaged program did not run the example"
ls "$scratch/example/pictures/"*.svg >/dev/null 2>&1 || fail "the packaged program drew no picture"
(cd "$scratch" && PYTHONPATH="$pkgroot/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  "import talwen; ds = talwen.read_data_set('example/DAN/PRZYKLAD.DAN'); print('packaged module:', talwen.compute(ds).eps)") ||
  fail "the packaged Python module did not import"

# ------------------------------------------------------------ pip install --
step "pip install ."
/usr/bin/python3 -m venv --system-site-packages "$scratch/venv"
TALWEN_PIP_BUILD_DIR="$root/build-package" TALWEN_JOBS="$jobs" \
  "$scratch/venv/bin/pip" install -q --no-index --no-build-isolation "$root"
(cd "$scratch" && "$scratch/venv/bin/python" -c "import talwen, sys; assert talwen.__file__.startswith(sys.prefix), talwen.__file__")
(cd "$scratch" && TALWEN_USE_INSTALLED=1 TALWEN_BUILD_DIR="$root/build" \
  "$scratch/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests") || fail "the Python tests against the installed package"

if [ "$failures" -gt 0 ]; then
  echo "ci-install: $failures failure(s)" >&2
  exit 1
fi
echo "ci-install: all passed"
