#!/usr/bin/env bash
# Two starts on one settings file meet at the lock beside it, whatever
# runtime folder each was given (XDG_RUNTIME_DIR set for one and unset,
# empty or another folder of the user's own for the other) and however the
# file is reached (its folder through a bind mount). With no session bus,
# the second start finds the first where it listens, brings its clock window
# back and ends with status 0, and only the first program runs: the place
# its clock window was dragged to is what the file holds after its end,
# with no second program's end written over it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
file=$(desk_config_file)
bound=$DESK_TMP/bound-config
mounted=""
# The mount goes before the harness clears the test's folders away.
trap 'status=$?; [[ -n "$mounted" ]] && umount -l "$mounted" 2>/dev/null; (exit $status); desk_cleanup' EXIT
desk_start_x

other_runtime=$DESK_TMP/other-runtime
mkdir -m 700 "$other_runtime"

file_state() { if [[ -e "$file" ]]; then md5sum <"$file"; else echo none; fi; }

# two_starts LABEL X Y [ENVIRONMENT...]: the first program runs with the
# harness's environment (its own runtime folder, mode 0700) and its clock
# window is dragged to X,Y and minimised; the second starts with
# ENVIRONMENT changed (env's NAME=value and -u NAME) and must hand over.
two_starts()
{
    local label=$1 x=$2 y=$3
    shift 3
    desk_start_app
    desk_close_first_start_preferences
    local first=$DESK_APP_PID w
    w=$(desk_wait_window "$first" '^.+$') || desk_fail "no clock window ($label)"
    desk_wait_state "$w" Normal || desk_fail "clock window not shown ($label)"
    settings_drag "$w" "$x" "$y"
    desk_minimize "$w"
    desk_wait_until "$DESK_TIMEOUT" eval '! desk_state_is "$w" Normal' || desk_fail "clock window not minimised ($label)"
    local before; before=$(file_state)

    DESK_APP_ENV=("$@")
    desk_start_app
    unset DESK_APP_ENV
    local second=$DESK_APP_PID
    desk_wait_exit "$second" || desk_fail "the second start still runs ($label)"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "the second start ended with status $DESK_EXIT_CODE ($label)"
    desk_running "$first" || desk_fail "the first program ended ($label)"
    desk_wait_state "$w" Normal || desk_fail "clock window not brought back by the second start ($label)"
    [[ -z "$(desk_windows "$second")" ]] || desk_fail "the second start left a window ($label)"
    [[ "$(file_state)" == "$before" ]] || desk_fail "the second start changed the settings file ($label)"

    desk_close "$w"
    desk_wait_exit "$first" || desk_fail "the first program still runs after its close ($label)"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE of the first program ($label)"
    settings_expect Clock Left "$x"
    settings_expect Clock Top "$y"
    desk_log "one program ($label)"
}

#          label                                  x    y    the second start's environment
two_starts "second without XDG_RUNTIME_DIR"       310  205  -u XDG_RUNTIME_DIR
two_starts "second with XDG_RUNTIME_DIR empty"    260  330  XDG_RUNTIME_DIR=
two_starts "second with another runtime folder"   350  180  "XDG_RUNTIME_DIR=$other_runtime"

# The configuration folder reached through a bind mount: another path to
# the same folder, and to the same lock.
mkdir "$bound"
mount --bind "$XDG_CONFIG_HOME" "$bound" 2>/dev/null || desk_skip "cannot bind-mount a folder here (it takes root)"
mounted=$bound
[[ -e "$bound/RestiqAlarm.INI" ]] || desk_fail "the bind mount does not show the settings file"
two_starts "second through a bind mount, with another runtime folder" 280 260 \
    "XDG_CONFIG_HOME=$bound" "XDG_RUNTIME_DIR=$other_runtime"

desk_pass
