#!/usr/bin/env bash
# Builds the effect and renders the built-in demo phrase through it.
# Usage: tools/render-demo.sh [OUT.wav] [corvane-render options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out/demo.wav}
shift || true

packages="g++ cmake make"
missing=$(for p in $packages; do dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'ok installed' || echo "$p"; done)
if [ -n "$missing" ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
fi

build=$root/build-render
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
# The tool's target also builds the plug-in and puts a copy beside the tool, where it looks by default.
cmake --build "$build" -j "$(nproc)" --target corvane-render
mkdir -p "$(dirname "$out")"
"$build/tools/corvane-render" --demo --tail 3 "$@" "$out"
echo "rendered $out"
