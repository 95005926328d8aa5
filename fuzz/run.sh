#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each of them.
#
#   fuzz/run.sh                 a short run: 5 seconds a target (part of scripts/test.sh)
#   fuzz/run.sh SECONDS         SECONDS a target (fuzz/run.sh 1800 for a long run)
#   fuzz/run.sh SECONDS NAME... only these targets (inifile, datetimeformat,
#                               format, versionblock, elfsection)
#
# Each target starts from its committed seeds in fuzz/corpus/<name> and keeps
# what it learns in build-fuzz/corpus/<name>, so a later run goes on from
# there; the committed seeds are never written. An input that breaks a target
# is saved in build-fuzz/findings/<name>/ and the script ends with status 1;
# `build-fuzz/fuzz_<name> FILE` replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-5}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(inifile datetimeformat format versionblock elfsection)

bash "$root/scripts/install-deps.sh"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null

# A finding must stop the run at once and say where it is; leaks are findings too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The targets run with no display and never need one.
export QT_QPA_PLATFORM=offscreen

# One target: its verdict on standard output (a finding on standard error)
# and status 1 when it found a fault.
fuzz_target()
{
    local name=$1 corpus=$build/corpus/$1 findings=$build/findings/$1 log=$build/findings/$1.log runs
    mkdir -p "$corpus" "$findings"
    # One process a target, so the figures stay comparable; the memory limit
    # keeps a target that allocates without bound from taking the machine
    # with it.
    if "$build/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
        runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
        echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, nothing found"
    else
        echo "fuzz $name: FOUND A FAULT (input and log in $findings/, $log)" >&2
        grep -E 'check failed|runtime error|ERROR: |SUMMARY' "$log" | head -5 >&2 || true
        return 1
    fi
}

# As many targets at a time as there are processors; the verdicts are told in
# the targets' order.
verdicts=$(mktemp -d)
trap 'rm -rf "$verdicts"' EXIT
running=0
for name in "${targets[@]}"; do
    if ((running >= $(nproc))); then
        wait -n || true
        ((--running))
    fi
    { fuzz_target "$name" >"$verdicts/$name.out" 2>"$verdicts/$name.err"; echo $? >"$verdicts/$name.status"; } &
    ((++running))
done
wait
failed=()
for name in "${targets[@]}"; do
    cat "$verdicts/$name.out"
    cat "$verdicts/$name.err" >&2
    [[ "$(cat "$verdicts/$name.status" 2>/dev/null)" == 0 ]] || failed+=("$name")
done
((${#failed[@]} == 0)) || { echo "fuzz: faults found in ${failed[*]}" >&2; exit 1; }
