#!/usr/bin/env bash
# A pause from the tray icon's menu: the title reads "Paused until" the end
# of the pause (15 minutes on), the clock window "Paused", and an alarm at a
# fixed time (14:30, once a day) that falls due during the pause shows
# nothing until Resume: then its pop-up shows, and once it is closed the
# program counts down to tomorrow's firing. The
# faked clock runs twenty times as fast: the alarm is due 12 real seconds
# after the start, and the pause lasts 45 real seconds.
# Screenshots: the menu with its Pause submenu, the greyed tray icon, and the
# clock window while paused.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_x 1024x768

{
    echo '[Settings]'
    echo 'AlarmCount=1'
    echo '[Alarm.1]'
    echo 'StartHour=14'
    echo 'StartMinute=30'
    echo 'Repeating=0'
    echo 'Message=Stretch'
    echo 'Picture='
    for day in Monday Tuesday Wednesday Thursday Friday Saturday Sunday; do echo "On$day=1"; done
    echo 'PlaySound=0'
    echo 'ShowDialog=1'
} | desk_write_config

# Four faked minutes before the alarm (12 real seconds): room for a slow
# start and the menus before the alarm is due.
desk_faketime '2024-03-06 14:26:00' x20
desk_start_app
main=$(desk_wait_window "$DESK_APP_PID" '^[0-4]:[0-9]{2}$') || desk_fail "no clock window counting down"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_minimize "$main"
icon=$(desk_wait_tray_icon "$DESK_APP_PID") || desk_fail "no tray icon after minimising"

# Menus are windows of their own that the window manager does not manage:
# they show in xdotool's list only. menu_opened COUNT: more than COUNT shown.
shown_windows() { xdotool search --onlyvisible --pid "$DESK_APP_PID" 2>/dev/null | sort; }
menu_opened() { (( $(shown_windows | wc -l) > $1 )); }

# The tray icon's menu, its Pause submenu (its first item chosen), 15 minutes.
before=$(shown_windows | wc -l)
before_menu=$(desk_snapshot before-menu) || desk_fail "cannot take a screenshot"
desk_click "$icon" 8 8 3
desk_wait_until "$DESK_TIMEOUT" menu_opened "$before" || desk_fail "no menu on the tray icon"
with_menu=$(shown_windows)
xdotool key u 2>/dev/null
desk_wait_until "$DESK_TIMEOUT" menu_opened $(( before + 1 )) || desk_fail "no Pause submenu"
submenu=$(comm -13 <(echo "$with_menu") <(shown_windows) | head -n 1)
desk_wait_drawn "$submenu" "$before_menu" || desk_fail "the Pause submenu was not drawn"
desk_log "the menu with Pause Alarms: $(desk_screenshot menu-pause)"
xdotool key Return 2>/dev/null
# Begun before 14:30, the pause ends before 14:45.
desk_wait_title "$main" '^Paused until 2:4[0-4]pm$' || desk_fail "title '$(desk_title "$main")' shows no pause begun before 14:30"
desk_wait_drawn "$icon" "$before_menu" || desk_fail "the tray icon did not change"
desk_log "the greyed tray icon: $(desk_screenshot tray-paused)"

# 14:30 passes during the pause: no pop-up. Checked a faked minute later
# (3 real seconds), when it would long be shown.
desk_wait_faked $(( 5 * 60 ))
desk_find_window "$DESK_APP_PID" '^Restiq Alarm$' >/dev/null && desk_fail "a pop-up during the pause"
desk_title_matches "$main" '^Paused until 2:4[0-4]pm$' || desk_fail "title '$(desk_title "$main")' during the pause"

# The clock window while paused.
before_restore=$(desk_snapshot before-restore) || desk_fail "cannot take a screenshot"
desk_double_click "$icon" 8 8
desk_wait_state "$main" Normal || desk_fail "the clock window did not come back"
desk_wait_drawn "$main" "$before_restore" || desk_fail "the clock window was not drawn"
desk_log "the clock window while paused: $(desk_screenshot clock-paused)"

# Resume, from the window's own menu: the alarm that waited out the pause
# shows now; closed, it is moved on to tomorrow.
before=$(shown_windows | wc -l)
desk_click "$main" 30 20 3
desk_wait_until "$DESK_TIMEOUT" menu_opened "$before" || desk_fail "no menu on the clock window"
xdotool key u 2>/dev/null
desk_wait_until "$DESK_TIMEOUT" menu_opened $(( before + 1 )) || desk_fail "no Pause submenu in the clock window's menu"
xdotool key r 2>/dev/null
popup=$(desk_wait_window "$DESK_APP_PID" '^Restiq Alarm$') || desk_fail "no pop-up after Resume"
desk_wait_until "$DESK_TIMEOUT" desk_popup_ok_alive "$popup" || desk_fail "the pop-up's OK never came alive"
desk_log "the alarm after Resume: $(desk_screenshot popup-after-resume)"
desk_key "$popup" Return
desk_wait_title "$main" '^23:[0-9]{2}:[0-9]{2}$' || desk_fail "title '$(desk_title "$main")' after the pop-up"

desk_signal "$DESK_APP_PID" TERM
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
