#!/usr/bin/env bash
# Takes the screenshot that software centres show (screenshots/clock-and-popup.png,
# named in the metadata): the built program on the project's virtual desktop
# (the harness of tests/virtual_desktop) at a faked Monday morning, its clock window
# beside the pop-up of an alarm that has just fallen due, cropped to the two
# windows with a margin of the desktop. The result is committed; run this
# again after the windows' look changes.
#   bash data/make-screenshot.sh [BUILD_DIR]      (default: build)
set -euo pipefail
data=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$data/../build}")
output=$data/screenshots/clock-and-popup.png
source "$data/../tests/virtual_desktop/lib.sh"
desk_init "$build/app/restiq-alarm"
desk_start_x 1024x768
# A quiet desktop background instead of Xvfb's black.
convert -size 1024x768 "gradient:#5d88b4-#2f4f75" "$DESK_TMP/background.png"
# (display sets it and returns 1 all the same.)
display -window root "$DESK_TMP/background.png" || true

# The clock window near the top left; one alarm, at 9:45 on weekdays, with its
# pop-up and the default picture.
{
    echo '[Clock]'
    echo 'Left=40'
    echo 'Top=40'
    echo '[Settings]'
    echo 'AlarmCount=1'
    echo 'Alarm1On=1'
    echo '[Alarm.1]'
    echo 'Repeating=0'
    echo 'StartHour=9'
    echo 'StartMinute=45'
    echo 'Message=Time for a break: stand up and stretch your legs'
    echo 'Picture=Alarm.bmp'
    echo 'ShowDialog=1'
    echo 'PlaySound=0'
    echo 'AutoDismiss=0'
    for day in Monday Tuesday Wednesday Thursday Friday; do echo "On$day=1"; done
    for day in Saturday Sunday; do echo "On$day=0"; done
} | desk_write_config
desk_faketime '2024-03-04 09:44:56'
desk_start_app
clock=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window"
desk_wait_state "$clock" Normal || desk_fail "clock window not shown"
popup_shown() { [[ $(desk_windows "$DESK_APP_PID" | wc -l) -ge 2 ]]; }
desk_wait_until 20 popup_shown || desk_fail "no pop-up"
popup=$(desk_windows "$DESK_APP_PID" | grep -v "^$clock$" | head -n 1)
desk_wait_state "$popup" Normal || desk_fail "pop-up not shown"
sleep 1.5   # the pop-up's own countdown and the frames settle

# The two frames' bounding box, with a margin.
frame_box()   # WINDOW: left top right bottom of its frame
{
    local x y width height left right top bottom
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((X - left)) $((Y - top)) $((X + WIDTH + right)) $((Y + HEIGHT + bottom))"
}
read -r l1 t1 r1 b1 < <(frame_box "$clock")
read -r l2 t2 r2 b2 < <(frame_box "$popup")
margin=24
left=$(( (l1 < l2 ? l1 : l2) - margin )); top=$(( (t1 < t2 ? t1 : t2) - margin ))
right=$(( (r1 > r2 ? r1 : r2) + margin )); bottom=$(( (b1 > b2 ? b1 : b2) + margin ))
(( left < 0 )) && left=0; (( top < 0 )) && top=0
import -window root "$DESK_TMP/screen.png" || desk_fail "no screenshot"
convert "$DESK_TMP/screen.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    -strip "PNG24:$output"
desk_close "$popup"
desk_close "$clock"
desk_wait_exit "$DESK_APP_PID" || desk_fail "the program did not end"
echo "$output: $(identify -format '%wx%h' "$output")"
