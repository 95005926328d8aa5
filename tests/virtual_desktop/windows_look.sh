#!/usr/bin/env bash
# windows_look.sh PROGRAM LANGUAGE SCHEME
# Every window of the program as a user sees it, in a language (en, de) and a
# colour scheme (light, dark), with long texts: the clock window, both pages
# of the preferences dialog, the alarm pop-up and the About box, each kept as
# a picture in the test's artifacts to be looked at. Whether texts fit their
# controls is checked in the widget tests, where the fonts are known; here the
# windows are reached with the keyboard alone and the dark scheme is checked
# to have reached the program.
#
# The dark scheme is a desktop's: KDE's colour scheme file (kdeglobals)
# read by Qt's own KDE platform theme, which hands the scheme's palette to
# the program as a Plasma session does when its own integration is missing.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
language=${2:-en}
scheme=${3:-light}
desk_start_x 1024x768

case $language in
en)
    DESK_APP_ENV=(LANGUAGE=en)
    preferences_title='^Restiq Alarm Preferences$'
    key_preferences=p key_about=a key_edit=alt+e key_test=alt+t
    ;;
de)
    DESK_APP_ENV=(LANGUAGE=de LANG=de_DE.UTF-8 LC_ALL=)
    preferences_title='^Restiq-Alarm-Einstellungen$'
    key_preferences=e key_about=udiaeresis key_edit=alt+b key_test=alt+t
    ;;
*) desk_fail "no keys known for the language $language" ;;
esac

case $scheme in
light) ;;
dark)
    # Breeze Dark's colours, as Plasma writes them.
    cat >"$XDG_CONFIG_HOME/kdeglobals" <<'EOF'
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
[Colors:View]
BackgroundNormal=27,30,32
BackgroundAlternate=35,38,41
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177
ForegroundLink=29,153,243
ForegroundVisited=155,89,182
[Colors:Window]
BackgroundNormal=42,46,50
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177
[General]
ColorScheme=BreezeDark
EOF
    DESK_APP_ENV+=(QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true XDG_CURRENT_DESKTOP=KDE)
    ;;
*) desk_fail "no colour scheme $scheme" ;;
esac

# A picture in a folder with a long name, a long message and a sound file
# name that runs past its field.
folder="$DESK_WORKDIR/Pictures for the alarms of a long working day at the desk"
mkdir -p "$folder" || desk_fail "cannot make the picture folder"
convert -size 160x120 gradient:orange-purple "BMP3:$folder/Stretch and look out of the window.bmp" \
    || desk_fail "cannot make the picture"
message='Stand up, roll your shoulders back, look out of the window for twenty seconds and drink some water'
{
    echo '[Settings]'
    echo 'AlarmCount=2'
    echo 'Alarm1On=1'
    echo 'Alarm2On=1'
    n=0
    for start in 10 11; do
        n=$((n + 1))
        echo "[Alarm.$n]"
        echo "StartHour=$start"
        echo 'StartMinute=0'
        echo 'EndHour=17'
        echo 'EndMinute=30'
        echo 'Repeating=1'
        echo 'Interval=45'
        echo "Message=$message"
        echo 'Dismiss=120'
        echo "Picture=$folder/Stretch and look out of the window.bmp"
        echo 'AutoDismiss=1'
        for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
        echo 'PlaySound=0'
        echo 'ShowDialog=1'
        echo "SoundFile=$folder/A gentle chime that rises and falls again.wav"
    done
} | desk_write_config

# shot WINDOW NAME: keeps the window as NAME.png among the artifacts.
shot() { import -window "$1" "$DESK_ARTIFACTS/$2.png" 2>/dev/null || desk_fail "cannot capture $2"; }

# Keys go to whatever has the keyboard focus, as a user's do.
keys() { xdotool key --clearmodifiers --delay 80 "$@" 2>/dev/null; }

# redrawn WINDOW BEFORE: the window no longer looks as the picture BEFORE.
redrawn()
{
    import -window "$1" "$DESK_TMP/now.png" 2>/dev/null \
        && [[ "$(compare -metric AE "$2" "$DESK_TMP/now.png" null: 2>&1)" =~ ^[1-9][0-9]*$ ]]
}

