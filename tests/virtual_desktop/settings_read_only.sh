#!/usr/bin/env bash
# The settings file lies where nothing may be written: its folder is a file
# system mounted read-only (the new file cannot even be made), or the file
# alone is mounted read-only over itself (the new file is made, but cannot
# take the old one's place). Root writes through permission bits, so only a
# read-only mount stops it; mounting takes root, and the test is skipped
# where it cannot. Each way, closed by the user the program says "Unable to
# write to <path>" in its error box, ended by SIGTERM it says so on standard
# error, and the old file comes through byte for byte with nothing left
# beside it but the program's lock.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
folder=$XDG_CONFIG_HOME
file=$(desk_config_file)
message="Unable to write to $file"
mounted=()
unmount_all()
{
    local i
    for (( i=${#mounted[@]}-1; i>=0; i-- )); do umount -l "${mounted[$i]}" 2>/dev/null; done
    mounted=()
}
# The mounts go before the harness clears the test's folders away.
trap 'status=$?; unmount_all; (exit $status); desk_cleanup' EXIT
mount -t tmpfs -o size=1m,mode=0755 tmpfs "$folder" 2>/dev/null \
    || desk_skip "cannot mount a file system here (it takes root)"
mounted+=("$folder")
desk_start_x

write_settings()
{
    desk_write_config <<'EOF'
; Kept by hand: the program must not lose these lines.
[Settings]
AlarmCount=1
Alarm1On=1

[Alarm.1]
StartHour=10
StartMinute=15
EndHour=16
EndMinute=0
Repeating=1
Interval=50
Message=Walk to the window
OnMonday=1
OnWednesday=1
OnFriday=1
EOF
}

folder_read_only() { mount -o remount,ro "$folder"; }
file_read_only()
{
    mount --bind "$file" "$file" && mounted+=("$file") && mount -o remount,ro,bind "$file"
}

file_as_it_was()
{
    cmp -s "$original" "$file" \
        || desk_fail "the settings file changed ($1): $(diff "$original" "$file" 2>&1 | head -n 20 | paste -sd'|')"
    local others; others=$(ls -A "$folder" | grep -vxE 'RestiqAlarm\.INI|\.RestiqAlarm\.INI\.lock')
    [[ -z "$others" ]] || desk_fail "left in the folder ($1): $others"
}

original=$DESK_TMP/original.ini
for way in folder_read_only file_read_only; do
    unmount_all
    mount -t tmpfs -o size=1m,mode=0755 tmpfs "$folder" || desk_fail "cannot mount the folder again"
    mounted+=("$folder")
    write_settings
    cp "$file" "$original"
    "$way" || desk_skip "cannot make a read-only mount here ($way)"
    touch "$file" 2>/dev/null && desk_fail "the file can still be written after $way"

    # The user closes the clock window: error boxes; then a second start is
    # ended by the session with SIGTERM: the same failures, on standard error.
    : >"$DESK_TMP/app.log"
    desk_start_app
    main=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window ($way)"
    desk_wait_state "$main" Normal || desk_fail "clock window not shown ($way)"
    settings_expect_save_refused "$main" "$message" "$way"
done

desk_pass
