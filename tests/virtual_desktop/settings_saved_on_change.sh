#!/usr/bin/env bash
# No change lost to a crash: an option changed in the preferences dialog is
# in the settings file within about two seconds, so SIGKILL two seconds later
# (a crash, a power cut, a session that kills its programs) loses nothing,
# and the next start reads it. A first run that changes nothing writes
# nothing before its end.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)

keys() { xdotool key --clearmodifiers --delay 80 "$@" 2>/dev/null; }
clock_title='^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?(am|pm)?$'
preferences_title='^Restiq Alarm Preferences$'

desk_start_app
desk_close_first_start_preferences
main=$(desk_wait_window "$DESK_APP_PID" "$clock_title") || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_activate "$main" || desk_fail "the clock window cannot be given the focus"

# The menu's Preferences, then "Minimize to Tray" off by its mnemonic.
keys shift+F10
sleep 0.5
keys p
prefs=$(desk_wait_window "$DESK_APP_PID" "$preferences_title") || desk_fail "Preferences did not open the dialog"
desk_wait_until 10 desk_is_active "$prefs" || desk_fail "the dialog did not get the focus"
[[ -e "$file" ]] && desk_fail "the settings file was written before anything changed"
keys alt+m
sleep 2
desk_signal "$DESK_APP_PID" KILL
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGKILL"

value=$(desk_ini_value Settings MinimizeToTray) || desk_fail "no settings file after the kill: $(ls -la "$XDG_CONFIG_HOME")"
[[ "$value" == 0 ]] || desk_fail "MinimizeToTray=$value after the kill; the file: $(cat "$file")"
[[ "$(desk_ini_value Settings AlarmCount)" == 1 ]] || desk_fail "the alarms were not saved with the option"

# The next start reads what was saved, and keeps it at its end.
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" "$clock_title") || desk_fail "no clock window at the second start"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
[[ "$(desk_ini_value Settings MinimizeToTray)" == 0 ]] || desk_fail "the second run did not keep the option"
desk_pass
