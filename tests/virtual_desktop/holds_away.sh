#!/usr/bin/env bash
# Nobody at the desk: with "SkipWhenAwayMinutes=1", a break reminder that
# falls due after more than a minute without keyboard or mouse input shows
# nothing and leaves a line on standard error with its time; once the mouse
# moves, the next one shows its pop-up. The idle time is the X server's own
# (the screen saver extension), so the test waits the real minute; the faked
# clock runs ten times faster, so the reminder's minute falls due just after.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x 1024x768

# Every minute from 11:40: the first one falls due 63 real seconds after the
# start, when nothing has touched the new display for longer than a minute.
{
    echo '[Settings]'
    echo 'SkipWhenAwayMinutes=1'
    echo 'AlarmCount=1'
    echo '[Alarm.1]'
    echo 'StartHour=11'
    echo 'StartMinute=40'
    echo 'EndHour=17'
    echo 'EndMinute=0'
    echo 'Repeating=1'
    echo 'Interval=1'
    echo 'Message=Look away from the screen'
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
} | desk_write_config

desk_faketime '2024-03-04 11:29:42' x10
desk_start_app
desk_wait_window "$DESK_APP_PID" '^[0-9]+:[0-9]{2}' >/dev/null || desk_fail "no clock window counting down"

skipped() { grep -q 'Skipped the alarm "Look away from the screen" due at 2024-03-04 11:40:00' "$DESK_TMP/app.log"; }
popup_shown() { desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' >/dev/null; }
skipped_or_shown() { skipped || popup_shown; }
desk_wait_until 90 skipped_or_shown || desk_fail "the 11:40 reminder neither showed nor was skipped"
popup_shown && desk_fail "a pop-up while nobody was at the desk"

# Back at the desk: the 11:41 reminder shows.
xdotool mousemove 300 300 mousemove 310 305 || desk_fail "xdotool could not move the mouse"
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 30) || desk_fail "no pop-up once the mouse moved"
desk_wait_state "$popup" Normal || desk_fail "the pop-up was not shown"
desk_screenshot back >/dev/null

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
desk_pass
