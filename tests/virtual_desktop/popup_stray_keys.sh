#!/usr/bin/env bash
# Someone is typing when an alarm fires: the pop-up takes the keyboard as it
# appears, and the rest of what was typed (a Space, a Return) lands in it. For
# its first second its buttons take no key, so the pop-up stays on the screen,
# its buttons drawn disabled; a Return pressed a second after the typing
# closes it.
# Screenshots: the pop-up in its first second and after it.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x

# A one-time alarm at 14:30 every day, pop-up only, with no countdown.
desk_write_stretch_at_half_past_two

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

# The moment the pop-up has the keyboard, the stray keys follow: the
# harness's 0.1 s poll is too slow for that moment, so this one polls faster.
popup_has_keyboard()
{
    local w
    w=$(desk_find_window "$DESK_APP_PID" '^Restiq Alarm$') && desk_is_active "$w" && echo "$w"
}
deadline=$(( SECONDS + 30 + DESK_TIMEOUT ))
until popup=$(popup_has_keyboard); do
    (( SECONDS < deadline )) || desk_fail "no pop-up with the keyboard after 14:30"
    sleep 0.02
done
found_at=$(date +%s%N)
xdotool key --clearmodifiers --delay 60 space Return space Return 2>/dev/null
typed_at=$(date +%s%N)
typed_ms=$(( (typed_at - found_at) / 1000000 ))
desk_log "stray keys typed within $typed_ms ms of the pop-up taking the keyboard"
# Still in its first second, its buttons are drawn disabled.
desk_popup_ok_alive "$popup" "$DESK_ARTIFACTS/popup-first-second.png"
case $? in
0) desk_fail "the pop-up's OK is drawn enabled in its first second" ;;
2) desk_fail "the pop-up cannot be captured: did the stray keys close it?" ;;
esac

# A second later it is still there: nothing the keys reached could close it.
popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
desk_wait_until 1 popup_gone && desk_fail "the stray keys closed the pop-up"
desk_wait_state "$popup" Normal 1 || desk_fail "the pop-up is no longer shown after the stray keys"

# Its buttons come alive, drawn enabled; then Return, typed on purpose a
# second after the stray keys (a key sooner would still be typing), presses
# OK.
desk_wait_until 5 desk_popup_ok_alive "$popup" "$DESK_ARTIFACTS/popup-after-first-second.png" \
    || desk_fail "the pop-up's OK did not come alive"
a_second_after_typing() { (( $(date +%s%N) - typed_at >= 1100000000 )); }
desk_wait_until 5 a_second_after_typing
desk_key "$popup" Return
desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "Return after the first second did not close the pop-up"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
