#!/usr/bin/env bash
# An installed program: `cmake --install` puts the program, its desktop entry,
# its icon and the default picture in their standard places, and the program
# finds the default picture there, also when the installed tree has been
# moved (here: installed under a prefix other than the one it was built for).
#   install.sh PROGRAM BUILD_DIR
source "$(dirname "$0")/lib.sh"
build_dir=$(realpath "$2")
desk_init "$1"

prefix=$DESK_TMP/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$DESK_TMP/install.log" 2>&1 \
    || { cat "$DESK_TMP/install.log" >&2; desk_fail "cmake --install failed"; }

for file in bin/restiq-alarm share/applications/restiq-alarm.desktop share/restiq-alarm/Alarm.bmp; do
    [[ -f "$prefix/$file" ]] || desk_fail "not installed: $file"
done
[[ -x "$prefix/bin/restiq-alarm" ]] || desk_fail "installed program is not executable"
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/restiq-alarm.png
    [[ -f "$icon" ]] || desk_fail "icon not installed: $icon"
    [[ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" == "${size}x${size}" ]] \
        || desk_fail "icon $icon is not ${size}x${size}"
done
entry=$prefix/share/applications/restiq-alarm.desktop
for line in '[Desktop Entry]' 'Type=Application' 'Name=Restiq Alarm' 'Exec=restiq-alarm' 'Icon=restiq-alarm'; do
    grep -qxF "$line" "$entry" || desk_fail "desktop entry lacks '$line'"
done

# A first start of the installed program, from an empty folder, at a moment
# when the first-start alarm is counting down: the default picture that alarm
# names is found among the installed data, so no error box comes up.
DESK_PROGRAM=$prefix/bin/restiq-alarm
desk_start_x
desk_faketime '2024-03-04 11:30:00'
desk_start_app
w=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "the installed program showed no window"
first=$(desk_title "$w")
[[ "$first" != Error ]] || desk_fail "error box at the first start of the installed program"
# The clock has ticked at least once, with the first-start alarm loaded.
desk_wait_until "$DESK_TIMEOUT" eval '[[ "$(desk_title "$w")" != "$first" ]]' \
    || desk_fail "the clock window's title never changed from '$first'"
desk_screenshot installed-first-start >/dev/null
windows=$(desk_windows "$DESK_APP_PID")
[[ "$windows" == "$w" ]] || desk_fail "more windows than the clock window: $(for x in $windows; do desk_title "$x"; echo -n ' / '; done)"

desk_close "$w"
desk_wait_exit "$DESK_APP_PID" || desk_fail "the installed program did not end on a user close"
desk_pass
