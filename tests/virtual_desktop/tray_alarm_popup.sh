#!/usr/bin/env bash
# While the program sits in the tray, an alarm falls due: its pop-up opens,
# closes itself after its countdown, and the program goes on running in the
# tray: the closing of its only visible window ends nothing. The preferences
# dialog, opened from the tray icon's menu and closed by its close box, leaves
# it running too; the session's end (SIGTERM) still ends it.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x

# A one-time alarm at 14:30 every day, pop-up only, dismissed after 2 seconds.
{
    echo '[Settings]'
    echo 'AlarmCount=1'
    echo 'Alarm1On=1'
    echo '[Alarm.1]'
    echo 'StartHour=14'
    echo 'StartMinute=30'
    echo 'Repeating=0'
    echo 'Message=Stretch'
    echo 'Dismiss=2'
    echo 'AutoDismiss=1'
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
} | desk_write_config

# A sanitized program takes longer to start: an alarm already past when the
# settings are read is moved on without a pop-up, so it starts earlier.
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then
    desk_faketime '2024-03-06 14:29:40'
else
    desk_faketime '2024-03-06 14:29:50'
fi
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^0:[0-9]{2}$') || desk_fail "no clock window counting down"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_minimize "$main"
icon=$(desk_wait_tray_icon "$DESK_APP_PID") || desk_fail "no tray icon after minimising"

popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 30) || desk_fail "no pop-up while in the tray"
desk_wait_state "$popup" Normal || desk_fail "the pop-up was not shown"
desk_log "the pop-up over the tray: $(desk_screenshot popup-in-tray)"
popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "the pop-up did not close itself"
desk_running "$DESK_APP_PID" || desk_fail "the program ended when the pop-up closed"
desk_has_tray_icon "$DESK_APP_PID" || desk_fail "the tray icon went with the pop-up"

# The preferences dialog from the tray icon's menu, closed by its close box.
desk_click "$icon" 8 8 3
shown_windows() { xdotool search --onlyvisible --pid "$DESK_APP_PID" 2>/dev/null | wc -l; }
desk_wait_until "$DESK_TIMEOUT" eval '(( $(shown_windows) > 1 ))' || desk_fail "no menu on the tray icon"
xdotool key p 2>/dev/null
dialog=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "Preferences opened no window"
desk_wait_state "$dialog" Normal || desk_fail "the preferences dialog was not shown"
desk_log "preferences from the tray: $(desk_screenshot preferences-from-tray)"
desk_close "$dialog"
dialog_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$dialog"; }
desk_wait_until "$DESK_TIMEOUT" dialog_gone || desk_fail "the preferences dialog did not close"
# Leave the event loop time to end the program, were it going to.
desk_wait_until 1 desk_not_running "$DESK_APP_PID" && desk_fail "the program ended with the preferences dialog"
desk_has_tray_icon "$DESK_APP_PID" || desk_fail "the tray icon went with the dialog"

# The session's end still ends it the normal way.
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
[[ -s "$(desk_config_file)" ]] || desk_fail "no settings file at the end"
desk_pass
