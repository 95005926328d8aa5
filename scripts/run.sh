#!/usr/bin/env bash
# Sets up, builds and starts Restiq Alarm. On a machine without a display the
# program runs on a virtual desktop, and a screenshot of it is written to
# build/screenshot.png every few seconds until you press Ctrl+C.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh"
program="$build/app/restiq-alarm"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$program"
fi

# No display: a virtual desktop with a window manager that has a taskbar and a tray.
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids=("$xvfb")
cleanup() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; }
trap cleanup EXIT INT TERM
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
icewm >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent}
"$program" &
app=$!
pids+=("$app")
shot="$build/screenshot.png"
echo "Restiq Alarm runs on the virtual display $display."
echo "A screenshot of that desktop is written to $shot every 5 seconds; Ctrl+C ends the program."
while kill -0 "$app" 2>/dev/null; do
  sleep 2
  import -display "$display" -window root "$shot" 2>/dev/null || true
  sleep 3
done
