#!/usr/bin/env bash
# The road of one alarm on a real desktop: the user opens Setup, adds an alarm
# due in a few seconds with its pop-up and its sound on, saves it and closes
# the preferences dialog; when the alarm falls due its pop-up appears and its
# sound reaches the sound server.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x
desk_start_sound

sound=$DESK_WORKDIR/ding.wav
sox -n -r 44100 -c 2 -b 16 "$sound" synth 3 sine 660 vol 0.5 || desk_fail "cannot make the test sound"
# The first-start alarm's picture, found in the working folder: this test is
# about the preferences, not about where the shipped picture lies.
convert -size 64x48 xc:orange "BMP3:$DESK_WORKDIR/Alarm.bmp" || desk_fail "cannot make the picture"

# Monday 4 March 2024, a little before the alarm the user is about to set for
# 12:00 (Monday is one of a new alarm's days): the start and the keys take
# some 6 seconds, the faked clock leaves them 15 (45 in a slower sanitized
# build).
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then start='2024-03-04 11:59:15'; else start='2024-03-04 11:59:45'; fi
desk_faketime "$start"
desk_start_app
desk_close_first_start_preferences
# Titled with the time left until the first-start alarm.
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$') \
    || desk_fail "no main window (titles: $(for x in $(desk_windows "$DESK_APP_PID"); do desk_title "$x"; echo -n ' / '; done))"
desk_wait_state "$main" Normal || desk_fail "main window not shown"

# Setup, the speed button under the indicator.
desk_activate "$main"
desk_click "$main" 17 41
prefs=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm Preferences$') \
    || desk_fail "Setup did not open the preferences dialog"

# The keyboard alone: the list has the focus, Tab reaches Add; the editor
# opens with the hours of the start time ready for typing. The dialog turns
# to the editor's page, which changes much of it.
list_page=$(desk_snapshot list-page) || desk_fail "cannot take a screenshot"
desk_key "$prefs" Tab space
desk_wait_drawn "$prefs" "$list_page" 10 5 || desk_fail "Add did not open the alarm editor"
desk_type "$prefs" 12
# Past Repeating and the seven weekdays to Visual.
desk_key "$prefs" Tab Tab Tab Tab Tab Tab Tab Tab Tab space Tab
desk_type "$prefs" "Stretch now"
# Past Auto Dismiss, its seconds, the picture and Choose to Audible.
desk_key "$prefs" Tab Tab Tab Tab Tab space Tab
desk_type "$prefs" "$sound"
# Past the two sound buttons to Save, which turns the dialog back to its list.
editor_page=$(desk_snapshot editor-page) || desk_fail "cannot take a screenshot"
desk_key "$prefs" Tab Tab Tab space
desk_wait_drawn "$prefs" "$editor_page" 10 5 || desk_fail "Save did not go back to the list of alarms"
desk_screenshot saved >/dev/null
desk_key "$prefs" Escape
desk_wait_window_gone "$DESK_APP_PID" '^Restiq Alarm Preferences$' \
    || desk_fail "Escape did not close the preferences dialog"

desk_record_start "$DESK_TMP/alarm.wav"

# The pop-up is a second window titled like the program (the clock window's
# title is the time left).
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 60) || desk_fail "no pop-up at 12:00"
desk_screenshot popup >/dev/null

# The sound starts as the alarm fires, just before the pop-up shows; record
# about two seconds more of it (16-bit stereo at 44.1 kHz: 176 kB a second).
recorded() { stat -c %s "$DESK_TMP/alarm.wav" 2>/dev/null || echo 0; }
until_size=$(( $(recorded) + 350000 ))
grown() { (( $(recorded) >= until_size )); }
desk_wait_until 15 grown || desk_fail "the recording stopped growing"
desk_record_stop
desk_assert_sound "$DESK_TMP/alarm.wav"

# Its OK takes keys from a second after it appeared, drawn enabled from then.
desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK did not come alive"
desk_key "$popup" Return
desk_wait_window_gone "$DESK_APP_PID" '^Restiq Alarm$' 10 || desk_fail "Enter did not close the pop-up"
desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the main window was closed"
desk_pass
