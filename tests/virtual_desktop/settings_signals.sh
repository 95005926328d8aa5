#!/usr/bin/env bash
# Ended by the session rather than by the user, the program writes its
# settings all the same: SIGTERM gives, byte for byte, the file that closing
# the clock window gives, with exit status 0. SIGHUP while the preferences
# dialog is open (a modal window, with its own event loop) ends the program
# too, promptly, and the file it writes is complete and holds the place to
# which the user had dragged the dialog, which only this run knew.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)
# A fixed time keeps the first tick's work the same in every run.
desk_faketime '2024-03-04 11:30:00'

start_from_scratch()
{
    rm -f "$file"
    desk_start_app
    desk_close_first_start_preferences
    w=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window ($1)"
    desk_wait_state "$w" Normal || desk_fail "clock window not shown ($1)"
}

# The reference: a first run closed by the user.
start_from_scratch "user close"
desk_close "$w"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after a user close"
settings_check_first_run "$file"
closed=$DESK_TMP/closed.ini
cp "$file" "$closed"

# The same run ended by SIGTERM.
start_from_scratch "SIGTERM"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" 5 || desk_fail "still running 5 s after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after SIGTERM"
settings_check_first_run "$file"
cmp -s "$closed" "$file" \
    || desk_fail "SIGTERM wrote another file than a user close: $(diff "$closed" "$file" | paste -sd'|')"

# SIGHUP with the preferences dialog open, opened with Setup.
start_from_scratch "SIGHUP"
desk_activate "$w"
desk_click "$w" 17 41
prefs=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm Preferences$') \
    || desk_fail "Setup did not open the preferences dialog"
desk_wait_state "$prefs" Normal || desk_fail "the preferences dialog is not shown"
# Moved by the user: a place that only this run knows.
settings_drag "$prefs" 300 200
desk_signal "$DESK_APP_PID" HUP
desk_wait_exit "$DESK_APP_PID" 5 || desk_fail "still running 5 s after SIGHUP with the preferences dialog open"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after SIGHUP"
settings_check_first_run "$file"
settings_expect Settings Left 300
settings_expect Settings Top 200
# Apart from the dialog's place, the same file as after a user close.
without_dialog_place() { sed '/^\[Settings\]/,/^\[/{/^Left=/d;/^Top=/d}' "$1"; }
cmp -s <(without_dialog_place "$closed") <(without_dialog_place "$file") \
    || desk_fail "SIGHUP wrote another file than a user close: $(diff "$closed" "$file" | paste -sd'|')"

desk_pass
