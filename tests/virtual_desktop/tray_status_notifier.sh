#!/usr/bin/env bash
# XFCE: xfwm4 with xfce4-panel, whose status tray is a StatusNotifierItem
# host, on a session bus of the test's own where a user session keeps it
# ($XDG_RUNTIME_DIR/bus). Minimised, the clock window leaves the task list
# for good (no flipping between iconic and withdrawn, no work while it
# waits) and the program's item appears; the item's menu is the clock
# window's, exported for the panel to open, and opened by the program where a
# host asks for it (ContextMenu); one Activate (a single click)
# brings the window back; a second start does too, every time. With the
# panel gone, minimising keeps the taskbar button, and a second start still
# brings the window back.
source "$(dirname "$0")/lib.sh"
desk_init "$1"
desk_start_xfce

desk_start_app
desk_close_first_start_preferences
main=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "no clock window"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"

on_task_list() { desk_windows "$DESK_APP_PID" | grep -qx "$main"; }

# minimise_to_tray: minimises the clock window as its title bar does and
# waits until it sits in the status tray, off the task list.
minimise_to_tray()
{
    desk_minimize "$main"
    desk_wait_state "$main" Withdrawn || desk_fail "minimised, the clock window is $(desk_window_state "$main")"
    desk_wait_until "$DESK_TIMEOUT" desk_has_sni_item || desk_fail "no item in the status tray after minimising"
    desk_wait_until "$DESK_TIMEOUT" eval '! on_task_list' || desk_fail "the clock window is still on the task list"
}

# comes_back WHAT: the clock window is shown again, on the task list, and
# its item has left the tray.
comes_back()
{
    desk_wait_state "$main" Normal || desk_fail "$1 left the clock window $(desk_window_state "$main")"
    desk_wait_until "$DESK_TIMEOUT" on_task_list || desk_fail "$1 did not bring the window back to the task list"
    desk_wait_until "$DESK_TIMEOUT" desk_has_no_sni_item || desk_fail "the item stayed in the tray after $1"
}

# second_start: a second start hands over to this program and ends.
second_start()
{
    local first=$DESK_APP_PID
    desk_start_app
    desk_wait_exit "$DESK_APP_PID" || desk_fail "the second start did not end"
    [[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "the second start ended with status $DESK_EXIT_CODE"
    DESK_APP_PID=$first
}

minimise_to_tray
desk_log "in the status tray: $(desk_screenshot status-tray)"
item=$(desk_sni_items | head -n 1)

# Waiting in the tray, the program stays withdrawn and does next to nothing:
# a second ticks its clock, and nothing else runs.
ticks_before=$(desk_cpu_ticks "$DESK_APP_PID")
for (( sample = 0; sample < 30; sample++ )); do
    desk_state_is "$main" Withdrawn || desk_fail "in the tray, the clock window became $(desk_window_state "$main")"
    sleep 0.1
done
idle_ticks=$(( $(desk_cpu_ticks "$DESK_APP_PID") - ticks_before ))
hertz=$(getconf CLK_TCK)
desk_log "processor time over 3 s in the tray: $idle_ticks ticks of 1/$hertz s"
(( idle_ticks * 100 <= hertz * 3 * 3 )) || desk_fail "in the tray the program used $idle_ticks ticks of 1/$hertz s in 3 s"

# The item's menu is a real one, the clock window's.
menu_reply=$(desk_sni_property "$item" Menu) || desk_fail "the item has no Menu"
menu_path=$(awk '/object path/ { gsub(/"/, "", $NF); print $NF }' <<<"$menu_reply")
[[ -n "$menu_path" && "$menu_path" != /NO_DBUSMENU ]] || desk_fail "the item exports no menu: $menu_reply"
service=${item%%/*}
dbus-send --session --print-reply --dest="$service" "$menu_path" org.freedesktop.DBus.Introspectable.Introspect \
    | grep -q 'interface name="com.canonical.dbusmenu"' || desk_fail "$menu_path is no com.canonical.dbusmenu menu"
layout=$(dbus-send --session --print-reply --dest="$service" "$menu_path" com.canonical.dbusmenu.GetLayout \
    int32:0 int32:-1 array:string:label) || desk_fail "the menu gives no layout"
for label in _Restore 'Pa_use Alarms' _Preferences 'E_xit'; do
    grep -qF "\"$label\"" <<<"$layout" || desk_fail "the item's menu has no \"$label\""
done

# A host that shows no exported menu (swaybar) asks the item for its menu
# with ContextMenu on a right click: the program opens its own.
# The menu: a shown window of the program's that the window manager leaves
# alone (override-redirect).
open_menus()
{
    local w
    for w in $(xdotool search --onlyvisible --pid "$DESK_APP_PID" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$w"
    done
    return 0
}
menu_open() { [[ -n "$(open_menus)" ]]; }
desk_sni_call "$item" ContextMenu int32:20 int32:20 >/dev/null || desk_fail "the item took no ContextMenu"
desk_wait_until "$DESK_TIMEOUT" menu_open || desk_fail "ContextMenu opened no menu"
desk_log "the menu on ContextMenu: $(desk_screenshot context-menu)"
xdotool key Escape 2>/dev/null
desk_wait_until "$DESK_TIMEOUT" eval '! menu_open' || desk_fail "Escape did not close the menu"
desk_state_is "$main" Withdrawn || desk_fail "the menu brought the clock window back: $(desk_window_state "$main")"

desk_sni_call "$item" Activate int32:0 int32:0 >/dev/null || desk_fail "the item took no Activate"
comes_back "one Activate"
desk_log "back after one click: $(desk_screenshot activated)"

for attempt in 1 2 3; do
    minimise_to_tray
    second_start
    comes_back "second start $attempt"
done

# The panel goes: nothing is left to show an icon in, and the clock window
# stays minimised on the taskbar, where the window manager can bring it back.
desk_stop_pid "$DESK_XFCE_PANEL_PID"
desk_wait_until "$DESK_TIMEOUT" eval '! desk_sni_watcher_runs' || desk_fail "the status tray stayed"
desk_minimize "$main"
desk_wait_state "$main" Iconic || desk_fail "minimised with no tray, the clock window is $(desk_window_state "$main")"
for (( sample = 0; sample < 10; sample++ )); do
    desk_state_is "$main" Iconic || desk_fail "minimised with no tray, the clock window became $(desk_window_state "$main")"
    sleep 0.1
done
second_start
desk_wait_state "$main" Normal || desk_fail "a second start left the clock window $(desk_window_state "$main")"

desk_close "$main"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the clock window was closed"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
desk_pass
