#!/usr/bin/env bash
# Runs two builds of talwen on every data set we have and lists every output
# that differs: for a change that must not change results.
#
#   bash scripts/compare-outputs.sh OLD_TALWEN NEW_TALWEN [PATHS]
#
# The data sets: ../shared/reference/*, ../shared/perf/*, examples/PRZYKLAD,
# tests/data/angles/*, and tilting-pad bearings that `talwen new` writes.
# The commands: the classic run (reports, stamped data set, console, standard
# error, exit status) on every solver path in PATHS (default: scalar portable
# avx2 avx512; a path the processor lacks runs as its fallback on both
# sides); `run --json --html` on the scalar path and the processor's own; a
# speed and a load sweep with their CSV, JSON and coefficient table, `thermal
# --json` and `new`. How a command ran (wall time, version, date, the threads
# that its solutions happened to use) is masked. Python modules are compared
# too when TALWEN_COMPARE_PYTHON_OLD and _NEW name the folders holding the
# two talwen packages.
# Prints one line per difference and ends with "N differ, N same"; exits 1
# when anything differs.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")"; new="$(realpath "$2")"
paths="${3:-scalar portable avx2 avx512}"
shared="$here/../shared"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
same=0; differ=0

mask() {  # the parts of a document that differ between any two runs
    sed -E -e 's/"wall_time(_s)?": *[-0-9.eE+]+/"wall_time": 0/g' \
           -e 's/"version": *"[^"]*"/"version": ""/g' \
           -e 's/"(solve_threads|largest_crew|crews_stopped)": *[a-z0-9]+/"\1": 0/g' \
           -e 's#<th>(wall time|date|program)</th><td>[^<]*#<th>\1</th><td>#g' "$1" 2>/dev/null
}

compare_dirs() {  # compare_dirs LABEL DIR_OLD DIR_NEW
    local f rel
    while IFS= read -r f; do
        rel="${f#$2/}"
        if [ ! -e "$3/$rel" ]; then echo "differ: $1: $rel missing in new"; differ=$((differ + 1)); continue; fi
        if cmp -s <(mask "$f") <(mask "$3/$rel"); then same=$((same + 1))
        else echo "differ: $1: $rel"; differ=$((differ + 1)); fi
    done < <(find "$2" -type f | sort)
    while IFS= read -r f; do
        rel="${f#$3/}"
        [ -e "$2/$rel" ] || { echo "differ: $1: $rel only in new"; differ=$((differ + 1)); }
    done < <(find "$3" -type f | sort)
}

run_case() {  # run_case LABEL NAME DAN PATH COMMAND...
    local label="$1" name="$2" dan="$3" path="$4"; shift 4
    local side exe d
    for side in old new; do
        exe="$old"; [ "$side" = new ] && exe="$new"
        d="$work/$side"
        rm -rf "$d"; lay "$d" "$name" "$dan"
        (cd "$d" && TALWEN_SOLVER_PATH="$path" timeout 600 "$exe" "$@" > out/stdout 2> out/stderr; echo $? > out/exit) 2>/dev/null \
            || true
    done
    compare_dirs "$label [$path] $*" "$work/old" "$work/new"
}

# A folder with DAN/NAME.DAN, DAN/AANAZWA naming it, and out/ for what a
# command prints and writes.
lay() {  # lay DIR NAME SOURCE_DAN
    mkdir -p "$1/DAN" "$1/WYN" "$1/out"
    cp "$3" "$1/DAN/$2.DAN"
    printf '\n\n\n\n\n\n\n\n\n%-8s\n' "$2" > "$1/DAN/AANAZWA"
}

