#!/usr/bin/env bash
# Redraws the editor's bitmaps into panel/artwork/ and the panel preview
# into docs/panel.png with corvane-artwork (needs libcairo2-dev and
# fonts-dejavu-extra). The plug-in builds from the committed files.
# Usage: tools/make-artwork.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$root/tools/packages.sh"
packages=$artwork_packages
. "$root/tools/ensure-packages.sh"

# Configured again, so that a build made before cairo was there finds it now.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" >/dev/null
else
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target corvane-artwork >/dev/null
"$build/tools/artwork/corvane-artwork" "$work" --preview "$work/panel.png"
# Each file is renamed within its folder, so that none is ever half written.
for file in "$work"/bitmap*.bmp; do
    cp "$file" "$root/panel/artwork/$(basename "$file").tmp"
    mv "$root/panel/artwork/$(basename "$file").tmp" "$root/panel/artwork/$(basename "$file")"
done
cp "$work/panel.png" "$root/docs/panel.png.tmp"
mv "$root/docs/panel.png.tmp" "$root/docs/panel.png"
echo "make-artwork: $(ls "$work"/bitmap*.bmp | wc -l) bitmaps in panel/artwork, preview in docs/panel.png"
