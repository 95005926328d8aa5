#!/usr/bin/env bash
# The clock window stored where it cannot be seen whole comes back on the
# screen, measured by its whole frame on the free area (above IceWM's
# taskbar): stored near the bottom-right corner, its frame ends 40 pixels
# above the free area's bottom and 20 pixels left of its right edge; stored
# where no screen is at all, it comes back on the screen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
source "$(dirname "$0")/windows_lib.sh"
desk_init "$1"
desk_start_x

# start_at LEFT TOP: starts the program with the clock window stored there and
# prints the settled frame's "X Y WIDTH HEIGHT".
start_at()
{
    printf '[Clock]\nLeft=%s\nTop=%s\n' "$1" "$2" | desk_write_config
    desk_start_app
    main=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "no clock window"
    windows_wait_settled "$main" >/dev/null || desk_fail "the clock window did not settle"
}

stop()
{
    desk_close "$main"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
}

# IceWM publishes the free area once its taskbar is up.
work_area_published() { [[ "$(windows_work_area)" =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ ]]; }
desk_wait_until "$DESK_TIMEOUT" work_area_published || desk_fail "no free area published"
read -r ax ay aw ah < <(windows_work_area)

start_at 1250 1000
read -r x y w h < <(windows_frame_rect "$main")
desk_log "stored at 1250,1000: frame at $x,$y ${w}x$h, free area $ax,$ay ${aw}x$ah: $(desk_screenshot bottom-right)"
(( y + h == ay + ah - 40 )) || desk_fail "the frame ends $(( ay + ah - y - h )) pixels above the free area's bottom, not 40"
(( x + w == ax + aw - 20 )) || desk_fail "the frame ends $(( ax + aw - x - w )) pixels left of the free area's right edge, not 20"
stop
# The place written back is where the window was.
[[ "$(desk_ini_value Clock Left) $(desk_ini_value Clock Top)" == "$x $y" ]] \
    || desk_fail "stored $(desk_ini_value Clock Left),$(desk_ini_value Clock Top), not $x,$y"

start_at -100000 300
windows_assert_within_work_area "$main" "clock window stored where no screen is"
stop
desk_pass
