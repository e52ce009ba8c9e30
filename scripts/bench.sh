#!/usr/bin/env bash
# Installs the benchmark peers, builds the release tree and runs the benchmarks named on the
# command line (default: all of them): scripts/bench.sh [bench_name ...]
# scripts/bench.sh --list builds them and only lists their names (no peers needed).
# Benchmarks that take long (idle CPU, tick accuracy) accept their own options after "--":
# run them directly from build/release/bench/ for that.
set -euo pipefail
cd "$(dirname "$0")/.."

bench_dir=build/release/bench
list=false
if [[ "${1:-}" == --list ]]; then
    list=true
    shift
    scripts/install-deps.sh
else
    scripts/install-deps.sh --bench
fi
# The release tree is shared with scripts/run-demo.sh, which turns the benchmarks off: every
# option that decides what this script needs is given here, never taken from the cache.
scripts/build.sh release -DVANTREL_BUILD_BENCH=ON -DVANTREL_BUILD_TESTS=OFF

all=()
if [[ -d "$bench_dir" ]]; then
    mapfile -t all < <(find "$bench_dir" -type f -perm -u+x -name 'bench_*' | sort)
fi
if ((${#all[@]} == 0)); then
    echo "bench.sh: the build made no benchmark programs in $bench_dir" >&2
    exit 1
fi

selected=()
for name in "$@"; do
    found=""
    for binary in "${all[@]}"; do
        if [[ "$(basename "$binary")" == "$name" ]]; then
            found="$binary"
        fi
    done
    if [[ -z "$found" ]]; then
        echo "bench.sh: no benchmark named $name; there are: ${all[*]##*/}" >&2
        exit 1
    fi
    selected+=("$found")
done
((${#selected[@]})) || selected=("${all[@]}")

for binary in "${selected[@]}"; do
    if $list; then
        basename "$binary"
    else
        echo "== $(basename "$binary")"
        "$binary"
    fi
done
