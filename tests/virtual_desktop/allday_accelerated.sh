#!/usr/bin/env bash
# A whole faked day at a thousand times the speed, with an alarm every
# minute from 0:00 to 23:59, every day, whose pop-up closes itself after
# 400 faked seconds: every firing shows one pop-up, none is missed and none
# comes twice, every pop-up closes by itself, the day goes on past midnight,
# and the program's memory does not grow from the second faked hour to the
# end. The faked day takes about a minute and a half.
#
# A repeating alarm runs from its previous firing: the next one falls due an
# interval after the pop-up closed, at the first tick after that. So the
# pop-ups come every 60 + DISMISS faked seconds or so, not every minute, and
# later when the machine is busy: their times tell little at this speed.
# What they must do is keep step with the alarm's schedule, which the clock
# window's title shows (the time of the next alarm): each change of it comes
# after the pop-up of the alarm that was due, so two changes with no pop-up
# between them are a missed firing, and two pop-ups with no change between
# them a doubled one. popup_watch logs pop-ups and title changes in the
# order in which the X server saw them.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
popup_watch=$2
rate=1000
# Faked seconds the pop-up stays: 0.4 real seconds at this speed, so that
# the window manager, busy as it may be on a loaded machine, takes it on
# before it closes: one closed before that never reaches the screen, and
# tells nothing about the program.
dismiss=$(( rate * 2 / 5 ))
# What the resident and anonymous memory may grow from the second faked
# hour to the end of the day: the caches of fonts and windows are filled by
# then. Some 170 pop-ups come in between (one every 60 + DISMISS faked
# seconds), so a leak of 12 kB or more at each shows; a pop-up window left
# behind, with its widgets and picture, is far more than that.
allowance_kb=2048
desk_start_x
desk_faketime_library >/dev/null || desk_skip "libfaketime is not installed"

{
    echo '[Settings]'
    # The title shows the next alarm's time; the window counts down to it,
    # as it does by default, which makes the ticks follow the next alarm's
    # own fraction of a second rather than whole seconds
    # (ALLDAY_WINDOW_CAPTION=1 ticks on whole seconds instead).
    echo 'ApplicationCaption=2'
    echo "WindowCaption=${ALLDAY_WINDOW_CAPTION:-3}"
    echo 'AlarmCount=1'
    echo '[Alarm.1]'
    echo 'StartHour=0'
    echo 'StartMinute=0'
    echo 'EndHour=23'
    echo 'EndMinute=59'
    echo 'Repeating=1'
    echo 'Interval=1'
    echo 'Message=Look out of the window'
    echo 'Picture=Alarm.bmp'
    echo 'AutoDismiss=1'
    echo "Dismiss=$dismiss"
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
} | desk_write_config

# From 21:30 the day before (a start slowed down by a busy machine takes
# faked minutes: 9 real seconds pass before midnight) until the alarm's
# window closes the next day: midnight and a whole day's window.
desk_faketime '2024-03-04 21:30:00' "x$rate"
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}[ap]m$' 30) \
    || desk_fail "no clock window showing the time of the next alarm"
"$popup_watch" "$DESK_APP_PID" "$main" 'Restiq Alarm' >"$DESK_ARTIFACTS/popups.log" 2>&1 &
desk_track $!
desk_wait_until "$DESK_TIMEOUT" grep -q '^watching' "$DESK_ARTIFACTS/popups.log" || desk_fail "the watcher did not start"

# faked_at SECONDS_AFTER_START: waits for the real moment at which the faked
# clock is that many seconds past its start.
faked_at()
{
    desk_wait_faked "$1"
    desk_running "$DESK_APP_PID" || desk_fail "the program has ended at faked second $1"
}

# memory: "RSS PSS ANONYMOUS" in kB. PSS shares the libraries' pages out
# among every process that maps them, and which of them count as private
# depends on the others too: both change as other programs come and go. The
# program's anonymous pages (its heap and stacks) are its own, and what a
# leak adds to.
memory()
{
    awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Anonymous:/ { a = $2 } END { print r, p, a }' \
        "/proc/$DESK_APP_PID/smaps_rollup"
}

faked_at $(( (150 + 2 * 60) * 60 ))    # 2:00
read -r rss_early pss_early anonymous_early < <(memory)
desk_log "at 2:00 faked: RSS $rss_early kB, PSS $pss_early kB, anonymous $anonymous_early kB; $(grep -c '^shown' "$DESK_ARTIFACTS/popups.log") pop-ups so far"
desk_log "the clock window at 2:00 faked: $(desk_screenshot clock-at-2am)"
faked_at $(( (150 + 23 * 60 + 59) * 60 + 30 ))    # 23:59:30
read -r rss_late pss_late anonymous_late < <(memory)
hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$DESK_APP_PID/status")
desk_log "at 23:59:30 faked: RSS $rss_late kB, PSS $pss_late kB, anonymous $anonymous_late kB, peak $hwm kB"
desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"

# A sanitized build keeps freed memory aside for a while: its growth says
# nothing of the program's (its leak check at the end does).
if [[ "${RESTIQ_SANITIZED:-0}" != 1 ]]; then
    (( rss_late - rss_early <= allowance_kb )) \
        || desk_fail "resident memory grew by $(( rss_late - rss_early )) kB from 2:00 to 23:59 (allowed: $allowance_kb kB)"
    (( anonymous_late - anonymous_early <= allowance_kb )) \
        || desk_fail "anonymous memory grew by $(( anonymous_late - anonymous_early )) kB from 2:00 to 23:59 (allowed: $allowance_kb kB)"
fi

# Each pop-up closes before the next one shows (the last may still be open
# when the program is ended); between two pop-ups the next alarm's time
# changes once; the day goes on past midnight.
awk '
    function fail(message) { print message; failed = 1; exit 1 }
    $1 == "title" {
        if (count > 0 && ++changes > 1) fail("the next alarm changed twice after the pop-up of " due ", with no pop-up between (missed)")
        next
    }
    $1 == "shown" {
        if (open) fail("a pop-up was shown (" $3 ") while the one before (" due ") was still open")
        if (count > 0 && changes == 0) fail("a second pop-up for the alarm of " due " (doubled)")
        ++count; open = 1; changes = 0; due = $3
        if (count == 1) first = $3
        if ($3 ~ /^11:[0-5][0-9]pm$/ && !midnight) evening = 1
        if ($3 ~ /^12:0[0-9]am$/ && evening) midnight = 1
        next
    }
    $1 == "hidden" {
        if (open && changes > 0) fail("the next alarm changed while the pop-up of " due " was open")
        open = 0
        next
    }
    END {
        if (failed) exit 1
        if (!midnight) fail("no pop-ups from before midnight to just after it")
        printf "%d pop-ups from %s to %s, each closed before the next, one for each time the next alarm was due\n", count, first, due
    }' "$DESK_ARTIFACTS/popups.log" >"$DESK_TMP/verdict" || desk_fail "$(cat "$DESK_TMP/verdict")"
desk_log "$(cat "$DESK_TMP/verdict")"

# The alarm's window from midnight to its end at one pop-up about every
# 60 + DISMISS faked seconds: some load on the machine makes them later.
day=$(awk '$1 == "shown" && $3 ~ /^12:0[0-9]am$/ { day = 1 } day && $1 == "shown" { ++n } END { print n + 0 }' "$DESK_ARTIFACTS/popups.log")
(( day >= 24 * 3600 / (2 * (60 + dismiss)) )) || desk_fail "only $day pop-ups from midnight to the end of the day"

desk_pass
