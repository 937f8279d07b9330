#!/usr/bin/env bash
# Runs the engine benchmark in rounds and prints, for each case, the median
# over the rounds of its ns per frame and of its ratio to the copy loop of the
# same round, then the fastest, median and slowest factory program. Rounds
# spread every case over the same stretch of time, so that a machine whose
# speed drifts (a shared one) moves all of them alike. Debian's delay and
# plate plug-ins are among the cases where the benchmark was built with them
# (bench/engine).
# Usage: bench/engine-figures.sh [BUILD_DIR] [ROUNDS] [extra benchmark options...]
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
shift $(($# < 2 ? $# : 2))
for ((round = 0; round < rounds; ++round)); do
  "$build/bench/engine/engine_bench" --benchmark_format=json "$@" 2>/dev/null
  echo "---"
done | python3 -c '
import json, statistics, sys
runs = [json.loads(text)["benchmarks"] for text in sys.stdin.read().split("---\n") if text.strip()]
ns, ratio, label = {}, {}, {}
for benchmarks in runs:
    rows = [b for b in benchmarks if "ns/frame" in b]
    copy = next(b["ns/frame"] for b in rows if b["name"] == "CopyLoop")
    for b in rows:
        ns.setdefault(b["name"], []).append(b["ns/frame"])
        ratio.setdefault(b["name"], []).append(b["ns/frame"] / copy)
        label[b["name"]] = b.get("label", "")
print("%d rounds" % len(runs))
print("%-44s %9s %8s" % ("case", "ns/frame", "x copy"))
for name in ns:
    print("%-44s %9.2f %8.1f" % ((name + " " + label[name]).strip(), statistics.median(ns[name]),
                                 statistics.median(ratio[name])))
programs = sorted((statistics.median(ns[n]), statistics.median(ratio[n])) for n in ns
                  if n.startswith("FactoryProgram/"))
if programs:
    picks = (programs[0], programs[len(programs) // 2], programs[-1])
    print("factory programs fastest / median / slowest: %.1f / %.1f / %.1f ns (x copy %.0f / %.0f / %.0f)"
          % tuple([p[0] for p in picks] + [p[1] for p in picks]))
'
