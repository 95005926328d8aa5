#!/usr/bin/env bash
# keyboard_alarm.sh PROGRAM [LANGUAGE]
# The road of one alarm with the keyboard alone, in English or in German
# (LANGUAGE=de, as on a German desktop): no mouse click anywhere. The window
# manager gives the clock window the focus, as Alt+Tab would; Shift+F10 opens
# its menu, the mnemonic of Preferences opens the dialog, the mnemonic of Add
# opens the new alarm, its start time is typed, Visual and the message are
# reached by their mnemonics, the mnemonic of Save saves it and Escape closes
# the dialog. At the faked time the pop-up appears and Enter closes it; at the
# end the alarm is in the settings file as typed. Screenshots of the menu, the
# dialog's two pages and the pop-up are kept in the test's artifacts.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
language=${2:-en}
desk_start_x

# The first-start alarm's picture, found in the working folder.
convert -size 64x48 xc:orange "BMP3:$DESK_WORKDIR/Alarm.bmp" || desk_fail "cannot make the picture"

case $language in
en)
    preferences_title='^Restiq Alarm Preferences$'
    key_preferences=p key_add=alt+a key_visual=alt+v key_message=alt+g key_save=alt+s
    ;;
de)
    DESK_APP_ENV=(LANGUAGE=de LANG=de_DE.UTF-8 LC_ALL=)
    preferences_title='^Restiq-Alarm-Einstellungen$'
    key_preferences=e key_add=alt+h key_visual=alt+r key_message=alt+n key_save=alt+p
    ;;
*) desk_fail "no keys known for the language $language" ;;
esac

# Keys go to whatever has the keyboard focus, as a user's do: no window is
# activated between them.
keys() { xdotool key --clearmodifiers --delay 80 "$@" 2>/dev/null; }
typed() { xdotool type --clearmodifiers --delay 40 "$1" 2>/dev/null; }

# Monday 4 March 2024, a little before the alarm the user is about to set for
# 12:00 (Monday is one of a new alarm's days): the start and the keys take
# some 6 seconds, the faked clock leaves them 15 (45 in a slower sanitized
# build).
if [[ "${RESTIQ_SANITIZED:-0}" == 1 ]]; then start='2024-03-04 11:59:15'; else start='2024-03-04 11:59:45'; fi
desk_faketime "$start"
desk_start_app
desk_close_first_start_preferences
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$') \
    || desk_fail "no main window (titles: $(for x in $(desk_windows "$DESK_APP_PID"); do desk_title "$x"; echo -n ' / '; done))"
desk_wait_state "$main" Normal || desk_fail "main window not shown"
desk_activate "$main" || desk_fail "the clock window cannot be given the focus"

# The menu opens under the focused control; a menu is a window of its own
# that the window manager does not manage, so it shows in xdotool's list only.
menu_windows() { xdotool search --onlyvisible --pid "$DESK_APP_PID" 2>/dev/null | wc -l; }
before=$(menu_windows)
keys shift+F10
more_windows() { (( $(menu_windows) > before )); }
desk_wait_until 10 more_windows || desk_fail "Shift+F10 opened no menu"
desk_screenshot menu >/dev/null
keys "$key_preferences"
prefs=$(desk_wait_window "$DESK_APP_PID" "$preferences_title") \
    || desk_fail "the menu's Preferences did not open the dialog"
desk_wait_until 10 desk_is_active "$prefs" || desk_fail "the dialog did not get the focus"
desk_screenshot preferences >/dev/null

# Add: the editor opens with the hours of the start time ready for typing.
# The dialog turns to the editor's page, which changes much of it (the Add
# button drawn pressed on the way changes little).
list_page=$(desk_snapshot list-page) || desk_fail "cannot take a screenshot"
keys "$key_add"
desk_wait_drawn "$prefs" "$list_page" 10 5 || desk_fail "Add did not open the alarm editor"
typed 12
keys "$key_visual" "$key_message"
typed "Stretch now"
editor_page=$(desk_screenshot alarm) || desk_fail "cannot take a screenshot"
# Save turns the dialog back to its list.
keys "$key_save"
desk_wait_drawn "$prefs" "$editor_page" 10 5 || desk_fail "Save did not go back to the list of alarms"
keys Escape
desk_wait_window_gone "$DESK_APP_PID" "$preferences_title" \
    || desk_fail "Escape did not close the preferences dialog"

# The pop-up is a second window titled like the program (the clock window's
# title is the time left).
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$' 90) || desk_fail "no pop-up at 12:00"
desk_wait_until 10 desk_is_active "$popup" || desk_fail "the pop-up did not get the focus"
# Its OK takes keys from a second after it appeared, drawn enabled from then.
desk_wait_until 5 desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK did not come alive"
desk_screenshot popup >/dev/null
keys Return
desk_wait_window_gone "$DESK_APP_PID" '^Restiq Alarm$' 10 || desk_fail "Enter did not close the pop-up"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the main window was closed"
count=$(desk_ini_value Settings AlarmCount) || desk_fail "no alarm count written"
[[ "$count" == 2 ]] || desk_fail "expected 2 alarms in the settings file, found $count"
found=0
for n in 1 2; do
    [[ "$(desk_ini_value "Alarm.$n" Message)" == "Stretch now" ]] && found=1
done
(( found )) || desk_fail "the typed alarm is not in the settings file: $(cat "$(desk_config_file)")"
desk_pass
