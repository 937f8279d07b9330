#!/usr/bin/env bash
# The bundle's Turtle against the LV2 schemas that lv2-dev installs:
# sord_validate finds no error and says nothing else.
# Usage: turtle-validate.sh BUNDLE
set -euo pipefail
bundle=$1
command -v sord_validate >/dev/null
# Named with the machine's architecture: a cross build may have installed
# lv2-dev for another one beside it.
mapfile -t schemas < <(dpkg -L "lv2-dev:$(dpkg --print-architecture)" | grep '\.ttl$')
[ "${#schemas[@]}" -gt 0 ]
out=$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1) || { echo "$out"; exit 1; }
echo "$out"
[ "$(grep -cv '^Found 0 errors among [0-9]* files' <<<"$out")" -eq 0 ]
