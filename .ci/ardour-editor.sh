#!/usr/bin/env bash
# Run on a virtual display by .ci/vst3, with HOME set up for Ardour: opens
# the session in Ardour's editor, shows the mixer, double-clicks Corvane in
# the track's strip to open its window, takes a picture of the view, drags
# its Main Mix knob 30 pixels up, saves with Ctrl+S and quits with Ctrl+Q.
# Each step waits for what the one before it brings about.
# Usage: ardour-editor.sh SESSION_FILE LOG PICTURE
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/lib.sh"
session=$1 log=$2 picture=$3
name=$(basename "$session" .ardour)

ardour -n -a "$session" >"$log" 2>&1 &
editor=$!
trap 'kill $editor 2>/dev/null || true' EXIT
step() { echo "editor: $*"; }
window() { timeout 60 xdotool search --sync --name "$1" | head -n 1; }

step "the session's window"
main=$(window "^$name - Ardour\$")
xdotool windowfocus --sync "$main" key alt+m
# The strip's first processor, Corvane, drawn in the plug-ins' red, where
# Ardour's window at its size on a 1600 x 1000 screen shows it.
entry_x=370 entry_y=207
reddish() {
    import -window root -crop "1x1+$entry_x+$entry_y" -format '%[fx:int(255*r)] %[fx:int(255*g)]' info: |
        awk '{ exit !($1 > $2 + 30) }'
}
step "the mixer strip"
wait_until 30 reddish
xdotool mousemove "$entry_x" "$entry_y" click --repeat 2 --delay 80 1
step "Corvane's window"
window '^Echo: Corvane .*\[VST3\]$' >/dev/null
# The view: the 875 x 155 window inside Ardour's.
view=""
find_view() {
    view=$(xwininfo -root -tree | awk '/ 875x155\+/ && !/"/ { print $1; exit }')
    [ -n "$view" ]
}
wait_until 30 find_view
# The view draws itself at the host's first timer.
sleep 1
import -window "$view" "$picture"
read -r x y < <(xwininfo -id "$view" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    END { print x + 737, y + 47 }')
# Main Mix: its knob's centre, dragged 30 pixels up in three motions.
xdotool mousemove "$x" "$y" mousedown 1 sleep 0.1 mousemove "$x" $((y - 10)) sleep 0.1 \
    mousemove "$x" $((y - 20)) sleep 0.1 mousemove "$x" $((y - 30)) sleep 0.1 mouseup 1
step "the session changed"
window "^\\*$name - Ardour\$" >/dev/null
xdotool windowfocus --sync "$main" key ctrl+s
step "the session saved"
window "^$name - Ardour\$" >/dev/null
xdotool key ctrl+q
step "Ardour ends"
ended() { ! kill -0 "$editor" 2>/dev/null; }
wait_until 60 ended
