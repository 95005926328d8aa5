#!/usr/bin/env bash
# The preferences dialog opens where the user left it. Opened and closed ten
# times, it stays where it first appeared, centred on the free area of the
# screen; dragged elsewhere, it opens there ten times more. At the end the
# settings file keeps the dialog's place as the user saw it (the frame's
# top-left corner) and the clock window's place. A second start keeps both
# places in the file, shows the clock window where it was, and shows the
# dialog centred again at its first showing in the run, as the design has it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
source "$(dirname "$0")/windows_lib.sh"
desk_init "$1"
desk_start_x

desk_start_app
desk_close_first_start_preferences
main=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
clock_place=$(windows_wait_settled "$main") || desk_fail "the clock window does not settle"

open_preferences()
{
    desk_activate "$main"
    desk_click "$main" 17 41
    prefs=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm Preferences$') \
        || desk_fail "Setup did not open the preferences dialog"
}

close_preferences()
{
    desk_key "$prefs" Escape
    desk_wait_window_gone "$DESK_APP_PID" '^Restiq Alarm Preferences$' \
        || desk_fail "Escape did not close the preferences dialog"
}

# open_and_close_ten_times X Y: every showing puts the dialog's frame at X,Y.
open_and_close_ten_times()
{
    local i place
    for i in $(seq 1 10); do
        open_preferences
        place=$(windows_wait_settled "$prefs") || desk_fail "showing $i: the dialog does not settle"
        [[ "$place" == "$1 $2" ]] || desk_fail "showing $i: the dialog is at $place, not at $1 $2 where it was left"
        close_preferences
    done
}

open_preferences
first=$(windows_wait_settled "$prefs") || desk_fail "the dialog does not settle"
windows_assert_within_work_area "$prefs" "preferences dialog"
windows_assert_centred "$prefs" "preferences dialog"
desk_screenshot first-showing >/dev/null
close_preferences
read -r x y <<<"$first"
open_and_close_ten_times "$x" "$y"

# Dragged by the user, the dialog stays where it was dragged.
open_preferences
settings_drag "$prefs" 200 150
close_preferences
open_and_close_ten_times 200 150
open_preferences
desk_screenshot after-dragging >/dev/null
close_preferences

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
read -r cx cy <<<"$clock_place"
settings_expect Settings Left 200
settings_expect Settings Top 150
settings_expect Clock Left "$cx"
settings_expect Clock Top "$cy"

# A second start: the clock window comes back where it was, and the dialog's
# stored place outlives a run in which the dialog is never shown.
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window at the second start"
place=$(windows_wait_settled "$main") || desk_fail "the clock window does not settle at the second start"
[[ "$place" == "$clock_place" ]] || desk_fail "the clock window is at $place, not at $clock_place where it was"
desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the second run"
settings_expect Settings Left 200
settings_expect Settings Top 150

# A third start: the first showing in a run centres the dialog again.
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window at the third start"
desk_wait_state "$main" Normal || desk_fail "clock window not shown at the third start"
open_preferences
place=$(windows_wait_settled "$prefs") || desk_fail "the dialog does not settle at the third start"
[[ "$place" == "$first" ]] || desk_fail "the dialog's first showing is at $place, not centred at $first"
close_preferences
desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the third run"

desk_pass
