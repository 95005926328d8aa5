#!/usr/bin/env bash
# Measures the real program against a bare Qt 6 Widgets clock on a virtual
# desktop (Xvfb and IceWM, as the desktop tests use), one program at a time,
# and prints figures, ratios and the goals beside them. Never a pass or fail.
#
#   bench/run.sh           the full run: 3 rounds of 20 s + 60 s idle per
#                          program, then 10, 1,000 and 10,000 alarms (about 15 min)
#   bench/run.sh --quick   1 round, shorter waits: for trying it (about 3 min)
#
# Builds what it needs into build/ (or $BUILD_DIR). Every figure is taken
# from outside the programs: windows through the X server, memory from
# /proc/PID/smaps_rollup and status, processor time from the threads'
# schedstat (ns), context switches from the threads' status.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

quick=0
[[ "${1:-}" == --quick ]] && quick=1
if ((quick)); then
    rounds=1 settle=5 idle=10 alarm_rounds=1 alarm_idle=5 window_rounds=5
else
    rounds=3 settle=20 idle=60 alarm_rounds=2 alarm_idle=20 window_rounds=15
fi

bash "$root/scripts/install-deps.sh" || exit 1
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
cmake --build "$build" --parallel "$(nproc)" \
    --target restiq-alarm bench_reference_clock bench_window_timer >/dev/null || exit 1
program=$build/app/restiq-alarm
reference=$build/bench/bench_reference_clock
timer=$build/bench/bench_window_timer

DESK_TEST_NAME=bench
DESK_TIMEOUT=60
# shellcheck source=../tests/virtual_desktop/lib.sh
source "$root/tests/virtual_desktop/lib.sh"
desk_init "$program"
desk_start_x

# --- measuring one process from outside -----------------------------------

# Processor time of every thread, in ns; context switches of every thread.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s + 0 }'; }
# Resident and proportional memory, and the resident peak, in KiB.
rss_kib() { awk '/^Rss:/ { print $2 }' /proc/"$1"/smaps_rollup; }
pss_kib() { awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup; }
peak_kib() { awk '/^VmHWM:/ { print $2 }' /proc/"$1"/status; }

timer_line() { awk -v k="$1" '$1 == k { $1 = ""; print substr($0, 2); exit }' "$DESK_TMP/timer.out"; }
has_timer_line() { [[ -n "$(timer_line "$1")" ]]; }

# start PROGRAM: starts it under the window timer; sets PID and WINDOW_MS.
start()
{
    : >"$DESK_TMP/timer.out"
    "$timer" run "$@" >"$DESK_TMP/timer.out" 2>>"$DESK_TMP/app.log" &
    TIMER_PID=$!
    desk_track "$TIMER_PID"
    desk_wait_until 10 has_timer_line pid || desk_fail "$1 did not start"
    PID=$(timer_line pid)
    desk_track "$PID"
    desk_wait_until 60 has_timer_line window || desk_fail "$1 showed no window within 60 s"
    WINDOW_MS=$(timer_line window)
}

