#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks it as a user would meet it: its
# contents and control data, lintian without errors, the recorder extracted into a scratch
# folder serving its browser application with only --data, and the systemd unit verified
# against the extracted tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
    echo "package-test: $*" >&2
    exit 1
}

started=$SECONDS
scripts/package.sh
echo "package-test: the package took $((SECONDS - started)) s to build"
mapfile -t debs < <(ls build/package/vantrel_*_amd64.deb)
((${#debs[@]} == 1)) || fail "expected one package in build/package, found: ${debs[*]}"
deb="${debs[0]}"

scratch="$(mktemp -d)"
daemon=""
cleanup() {
    if [[ -n "$daemon" ]] && kill -0 "$daemon" 2>/dev/null; then
        kill -TERM "$daemon"
        wait "$daemon" || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# Contents: every file the package promises, and nothing outside the folders it owns.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$scratch/contents"
for file in /usr/bin/vantreld /usr/bin/vantrel /usr/bin/vantrel-unit-emulator /usr/bin/vantrel-trd \
    /usr/bin/vantrel-collect \
    /usr/share/vantrel/html/index.html /usr/share/vantrel/html/js/app.js \
    /usr/share/vantrel/html/lib/uPlot.esm.js /usr/share/vantrel/html/lib/uPlot.min.css \
    /lib/systemd/system/vantreld.service /lib/systemd/system/vantrel-collect.service \
    /usr/share/applications/vantrel.desktop \
    /usr/share/icons/hicolor/scalable/apps/vantrel.svg /etc/xdg/autostart/vantrel.desktop \
    /usr/share/doc/vantrel/copyright /usr/share/doc/vantrel/changelog.gz; do
    grep -qxF "$file" "$scratch/contents" || fail "$file is missing from the package"
done
owned='^/(usr/bin/|usr/share/vantrel/|usr/share/doc/vantrel/|usr/share/applications/|usr/share/icons/|lib/systemd/system/|etc/xdg/autostart/)'
if stray="$(grep -v '/$' "$scratch/contents" | grep -Ev "$owned")"; then
    fail "files outside the package's folders: $stray"
fi
for part in postinst prerm postrm conffiles; do
    dpkg-deb -I "$deb" "$part" >/dev/null || fail "the package has no $part"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in adduser libsystemd0 libmodbus5; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

# lintian runs as root here, as everything in this container does. Its exit status counts
# warnings too; only its errors fail the test.
lintian --allow-root --tag-display-limit 0 "$deb" | tee "$scratch/lintian.txt" || true
if grep -q '^E:' "$scratch/lintian.txt"; then
    fail "lintian reports errors"
fi

# The extracted recorder, started outside the source tree with only --data: it finds its
# browser application beside its own folder.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
version_text="$("$root/usr/bin/vantreld" --version)"
package_version="$(dpkg-deb -f "$deb" Version)"
[[ "$version_text" == "Vantrel Ver${package_version%%+*} "* ]] ||
    fail "vantreld --version says '$version_text' in package $package_version"
[[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/vantrel" --version)" == "$version_text" ]] ||
    fail "vantrel --version differs from vantreld's '$version_text'"

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
data="$scratch/data"
mkdir -p "$data"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<VTR1><CFG_WEB><PORT>%s</PORT></CFG_WEB></VTR1>\r\n' \
    "$port" >"$data/config.xml"
(cd "$scratch" && exec "$root/usr/bin/vantreld" --data "$data") 2>"$scratch/vantreld.err" &
daemon=$!
url="http://127.0.0.1:$port"
# The web server listens after the engine's warm-up; the deadline is only a safety net.
deadline=$((SECONDS + 60))
until curl -sf -o /dev/null -u admin:tulvo "$url/index.html"; do
    kill -0 "$daemon" 2>/dev/null || fail "vantreld ended: $(cat "$scratch/vantreld.err")"
    ((SECONDS < deadline)) || fail "vantreld did not serve on port $port"
    sleep 0.2
done
# The server compresses what it sends; --compressed undoes that.
for file in index.html lib/uPlot.esm.js; do
    curl -sf --compressed -u admin:tulvo "$url/$file" -o "$scratch/fetched" ||
        fail "GET /$file failed"
    cmp -s "$scratch/fetched" "$root/usr/share/vantrel/html/$file" ||
        fail "/$file differs from the packaged file"
done
kill -TERM "$daemon"
wait "$daemon" || fail "vantreld did not stop cleanly on SIGTERM"
daemon=""
grep -q 'Start Vantrel' "$data/Log.txt" || fail "no Start Vantrel in Log.txt"

# systemd-analyze verify resolves the unit's ExecStart and default dependencies inside --root:
# the extracted tree holds the program, and a copy of this machine's units supplies the targets
# (no running systemd is needed).
cp -rn /lib/systemd/system/. "$root/lib/systemd/system/"
verify="$(systemd-analyze verify --root="$root" /lib/systemd/system/vantreld.service \
    /lib/systemd/system/vantrel-collect.service 2>&1)" ||
    fail "systemd-analyze verify failed: $verify"
# It only warns about unknown keys and values, so any word from it is a failure.
[[ -z "$verify" ]] || fail "systemd-analyze verify: $verify"
echo "package-test: passed ($deb)"
