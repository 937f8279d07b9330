#!/usr/bin/env bash
# The committed bitmaps are what the generator draws, byte for byte, and
# ImageMagick reads from each one the pixels the generator meant.
# Usage: regenerate-test.sh GENERATOR RESOURCES_DIR
set -euo pipefail
generator=$1
resources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$generator" "$work" --raw
status=0
for file in "$work"/bitmap*.bmp; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$resources/$name"; then
        echo "$name differs from its drawing: run tools/make-artwork.sh"
        status=1
    fi
done
for file in "$resources"/bitmap*.bmp; do
    [ -f "$work/$(basename "$file")" ] || { echo "$(basename "$file") is not drawn any more"; status=1; }
done
if command -v convert >/dev/null; then
    for file in "$resources"/bitmap*.bmp; do
        name=$(basename "$file" .bmp)
        convert "$file" -depth 8 rgb:"$work/$name.decoded"
        if ! cmp -s "$work/$name.decoded" "$work/$name.rgb"; then
            echo "$name.bmp: ImageMagick reads other pixels"
            status=1
        fi
    done
fi
exit $status
