#!/usr/bin/env bash
# Runs a Qt Test executable in the desktop harness's private world.
#   run-qtest.sh [--desktop] [--sound] TEST [TEST ARGUMENTS...]
# --desktop: on a virtual X display with IceWM (else on the offscreen platform);
# --sound: with a private PulseAudio server whose null sink is in $DESK_SINK
# (else with no sound server reachable at all).
source "$(dirname "$0")/lib.sh"

desktop=0 sound=0
while [[ $# -gt 0 ]]; do
    case $1 in
        --desktop) desktop=1; shift ;;
        --sound) sound=1; shift ;;
        *) break ;;
    esac
done
[[ $# -ge 1 ]] || { echo "usage: $0 [--desktop] [--sound] TEST [ARGS...]" >&2; exit 2; }
test_binary=$(realpath "$1"); shift

desk_init
if ((desktop)); then desk_start_x; else export QT_QPA_PLATFORM=offscreen; fi
((sound)) && desk_start_sound

"$test_binary" "$@" &
test_pid=$!
desk_track "$test_pid"
wait "$test_pid"
