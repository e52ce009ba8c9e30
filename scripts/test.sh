#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   - all tests and the fuzz corpora under AddressSanitizer + UBSan (tree build/asan),
#   - the threaded tests, the shell's among them, again under ThreadSanitizer (tree build/tsan),
#     then repeated for a while,
#   - the libraries under clang with its thread-safety analysis as errors (tree build/clang-locks),
#   - screenshots of the tray application under Xvfb (build/asan/artefacts/shell),
#   - the browser application end to end in headless Chromium (build/browser-artefacts),
#   - every fuzz target runs briefly under libFuzzer (clang, tree build/fuzz-asan),
#   - the Debian package is built (tree build/package) and checked, its recorder run extracted,
#   - the benchmarks are built (not run) in the ASan tree, so they cannot rot.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests

export VANTREL_WERROR=ON
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The suppressions name the races ThreadSanitizer sees inside Qt's own thread pool (see the file).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/shell/tsan_qt.supp"
jobs="$(nproc)"
passed=0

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

scripts/build.sh asan
run_ctest asan

# With the shell: its dialogs and tray window call into the engine from the user-interface thread.
scripts/build.sh tsan -DVANTREL_BUILD_SHELL=ON -DVANTREL_BUILD_BENCH=OFF
run_ctest tsan -L threaded
# The threaded tests again and again for a bounded time, to shake out rare interleavings.
scripts/stress.sh "${VANTREL_STRESS_SECONDS:-60}"

# Clang's thread-safety analysis over the libraries that share state between threads.
CC=clang CXX=clang++ cmake -S . -B build/clang-locks -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANTREL_WERROR=ON -DVANTREL_BUILD_SHELL=OFF -DVANTREL_BUILD_TESTS=OFF \
    -DVANTREL_BUILD_BENCH=OFF
cmake --build build/clang-locks -j "$jobs" --target vantrel_storage vantrel_config vantrel_io \
    vantrel_web vantrel_record vantrel_trend vantrel_api vantrel_publish vantrel_engine \
    vantrel_collect vantrel_unit_emulator

# Pictures of the tray menu, the version box and the dialogs under a virtual X server.
tests/shell/screenshots.sh build/asan

# The browser application in headless Chromium against a real recorder on the demo unit.
scripts/browser-test.sh build/asan/src/app/vantreld | tee build/browser-test.log
browser_passed="$(sed -n 's/^# pass \([0-9]*\)$/\1/p' build/browser-test.log | tail -n 1)"
passed=$((passed + ${browser_passed:-0}))

scripts/fuzz.sh "${VANTREL_FUZZ_SECONDS:-20}"

tests/package/package-test.sh

# No cycle and no upward include between the libraries of src/.
scripts/layer-check.py
scripts/format-check.sh
echo "Tests: $passed passed, 0 failed"
