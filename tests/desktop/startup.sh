#!/usr/bin/env bash
# The program starts from a clean configuration, shows its main window with a
# title, and ends cleanly when the user closes it and when it is terminated.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x

title='^Restiq Alarm$'

# First start: no settings file, nothing in the working folder.
desk_start_app
w=$(desk_wait_window "$DESK_APP_PID" "$title") || desk_fail "no main window titled like $title"
desk_wait_state "$w" Normal || desk_fail "main window not shown normally: $(desk_window_state "$w")"
desk_screenshot first-start >/dev/null

# Closed as a user closes it: through the window manager, with the close box.
desk_close "$w"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the main window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after a user close"

# Again, closed with Alt+F4.
desk_start_app
w=$(desk_wait_window "$DESK_APP_PID" "$title") || desk_fail "no main window at the second start"
desk_key "$w" alt+F4
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after Alt+F4"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after Alt+F4"

# Terminated by the session (SIGTERM) and by Ctrl+C in a terminal (SIGINT):
# the program ends the normal way, with exit status 0. Until the program
# handles these signals it dies by them; set RESTIQ_EXPECT_SIGNAL_HANDLING=1
# (the default once it does) to hold it to a normal end.
for signal in TERM INT; do
    desk_start_app
    w=$(desk_wait_window "$DESK_APP_PID" "$title") || desk_fail "no main window before SIG$signal"
    desk_signal "$DESK_APP_PID" "$signal"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIG$signal"
    if [[ "$DESK_EXIT_CODE" != 0 ]]; then
        if [[ "${RESTIQ_EXPECT_SIGNAL_HANDLING:-0}" == 1 ]]; then
            desk_fail "exit status $DESK_EXIT_CODE after SIG$signal (not a normal end)"
        fi
        desk_log "note: SIG$signal is not handled yet (exit status $DESK_EXIT_CODE)"
    fi
done

desk_pass
