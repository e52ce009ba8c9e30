#!/usr/bin/env bash
# Repeats the threaded tests under ThreadSanitizer until one fails or the time is up:
#   scripts/stress.sh [seconds] [ctest options...]
# Works on the TSan tree build/tsan as scripts/test.sh builds it. Each round runs every threaded
# test once, twice as many at a time as there are cores (VANTREL_STRESS_JOBS), so that they crowd
# each other as on a busy machine. No round starts after [seconds] (default 60); the round in
# progress finishes. The first failure ends the run with the round's output and status 1.
# Further options go to ctest, e.g. -R 'LanUnits|RtuLink' to stress a few tests.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if (($# > 0)); then
    shift
fi
if [[ ! "$seconds" =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/stress.sh [seconds] [ctest options...]" >&2
    exit 2
fi

tree=build/tsan
if [[ ! -f "$tree/CTestTestfile.cmake" ]]; then
    echo "stress.sh: no ThreadSanitizer tree in $tree; build it first:" >&2
    echo "  scripts/build.sh tsan -DVANTREL_BUILD_SHELL=ON -DVANTREL_BUILD_BENCH=OFF" >&2
    exit 2
fi

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/shell/tsan_qt.supp}"
jobs="${VANTREL_STRESS_JOBS:-$((2 * $(nproc)))}"
log="$tree/stress.log"
end=$((SECONDS + seconds))
round=0
while ((SECONDS < end)); do
    round=$((round + 1))
    if ! ctest --test-dir "$tree" -L threaded -j "$jobs" --no-tests=error --stop-on-failure \
        --output-on-failure "$@" >"$log" 2>&1; then
        cat "$log"
        echo "stress.sh: round $round failed after ${SECONDS} s (log: $log)" >&2
        exit 1
    fi
done
echo "stress.sh: $round rounds of the threaded tests passed in ${SECONDS} s"
