#!/usr/bin/env bash
# Regenerates loop.mp3, jingle's music: renders the loop with jingle-synth and
# encodes it with lame. Needs sox and lame. Usage: make-music.sh BUILD_DIR
#
# A decoded Layer III stream carries the encoder's delay and the decoder's
# (1105 samples together) before the music and the last frame's padding after
# it. lame -t writes no tag frame, and for input that is a whole number of
# frames short of one frame, it writes exactly one frame more. So the loop
# (a whole number of frames) is encoded from sample 1105 on, 1152 samples
# shorter: decoded, the stream is exactly as long as the loop and every
# sample sits where it does in the loop. Only the 1152 samples around the
# loop point are lost, and the music rests there.
set -euo pipefail

build=${1:?usage: make-music.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target jingle-synth >/dev/null
"$build/jingle/jingle-synth" "$work/loop.wav"
samples=$(soxi -s "$work/loop.wav")
sox "$work/loop.wav" "$work/encoder-input.wav" trim 1105s "$((samples - 1152))s"
lame -t --quiet -b 112 "$work/encoder-input.wav" "$work/loop.mp3"
# Renamed within its folder, so that loop.mp3 is never half written.
cp "$work/loop.mp3" "$here/loop.mp3.tmp"
mv "$here/loop.mp3.tmp" "$here/loop.mp3"
