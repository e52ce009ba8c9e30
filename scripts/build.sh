#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh <tree> [cmake options...]
# Trees live in build/<tree>; a name ending in "asan" or "tsan" picks that sanitizer.
# Options not given keep the values cached in the tree by an earlier run, so a caller passes
# every option that decides the targets it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

tree="$1"
shift
case "$tree" in
    *asan) sanitize=address ;;
    *tsan) sanitize=thread ;;
    *) sanitize="" ;;
esac

build_type=RelWithDebInfo
[[ -n "$sanitize" ]] && build_type=Debug

cmake -S . -B "build/$tree" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DVANTREL_SANITIZE="$sanitize" -DVANTREL_WERROR="${VANTREL_WERROR:-OFF}" "$@"
cmake --build "build/$tree" -j "$(nproc)"