# stop: asks the program to end as the session does (SIGTERM; the program
# saves its settings) and sets EXIT_MS, the time until it has ended.
stop()
{
    local asked; asked=$(date +%s%N)
    kill -TERM "$PID"
    desk_wait_until 60 has_timer_line exit || desk_fail "program $PID did not end within 60 s"
    EXIT_MS=$(awk -v a="$asked" -v e="$(timer_line exit | cut -d' ' -f1)" 'BEGIN { printf "%.1f", (e - a) / 1e6 }')
    wait "$TIMER_PID" 2>/dev/null
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
calc() { awk "BEGIN { printf \"%.${2:-1}f\", $1 }"; }

# --- the settings file -------------------------------------------------------

picture_folder=$DESK_TMP/pictures
mkdir -p "$picture_folder"
# A picture of its own for every alarm, and one they may all share: the
# default picture's size, as a PNG of a few kilobytes. Copies, not hard links:
# the program knows a file by its device and inode, and would take ten
# thousand links to one file for the one picture they are. Decoded, ten
# thousand of them would take about 1 GB; the program decodes a picture when
# it is first shown, so neither the start nor the memory may grow with them.
convert "$root/data/Alarm.bmp" "$picture_folder/shared.png" || desk_fail "ImageMagick cannot convert the default picture"
perl -e 'open my $in, "<:raw", "$ARGV[0]/shared.png" or die $!; local $/; my $png = <$in>;
         for (1 .. 10000) { open my $out, ">:raw", "$ARGV[0]/own-$_.png" or die $!; print $out $png; close $out or die $! }' \
    "$picture_folder" || desk_fail "cannot make the pictures"

# settings_file COUNT own|shared: every alarm a repeating one, every 15
# minutes in an hour of the day that is hours away, so none fires while it
# is measured (and were one to, it would neither sound nor show).
settings_file()
{
    local count=$1 pictures=$2 hour
    hour=$(( ($(date -u +%H | sed 's/^0//') + 3) % 22 ))
    awk -v n="$count" -v hour="$hour" -v folder="$picture_folder" -v pictures="$pictures" 'BEGIN {
        print "[Settings]"; print "AlarmCount=" n
        for (i = 1; i <= n; i++) print "Alarm" i "On=1"
        for (i = 1; i <= n; i++) {
            print "[Alarm." i "]"
            print "StartHour=" hour; print "StartMinute=" (i % 15); print "EndHour=" (hour + 1); print "EndMinute=0"
            print "Repeating=1"; print "Interval=15"
            print "Message=Time to stretch, number " i; print "Dismiss=120"
            print "Picture=" folder "/" (pictures == "own" ? "own-" i ".png" : "shared.png")
            print "AutoDismiss=0"
            print "OnMonday=1"; print "OnTuesday=1"; print "OnWednesday=1"; print "OnThursday=1"
            print "OnFriday=1"; print "OnSaturday=1"; print "OnSunday=1"
            print "PlaySound=0"; print "ShowDialog=0"; print "SoundFile="
        }
    }' >"$(desk_config_file)"
}

# --- idle: the program against the reference ----------------------------------

echo "Restiq Alarm against a bare Qt 6 Widgets clock (bench/reference_clock.cpp)"
echo "on Xvfb + IceWM, one program at a time; medians of $rounds round(s), the first"
echo "window's of $((rounds + window_rounds)) starts."
echo "Machine: $(nproc) processor(s), $(uname -r); Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?')"
echo

declare -A fig
idle_round()
{
    local name=$1; shift
    start "$@"
    fig[$name.window]+=" $WINDOW_MS"
    # The memory is read $settle s after the start, not after the window.
    sleep "$(awk -v s="$settle" -v w="$WINDOW_MS" 'BEGIN { d = s - w / 1000; printf "%.3f", (d > 0 ? d : 0) }')"
    fig[$name.rss]+=" $(rss_kib "$PID")"
    fig[$name.pss]+=" $(pss_kib "$PID")"
    local cpu0 sw0 cpu1 sw1
    cpu0=$(cpu_ns "$PID") sw0=$(switches "$PID")
    sleep "$idle"
    cpu1=$(cpu_ns "$PID") sw1=$(switches "$PID")
    fig[$name.cpu]+=" $(calc "($cpu1 - $cpu0) / 1e6")"
    fig[$name.switches]+=" $(calc "($sw1 - $sw0) / $idle" 2)"
    stop
    fig[$name.exit]+=" $EXIT_MS"
}

# One start of each, not counted, so that neither pays alone for loading
# the libraries, fonts and caches from the disk.
desk_log "warming up"
settings_file 1 shared
for warm in "$program" "$reference"; do
    start "$warm"
    stop
done

