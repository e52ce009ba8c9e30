#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   - the layer and format checks first, as they take seconds,
#   - all tests and the fuzz corpora under AddressSanitizer + UBSan (tree build/asan),
#   - the threaded tests, the shell's among them, again under ThreadSanitizer (tree build/tsan,
#     which builds only what they need), then repeated for a while, the recently changed first,
#   - pictures of the tray application under Xvfb (build/asan/artefacts/shell) and the browser
#     application end to end in headless Chromium (build/browser-artefacts), side by side with:
#   - every fuzz target briefly under libFuzzer (clang, tree build/fuzz-asan); the same tree
#     compiles every library with clang's thread-safety analysis as errors,
#   - the release tree (build/release): the benchmarks are built (not run), so they cannot rot,
#     and the Debian package is built from it and checked, its recorder run extracted.
# Every tree uses the machine's compiler cache (scripts/compiler-cache.sh). The time of each
# stage is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

export VANTREL_WERROR=ON
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The suppressions name the races ThreadSanitizer sees inside Qt's own thread pool (see the file).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/shell/tsan_qt.supp"
jobs="$(nproc)"
passed=0
mkdir -p build

stage_names=()
stage_seconds=()
print_stage_times() {
    echo "Stage times:"
    local i
    for i in "${!stage_names[@]}"; do
        printf '  %-44s %5d s\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
    done
    printf '  %-44s %5d s\n' "whole run" "$SECONDS"
}
trap print_stage_times EXIT

# stage <name> <command...>: runs one stage and notes its time.
stage() {
    local name="$1"
    shift
    local started=$SECONDS
    "$@"
    stage_names+=("$name")
    stage_seconds+=($((SECONDS - started)))
}

# run_ctest <tree> [ctest options...]: runs ctest and adds its count to the total.
run_ctest() {
    local tree="$1"
    shift
    local log="build/$tree/ctest.log"
    ctest --test-dir "build/$tree" --output-on-failure -j "$jobs" "$@" | tee "$log"
    local count
    count="$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)"
    passed=$((passed + ${count:-0}))
}

# The tray pictures, then the browser tests; meant to run beside the fuzz and package stages,
# since they mostly wait on Xvfb, Chromium and the recorder's own 100 ms clock.
pictures_and_browser() {
    local started=$SECONDS
    tests/shell/screenshots.sh build/asan
    echo "pictures: $((SECONDS - started)) s"
    scripts/browser-test.sh build/asan/src/app/vantreld
    echo "pictures and browser tests: $((SECONDS - started)) s"
}

stage "install packages" scripts/install-deps.sh --tests
# No cycle and no upward include between the libraries of src/.
stage "layer and format checks" bash -c 'scripts/layer-check.py && scripts/format-check.sh'

stage "build asan" scripts/build.sh asan -DVANTREL_BUILD_BENCH=OFF
stage "ctest asan" run_ctest asan

# With the shell: its dialogs and tray window call into the engine from the user-interface thread.
stage "build tsan (threaded tests)" scripts/build.sh tsan --target threaded_tests \
    -DVANTREL_BUILD_SHELL=ON -DVANTREL_BUILD_BENCH=OFF
stage "ctest tsan -L threaded" run_ctest tsan -L threaded
# The threaded tests again and again for a bounded time, to shake out rare interleavings.
stage "stress (tsan)" scripts/stress.sh "${VANTREL_STRESS_SECONDS:-60}"

# The trees of the last stages are built first, so that the stages that then run side by side
# each need about one core.
stage "build fuzz targets (clang)" scripts/fuzz.sh --build
stage "build release and benchmarks" scripts/build.sh release -DVANTREL_SANITIZE= \
    -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON -DVANTREL_LIBFUZZER=OFF \
    -DVANTREL_BUILD_SHELL=ON
pictures_and_browser >build/browser-test.log 2>&1 &
browser=$!
browser_started=$SECONDS
stage "fuzz" scripts/fuzz.sh "${VANTREL_FUZZ_SECONDS:-20}"
stage "package test" tests/package/package-test.sh
browser_status=0
wait "$browser" || browser_status=$?
stage_names+=("pictures and browser tests (side by side)")
stage_seconds+=($((SECONDS - browser_started)))
cat build/browser-test.log
if ((browser_status != 0)); then
    echo "test.sh: the pictures or the browser tests failed" >&2
    exit 1
fi
browser_passed="$(sed -n 's/^# pass \([0-9]*\)$/\1/p' build/browser-test.log | tail -n 1)"
passed=$((passed + ${browser_passed:-0}))
# Pictures assert nothing, so they are counted apart from the tests.
pictures="$(sed -n 's/^Pictures: \([0-9]*\) taken$/\1/p' build/browser-test.log |
    awk '{ sum += $1 } END { print sum + 0 }')"

trap - EXIT
print_stage_times
echo "Pictures for review: $pictures (not counted as tests)"
echo "Tests: $passed passed, 0 failed"
