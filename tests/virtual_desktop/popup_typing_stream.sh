#!/usr/bin/env bash
# Someone types on in a terminal, about 20 keys a second ("abc def " and lines
# ended by Return), while an alarm falls due, and goes on for 5 s after the
# pop-up appeared. The pop-up shows on top but leaves them the keyboard:
# every line reaches the terminal, and none of the Spaces and Returns closes
# the pop-up. Once the typing pauses the pop-up takes the keyboard ("Alarm In
# Front" is on), and a Return then answers it.
# Screenshot: the pop-up over the terminal while the typing goes on.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
command -v xterm >/dev/null || desk_skip "xterm is not installed"
desk_start_x

# A one-time alarm at 14:30 every day, pop-up only, with no countdown.
desk_write_stretch_at_half_past_two

# An alarm already due when the settings are read is moved on unfired: it
# falls due some seconds after the start, more for a slower sanitized program.
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then
    desk_faketime '2024-03-06 14:29:40'
    due_after=20
else
    desk_faketime '2024-03-06 14:29:52'
    due_after=8
fi
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^0:[0-9]{2}$') || desk_fail "no clock window counting down"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"

# The terminal: what is typed into it lands in a file, line by line.
typed=$DESK_WORKDIR/typed.txt
xterm -title 'Terminal' -geometry 100x20+0+0 -e sh -c "stty -echo; cat >'$typed'" &
terminal_pid=$!
desk_track "$terminal_pid"
terminal=$(desk_wait_window "$terminal_pid" '^Terminal$') || desk_fail "no terminal"
desk_activate "$terminal" || desk_fail "the terminal cannot be activated"
desk_wait_until "$DESK_TIMEOUT" test -e "$typed" || desk_fail "the terminal started no cat"

# The typist: a line of "abc def " and a Return at a time, 20 keys a second,
# into whatever window has the keyboard, until told to stop.
stop=$DESK_TMP/stop-typing
lines_typed=$DESK_TMP/lines-typed
(
    count=0
    until [[ -e "$stop" ]]; do
        xdotool type --delay 50 'abc def abc def' 2>/dev/null
        xdotool key --delay 50 Return 2>/dev/null
        count=$(( count + 1 ))
        echo "$count" >"$lines_typed"
    done
) &
typist=$!
desk_track "$typist"

# Typing begins some seconds before the alarm falls due.
desk_wait_faked $(( due_after - 3 ))
desk_log "typing since $(date +%T.%N | cut -c1-12)"
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' $(( DESK_TIMEOUT + 10 ))) \
    || desk_fail "no pop-up while typing"
appeared=$(date +%s%N)
desk_log "pop-up appeared at $(date +%T.%N | cut -c1-12)"

popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
typed_for_5_seconds() { (( $(date +%s%N) - appeared >= 5000000000 )); }
shot_taken=0
while ! typed_for_5_seconds; do
    popup_gone && desk_fail "the typing closed the pop-up $(( ($(date +%s%N) - appeared) / 1000000 )) ms after it appeared"
    desk_is_active "$popup" && desk_fail "the pop-up took the keyboard from the typist"
    if (( shot_taken == 0 )); then
        desk_log "typing on: $(desk_screenshot typing-on)"
        shot_taken=1
    fi
    sleep 0.1
done
touch "$stop"
desk_wait_until "$DESK_TIMEOUT" desk_not_running "$typist" || desk_fail "the typist did not stop"

desk_wait_state "$popup" Normal 1 || desk_fail "the pop-up is no longer shown after the typing"
# Every line reached the terminal: none went into the pop-up.
lines_sent=$(cat "$lines_typed")
all_lines_arrived() { (( $(grep -c '^abc def abc def$' "$typed") == lines_sent )); }
desk_wait_until 5 all_lines_arrived \
    || desk_fail "$(grep -c '^abc def abc def$' "$typed") of $lines_sent typed lines reached the terminal"
desk_log "$lines_sent lines typed, all in the terminal"

# The typing has paused: the pop-up comes to the front, and a Return typed
# now is an answer.
desk_wait_until "$DESK_TIMEOUT" desk_is_active "$popup" || desk_fail "the pop-up did not take the keyboard after the typing"
desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK is not alive"
xdotool key Return 2>/dev/null
desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "Return after the typing did not close the pop-up"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
