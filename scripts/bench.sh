#!/usr/bin/env bash
# Installs the benchmark peers, builds the release tree and runs the benchmarks named on the
# command line (default: all of them): scripts/bench.sh [--repeat N] [bench_name ...]
# scripts/bench.sh --list builds them and only lists their names (no peers needed).
# Benchmarks that take long (idle CPU, tick accuracy) accept their own options after "--":
# run them directly from build/release/bench/ for that.
# "bench_browser" runs tests/browser/bench.mjs against the release vantreld; it is run only when
# named (it needs Chromium, and polls live for VANTREL_BENCH_MINUTES).
# Each benchmark prints lines "RATIO <name> <value>" (ours / peer, or a figure of ours where
# there is no peer); the closing table shows each ratio's median and its spread over the
# --repeat N runs of every benchmark (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."

bench_dir=build/release/bench
browser_bench=tests/browser/bench.mjs
list=false
repeat=1
case "${1:-}" in
    --list)
        list=true
        shift
        ;;
    --repeat)
        repeat="${2:-}"
        shift 2 || true
        if ! [[ "$repeat" =~ ^[1-9][0-9]*$ ]]; then
            echo "bench.sh: --repeat needs a positive count" >&2
            exit 1
        fi
        ;;
esac
if $list; then
    scripts/install-deps.sh
else
    scripts/install-deps.sh --bench
fi
# The release tree is shared with scripts/run-demo.sh and scripts/package.sh: every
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
    if [[ "$name" == bench_browser ]]; then
        selected+=("$browser_bench")
        continue
    fi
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

label() {
    if [[ "$1" == "$browser_bench" ]]; then
        echo bench_browser
    else
        basename "$1"
    fi
}

run_one() {
    if [[ "$1" == "$browser_bench" ]]; then
        node "$browser_bench" build/release/src/app/vantreld
    else
        "$1"
    fi
}

if $list; then
    for binary in "${selected[@]}"; do
        label "$binary"
    done
    (($#)) || echo bench_browser
    exit 0
fi

# The browser benchmark drives the page as served from html/, with the chart library that the
# web-ui build copies into it.
for binary in "${selected[@]}"; do
    if [[ "$binary" == "$browser_bench" ]]; then
        (cd web-ui && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build)
    fi
done

output=$(mktemp)
trap 'rm -f "$output"' EXIT
for ((round = 1; round <= repeat; round++)); do
    for binary in "${selected[@]}"; do
        echo "== $(label "$binary") (run $round of $repeat)"
        run_one "$binary" | tee -a "$output"
    done
done

echo
echo "== ratios over $repeat run(s): median (min - max)"
# Colour codes a benchmark leaves at the start of a line are dropped first.
sed 's/\x1b\[[0-9;]*m//g' "$output" | { grep '^RATIO ' || true; } | sort -k2,2 -k3,3g | awk '
    function flush() {
        if (n == 0) return
        median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        printf "%-24s %10.3f  (%.3f - %.3f)  n=%d\n", name, median, v[1], v[n], n
    }
    $2 != name { flush(); name = $2; n = 0 }
    { v[++n] = $3 }
    END { flush() }'

