#!/usr/bin/env bash
# Snooze in a real pop-up: the pop-up closes, the taskbar counts down to the
# snoozed firing, and the same alarm comes back 5 faked minutes later, once;
# a second Snooze in that pop-up works the same way. The faked clock runs
# sixty times as fast, so 5 minutes take 5 real seconds.
# Screenshots: the pop-up with Snooze at its smallest (no picture, a short
# message) and with a long message.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x 1024x768

long='Time to get up, walk to the window, roll the shoulders and look at something far away for a while before the next long stretch at the desk begins again'
{
    echo '[Settings]'
    echo 'AlarmCount=2'
    echo '[Alarm.1]'
    echo 'StartHour=14'
    echo 'StartMinute=30'
    echo 'Repeating=0'
    echo 'Message=Stretch'
    echo 'Picture='
    echo 'AutoDismiss=0'
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
    echo '[Alarm.2]'
    echo 'StartHour=14'
    echo 'StartMinute=45'
    echo 'Repeating=0'
    echo "Message=$long"
    echo 'Picture='
    echo 'AutoDismiss=0'
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
} | desk_write_config

rate=60
# Six faked minutes before the alarm (6 real seconds): room for a slow start.
desk_faketime '2024-03-06 14:24:00' "x$rate"
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]:[0-9]{2}$') || desk_fail "no clock window counting down"

popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 30) || desk_fail "no pop-up at 14:30"
desk_wait_state "$popup" Normal || desk_fail "the pop-up was not shown"
# Its buttons are drawn enabled from a (faked) second after it appeared.
desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "the pop-up's buttons did not come alive"
desk_log "the pop-up with Snooze, smallest: $(desk_screenshot popup-snooze-smallest)"

# snooze: presses the pop-up's Snooze button by its mnemonic and waits for
# the pop-up to go.
popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
snooze()
{
    # Snooze, like OK, answers only from a second after the pop-up appeared,
    # drawn enabled from then.
    desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "the pop-up's buttons did not come alive"
    desk_key "$popup" alt+s
    desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "Snooze did not close the pop-up"
    snoozed_at=$(date +%s%N)
}
popup_back()
{
    popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 60) || desk_fail "the snoozed alarm did not come back"
    local waited_ms=$(( ($(date +%s%N) - snoozed_at) / 1000000 ))
    desk_log "back after $waited_ms real ms"
    # 5 faked minutes, 300000 / rate real ms, give or take the harness: from
    # 4 to 7.5 faked minutes pass.
    (( waited_ms >= 240000 / rate && waited_ms <= 450000 / rate )) \
        || desk_fail "back after $waited_ms real ms, not $(( 300000 / rate )) (5 faked minutes)"
}

snooze
# The taskbar counts down to the snoozed firing, not to tomorrow's.
desk_wait_title "$main" '^[45]:[0-9]{2}$' || desk_fail "title '$(desk_title "$main")' is no countdown to the snooze"
popup_back

# A second Snooze works the same way; then OK, and it does not come back.
snooze
popup_back
desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK did not come alive"
desk_key "$popup" Return
desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "OK did not close the pop-up"
# The next alarm is the second one, at 14:45 (a few faked minutes away).
desk_wait_title "$main" '^[0-9]:[0-9]{2}$' || desk_fail "title '$(desk_title "$main")' after OK"

# The long message, at 14:45.
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 60) || desk_fail "no pop-up for the long message"
desk_wait_state "$popup" Normal || desk_fail "the long pop-up was not shown"
desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "the long pop-up's buttons did not come alive"
desk_log "the pop-up with Snooze, long message: $(desk_screenshot popup-snooze-long)"
desk_key "$popup" Return
desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "OK did not close the long pop-up"

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
# The snooze length was never changed: the file keeps no key for it.
desk_ini_value Settings SnoozeMinutes >/dev/null && desk_fail "SnoozeMinutes written without being changed"
desk_pass
