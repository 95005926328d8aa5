#!/usr/bin/env bash
# One start of the real program in the desktop harness with the fault library
# preloaded after libfaketime, as a test with a faked date has it: closes the
# clock window if one shows and passes without looking at the program's exit
# status or output, as many desktop tests do. The harness alone must turn a
# sanitizer's report into a failure.
#   fault_run.sh PROGRAM FAULT_LIBRARY FAULT   (FAULT: none, leak, overflow, undefined)
source "$(dirname "$0")/../virtual_desktop/lib.sh"
desk_init "$1"
fault_library=$2 fault=$3
faketime_library=$(desk_faketime_library) || desk_skip "libfaketime is not installed"
desk_start_x

DESK_APP_ENV=("LD_PRELOAD=$faketime_library $fault_library" "FAKETIME=@2024-03-04 11:30:00")
[[ "$fault" != none ]] && DESK_APP_ENV+=("RESTIQ_FAULT=$fault")
desk_start_app
if w=$(desk_wait_window "$DESK_APP_PID" '.'); then
    desk_close "$w"
    desk_wait_exit "$DESK_APP_PID"
fi
desk_pass
