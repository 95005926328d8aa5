#!/usr/bin/env bash
# A pause from the tray icon's menu: the title reads "Paused until 2:44pm",
# the clock window "Paused", and an alarm that falls due during the pause
# shows nothing; it is moved on as if it had fired, so after Resume the
# program counts down to tomorrow's firing.
# Screenshots: the menu with its Pause submenu, the greyed tray icon, and the
# clock window while paused.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x 1024x768

{
    echo '[Settings]'
    echo 'AlarmCount=1'
    echo '[Alarm.1]'
    echo 'StartHour=14'
    echo 'StartMinute=30'
    echo 'Repeating=0'
    echo 'Message=Stretch'
    echo 'Picture='
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
} | desk_write_config

desk_faketime '2024-03-06 14:29:15'
desk_start_app
started=$SECONDS
main=$(desk_wait_window "$DESK_APP_PID" '^0:[0-9]{2}$') || desk_fail "no clock window counting down"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_minimize "$main"
icon=$(desk_wait_tray_icon "$DESK_APP_PID") || desk_fail "no tray icon after minimising"

# The tray icon's menu, its Pause submenu (its first item chosen), 15 minutes.
shown_windows() { xdotool search --onlyvisible --pid "$DESK_APP_PID" 2>/dev/null | wc -l; }
menu_open() { (( $(shown_windows) > 1 )); }
desk_click "$icon" 8 8 3
desk_wait_until "$DESK_TIMEOUT" menu_open || desk_fail "no menu on the tray icon"
xdotool key u 2>/dev/null
sleep 1
desk_log "the menu with Pause Alarms: $(desk_screenshot menu-pause)"
xdotool key Return 2>/dev/null
desk_wait_title "$main" '^Paused until 2:44pm$' || desk_fail "title '$(desk_title "$main")' shows no pause"
sleep 1
desk_log "the greyed tray icon: $(desk_screenshot tray-paused)"

# 14:30 passes during the pause (the title says it began before 14:30):
# no pop-up.
while ((SECONDS - started < 50)); do sleep 1; done
desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' >/dev/null && desk_fail "a pop-up during the pause"
desk_title_matches "$main" '^Paused until 2:44pm$' || desk_fail "title '$(desk_title "$main")' during the pause"

# The clock window while paused.
desk_double_click "$icon" 8 8
desk_wait_state "$main" Normal || desk_fail "the clock window did not come back"
sleep 1
desk_log "the clock window while paused: $(desk_screenshot clock-paused)"

# Resume, from the window's own menu: the alarm was moved on to tomorrow.
desk_click "$main" 30 20 3
sleep 1
xdotool key u 2>/dev/null
sleep 0.5
xdotool key r 2>/dev/null
desk_wait_title "$main" '^23:[0-9]{2}:[0-9]{2}$' || desk_fail "title '$(desk_title "$main")' after Resume"
desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' >/dev/null && desk_fail "a pop-up after Resume"

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
