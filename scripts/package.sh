#!/usr/bin/env bash
# Builds the Debian packages into build/package/: vantrel (the recorder), vantrel-desktop (the
# tray application), vantrel-collect (the fleet collector) and vantrel-tools (the unit
# emulator), named <package>_<version>_<architecture>.deb. First the browser application's chart
# library from web-ui, then the release tree (shared with the demo and the benchmarks, built
# with Debian's hardening flags) without tests and fuzz targets, the man pages from the
# programs' --help, then CPack, once for all packages. packaging/package-version.sh gives the
# version.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --package
(cd web-ui && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build)
# Every option that decides what the packages hold is given here, never taken from the cache;
# the benchmarks, which no package holds, are left as the tree has them.
scripts/build.sh release -DVANTREL_SANITIZE= -DVANTREL_BUILD_TESTS=OFF -DVANTREL_LIBFUZZER=OFF \
    -DVANTREL_BUILD_SHELL=ON
cmake --build build/release --target man-pages
mkdir -p build/package
rm -f build/package/*.deb build/release/*.deb
(cd build/release && cpack -G DEB >/dev/null)
mv build/release/*.deb build/package/
ls build/package/*.deb
