#!/usr/bin/env bash
# Sets up, builds and runs every test: logic, widgets, and the real program on
# a virtual desktop, then fuzzes the readers and formatters for a short while.
# Extra arguments go to ctest (for example -R alarm) and skip the fuzzing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

# A short fuzzing run of every reader and formatter (about 25 s), when the
# whole suite was asked for; fuzz/run.sh with a number of seconds runs longer.
if (($# == 0)); then
    bash "$root/fuzz/run.sh" "${FUZZ_SECONDS:-5}"
fi
