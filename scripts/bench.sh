#!/usr/bin/env bash
# Installs the benchmark peers, builds the release tree and runs the benchmarks named on the
# command line (default: all of them): scripts/bench.sh [bench_name ...]
# Benchmarks that take long (idle CPU, tick accuracy) accept their own options after "--":
# run them directly from build/release/bench/ for that.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --bench
scripts/build.sh release -DVANTREL_BUILD_TESTS=OFF

mapfile -t all < <(find build/release/bench -type f -perm -u+x -name 'bench_*' | sort)
for binary in "${all[@]}"; do
    name="$(basename "$binary")"
    if (($#)) && [[ ! " $* " == *" $name "* ]]; then
        continue
    fi
    echo "== $name"
    "$binary"
done
