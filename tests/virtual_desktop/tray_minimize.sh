#!/usr/bin/env bash
# "Minimize to Tray" on, as at a first start: minimising the clock window
# takes it off IceWM's taskbar and puts the program's icon in the tray; a
# double-click on the icon brings the window back and takes the icon away.
# Minimised to the tray again, a second start of the program brings the clock
# window back as well, and the second program ends at once.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x

desk_start_app
desk_close_first_start_preferences
main=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_has_tray_icon "$DESK_APP_PID" && desk_fail "a tray icon before the window was minimised"
title=$(desk_title "$main")

on_taskbar() { desk_windows "$DESK_APP_PID" | grep -qx "$main"; }

desk_minimize "$main"
icon=$(desk_wait_tray_icon "$DESK_APP_PID") || desk_fail "no tray icon after minimising"
desk_wait_until "$DESK_TIMEOUT" eval '! on_taskbar' || desk_fail "the clock window is still on the taskbar"
desk_log "minimised to the tray: $(desk_screenshot minimised-to-tray)"
# The icon's own window carries the program's name for the tray to show.
[[ "$(desk_title "$icon")" == "Restiq Alarm" ]] || desk_log "tray icon window titled '$(desk_title "$icon")'"

desk_double_click "$icon" 8 8
desk_wait_until "$DESK_TIMEOUT" on_taskbar || desk_fail "a double-click on the icon did not bring the window back"
desk_wait_state "$main" Normal || desk_fail "the clock window came back $(desk_window_state "$main")"
desk_wait_no_tray_icon "$DESK_APP_PID" || desk_fail "the tray icon stayed after the restore"
desk_log "restored: $(desk_screenshot restored)"

# Again into the tray, and a second start hands over to this program.
desk_minimize "$main"
desk_wait_tray_icon "$DESK_APP_PID" >/dev/null || desk_fail "no tray icon after the second minimise"
desk_wait_until "$DESK_TIMEOUT" eval '! on_taskbar' || desk_fail "the clock window is still on the taskbar"
first=$DESK_APP_PID
desk_start_app
second=$DESK_APP_PID
desk_wait_exit "$second" || desk_fail "the second start did not end"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "the second start ended with status $DESK_EXIT_CODE"
DESK_APP_PID=$first
desk_wait_until "$DESK_TIMEOUT" on_taskbar || desk_fail "a second start did not bring the clock window back"
desk_wait_state "$main" Normal || desk_fail "the clock window came back $(desk_window_state "$main")"
desk_wait_no_tray_icon "$DESK_APP_PID" || desk_fail "the tray icon stayed after the second start"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
