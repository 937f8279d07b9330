#!/usr/bin/env bash
# lv2apply, which runs the plug-in one frame at a time without features,
# renders each program as its preset gives it, sample for sample as
# corvane-render renders the VST form in blocks of one frame.
# Usage: lv2apply-test.sh BUNDLE CORVANE_RENDER PRESET_CONTROLS COMPARE PROGRAM...
set -euo pipefail
bundle=$1 render=$2 controls=$3 compare=$4
shift 4
command -v lv2apply >/dev/null
command -v sox >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LV2_PATH=$(dirname "$bundle")
uri=$(sed -n 's/^<\(.*\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1)

failures=0
for rate in 44100 48000; do
    # A plucked note on each side, then silence for the echoes.
    sox -n -r "$rate" -c 2 -e floating-point -b 32 "$work/in-$rate.wav" \
        synth 0.3 pluck A3 pluck E4 pad 0 1.2
    for program in "$@"; do
        mapfile -t options < <("$controls" "$bundle" "$program" | sed 's/^\([^ ]*\) \(.*\)$/-c\n\1\n\2/')
        lv2apply "${options[@]}" -i "$work/in-$rate.wav" -o "$work/lv2-$program-$rate.wav" "$uri"
        "$render" --program "$program" --block 1 "$work/in-$rate.wav" "$work/vst-$program-$rate.wav" 2>/dev/null
        if "$compare" --compare "$work/lv2-$program-$rate.wav" "$work/vst-$program-$rate.wav" --tolerance 0; then
            echo "program $program at $rate Hz: the same samples"
        else
            echo "program $program at $rate Hz: DIFFERENT"
            failures=$((failures + 1))
        fi
    done
done
[ "$failures" -eq 0 ]
