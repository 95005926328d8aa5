# Harness for testing the real program on a virtual desktop.
#
# A test script sources this file and then calls the desk_* functions:
#
#   source "$(dirname "$0")/lib.sh"
#   desk_init "$1"                 # the program under test (restiq-alarm)
#   desk_start_x
#   desk_start_app
#   w=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$') || desk_fail "no window"
#   desk_close "$w"
#   desk_wait_exit "$DESK_APP_PID" || desk_fail "still running"
#   desk_pass
#
# Every test gets its own temporary HOME, configuration, runtime and working
# folders, its own X display and (if asked) its own sound server, so tests can
# run side by side. Every process started here is stopped by its PID when the
# script ends, however it ends. Waits poll a condition every 0.1 s up to a
# deadline; nothing sleeps blindly.

set -uo pipefail

DESK_TIMEOUT=${DESK_TIMEOUT:-15}   # seconds, default deadline of every wait
DESK_PIDS=()                       # everything started, stopped in reverse order
DESK_TMP=""
DESK_PROGRAM=""
DESK_APP_PID=""
DESK_EXIT_CODE=""
DESK_FAKETIME=""
DESK_FAKETIME_RATE=1
DESK_APP_STARTED=0                 # real time (ns) just before the last desk_start_app
DESK_SINK=""
DESK_RECORD_PID=""
DESK_SANITIZER_DIR=""
DESK_TEST_NAME=${DESK_TEST_NAME:-$(basename "${BASH_SOURCE[1]:-$0}" .sh)}

desk_log() { printf '[%s] %s\n' "$DESK_TEST_NAME" "$*" >&2; }

# desk_fail MESSAGE: reports the failure with a screenshot and the program's
# output, and ends the test with status 1.
desk_fail()
{
    desk_log "FAIL: $*"
    if [[ -n "${DISPLAY:-}" && -n "$DESK_TMP" ]]; then
        desk_screenshot failure >/dev/null 2>&1 && desk_log "screenshot: $DESK_ARTIFACTS/failure.png"
    fi
    if [[ -n "$DESK_TMP" && -s "$DESK_TMP/app.log" ]]; then
        desk_log "program output:"
        sed 's/^/    /' "$DESK_TMP/app.log" >&2
    fi
    exit 1
}

# desk_sanitizer_reports: in a sanitized build, shows every report the
# sanitizers made for a process of this test and returns 1; returns 0 when
# there is none. AddressSanitizer's and LeakSanitizer's reports go to files
# (each also kept in $DESK_ARTIFACTS) rather than to the processes' output,
# so that no test that reads or discards an output can hide one.
desk_sanitizer_reports()
{
    [[ -n "$DESK_SANITIZER_DIR" && -d "$DESK_SANITIZER_DIR" ]] || return 0
    local report found=0
    for report in "$DESK_SANITIZER_DIR"/report.*; do
        [[ -s "$report" ]] || continue
        found=1
        desk_log "sanitizer report ${report##*/}:"
        sed 's/^/    /' "$report" >&2
        cp "$report" "$DESK_ARTIFACTS/sanitizer-${report##*/}" 2>/dev/null
    done
    # g++'s UndefinedBehaviorSanitizer always writes to standard error (and
    # ends the process, which its test sees): the program's output is read.
    if [[ -s "$DESK_TMP/app.log" ]] \
        && grep -qE '^==[0-9]+==ERROR: |: runtime error: ' "$DESK_TMP/app.log"; then
        found=1
        desk_log "sanitizer report in the program's output:"
        sed 's/^/    /' "$DESK_TMP/app.log" >&2
    fi
    return "$found"
}

# desk_skip MESSAGE: ends the test as skipped (CTest's SKIP_RETURN_CODE 77).
desk_skip() { desk_log "SKIP: $*"; exit 77; }

desk_pass() { desk_log "PASS"; exit 0; }

# desk_wait_until TIMEOUT COMMAND...: runs COMMAND every 0.1 s until it
# succeeds (status 0) or TIMEOUT seconds have passed (status 1).
desk_wait_until()
{
    local timeout=$1; shift
    local deadline=$(( $(date +%s%N) + ${timeout%.*} * 1000000000 ))
    while true; do
        "$@" && return 0
        (( $(date +%s%N) >= deadline )) && return 1
        sleep 0.1
    done
}

# desk_track PID: stops PID with the others when the script ends.
desk_track() { DESK_PIDS+=("$1"); }

desk_stop_pid()
{
    local pid=$1 signal=${2:-TERM}
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    kill "-$signal" "$pid" 2>/dev/null
    if ! desk_wait_until 5 desk_not_running "$pid"; then
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    return 0
}

