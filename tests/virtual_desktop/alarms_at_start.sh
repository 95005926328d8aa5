#!/usr/bin/env bash
# A hand-spoilt settings file at the start: it claims a hundred million alarms,
# and some of its alarms name pictures that cannot be loaded - a missing file
# (named by two alarms), a letter, and a pipe nobody writes to. The program
# starts promptly all the same, with the most alarms it keeps, and shows one
# error box that names each such picture once and says that the rest of the
# file's alarms were not read; no other box follows before the clock window.
# Ended by SIGTERM, it writes its alarms as on Exit, leaves the pipe a pipe
# and a section beyond the alarms it read as it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)
most=10000

missing=$DESK_WORKDIR/missing.bmp
letter=$DESK_WORKDIR/letter.bmp
pipe=$DESK_WORKDIR/pipe.bmp
echo "Dear user," >"$letter"
mkfifo "$pipe" || desk_fail "cannot make the pipe"
beyond="[Alarm.$(( most + 1 ))]
Message=Beyond the alarms read
Picture=$missing"
desk_write_config <<EOF
[Settings]
AlarmCount=99999999
[Alarm.1]
Message=First
Picture=$missing
[Alarm.2]
Message=Second
Picture=$pipe
[Alarm.3]
Message=Third
Picture=$letter
[Alarm.4]
Message=Fourth
Picture=$missing
$beyond
EOF


started=$(date +%s%N)
desk_start_app
desk_wait_until "$DESK_TIMEOUT" settings_other_window >/dev/null || desk_fail "no window within $DESK_TIMEOUT s of the start"
box=$(settings_other_window)
desk_log "first window after $(( ($(date +%s%N) - started) / 1000000 )) ms: '$(desk_title "$box")'"
desk_wait_state "$box" Normal || desk_fail "the first window is not shown"
xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG \
    || desk_fail "the first window, titled '$(desk_title "$box")', is not a box"
[[ "$(desk_title "$box")" == Error ]] || desk_fail "the box is titled '$(desk_title "$box")'"
desk_screenshot start-box >/dev/null
desk_key "$box" Return
box_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$box"; }
desk_wait_until "$DESK_TIMEOUT" box_gone || desk_fail "Enter did not answer the box"

# Next comes the clock window, titled with the time left until an alarm, and
# nothing else.
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$') \
    || desk_fail "no clock window after the box (titles: $(for x in $(desk_windows "$DESK_APP_PID"); do desk_title "$x"; echo -n ' / '; done))"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
other=$(settings_other_window "$main") && desk_fail "another window, titled '$(desk_title "$other")', after the box"
desk_screenshot clock >/dev/null

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after SIGTERM"

[[ -p "$pipe" ]] || desk_fail "the pipe is no longer a pipe"
value=$(desk_ini_value Settings AlarmCount) || desk_fail "no AlarmCount written"
[[ "$value" == "$most" ]] || desk_fail "AlarmCount=$value, expected $most"
sections=$(grep -c '^\[Alarm\.' "$file")
(( sections == most + 1 )) || desk_fail "$sections alarm sections, expected $most written and one left"
for picture in "$missing" "$pipe" "$letter"; do
    grep -qxF "Picture=$picture" "$file" || desk_fail "no alarm names $picture any more"
done
grep -qxF "Message=Beyond the alarms read" "$file" || desk_fail "the section beyond the alarms read is gone"
[[ "$(grep -A2 -xF "[Alarm.$(( most + 1 ))]" "$file")" == "$beyond" ]] \
    || desk_fail "the section beyond the alarms read was changed: $(grep -A2 -F "[Alarm.$(( most + 1 ))]" "$file" | paste -sd'|')"
grep -q 'problems loading' "$DESK_TMP/app.log" && desk_fail "the pictures were reported on standard error too"

desk_pass
