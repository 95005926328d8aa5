#!/usr/bin/env bash
# Waking from a long sleep: the faked clock jumps 8 hours forward over three
# due alarms (two one-time alarms and a repeating one, all with their pop-up)
# and the program shows exactly one pop-up, not a burst; after it, the title
# counts down to the next firing from the new time. The monotonic clock is
# left alone, as a suspended computer leaves it.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x 1024x768
lib=$(desk_faketime_library) || desk_skip "libfaketime is not installed"

alarm()
{
    echo "[Alarm.$1]"
    echo "StartHour=$2"
    echo 'StartMinute=0'
    echo "EndHour=$3"
    echo 'EndMinute=0'
    echo "Repeating=$4"
    echo 'Interval=15'
    echo "Message=Alarm $1"
    echo 'Picture='
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
}
{
    echo '[Settings]'
    echo 'AlarmCount=3'
    alarm 1 10 10 0
    alarm 2 12 12 0
    alarm 3 8 17 1
} | desk_write_config

# The faked time comes from a file the program reads afresh: an offset from
# the real clock, which the test moves.
clock_file=$DESK_TMP/faketime
start=$(date -d '2024-03-04 08:59:50' +%s)
offset=$((start - $(date +%s)))
printf '%+d\n' "$offset" >"$clock_file"
DESK_APP_ENV=("LD_PRELOAD=$lib" "FAKETIME_TIMESTAMP_FILE=$clock_file" "FAKETIME_NO_CACHE=1"
              "FAKETIME_DONT_FAKE_MONOTONIC=1")
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]+:[0-9]{2}') || desk_fail "no clock window counting down"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' >/dev/null && desk_fail "a pop-up before the jump"

# Eight hours pass in a moment: 10:00, 12:00 and the repeating alarm's
# firings all fall due in the gap.
printf '%+d\n' $((offset + 8 * 3600)) >"$clock_file"
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 20) || desk_fail "no pop-up after the jump"
desk_wait_state "$popup" Normal || desk_fail "the pop-up was not shown"
sleep 2
[[ $(desk_windows "$DESK_APP_PID" | wc -l) == 2 ]] || desk_fail "more than the clock window and one pop-up"
desk_log "after waking: $(desk_screenshot after-jump)"
desk_key "$popup" Return
popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "OK did not close the pop-up"

# No second pop-up follows, and the countdown runs from the new time: the
# next firing is the repeating alarm's, tomorrow at 8:00, about 15 hours on.
desk_wait_until 6 desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' && desk_fail "a second pop-up after waking"
desk_wait_title "$main" '^1[45]:[0-9]{2}:[0-9]{2}$' || desk_fail "title '$(desk_title "$main")' after waking"

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
