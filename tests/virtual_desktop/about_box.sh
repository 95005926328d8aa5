#!/usr/bin/env bash
# The About box on a real desktop: the clock window's About button opens the
# window titled "FR_AboutBox" with its 346 x 271 client area and the note
# having the keyboard; OK closes it. What the user typed into the note is
# still there when the box is opened again: the text is copied out of the
# box with the keyboard and read from the clipboard.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
clipboard_text=$2
desk_start_x

desk_start_app
desk_close_first_start_preferences
main=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"

# open_about LABEL: clicks About (the speed button right of Setup) and waits
# for the box; sets $about.
open_about()
{
    desk_activate "$main"
    desk_click "$main" 52 41
    about=$(desk_wait_window "$DESK_APP_PID" '^FR_AboutBox$') || desk_fail "About opened no box ($1)"
    desk_wait_state "$about" Normal || desk_fail "the About box is not shown ($1)"
    desk_wait_until "$DESK_TIMEOUT" desk_is_active "$about" || desk_fail "the About box is not active ($1)"
}

# click_ok LABEL: clicks the OK button and waits for the box to go.
click_ok()
{
    desk_click "$about" 115 257
    desk_wait_window_gone "$DESK_APP_PID" '^FR_AboutBox$' || desk_fail "OK did not close the box ($1)"
}

open_about "first opening"
size=$(xwininfo -id "$about" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
[[ "$size" == 346x271 ]] || desk_fail "the About box's client area is $size"
desk_log "the About box: $(desk_screenshot about-box)"

# The note has the keyboard: typing at its end adds a line.
xdotool key --clearmodifiers ctrl+End Return 2>/dev/null
xdotool type --clearmodifiers --delay 20 "Typed by the test" 2>/dev/null
desk_log "typed into the note: $(desk_screenshot about-box-typed)"
click_ok "first opening"

open_about "second opening"
xdotool key --clearmodifiers ctrl+a ctrl+c 2>/dev/null
clipboard_has_typed_line() { DISPLAY=$DISPLAY "$clipboard_text" 2>/dev/null | tail -n 1 | grep -qx "Typed by the test"; }
desk_wait_until "$DESK_TIMEOUT" clipboard_has_typed_line \
    || desk_fail "the note lost the typed line; it holds: $("$clipboard_text" 2>/dev/null | tail -n 3)"
"$clipboard_text" 2>/dev/null | head -n 1 | grep -q "^Hello! We wrote Restiq Alarm" \
    || desk_fail "the note does not start with its own text"
desk_log "the second opening: $(desk_screenshot about-box-reopened)"

# The title bar's close button closes it too; the program goes on.
desk_close "$about"
desk_wait_window_gone "$DESK_APP_PID" '^FR_AboutBox$' || desk_fail "the close button did not close the box"
desk_running "$DESK_APP_PID" || desk_fail "closing the About box ended the program"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after closing the clock window"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
