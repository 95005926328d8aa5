# What the desktop tests of window places and sizes share: the free area of
# the screen and the outer rectangle of a window, frame included, both as the
# X server and the window manager give them (never as the program reports
# them). Sourced after lib.sh and settings_file_lib.sh.

# windows_work_area: "X Y WIDTH HEIGHT", the free area of the screen, without
# IceWM's taskbar (the first desktop's _NET_WORKAREA).
windows_work_area()
{
    xprop -root _NET_WORKAREA 2>/dev/null | sed 's/.*= *//; s/,//g' | awk '{ print $1, $2, $3, $4 }'
}

# windows_frame_rect WINDOW: "X Y WIDTH HEIGHT", the window's outer rectangle,
# frame and title bar included.
windows_frame_rect()
{
    local X Y WIDTH HEIGHT left right top bottom
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= *//; s/,/ /g')
    echo "$(( X - ${left:-0} )) $(( Y - ${top:-0} )) $(( WIDTH + ${left:-0} + ${right:-0} )) $(( HEIGHT + ${top:-0} + ${bottom:-0} ))"
}

# windows_framed WINDOW: the window manager has framed the window (its frame
# extents are published) and shows it.
windows_framed()
{
    [[ "$(desk_window_state "$1")" == Normal ]] && xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}

# windows_settled WINDOW: the window is framed and stays where it is for a
# fifth of a second; prints its frame's "X Y". A window is placed in steps
# while it is mapped, and only its place after them counts.
windows_settled()
{
    windows_framed "$1" || return 1
    local before after
    before=$(settings_frame_position "$1")
    sleep 0.2
    after=$(settings_frame_position "$1")
    [[ "$before" == "$after" ]] || return 1
    echo "$after"
}

# windows_wait_settled WINDOW: waits for windows_settled and prints "X Y".
windows_wait_settled()
{
    local deadline=$(( $(date +%s) + DESK_TIMEOUT )) place
    while (( $(date +%s) < deadline )); do
        place=$(windows_settled "$1") && { echo "$place"; return 0; }
        sleep 0.1
    done
    return 1
}

# windows_assert_within_work_area WINDOW NAME: the whole window, frame
# included, lies within the free area of the screen.
windows_assert_within_work_area()
{
    local ax ay aw ah x y w h
    read -r ax ay aw ah < <(windows_work_area)
    read -r x y w h < <(windows_frame_rect "$1")
    [[ -n "$aw" && -n "$w" ]] || desk_fail "cannot measure the $2 or the free area"
    (( x >= ax && y >= ay && x + w <= ax + aw && y + h <= ay + ah )) \
        || desk_fail "the $2 ($x,$y ${w}x$h) reaches out of the free area ($ax,$ay ${aw}x$ah)"
    desk_log "the $2 lies at $x,$y ${w}x$h within the free area $ax,$ay ${aw}x$ah"
}

# windows_assert_centred WINDOW NAME: the window's frame is centred on the
# free area of the screen, give or take a pixel or two of rounding and of the
# frame the program could only guess before the window was first framed.
windows_assert_centred()
{
    local ax ay aw ah x y w h dx dy
    read -r ax ay aw ah < <(windows_work_area)
    read -r x y w h < <(windows_frame_rect "$1")
    dx=$(( (2 * x + w) - (2 * ax + aw) )); dx=${dx#-}
    dy=$(( (2 * y + h) - (2 * ay + ah) )); dy=${dy#-}
    (( dx <= 4 && dy <= 4 )) \
        || desk_fail "the $2 ($x,$y ${w}x$h) is not centred on the free area ($ax,$ay ${aw}x$ah)"
}
