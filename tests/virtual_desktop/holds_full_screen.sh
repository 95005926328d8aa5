#!/usr/bin/env bash
# A film or a presentation is not interrupted: while an xterm is full screen
# and active, the 10:00 alarm that falls due shows no pop-up; the taskbar
# title says why ("Held: full screen") and the clock window's value reads
# "Held". Once the xterm leaves full screen the pop-up shows, once. The faked
# clock runs five times faster than the real one.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
command -v xterm >/dev/null || desk_skip "xterm is not installed"
command -v xrandr >/dev/null || desk_skip "xrandr is not installed"

# Two monitors side by side on one screen: the film fills the first, and the
# clock window on the second stays in sight for the screenshot.
two_monitors_with_icewm()
{
    xrandr --setmonitor film 1024/260x768/195+0+0 screen >/dev/null \
        && xrandr --setmonitor side 256/65x768/195+1024+0 none >/dev/null \
        && desk_start_icewm
}
desk_start_display 1280x768 two_monitors_with_icewm

{
    echo '[Settings]'
    echo 'AlarmCount=1'
    echo '[Alarm.1]'
    echo 'StartHour=10'
    echo 'StartMinute=0'
    echo 'Repeating=0'
    echo 'Message=Stand up'
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
} | desk_write_config

desk_faketime '2024-03-04 09:59:40' x5
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]+:[0-9]{2}') || desk_fail "no clock window counting down"

xterm -title 'Film' -e sleep 600 &
desk_track $!
film=$(desk_wait_window "$!" '^Film$') || desk_fail "no xterm"
wmctrl -i -r "$film" -b add,fullscreen || desk_fail "wmctrl could not make the xterm full screen"
desk_activate "$film" || desk_fail "the xterm did not become active"
full_screen() { xprop -id "$film" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
desk_wait_until "$DESK_TIMEOUT" full_screen || desk_fail "the xterm is not full screen"

# 10:00 comes 20 faked seconds after the start: 4 real ones.
desk_wait_title "$main" '^Held: full screen$' 30 >/dev/null \
    || desk_fail "the title says \"$(desk_title "$main")\", not that the alarm is held"
# Held for a while: several faked minutes pass without a pop-up.
desk_wait_until 8 desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' && desk_fail "a pop-up over the full-screen window"
desk_title_matches "$main" '^Held: full screen$' || desk_fail "the title changed to \"$(desk_title "$main")\""

# The clock window, on the second monitor, shows "Held" beside the film.
wmctrl -i -r "$main" -e 0,1120,100,-1,-1
desk_screenshot held >/dev/null

wmctrl -i -r "$film" -b remove,fullscreen || desk_fail "wmctrl could not end full screen"
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 20) || desk_fail "no pop-up once full screen ended"
desk_wait_state "$popup" Normal || desk_fail "the pop-up was not shown"
desk_screenshot released >/dev/null
desk_title_matches "$main" '^Held' && desk_fail "the title still says the alarm is held"

desk_wait_until "$DESK_TIMEOUT" desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK never came alive"
desk_key "$popup" Return
gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
desk_wait_until "$DESK_TIMEOUT" gone || desk_fail "Return did not close the pop-up"
desk_wait_until 3 desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' && desk_fail "a second pop-up"

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
desk_pass
