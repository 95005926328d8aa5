#!/usr/bin/env bash
# Settings files nobody would write on purpose, one case a start: binary junk
# between the sections, a 50 MB file, a single line of 1 MB (an alarm's
# message, and a key's name), a count of two thousand million alarms and a
# negative one, a clock window stored at the largest integer, and an alarm
# whose picture and sound name a device (/dev/zero, /dev/urandom), a FIFO or
# a folder. Each time the program shows its clock window within a
# few seconds (after at most one box at the start, answered here), its
# memory stays under a stated peak, an alarm due at the start shows its
# pop-up, which closes itself (nothing hangs on the picture or the sound),
# and the file it writes at the end keeps every alarm it read.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)
# Real seconds from the start to the clock window, the box answered at once
# (then the first alarm falls due a faked minute later, two real seconds).
start_limit=10
# The peak resident memory (VmHWM): the program with one alarm takes under
# 40 MB; ten thousand alarms, the most it reads, and a few decoded pictures
# fit in twice that. Reading a file it refuses, or a 1 MB value, must not
# cost its size many times over.
peak_limit_kb=$(( 120 * 1024 ))
# A sanitized build keeps freed memory aside and runs slower: its peak says
# nothing of the program's, and its start takes longer.
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then
    peak_limit_kb=""
    start_limit=$(( start_limit * 3 ))
fi

# junk BYTES: the same binary junk every run (NUL bytes, lone CRs, '[' and
# '=' included).
junk() { openssl enc -aes-128-ctr -nosalt -pass pass:restiq-junk -pbkdf2 </dev/zero 2>/dev/null | head -c "$1"; }

