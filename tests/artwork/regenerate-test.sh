#!/usr/bin/env bash
# The committed bitmaps are what the generator draws, byte for byte, and
# ImageMagick reads each one at its size.
# Usage: regenerate-test.sh GENERATOR RESOURCES_DIR
set -euo pipefail
generator=$1
resources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$generator" "$work"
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
if command -v identify >/dev/null; then
    while read -r name size; do
        [ "$(identify -format '%wx%h' "$resources/$name")" = "$size" ] || { echo "$name: not $size"; status=1; }
    done <<'SIZES'
bitmap133.bmp 875x155
bitmap171.bmp 875x155
bitmap104.bmp 37x3636
bitmap114.bmp 37x3737
bitmap149.bmp 3x4
bitmap151.bmp 13x208
bitmap153.bmp 3x16
bitmap167.bmp 7x945
SIZES
fi
exit $status
