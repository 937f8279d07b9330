#!/usr/bin/env bash
# Runs the engine benchmark and prints the median ns per frame of each case
# with its ratio to the copy loop of the same run, then the fastest, median
# and slowest factory program. Debian's delay and plate plug-ins are among
# the cases where the benchmark was built with them (bench/engine).
# Usage: bench/engine-figures.sh [BUILD_DIR] [extra benchmark options...]
set -euo pipefail
build=${1:-build}
shift || true
"$build/bench/engine/engine_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json "$@" 2>/dev/null | python3 -c '
import json, statistics, sys
rows = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median" and "ns/frame" in b]
copy = next(b["ns/frame"] for b in rows if b["run_name"] == "CopyLoop")
print("%-44s %9s %8s" % ("case", "ns/frame", "x copy"))
for b in rows:
    name = b["run_name"] + (" " + b["label"] if b.get("label") else "")
    print("%-44s %9.2f %8.1f" % (name, b["ns/frame"], b["ns/frame"] / copy))
programs = sorted(b["ns/frame"] for b in rows if b["run_name"].startswith("FactoryProgram/"))
if programs:
    figures = (programs[0], statistics.median(programs), programs[-1])
    print("factory programs fastest / median / slowest: %.1f / %.1f / %.1f ns (x copy %.0f / %.0f / %.0f)"
          % (figures + tuple(f / copy for f in figures)))
'
