#!/usr/bin/env bash
# The command line on a real desktop. A wrong option is answered on the
# terminal with status 2 and opens no window; Qt's own options (-style,
# -platform) start the program as usual; while it runs, --version and --help
# answer on the terminal and leave the running program alone (it is not
# brought back from the taskbar), and none of them touches the settings file;
# --version answers from a folder whose name is not UTF-8 text too.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_file_lib.sh"
desk_init "$1"
desk_start_x
file=$(desk_config_file)
config_is_empty() { [[ -z "$(ls -A "$XDG_CONFIG_HOME")" ]]; }

# answer EXPECTED-STATUS ARGS...: runs the program to answer the command
# line; its output in $DESK_TMP/out and $DESK_TMP/err.
answer()
{
    local expected=$1; shift
    timeout 20 "$DESK_PROGRAM" "$@" >"$DESK_TMP/out" 2>"$DESK_TMP/err"
    local status=$?
    [[ $status == "$expected" ]] || desk_fail "'$*' ended with status $status, not $expected: $(cat "$DESK_TMP/err")"
}

answer 2 --no-such-option
grep -q "Unknown option 'no-such-option'" "$DESK_TMP/err" || desk_fail "no error for a wrong option"
grep -q "^Usage: " "$DESK_TMP/err" || desk_fail "no help after the error"
[[ ! -s "$DESK_TMP/out" ]] || desk_fail "a wrong option wrote to standard output"
[[ -z "$(wmctrl -l -p 2>/dev/null)" ]] || desk_fail "a wrong option left a window"
config_is_empty || desk_fail "a wrong option touched the configuration folder"

# Qt's own options still start the program.
desk_start_app -style Fusion -platform xcb
main=$(desk_wait_window "$DESK_APP_PID" '.') || desk_fail "the program did not start with Qt's own options"
desk_wait_state "$main" Normal || desk_fail "clock window not shown"
desk_minimize "$main"
desk_wait_until "$DESK_TIMEOUT" eval '! desk_state_is "$main" Normal' || desk_fail "clock window not minimised"

answer 0 --version
[[ "$(cat "$DESK_TMP/out")" == "Restiq Alarm 1.4.2.6" ]] || desk_fail "--version printed '$(cat "$DESK_TMP/out")'"
answer 0 --help
grep -q -- "--version" "$DESK_TMP/out" || desk_fail "--help does not list --version"
answer 2 -x
# A start that handed over would have brought the clock window back by now;
# each answer above has ended, so give a hand-over the same time to show.
desk_wait_until 2 desk_state_is "$main" Normal && desk_fail "answering the command line restored the running program"
[[ ! -e "$file" ]] || desk_fail "the settings file was written while the program runs"

# The clock window may sit in the tray, out of the window manager's reach: the
# session's way of ending the program, which writes the settings as Exit does.
kill -TERM "$DESK_APP_PID"
desk_wait_exit "$DESK_APP_PID" || desk_fail "still running after SIGTERM"
[[ "$DESK_EXIT_CODE" == 0 ]] || desk_fail "exit status $DESK_EXIT_CODE"
[[ -e "$file" ]] || desk_fail "the program started with Qt's options wrote no settings at its end"

# From a folder whose name is not UTF-8 text the program still finds its own
# version in its file.
odd=$DESK_TMP/$(printf 'caf\xe9')
mkdir "$odd" && cp "$DESK_PROGRAM" "$odd/" || desk_fail "cannot copy the program"
version=$("$odd/$(basename "$DESK_PROGRAM")" --version 2>&1) || desk_fail "--version from $odd failed: $version"
[[ "$version" == "Restiq Alarm 1.4.2.6" ]] || desk_fail "--version from $odd printed '$version'"
desk_pass
