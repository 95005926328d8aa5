#!/usr/bin/env bash
# Another program writes the settings file while this one runs, the way
# editors, sync tools and slow disks do, and the program ends in the middle
# of it (SIGTERM, as a session ends). Whatever the writer left at that
# moment, the file ends with every alarm the user has: a whole file another
# program wrote is taken over, one caught half-written never is.
#
#   settings_outside_writers.sh PROGRAM CASE
#
# CASE is one of:
#   rename                the writer renames a new file over the old one,
#                         with one alarm's message changed: taken over
#   in_place              an editor keeps a backup and rewrites the file in
#                         place with one alarm more: taken over
#   truncate_pause_write  the writer truncates the file, pauses a second and
#                         writes the old text back; the end comes 0.1 s
#                         after the truncation
#   stops_half_way        the writer truncates the file, writes half of it
#                         and writes no more; the end comes half a second
#                         later
#   replacer              a sync tool rewrites the file in place every 0.1 s
#                         for 30 s (truncate, half, a pause, the rest); the
#                         end comes while it is half-way through
source "$(dirname "$0")/lib.sh"
desk_init "$1"
case_name=${2:?a case}
desk_start_x
file=$(desk_config_file)

# alarm N MESSAGE: a whole alarm section as the program writes it.
alarm()
{
    printf '[Alarm.%d]\nStartHour=%d\nStartMinute=0\nEndHour=17\nEndMinute=0\nRepeating=0\nInterval=15\n' "$1" $(( 8 + $1 ))
    printf 'Message=%s\nDismiss=120\nPicture=\nAutoDismiss=0\n' "$2"
    local day
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do printf 'On%s=1\n' "$day"; done
    printf 'PlaySound=0\nShowDialog=1\nSoundFile=\n'
}

# settings MESSAGE...: a whole settings file with these alarms.
settings()
{
    printf '[Settings]\nAlarmCount=%d\n' $#
    local n
    for (( n = 1; n <= $#; ++n )); do printf 'Alarm%dOn=1\n' "$n"; done
    n=0
    for message; do alarm $(( ++n )) "$message"; done
}

settings M1 M2 M3 | desk_write_config
original=$DESK_TMP/original.ini
cp "$file" "$original"

# expect MESSAGE...: the file holds exactly these alarms' messages.
expect()
{
    local want got
    want=$(printf '%s\n' "$@" | sort | paste -sd' ')
    got=$(grep -E '^Message=' "$file" | sed 's/^Message=//' | sort | paste -sd' ')
    [[ "$got" == "$want" ]] || desk_fail "$case_name: the file holds the alarms '$got', not '$want':
$(cat "$file")"
    [[ "$(desk_ini_value Settings AlarmCount)" == $# ]] || desk_fail "$case_name: AlarmCount is not $#:
$(cat "$file")"
}

# rewrite_in_place TEXT_FILE [BYTES]: truncates the settings file (the same
# file, as an editor that saves in place does) and writes the first BYTES
# of the text into it, or all of it.
rewrite_in_place()
{
    local bytes=${2:-$(stat -c %s "$1")}
    truncate -s 0 "$file"
    head -c "$bytes" "$1" | dd of="$file" conv=notrunc status=none
}

# finish_in_place TEXT_FILE BYTES: writes the rest of the text from BYTES on.
finish_in_place() { tail -c +$(( $2 + 1 )) "$1" | dd of="$file" bs=4096 seek="$2" oflag=seek_bytes conv=notrunc status=none; }

end_program()
{
    desk_signal "$DESK_APP_PID" TERM
    desk_wait_exit "$DESK_APP_PID" || desk_fail "$case_name: still running after SIGTERM"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "$case_name: exit status $DESK_EXIT_CODE"
}

desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"

# Where a half-written file is cut: in the middle of a line of the second
# alarm, so that it holds one alarm whole and a count of three.
half=$(( $(grep -bo 'Message=M2' "$original" | cut -d: -f1) + 9 ))

case "$case_name" in
rename)
    sed 's/^Message=M2$/Message=M2 renamed/' "$original" >"$file.new"
    mv "$file.new" "$file"
    end_program
    expect M1 "M2 renamed" M3
    ;;
in_place)
    cp "$file" "$file~"
    settings M1 M2 M3 M4 >"$DESK_TMP/four.ini"
    rewrite_in_place "$DESK_TMP/four.ini"
    rm "$file~"
    end_program
    expect M1 M2 M3 M4
    ;;
truncate_pause_write)
    # One open file, as a writer that keeps its file open: truncated through
    # it, and the old text written through it a second later.
    (
        exec 3<>"$file"
        truncate -s 0 "/proc/self/fd/3"
        : >"$DESK_TMP/truncated"
        sleep 1
        cat "$original" >&3
    ) &
    writer=$!
    desk_track "$writer"
    desk_wait_until 5 test -e "$DESK_TMP/truncated" || desk_fail "the writer did not truncate the file"
    sleep 0.1
    end_program
    desk_wait_exit "$writer" || desk_fail "the writer did not end"
    expect M1 M2 M3
    ;;
stops_half_way)
    rewrite_in_place "$original" "$half"
    sleep 0.5
    end_program
    expect M1 M2 M3
    ;;
replacer)
    # Until asked to stop, then it stops half-way through a rewrite.
    (
        end=$(( SECONDS + 30 ))
        while :; do
            rewrite_in_place "$original" "$half"
            if [[ -e "$DESK_TMP/stop" || $SECONDS -ge $end ]]; then
                : >"$DESK_TMP/stopped"
                exit 0
            fi
            sleep 0.02
            finish_in_place "$original" "$half"
            sleep 0.08
        done
    ) &
    replacer=$!
    desk_track "$replacer"
    desk_wait_until 40 test -e "$DESK_TMP/stopped" || desk_fail "the replacer did not stop"
    desk_running "$DESK_APP_PID" || desk_fail "the program ended while the file was replaced"
    end_program
    expect M1 M2 M3
    ;;
*)
    desk_fail "no case $case_name"
    ;;
esac
desk_pass