# alarm N MESSAGE [KEY=VALUE...]: an alarm section whose pop-up closes
# itself after 30 seconds (one real second), half-way to the next firing.
# The first alarm repeats every minute from 14:00 to 15:00, so it falls due
# a minute after the start, however long the start takes; the others at
# 20:00, long after the test.
alarm()
{
    local n=$1 message=$2; shift 2
    printf '[Alarm.%s]\n' "$n"
    # The first of two keys of one name counts: these come before the defaults.
    (( $# > 0 )) && printf '%s\n' "$@"
    printf 'StartHour=%s\nStartMinute=0\nEndHour=15\nEndMinute=0\n' $(( n == 1 ? 14 : 20 ))
    printf 'Repeating=%s\nInterval=1\nMessage=%s\n' $(( n == 1 )) "$message"
    printf 'AutoDismiss=1\nDismiss=30\nShowDialog=1\nPlaySound=0\nPicture=\n'
    local day
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do printf 'On%s=1\n' "$day"; done
}

settings_head() { printf '[Settings]\nAlarmCount=%s\n' "$1"; }

# --- the cases: make_<case> writes the file, check_<case> looks at the
# written one; BOX says whether a box comes at the start, DUE whether an
# alarm falls due (Alarm.1, a minute after the start, on a faked clock that
# runs thirty times as fast).

make_junk()
{
    { junk 65536; echo; settings_head 3; junk 65536; echo
      alarm 1 "First after junk"; junk 65536; echo
      alarm 2 "Second after junk"; junk 65536; echo
      alarm 3 "Third after junk"; junk 65536; } >"$file"
}
check_junk() { expect_alarms "First after junk" "Second after junk" "Third after junk"; }

make_50mb()
{
    { settings_head 2; alarm 1 "Kept in a large file"; alarm 2 "Also kept"; } >"$file"
    # The rest a hole of NUL bytes: 50 MB on disk would load the machine
    # with writing them out while the program starts.
    truncate -s 50M "$file"
}
# Too large to read: left exactly as it was (the first-start alarm runs).
check_50mb() { [[ "$(sha1sum <"$file")" == "$before" ]] || desk_fail "the 50 MB file was changed"; }

long_text=""
make_long_message()
{
    long_text=$(head -c $(( 1024 * 1024 )) /dev/zero | tr '\0' 'x')
    { settings_head 2; alarm 1 "Start $long_text"; alarm 2 "After the long message"; } >"$file"
}
check_long_message()
{
    # A value reads back at most 1023 characters; the alarm stays.
    expect_alarms "Start ${long_text:0:1017}" "After the long message"
}

make_long_key()
{
    long_text=$(head -c $(( 1024 * 1024 )) /dev/zero | tr '\0' 'k')
    { settings_head 2; alarm 1 "Before the long key" "$long_text=1"; alarm 2 "After the long key"; } >"$file"
}
check_long_key()
{
    expect_alarms "Before the long key" "After the long key"
    grep -qxF -f <(printf '%s=1\n' "$long_text") "$file" || desk_fail "the line with the 1 MB key is gone"
}

make_huge_count()
{
    { settings_head 2147483647; alarm 1 "First of many"; alarm 2 "Second of many"; } >"$file"
}
# Read no further than the alarms the file holds: no empty alarms added.
check_huge_count() { expect_alarms "First of many" "Second of many"; }

# A negative count is a spoilt one: the alarms are the sections.
make_negative_count()
{
    { settings_head -1; alarm 1 "First of three"; alarm 2 "Second of three"; alarm 3 "Third of three"; } >"$file"
}
check_negative_count() { expect_alarms "First of three" "Second of three" "Third of three"; }

# The clock window stored where no coordinate reaches: it comes back on the
# screen, and sanitized, nothing overflows on the way.
make_far_place()
{
    { settings_head 1; alarm 1 "Far away"; printf '[Clock]\nLeft=2147483647\nTop=2147483647\n'; } >"$file"
}
check_far_place()
{
    expect_alarms "Far away"
    local left top
    left=$(desk_ini_value Clock Left) && top=$(desk_ini_value Clock Top) || desk_fail "no place written"
    (( left >= 0 && left < 1280 && top >= 0 && top < 1024 )) || desk_fail "the clock window was left at $left,$top"
}

# An alarm whose picture and sound are THING; PlaySound on.
make_named() { { settings_head 1; alarm 1 "Named $1" "Picture=$1" "SoundFile=$1" "PlaySound=1"; } >"$file"; }
check_named()
{
    expect_alarms "Named $1"
    settings_expect Alarm.1 Picture "$1"
    settings_expect Alarm.1 SoundFile "$1"
    grep -qF "Cannot play the sound $1:" "$DESK_TMP/app.log" || desk_fail "the sound $1 was not reported on standard error"
}
fifo=$DESK_WORKDIR/fifo.bmp
folder=$DESK_WORKDIR/folder.wav
mkfifo "$fifo" && mkdir "$folder" || desk_fail "cannot make the FIFO and the folder"
make_zero() { make_named /dev/zero; }
check_zero() { check_named /dev/zero; }
make_urandom() { make_named /dev/urandom; }
check_urandom() { check_named /dev/urandom; }
make_fifo() { make_named "$fifo"; }
check_fifo() { check_named "$fifo"; [[ -p "$fifo" ]] || desk_fail "the FIFO is no longer one"; }
make_folder() { make_named "$folder"; }
check_folder() { check_named "$folder"; [[ -d "$folder" ]] || desk_fail "the folder is no longer one"; }

# expect_alarms MESSAGE...: the written file holds exactly these alarms (in
# the list's sorted order, which need not be the file's).
expect_alarms()
{
    settings_expect Settings AlarmCount $#
    local n written=()
    for (( n = 1; n <= $#; ++n )); do
        written+=("$(desk_ini_value "Alarm.$n" Message)") || desk_fail "no message in Alarm.$n"
    done
    [[ "$(printf '%s\n' "${written[@]}" | sort)" == "$(printf '%s\n' "$@" | sort)" ]] \
        || desk_fail "the alarms written are '$(printf '%s|' "${written[@]}" | cut -c1-300)', expected '$(printf '%s|' "$@" | cut -c1-300)'"
}

# run CASE BOX DUE
run()
{
    local name=$1 box_expected=$2 due=$3
    rm -rf "$file"
    "make_$name"
    before=$(sha1sum <"$file")
    : >"$DESK_TMP/app.log"
    desk_faketime '2024-03-06 14:29:57' x30
    local started; started=$(date +%s%N)
    desk_start_app

    desk_wait_window "$DESK_APP_PID" '^.+$' "$start_limit" >/dev/null || desk_fail "no window within $start_limit s ($name)"
    local first; first=$(desk_windows "$DESK_APP_PID" | head -n 1)
    local boxes=0
    if xprop -id "$first" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
        desk_wait_state "$first" Normal || desk_fail "the box at the start is not shown ($name)"
        boxes=1
        desk_log "$name: box '$(desk_title "$first")': $(desk_screenshot "box-$name")"
        desk_key "$first" Return
    fi
    (( boxes == box_expected )) || desk_fail "$boxes boxes at the start, expected $box_expected ($name)"
    local main
    main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$' "$start_limit") \
        || desk_fail "no clock window within $start_limit s ($name)"
    local ms=$(( ($(date +%s%N) - started) / 1000000 ))
    (( ms <= start_limit * 1000 )) || desk_fail "the clock window came after $ms ms ($name)"

    if [[ "$due" == due ]]; then
        local popup
        popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 15) || desk_fail "no pop-up for the alarm due ($name)"
        popup_gone() { ! desk_windows "$DESK_APP_PID" | grep -qx "$popup"; }
        desk_wait_until "$DESK_TIMEOUT" popup_gone || desk_fail "the pop-up did not close itself ($name)"
    fi
    local peak; peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$DESK_APP_PID/status")
    desk_signal "$DESK_APP_PID" TERM
    desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM ($name)"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE ($name)"
    desk_log "$name: clock window after $ms ms, peak memory $(( peak / 1024 )) MB"
    [[ -z "$peak_limit_kb" ]] || (( peak <= peak_limit_kb )) \
        || desk_fail "peak memory $(( peak / 1024 )) MB, over $(( peak_limit_kb / 1024 )) MB ($name)"
    "check_$name"
    local others; others=$(ls -A "$XDG_CONFIG_HOME" | grep -vxE 'RestiqAlarm\.INI|\.RestiqAlarm\.INI\.lock')
    [[ -z "$others" ]] || desk_fail "left in the configuration folder ($name): $others"
}

#   case          box at start  alarm due
run junk          0             due
run 50mb          1             -
run long_message  0             due
run long_key      0             due
run huge_count    0             due
run negative_count 0            due
run far_place     0             due
run zero          1             due
run urandom       1             due
run fifo          1             due
run folder        1             due

desk_pass
