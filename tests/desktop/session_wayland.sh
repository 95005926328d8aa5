#!/usr/bin/env bash
# Wayland sessions, on weston's headless backend. With XWayland the program
# runs through X11 by default (its windows are X11 windows), where it can
# place and raise them; without XWayland it starts on Wayland itself, and
# its alarm pop-up is shown there.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
mode=${2:?"xwayland or native"}

desk_faketime '2024-03-04 09:59:56'
{
    echo '[Settings]'
    echo 'AlarmCount=1'
    echo '[Alarm.1]'
    echo 'StartHour=10'
    echo 'StartMinute=0'
    echo 'Repeating=0'
    echo 'Message=Stretch your legs'
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
} | desk_write_config

case "$mode" in
xwayland)
    desk_start_weston --xwayland
    desk_start_app
    x11_window() { [[ -n "$(xdotool search --onlyvisible --pid "$DESK_APP_PID" 2>/dev/null)" ]]; }
    desk_wait_until "$DESK_TIMEOUT" x11_window || desk_fail "the program shows no X11 window on XWayland"
    ;;
native)
    desk_start_weston
    DESK_APP_ENV=(WAYLAND_DEBUG=client)
    desk_start_app
    # The clock window's toplevel first, then the pop-up's, a toplevel of
    # its own titled "Restiq Alarm" (as the clock window is at its start).
    titles() { grep -o 'xdg_toplevel@[0-9]*\.set_title("[^"]*")' "$DESK_TMP/app.log"; }
    desk_wait_until "$DESK_TIMEOUT" eval 'titles | grep -q .' || desk_fail "the program shows no Wayland window"
    clock_window=$(titles | head -n 1 | cut -d. -f1)
    popup_shown() { titles | grep -v "^$clock_window\." | grep -q 'set_title("Restiq Alarm")'; }
    desk_wait_until 30 popup_shown || desk_fail "no alarm pop-up on Wayland; windows: $(titles | sort -u | tr '\n' ' ')"
    ;;
esac
desk_running "$DESK_APP_PID" || desk_fail "the program ended"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
