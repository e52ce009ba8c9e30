#!/usr/bin/env bash
# Installs what is missing, builds the recorder and runs it headless on the built-in demo unit.
# The web UI is then on http://localhost:38080 (user "admin", password "tulvo").
# Extra arguments go to vantreld, e.g. --data /tmp/vantrel-demo or --trace.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The release tree is shared with scripts/bench.sh and scripts/package.sh: the options that
# decide what this script needs are given on every run, never taken from the cache.
scripts/build.sh release -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=OFF
# The browser application's chart library comes from npm.
(cd web-ui && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build)
exec build/release/src/app/vantreld --html html "$@"
