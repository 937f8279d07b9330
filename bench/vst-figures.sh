#!/usr/bin/env bash
# Runs the VST 2 and VST 3 benchmark in rounds, pinned to one core, each round every
# case once in an order of its own, and prints per case the median over the
# rounds of its ns per frame, then ratios of Corvane to the Debian plug-ins
# and of small blocks to large ones, each taken within a round and then the
# median over the rounds, with the range of the middle half of the rounds
# beside it. A ratio whose cases did not run (a plug-in that is not
# installed) is left out. With CORVANE_BENCH_BEFORE naming another build's
# Corvane.so, each Corvane case is also given as a ratio to that build's.
# Usage: [CORVANE_BENCH_CORE=N] bench/vst-figures.sh [BUILD_DIR] [ROUNDS] [extra benchmark options...]
# The core defaults to the last one; short rounds (0.1 s a case) suit a
# machine whose speed drifts.
set -euo pipefail
build=${1:-build}
rounds=${2:-20}
shift $(($# < 2 ? $# : 2))
core=${CORVANE_BENCH_CORE:-$(($(nproc) - 1))}
cases=$("$build/bench/vst/vst_bench" --benchmark_list_tests 2>/dev/null)
for ((round = 0; round < rounds; ++round)); do
  taskset -c "$core" "$build/bench/vst/vst_bench" --benchmark_format=json --benchmark_min_time=0.1 \
    --benchmark_enable_random_interleaving=true "$@" 2>/dev/null
  echo "---"
done | python3 -c '
import json, statistics, sys
core, cases = sys.argv[1], sys.argv[2].split()
runs = [{b["name"]: b for b in json.loads(text)["benchmarks"] if "ns/frame" in b}
        for text in sys.stdin.read().split("---\n") if text.strip()]
names = [name for name in cases if any(name in run for run in runs)]
print("%d rounds on core %s" % (len(runs), core))
print("%-24s %9s  %s" % ("case", "ns/frame", "effect"))
for name in names:
    label = next(run[name].get("label", "") for run in runs if name in run)
    print("%-24s %9.2f  %s" % (name, statistics.median(run[name]["ns/frame"] for run in runs if name in run), label))
ratios = [
    ("plain / LSP", "Corvane/PlainDelay/512", "LSP/SlapBack/512"),
    ("default / LSP", "Corvane/Default/512", "LSP/SlapBack/512"),
    ("at rest / Dragonfly", "Corvane/AtRest/512", "Dragonfly/Plate/512"),
    ("EveryStage / Dragonfly", "Corvane/EveryStage/512", "Dragonfly/Plate/512"),
    ("plain 32 / plain 512", "Corvane/PlainDelay/32", "Corvane/PlainDelay/512"),
    ("default 32 / default 512", "Corvane/Default/32", "Corvane/Default/512"),
    ("LSP 32 / LSP 512", "LSP/SlapBack/32", "LSP/SlapBack/512"),
] + [("%s VST 3 / VST 2" % name.split("/", 1)[1], name, "Corvane/" + name.split("/", 1)[1])
     for name in names if name.startswith("Vst3/")] + [("%s / before" % name.split("/", 1)[1], name, "Before/" + name.split("/", 1)[1])
     for name in names if name.startswith("Corvane/")]
print("ratio, within a round   median   middle half of the rounds")
for title, over, under in ratios:
    within = [run[over]["ns/frame"] / run[under]["ns/frame"] for run in runs if over in run and under in run]
    if len(within) > 1:
        low, middle, high = statistics.quantiles(within, n=4)
        print("%-24s %7.3f   %.3f to %.3f of %d" % (title, middle, low, high, len(within)))
' "$core" "$cases"
