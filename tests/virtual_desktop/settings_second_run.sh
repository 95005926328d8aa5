#!/usr/bin/env bash
# What the settings file holds comes back at the next start: a first run ends
# with the clock window dragged elsewhere; between the runs the user edits the
# file by hand, changing the alarm's time, interval and message and adding a
# second alarm, switched off, that would be due sooner. The second start
# shows the clock window where it was left and counts down, in its title, to
# the changed alarm at a faked time; when it ends, the file it writes keeps
# both alarms as edited, with their check marks, and the window's place.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)
remaining='^([0-9]{1,2}):([0-9]{2})$'
seconds_of() { [[ "$1" =~ $remaining ]] && echo $(( 10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]} )); }

# First run, Monday 4 March 2024: the window is dragged to 500,400.
desk_faketime '2024-03-04 09:00:00'
desk_start_app
desk_close_first_start_preferences
w=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window at the first start"
desk_wait_state "$w" Normal || desk_fail "clock window not shown at the first start"
settings_drag "$w" 500 400
desk_close "$w"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the first run's close"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after the first run"
settings_check_first_run "$file"
settings_expect Clock Left 500
settings_expect Clock Top 400

# The hand edit: the alarm now repeats every 10 minutes from 10:07 to 10:37
# with another message; a second alarm, unchecked, is due at 10:03.
changed_alarm='StartHour=10
StartMinute=7
EndHour=10
EndMinute=37
Repeating=1
Interval=10
Message=Drink some water
Dismiss=0
Picture=Alarm.bmp
AutoDismiss=0
OnMonday=1
OnTuesday=1
OnWednesday=1
OnThursday=1
OnFriday=1
OnSaturday=0
OnSunday=0
PlaySound=0
ShowDialog=0
SoundFile='
unchecked_alarm='StartHour=10
StartMinute=3
EndHour=10
EndMinute=3
Repeating=0
Interval=15
Message=Switched off
Dismiss=30
Picture=Alarm.bmp
AutoDismiss=1
OnMonday=1
OnTuesday=0
OnWednesday=0
OnThursday=0
OnFriday=0
OnSaturday=0
OnSunday=1
PlaySound=0
ShowDialog=1
SoundFile='
edited=$DESK_TMP/edited.ini
{
    awk '/^\[Alarm\.1\]/ { exit } { sub(/^AlarmCount=1$/, "AlarmCount=2"); print }' "$file"
    echo 'Alarm2On=0'
    echo '[Alarm.1]'; echo "$changed_alarm"
    echo '[Alarm.2]'; echo "$unchecked_alarm"
    sed -n '/^\[Clock\]/,$p' "$file"
} >"$edited"
cp "$edited" "$file"

# Second run, the same Monday at 10:00: the changed alarm is due in 7 minutes
# (the default alarm would have been due in 15, the unchecked one in 3).
desk_faketime '2024-03-04 10:00:00'
desk_start_app
w=$(desk_wait_window "$DESK_APP_PID" "$remaining") \
    || desk_fail "no clock window titled with the time left (titles: $(for x in $(desk_windows "$DESK_APP_PID"); do desk_title "$x"; echo -n ' / '; done))"
desk_wait_until "$DESK_TIMEOUT" settings_frame_at "$w" 500 400 \
    || desk_fail "clock window at $(settings_frame_position "$w"), not where it was left (500 400)"
first=$(desk_title "$w")
s=$(seconds_of "$first")
(( s > 400 && s <= 420 )) || desk_fail "title $first is not the time left until 10:07"
# Counting down, not frozen on a value read once.
counted_down() { local t; t=$(desk_title "$w"); [[ "$t" =~ $remaining ]] && (( $(seconds_of "$t") < s )); }
desk_wait_until 5 counted_down || desk_fail "the title stays at $(desk_title "$w")"
desk_screenshot second-run >/dev/null

desk_close "$w"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the second run's close"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after the second run"
desk_log "settings written:"; sed 's/^/    /' "$file" >&2

settings_expect Settings AlarmCount 2
# The list is sorted, so the alarms may come back under other numbers; each
# keeps its own section and its own check mark.
section_of()
{
    local n
    for n in 1 2; do
        [[ "$(desk_ini_value "Alarm.$n" Message)" == "$1" ]] && { echo "$n"; return 0; }
    done
    return 1
}
n=$(section_of 'Drink some water') || desk_fail "the changed alarm is not in the file"
[[ "$(settings_section "Alarm.$n")" == "$changed_alarm" ]] \
    || desk_fail "[Alarm.$n] is not the alarm as edited: $(settings_section "Alarm.$n" | paste -sd'|')"
settings_expect Settings "Alarm${n}On" 1
m=$(section_of 'Switched off') || desk_fail "the unchecked alarm is not in the file"
[[ "$(settings_section "Alarm.$m")" == "$unchecked_alarm" ]] \
    || desk_fail "[Alarm.$m] is not the alarm as edited: $(settings_section "Alarm.$m" | paste -sd'|')"
settings_expect Settings "Alarm${m}On" 0
settings_expect Clock Left 500
settings_expect Clock Top 400
sections=$(settings_sections | paste -sd' ')
[[ "$sections" == "Settings Alarm.1 Alarm.2 Clock" ]] || desk_fail "sections are '$sections'"

desk_pass
