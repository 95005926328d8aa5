# What the desktop tests of the settings file share: reading a written file
# section by section, the file a first run must leave behind, and the places
# of windows on the screen. Sourced after lib.sh.

# The section of the alarm that an empty list receives at a first start, as
# the first save writes it.
SETTINGS_DEFAULT_ALARM='StartHour=8
StartMinute=0
EndHour=17
EndMinute=0
Repeating=1
Interval=15
Message=Time to stretch
Dismiss=0
Picture=Alarm.bmp
AutoDismiss=0
OnMonday=1
OnTuesday=1
OnWednesday=1
OnThursday=1
OnFriday=1
OnSaturday=0
OnSunday=0
PlaySound=0
ShowDialog=0
SoundFile='

# The keys of the two windows' own sections, in the order they are written.
SETTINGS_WINDOW_KEYS='Left Top Font.Name Font.Size Font.Bold Font.Italic Font.Underline Font.StrikeOut'

# settings_sections [FILE]: the section names, one a line, in file order.
settings_sections()
{
    sed -n 's/\r$//; s/^\[\(.*\)\][ \t]*$/\1/p' "${1:-$(desk_config_file)}"
}

# settings_section SECTION [FILE]: the lines of SECTION (first of that name),
# without its header and without CRs.
settings_section()
{
    awk -v section="[$1]" '
        { sub(/\r$/, "") }
        /^\[/ { if (inside) exit; inside = ($0 == section); next }
        inside { print }' "${2:-$(desk_config_file)}"
}

# settings_keys SECTION [FILE]: the key names of SECTION on one line, in order.
settings_keys()
{
    settings_section "$1" "${2:-}" | awk -F= 'NF > 1 { printf "%s%s", sep, $1; sep = " " } END { print "" }'
}

# settings_expect SECTION KEY VALUE [FILE]: fails the test unless KEY in
# SECTION holds exactly VALUE.
settings_expect()
{
    local value
    value=$(desk_ini_value "$1" "$2" "${4:-}") || desk_fail "no key $2 in section $1"
    [[ "$value" == "$3" ]] || desk_fail "$1/$2 is '$value', expected '$3'"
}

settings_is_integer() { [[ "$1" =~ ^-?[0-9]+$ ]]; }

# settings_check_first_run [FILE]: fails the test unless FILE is what a first
# run that changed nothing writes: the three sections in order, each with all
# its keys in the order written, the options as a missing file gives them,
# one enabled alarm and that alarm's section exactly as the default alarm's.
settings_check_first_run()
{
    local file=${1:-$(desk_config_file)} section
    [[ -s "$file" ]] || desk_fail "no settings file at $file"
    local sections; sections=$(settings_sections "$file" | paste -sd' ')
    [[ "$sections" == "Settings Alarm.1 Clock" ]] \
        || desk_fail "sections are '$sections', expected 'Settings Alarm.1 Clock'"

    local keys; keys=$(settings_keys Settings "$file")
    local expected="$SETTINGS_WINDOW_KEYS ApplicationCaption WindowCaption AlarmInFront AlarmAgressive MinimizeToTray AlarmCount Alarm1On"
    [[ "$keys" == "$expected" ]] || desk_fail "keys of [Settings] are '$keys', expected '$expected'"
    keys=$(settings_keys Clock "$file")
    [[ "$keys" == "$SETTINGS_WINDOW_KEYS" ]] || desk_fail "keys of [Clock] are '$keys', expected '$SETTINGS_WINDOW_KEYS'"

    for section in Settings Clock; do
        settings_is_integer "$(desk_ini_value "$section" Left "$file")" || desk_fail "$section/Left is not a number"
        settings_is_integer "$(desk_ini_value "$section" Top "$file")" || desk_fail "$section/Top is not a number"
        [[ -n "$(desk_ini_value "$section" Font.Name "$file")" ]] || desk_fail "$section/Font.Name is empty"
    done
    settings_expect Settings ApplicationCaption 3 "$file"
    settings_expect Settings WindowCaption 2 "$file"
    settings_expect Settings AlarmInFront 1 "$file"
    settings_expect Settings AlarmAgressive 1 "$file"
    settings_expect Settings MinimizeToTray 1 "$file"
    settings_expect Settings AlarmCount 1 "$file"
    settings_expect Settings Alarm1On 1 "$file"

    local alarm; alarm=$(settings_section Alarm.1 "$file")
    [[ "$alarm" == "$SETTINGS_DEFAULT_ALARM" ]] \
        || desk_fail "[Alarm.1] is not the default alarm:$(diff <(echo "$SETTINGS_DEFAULT_ALARM") <(echo "$alarm") | sed 's/^/ /' | paste -sd'|')"
}

# settings_frame_position WINDOW: "X Y", the screen position of the window's
# outer top-left corner, frame included: what the program stores as its Left
# and Top.
settings_frame_position()
{
    local X Y left top
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^[XY]=')"
    read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= *//; s/,/ /g')
    echo "$(( X - ${left:-0} )) $(( Y - ${top:-0} ))"
}

settings_frame_at() { [[ "$(settings_frame_position "$1")" == "$2 $3" ]]; }

# settings_drag WINDOW X Y: moves the window as a user does, dragging it with
# Alt and the left button held, until its outer top-left corner is at X,Y.
settings_drag()
{
    local w=$1 x=$2 y=$3 from_x from_y
    read -r from_x from_y < <(settings_frame_position "$w")
    desk_activate "$w"
    # Grab the window in its client area, well inside, and let go at the
    # same spot moved by the distance to go.
    local gx gy X Y
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -E '^[XY]=')"
    gx=$(( X + 20 )) gy=$(( Y + 20 ))
    xdotool mousemove "$gx" "$gy" keydown alt mousedown 1 \
        mousemove $(( gx + 10 )) $(( gy + 10 )) \
        mousemove $(( gx + x - from_x )) $(( gy + y - from_y )) mouseup 1 keyup alt 2>/dev/null
    desk_wait_until "$DESK_TIMEOUT" settings_frame_at "$w" "$x" "$y" \
        || desk_fail "window dragged to $(settings_frame_position "$w"), not to $x $y"
}

