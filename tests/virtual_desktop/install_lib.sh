# What tests/virtual_desktop/install.sh and package.sh share: the build's identity,
# read back from its CMake cache, and the first start of an installed program.
# Sourced after lib.sh.

# install_read_build BUILD_DIR: sets BUILD_DIR, SOURCE_DIR, VERSION and APP_ID.
install_read_build()
{
    BUILD_DIR=$(realpath "$1")
    local cache=$BUILD_DIR/CMakeCache.txt
    [[ -f "$cache" ]] || desk_fail "no CMake cache in $BUILD_DIR"
    SOURCE_DIR=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")
    APP_ID=$(sed -n 's/^set(RESTIQ_APP_ID "\(.*\)")$/\1/p' "$SOURCE_DIR/CMakeLists.txt")
    [[ -n "$SOURCE_DIR" && -n "$VERSION" && -n "$APP_ID" ]] \
        || desk_fail "cannot read the source folder, version and id of $BUILD_DIR"
}

# install_first_start PROGRAM SHOT: the first start of PROGRAM from an empty
# folder, at a moment when the first-start alarm is counting down. The default
# picture that alarm names must be found among the program's own installed
# data: the desktop's data folders are pointed at an empty folder, so that a
# copy installed elsewhere on the machine cannot stand in for it. No error box
# comes up, the clock ticks, the clock window is the only window, and it ends
# on a user's close. The screen is saved as SHOT in the artifacts.
install_first_start()
{
    local program=$1 shot=$2 w first windows
    DESK_PROGRAM=$program
    mkdir -p "$DESK_TMP/no-data-dirs"
    DESK_APP_ENV=("XDG_DATA_DIRS=$DESK_TMP/no-data-dirs")
    [[ -n "${DISPLAY:-}" ]] || desk_start_x
    desk_faketime '2024-03-04 11:30:00'
    desk_start_app
    w=$(desk_wait_window "$DESK_APP_PID" '^.+$') || desk_fail "$program showed no window"
    first=$(desk_title "$w")
    [[ "$first" != Error ]] || desk_fail "error box at the first start of $program"
    desk_close_first_start_preferences
    # The clock counts down to the first-start alarm (due every 15 minutes),
    # so that alarm, and the picture it names, have been loaded.
    desk_wait_title "$w" '^[0-9]{1,2}:[0-9]{2}$' >/dev/null \
        || desk_fail "the clock window never counted down to the first-start alarm (title: $(desk_title "$w"))"
    desk_wait_state "$w" Normal || desk_fail "the clock window of $program is not shown"
    desk_screenshot "$shot" >/dev/null
    windows=$(desk_windows "$DESK_APP_PID")
    [[ "$windows" == "$w" ]] \
        || desk_fail "more windows than the clock window: $(for x in $windows; do desk_title "$x"; echo -n ' / '; done)"
    desk_close "$w"
    desk_wait_exit "$DESK_APP_PID" || desk_fail "$program did not end on a user close"
    unset DESK_APP_ENV
}
