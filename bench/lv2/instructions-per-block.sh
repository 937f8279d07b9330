#!/usr/bin/env bash
# Instructions per block of the VST 2 entry point and of the LV2 run(), as
# lv2_bench calls them, counted by callgrind over the timed turns only
# (warm-up, loading and set-up left out), so that a busy machine moves
# nothing. A block's count takes in all the form's code below the entry the
# host calls, the engine included, and for the VST form the host's answers
# to its two time requests.
#
#   bench/lv2/instructions-per-block.sh BUILD [CASE-PATTERN]
#
# The pattern picks lv2_bench cases (a regular expression, all by default).
# Needs valgrind.
set -euo pipefail

build=${1:?usage: bench/lv2/instructions-per-block.sh BUILD [CASE-PATTERN]}
pattern=${2:-.}
bench="$build/bench/lv2/lv2_bench"
[ -x "$bench" ] || { echo "no $bench: build the lv2_bench target" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-34s %12s %12s %8s\n' case vst/block lv2/block lv2-vst
"$bench" --benchmark_list_tests --benchmark_filter="$pattern" | while read -r name; do
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*timeTurn*' \
        --callgrind-out-file="$work/out" "$bench" --benchmark_filter="^$name\$" --benchmark_min_time=0 \
        --benchmark_out="$work/run.json" --benchmark_out_format=json >/dev/null 2>&1
    callgrind_annotate --inclusive=yes --tree=calling "$work/out" >"$work/tree" 2>/dev/null
    python3 - "$name" "$work/run.json" "$work/tree" <<'EOF'
import json, re, sys
name, run, tree = sys.argv[1:]
result = json.load(open(run))["benchmarks"][0]
frames = int(name.rsplit("/", 1)[1])
blocks = result["iterations"] * (16384 // frames)  # each form's turns in the counted part
# The calls into each form's entry, as the callers' lines give them.
entries = {"vst": r"vst::AudioEffect::processReplacingEntry\(", "lv2": r"\(anonymous namespace\)::run\(void\*, unsigned int\)"}
cost = {}
for form, entry in entries.items():
    for line in open(tree):
        m = re.match(r"\s*([\d,]+) .*>\s+\S*" + entry, line)
        if m:
            cost[form] = int(m.group(1).replace(",", "")) / blocks
            break
    else:
        sys.exit(f"{name}: no calls into the {form} entry in the profile")
print(f"{name:<34} {cost['vst']:12.0f} {cost['lv2']:12.0f} {cost['lv2'] - cost['vst']:8.0f}")
EOF
done
