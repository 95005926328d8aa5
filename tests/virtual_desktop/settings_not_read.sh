#!/usr/bin/env bash
# What stands in the settings file's place is not a settings file the
# program may read: a FIFO (which would hold the start up for good), a link
# to /dev/zero (which never ends), a file over the 16 MB limit. Each time the
# program starts all the same, says so once in an error box that comes before
# the clock window, runs on its default settings (the first-start alarm
# counts down in the title), and at the end writes nothing and says nothing
# more: the thing in the file's place is left exactly as it was.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)

make_fifo() { mkfifo "$file"; }
make_zero_link() { ln -s /dev/zero "$file"; }
make_large_file()
{
    { printf '[Settings]\nAlarmCount=0\n'; head -c $(( 16 * 1024 * 1024 )) /dev/zero | tr '\0' ';'; echo; } >"$file"
}

# fingerprint: what must not change, whatever the thing is.
fingerprint()
{
    stat -c '%F %i %s %Y' "$file"
    [[ -L "$file" ]] && readlink "$file"
    [[ -f "$file" && ! -L "$file" ]] && sha1sum <"$file"
    return 0
}

run_with()
{
    local kind=$1 make=$2
    rm -f "$file"
    "$make" || desk_fail "cannot make the $kind"
    local before; before=$(fingerprint)
    : >"$DESK_TMP/app.log"

    desk_start_app
    local box
    box=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no window at all with a $kind (it may hang)"
    desk_wait_state "$box" Normal || desk_fail "the first window is not shown ($kind)"
    xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG \
        || desk_fail "the first window with a $kind, titled '$(desk_title "$box")', is no error box"
    desk_log "$kind: $(desk_screenshot "box-${kind//[^[:alnum:]]/-}")"
    desk_key "$box" Return
    local main
    main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$') \
        || desk_fail "no clock window counting down to the first-start alarm ($kind)"
    desk_wait_state "$main" Normal || desk_fail "clock window not shown ($kind)"
    local count; count=$(desk_windows "$DESK_APP_PID" | wc -l)
    (( count == 1 )) || desk_fail "$count windows after the error box was answered ($kind): a second box?"

    desk_close "$main"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed ($kind): a box at the end?"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE ($kind)"
    grep -q 'Unable to write' "$DESK_TMP/app.log" && desk_fail "a failure to write reported ($kind)"
    [[ "$(fingerprint)" == "$before" ]] || desk_fail "the $kind was changed: $before -> $(fingerprint)"
    local others; others=$(ls -A "$XDG_CONFIG_HOME" | grep -vxE 'RestiqAlarm\.INI|\.RestiqAlarm\.INI\.lock')
    [[ -z "$others" ]] || desk_fail "left in the configuration folder ($kind): $others"
}

run_with "FIFO" make_fifo
run_with "link to /dev/zero" make_zero_link
run_with "large file" make_large_file

desk_pass
