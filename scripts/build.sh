#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh <tree> [--target NAME] [cmake options...]
# Trees live in build/<tree>; a name ending in "asan" or "tsan" picks that sanitizer. Without
# --target every target of the tree is built.
# Options not given keep the values cached in the tree by an earlier run, so a caller passes
# every option that decides the targets it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh

tree="$1"
shift
targets=()
if [[ "${1:-}" == --target ]]; then
    targets=(--target "$2")
    shift 2
fi
case "$tree" in
    *asan) sanitize=address ;;
    *tsan) sanitize=thread ;;
    *) sanitize="" ;;
esac

build_type=RelWithDebInfo
[[ -n "$sanitize" ]] && build_type=Debug

cmake -S . -B "build/$tree" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DVANTREL_SANITIZE="$sanitize" -DVANTREL_WERROR="${VANTREL_WERROR:-OFF}" \
    "${compiler_cache_options[@]}" "$@"
cmake --build "build/$tree" -j "$(nproc)" "${targets[@]}"
