#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (ASan+UBSan) and runs each one for a while,
# starting from its committed corpus: scripts/fuzz.sh [seconds per target, default 20]
# scripts/fuzz.sh --build only builds them. The config.xml reader, whose input users edit by
# hand, always gets at least a minute.
set -euo pipefail
cd "$(dirname "$0")/.."

CC=clang CXX=clang++ scripts/build.sh fuzz-asan -DVANTREL_LIBFUZZER=ON -DVANTREL_BUILD_TESTS=OFF \
    -DVANTREL_BUILD_BENCH=OFF -DVANTREL_BUILD_SHELL=OFF
if [[ "${1:-}" == --build ]]; then
    exit 0
fi
seconds="${1:-20}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
while read -r target; do
    [[ -n "$target" ]] || continue
    binary="$(find build/fuzz-asan/fuzz -type f -name "$target" -perm -u+x | head -n 1)"
    corpus="$work/$target"
    mkdir -p "$corpus"
    [[ -d "fuzz/corpus/$target" ]] && cp -r "fuzz/corpus/$target/." "$corpus/"
    duration="$seconds"
    [[ "$target" == fuzz_config_xml ]] && ((duration < 60)) && duration=60
    echo "fuzzing $target for ${duration}s"
    "$binary" -max_total_time="$duration" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$corpus" 2>"$work/$target.log" || { tail -n 60 "$work/$target.log"; exit 1; }
    grep -E "stat::number_of_executed_units" "$work/$target.log" || true
done < build/fuzz-asan/fuzz_targets.txt