# keys_until_redrawn WINDOW KEYS...: presses the keys and waits until the
# window shows what they did.
keys_until_redrawn()
{
    local w=$1; shift
    import -window "$w" "$DESK_TMP/before.png" 2>/dev/null || desk_fail "cannot capture the window"
    keys "$@"
    desk_wait_until 10 redrawn "$w" "$DESK_TMP/before.png" || desk_fail "the keys $* changed nothing"
}

# Monday 4 March 2024, 9:30: both alarms are ahead.
desk_faketime '2024-03-04 09:30:00'
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "the clock window is not shown"
desk_activate "$main" || desk_fail "the clock window cannot be given the focus"
shot "$main" clock

# The dark scheme has reached the program: the clock window's background is
# dark (a light scheme's is light).
lightness=$(convert "$DESK_ARTIFACTS/clock.png" -crop 1x1+1+46 +repage -colorspace Gray -format '%[fx:mean]' info:) \
    || desk_fail "cannot read the clock window's background"
case $scheme in
dark) awk -v l="$lightness" 'BEGIN { exit !(l < 0.3) }' || desk_fail "the clock window is not dark ($lightness)" ;;
light) awk -v l="$lightness" 'BEGIN { exit !(l > 0.7) }' || desk_fail "the clock window is not light ($lightness)" ;;
esac

keys shift+F10 "$key_preferences"
prefs=$(desk_wait_window "$DESK_APP_PID" "$preferences_title") || desk_fail "the menu did not open the preferences"
desk_wait_until 10 desk_is_active "$prefs" || desk_fail "the preferences did not get the focus"
# The list has the focus on its first alarm: Down selects the second.
keys_until_redrawn "$prefs" Down
shot "$prefs" preferences-alarms

# Test shows the selected alarm's pop-up.
keys "$key_test"
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$') || desk_fail "Test showed no pop-up"
popup_gone() { desk_wait_window_gone "$DESK_APP_PID" '^Restiq Alarm$' 2; }
# The countdown has begun once the pop-up looks other than at first.
import -window "$popup" "$DESK_TMP/popup-first.png" 2>/dev/null || desk_fail "cannot capture the pop-up"
desk_wait_until 5 redrawn "$popup" "$DESK_TMP/popup-first.png" || desk_fail "the pop-up does not count down"
shot "$popup" popup
# The key that pressed Test was typing: the pop-up takes the keyboard once
# the keys have rested for a second. OK takes keys from a second after the
# pop-up appeared; an Enter before then does nothing (a dark scheme's OK
# looks alike either way).
desk_wait_until 10 desk_is_active "$popup" || desk_fail "the pop-up did not take the keyboard"
for attempt in 1 2 3 4 5; do
    desk_key "$popup" Return
    popup_gone && break
done
popup_gone || desk_fail "Enter did not close the pop-up"

# The editor, on the alarm with the long texts, and with a check box ticked
# and others not.
desk_activate "$prefs" || desk_fail "the preferences cannot be given the focus"
keys_until_redrawn "$prefs" "$key_edit"
shot "$prefs" preferences-alarm-editor
# Escape on the editor is its Cancel, back to the list; on the list it
# closes the dialog.
keys_until_redrawn "$prefs" Escape
desk_title_matches "$prefs" "$preferences_title" || desk_fail "Escape on the editor closed the preferences"
keys Escape
desk_wait_window_gone "$DESK_APP_PID" "$preferences_title" || desk_fail "Escape did not close the preferences"

desk_activate "$main" || desk_fail "the clock window cannot be given the focus"
keys shift+F10 "$key_about"
about=$(desk_wait_window "$DESK_APP_PID" '^FR_AboutBox$') || desk_fail "the menu did not open the About box"
about_captured() { import -window "$about" "$DESK_TMP/about.png" 2>/dev/null; }
desk_wait_until 10 about_captured || desk_fail "cannot capture the About box"
shot "$about" about
desk_key "$about" Escape
desk_wait_window_gone "$DESK_APP_PID" '^FR_AboutBox$' || desk_fail "Escape did not close the About box"

desk_screenshot screen >/dev/null
desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
desk_pass
