#!/usr/bin/env bash
# A first run: the program starts with no settings file and opens the
# preferences on the first alarm, writes no file while it runs (nor for
# those preferences), and when the user closes the clock window it writes the whole file:
# the preferences dialog's section with the options and the one default
# alarm's check mark, that alarm's own section exactly as a first start makes
# it, and the clock window's section with the place where the window stood.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x

file=$(desk_config_file)
[[ ! -e "$file" ]] || desk_fail "the test's configuration folder is not empty"

desk_start_app
w=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window"
desk_wait_state "$w" Normal || desk_fail "clock window not shown: $(desk_window_state "$w")"
# The file is read at the start and written at the end, never in between;
# once the first tick has set the title from the list, the start is over.
desk_wait_title "$w" '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$|^No Alarm Due$' >/dev/null \
    || desk_fail "the title never showed the time left (title: $(desk_title "$w"))"
[[ ! -e "$file" ]] || desk_fail "the settings file was written while the program runs"
# Beside it, the preferences on the first alarm, which says that it is silent
# until a pop-up or a sound is chosen; seen, and closed, they change nothing.
prefs=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm Preferences$') \
    || desk_fail "a first start opened no preferences on the first alarm"
desk_wait_state "$prefs" Normal || desk_fail "the preferences are not shown"
before=$(desk_snapshot before-welcome)
desk_wait_drawn "$prefs" "$before" 5 || true
desk_log "the first start's preferences: $(desk_screenshot first-start-preferences)"
desk_close_first_start_preferences
[[ ! -e "$file" ]] || desk_fail "the settings file was written after the preferences were closed"
read -r left top < <(settings_frame_position "$w")

desk_close "$w"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after a user close"

desk_log "settings written:"; sed 's/^/    /' "$file" >&2
settings_check_first_run "$file"
# The clock window's place is where it stood on the screen.
settings_expect Clock Left "$left"
settings_expect Clock Top "$top"
# Nothing else in the configuration folder but the lock beside the file: no
# temporary file left behind.
others=$(ls -A "$XDG_CONFIG_HOME" | grep -vxE 'RestiqAlarm\.INI|\.RestiqAlarm\.INI\.lock')
[[ -z "$others" ]] || desk_fail "left in the configuration folder: $others"

desk_pass
