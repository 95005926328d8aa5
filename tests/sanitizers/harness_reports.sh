#!/usr/bin/env bash
# In a sanitized build, a fault the sanitizers find in the real program fails
# the desktop test it happens in, though the test never looks at the
# program's output or exit status: a leak reported as the program ends, a
# read past a heap block and undefined behaviour. Without a fault the same
# run passes, so the harness finds nothing in a clean program.
#   harness_reports.sh PROGRAM FAULT_LIBRARY
set -uo pipefail
here=$(dirname "$0")
program=$1 fault_library=$2
artifacts=${DESK_ARTIFACTS:-$(mktemp -d)}
mkdir -p "$artifacts"
log() { printf '[%s] %s\n' "${DESK_TEST_NAME:-sanitizer_reports}" "$*" >&2; }
failed=0

# fault, the exit status the run must end with, what its output must name
cases=(
    "none      0"
    "leak      1 ERROR: LeakSanitizer: detected memory leaks"
    "overflow  1 ERROR: AddressSanitizer: heap-buffer-overflow"
    "undefined 1 runtime error: signed integer overflow"
)
for entry in "${cases[@]}"; do
    read -r fault expected_status expected_text <<<"$entry"
    output=$artifacts/$fault.log
    RESTIQ_SANITIZED=1 DESK_TEST_NAME=sanitizer_$fault DESK_ARTIFACTS=$artifacts/$fault \
        bash "$here/fault_run.sh" "$program" "$fault_library" "$fault" >"$output" 2>&1
    status=$?
    if [[ $status == 77 ]]; then
        log "SKIP: $(grep -m1 SKIP "$output")"
        exit 77
    fi
    if [[ $status != "$expected_status" ]]; then
        log "FAIL: the run with fault '$fault' ended with status $status, not $expected_status:"
        sed 's/^/    /' "$output" >&2
        failed=1
    elif [[ -n "$expected_text" ]] \
        && ! { grep -qF "$expected_text" "$output" && grep -q 'fault_preload.cpp' "$output"; }; then
        log "FAIL: the run with fault '$fault' failed without showing the report of the fault:"
        sed 's/^/    /' "$output" >&2
        failed=1
    else
        log "fault '$fault': status $status as expected"
    fi
done
((failed)) && exit 1
log "PASS"
