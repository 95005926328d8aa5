#!/usr/bin/env bash
# The clock window of a first start, at a faked Monday 11:30, inside the
# first-start alarm's 8:00 to 17:00 weekday window: the taskbar shows the time
# left until that alarm (the window title, taskbar caption mode "Time til next
# alarm"), counting down one second at a time, and no error box appears even
# though the program is started from a folder without the default picture.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x

desk_faketime '2024-03-04 11:30:00'
desk_start_app

# m:ss, below an hour: the alarm repeats every 15 minutes from the start.
remaining='^([0-9]{1,2}):([0-9]{2})$'
w=$(desk_wait_window "$DESK_APP_PID" "$remaining") \
    || desk_fail "no main window titled with the time left (titles: $(for x in $(desk_windows "$DESK_APP_PID"); do desk_title "$x"; echo -n ' / '; done))"
desk_screenshot clock-window >/dev/null

seconds_of() { [[ "$1" =~ $remaining ]] && echo $(( 10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]} )); }

# Watch the title for a little over four seconds: it must change every second,
# by exactly one second each time, never skipping or repeating a value.
titles=()
last=""
deadline=$(( $(date +%s%N) + 4500000000 ))
while (( $(date +%s%N) < deadline )); do
    t=$(desk_title "$w")
    if [[ "$t" != "$last" ]]; then
        [[ "$t" =~ $remaining ]] || desk_fail "title '$t' is not the time left"
        titles+=("$t")
        last=$t
    fi
    sleep 0.05
done
desk_log "titles seen: ${titles[*]}"

(( ${#titles[@]} >= 4 )) || desk_fail "title changed too seldom: ${titles[*]}"
first=$(seconds_of "${titles[0]}")
# Started at 11:30:00, the first-start alarm is due 15 minutes later.
(( first <= 900 && first > 840 )) || desk_fail "time left ${titles[0]} is not about 15 minutes"
for (( i = 1; i < ${#titles[@]}; i++ )); do
    previous=$(seconds_of "${titles[i-1]}")
    current=$(seconds_of "${titles[i]}")
    (( current == previous - 1 )) || desk_fail "title went from ${titles[i-1]} to ${titles[i]}"
done

# Nothing but the clock window and the preferences a first start opens on
# the first alarm: no error box about the default picture.
for x in $(desk_windows "$DESK_APP_PID"); do
    [[ "$x" == "$w" || "$(desk_title "$x")" == 'Restiq Alarm Preferences' ]] && continue
    desk_fail "unexpected window titled '$(desk_title "$x")'"
done
if grep -qi 'problems loading the picture' "$DESK_TMP/app.log"; then
    desk_fail "the default picture did not load"
fi

desk_close "$w"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
