#!/usr/bin/env bash
# "Minimize to Tray" off: minimising leaves the clock window on the taskbar,
# iconified, and puts no icon in the tray; activating it from the taskbar
# brings it back.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x

printf '[Settings]\nMinimizeToTray=0\n' | desk_write_config
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"

desk_minimize "$main"
desk_wait_state "$main" Iconic || desk_fail "the clock window was not minimised"
desk_windows "$DESK_APP_PID" | grep -qx "$main" || desk_fail "the clock window left the taskbar"
# The tray icon would be docked at once; give it the time a docking takes,
# checking all along that none appears.
! desk_wait_tray_icon "$DESK_APP_PID" 2 >/dev/null || desk_fail "a tray icon appeared with the option off"
desk_log "minimised to the taskbar: $(desk_screenshot minimised-to-taskbar)"

desk_activate "$main"
desk_wait_state "$main" Normal || desk_fail "the taskbar did not bring the clock window back"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
[[ "$(desk_ini_value Settings MinimizeToTray)" == 0 ]] || desk_fail "the option was not kept off"
desk_pass
