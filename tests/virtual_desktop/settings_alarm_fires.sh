#!/usr/bin/env bash
# An alarm that exists only in a settings file written by hand, the way a file
# carried over from Windows looks: CR LF line ends, an 8-bit (Windows-1252)
# message in quotes, a comment, names in another letter case, blanks around
# the equals signs. The alarm is due once, at 14:30 on Wednesdays, with its
# pop-up, its sound (a wave file made for the test) and a 3-second
# auto-dismiss. Started a little before, on a Wednesday, the program
# counts down to it, plays the sound when it falls due and shows the pop-up,
# a window titled "Restiq Alarm" that closes itself after its countdown; the
# clock then counts down to the following Wednesday. At the end the alarm is
# written back as read, its message now in UTF-8.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x
desk_start_sound

sound=$DESK_WORKDIR/chime.wav
sox -n -r 44100 -c 2 -b 16 "$sound" synth 3 sine 660 vol 0.5 || desk_fail "cannot make the test sound"
picture=$DESK_WORKDIR/teal.bmp
convert -size 200x120 xc:teal "BMP3:$picture" || desk_fail "cannot make the picture"

# "Pause café – stretch your legs" in Windows-1252: é is E9, the dash 96.
message_cp1252=$'Pause caf\xe9 \x96 stretch your legs'
message_utf8='Pause café – stretch your legs'
{
    echo '; Carried over from the old machine'
    echo '[settings]'
    echo 'alarmcount = 1'
    echo 'ALARM1ON = 1'
    echo '[alarm.1]'
    echo 'StartHour=14'
    echo 'StartMinute=30'
    echo 'Repeating=0'
    echo "Message=\"$message_cp1252\""
    echo 'Dismiss=3'
    echo "Picture=$picture"
    echo 'AutoDismiss = 1'
    for day in Monday Tuesday Thursday Friday Saturday Sunday; do echo "On$day=0"; done
    echo 'OnWednesday=1'
    echo 'PlaySound=1'
    echo 'ShowDialog=1'
    echo "SoundFile=$sound"
} | DESK_CRLF=1 desk_write_config

# Wednesday 6 March 2024, a little before 14:30: the start takes some 3
# seconds, the faked clock leaves it 12 (40 in a slower sanitized build).
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then start='2024-03-06 14:29:20'; else start='2024-03-06 14:29:48'; fi
desk_faketime "$start"
desk_start_app
remaining='^0:([0-9]{2})$'
main=$(desk_wait_window "$DESK_APP_PID" "$remaining") \
    || desk_fail "no clock window counting down the last minute (titles: $(for x in $(desk_windows "$DESK_APP_PID"); do desk_title "$x"; echo -n ' / '; done))"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
for x in $(desk_windows "$DESK_APP_PID"); do
    [[ "$x" == "$main" ]] || desk_fail "a window titled '$(desk_title "$x")' before the alarm"
done
desk_record_start "$DESK_TMP/alarm.wav"

# The pop-up: a second window of the program titled exactly "Restiq Alarm".
popup_shown()
{
    local w
    for w in $(desk_windows "$DESK_APP_PID"); do
        [[ "$w" != "$main" && "$(desk_title "$w")" == 'Restiq Alarm' ]] && { echo "$w"; return 0; }
    done
    return 1
}
desk_wait_until 60 popup_shown >/dev/null || desk_fail "no pop-up by 14:30:30"
shown_at=$(date +%s%N)
popup=$(popup_shown)
desk_wait_state "$popup" Normal 5 || desk_fail "the pop-up is not shown"
desk_screenshot popup >/dev/null
# While it is shown its content changes (the OK button comes alive, the
# countdown runs), although nobody touches it and its clock stands still.
import -window "$popup" "$DESK_TMP/popup-first.png" 2>/dev/null || desk_fail "cannot capture the pop-up"
popup_changed()
{
    import -window "$popup" "$DESK_ARTIFACTS/popup-counting.png" 2>/dev/null || return 1
    local differing
    differing=$(compare -metric AE "$DESK_TMP/popup-first.png" "$DESK_ARTIFACTS/popup-counting.png" null: 2>&1)
    [[ "$differing" =~ ^[0-9]+$ ]] && (( differing > 0 ))
}
desk_wait_until 3 popup_changed || desk_fail "the pop-up did not change while it was shown"

# It closes by itself: nobody touches it.
popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup" || [[ "$(desk_window_state "$popup")" != Normal ]]; }
desk_wait_until 15 popup_gone || desk_fail "the pop-up did not close itself after its 3-second countdown"
shown_ms=$(( ($(date +%s%N) - shown_at) / 1000000 ))
desk_log "pop-up shown for about $shown_ms ms"
(( shown_ms >= 1500 )) || desk_fail "the pop-up closed after $shown_ms ms, before its countdown could run"

# The sound began as the alarm fired; the recording holds it.
desk_record_stop
desk_assert_sound "$DESK_TMP/alarm.wav"

# The clock runs again and counts down to next Wednesday's 14:30, which the
# title shows as the time of day left: almost a whole day.
desk_wait_title "$main" '^23:59:[0-9]{2}$' >/dev/null \
    || desk_fail "after the pop-up the title is '$(desk_title "$main")', not the time left until next week's alarm"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_log "settings written:"; sed 's/^/    /' "$(desk_config_file)" >&2

expect() { local v; v=$(desk_ini_value "$1" "$2") || desk_fail "no $2 in [$1]"; [[ "$v" == "$3" ]] || desk_fail "[$1] $2 is '$v', expected '$3'"; }
expect Settings AlarmCount 1
expect Settings Alarm1On 1
expect Alarm.1 Message "$message_utf8"
expect Alarm.1 StartHour 14
expect Alarm.1 StartMinute 30
expect Alarm.1 Repeating 0
expect Alarm.1 Dismiss 3
expect Alarm.1 AutoDismiss 1
expect Alarm.1 Picture "$picture"
expect Alarm.1 PlaySound 1
expect Alarm.1 ShowDialog 1
expect Alarm.1 SoundFile "$sound"
expect Alarm.1 OnWednesday 1
expect Alarm.1 OnMonday 0
grep -q $'\xe9' "$(desk_config_file)" && desk_fail "the file still holds Windows-1252 text"
# The comment the user wrote stays.
grep -q '^; Carried over from the old machine' "$(desk_config_file)" || desk_fail "the comment was lost"

desk_pass
