#!/usr/bin/env bash
# Renders every factory program through two builds and compares the files
# byte for byte: corvane-render (the VST plug-in) with a few host settings,
# and corvane-dx-render (CorvaneDX) with a few envelope sets, stereo and mono.
#
#   tools/compare-renders.sh [--quick] BEFORE_BUILD AFTER_BUILD
#
# --quick takes every seventh program only. Needs sox for the inputs. A cross
# build's programs run under the emulator its cache names
# (CMAKE_CROSSCOMPILING_EMULATOR), such as qemu-user for an ARM build.
# Prints each difference and a summary; exit status 0 when every file is the
# same, 1 when one differs or a render failed, 2 on a bad command line.
set -u

step=1
if [ "${1:-}" = "--quick" ]; then
    step=7
    shift
fi
if [ $# -ne 2 ] || [ ! -x "$1/tools/corvane-render" ] || [ ! -x "$2/tools/corvane-render" ]; then
    echo "usage: $0 [--quick] BEFORE_BUILD AFTER_BUILD (each with tools/corvane-render and tools/corvane-dx-render)" >&2
    exit 2
fi
if ! command -v sox >/dev/null; then
    echo "$0: sox is needed for the inputs" >&2
    exit 2
fi
before=$1
after=$2
# The emulator's command line of a build, empty for one that runs here.
emulator_of() {  # build
    sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null | tr ';' ' '
}
read -ra before_emulator <<<"$(emulator_of "$before")"
read -ra after_emulator <<<"$(emulator_of "$after")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 44100 -c 2 -b 16 "$work/stereo.wav" synth 2 pluck C3 pluck G3 fade 0 2 0.5
sox -n -r 48000 -c 1 -e float -b 32 "$work/mono.wav" synth 1.5 pluck E3 fade 0 1.5 0.4

# name|options; the VST host settings first.
vst_jobs=(
    "default|"
    "tempo90|--tempo 90 --ppq 0"
    "blocks|--blocks 1,7,512,0"
    "automation|--tempo 132 --block 333 --at 20000:37=0.25 --at 40000:Mod On=1 --midi 50000:20=90"
)
# Envelope sets for CorvaneDX, with the media samples they come in.
dx_jobs=(
    "held|"
    "sweep|--envelope Main Mix=0:800:0:1:linear --envelope Flt Cutoff=100:1200:0.2:0.9:sine --envelope DlyL Fb=300:900:0.1:0.7:square --envelope Rvb On=500:1500:1:1:jump"
    "times|--envelope DlyL Time=0:1500:0.05:0.6:linear --envelope DlyR Range=200:1000:0:2:jump --envelope Vco Manual=0:1000:0.1:0.9:invsquare --sample-frames 0,441,4096,7"
    "signs|--envelope DlyL FbInv=100:900:0:1:jump --envelope DlyR DlyInv=300:700:1:0:jump --envelope Mod LfoMode=0:2000:1:1:jump --envelope Tempo=0:2000:0.1:0.9:linear --sample-frames 960"
)

compared=0
differ=0
failed=0
render_both() {  # tool, label, then its arguments with IN and OUT last as @IN@ @OUT@
    local tool=$1 label=$2
    shift 2
    local outs=()
    for side in before after; do
        local build=$before emulator=("${before_emulator[@]}")
        [ $side = after ] && build=$after emulator=("${after_emulator[@]}")
        local args=() a
        for a in "$@"; do
            a=${a//@OUT@/$work/$side.wav}
            args+=("$a")
        done
        if ! "${emulator[@]}" "$build/tools/$tool" "${args[@]}" 2>"$work/$side.err"; then
            echo "FAILED ($side) $label: $(head -1 "$work/$side.err")"
            failed=$((failed + 1))
            return
        fi
    done
    compared=$((compared + 1))
    if ! cmp -s "$work/before.wav" "$work/after.wav"; then
        echo "DIFFERS $label"
        differ=$((differ + 1))
    fi
}

split_options() {  # "--a x --b y z" into words, keeping the envelope texts whole
    local text=$1
    options=()
    local word
    local current=""
    for word in $text; do
        if [[ $word == --* ]]; then
            [ -n "$current" ] && options+=("$current")
            options+=("$word")
            current=""
        elif [ -z "$current" ]; then
            current=$word
        else
            current="$current $word"
        fi
    done
    [ -n "$current" ] && options+=("$current")
}

for ((program = 0; program < 61; program += step)); do
    for job in "${vst_jobs[@]}"; do
        split_options "${job#*|}"
        render_both corvane-render "vst ${job%%|*} program $program" \
            --program "$program" "${options[@]}" --tail 1 "$work/stereo.wav" @OUT@
    done
    for job in "${dx_jobs[@]}"; do
        split_options "${job#*|}"
        for input in stereo mono; do
            render_both corvane-dx-render "dx ${job%%|*} $input program $program" \
                --program "$program" "${options[@]}" "$work/$input.wav" @OUT@
        done
    done
done

echo "$compared renders compared: $differ differ, $failed failed"
[ $differ -eq 0 ] && [ $failed -eq 0 ]
