#!/usr/bin/env bash
# A save of ten thousand alarms killed (SIGKILL, a crash or a power cut as
# far as the program can tell) at any moment leaves the settings file either
# exactly as it was before or exactly as the save meant to write it, never
# cut or mixed; and the program reads what was left. Nothing is left beside
# it but its lock, and the save's new file where the kill came between
# giving that file a name and renaming it over the old one: the next start
# removes it.
#
# The program is ended by SIGTERM, as a session ends it. Its end is followed
# from outside (save_kill.cpp) to find when the save begins (a new file open
# for writing in the configuration folder) and when the file is replaced;
# then, eighty times, it is started on the old file and killed
# at a moment timed from the moment its save is seen to begin, the moments
# spread evenly over twice the middle of three measured saves: about half the
# kills land in the save and leave the old file, the others in the second
# write that follows it (the clock window's place) or after the end, and
# leave the new one.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
save_kill=$2
# Eighty: about forty kills land in the save, more than the two hundred
# rounds spread over the whole end used to place there (thirty-four).
rounds=${3:-80}
# A sanitized build starts several times slower; it is there to find
# faults in memory, which a quarter of the kills shows as well.
if [[ "${RESTIQ_SANITIZED:-0}" == 1 && -z "${3:-}" ]]; then
    rounds=20
fi
file=$(desk_config_file)

# many_alarms COUNT: a settings file of COUNT alarms as written by hand:
# some keys missing, so that the program's save writes another file.
many_alarms()
{
    awk -v count="$1" 'BEGIN {
        print "[Settings]"; print "ApplicationCaption=3"; print "WindowCaption=2"
        print "AlarmCount=" count
        for (n = 1; n <= count; ++n) print "Alarm" n "On=" (n % 3 ? 1 : 0)
        for (n = 1; n <= count; ++n) {
            print "[Alarm." n "]"
            print "StartHour=" (8 + n % 4); print "StartMinute=" (n % 60)
            print "EndHour=17"; print "EndMinute=0"; print "Repeating=1"
            print "Interval=" (15 + n % 45); print "Message=Break number " n
            print "Picture="; print "OnMonday=1"; print "OnWednesday=1"; print "OnFriday=1"
        }
    }'
}

# only_the_file_left LABEL: nothing beside the file but its lock and a
# save's new file (named ".RestiqAlarm.INI.<six letters>.restiq-save"),
# which is kept in $leftover_saves for the next start to remove.
leftover_saves=""
only_the_file_left()
{
    local others; others=$(ls -A "$XDG_CONFIG_HOME" | grep -vxE 'RestiqAlarm\.INI|\.RestiqAlarm\.INI\.lock')
    leftover_saves=$(grep -xE '\.RestiqAlarm\.INI\.[A-Za-z0-9]{6}\.restiq-save' <<<"$others")
    others=$(grep -vxE '\.RestiqAlarm\.INI\.[A-Za-z0-9]{6}\.restiq-save' <<<"$others")
    [[ -z "$others" ]] || desk_fail "left in the configuration folder ($1): $others"
    [[ -z "$leftover_saves" ]] || desk_log "a save's new file left ($1): $leftover_saves"
}

leftover_saves_removed()
{
    local name
    for name in $leftover_saves; do
        [[ ! -e "$XDG_CONFIG_HOME/$name" ]] || desk_fail "the start did not remove the save's new file $name ($1)"
    done
    leftover_saves=""
}

desk_start_x
old=$DESK_TMP/old.ini
new=$DESK_TMP/new.ini
many_alarms 10000 >"$old"

start_on_old()
{
    cp "$old" "$DESK_TMP/next.ini" && mv "$DESK_TMP/next.ini" "$file"
    start_on_file "$1"
}

# The clock window is shown once the settings are read, and from then on
# SIGTERM ends the program with its save; the window's being mapped is enough.
start_on_file()
{
    : >"$DESK_TMP/app.log"
    desk_start_app
    desk_wait_window "$DESK_APP_PID" '^.+$' 60 >/dev/null || desk_fail "no clock window with 10,000 alarms ($1)"
    leftover_saves_removed "$1"
}