# The first window also from short starts, the two programs taking turns: one
# start varies by tens of ms on a busy machine, and a few long rounds give too
# few of them for a median to mean much.
for ((round = 1; round <= window_rounds; round++)); do
    desk_log "start round $round of $window_rounds"
    settings_file 1 shared
    for name in program reference; do
        if [[ $name == program ]]; then start "$program"; else start "$reference"; fi
        fig[$name.window]+=" $WINDOW_MS"
        stop
    done
done

for ((round = 1; round <= rounds; round++)); do
    desk_log "idle round $round of $rounds"
    settings_file 1 shared
    idle_round program "$program"
    idle_round reference "$reference"
done

declare -A med
for key in "${!fig[@]}"; do
    # shellcheck disable=SC2086
    med[$key]=$(median ${fig[$key]})
done

row()
{
    local label=$1 key=$2 scale=$3 goal=$4
    local p r
    p=$(calc "${med[program.$key]} / $scale" 1) r=$(calc "${med[reference.$key]} / $scale" 1)
    printf '%-32s %12s %12s %8s   %s\n' "$label" "$p" "$r" "$(ratio "$p" "$r")" "$goal"
}
printf '%-32s %12s %12s %8s   %s\n' "idle" "restiq-alarm" "reference" "ratio" "goal"
row "first window shown (ms)" window 1 "ratio <= 1.10"
row "RSS ${settle} s after start (MiB)" rss 1024 "ratio <= 1.15"
row "PSS ${settle} s after start (MiB)" pss 1024 ""
row "CPU over ${idle} s idle (ms)" cpu 1 "ratio <= 1.10"
row "context switches per s, idle" switches 1 ""
row "exit after SIGTERM (ms)" exit 1 ""
echo "  (first window, every start in ms: ${fig[program.window]# } | ${fig[reference.window]# })"
echo

# --- many alarms -------------------------------------------------------------

# The reference's figures the alarm figures are set against.
ref_window=${med[reference.window]}
ref_rss=${med[reference.rss]}
ref_tick=$(calc "${med[reference.cpu]} / $idle" 3)

declare -A many
alarm_round()
{
    local count=$1 pictures=$2 key="$1.$2"
    settings_file "$count" "$pictures"
    start "$program"
    many[$key.start]+=" $WINDOW_MS"
    sleep 3
    many[$key.peak]+=" $(peak_kib "$PID")"
    local cpu0 cpu1
    cpu0=$(cpu_ns "$PID")
    sleep "$alarm_idle"
    cpu1=$(cpu_ns "$PID")
    # One tick a second: the processor time of a second is one tick's cost
    # (and the repaint and X traffic it causes).
    many[$key.tick]+=" $(calc "($cpu1 - $cpu0) / 1e6 / $alarm_idle" 3)"
    many[$key.settled]+=" $(rss_kib "$PID")"

    local main clicked dialog
    main=$(desk_windows "$PID" | head -n 1)
    # Setup, the speed button under the indicator; timed from just before
    # the click (xdotool's own start, a few ms, included) to the dialog shown.
    clicked=$(date +%s%N)
    desk_click "$main" 17 41
    dialog=$("$timer" wait "$PID" '^Restiq Alarm Preferences$' "$clicked" 60) || dialog=""
    many[$key.dialog]+=" ${dialog:-nan}"
    if [[ -n "$dialog" ]]; then
        local prefs; prefs=$(desk_find_window "$PID" '^Restiq Alarm Preferences$')
        desk_key "$prefs" Escape
        desk_wait_window_gone "$PID" '^Restiq Alarm Preferences$' 30 || desk_log "the dialog did not close"
    fi
    many[$key.after_dialog]+=" $(rss_kib "$PID")"
    stop
    many[$key.exit]+=" $EXIT_MS"
    local saved; saved=$(desk_ini_value Settings AlarmCount) || saved="?"
    [[ "$saved" == "$count" ]] || desk_log "after the exit the file holds AlarmCount=$saved, not $count"
}

