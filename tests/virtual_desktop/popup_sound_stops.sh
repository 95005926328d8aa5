#!/usr/bin/env bash
# An alarm whose sound lasts two minutes, answered with OK after a couple of
# seconds: the sound stops with the pop-up instead of playing on. The sound
# server's null sink is recorded while the alarm plays, and again from a
# moment after the click, when it must be silent.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x
desk_start_sound

sound=$DESK_WORKDIR/long.wav
sox -n -r 44100 -c 2 -b 16 "$sound" synth 120 sine 440 vol 0.5 || desk_fail "cannot make the test sound"

# A one-time alarm at 14:30 every day, with its pop-up (no countdown) and
# its sound.
{
    echo '[Settings]'
    echo 'AlarmCount=1'
    echo 'Alarm1On=1'
    echo '[Alarm.1]'
    echo 'StartHour=14'
    echo 'StartMinute=30'
    echo 'Repeating=0'
    echo 'Message=Stretch'
    echo 'Picture='
    echo 'AutoDismiss=0'
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=1'
    echo "SoundFile=$sound"
    echo 'ShowDialog=1'
} | desk_write_config

# An alarm already due when the settings are read is moved on unfired: it
# falls due some seconds after the start, more for a slower sanitized program.
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then
    desk_faketime '2024-03-06 14:29:40'
else
    desk_faketime '2024-03-06 14:29:52'
fi
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^0:[0-9]{2}$') || desk_fail "no clock window counting down"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_record_start "$DESK_TMP/alarm.wav"

popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' $(( 30 + DESK_TIMEOUT ))) \
    || desk_fail "no pop-up after 14:30"
desk_wait_state "$popup" Normal || desk_fail "the pop-up is not shown"

# The sound starts as the alarm fires, just before the pop-up shows; let two
# seconds of it reach the recording (16-bit stereo at 44.1 kHz: 176 kB a
# second).
recorded() { stat -c %s "$DESK_TMP/alarm.wav" 2>/dev/null || echo 0; }
until_size=$(( $(recorded) + 350000 ))
grown() { (( $(recorded) >= until_size )); }
desk_wait_until 15 grown || desk_fail "the recording stopped growing"
desk_record_stop
desk_assert_sound "$DESK_TMP/alarm.wav"
plays() { pactl list short sink-inputs 2>/dev/null | grep -q .; }
plays || desk_fail "the two-minute sound ended by itself"
desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK did not come alive"
desk_log "the pop-up while its sound plays: $(desk_screenshot popup-playing)"

# A click on OK, which sits at the right of the bottom strip: 91 and 19
# pixels in from the window's right and bottom edges.
eval "$(xdotool getwindowgeometry --shell "$popup")" || desk_fail "the pop-up has no geometry"
desk_click "$popup" $(( WIDTH - 91 )) $(( HEIGHT - 19 ))
popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "a click on OK did not close the pop-up"

# The program lets go of its stream, and the sink stays silent: nothing can
# announce that nothing plays, so it is listened to for two seconds.
silent() { ! plays; }
desk_wait_until 2 silent || desk_fail "the sound plays on after OK"
desk_record_start "$DESK_TMP/after-ok.wav"
sleep 2
desk_record_stop
desk_assert_silence "$DESK_TMP/after-ok.wav"
desk_log "silent after OK (seconds, RMS: $(desk_sound_stats "$DESK_TMP/after-ok.wav"))"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
