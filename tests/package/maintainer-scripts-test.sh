#!/usr/bin/env bash
# The maintainer scripts of vantrel and vantrel-collect through an installation, an upgrade with
# both services running, a removal and a purge, as dpkg calls them:
#   tests/package/maintainer-scripts-test.sh VANTREL_DEB VANTREL_COLLECT_DEB
# It runs in a mount namespace of its own, where /etc, /var/lib and the unit folder are overlays
# on this machine's and /run/systemd/system pretends that systemd runs: the real adduser and
# deb-systemd-helper make the user and the enablement links there, and stubs of systemctl and
# deb-systemd-invoke, first on PATH, record what the scripts ask of the running systemd.
set -euo pipefail

fail() {
    echo "maintainer-scripts-test: $*" >&2
    exit 1
}

if [[ "${VANTREL_IN_NAMESPACE:-}" != yes ]]; then
    (($# == 2)) || fail "usage: $0 VANTREL_DEB VANTREL_COLLECT_DEB"
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    # Every mount below ends with the namespace.
    VANTREL_IN_NAMESPACE=yes unshare --mount --propagation private "$0" "$(realpath "$1")" \
        "$(realpath "$2")" "$scratch"
    exit
fi

scratch="$3"
mount -t tmpfs scratch "$scratch"
units=/lib/systemd/system
for folder in /etc /var/lib "$(readlink -f "$units")"; do
    layer="$scratch/layers/$(echo "$folder" | tr / _)"
    mkdir -p "$layer/upper" "$layer/work"
    mount -t overlay overlay -o "lowerdir=$folder,upperdir=$layer/upper,workdir=$layer/work" "$folder"
done
mount -t tmpfs run /run
mkdir -p /run/systemd/system

calls="$scratch/calls"
mkdir -p "$scratch/stubs"
# deb-systemd-helper itself runs systemctl --root=/ on the unit files, which needs no running
# systemd: those calls go to the real one.
cat >"$scratch/stubs/systemctl" <<STUB
#!/bin/sh
case " \$* " in *" --root=/ "*) exec /usr/bin/systemctl "\$@" ;; esac
echo "systemctl \$*" >>"$calls"
STUB
cat >"$scratch/stubs/deb-systemd-invoke" <<STUB
#!/bin/sh
echo "deb-systemd-invoke \$*" >>"$calls"
STUB
chmod +x "$scratch/stubs/systemctl" "$scratch/stubs/deb-systemd-invoke"
export PATH="$scratch/stubs:$PATH"

for package in vantrel vantrel-collect; do
    mkdir -p "$scratch/$package"
done
dpkg-deb -e "$1" "$scratch/vantrel/control"
dpkg-deb -e "$2" "$scratch/vantrel-collect/control"

# Runs one maintainer script as dpkg would. What it prints, dpkg shows the administrator: apart
# from systemctl's lines on the links it makes and removes, that is a failure (adduser's warning
# about a home folder it cannot access was such a line).
run() {
    local package="$1" script="$2"
    shift 2
    : >"$calls"
    local output
    # deb-systemd-helper works only when dpkg's variables say that dpkg called it.
    output="$(DPKG_MAINTSCRIPT_PACKAGE="$package" DPKG_MAINTSCRIPT_NAME="$script" \
        "$scratch/$package/control/$script" "$@" 2>&1)" ||
        fail "$package $script $* failed: $output"
    if [[ -n "$output" ]] && output="$(grep -Ev '^(Created symlink|Removed) ' <<<"$output")"; then
        fail "$package $script $* printed: $output"
    fi
}

expect_calls() {
    local expected="$1" what="$2"
    [[ "$(cat "$calls")" == "$expected" ]] ||
        fail "$what: the scripts called
$(cat "$calls")
instead of
$expected"
}

unpack_units() {
    dpkg-deb --fsys-tarfile "$1" | tar -x -C / ./lib/systemd/system
}

wants=/etc/systemd/system/multi-user.target.wants

# Installation: the recorder gets its user, its owner-only data folder, and is enabled and
# started; the collector is neither.
getent passwd vantrel >/dev/null && fail "this machine has a user vantrel already"
unpack_units "$1"
unpack_units "$2"
run vantrel postinst configure
expect_calls "systemctl --system daemon-reload
deb-systemd-invoke start vantreld.service" "installing vantrel"
getent passwd vantrel | grep -q ':/var/lib/vantrel:' || fail "no system user vantrel"
id -nG vantrel | grep -qw dialout || fail "vantrel is not in dialout"
[[ "$(stat -c '%a %U' /var/lib/vantrel)" == "700 vantrel" ]] ||
    fail "/var/lib/vantrel is $(stat -c '%a %U' /var/lib/vantrel)"
[[ -L "$wants/vantreld.service" ]] || fail "vantreld.service was not enabled"
run vantrel-collect postinst configure
expect_calls "systemctl --system daemon-reload" "installing vantrel-collect"
[[ ! -e "$wants/vantrel-collect.service" ]] || fail "vantrel-collect.service was enabled"

# The administrator enables the collector on the central machine.
/usr/bin/systemctl --root=/ --quiet enable vantrel-collect.service
[[ -L "$wants/vantrel-collect.service" ]] || fail "systemctl enable made no link"

# Upgrade with both services running: nothing stops before the new files are there, and then
# both restart on the new programs (the collector only if it runs).
for package in vantrel vantrel-collect; do
    run "$package" prerm upgrade 2.0.0.2
    expect_calls "" "prerm upgrade of $package"
done
unpack_units "$1"
unpack_units "$2"
for package in vantrel vantrel-collect; do
    run "$package" postrm upgrade 2.0.0.2
    expect_calls "" "postrm upgrade of $package"
done
run vantrel postinst configure 2.0.0.1
expect_calls "systemctl --system daemon-reload
deb-systemd-invoke restart vantreld.service" "upgrading vantrel"
run vantrel-collect postinst configure 2.0.0.1
expect_calls "systemctl --system daemon-reload
deb-systemd-invoke try-restart vantrel-collect.service" "upgrading vantrel-collect"
[[ -L "$wants/vantreld.service" && -L "$wants/vantrel-collect.service" ]] ||
    fail "an upgrade lost an enablement link"

# Removal: the services stop before their programs go; data and enablement stay.
echo "Start Vantrel" >/var/lib/vantrel/Log.txt
run vantrel prerm remove
expect_calls "deb-systemd-invoke stop vantreld.service" "removing vantrel"
run vantrel-collect prerm remove
expect_calls "deb-systemd-invoke stop vantrel-collect.service" "removing vantrel-collect"
rm "$units/vantreld.service" "$units/vantrel-collect.service"
for package in vantrel vantrel-collect; do
    run "$package" postrm remove
    expect_calls "systemctl --system daemon-reload" "postrm remove of $package"
done
[[ -f /var/lib/vantrel/Log.txt ]] || fail "a removal deleted the recorder's data"

# Purge: the data and every enablement link go, the one the administrator made included.
for package in vantrel vantrel-collect; do
    run "$package" postrm purge
done
[[ ! -e /var/lib/vantrel ]] || fail "a purge left /var/lib/vantrel"
if dangling="$(find /etc/systemd/system -xtype l -name 'vantrel*' | grep .)"; then
    fail "a purge left the links $dangling"
fi
echo "maintainer-scripts-test: passed"
