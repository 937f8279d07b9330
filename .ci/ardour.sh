# shellcheck shell=bash
# shellcheck disable=SC2154 # build, root, work and the two settings come from the sourcing script
# Sourced by .ci/vst and .ci/vst3 after lib.sh: Corvane in Ardour's sessions
# on the dummy back end, as VST 2 or VST 3. The sourcing script sets build,
# root and work, and
#   ardour_format    the plug-in type in Ardour's terms, LXVST or VST3
#   ardour_controls  how many of the effect's parameters Ardour keeps a control of, or
#                    "stale" where those controls do not follow the effect
# and defines ardour, which runs an Ardour program, then its arguments, with
# the plug-in in its search path.

# A plug-in's presets in Ardour are its programs, under their names.
preset_label() {  # program number
    "$build/tools/corvane-render" --list-programs | awk -F'\t' -v p="$1" '$1 == p { print $2 }'
}

# A session that shows what Ardour sees of the effect, run once by
# run_session; the checks read what it printed.
session_out="$work/ardour-session.txt" session_program=2
run_session() {
    ardour ardour7-lua "$root/tests/ardour/corvane-session.lua" "$work/session" corvane "$ardour_format" \
        "$(preset_label "$session_program")" >"$session_out" 2>&1 || cat "$session_out"
}
ardour_hears_corvane() {
    grep '^level ' "$session_out"
    # The dummy sine comes through at the default mix, silence at zero output gain.
    grep -qE '^level default: -[0-9]' "$session_out" && grep -q '^level silenced: -inf' "$session_out"
}
# Every parameter Ardour lists holds the value corvane-render gives it in the program.
presets_set_the_programs_values() {
    local compared listed
    listed=$(grep -c '^parameter ' "$session_out")
    compared=$(join -t $'\t' <(sed -n 's/^value \(.*\): \(.*\)$/\1\t\2/p' "$session_out" | sort) \
        <("$build/tools/corvane-render" --program "$session_program" --list-params | awk -F'\t' '{ print $2 "\t" $3 }' |
            sort) |
        awk -F'\t' '{ d = $2 - $3; if (d < 0) d = -d; if (d > 1e-6) print "differs: " $0; n++ } END { print n " compared" }')
    echo "$compared" | tail -n 1
    ! grep -q '^differs' <<<"$compared" && grep -q "^$listed compared\$" <<<"$compared"
}
ardour_session_checks() {
    check "Ardour hears Corvane at its defaults and silenced by Main Out" ardour_hears_corvane
    check "a program from Ardour's presets gives the effect's parameters the program's values" \
        presets_set_the_programs_values
    # Tempo's value is (BPM - 50) / 200.
    check "Corvane follows the tempo map of Ardour's session" \
        grep -qzE 'tempo 90: 0\.200000.tempo 150: 0\.500000' "$session_out"
    check "Ardour restores a value after the session is saved and loaded" \
        grep -q '^main mix after loading: 0.250000$' "$session_out"
}

