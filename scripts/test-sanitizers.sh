#!/usr/bin/env bash
# Sets up, builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-sanitize (or $BUILD_DIR) and runs the whole test suite there,
# the real program on the virtual desktop included. Any sanitizer report fails
# its test. Extra arguments go to ctest (for example -R inifile or -L desktop).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-sanitize}

# Leaks are looked for in every process; only leaks inside system libraries
# are suppressed, by name (tests/sanitizers/lsan.supp). libfaketime, which the
# desktop tests preload to fake the date, comes ahead of the sanitizer runtime
# in the list of libraries: that order is wanted, so it is not checked.
# Undefined behaviour ends the process at once (the build also makes it fatal).
export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The build runs some of what it builds (the version block's writer), sanitized too.
BUILD_DIR=$build bash "$root/scripts/build.sh" -DRESTIQ_SANITIZE=ON
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
