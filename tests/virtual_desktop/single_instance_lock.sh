#!/usr/bin/env bash
# One writer, whatever happens to the lock beside the settings file. The
# lock deleted or replaced while the program runs: the program takes the new
# one at once, and a second start hands over to it. A lock that cannot be
# taken (a folder at its name): the first start runs without writing the
# settings file and says so, in one line and in its window's title; a second
# start hands over to it; the file is left as it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)
lock=$XDG_CONFIG_HOME/.RestiqAlarm.INI.lock

file_state() { if [[ -e "$file" ]]; then md5sum <"$file"; else echo none; fi; }
# Someone holds the lock file now at its name.
lock_held() { [[ -f "$lock" && ! -L "$lock" ]] && ! flock --nonblock "$lock" true; }

# second_start LABEL: a start while the first runs ends at once with status
# 0, leaving no window, and the first keeps running.
second_start()
{
    desk_start_app
    local second=$DESK_APP_PID
    desk_wait_exit "$second" || desk_fail "the second start still runs ($1)"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "the second start ended with status $DESK_EXIT_CODE ($1)"
    desk_running "$first" || desk_fail "the first program ended ($1)"
    desk_log "handed over ($1)"
}

desk_start_app
first=$DESK_APP_PID
w=$(desk_wait_window "$first" '^.+$') || desk_fail "no clock window"
desk_wait_until "$DESK_TIMEOUT" lock_held || desk_fail "the lock is not held"

rm -f "$lock"
second_start "lock deleted"
desk_wait_until "$DESK_TIMEOUT" lock_held || desk_fail "the lock deleted was not taken again"

touch "$lock.new" && mv -f "$lock.new" "$lock"
desk_wait_until "$DESK_TIMEOUT" lock_held || desk_fail "the lock replaced was not taken again"
second_start "lock replaced"

# The program takes a new file at the name at once: it is kept from running
# while the folder takes the lock's place.
desk_signal "$first" STOP
rm -f "$lock" && mkdir "$lock"
desk_signal "$first" CONT
second_start "a folder in the lock's place"
rmdir "$lock"
desk_wait_until "$DESK_TIMEOUT" lock_held || desk_fail "the lock was not taken again after the folder went"

settings_drag "$w" 321 234
desk_close "$w"
desk_wait_exit "$first" || desk_fail "the first program still runs after its close"
settings_expect Clock Left 321

# A folder at the lock's name from the start.
rm -f "$lock" && mkdir "$lock"
before=$(file_state)
: >"$DESK_TMP/app.log"
desk_start_app
first=$DESK_APP_PID
w=$(desk_wait_window "$first" '\(settings not saved\)$') \
    || desk_fail "the title does not say the settings are not saved: $(desk_title "$(desk_windows "$first" | head -1)")"
lines=$(grep -c 'does not save its settings' "$DESK_TMP/app.log")
[[ "$lines" == 1 ]] || desk_fail "$lines lines say the settings are not saved: $(cat "$DESK_TMP/app.log")"
desk_screenshot without-lock >/dev/null
second_start "no lock can be taken"
second_start "no lock can be taken, again"
settings_drag "$w" 111 99
desk_close "$w"
desk_wait_exit "$first" || desk_fail "the program without the lock still runs after its close"
[[ "$(file_state)" == "$before" ]] || desk_fail "the program without the lock wrote the settings file"

desk_pass
