#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs the
# tests. Usage: tools/run-tests.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

packages="g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev libx11-dev libxtst-dev xvfb xauth sox lame mpg123 ffmpeg pkg-config libcairo2-dev fonts-dejavu-core imagemagick"
. "$root/tools/ensure-packages.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
