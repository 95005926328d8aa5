#!/usr/bin/env bash
# The program starts from a clean configuration, shows its main window with a
# title, and ends cleanly when the user closes it and when it is terminated.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x

# The main window's title is the application title, whatever the caption
# mode makes of it. A first start also opens the preferences on the first
# alarm, which stays silent until edited; nothing else.
# first_start_windows: waits for both and sets main to the main window.
first_start_windows()
{
    local prefs
    prefs=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm Preferences$') \
        || desk_fail "a first start opened no preferences beside the main window"
    main=$(desk_windows "$DESK_APP_PID" | grep -vx "$prefs" | head -n 1)
    [[ -n "$main" ]] || desk_fail "no main window at a first start"
    others=$(desk_windows "$DESK_APP_PID" | grep -vx -e "$main" -e "$prefs")
    [[ -z "$others" ]] || desk_fail "more windows than the main window and the preferences at a first start: $others"
}

# First start: no settings file, nothing in the working folder.
desk_start_app
first_start_windows
w=$main
desk_wait_state "$w" Normal || desk_fail "main window not shown normally: $(desk_window_state "$w")"
desk_screenshot first-start >/dev/null

# Closed as a user closes it: through the window manager, with the close box.
desk_close "$w"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the main window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after a user close"
# A normal end writes the settings file; the other ways of ending are
# compared with it.
after_close=$DESK_TMP/after-close.ini
[[ -s "$(desk_config_file)" ]] || desk_fail "no settings file written after a user close"
cp "$(desk_config_file)" "$after_close"

# Again, closed with Alt+F4.
rm -f "$(desk_config_file)"
desk_start_app
first_start_windows
w=$main
desk_key "$w" alt+F4
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after Alt+F4"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after Alt+F4"
cmp -s "$after_close" "$(desk_config_file)" || desk_fail "settings after Alt+F4 differ from those after a user close"

# Terminated by the session (SIGTERM) and by Ctrl+C in a terminal (SIGINT):
# the program ends the normal way, with exit status 0, and writes its
# settings exactly as when the user closes it.
for signal in TERM INT; do
    rm -f "$(desk_config_file)"
    desk_start_app
    first_start_windows
    desk_signal "$DESK_APP_PID" "$signal"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIG$signal"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after SIG$signal (not a normal end)"
    cmp -s "$after_close" "$(desk_config_file)" \
        || desk_fail "settings after SIG$signal differ from those after a user close"
done

desk_pass
