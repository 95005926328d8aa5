#!/usr/bin/env bash
# One program per user and settings file. A second start, with and without a
# session bus, ends at once with status 0 and no window of its own, and
# brings the running program's clock window back from the taskbar as the
# active window; when the first program ends, the file holds what the user
# changed in it. A program killed outright does not block the next start,
# and a termination signal while start-up is blocked (waiting for a program
# that does not answer, or on a settings file that is a FIFO) ends the
# program at once, leaving the file alone.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)

# start_first LABEL: starts the first program ($first) and waits for its
# clock window ($w).
start_first()
{
    desk_start_app
    first=$DESK_APP_PID
    desk_close_first_start_preferences
    w=$(desk_wait_window "$first" '^.+$') || desk_fail "no clock window ($1)"
    desk_wait_state "$w" Normal || desk_fail "clock window not shown ($1)"
}

file_state() { if [[ -e "$file" ]]; then md5sum <"$file"; else echo none; fi; }

# second_start LABEL: starts the program again while the first runs, with
# the first's clock window minimised, and checks the hand-over.
second_start()
{
    desk_minimize "$w"
    # Iconified on the taskbar, or withdrawn into the tray ("Minimize to
    # Tray" is on at a first start).
    desk_wait_until "$DESK_TIMEOUT" eval '! desk_state_is "$w" Normal' || desk_fail "clock window not minimised ($1)"
    local before; before=$(file_state)
    desk_start_app
    local second=$DESK_APP_PID
    desk_wait_exit "$second" || desk_fail "the second start still runs ($1)"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "the second start ended with status $DESK_EXIT_CODE ($1)"
    desk_running "$first" || desk_fail "the first program ended ($1)"
    desk_wait_state "$w" Normal || desk_fail "clock window not restored by the second start ($1)"
    desk_wait_until "$DESK_TIMEOUT" desk_is_active "$w" \
        || desk_fail "clock window not the active window after the second start ($1): active is $(desk_active_window)"
    [[ "$(file_state)" == "$before" ]] || desk_fail "the second start changed the settings file ($1)"
    [[ -z "$(desk_windows "$second")" ]] || desk_fail "the second start left a window ($1)"
    desk_log "handed over ($1)"
}

# end_first LABEL X Y: closes the first program and checks that the file
# holds the place to which the clock window was dragged in it.
end_first()
{
    desk_close "$w"
    desk_wait_exit "$first" || desk_fail "the first program still runs after its close ($1)"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE of the first program ($1)"
    settings_expect Clock Left "$2"
    settings_expect Clock Top "$3"
}

# Without a session bus (the harness's default).
start_first "no session bus"
settings_drag "$w" 333 222
second_start "no session bus"
desk_screenshot handed-over >/dev/null
second_start "no session bus, again"
end_first "no session bus" 333 222

# With a session bus: the first program is found there by name, and a start
# that sees no bus finds it all the same.
desk_start_session_bus
start_first "session bus"
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames | grep -q '"org\.restiq\.RestiqAlarm\.File_' \
    || desk_fail "the program has no name on the session bus"
settings_drag "$w" 250 300
second_start "session bus"
DESK_APP_ENV=(DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)
second_start "first on the session bus, second without one"
unset DESK_APP_ENV
end_first "session bus" 250 300

# Killed outright, the program leaves its lock behind; the next start runs.
start_first "before SIGKILL"
desk_signal "$first" KILL
desk_wait_exit "$first" || desk_fail "still running after SIGKILL"
start_first "after SIGKILL"
settings_drag "$w" 200 150
end_first "after SIGKILL" 200 150

# Start-up waiting for a program that holds the lock but does not answer (one
# stuck at its end, say): SIGTERM ends it at once (status 143: killed by the
# signal), before it has read or written anything.
lock=$XDG_CONFIG_HOME/.RestiqAlarm.INI.lock
[[ -f "$lock" ]] || desk_fail "no lock file beside the settings file"
# The holder is the sleep itself, so that stopping it lets go of the lock.
# It waits for the lock: the check below takes it for a moment while looking.
( exec 9>>"$lock"; flock --wait 30 9 && exec sleep 600 ) &
holder=$!
desk_track "$holder"
holding() { ! flock --nonblock "$lock" true; }
desk_wait_until "$DESK_TIMEOUT" holding || desk_fail "the lock could not be taken"
before=$(file_state)
desk_start_app
waiting() { ls -l "/proc/$DESK_APP_PID/fd" 2>/dev/null | grep -qF "$lock"; }
desk_wait_until "$DESK_TIMEOUT" waiting || desk_fail "start-up does not wait on the lock"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" 3 || desk_fail "still running 3 s after SIGTERM while waiting on the lock"
[[ "$DESK_EXIT_CODE" == 143 ]] || desk_fail "exit status $DESK_EXIT_CODE after SIGTERM while waiting on the lock"
[[ "$(file_state)" == "$before" ]] || desk_fail "the settings file changed"
desk_stop_pid "$holder"

# A settings file that is a FIFO: while start-up waits on it, SIGTERM ends the
# program at once (status 143: killed by the signal) and leaves it alone.
rm -f "$file"
mkfifo "$file"
desk_start_app
blocked() { [[ "$(cat "/proc/$DESK_APP_PID/wchan" 2>/dev/null)" == wait_for_partner ]]; }
shown() { desk_find_window "$DESK_APP_PID" '^.+$' >/dev/null; }
blocked_or_shown() { blocked || shown || desk_not_running "$DESK_APP_PID"; }
desk_wait_until "$DESK_TIMEOUT" blocked_or_shown || desk_fail "start-up on a FIFO neither blocks nor shows a window"
if blocked; then
    desk_signal "$DESK_APP_PID" TERM
    desk_wait_exit "$DESK_APP_PID" 3 || desk_fail "still running 3 s after SIGTERM during a blocked start-up"
    [[ "$DESK_EXIT_CODE" == 143 ]] || desk_fail "exit status $DESK_EXIT_CODE after SIGTERM during a blocked start-up"
    [[ -p "$file" ]] || desk_fail "the settings file is no longer the FIFO"
    leftovers=$(find "$XDG_CONFIG_HOME" -mindepth 1 ! -path "$file" ! -path "$lock")
    [[ -z "$leftovers" ]] || desk_fail "files written during a blocked start-up: $leftovers"
else
    # Start-up no longer waits on a FIFO; the unit test of the termination
    # signals covers an end during a blocked start-up.
    desk_log "start-up does not block on a FIFO settings file"
    desk_stop_pid "$DESK_APP_PID"
fi

desk_pass
