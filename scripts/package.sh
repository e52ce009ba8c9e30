#!/usr/bin/env bash
# Builds the Debian package build/package/vantrel_<version>_amd64.deb: the browser application's
# chart library from web-ui, then the release tree (shared with the demo and the benchmarks)
# without tests and fuzz targets, then CPack. The version is the project version of
# CMakeLists.txt, plus the `git describe` revision when the sources are a repository.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --package
(cd web-ui && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build)
# Every option that decides what the package holds is given here, never taken from the cache;
# the benchmarks, which the package does not hold, are left as the tree has them.
scripts/build.sh release -DVANTREL_SANITIZE= -DVANTREL_BUILD_TESTS=OFF -DVANTREL_LIBFUZZER=OFF \
    -DVANTREL_BUILD_SHELL=ON
mkdir -p build/package
rm -f build/package/vantrel_*.deb build/release/vantrel_*.deb
(cd build/release && cpack -G DEB >/dev/null)
mv build/release/vantrel_*.deb build/package/
ls build/package/vantrel_*.deb
