#!/usr/bin/env bash
# Builds the Debian package build/package/vantrel_<version>_amd64.deb: the browser application's
# chart library from web-ui, then a release tree without tests, benchmarks and fuzz targets that
# builds only what the package holds, then CPack. The version is the project version of
# CMakeLists.txt, plus the `git describe` revision when the sources are a repository.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --package
(cd web-ui && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build)
# Every option that decides what the package holds is given here, never taken from the cache.
scripts/build.sh package -DVANTREL_SANITIZE= -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=OFF \
    -DVANTREL_LIBFUZZER=OFF -DVANTREL_BUILD_SHELL=ON
rm -f build/package/vantrel_*.deb
(cd build/package && cpack -G DEB >/dev/null)
ls build/package/vantrel_*.deb
