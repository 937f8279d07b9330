# shellcheck shell=bash
# Sourced by .ci/run and by every check script: the check helper, the stage
# timer, and the trees and the Wine prefix that the checks share. .ci/run
# prepares them once and exports where they are; a check script run on its
# own prepares what it asks for itself.
#
#   CI_BUILD           the main tree (tools/run-tests.sh's build)
#   CI_WIN_TREES       the folder of the Windows trees build-win-x86_64 and build-win-i686
#   CI_WINDOWS_READY   set once every Windows target is built
#   CI_WINEPREFIX      the Wine prefix, initialised once
#   CI_RESULTS         a file that every check appends its outcome to
#
# The packages come from .ci/run's one install (tools/packages.sh:
# $test_packages and $ci_packages). A check script sources this file, runs
# `check NAME COMMAND...` for each check, ends with checks_done, and is named
# in .ci/run's list of scripts.

ci_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ci_area=$(basename "$0")
ci_passed=0
ci_failed=0
: "${CI_WIN_TREES:=$ci_root}"
export CI_WIN_TREES

check() {  # name, then the command
    local name=$1
    shift
    if "$@"; then
        echo "$ci_area check passed: $name"
        ci_passed=$((ci_passed + 1))
        [ -z "${CI_RESULTS:-}" ] || echo "passed	$ci_area: $name" >>"$CI_RESULTS"
    else
        echo "$ci_area check FAILED: $name"
        ci_failed=$((ci_failed + 1))
        [ -z "${CI_RESULTS:-}" ] || echo "FAILED	$ci_area: $name" >>"$CI_RESULTS"
    fi
}

# The script's closing line; its status says whether every check passed.
checks_done() {
    echo "$ci_area checks: $ci_passed passed, $ci_failed failed"
    [ "$ci_failed" -eq 0 ]
}

failed_checks() { grep -c '^FAILED' "$CI_RESULTS" 2>/dev/null || true; }
# A stage that fails without a failed check of its own (a build, a script
# that stopped) counts as one failure.
stage() {  # name, then the command; the time it took goes into the log
    local name=$1 start=$SECONDS status=0 failed_before
    shift
    failed_before=$(failed_checks)
    echo "== stage $name"
    "$@" || status=$?
    echo "== stage $name: $((SECONDS - start)) s"
    if [ "$status" -ne 0 ]; then
        echo "stage $name FAILED with status $status"
        if [ -n "${CI_RESULTS:-}" ] && [ "$(failed_checks)" = "$failed_before" ]; then
            echo "FAILED	stage $name exited with $status" >>"$CI_RESULTS"
        fi
    fi
    return "$status"
}

