#!/usr/bin/env bash
# Builds the effect and renders the built-in demo phrase through it.
# Usage: tools/render-demo.sh [OUT.wav] [corvane-render options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out/demo.wav}
shift || true

. "$root/tools/packages.sh"
packages=$render_packages
. "$root/tools/ensure-packages.sh"

build=$root/build-render
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
# The tool's target also builds the plug-in and puts a copy beside the tool, where it looks by default.
cmake --build "$build" -j "$(nproc)" --target corvane-render
mkdir -p "$(dirname "$out")"
"$build/tools/corvane-render" --demo --tail 3 "$@" "$out"
echo "rendered $out"
