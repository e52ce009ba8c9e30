#!/usr/bin/env bash
# Builds the Debian packages with scripts/package.sh (once) and checks them as an administrator
# meets them: each package's contents, control data and dependencies (no Qt and no libmodbus for
# the recorder), lintian without errors and without any hardening tag, man pages that say what
# --help says, a version that sorts above the previous commit's, the maintainer scripts through
# install, upgrade, remove and purge, the recorder extracted into a scratch folder serving its
# browser application with only --data, and the systemd units verified against the extracted
# tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
    echo "package-test: $*" >&2
    exit 1
}

started=$SECONDS
scripts/package.sh
echo "package-test: the packages took $((SECONDS - started)) s to build"

packages=(vantrel vantrel-desktop vantrel-collect vantrel-tools)
declare -A deb
for package in "${packages[@]}"; do
    mapfile -t found < <(ls build/package/"${package}"_*.deb)
    ((${#found[@]} == 1)) || fail "expected one $package package in build/package: ${found[*]}"
    deb[$package]="${found[0]}"
done
(($(ls build/package/*.deb | wc -l) == ${#packages[@]})) ||
    fail "build/package holds other packages: $(ls build/package)"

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

# Versions: one for all packages, growing from commit to commit. The previous commit's version
# comes from the same function run on that commit, not from a second build; the last form
# (<project version>+git.<hash>) of this commit must sort below too, or apt would refuse the
# upgrade from such a package.
version="$(dpkg-deb -f "${deb[vantrel]}" Version)"
for package in "${packages[@]}"; do
    [[ "$(dpkg-deb -f "${deb[$package]}" Version)" == "$version" ]] ||
        fail "$package has version $(dpkg-deb -f "${deb[$package]}" Version), vantrel $version"
done
[[ "$version" == "$(packaging/package-version.sh)" ]] ||
    fail "package version $version, packaging/package-version.sh says $(packaging/package-version.sh)"
[[ "$version" =~ ^[0-9]+:([0-9.]+)\+git([0-9]+)\.[0-9a-f]+(\.dirty)?$ ]] ||
    fail "version $version is not <epoch>:<project version>+git<count>.<hash>"
project_version="${BASH_REMATCH[1]}"
[[ "${BASH_REMATCH[2]}" == "$(git rev-list --count HEAD)" ]] ||
    fail "version $version does not count the $(git rev-list --count HEAD) commits"
if git rev-parse --verify --quiet HEAD~1 >/dev/null; then
    previous="$(packaging/package-version.sh HEAD~1)"
    dpkg --compare-versions "$version" gt "$previous" ||
        fail "$version does not sort above $previous of the previous commit"
fi
former="$project_version+git.$(git rev-parse --short HEAD)"
dpkg --compare-versions "$version" gt "$former" ||
    fail "$version does not sort above $former, the former form"

# Contents: every file each package promises, nothing outside the folders it owns, and no file
# in two packages.
declare -A promised=(
    [vantrel]="/usr/bin/vantreld /usr/bin/vantrel-trd
        /usr/share/vantrel/html/index.html /usr/share/vantrel/html/js/app.js
        /usr/share/vantrel/html/lib/uPlot.esm.js /usr/share/vantrel/html/lib/uPlot.min.css
        /lib/systemd/system/vantreld.service /etc/logrotate.d/vantrel
        /usr/share/man/man8/vantreld.8.gz /usr/share/man/man1/vantrel-trd.1.gz
        /usr/share/doc/vantrel/settings-api.md /usr/share/doc/vantrel/mqtt-payload.md"
    [vantrel-desktop]="/usr/bin/vantrel /usr/share/applications/vantrel.desktop
        /usr/share/icons/hicolor/scalable/apps/vantrel.svg /etc/xdg/autostart/vantrel.desktop
        /usr/share/man/man1/vantrel.1.gz"
    [vantrel-collect]="/usr/bin/vantrel-collect /lib/systemd/system/vantrel-collect.service
        /etc/vantrel/collect.conf /usr/share/man/man8/vantrel-collect.8.gz
        /usr/share/doc/vantrel-collect/collector.md"
    [vantrel-tools]="/usr/bin/vantrel-unit-emulator /usr/share/man/man1/vantrel-unit-emulator.1.gz"
)
declare -A owned=(
    [vantrel]='usr/share/vantrel/|lib/systemd/system/vantreld\.service|etc/logrotate\.d/'
    [vantrel-desktop]='usr/share/applications/|usr/share/icons/|etc/xdg/autostart/'
    [vantrel-collect]='lib/systemd/system/vantrel-collect\.service|etc/vantrel/|usr/share/lintian/overrides/vantrel-collect$'
    [vantrel-tools]='$^'
)
declare -A conffiles=(
    [vantrel]=/etc/logrotate.d/vantrel
    [vantrel-desktop]=/etc/xdg/autostart/vantrel.desktop
    [vantrel-collect]=/etc/vantrel/collect.conf
    [vantrel-tools]=""
)
for package in "${packages[@]}"; do
    contents="$scratch/$package.contents"
    dpkg-deb --fsys-tarfile "${deb[$package]}" | tar -t | sed 's|^\./|/|' | grep -v '/$' >"$contents"
    for file in ${promised[$package]} /usr/share/doc/$package/copyright \
        /usr/share/doc/$package/changelog.gz; do
        grep -qxF "$file" "$contents" || fail "$file is missing from $package"
    done
    folders="^/(usr/bin/|usr/share/man/man[18]/|usr/share/doc/$package/|${owned[$package]})"
    if stray="$(grep -Ev "$folders" "$contents")"; then
        fail "$package holds files outside its folders: $stray"
    fi
    [[ "$(dpkg-deb -I "${deb[$package]}" conffiles 2>/dev/null || true)" == "${conffiles[$package]}" ]] ||
        fail "$package has conffiles '$(dpkg-deb -I "${deb[$package]}" conffiles 2>/dev/null || true)'"
    # The description names every program the package holds.
    description="$(dpkg-deb -f "${deb[$package]}" Description)"
    for program in $(sed -n 's|^/usr/bin/||p' "$contents"); do
        [[ "$description" =~ (^|[^-a-z])"$program"([^-a-z]|$) ]] ||
            fail "the description of $package does not name $program"
    done
done
if shared="$(cat "$scratch"/*.contents | sort | uniq -d | grep .)"; then
    fail "files in two packages: $shared"
fi
listing="$(dpkg-deb -c "${deb[vantrel-collect]}")"
grep -q '^-rw------- root/root .* \./etc/vantrel/collect\.conf$' <<<"$listing" ||
    fail "/etc/vantrel/collect.conf is not root's, mode 0600"
for package in vantrel vantrel-collect; do
    for part in postinst prerm postrm; do
        dpkg-deb -I "${deb[$package]}" "$part" >/dev/null || fail "$package has no $part"
    done
done

# Dependencies: the recorder without the tray's Qt and the emulator's libmodbus; each package
# with what its own programs need.
declare -A needed=(
    [vantrel]="adduser libsystemd0 libssl3 libexpat1"
    [vantrel-desktop]="vantrel (= $version) libqt6widgets6"
    [vantrel-collect]="libpq5"
    [vantrel-tools]="libmodbus5"
)
declare -A refused=(
    [vantrel]="libqt6 libmodbus libpq libgl"
    [vantrel-desktop]="libmodbus libpq"
    [vantrel-collect]="libqt6 libmodbus"
    [vantrel-tools]="libqt6 libpq"
)
for package in "${packages[@]}"; do
    depends="$(dpkg-deb -f "${deb[$package]}" Depends)"
    for name in ${needed[$package]}; do
        [[ "$depends" == *"$name"* ]] || fail "$package: Depends lacks $name: $depends"
    done
    for name in ${refused[$package]}; do
        [[ "$depends" != *"$name"* ]] || fail "$package must not depend on $name: $depends"
    done
    echo "package-test: $package $(du -k "${deb[$package]}" | cut -f1) KiB, Depends: $depends"
done

# lintian runs as root here, as everything in this container does. Its exit status counts
# warnings too; its errors fail the test, and so does any hardening tag (fortify, bindnow,
# relro, PIE) on the programs, which parse HTTP, MQTT and Modbus from the network. lintian
# tells those as information, shown only with --display-info.
lintian --allow-root --display-info --tag-display-limit 0 "${deb[@]}" | tee "$scratch/lintian.txt" || true
if grep -q '^E:' "$scratch/lintian.txt"; then
    fail "lintian reports errors"
fi
if grep -q ' hardening-' "$scratch/lintian.txt"; then
    fail "lintian reports programs without Debian's hardening flags"
fi

root="$scratch/root"
for package in "${packages[@]}"; do
    dpkg-deb -x "${deb[$package]}" "$root"
done

# Man pages: one per program, in its section, listing every option its --help lists.
for page in "$root"/usr/share/man/man[18]/*.gz; do
    program="$(basename "$page" | sed 's/\.[18]\.gz$//')"
    [[ -x "$root/usr/bin/$program" ]] || fail "man page $page for no program"
done
for program in "$root"/usr/bin/*; do
    name="$(basename "$program")"
    mapfile -t pages < <(ls "$root"/usr/share/man/man[18]/"$name".[18].gz 2>/dev/null)
    ((${#pages[@]} == 1)) || fail "$name has no man page"
    man_text="$(LC_ALL=C MANWIDTH=200 man -l "${pages[0]}" 2>/dev/null)"
    for option in $(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help | grep -oE -- '--[a-z][-a-z]*' | sort -u); do
        [[ "$man_text" == *"$option"* ]] || fail "the man page of $name lacks $option"
    done
done

# Every program that tells its version tells the same one, that of the package.
version_text="$("$root/usr/bin/vantreld" --version)"
[[ "$version_text" == "Vantrel Ver$project_version "* ]] ||
    fail "vantreld --version says '$version_text' in package $version"
for program in vantrel vantrel-collect; do
    [[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version)" == "$version_text" ]] ||
        fail "$program --version differs from vantreld's '$version_text'"
done

# The maintainer scripts, with adduser and deb-systemd-helper for real in a namespace.
tests/package/maintainer-scripts-test.sh "${deb[vantrel]}" "${deb[vantrel-collect]}"

# The extracted recorder, started outside the source tree with only --data: it finds its
# browser application beside its own folder.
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

# systemd-analyze verify resolves the units' ExecStart and default dependencies inside --root:
# the extracted tree holds the programs, and a copy of this machine's units supplies the
# targets (no running systemd is needed). The collector's settings file is the packaged example.
# It looks the units' Documentation= man pages up with man, here among the extracted ones.
cp -rn /lib/systemd/system/. "$root/lib/systemd/system/"
verify="$(MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" \
    /lib/systemd/system/vantreld.service \
    /lib/systemd/system/vantrel-collect.service 2>&1)" ||
    fail "systemd-analyze verify failed: $verify"
# It only warns about unknown keys and values, so any word from it is a failure.
[[ -z "$verify" ]] || fail "systemd-analyze verify: $verify"
echo "package-test: passed (${deb[*]})"
