#!/usr/bin/env bash
# Builds talwen, draws the pictures of the bundled example (a run, a speed
# sweep and a thermal study over speed and load, in a copy of examples/) and renders the ones the README shows to PNG
# in docs/ (rsvg-convert, Debian package librsvg2-bin). TALWEN_BUILD_DIR names
# the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if ! command -v rsvg-convert >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq librsvg2-bin
fi
build=${TALWEN_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target talwen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/DAN "$work/"
mkdir -p "$work/WYN"
exe="$(cd "$build" && pwd)/src/talwen"
(cd "$work" && "$exe" run --plots pictures >/dev/null &&
  "$exe" sweep PRZYKLAD --speed 1000:6000:250 -q --plots pictures &&
  "$exe" sweep PRZYKLAD --thermal --inlet 40 --oil VG46 --t-max 52 --h-lim 1.5e-5 \
    --speed 1000:6000:500 --load 1000:20000:1000 -q --plots pictures &&
  "$exe" sweep PRZYKLAD --thermal --inlet 20 --oil VG220 --speed 1000:12000:1000 --load 500:10000:500 -q \
    --plots light_load)

mkdir -p docs
for picture in pressure_wedge2 bearing orbit sweep_position sweep_film sweep_losses \
               sweep_stiffness sweep_damping sweep_stability thermal_study_window; do
  rsvg-convert -w 900 "$work/pictures/PRZYKLAD_$picture.svg" -o "docs/${picture#thermal_}.png"
done
# The light loads the step search alone does not balance (docs/thermal.md)
for picture in position temperature; do
  rsvg-convert -w 900 "$work/light_load/PRZYKLAD_thermal_study_$picture.svg" -o "docs/study_light_load_$picture.png"
done
echo "SVG pictures of the example rendered to docs/:"
ls docs
