#!/usr/bin/env bash
# Instructions per frame of a build's corvane-render, counted by qemu-user,
# where timing means nothing (an ARM build on an x86 machine) or to compare
# two engines without the machine's noise. qemu runs one guest instruction
# per translated block (-singlestep) and logs each block it executes; two
# renders that differ only in length give the count per frame, without the
# start and the end. The count takes in the plug-in layer and the WAV files'
# share of each frame besides the engine.
#
#   bench/instructions-per-frame.sh BUILD [PROGRAM...]
#
# A cross build runs under the emulator in its cache; a native one under
# qemu-x86_64. Programs default to 0, 1 and 20. Needs sox and qemu-user.
set -euo pipefail

build=${1:?usage: bench/instructions-per-frame.sh BUILD [PROGRAM...]}
shift
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(0 1 20)
emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt" | tr ';' ' ')
[ -n "$emulator" ] || emulator="qemu-x86_64"
read -ra emulator <<<"$emulator"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

short=4410 long=8820  # frames at 44.1 kHz
for frames in $short $long; do
    sox -n -r 44100 -c 2 -b 32 -e floating-point "$work/in-$frames.wav" \
        synth "${frames}s" sine 110-1760 square 220 tremolo 3 90 vol 0.5
done
count() {  # program, frames
    "${emulator[@]}" -singlestep -d nochain,exec -D /dev/stdout "$build/tools/corvane-render" \
        --program "$1" --tail 0 "$work/in-$2.wav" "$work/out.wav" | grep -c '^Trace'
}
for program in "${programs[@]}"; do
    a=$(count "$program" $short)
    b=$(count "$program" $long)
    echo "program $program: $(((b - a) / (long - short))) instructions per frame"
done
