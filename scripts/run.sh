#!/usr/bin/env bash
# Sets up, builds and starts Restiq Alarm.
#
#   scripts/run.sh               run the program (on a virtual desktop when
#                                there is no display, with a screenshot of it
#                                in build/screenshot.png every 5 seconds until
#                                Ctrl+C)
#   scripts/run.sh --screenshot  start it, wait for its window, save
#                                build/screenshot.png, close it the way a user
#                                does, and stop
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
once=0
[[ "${1:-}" == --screenshot ]] && once=1

bash "$root/scripts/build.sh"
program="$build/app/restiq-alarm"
shot="$build/screenshot.png"

if [[ $once == 0 && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
    exec "$program"
fi

# Everything started here is stopped by its PID, the program first, asked
# the normal way (SIGTERM) so that it writes its settings as on Exit.
pids=()
tmp=$(mktemp -d "${TMPDIR:-/tmp}/restiq-run.XXXXXX")
stop_all()
{
    local i pid
    for (( i=${#pids[@]}-1; i>=0; i-- )); do
        pid=${pids[$i]}
        kill -0 "$pid" 2>/dev/null || continue
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
poll()
{
    local tries=$(( $1 * 10 )); shift
    for (( ; tries > 0; tries-- )); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    # No display: a virtual desktop with a window manager that has a taskbar
    # and a tray. Xvfb picks a free display number itself.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    pids+=($!)
    poll 15 test -s "$tmp/display" || { cat "$tmp/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(tr -dc '0-9' <"$tmp/display")
    poll 15 xdpyinfo || { echo "display $DISPLAY does not answer" >&2; exit 1; }
    icewm >"$tmp/icewm.log" 2>&1 &
    pids+=($!)
    wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
    poll 15 wm_runs || { echo "icewm did not start" >&2; exit 1; }
    # No session bus on a virtual desktop: keep Qt from starting one that
    # would outlive the program.
    export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent}
    if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
        export XDG_RUNTIME_DIR=$tmp/runtime
        mkdir -m 700 "$XDG_RUNTIME_DIR"
    fi
fi

# Bash starts background commands with SIGINT ignored; the program should
# see it as it would from a terminal.
( trap - INT QUIT; exec "$program" ) &
app=$!
pids+=("$app")

# The program's main window: a window the window manager manages, of our PID.
main_window()
{
    wmctrl -l -p 2>/dev/null | awk -v pid="$app" '$3 == pid { print $1; exit }' | grep .
}
if ! poll 20 main_window; then
    echo "restiq-alarm showed no window" >&2
    exit 1
fi
window=$(main_window)

screenshot()
{
    # Written beside and moved over, so a viewer never sees half a file.
    import -window root "$tmp/shot.png" 2>/dev/null && mv "$tmp/shot.png" "$shot"
}
title_set() { [[ -n "$(xdotool getwindowname "$window" 2>/dev/null)" ]]; }
poll 5 title_set || true

if [[ $once == 1 ]]; then
    # The picture is taken once the window is shown and the screen has
    # settled: two pictures a moment apart are the same.
    shown() { xprop -id "$window" WM_STATE | grep -q Normal; }
    poll 10 shown || true
    import -window root "$tmp/a.png" 2>/dev/null
    settled() { import -window root "$tmp/b.png" && cmp -s "$tmp/a.png" "$tmp/b.png" || { mv "$tmp/b.png" "$tmp/a.png"; false; }; }
    poll 10 settled || true
    mv "$tmp/a.png" "$shot"
    echo "Window $(xdotool getwindowname "$window") ($window) on $DISPLAY; screenshot: $shot"
    wmctrl -i -c "$window"
    ended() { ! kill -0 "$app"; }
    poll 10 ended || echo "restiq-alarm did not close" >&2
    status=0
    wait "$app" || status=$?
    exit "$status"
fi

echo "Restiq Alarm runs on the virtual display $DISPLAY (window $window)."
echo "A screenshot of that desktop is written to $shot every 5 seconds; Ctrl+C ends the program."
status=0
while kill -0 "$app" 2>/dev/null; do
    screenshot || true
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
done
wait "$app" || status=$?
exit "$status"
