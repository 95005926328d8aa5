#!/usr/bin/env bash
# Wayland sessions, on weston's headless backend. With XWayland the program
# runs through X11 by default (its windows are X11 windows), where it can
# place and raise them; without XWayland it starts on Wayland itself, and
# its alarm pop-up is shown there, with a desktop notification (Qt cannot
# bring the pop-up in front of another program's window there) that goes
# when the pop-up closes. A second start hands its activation token to the
# running program, which activates its window with it where the compositor
# offers activation.
#   session_wayland.sh PROGRAM xwayland
#   session_wayland.sh PROGRAM native NOTIFICATION_SERVER
source "$(dirname "$0")/lib.sh"
desk_init "$1"
mode=${2:?"xwayland or native"}
notification_server=${3:-}

desk_faketime '2024-03-04 09:59:56'
{
    echo '[Settings]'
    echo 'AlarmCount=1'
    desk_one_time_alarm_at_ten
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
    desk_start_session_bus
    desk_start_notification_server "${notification_server:?the notification server}"
    DESK_APP_ENV=(WAYLAND_DEBUG=client)
    desk_start_app
    # The clock window's toplevel first, then the pop-up's, a toplevel of
    # its own titled "Restiq Alarm" (as the clock window is at its start).
    titles() { grep -o 'xdg_toplevel@[0-9]*\.set_title("[^"]*")' "$DESK_TMP/app.log"; }
    desk_wait_until "$DESK_TIMEOUT" eval 'titles | grep -q .' || desk_fail "the program shows no Wayland window"
    clock_window=$(titles | head -n 1 | cut -d. -f1)
    popup_shown() { titles | grep -v "^$clock_window\." | grep -q 'set_title("Restiq Alarm")'; }
    desk_wait_until 30 popup_shown || desk_fail "no alarm pop-up on Wayland; windows: $(titles | sort -u | tr '\n' ' ')"

    # The notification, as the bus carried it: a Notify call with the
    # alarm's message and critical urgency (a byte, 2).
    notify_seen() { grep -q 'member=Notify' "$DESK_TMP/notifications-monitor.log"; }
    desk_wait_until "$DESK_TIMEOUT" notify_seen || desk_fail "no Notify on the bus"
    grep -A40 'member=Notify' "$DESK_TMP/notifications-monitor.log" | grep -q 'string "Stretch your legs"' \
        || desk_fail "the Notify call lacks the alarm's message: $(grep -A40 'member=Notify' "$DESK_TMP/notifications-monitor.log" | head -40)"
    grep -A40 'member=Notify' "$DESK_TMP/notifications-monitor.log" | grep -A1 'string "urgency"' | grep -q 'byte 2' \
        || desk_fail "the Notify call is not of critical urgency"
    desk_wait_until "$DESK_TIMEOUT" eval 'desk_notices | grep -q "Stretch your legs | It is now 10:00:0"' \
        || desk_fail "the notification server got no notice of the alarm: $(cat "$DESK_NOTIFICATIONS")"
    notice=$(desk_notices | head -n 1 | cut -d' ' -f2)
    desk_notices | grep -q 'actions=default=Show,ok=OK,snooze=Snooze ' \
        || desk_fail "the notice's actions: $(desk_notices)"

    # A second start, as a launcher starts it with an activation token. The
    # compositor may offer no activation (weston 10 does not): the token is
    # then seen only where it does.
    XDG_ACTIVATION_TOKEN=restiq-test-token-1 timeout 20 "$DESK_PROGRAM" >>"$DESK_TMP/second-start.log" 2>&1 \
        || desk_fail "the second start failed: $(cat "$DESK_TMP/second-start.log")"
    if grep -q '"xdg_activation_v1"' "$DESK_TMP/app.log"; then
        desk_wait_until "$DESK_TIMEOUT" grep -q 'activate("restiq-test-token-1"' "$DESK_TMP/app.log" \
            || desk_fail "the running program did not activate its window with the second start's token"
    else
        desk_log "the compositor offers no xdg_activation_v1: the token's use is not seen here"
    fi

    # The notification's OK answers the alarm: the pop-up closes, and with
    # it the notification.
    desk_notification_action "$notice" ok
    desk_wait_until "$DESK_TIMEOUT" grep -q "^close $notice\$" "$DESK_NOTIFICATIONS" \
        || desk_fail "the notification was not withdrawn after its OK: $(cat "$DESK_NOTIFICATIONS")"
    ;;
esac
desk_running "$DESK_APP_PID" || desk_fail "the program ended"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
