#!/usr/bin/env bash
# The alarm pop-up shows every text whole, within the free area of the screen
# (above IceWM's taskbar) and centred on it. Two alarms from a hand-written
# settings file, each fired in a run of its own on a 1024 x 768 desktop:
# - the smallest pop-up (no picture, a one-word message) counting down 999
#   seconds: the countdown reads "Auto Dismiss in 16:38" a quarter of a
#   second after showing, and the window is wide enough for it;
# - the longest message the settings file keeps (1,023 characters), which is
#   taller than the free area: the pop-up stops at the free area's height, the
#   message scrolls inside it, and Enter still reaches the OK button.
# The screenshots are for looking at: texts are checked whole in the widget
# tests, where the fonts are known.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
source "$(dirname "$0")/windows_lib.sh"
desk_init "$1"
desk_start_x 1024x768

# alarm_file MESSAGE: a settings file with one alarm, due at 10:00 every
# weekday, repeating every 600 minutes, with its pop-up and a 999-second
# auto-dismiss, no picture and no sound.
alarm_file()
{
    {
        echo '[Settings]'
        echo 'AlarmCount=1'
        echo 'Alarm1On=1'
        echo '[Alarm.1]'
        echo 'StartHour=10'
        echo 'StartMinute=0'
        echo 'EndHour=17'
        echo 'EndMinute=0'
        echo 'Repeating=1'
        echo 'Interval=600'
        echo "Message=$1"
        echo 'Dismiss=999'
        echo 'Picture='
        echo 'AutoDismiss=1'
        for day in Monday Tuesday Wednesday Thursday Friday; do echo "On$day=1"; done
        echo 'OnSaturday=0'
        echo 'OnSunday=0'
        echo 'PlaySound=0'
        echo 'ShowDialog=1'
        echo 'SoundFile='
    } | desk_write_config
}

# fire NAME: starts the program a few seconds before 10:00 on Monday 4 March
# 2024 and waits for the pop-up; sets $main and $popup. A sanitized program
# takes longer to start than those seconds: an alarm already past when the
# settings are read is moved on without a pop-up, so it starts earlier.
fire()
{
    if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then
        desk_faketime '2024-03-04 09:59:45'
    else
        desk_faketime '2024-03-04 09:59:57'
    fi
    desk_start_app
    main=$(desk_wait_window "$DESK_APP_PID" '^[0-9:]+$') || desk_fail "$1: no clock window"
    # The pop-up is titled exactly "Restiq Alarm"; the clock window shows the time.
    popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 20) || desk_fail "$1: no pop-up by 10:00:15"
    windows_wait_settled "$popup" >/dev/null || desk_fail "$1: the pop-up does not settle"
}

# finish NAME: closes the pop-up with Enter, then the program.
finish()
{
    # OK takes keys from a second after the pop-up appeared, drawn enabled from then.
    desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "$1: the pop-up's OK did not come alive"
    desk_key "$popup" Return
    desk_wait_window_gone "$DESK_APP_PID" '^Restiq Alarm$' \
        || desk_fail "$1: Enter did not close the pop-up through its OK button"
    desk_close "$main"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "$1: still running after the clock window was closed"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "$1: exit status $DESK_EXIT_CODE"
}

alarm_file 'Stretch'
fire smallest
windows_assert_within_work_area "$popup" "smallest pop-up"
windows_assert_centred "$popup" "smallest pop-up"
read -r _ _ width height < <(windows_frame_rect "$popup")
(( width >= 250 && height >= 150 )) || desk_fail "the smallest pop-up is ${width}x$height, below 250 x 150"
# The countdown has begun once the pop-up's content changes from its first look.
import -window "$popup" "$DESK_TMP/first.png" 2>/dev/null || desk_fail "cannot capture the pop-up"
counting() { import -window "$popup" "$DESK_ARTIFACTS/smallest.png" 2>/dev/null \
    && [[ "$(compare -metric AE "$DESK_TMP/first.png" "$DESK_ARTIFACTS/smallest.png" null: 2>&1)" =~ ^[1-9][0-9]*$ ]]; }
desk_wait_until 5 counting || desk_fail "the smallest pop-up does not count down"
desk_screenshot smallest-screen >/dev/null
finish smallest

# The longest message the settings file keeps: 1,023 characters of words.
long=''
while (( ${#long} < 1100 )); do long+='Stand up, roll your shoulders back and look out of the window. '; done
long=${long:0:1023}
long=${long% }
alarm_file "$long"
fire longest
windows_assert_within_work_area "$popup" "pop-up with the longest message"
windows_assert_centred "$popup" "pop-up with the longest message"
read -r _ _ _ height < <(windows_frame_rect "$popup")
read -r _ _ _ area_height < <(windows_work_area)
(( height == area_height )) \
    || desk_fail "the pop-up with the longest message is $height high, not the free area's $area_height"
import -window "$popup" "$DESK_ARTIFACTS/longest.png" 2>/dev/null
desk_screenshot longest-screen >/dev/null
finish longest

desk_pass