# Checks of commands of one thread each (programs under qemu-user,
# fuzzers), which fill the cores when side by side: `check_later NAME
# COMMAND...` starts the command in the background, as many at a time as
# there are cores; `checks_now` waits for them and records each as `check`
# does, in the order they were started, with the output of those that failed.
ci_later=()
ci_later_pids=()
ci_later_output=""
check_later() {  # name, then the command
    local name=$1 n=${#ci_later[@]}
    shift
    [ -n "$ci_later_output" ] || ci_later_output=$(mktemp -d)
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    "$@" >"$ci_later_output/$n.log" 2>&1 &
    ci_later+=("$name")
    ci_later_pids+=($!)
}
later_outcome() {  # index
    local status=0
    wait "${ci_later_pids[$1]}" || status=$?
    [ "$status" -eq 0 ] || cat "$ci_later_output/$1.log"
    return "$status"
}
checks_now() {
    local n
    for n in "${!ci_later[@]}"; do check "${ci_later[$n]}" later_outcome "$n"; done
    rm -rf "$ci_later_output"
    ci_later=() ci_later_pids=() ci_later_output=""
}

# Waits until the command succeeds, trying it again every tenth of a
# second; fails once the seconds have passed.
wait_until() {  # seconds, then the command
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The compiler flags of the sanitizer trees (RelWithDebInfo): line tables
# alone (-g1; clang's -gline-tables-only), which is all the reports need to
# name file and line, at -O1, where the sanitizers run well; they build in
# half the time of -O2 -g.
# shellcheck disable=SC2034
sanitizer_cxx_flags="-O1 -g1 -DNDEBUG"

# Every Windows target of the checks, for x86_64 and i686, each architecture
# in one tree with the project's mingw-w64 toolchain files.
windows_arches="x86_64 i686"
windows_targets="Corvane corvane-vst-check corvane-render corvane-artwork-check corvane-editor-check
  CorvaneDX corvane-dx-render corvane-dx-check corvane-dx-page jingle CorvaneVst3 corvane-vst3-check corvane-vst3-view-check"
win_tree() { echo "$CI_WIN_TREES/build-win-$1"; }  # arch
# shellcheck disable=SC2086
build_windows_tree() {  # arch
    cmake -S "$ci_root" -B "$(win_tree "$1")" -DCMAKE_TOOLCHAIN_FILE="$ci_root/cmake/mingw-$1.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null &&
        cmake --build "$(win_tree "$1")" -j "$(nproc)" --target $windows_targets >/dev/null
}
# Both at once: each fills the other's configure, link and other serial steps.
build_windows_trees() {
    local arch pid pids=() status=0
    for arch in $windows_arches; do
        build_windows_tree "$arch" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    return "$status"
}
need_windows_trees() {
    [ -n "${CI_WINDOWS_READY:-}" ] || build_windows_trees || return 1
    export CI_WINDOWS_READY=1
}

# The two ARM trees of .ci/arm64: build-arm64, its engine's lanes in NEON,
# and build-arm64-reference, whose core renders with the reference engine.
# Each builds what runs under qemu: the test programs at -O1, as they run
# only there, the plug-ins, libraries and render tools as Release builds them.
arm_tree() {  # neon or reference
    if [ "$1" = neon ]; then echo "$ci_root/build-arm64"; else echo "$ci_root/build-arm64-$1"; fi
}
build_arm_trees() {
    local config=(-DCMAKE_TOOLCHAIN_FILE="$ci_root/cmake/linux-aarch64.cmake" -DCMAKE_BUILD_TYPE=Release
        -DCORVANE_BENCH=OFF -DCORVANE_TEST_FLAGS=-O1)
    cmake -S "$ci_root" -B "$(arm_tree neon)" "${config[@]}" >/dev/null &&
        cmake --build "$(arm_tree neon)" -j "$(nproc)" --target params_tests engine_delay_test engine_tempo_test \
            engine_realtime_test engine_run_values_test engine_bad_input_test engine_reference_test engine_lanes_test \
            engine_stage_test engine_parameter_test engine_clocked_test engine_filter_test engine_meter_test core_tests \
            vst_tests vst_effect_tests vst_realtime_test vst3_tests vst3_inprocess_tests lv2_tests lv2_lint_tests \
            lv2_realtime_test corvane-render corvane-dx-render corvane-vst-check corvane-vst3-check >/dev/null &&
        cmake -S "$ci_root" -B "$(arm_tree reference)" "${config[@]}" -DCORVANE_ENGINE=reference >/dev/null &&
        cmake --build "$(arm_tree reference)" -j "$(nproc)" --target engine_delay_test engine_tempo_test \
            engine_run_values_test engine_bad_input_test core_tests corvane-render corvane-dx-render >/dev/null
}

# The Wine prefix of every Wine check, 64-bit with the 32-bit side beside it.
init_wine_prefix() {
    export WINEPREFIX=$CI_WINEPREFIX WINEDEBUG=-all WINEARCH=win64
    wineboot -i >/dev/null 2>&1 && wineserver -w
}
need_wine() {  # a folder for the prefix when no shared one is given
    : "${CI_WINEPREFIX:=$1/wine}"
    export CI_WINEPREFIX WINEPREFIX=$CI_WINEPREFIX WINEDEBUG=-all WINEARCH=win64
    [ -f "$CI_WINEPREFIX/system.reg" ] || init_wine_prefix
}

# For an exit trap: stops this prefix's server, if the script got to one.
stop_wine() {
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
}

# Runs the command on a virtual display of its own. Wine's server, and with
# it the desktop, starts inside the display and is stopped there, so that
# each display gets a desktop of its own.
on_display() {  # screen (WIDTHxHEIGHTxDEPTH), then the command
    local screen=$1
    shift
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -w; fi
    # shellcheck disable=SC2016
    xvfb-run -a -s "-screen 0 $screen" bash -c \
        '"$@"; status=$?; if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null; fi; exit $status' \
        on-display "$@"
}
