#!/usr/bin/env bash
# A settings file that cannot be written: a folder stands where the file
# should be (permission bits would not stop the root user these tests may run
# as). Closed by the user, the program says so in its standard error box, once
# for the preferences dialog's part and once for the clock window's, each
# answered with Enter, and then ends all the same. Ended by SIGTERM, with
# nobody there to answer a box, it shows none: the same messages go to
# standard error and the program ends at once. The folder is left as it was
# and no temporary file is left behind.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)
message="Unable to write to $file"
mkdir "$file" && echo "not the settings" >"$file/keep" || desk_fail "cannot make the folder"

folder_untouched()
{
    [[ -d "$file" && "$(ls -A "$file")" == keep && "$(cat "$file/keep")" == "not the settings" ]] \
        || desk_fail "the folder in the file's place was changed: $(ls -lA "$file" 2>&1 | paste -sd'|')"
    local others; others=$(ls -A "$XDG_CONFIG_HOME" | grep -vxE 'RestiqAlarm\.INI|\.RestiqAlarm\.INI\.lock')
    [[ -z "$others" ]] || desk_fail "left in the configuration folder: $others"
}

# (a) The user closes the clock window.
# Reading a folder gives no settings and no message: a first start.
settings_start_first_run
main=$SETTINGS_CLOCK
desk_close "$main"

settings_answer_error_boxes "$main" 2
boxes=$SETTINGS_BOXES
(( boxes == 2 )) || desk_fail "$boxes error boxes, expected one for the dialog's settings and one for the clock window's"
desk_log "exit status after the failed writes: $DESK_EXIT_CODE"
folder_untouched
# The boxes showed the text (see the screenshots); it goes nowhere else here.
grep -qF "$message" "$DESK_TMP/app.log" && desk_fail "the failure went to standard error although boxes were shown"

# (b) The session ends the program with SIGTERM.
: >"$DESK_TMP/app.log"
desk_start_app
desk_close_first_start_preferences
main=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window at the second start"
desk_wait_state "$main" Normal || desk_fail "clock window not shown at the second start"
desk_signal "$DESK_APP_PID" TERM
# No box waits for an answer, so the end comes at once.
desk_wait_exit "$DESK_APP_PID" 5 || desk_fail "still running 5 s after SIGTERM (windows: $(for x in $(desk_windows "$DESK_APP_PID"); do desk_title "$x"; echo -n ' / '; done))"
desk_log "exit status after SIGTERM and the failed writes: $DESK_EXIT_CODE"
reported=$(grep -cxF "$message" "$DESK_TMP/app.log")
(( reported == 2 )) || desk_fail "'$message' reported $reported times on standard error, expected 2 (as the two boxes)"
folder_untouched

desk_pass
