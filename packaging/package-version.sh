#!/bin/sh
# Prints the Debian version of a package built from these sources:
#   1:<project version of CMakeLists.txt>+git<commit count>.<commit hash>[.dirty]
# The commit count grows with every commit, so a build of a later commit sorts above an earlier
# one (dpkg --compare-versions), and apt takes it as an upgrade; the hash names the commit, and
# ".dirty" marks a working tree with uncommitted changes. Outside a repository (a source archive)
# the version is the project version alone.
# The epoch 1 is there because the packages built before this form were versioned
# <project version>+git.<hash>, which dpkg sorts above <project version>+git<count>: without it,
# apt would refuse every new package on a machine that has one of those as a downgrade.
# packaging/package-version.sh REV prints the version a build of commit REV has, without the
# dirty mark, so that a test can compare two builds while making only one.
set -eu
epoch=1
cd "$(dirname "$0")/.."

revision="${1:-}"
if [ -n "$revision" ]; then
    lists="$(git show "$revision:CMakeLists.txt")"
else
    lists="$(cat CMakeLists.txt)"
fi
version="$(printf '%s\n' "$lists" | sed -n 's/^project(Vantrel VERSION \([0-9.]*\).*/\1/p')"
if [ -z "$version" ]; then
    echo "package-version.sh: CMakeLists.txt names no project version" >&2
    exit 1
fi

# Only this source tree's own repository counts, not one that happens to hold an unpacked archive.
if [ ! -e .git ]; then
    if [ -n "$revision" ]; then
        echo "package-version.sh: $revision needs a git repository" >&2
        exit 1
    fi
    echo "$epoch:$version"
    exit 0
fi
commit="${revision:-HEAD}"
count="$(git rev-list --count "$commit")"
hash="$(git rev-parse --short=9 "$commit")"
dirty=""
if [ -z "$revision" ] && ! git diff --quiet HEAD --; then
    dirty=".dirty"
fi
echo "$epoch:$version+git$count.$hash$dirty"
