#!/usr/bin/env bash
# On X11 (IceWM) the alarm pop-up comes with a desktop notification only
# where it did not come to the front. A full-screen window has the focus, and
# takes it back as soon as the pop-up has it (as a game or a player does; the
# user turned off "Alarm In Front" and "Agressive", which would take it back
# for the pop-up, and the hold in full screen): a second after the pop-up
# showed, the notification is sent, and its OK answers the alarm, closing
# pop-up and notification. Where the pop-up became the active window, no
# notification is sent. The clock runs at a quarter of its speed, so the
# pop-up's first second lasts four.
#   popup_notification.sh PROGRAM fullscreen|in-front NOTIFICATION_SERVER
source "$(dirname "$0")/lib.sh"
desk_init "$1"
mode=${2:?"fullscreen or in-front"}
notification_server=${3:?"the notification server"}

# A one-time alarm at 10:00, pop-up only, that stays until answered.
{
    echo '[Settings]'
    echo 'AlarmCount=1'
    # In front of a full-screen window only where the window manager lets it:
    # "Alarm In Front" and "Agressive" would take the focus for it.
    # Nor is the alarm held while the full-screen window is active: the user
    # wants it now.
    if [[ "$mode" == fullscreen ]]; then
        echo 'AlarmInFront=0'
        echo 'AlarmAgressive=0'
        echo 'HoldWhenFullScreen=0'
    fi
    desk_one_time_alarm_at_ten
} | desk_write_config
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then
    desk_faketime '2024-03-04 09:59:55' x0.25
else
    desk_faketime '2024-03-04 09:59:58' x0.25
fi

desk_start_x
desk_start_session_bus
desk_start_notification_server "$notification_server"

if [[ "$mode" == fullscreen ]]; then
    xterm -title 'Full screen' >"$DESK_TMP/xterm.log" 2>&1 &
    xterm_pid=$!
    desk_track "$xterm_pid"
    terminal=$(desk_wait_window "$xterm_pid" '^Full screen$') || desk_fail "no xterm window"
    wmctrl -i -r "$terminal" -b add,fullscreen || desk_fail "the xterm could not be made full screen"
    desk_activate "$terminal" || desk_fail "the xterm could not be activated"
    is_fullscreen() { xprop -id "$terminal" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
    desk_wait_until "$DESK_TIMEOUT" is_fullscreen || desk_fail "the xterm is not full screen"
fi

desk_start_app
# The clock window shows the time left (its title is the program's name only
# until its first tick); the pop-up is the other window titled so.
main=$(desk_wait_window "$DESK_APP_PID" '^0:[0-9]{2}$' 40) || desk_fail "no clock window counting down"
popup_window()
{
    local w
    for w in $(desk_windows "$DESK_APP_PID"); do
        [[ "$w" != "$main" && "$(desk_title "$w")" == 'Restiq Alarm' ]] && { echo "$w"; return 0; }
    done
    return 1
}
desk_wait_until 40 popup_window >/dev/null || desk_fail "no pop-up"
popup=$(popup_window)
desk_wait_state "$popup" Normal || desk_fail "the pop-up was not shown"

case "$mode" in
fullscreen)
    desk_activate "$terminal" || desk_fail "the xterm could not take the focus back"
    if [[ -n "$(desk_notices)" ]]; then
        desk_fail "a notification as soon as the pop-up showed: $(desk_notices)"
    fi
    desk_wait_until "$DESK_TIMEOUT" eval 'desk_notices | grep -q "Stretch your legs | It is now 10:00:0"' \
        || desk_fail "no notification while a full-screen window had the focus; active: $(desk_active_window), pop-up: $(( popup ))"
    desk_is_active "$popup" && desk_fail "the pop-up is the active window, yet a notification was sent"
    desk_notices | grep -q ' urgency=2 actions=default=Show,ok=OK,snooze=Snooze ' \
        || desk_fail "the notice: $(desk_notices)"
    desk_log "the pop-up and a full-screen window: $(desk_screenshot popup-behind-fullscreen)"
    notice=$(desk_notices | head -n 1 | cut -d' ' -f2)
    desk_notification_action "$notice" ok
    popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
    desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "the notification's OK did not close the pop-up"
    desk_wait_until "$DESK_TIMEOUT" grep -q "^close $notice\$" "$DESK_NOTIFICATIONS" \
        || desk_fail "the notification was not withdrawn: $(cat "$DESK_NOTIFICATIONS")"
    ;;
in-front)
    desk_wait_until "$DESK_TIMEOUT" desk_is_active "$popup" || desk_fail "the pop-up never became the active window"
    # Its OK drawn enabled: the pop-up's first second is over, and with it
    # the moment it looked whether it made it to the front.
    desk_wait_until "$DESK_TIMEOUT" desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK never came alive"
    desk_log "the pop-up in front: $(desk_screenshot popup-in-front)"
    desk_key "$popup" Return
    popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
    desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "Enter did not close the pop-up"
    # Anything the program sent went out before the pop-up closed.
    if grep -q 'member=Notify' "$DESK_TMP/notifications-monitor.log" || [[ -n "$(desk_notices)" ]]; then
        desk_fail "a notification although the pop-up was in front: $(desk_notices)"
    fi
    ;;
esac

desk_running "$DESK_APP_PID" || desk_fail "the program ended"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
