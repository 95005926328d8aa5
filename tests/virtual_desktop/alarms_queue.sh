#!/usr/bin/env bash
# No reminder lost: two one-time alarms due at the same minute bring two
# pop-ups, one after the other, and a meeting alarm that falls due while the
# second pop-up is still open fires once it closes; then nothing more. Each
# alarm has a picture of its own colour, so the pop-up on the screen tells
# which alarm it shows. The faked clock runs ten times faster than the real
# one, so the meeting's minute passes in a few real seconds.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x 1024x768

for colour in red lime blue; do
    convert -size 96x96 "xc:$colour" "BMP3:$DESK_WORKDIR/$colour.bmp" || desk_fail "cannot make the pictures"
done

alarm()
{
    echo "[Alarm.$1]"
    echo "StartHour=$2"
    echo "StartMinute=$3"
    echo 'Repeating=0'
    echo "Message=$4"
    echo "Picture=$DESK_WORKDIR/$5.bmp"
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
}
{
    echo '[Settings]'
    echo 'AlarmCount=3'
    alarm 1 10 0 'First' red
    alarm 2 10 0 'Second' lime
    alarm 3 10 1 'Meeting' blue
} | desk_write_config

# popup_colour WINDOW: the colour in the middle of the pop-up's picture.
popup_colour()
{
    local shot=$DESK_TMP/popup.png
    import -window "$1" "$shot" 2>/dev/null || return 1
    convert "$shot" -format '%[pixel:p{40,40}]' info: 2>/dev/null
}

# next_popup NAME COLOUR: waits for the next pop-up, checks its picture's
# colour and prints its window id.
next_popup()
{
    local popup colour
    popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 20) || desk_fail "no pop-up for $1"
    desk_wait_state "$popup" Normal || desk_fail "the pop-up for $1 was not shown"
    colour=$(popup_colour "$popup")
    [[ "$colour" == "$2" ]] || desk_fail "the pop-up shows $colour, not $1's $2"
    desk_screenshot "popup-$1" >/dev/null
    echo "$popup"
}

# close_popup WINDOW: once the pop-up takes keys (its first second, a tenth
# of a real one at this speed), presses OK with Return, once: a second key
# could reach the next pop-up.
close_popup()
{
    local popup=$1
    gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
    desk_wait_until "$DESK_TIMEOUT" desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK never came alive"
    desk_key "$popup" Return
    desk_wait_until "$DESK_TIMEOUT" gone || desk_fail "Return did not close the pop-up"
}

rate=10
desk_faketime '2024-03-04 09:59:55' "x$rate"
real_start=$(date +%s%N)
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]+:[0-9]{2}') || desk_fail "no clock window counting down"

first=$(next_popup First 'srgb(255,0,0)')
close_popup "$first"
second=$(next_popup Second 'srgb(0,255,0)')
# The meeting falls due at 10:01 while the second pop-up stays open: the
# pop-up stays until the faked clock is past 10:01:02, 67 faked seconds
# after the start.
until=$(( real_start + 67 * 1000000000 / rate ))
now=$(date +%s%N)
(( until > now )) && sleep "$(awk -v ns=$(( until - now )) 'BEGIN { printf "%.3f", ns / 1e9 }')"
windows=$(desk_windows "$DESK_APP_PID" | wc -l)
(( windows == 2 )) || desk_fail "$windows windows while the second pop-up is open, not the clock window and it"
close_popup "$second"
meeting=$(next_popup Meeting 'srgb(0,0,255)')
close_popup "$meeting"

# Nothing more: each alarm fired once.
desk_wait_until 3 desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' && desk_fail "a fourth pop-up"

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
