#!/usr/bin/env bash
# Installs the Debian packages the build, the recorder and the tests need. Idempotent: only
# missing packages are installed, and the package lists are refreshed once, only when needed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    # Compiler cache shared by every build tree and clone on the machine.
    ccache
    libexpat1-dev zlib1g-dev
    # HTTPS on the web port.
    libssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libmodbus-dev socat libsystemd-dev
    libmosquitto-dev
    # The fleet collector and its peers: PostgreSQL client, JSON parser, and the
    # broker and database server the fleet tests start.
    libpq-dev rapidjson-dev mosquitto mosquitto-clients postgresql
    qt6-base-dev
)
# CPack's Debian generator finds the programs' library dependencies with these; help2man makes
# the man pages from the programs' --help.
package_tools=(dpkg-dev file help2man)
case "${1:-}" in
    # The package test also checks the package with lintian, the unit with systemd-analyze and
    # the extracted recorder with curl; the web tests make network namespaces with ip.
    --tests) packages+=(chromium xvfb x11-utils trayer fonts-ipafont-gothic clang
                        libclang-rt-14-dev "${package_tools[@]}" lintian systemd curl
                        openssl iproute2) ;;
    --package) packages+=("${package_tools[@]}") ;;
    # Peers and load tools the benchmarks compare against.
    --bench) packages+=(wrk nginx-light civetweb slowhttptest curl chromium fonts-ipafont-gothic) ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# The browser application's build and tests run on Node.js; Debian's own is enough where the
# machine has none.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