# The program's end writes the alarms and then, separately, the clock
# window's place. An old file that already holds the place the program will
# write makes the two writes give the same file, so that there is one new
# file, not two.
start_on_old "first end"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" 60 || desk_fail "still running 60 s after SIGTERM"
sed -n '/^\[Clock\]/,$p' "$file" >>"$old"

saving_from=() replaced_at=()
for run in 1 2 3; do
    start_on_old "measured end $run"
    read -r saving replaced ended < <("$save_kill" watch "$DESK_APP_PID" "$file") \
        || desk_fail "the end could not be followed"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after its end was followed"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE after SIGTERM"
    (( saving >= 0 && replaced > saving )) \
        || desk_fail "no save seen (file open after $saving us, replaced after $replaced us)"
    desk_log "end $run after SIGTERM: save begins at $(( saving / 1000 )) ms, file replaced at $(( replaced / 1000 )) ms, ended at $(( ended / 1000 )) ms"
    if (( run == 1 )); then
        cp "$file" "$new"
    else
        cmp -s "$file" "$new" || desk_fail "two ends from the same file wrote different files"
    fi
    cmp -s "$file" "$old" && desk_fail "the save wrote the old file again: the test would see nothing"
    saving_from+=("$saving") replaced_at+=("$replaced")
done
# Timed from the moment each save is seen to begin, over twice the middle one
# of the three saves measured: aimed at the save however long the program
# takes to come to it, which varies with the load on the machine. Not the
# longest: on a loaded machine one of the three can take several times the
# others, and a stretch that long leaves most kills after the end.
middle=$(for i in 0 1 2; do echo $(( replaced_at[i] - saving_from[i] )); done | sort -n | sed -n 2p)
to=$(( 2 * middle ))

found_old=0 found_new=0
declare -A phases=()
share=$(( to / rounds ))
# Each round at a random point of its own share of the stretch, the shares
# taken in random order, so that a change of load on the machine during the
# test does not shift one end of the stretch.
mapfile -t order < <(shuf -i 0-$(( rounds - 1 )))
for (( round = 1; round <= rounds; ++round )); do
    delay=$(( order[round - 1] * share + (RANDOM * 32768 + RANDOM) % (share + 1) ))
    start_on_old "round $round"
    phase=$("$save_kill" kill-in-save "$DESK_APP_PID" "$file" "$delay") || desk_fail "could not signal the program"
    phases[$phase]=$(( ${phases[$phase]:-0} + 1 ))
    desk_wait_exit "$DESK_APP_PID" 2>/dev/null || desk_fail "still running after SIGKILL"
    if cmp -s "$file" "$old"; then
        (( ++found_old ))
    elif cmp -s "$file" "$new"; then
        (( ++found_new ))
    else
        cp "$file" "$DESK_ARTIFACTS/broken-round-$round.ini"
        desk_fail "killed $(( delay / 1000 )) ms after the save began ($phase), the program left a file that is neither the old nor the new one (kept in $DESK_ARTIFACTS)"
    fi
    only_the_file_left "killed $(( delay / 1000 )) ms after the save began ($phase)"
done
desk_log "killed $rounds times from 0 to $(( to / 1000 )) ms after the save began: while saving ${phases[saving]:-0}, after the file was replaced ${phases[replaced]:-0}, after the end ${phases[ended]:-0}; the old file was left $found_old times, the new one $found_new times"
(( found_old > 0 && found_new > 0 )) || desk_fail "the kills did not spread over the save: both files must be found"
(( ${phases[saving]:-0} >= rounds / 5 )) || desk_fail "too few kills while saving to tell anything"

# The program reads the file the last kill left in full, and writes the new
# file from it.
start_on_file "read back"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" 60 || desk_fail "still running 60 s after SIGTERM"
cmp -s "$file" "$new" || desk_fail "the last orderly end did not write the new file"

desk_pass
