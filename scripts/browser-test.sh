#!/usr/bin/env bash
# Browser application: installs the npm packages from the lock file, copies the
# chart library into html/lib, and runs the end-to-end tests in headless Chromium
# against a real vantreld on the demo unit (temporary data folder, free port).
#   scripts/browser-test.sh [path/to/vantreld]     (default: build/release/src/app/vantreld)
# Screenshots go to build/browser-artefacts/; the last line counts them ("Pictures: N taken").
set -euo pipefail
cd "$(dirname "$0")/.."

vantreld="$(realpath "${1:-build/release/src/app/vantreld}")"
if [[ ! -x "$vantreld" ]]; then
    echo "browser-test: no vantreld at $vantreld (build it first)" >&2
    exit 1
fi
if [[ ! -x "${VANTREL_CHROMIUM:-/usr/bin/chromium}" ]]; then
    echo "browser-test: Chromium is missing (apt-get install chromium)" >&2
    exit 1
fi

(cd web-ui && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build)

export VANTRELD="$vantreld"
export VANTREL_BROWSER_ARTEFACTS="$PWD/build/browser-artefacts"
rm -rf "$VANTREL_BROWSER_ARTEFACTS"
mkdir -p "$VANTREL_BROWSER_ARTEFACTS"
node --test --test-concurrency=1 tests/browser/*.test.mjs
# Pictures for review, apart from the tests: they assert nothing.
node tests/browser/pictures.mjs "$vantreld"
