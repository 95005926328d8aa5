#!/usr/bin/env bash
# Minimised to the tray, the program is ended from its icon: a right click on
# the icon opens the clock window's menu, whose Exit ends the program the
# normal way, so the settings file is written with the clock window's place
# and the options.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x

desk_start_app
desk_close_first_start_preferences
main=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_minimize "$main"
icon=$(desk_wait_tray_icon "$DESK_APP_PID") || desk_fail "no tray icon after minimising"
[[ -e "$(desk_config_file)" ]] && desk_fail "the settings file was written before the end"

# The menu is a window of the program's that the window manager does not
# manage: one more mapped window than before the click.
shown_windows() { xdotool search --onlyvisible --pid "$DESK_APP_PID" 2>/dev/null | sort; }
before=$(shown_windows)
menu_open() { [[ -n "$(comm -13 <(echo "$before") <(shown_windows))" ]]; }
desk_click "$icon" 8 8 3
desk_wait_until "$DESK_TIMEOUT" menu_open || desk_fail "a right click on the tray icon opened no menu"
desk_log "the tray icon's menu: $(desk_screenshot tray-menu)"

# E&xit by its accelerator: the open menu has the keyboard.
xdotool key x 2>/dev/null
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after Exit"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
settings_check_first_run
desk_ini_value Settings MinimizeToTray >/dev/null || desk_fail "the options were not written"
desk_pass