sets=()
for d in "$shared"/reference/*/ "$shared"/perf/*/ "$here"/tests/data/angles/*/; do
    [ -d "$d" ] || continue
    n="$(basename "$d")"; [ -f "$d/$n.DAN" ] && sets+=("$n|$d/$n.DAN")
done
sets+=("PRZYKLAD|$here/examples/DAN/PRZYKLAD.DAN")
# Tilting-pad bearings as `new` writes them (by the old build, so both sides
# read the same text; `new` itself is compared below).
mkdir -p "$work/pads"
(cd "$work/pads" && "$old" new TP5LBP >/dev/null 2>&1 --tilting-pad --pads 5 --arc 60 --load 8000 \
   && "$old" new TP4LOP >/dev/null 2>&1 --tilting-pad --pads 4 --arc 70 --preload 0.3 --load-on-pad --load 2500 \
   && "$old" new TP4PIVK >/dev/null 2>&1 --tilting-pad --pads 4 --arc 80 --preload 0.2 --pivot-stiffness 5e8 --load 4000)
for n in TP5LBP TP4LOP TP4PIVK; do
    f=$(ls "$work/pads/DAN/$n"*.DAN 2>/dev/null | head -1)
    [ -n "$f" ] && sets+=("$n|$f")
done

for s in "${sets[@]}"; do
    n="${s%%|*}"; dan="${s#*|}"
    for p in $paths; do
        run_case "$n classic" "$n" "$dan" "$p"
    done
    for p in scalar auto; do
        run_case "$n run" "$n" "$dan" "$p" run "$n" --json out/run.json --html out/run.html
    done
    case "$n" in PERF*) continue ;; esac
    p=auto
    run_case "$n sweep" "$n" "$dan" "$p" sweep "$n" --speed 1000:9000:4000 --csv out/s.csv --json out/s.json \
        --coefficients out/c.csv -q
    run_case "$n load sweep" "$n" "$dan" "$p" sweep "$n" --load 1000:9000:4000 --csv out/l.csv --json out/l.json -q
    run_case "$n thermal" "$n" "$dan" "$p" thermal "$n" --inlet 40 --oil VG46 --json out/t.json
done

# `new` itself, on both sides.
for side in old new; do
    exe="$old"; [ "$side" = new ] && exe="$new"
    d="$work/new-$side"; rm -rf "$d"; mkdir -p "$d"
    (cd "$d" && "$exe" new PLAIN2 --grooves 2 > /dev/null 2>&1; "$exe" new LOBE3 --grooves 3 --speed 9000 > /dev/null 2>&1
     "$exe" new TPAD --tilting-pad --pads 4 > /dev/null 2>&1) || true
done
compare_dirs "new" "$work/new-old" "$work/new-new"

if [ -n "${TALWEN_COMPARE_PYTHON_OLD:-}" ] && [ -n "${TALWEN_COMPARE_PYTHON_NEW:-}" ]; then
    script='import talwen, json, sys
import numpy as np
op = talwen.compute(talwen.read_data_set(sys.argv[1]))
def plain(v):
    if isinstance(v, np.ndarray): return v.tolist()
    if hasattr(v, "to_dict"): return {k: plain(x) for k, x in v.to_dict().items()}
    if isinstance(v, dict): return {k: plain(x) for k, x in v.items()}
    if isinstance(v, (list, tuple)): return [plain(x) for x in v]
    return v if isinstance(v, (int, float, str, bool, type(None))) else repr(v)
print(json.dumps(plain(op), sort_keys=True))'
    for s in "${sets[@]}"; do
        n="${s%%|*}"; dan="${s#*|}"
        case "$n" in PERF*) continue ;; esac
        a=$(PYTHONPATH="$TALWEN_COMPARE_PYTHON_OLD" /usr/bin/python3 -c "$script" "$dan" 2>&1 | mask /dev/stdin)
        b=$(PYTHONPATH="$TALWEN_COMPARE_PYTHON_NEW" /usr/bin/python3 -c "$script" "$dan" 2>&1 | mask /dev/stdin)
        if [ "$a" = "$b" ]; then same=$((same + 1)); else echo "differ: python $n"; differ=$((differ + 1)); fi
    done
fi

echo "$differ differ, $same same"
[ "$differ" -eq 0 ]