counts=(10 1000 10000)
for pictures in shared own; do
    for count in "${counts[@]}"; do
        for ((round = 1; round <= alarm_rounds; round++)); do
            desk_log "$count alarms, $pictures picture(s), round $round of $alarm_rounds"
            alarm_round "$count" "$pictures"
        done
    done
done
for key in "${!many[@]}"; do
    # shellcheck disable=SC2086
    many[$key]=$(median ${many[$key]})
done
# A second's processor time holds what any Qt window pays to show a new
# value each second (the repaint, the title, the X traffic): the reference's
# second. What the program's tick costs beyond that is its own work.
for key in "${!many[@]}"; do
    [[ "$key" == *.tick ]] && many[${key%.tick}.tick_own]=$(calc "${many[$key]} - $ref_tick" 3)
done

echo "Many alarms (medians of $alarm_rounds round(s)): each alarm a repeating one."
echo "'shared': every alarm names one picture file; 'own': every alarm a picture file of its own."
echo "Ratios are to the reference: start to its first window (${ref_window} ms), memory to its"
echo "RSS ($(calc "$ref_rss / 1024") MiB), a tick to its processor time per second (${ref_tick} ms)."
echo
printf '%-26s' "figure"
for pictures in shared own; do for count in "${counts[@]}"; do printf '%15s' "$count $pictures"; done; done
printf '%13s  %s\n' "1k->10k" "goal at 10,000"

many_row()
{
    local label=$1 field=$2 scale=$3 reference_value=$4 goal=$5
    local pictures count value
    printf '%-26s' "$label"
    for pictures in shared own; do
        for count in "${counts[@]}"; do
            value=$(calc "${many[$count.$pictures.$field]} / $scale" 1)
            if [[ -n "$reference_value" ]]; then
                printf '%15s' "$value ($(ratio "$value" "$(calc "$reference_value / $scale" 3)"))"
            else
                printf '%15s' "$value"
            fi
        done
    done
    printf '%13s  %s\n' "x$(ratio "${many[10000.shared.$field]}" "${many[1000.shared.$field]}")" "$goal"
}
many_row "start-up (ms)" start 1 "$ref_window" "< 1000 ms"
many_row "peak RSS (MiB)" peak 1024 "$ref_rss" ""
many_row "settled RSS (MiB)" settled 1024 "$ref_rss" ""
many_row "one tick (ms CPU)" tick 1 "$ref_tick" ""
many_row "  beyond the reference's" tick_own 1 "" "< 1 ms"
many_row "dialog open (ms)" dialog 1 "" "< 500 ms"
many_row "RSS after dialog (MiB)" after_dialog 1024 "$ref_rss" ""
many_row "exit with save (ms)" exit 1 "" ""
echo

# Memory the alarms add: above the 10-alarm start, per alarm.
grow()
{
    local pictures=$1 field=$2
    local base=${many[10.$pictures.$field]} k1=${many[1000.$pictures.$field]} k10=${many[10000.$pictures.$field]}
    printf '  %-7s %-8s: %8s KiB per alarm at 1,000, %8s at 10,000; added memory 1k->10k x%s\n' \
        "$pictures" "$field" "$(calc "($k1 - $base) / 990" 2)" "$(calc "($k10 - $base) / 9990" 2)" \
        "$(ratio "$(calc "$k10 - $base" 0)" "$(calc "$k1 - $base" 0)")"
}
echo "Memory the alarms add over the 10-alarm start (goal: added memory grows no faster than"
echo "the alarms, x10 or less from 1,000 to 10,000; 'shared' no more than 'own' minus its pictures):"
for pictures in shared own; do
    grow "$pictures" peak
    grow "$pictures" settled
done
echo "  'own' minus 'shared', settled at 10,000 alarms:" \
    "$(calc "(${many[10000.own.settled]} - ${many[10000.shared.settled]}) / 1024") MiB," \
    "$(calc "(${many[10000.own.settled]} - ${many[10000.shared.settled]}) / 9999" 2) KiB a picture file" \
    "(its path kept for the first showing; no picture is decoded before it is shown)"