# Sessions that record a second of the dummy back end's square wave through
# Corvane and play it back from 1 s of a 4 s session at 48 kHz, exported
# with ardour7-export; corvane-render then renders the same recording.
lead_in=48000 length=192000
# Ardour fades its output in over the first cycles after the transport
# starts, where the input is still silent: comparisons begin at 0.5 s.
settled=24000
# Ardour's export has died once by a signal at its start (heap corruption
# reported by glibc) and never again when repeated: a session whose Ardour
# dies by a signal or hangs is made once more, its first log shown; any other
# failure, and every comparison, counts at once.
export_session() {  # name, tempo, program, Main Mix automation frame or "none"
    local name=$1 dir="$work/$1" start frames file status attempt
    for attempt in 1 2; do
        rm -rf "$dir"
        status=0
        { ardour ardour7-lua "$root/tests/ardour/corvane-export-session.lua" "$dir" "$name" "$ardour_format" \
            "$2" "$(preset_label "$3")" "$4" &&
            ardour ardour7-export -b float -o "$work/$name-ardour.wav" "$dir" "$name"; } >"$work/$name.txt" 2>&1 ||
            status=$?
        [ "$status" -eq 0 ] && break
        cat "$work/$name.txt"
        if [ "$status" -lt 124 ] || [ "$attempt" -eq 2 ]; then return 1; fi
        echo "Ardour ended with status $status; the session is made once more"
    done
    # The recording: its offset into the take's files, its length and the left file.
    read -r start frames file < <(sed -n 's/^region: //p' "$work/$name.txt")
    file=$(find "$dir/interchange" -name "$file")
    sox -M "$file" "${file%\%L.wav}%R.wav" -e floating-point -b 32 "$work/$name-input.wav" \
        trim "${start}s" "${frames}s" pad "${lead_in}s" "${length}s" trim 0 "${length}s"
}
render() {  # session name, output name, then corvane-render options
    local name=$1 out="$work/$2.wav"
    shift 2
    "$build/tools/corvane-render" "$@" "$work/$name-input.wav" "$out"
}
same_samples() {  # rendering, rendering, first frame, end frame: the same samples in between
    sox "$work/$1.wav" "$work/$1-part.wav" trim "${3}s" "=${4}s" &&
        sox "$work/$2.wav" "$work/$2-part.wav" trim "${3}s" "=${4}s" &&
        "$build/hosts/vst/corvane-vst-check" --compare "$work/$1-part.wav" "$work/$2-part.wav" --tolerance 0
}
differ() {  # rendering, rendering, first frame, end frame: compared, and not the same
    local result
    if result=$(same_samples "$@"); then return 1; fi
    grep -qE 'largest difference ([1-9]|0\.)' <<<"$result"
}

# The session Ardour saved holds the effect's value in each of its controls,
# Tempo at (BPM - 50) x 0.005 among them.
controls_hold_the_effects_values() {  # session name, tempo
    local out="$work/$1.txt"
    grep -q "^controls compared: $ardour_controls\$" "$out" && ! grep '^control differs' "$out" &&
        awk -v bpm="$2" '/^saved Tempo: / { t = $3; found = 1 }
            END { d = t - (bpm - 50) * 0.005; exit !(found && d * d < 1e-12) }' "$out"
}

follows_tempo() {  # tempo, another tempo
    local name="tempo$1"
    export_session "$name" "$1" 1 none &&
        render "$name" "$name-render" --program 1 --tempo "$1" &&
        render "$name" "$name-other" --program 1 --tempo "$2" &&
        same_samples "$name-ardour" "$name-render" "$settled" "$length" &&
        differ "$name-ardour" "$name-other" "$settled" "$length"
}

# Ardour applies a lane's value at the start of each cycle, and Main Mix
# glides for some cycles after a change: outside those, the export is the
# rendering with the change at the automation frame.
automation_reaches_the_effect() {
    local frame=128000 cycle=512 glide=2048
    export_session automation 150 1 "$frame" &&
        render automation automation-still --program 1 --tempo 150 &&
        render automation automation-render --program 1 --tempo 150 --at "$frame:Main Mix=1" &&
        same_samples automation-ardour automation-still "$settled" "$frame" &&
        differ automation-ardour automation-still "$frame" $((frame + cycle)) &&
        same_samples automation-ardour automation-render $((frame + glide)) "$length"
}

program_from_the_preset_list() {
    export_session preset 120 9 none &&
        render preset preset-render --program 9 --tempo 120 &&
        render preset preset-default --program 0 --tempo 120 &&
        same_samples preset-ardour preset-render "$settled" "$length" &&
        differ preset-ardour preset-default "$settled" "$length"
}

# The exported sessions' checks.
ardour_renders_as_corvane_render() {
    local tempos bpm
    for tempos in "90 150" "150 90"; do
        # shellcheck disable=SC2086
        check "the echo of a note program follows Ardour's tempo at ${tempos% *} BPM, sample for sample" \
            follows_tempo $tempos
    done
    check "an automation lane on Main Mix reaches the effect within one of Ardour's cycles" \
        automation_reaches_the_effect
    check "a program loaded from Ardour's preset list sounds as it should" program_from_the_preset_list
    [ "$ardour_controls" != stale ] || return 0
    for bpm in 90 150; do
        check "Ardour's controls take the Tempo and note times the effect derives at $bpm BPM" \
            controls_hold_the_effects_values "tempo$bpm" "$bpm"
    done
    check "Ardour's controls take the values of a program loaded from its preset list" \
        controls_hold_the_effects_values preset 120
}
