#!/usr/bin/env bash
# The disk that holds the settings file is full. Closed by the user, the
# program cannot save and says so in its error box, and ended by SIGTERM it
# says so on standard error, "Unable to write to <path>" either way; the
# file that was there comes through byte for byte, and no temporary file is
# left behind. The file is small (under the 16 KB a save first gathers in
# memory), which is where a failure used to go unnoticed and leave the file
# cut. The configuration folder is a small file system of its own, filled
# up; mounting one takes root, and the test is skipped where it cannot.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
disk=$XDG_CONFIG_HOME
mount -t tmpfs -o size=256k,mode=0755 tmpfs "$disk" 2>/dev/null \
    || desk_skip "cannot mount a small file system here (it takes root)"
# The file system goes before the harness clears the test's folders away.
trap 'status=$?; umount -l "$disk" 2>/dev/null; (exit $status); desk_cleanup' EXIT
desk_start_x
file=$(desk_config_file)
message="Unable to write to $file"

desk_write_config <<'EOF'
; Kept by hand: the program must not lose these lines.
[Settings]
AlarmCount=1
Alarm1On=1

[Alarm.1]
StartHour=9
StartMinute=30
EndHour=17
EndMinute=0
Repeating=1
Interval=45
Message=Stretch your back
OnMonday=1
OnTuesday=1
OnWednesday=1
OnThursday=1
OnFriday=1
EOF
original=$DESK_TMP/original.ini
cp "$file" "$original"
# Fill the disk: dd stops when no room is left.
dd if=/dev/zero of="$disk/filler" bs=4k status=none 2>/dev/null
avail=$(df --output=avail -B1 "$disk" | tail -n 1 | tr -d ' ')
(( avail == 0 )) || desk_fail "the disk still has $avail bytes free after filling it"

file_as_it_was()
{
    cmp -s "$original" "$file" \
        || desk_fail "the settings file changed ($1): $(diff "$original" "$file" 2>&1 | head -n 20 | paste -sd'|')"
    local others; others=$(ls -A "$disk" | grep -vxE 'RestiqAlarm\.INI|\.RestiqAlarm\.INI\.lock|filler')
    [[ -z "$others" ]] || desk_fail "left on the disk ($1): $others"
}

# The user closes the clock window: error boxes; then a second start is ended
# by the session with SIGTERM: the same failures, on standard error.
settings_start_first_run
main=$SETTINGS_CLOCK
settings_expect_save_refused "$main" "$message"

desk_pass
