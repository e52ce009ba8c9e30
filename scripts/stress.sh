#!/usr/bin/env bash
# Repeats the threaded tests under ThreadSanitizer until one fails or the time is up:
#   scripts/stress.sh [seconds] [ctest options...]
# Works on the TSan tree build/tsan as scripts/test.sh builds it. Each round runs the chosen
# threaded tests once, twice as many at a time as there are cores (VANTREL_STRESS_JOBS), so that
# they crowd each other as on a busy machine. The first half of the time goes to the threaded
# tests of the subsystems changed lately (since VANTREL_STRESS_SINCE, a git revision, by default
# the newest commit at least 12 hours older than HEAD, with uncommitted changes counted too),
# since new code is where a race most likely hides; the rest to all of them. No round starts
# after [seconds] (default 60); the round in progress finishes. The first failure ends the run
# with the round's output and status 1. Further options go to ctest, e.g. -R 'LanUnits|RtuLink'.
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
    echo "  scripts/build.sh tsan --target threaded_tests -DVANTREL_BUILD_SHELL=ON -DVANTREL_BUILD_BENCH=OFF" >&2
    exit 2
fi

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/shell/tsan_qt.supp}"
jobs="${VANTREL_STRESS_JOBS:-$((2 * $(nproc)))}"
log="$tree/stress.log"

# The subsystems (folders of src/ and tests/) changed since the base revision.
changed_subsystems() {
    local since="${VANTREL_STRESS_SINCE:-}"
    if [[ -z "$since" ]]; then
        local head_time
        head_time="$(git log -1 --format=%ct HEAD 2>/dev/null)" || return 0
        since="$(git log --format='%H %ct' HEAD | awk -v limit=$((head_time - 12 * 3600)) \
            '$2 <= limit { print $1; exit }')"
    fi
    [[ -n "$since" ]] || return 0
    git diff --name-only "$since" -- src tests 2>/dev/null | cut -d/ -f2 | sort -u
}

# A ctest -R pattern for the test suites of the threaded test programs in the changed
# subsystems' test folders; empty when there are none.
recent_tests_pattern() {
    local subsystems
    subsystems="$(changed_subsystems | paste -sd, -)"
    [[ -n "$subsystems" ]] || return 0
    ctest --test-dir "$tree" -L threaded --show-only=json-v1 | python3 -c '
import json, re, sys
subsystems = set(sys.argv[1].split(","))
suites = set()
for test in json.load(sys.stdin)["tests"]:
    program = re.search(r"/tests/([^/]+)/", (test.get("command") or [""])[0])
    if program and program.group(1) in subsystems:
        suites.add(test["name"].split(".")[0])
if suites:
    print("^(" + "|".join(sorted(re.escape(suite) for suite in suites)) + ")[.]")
' "$subsystems"
}

round=0
# rounds <until> [ctest options...]: runs rounds of the threaded tests until SECONDS reaches
# <until>.
rounds() {
    local until="$1"
    shift
    while ((SECONDS < until)); do
        round=$((round + 1))
        if ! ctest --test-dir "$tree" -L threaded -j "$jobs" --no-tests=error --stop-on-failure \
            --output-on-failure "$@" >"$log" 2>&1; then
            cat "$log"
            echo "stress.sh: round $round failed after ${SECONDS} s (log: $log)" >&2
            exit 1
        fi
    done
}

end=$((SECONDS + seconds))
recent="$(recent_tests_pattern)"
if [[ -n "$recent" ]]; then
    echo "stress.sh: the first half goes to the recently changed suites $recent"
    rounds $((SECONDS + seconds / 2)) -R "$recent" "$@"
    echo "stress.sh: $round rounds of the recently changed suites passed"
fi
rounds "$end" "$@"
echo "stress.sh: $round rounds of the threaded tests passed in ${SECONDS} s"
