#!/usr/bin/env bash
# Another program's change is not reverted: while the program runs, an
# editor (sed -i, which writes a new file and renames it over the old one)
# adds an alarm to the settings file; then the user changes an option in the
# dialog. The program's save keeps both, and so does its end.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)

keys() { xdotool key --clearmodifiers --delay 80 "$@" 2>/dev/null; }

desk_write_config <<'EOF'
[Settings]
AlarmCount=1
[Alarm.1]
Message=Mine
EOF

desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"

sed -i -e 's/^AlarmCount=1$/AlarmCount=2/' -e '$a [Alarm.2]\nMessage=Added elsewhere' "$file"
grep -qx 'Message=Added elsewhere' "$file" || desk_fail "the editor's change did not land: $(cat "$file")"

desk_activate "$main" || desk_fail "the clock window cannot be given the focus"
keys shift+F10
sleep 0.5
keys p
prefs=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm Preferences$') || desk_fail "Preferences did not open the dialog"
desk_wait_until 10 desk_is_active "$prefs" || desk_fail "the dialog did not get the focus"
keys alt+m
option_saved() { [[ "$(desk_ini_value Settings MinimizeToTray)" == 0 ]]; }
desk_wait_until 5 option_saved || desk_fail "the option was not saved: $(cat "$file")"
[[ "$(desk_ini_value Settings AlarmCount)" == 2 ]] || desk_fail "the save dropped the alarm added elsewhere: $(cat "$file")"
grep -qx 'Message=Added elsewhere' "$file" || desk_fail "the alarm added elsewhere is gone: $(cat "$file")"
desk_screenshot preferences >/dev/null

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
[[ "$(desk_ini_value Settings AlarmCount)" == 2 ]] || desk_fail "the end dropped the alarm added elsewhere"
grep -qx 'Message=Mine' "$file" || desk_fail "the program's own alarm is gone"
grep -qx 'Message=Added elsewhere' "$file" || desk_fail "the alarm added elsewhere is gone at the end"
desk_pass
