#!/usr/bin/env bash
# Without a session bus and with DISPLAY set, libdbus would start a bus of
# its own for any part of the program that asks for one (the tray icon, the
# accessibility bridge, the notifications, the hand-over): a dbus-daemon that
# outlives the program. The program starts none, through a whole run that
# touches each of those: start, minimise to the tray, the icon's menu, a
# second start, the pop-up, the end.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x
unset DBUS_SESSION_BUS_ADDRESS

stray_buses=""
no_stray_bus()
{
    stray_buses=$(desk_autolaunched_buses)
    [[ -z "$stray_buses" ]] && return 0
    # Started by this test's program, so this test ends them.
    local pid
    for pid in $stray_buses; do kill "$pid" 2>/dev/null; done
    return 1
}

desk_faketime '2024-03-04 09:59:52'
{
    echo '[Settings]'
    echo 'AlarmCount=1'
    desk_one_time_alarm_at_ten
} | desk_write_config
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_minimize "$main"
icon=$(desk_wait_tray_icon "$DESK_APP_PID") || desk_fail "no tray icon after minimising"
desk_click "$icon" 8 8 3
first=$DESK_APP_PID
desk_start_app
desk_wait_exit "$DESK_APP_PID" || desk_fail "the second start did not end"
DESK_APP_PID=$first
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 30) || desk_fail "no pop-up"
no_stray_bus || desk_fail "a session bus was started while the program ran: $stray_buses"
desk_wait_until "$DESK_TIMEOUT" desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK never woke"
desk_key "$popup" Return
desk_wait_window_gone "$DESK_APP_PID" '^Restiq Alarm$' || desk_fail "the pop-up stayed after OK"
desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
no_stray_bus || desk_fail "a session bus was started and outlived the program: $stray_buses"
desk_pass