# settings_other_window [CLOCK]: a window of the program that is not its clock
# window CLOCK (a box or a dialog), or failure when there is none.
settings_other_window()
{
    local x
    for x in $(desk_windows "$DESK_APP_PID"); do
        [[ "$x" != "${1:-}" ]] && { echo "$x"; return 0; }
    done
    return 1
}

# settings_answer_error_boxes CLOCK MOST: after the clock window CLOCK was
# closed, answers with Enter each error box the program shows on its way out,
# taking a screenshot of each, until the program ends; fails on more than
# MOST boxes or on a window that is not a dialog box. Sets SETTINGS_BOXES to
# the number of boxes.
settings_answer_error_boxes()
{
    local clock=$1 most=$2 box
    SETTINGS_BOXES=0
    box_or_end() { settings_other_window "$clock" >/dev/null || desk_not_running "$DESK_APP_PID"; }
    while true; do
        desk_wait_until "$DESK_TIMEOUT" box_or_end || desk_fail "neither an error box nor the end after the close"
        box=$(settings_other_window "$clock") || break
        SETTINGS_BOXES=$(( SETTINGS_BOXES + 1 ))
        (( SETTINGS_BOXES <= most )) || desk_fail "more than $most error boxes"
        desk_wait_state "$box" Normal || desk_fail "error box $SETTINGS_BOXES not shown"
        xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG \
            || desk_fail "window $SETTINGS_BOXES after the close, titled '$(desk_title "$box")', is not a dialog box"
        desk_log "error box $SETTINGS_BOXES titled '$(desk_title "$box")': $(desk_screenshot "error-box-$SETTINGS_BOXES")"
        desk_key "$box" Return
        box_gone() { [[ "$(desk_window_state "$box")" != Normal ]] && ! desk_windows "$DESK_APP_PID" | grep -qx "$box"; }
        desk_wait_until "$DESK_TIMEOUT" box_gone || desk_fail "Enter did not answer error box $SETTINGS_BOXES"
    done
    desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after the error boxes were answered"
}

# settings_start_first_run: starts the program on settings it reads as a first
# start and waits until its clock window, the only window, counts down to the
# default alarm; sets SETTINGS_CLOCK to that window.
settings_start_first_run()
{
    local other
    desk_start_app
    SETTINGS_CLOCK=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window"
    desk_wait_state "$SETTINGS_CLOCK" Normal || desk_fail "clock window not shown"
    desk_wait_title "$SETTINGS_CLOCK" '^[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$' >/dev/null \
        || desk_fail "the title never showed the time left (title: $(desk_title "$SETTINGS_CLOCK"))"
    other=$(settings_other_window "$SETTINGS_CLOCK") \
        && desk_fail "a window titled '$(desk_title "$other")' at the start"
    return 0
}

# settings_expect_save_refused CLOCK MESSAGE [WAY]: the program cannot write
# its settings file. Closed by the user (CLOCK is its clock window) it says
# MESSAGE in one or more error boxes and nothing on standard error; started
# again and ended by SIGTERM, with nobody there to answer a box, it says
# MESSAGE on standard error as many times as there were boxes. After each end
# the caller's file_as_it_was LABEL checks that nothing was changed. WAY names
# the case in the messages and in the boxes' screenshots.
settings_expect_save_refused()
{
    local main=$1 message=$2 way=${3:-}
    local tag=${way:+ ($way)} prefix=${way:+$way, } boxes reported n
    desk_close "$main"
    settings_answer_error_boxes "$main" 2
    boxes=$SETTINGS_BOXES
    (( boxes >= 1 )) || desk_fail "the program ended without a word although it could not save$tag"
    if [[ -n "$way" ]]; then
        for n in $(seq "$boxes"); do
            mv "$DESK_ARTIFACTS/error-box-$n.png" "$DESK_ARTIFACTS/$way-error-box-$n.png"
        done
    fi
    desk_log "${prefix}$boxes error box(es), exit status $DESK_EXIT_CODE"
    grep -qF "$message" "$DESK_TMP/app.log" \
        && desk_fail "the failure went to standard error although boxes were shown$tag"
    file_as_it_was "${prefix}user close"

    : >"$DESK_TMP/app.log"
    desk_start_app
    main=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "no clock window at the second start$tag"
    desk_wait_state "$main" Normal || desk_fail "clock window not shown at the second start$tag"
    desk_signal "$DESK_APP_PID" TERM
    desk_wait_exit "$DESK_APP_PID" 5 || desk_fail "still running 5 s after SIGTERM$tag"
    reported=$(grep -cxF "$message" "$DESK_TMP/app.log")
    (( reported == boxes )) \
        || desk_fail "'$message' reported $reported times on standard error, expected $boxes as the boxes$tag"
    file_as_it_was "${prefix}SIGTERM"
}
