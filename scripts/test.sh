#!/usr/bin/env bash
# Sets up, builds and runs every test: logic, widgets, and the real program on
# a virtual desktop. Extra arguments go to ctest (for example -R alarm).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