desk_not_running() { ! kill -0 "$1" 2>/dev/null; }
desk_running() { kill -0 "$1" 2>/dev/null; }

desk_cleanup()
{
    local status=$?
    trap - EXIT INT TERM
    local i
    for (( i=${#DESK_PIDS[@]}-1; i>=0; i-- )); do
        desk_stop_pid "${DESK_PIDS[$i]}"
    done
    # Checked after every process has ended: a leak is reported at the exit.
    if ! desk_sanitizer_reports; then
        desk_log "FAIL: a sanitizer found a fault"
        status=1
    fi
    [[ -n "$DESK_TMP" && -d "$DESK_TMP" ]] && rm -rf "$DESK_TMP"
    exit "$status"
}

# desk_init PROGRAM: prepares the test's private world. Exports HOME,
# XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR (mode 700),
# a working folder (the current folder from now on, also $DESK_WORKDIR),
# DBUS_SESSION_BUS_ADDRESS pointing nowhere (no session bus is started),
# TZ=UTC unless DESK_TZ says otherwise, the C.UTF-8 locale, and PULSE_SERVER
# pointing nowhere until desk_start_sound. Screenshots go to $DESK_ARTIFACTS
# (default: a folder in the temporary folder, removed at the end).
desk_init()
{
    DESK_PROGRAM=${1:-}
    [[ -n "$DESK_PROGRAM" && -e "$DESK_PROGRAM" ]] && DESK_PROGRAM=$(realpath "$DESK_PROGRAM")
    DESK_TMP=$(mktemp -d "${TMPDIR:-/tmp}/restiq-desktop.XXXXXX") || exit 1
    trap desk_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    export HOME=$DESK_TMP/home
    export XDG_CONFIG_HOME=$HOME/.config
    export XDG_DATA_HOME=$HOME/.local/share
    export XDG_CACHE_HOME=$HOME/.cache
    export XDG_RUNTIME_DIR=$DESK_TMP/runtime
    DESK_WORKDIR=$DESK_TMP/work
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$DESK_WORKDIR"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    DESK_ARTIFACTS=${DESK_ARTIFACTS:-$DESK_TMP/artifacts}
    mkdir -p "$DESK_ARTIFACTS"
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    export NO_AT_BRIDGE=1
    export TZ=${DESK_TZ:-UTC}
    export LC_ALL=C.UTF-8 LANG=C.UTF-8
    # The program takes its language from LANGUAGE before the locale: a
    # developer's own would turn its titles into another language.
    unset LANGUAGE
    export PULSE_SERVER=unix:$DESK_TMP/no-sound-server
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY DISPLAY SESSION_MANAGER
    # A sanitized build (RESTIQ_SANITIZED=1, set by CTest): every sanitized
    # process of the test writes its reports into a folder of the test's own,
    # report.<pid>, which the end of the test checks.
    if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then
        DESK_SANITIZER_DIR=$DESK_TMP/sanitizer
        mkdir -p "$DESK_SANITIZER_DIR"
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$DESK_SANITIZER_DIR/report"
    fi
    cd "$DESK_WORKDIR" || exit 1
    if [[ -n "$DESK_PROGRAM" && ! -x "$DESK_PROGRAM" ]]; then
        desk_fail "program not found: $DESK_PROGRAM"
    fi
}

desk_x_answers() { xdpyinfo >/dev/null 2>&1; }
desk_wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# desk_start_x [WIDTHxHEIGHT]: starts Xvfb on a display number of its own and
# the IceWM window manager with its taskbar and tray; exports DISPLAY.
#
# The server must not reset when its last client leaves (-noreset): the check
# that it answers is such a client, and the window manager, connecting during
# the reset, would be refused. The number is picked at random from a high
# range, so that tests running side by side never wait on one another's locks;
# should a desktop still not come up, it is started again on another number.
# DESK_DISPLAY_FIRST and DESK_DISPLAY_COUNT narrow the range (100 and 800),
# for developers who share a machine and each keep to numbers of their own.
desk_start_x()
{
    desk_start_display "${1:-1280x1024}" desk_start_icewm
}

desk_start_icewm()
{
    icewm >"$DESK_TMP/icewm.log" 2>&1 &
    desk_track $!
    desk_wait_until "$DESK_TIMEOUT" desk_wm_runs && return 0
    desk_log "icewm did not start on $DISPLAY: $(head -c 300 "$DESK_TMP/icewm.log")"
    desk_stop_pid "$!"
    return 1
}

# desk_start_display SIZE DESKTOP: starts Xvfb as desk_start_x does, then the
# function DESKTOP (the window manager and what goes with it; status 0 once
# it runs).
desk_start_display()
{
    local size=$1 start_desktop=$2
    local attempt display xvfb
    # DESK_DISPLAY_FIRST and DESK_DISPLAY_COUNT keep the displays within a
    # range of their own, where several people test on one machine.
    for attempt in 1 2 3 4 5; do
        display=$(( ${DESK_DISPLAY_FIRST:-100} + RANDOM % ${DESK_DISPLAY_COUNT:-800} ))
        [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]] && continue
        Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp -noreset >"$DESK_TMP/xvfb.log" 2>&1 &
        xvfb=$!
        desk_track "$xvfb"
        export DISPLAY=:$display
        if desk_wait_until "$DESK_TIMEOUT" desk_x_answers && desk_running "$xvfb"; then
            if "$start_desktop"; then
                desk_log "desktop on $DISPLAY"
                return 0
            fi
        else
            desk_log "Xvfb did not start on $DISPLAY (attempt $attempt): $(head -c 300 "$DESK_TMP/xvfb.log")"
        fi
        desk_stop_pid "$xvfb"
    done
    desk_fail "no virtual desktop could be started"
}

# desk_start_xfce [WIDTHxHEIGHT]: an XFCE desktop: Xvfb, a session bus of the
# test's own where a user session keeps it ($XDG_RUNTIME_DIR/bus, exported as
# DBUS_SESSION_BUS_ADDRESS), the xfwm4 window manager and an xfce4-panel at
# the bottom with a task list and the status tray, a StatusNotifierItem host
# (its watcher, org.kde.StatusNotifierWatcher, on the bus; the panel's PID in
# DESK_XFCE_PANEL_PID). Skips the test where XFCE is not installed.
desk_start_xfce()
{
    command -v xfwm4 >/dev/null && command -v xfce4-panel >/dev/null \
        || desk_skip "xfwm4 and xfce4-panel are not installed"
    local panel_config=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$panel_config"
    # Without a panel file the panel asks its first-start question and waits.
    cat >"$panel_config/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
XML
    desk_start_display "${1:-1280x1024}" desk_start_xfce_session
}

desk_sni_watcher_runs()
{
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher >/dev/null 2>&1
}

desk_start_xfce_session()
{
    [[ -n "${DESK_XFCE_BUS:-}" ]] || { desk_start_session_bus "$XDG_RUNTIME_DIR/bus"; DESK_XFCE_BUS=1; }
    xfwm4 --replace >"$DESK_TMP/xfwm4.log" 2>&1 &
    desk_track $!
    if ! desk_wait_until "$DESK_TIMEOUT" desk_wm_runs; then
        desk_log "xfwm4 did not start on $DISPLAY: $(head -c 300 "$DESK_TMP/xfwm4.log")"
        return 1
    fi
    xfce4-panel --disable-wm-check >"$DESK_TMP/xfce4-panel.log" 2>&1 &
    DESK_XFCE_PANEL_PID=$!
    desk_track $!
    if ! desk_wait_until "$DESK_TIMEOUT" desk_sni_watcher_runs; then
        desk_log "xfce4-panel's status tray did not start: $(head -c 300 "$DESK_TMP/xfce4-panel.log")"
        return 1
    fi
    return 0
}

# desk_sni_items: the StatusNotifierItems registered with the tray's watcher,
# one a line ("service/path" or a bus name, as each item registered).
desk_sni_items()
{
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | awk -F'"' '/string "/ { print $2 }'
}

desk_has_sni_item() { [[ -n "$(desk_sni_items)" ]]; }
desk_has_no_sni_item() { ! desk_has_sni_item; }

# desk_sni_call ITEM METHOD [ARGS...]: calls a method of the item's
# org.kde.StatusNotifierItem interface (Activate int32:0 int32:0 is a click)
# and prints the reply.
desk_sni_call()
{
    local item=$1 method=$2; shift 2
    local service=${item%%/*} path=/StatusNotifierItem
    [[ "$item" == */* ]] && path=/${item#*/}
    dbus-send --session --print-reply --dest="$service" "$path" "org.kde.StatusNotifierItem.$method" "$@"
}

# desk_sni_property ITEM NAME: prints the reply to reading one of the item's
# properties.
desk_sni_property()
{
    local item=$1
    local service=${item%%/*} path=/StatusNotifierItem
    [[ "$item" == */* ]] && path=/${item#*/}
    dbus-send --session --print-reply --dest="$service" "$path" org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierItem "string:$2"
}

# desk_cpu_ticks PID: the processor time the process has used so far, in
# clock ticks (user and system, all threads: /proc/PID/stat).
desk_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# desk_start_weston [--xwayland]: a Wayland compositor of the test's own,
# weston on its headless backend (no screen; it runs as root), with an X
# server for X11 programs (XWayland) when asked. Exports WAYLAND_DISPLAY and
# XDG_SESSION_TYPE=wayland, DISPLAY only with XWayland, and lets Qt choose
# its window system (QT_QPA_PLATFORM unset), as on a user's Wayland session.
# Skips the test where weston (or XWayland) is not installed.
desk_start_weston()
{
    command -v weston >/dev/null || desk_skip "weston is not installed"
    local -a options=()
    if [[ "${1:-}" == --xwayland ]]; then
        command -v Xwayland >/dev/null || desk_skip "Xwayland is not installed"
        options=(--xwayland)
    fi
    local socket=restiq-wayland-$$
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 "${options[@]}" \
        >"$DESK_TMP/weston.log" 2>&1 &
    desk_track $!
    desk_wait_until "$DESK_TIMEOUT" test -S "$XDG_RUNTIME_DIR/$socket" \
        || desk_fail "weston did not start: $(head -c 300 "$DESK_TMP/weston.log")"
    export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland
    unset QT_QPA_PLATFORM DISPLAY
    if [[ -n "${options[*]}" ]]; then
        desk_wait_until "$DESK_TIMEOUT" grep -q 'xserver listening on display' "$DESK_TMP/weston.log" \
            || desk_fail "weston started no X server: $(head -c 300 "$DESK_TMP/weston.log")"
        DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$DESK_TMP/weston.log" | head -n 1)
        export DISPLAY
    fi
    desk_log "weston on $WAYLAND_DISPLAY${DISPLAY:+, XWayland on $DISPLAY}"
}

desk_sound_server_answers() { pactl info >/dev/null 2>&1; }

# desk_start_sound: starts a PulseAudio server of the test's own (in
# XDG_RUNTIME_DIR) whose default sink, $DESK_SINK, is a null sink: whatever is
# played there can be recorded from "$DESK_SINK.monitor".
desk_start_sound()
{
    unset PULSE_SERVER
    DESK_SINK=restiq_null
    pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n \
        --load="module-null-sink sink_name=$DESK_SINK" \
        --load=module-native-protocol-unix >"$DESK_TMP/pulseaudio.log" 2>&1 &
    desk_track $!
    desk_wait_until "$DESK_TIMEOUT" desk_sound_server_answers || desk_fail "pulseaudio did not start"
    pactl set-default-sink "$DESK_SINK" || desk_fail "cannot choose the null sink"
    export DESK_SINK
}

desk_session_bus_answers() { [[ -s "$DESK_TMP/session-bus.address" ]]; }

# desk_start_session_bus [SOCKET]: starts a D-Bus session bus of the test's
# own (listening on the socket file SOCKET when given, such as
# $XDG_RUNTIME_DIR/bus, where a user session keeps its bus) and exports
# DBUS_SESSION_BUS_ADDRESS for everything started after it (without it, the
# programs see no session bus).
desk_start_session_bus()
{
    local -a listen=()
    [[ -n "${1:-}" ]] && listen=(--address="unix:path=$1")
    dbus-daemon --session --nofork --print-address=1 "${listen[@]}" \
        >"$DESK_TMP/session-bus.address" 2>"$DESK_TMP/session-bus.log" &
    desk_track $!
    desk_wait_until "$DESK_TIMEOUT" desk_session_bus_answers || desk_fail "dbus-daemon did not start"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$DESK_TMP/session-bus.address")
    export DBUS_SESSION_BUS_ADDRESS
}

# desk_start_notification_server PROGRAM: a desktop notification server of
# the test's own (tests/virtual_desktop/notification_server.cpp) on the session bus
# that desk_start_session_bus started, and dbus-monitor beside it. What the
# server takes is logged one call a line in $DESK_NOTIFICATIONS; everything
# said on the bus about notifications in $DESK_TMP/notifications-monitor.log.
# desk_notification_action ID KEY has the server report a click on the
# notice's action KEY.
desk_start_notification_server()
{
    DESK_NOTIFICATIONS=$DESK_TMP/notifications.log
    dbus-monitor --session "interface='org.freedesktop.Notifications'" \
        >"$DESK_TMP/notifications-monitor.log" 2>&1 &
    desk_track $!
    mkfifo "$DESK_TMP/notifications.in"
    "$1" <"$DESK_TMP/notifications.in" >"$DESK_NOTIFICATIONS" 2>&1 &
    desk_track $!
    exec {DESK_NOTIFICATIONS_INPUT}>"$DESK_TMP/notifications.in"
    desk_wait_until "$DESK_TIMEOUT" grep -q '^ready' "$DESK_NOTIFICATIONS" \
        || desk_fail "the notification server did not start: $(head -c 300 "$DESK_NOTIFICATIONS")"
}
desk_notification_action() { echo "action $1 $2" >&"$DESK_NOTIFICATIONS_INPUT"; }
# desk_notices: the notices the server was given, one "notify" line each.
desk_notices() { grep '^notify ' "$DESK_NOTIFICATIONS" 2>/dev/null; }

# desk_autolaunched_buses: the buses that libdbus started for a program on
# this test's display ("dbus-launch --autolaunch" and the dbus-daemon it
# leaves behind), one PID a line. They run detached, so they are found by
# the display in their environment.
desk_autolaunched_buses()
{
    local pid
    for pid in $(pgrep -x dbus-launch) $(pgrep -x dbus-daemon); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid"
    done
    return 0
}

desk_recorder_connected() { pactl list short source-outputs 2>/dev/null | grep -q .; }

# desk_record_start FILE: records the null sink's monitor into the WAV FILE;
# returns once the recorder is connected, so nothing played afterwards is lost.
desk_record_start()
{
    parecord --device="$DESK_SINK.monitor" --file-format=wav "$1" &
    DESK_RECORD_PID=$!
    desk_track "$DESK_RECORD_PID"
    desk_wait_until "$DESK_TIMEOUT" desk_recorder_connected || desk_fail "parecord did not connect"
}

# desk_record_stop: ends the recording (SIGINT lets parecord finish the file).
desk_record_stop()
{
    [[ -n "$DESK_RECORD_PID" ]] && desk_stop_pid "$DESK_RECORD_PID" INT
    DESK_RECORD_PID=""
}

# desk_sound_stats FILE: prints "SECONDS RMS" of a recording (0 0 when empty).
desk_sound_stats()
{
    sox "$1" -n stat 2>&1 | awk -F: '
        /^Length \(seconds\)/ { gsub(/ /, "", $2); length_s = $2 }
        /^RMS +amplitude/     { gsub(/ /, "", $2); rms = $2 }
        END { printf "%s %s\n", (length_s == "" ? 0 : length_s), (rms == "" ? 0 : rms) }'
}

# desk_assert_sound FILE [MIN_RMS]: the recording holds sound (length above 0
# and RMS above MIN_RMS, default 0.01).
desk_assert_sound()
{
    local stats; stats=$(desk_sound_stats "$1")
    awk -v s="$stats" -v min="${2:-0.01}" 'BEGIN { split(s, v, " "); exit !(v[1] > 0 && v[2] > min) }' \
        || desk_fail "no sound recorded (seconds, RMS: $stats)"
    desk_log "sound recorded (seconds, RMS: $stats)"
}

# desk_assert_silence FILE: the recording holds nothing audible.
desk_assert_silence()
{
    local stats; stats=$(desk_sound_stats "$1")
    awk -v s="$stats" 'BEGIN { split(s, v, " "); exit !(v[2] <= 0.001) }' \
        || desk_fail "sound recorded where none was expected (seconds, RMS: $stats)"
}

# desk_faketime 'YYYY-MM-DD hh:mm:ss' [RATE]: the next desk_start_app runs
# with its clock starting at that local time (and running RATE times as fast,
# e.g. x10). Empty to switch it off.
desk_faketime()
{
    DESK_FAKETIME_RATE=1
    if [[ -z "${1:-}" ]]; then DESK_FAKETIME=""; return; fi
    DESK_FAKETIME="@$1${2:+ $2}"
    [[ -n "${2:-}" ]] && DESK_FAKETIME_RATE=${2#x}
}

# desk_wait_faked SECONDS: waits for the real moment at which the faked clock
# of the program that desk_start_app started last is SECONDS past the moment
# desk_faketime gave, at its rate. It is counted from just before the start:
# the program's own clock starts a little later and may lag behind by that
# little (faked seconds at a high rate), which the test leaves room for.
desk_wait_faked()
{
    local wait
    wait=$(awk -v started="$DESK_APP_STARTED" -v now="$(date +%s%N)" -v faked="$1" -v rate="$DESK_FAKETIME_RATE" \
        'BEGIN { w = (started + faked * 1e9 / rate - now) / 1e9; printf "%.3f", (w > 0 ? w : 0) }')
    sleep "$wait"
}

desk_faketime_library()
{
    local lib
    for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
        [[ -e "$lib" ]] && { echo "$lib"; return 0; }
    done
    return 1
}

# desk_start_app [ARGS...]: starts the program in the working folder, with
# the faked clock if desk_faketime asked for one; sets DESK_APP_PID. Its output
# goes to $DESK_TMP/app.log (shown when the test fails). Extra environment for
# the program only: DESK_APP_ENV=(NAME=value ...).
desk_start_app()
{
    local -a env=()
    if [[ -n "$DESK_FAKETIME" ]]; then
        local lib; lib=$(desk_faketime_library) || desk_fail "libfaketime is not installed"
        env+=("LD_PRELOAD=$lib" "FAKETIME=$DESK_FAKETIME")
    fi
    if declare -p DESK_APP_ENV >/dev/null 2>&1; then env+=("${DESK_APP_ENV[@]}"); fi
    DESK_APP_STARTED=$(date +%s%N)
    # Bash starts background commands of a script with SIGINT ignored; the
    # program must see Ctrl+C as it would from a terminal.
    ( trap - INT QUIT; exec env "${env[@]}" "$DESK_PROGRAM" "$@" ) >>"$DESK_TMP/app.log" 2>&1 &
    DESK_APP_PID=$!
    desk_track "$DESK_APP_PID"
    DESK_EXIT_CODE=""
}

# desk_close_first_start_preferences: a first start (no settings file) opens
# the preferences on the first alarm beside the clock window; this waits for
# them and closes them with Escape, as a test that is about something else
# wants them out of the way. Call it just after desk_start_app; with a
# settings file there it does nothing.
desk_close_first_start_preferences()
{
    [[ -e "$(desk_config_file)" ]] && return 0
    local prefs title='^(Restiq Alarm Preferences|Restiq-Alarm-Einstellungen)$'
    prefs=$(desk_wait_window "$DESK_APP_PID" "$title") \
        || desk_fail "a first start opened no preferences"
    # They open on the first alarm's editor: the first Escape goes back to
    # the list, the second closes them. On a busy machine a key sent as the
    # dialog appears may come before it takes keys: one more is sent then.
    desk_wait_state "$prefs" Normal || desk_fail "the first start's preferences are not shown"
    local escapes
    for escapes in 1 2 3; do
        desk_key "$prefs" Escape
        desk_wait_window_gone "$DESK_APP_PID" "$title" 3 && return 0
    done
    desk_fail "Escape did not close the first start's preferences"
}

# desk_windows PID: the window-manager-managed windows of PID (one id a line,
# in hex as wmctrl gives them). The tray icon and Qt's hidden helper windows
# are not managed windows and never appear here.
desk_windows()
{
    wmctrl -l -p 2>/dev/null | awk -v pid="$1" '$3 == pid { print $1 }'
}

# desk_title WINDOW: the window's title (_NET_WM_NAME).
desk_title() { xdotool getwindowname "$1" 2>/dev/null; }

desk_find_window()
{
    local pid=$1 regex=$2 w
    for w in $(desk_windows "$pid"); do
        if [[ "$(desk_title "$w")" =~ $regex ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# desk_wait_window PID REGEX [TIMEOUT]: waits until PID has a managed window
# whose title matches the extended REGEX (anchor it: ^...$) and prints its id.
desk_wait_window()
{
    local pid=$1 regex=$2 timeout=${3:-$DESK_TIMEOUT} deadline w
    deadline=$(( $(date +%s) + timeout ))
    while true; do
        w=$(desk_find_window "$pid" "$regex") && { echo "$w"; return 0; }
        (( $(date +%s) >= deadline )) && return 1
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
}

desk_title_matches() { [[ "$(desk_title "$1")" =~ $2 ]]; }

# desk_wait_title WINDOW REGEX [TIMEOUT]: waits until the window's title
# matches REGEX; prints the title it found.
desk_wait_title()
{
    desk_wait_until "${3:-$DESK_TIMEOUT}" desk_title_matches "$1" "$2" || return 1
    desk_title "$1"
}

desk_wait_no_window_matching() { ! desk_find_window "$1" "$2" >/dev/null; }

# desk_wait_window_gone PID REGEX [TIMEOUT]: waits until PID has no managed
# window whose title matches REGEX (closed, hidden or withdrawn to the tray).
desk_wait_window_gone()
{
    desk_wait_until "${3:-$DESK_TIMEOUT}" desk_wait_no_window_matching "$1" "$2"
}

# desk_window_state WINDOW: prints the ICCCM state: Normal, Iconic or
# Withdrawn (also for a window the window manager no longer manages).
desk_window_state()
{
    local state
    state=$(xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ { print $3 }')
    echo "${state:-Withdrawn}"
}

desk_state_is() { [[ "$(desk_window_state "$1")" == "$2" ]]; }

# desk_wait_state WINDOW STATE [TIMEOUT]: waits for Normal, Iconic or Withdrawn.
desk_wait_state() { desk_wait_until "${3:-$DESK_TIMEOUT}" desk_state_is "$1" "$2"; }

# desk_active_window: the active window (decimal id, as xdotool gives it).
desk_active_window() { xdotool getactivewindow 2>/dev/null; }

# desk_is_active WINDOW: the window (hex or decimal id) is the active window.
desk_is_active() { [[ "$(desk_active_window)" == "$(( $1 ))" ]]; }

# desk_activate WINDOW: activates the window as a click on its taskbar button would.
desk_activate() { timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1; }

# desk_key WINDOW KEYS...: activates the window and types the keys
# (xdotool names: alt+F4, Return, Escape, ctrl+s).
desk_key()
{
    local w=$1; shift
    desk_activate "$w"
    xdotool key --clearmodifiers "$@" 2>/dev/null
}

# desk_type WINDOW TEXT: activates the window and types the text.
desk_type()
{
    desk_activate "$1"
    xdotool type --clearmodifiers --delay 20 "$2" 2>/dev/null
}

# desk_click WINDOW X Y [BUTTON]: clicks at X,Y inside the window (button 1
# left, 3 right). desk_double_click WINDOW X Y: a left double-click.
desk_click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}" 2>/dev/null; }
desk_double_click() { xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 80 1 2>/dev/null; }

# desk_minimize WINDOW: minimises the window as its title-bar button does.
desk_minimize() { xdotool windowminimize "$1" 2>/dev/null; }

# desk_close WINDOW: closes the window as a user does with its close box: the
# window manager asks the program, which may refuse.
desk_close() { wmctrl -i -c "$1"; }

# desk_tray_icons PID: the program's icons docked in IceWM's tray (one
# decimal id a line): its windows whose parent is IceWM's "YXTrayEmbedder".
desk_tray_icons()
{
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        xwininfo -children -id "$w" 2>/dev/null | grep -q '^ *Parent window id: .*TrayEmbedder' && echo "$w"
    done
    return 0
}

desk_has_tray_icon() { [[ -n "$(desk_tray_icons "$1")" ]]; }

# desk_wait_tray_icon PID [TIMEOUT]: waits for the program's tray icon and
# prints its id. desk_wait_no_tray_icon PID [TIMEOUT]: waits until it is gone.
desk_wait_tray_icon()
{
    desk_wait_until "${2:-$DESK_TIMEOUT}" desk_has_tray_icon "$1" || return 1
    desk_tray_icons "$1" | head -n 1
}
desk_has_no_tray_icon() { ! desk_has_tray_icon "$1"; }
desk_wait_no_tray_icon() { desk_wait_until "${2:-$DESK_TIMEOUT}" desk_has_no_tray_icon "$1"; }

# desk_screenshot NAME: saves the whole screen as $DESK_ARTIFACTS/NAME.png
# and prints the path.
desk_screenshot()
{
    import -window root "$DESK_ARTIFACTS/$1.png" 2>/dev/null || return 1
    echo "$DESK_ARTIFACTS/$1.png"
}

# desk_window_area WINDOW: the window's place on the screen as an
# ImageMagick geometry, WIDTHxHEIGHT+X+Y (its own area, without the frame the
# window manager draws around it).
desk_window_area()
{
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { if (w == "" || h == "") exit 1; printf "%dx%d+%d+%d\n", w, h, x, y }'
}

# desk_area_changed WINDOW BEFORE [PERCENT]: the screen where the window is
# differs from the screenshot BEFORE in more than PERCENT of its pixels
# (default 0: in any).
desk_area_changed()
{
    local area width height differing
    area=$(desk_window_area "$1") || return 1
    import -window root "$DESK_TMP/drawn.png" 2>/dev/null || return 1
    differing=$(compare -metric AE "$2[$area]" "$DESK_TMP/drawn.png[$area]" null: 2>&1)
    [[ "$differing" =~ ^[0-9]+$ ]] || return 1
    width=${area%%x*} height=${area#*x} height=${height%%+*}
    (( differing * 100 > ${3:-0} * width * height ))
}

# desk_wait_drawn WINDOW BEFORE [TIMEOUT [PERCENT]]: waits until the screen
# where the window is differs from the screenshot BEFORE (a whole screen
# taken with desk_snapshot before the window opened or changed) in more
# than PERCENT of its pixels (default 0: in any): the program has drawn it.
# A window the X server has just shown keeps what was under it until the
# program paints, so this is the wait to put before a screenshot; a window
# that turns to another page changes in much of its area, where a button
# pressed on the way changes in a few pixels.
desk_wait_drawn() { desk_wait_until "${3:-$DESK_TIMEOUT}" desk_area_changed "$1" "$2" "${4:-0}"; }

# desk_snapshot NAME: saves the whole screen as $DESK_TMP/NAME.png, a picture
# to compare with that is not kept, and prints the path.
desk_snapshot()
{
    import -window root "$DESK_TMP/$1.png" 2>/dev/null || return 1
    echo "$DESK_TMP/$1.png"
}

# desk_popup_ok_alive WINDOW [FILE]: the alarm pop-up WINDOW shows its OK
# button drawn enabled, its label black; status 1 when it is drawn disabled,
# grey (the pop-up's first second), 2 when the pop-up cannot be captured (it
# is no longer shown). The pop-up's picture is kept in FILE when one is
# named. OK sits at the right of the pop-up's bottom strip, 128 to 53 pixels
# in from its right edge and 31 to 6 from its bottom.
desk_popup_ok_alive()
{
    local picture=${2:-$DESK_TMP/popup-ok.png} width height darkest
    # import waits for ever on a window no longer shown.
    timeout 5 import -window "$1" "$picture" 2>/dev/null || return 2
    read -r width height < <(identify -format '%w %h\n' "$picture" 2>/dev/null) || return 2
    darkest=$(convert "$picture" -crop "75x25+$((width - 128))+$((height - 31))" +repage \
        -colorspace Gray -format '%[fx:minima]' info: 2>/dev/null) || return 1
    awk -v d="$darkest" 'BEGIN { exit !(d != "" && d < 0.3) }'
}

# desk_wait_exit PID [TIMEOUT]: waits until the program has ended and sets
# DESK_EXIT_CODE to its exit status; status 1 if it still runs at the deadline.
desk_wait_exit()
{
    local pid=$1
    desk_wait_until "${2:-$DESK_TIMEOUT}" desk_not_running "$pid" || return 1
    wait "$pid" 2>/dev/null
    DESK_EXIT_CODE=$?
    return 0
}

# desk_signal PID SIGNAL: sends a signal (TERM, INT, ...) to the program.
desk_signal() { kill "-$2" "$1"; }

# desk_config_file: the program's settings file in the test's configuration folder.
desk_config_file() { echo "$XDG_CONFIG_HOME/RestiqAlarm.INI"; }

# desk_write_config: writes the settings file from standard input (before
# desk_start_app), with CR LF line ends as files carried over from Windows
# have when DESK_CRLF=1.
# desk_one_time_alarm_at_ten: prints the section of alarm 1, a pop-up without
# sound at 10:00 every day, "Stretch your legs", for a settings file.
desk_one_time_alarm_at_ten()
{
    echo '[Alarm.1]'
    echo 'StartHour=10'
    echo 'StartMinute=0'
    echo 'Repeating=0'
    echo 'Message=Stretch your legs'
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
}

# desk_write_stretch_at_half_past_two: writes a settings file of one alarm,
# "Stretch", a pop-up without sound or countdown at 14:30 every day.
desk_write_stretch_at_half_past_two()
{
    {
        printf '[Settings]\nAlarmCount=1\nAlarm1On=1\n'
        printf '[Alarm.1]\nStartHour=14\nStartMinute=30\nRepeating=0\nMessage=Stretch\nPicture=\nAutoDismiss=0\n'
        local day
        for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
        printf 'PlaySound=0\nShowDialog=1\n'
    } | desk_write_config
}

desk_write_config()
{
    if [[ "${DESK_CRLF:-0}" == 1 ]]; then
        sed 's/$/\r/' >"$(desk_config_file)"
    else
        cat >"$(desk_config_file)"
    fi
}

# desk_ini_value SECTION KEY [FILE]: prints the value of KEY in SECTION
# (names matched without regard to case, first occurrence, blanks trimmed);
# status 1 when there is no such key.
desk_ini_value()
{
    local file=${3:-$(desk_config_file)}
    [[ -f "$file" ]] || return 1
    awk -v section="$1" -v key="$2" '
        function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
        BEGIN { section = tolower(section); key = tolower(key) }
        /^[ \t]*\[/ { s = $0; sub(/^[ \t]*\[/, "", s); sub(/\].*$/, "", s)
                      inside = (tolower(trim(s)) == section); next }
        inside && index($0, "=") > 0 {
            k = trim(substr($0, 1, index($0, "=") - 1))
            if (tolower(k) == key) { print trim(substr($0, index($0, "=") + 1)); found = 1; exit }
        }
        END { exit !found }' "$file"
}
