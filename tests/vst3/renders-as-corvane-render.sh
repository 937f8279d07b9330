#!/bin/sh
# corvane-vst3-check through the VST 3 bundle against corvane-render through
# the VST 2 library, both the built programs: the same demo phrase, program,
# tempo, control changes and blocks of 512 give the same samples.
# Usage: renders-as-corvane-render.sh CORVANE_RENDER CORVANE_VST3_CHECK BUNDLE CORVANE_VST_CHECK PROGRAM TEMPO
#        [--midi FRAME:CC=N ...]
# The programs run under $CORVANE_EMULATOR where a cross build sets it.
set -eu
render=$1 check=$2 bundle=$3 compare=$4 program=$5 tempo=$6
shift 6
emulator=${CORVANE_EMULATOR:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$emulator "$render" --demo --program "$program" --tempo "$tempo" --tail 1 "$@" "$work/vst2.wav" >/dev/null
$emulator "$check" --bundle "$bundle" --program "$program" --tempo "$tempo" --rate 44100 "$@" --out "$work/vst3.f32" >/dev/null
$emulator "$compare" --compare "$work/vst2.wav" "$work/vst3.f32" --tolerance 0
