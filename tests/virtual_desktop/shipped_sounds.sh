#!/usr/bin/env bash
# The alarm sounds that ship with the program play when an alarm names them by
# their bare names, as the sound chooser stores them: each is found among the
# shipped files (beside the built program here) and heard on the null sink.
# An alarm with no pop-up only plays its sound, so one start is one sound.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x
desk_start_sound

# The names as platform/DataFiles.cpp lists them.
sounds=(Chime.wav Bell.wav Beeps.wav)
for name in "${sounds[@]}"; do
    [[ -f "$(dirname "$DESK_PROGRAM")/$name" ]] || desk_fail "$name is not beside the built program"
    [[ ! -e "$DESK_WORKDIR/$name" ]] || desk_fail "$name in the working folder would stand for the shipped one"
done

# An alarm already due when the settings are read is moved on unfired: it
# falls due some seconds after the start, more for a slower sanitized program.
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then start='2024-03-06 14:29:40'; else start='2024-03-06 14:29:55'; fi

for name in "${sounds[@]}"; do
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
        for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
        echo 'PlaySound=1'
        echo "SoundFile=$name"
        echo 'ShowDialog=0'
    } | desk_write_config

    desk_faketime "$start"
    desk_start_app
    main=$(desk_wait_window "$DESK_APP_PID" '^0:[0-9]{2}$') || desk_fail "no clock window counting down"
    desk_wait_state "$main" Normal || desk_fail "clock window not shown"
    desk_record_start "$DESK_TMP/$name"

    # The sound's stream appears when the alarm fires and goes when the
    # sound has played out.
    plays() { pactl list short sink-inputs 2>/dev/null | grep -q .; }
    desk_wait_until $(( 30 + DESK_TIMEOUT )) plays || desk_fail "$name did not start playing at 14:30"
    ended() { ! plays; }
    desk_wait_until "$DESK_TIMEOUT" ended || desk_fail "$name did not end by itself"
    desk_record_stop
    desk_assert_sound "$DESK_TMP/$name"
    grep -F "Cannot play" "$DESK_TMP/app.log" && desk_fail "the program could not play $name"

    desk_close "$main"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
done
desk_pass
