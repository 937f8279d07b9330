#!/usr/bin/env bash
# corvane-artwork tells what is wrong with its command line or its output
# folder and exits non-zero. Usage: cli-test.sh GENERATOR
generator=$1
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expect() {  # exit status, text in the message, then the arguments
    local want=$1 text=$2 out got
    shift 2
    out=$("$generator" "$@" 2>&1)
    got=$?
    if [ "$got" -ne "$want" ] || [[ $out != *"$text"* ]]; then
        echo "corvane-artwork $*: exit $got, \"$out\"; expected exit $want and \"$text\""
        status=1
    fi
}
expect 2 "usage: corvane-artwork OUT_DIR"
expect 2 "usage:" "$work" --zoom 9
expect 2 "usage:" "$work" --frobnicate
expect 2 "usage:" "$work" "$work"
expect 1 "cannot write /nonexistent/artwork/bitmap" /nonexistent/artwork
touch "$work/file"
expect 1 "cannot write $work/file/bitmap" "$work/file"
expect 1 "cannot write /nonexistent/panel.png" "$work" --preview /nonexistent/panel.png
exit $status
