#!/usr/bin/env bash
# Screenshots of the tray menu, the version box and the dialogs under a virtual X server with a
# notification area: tests/shell/screenshots.sh <build tree> (pictures go to <tree>/artefacts/shell;
# the last line counts them). Not a test: the pictures are for review and assert nothing.
# Needs the Debian packages xvfb and trayer.
set -euo pipefail
tree="$1"
out="$tree/artefacts/shell"
mkdir -p "$out"
display=":97"
Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp &
xvfb=$!
trap 'kill "$tray" "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY="$display" trayer --edge top --align right --widthtype pixel --width 120 \
    --heighttype pixel --height 24 --transparent false --tint 0x808080 &
tray=$!
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$tree/tests/shell/shell_screenshots" "$out"
echo "Pictures: $(find "$out" -name '*.png' | wc -l) taken"
