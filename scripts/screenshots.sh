#!/usr/bin/env bash
# Takes the screenshots in docs/ under Xvfb: the main window started in demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
out="$PWD/docs"
work=$(mktemp -d)
cp demo/KVPORTS.CFG "$work/"
printf '\\C\\3\r\n\\B\\9600\r\n\\P\\O\r\nEDT\r\n' >"$work/KV.CFG"
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 640x240x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
(cd "$work" && exec "$OLDPWD/build/release/app/kelvane/kelvane") &
app=$!
sleep 2
# Open the COM: menu, which shows the port chosen in KV.CFG marked.
xdotool mousemove 352 9 click 1
sleep 1
import -window root -crop 560x170+0+0 "$out/main-window.png"
kill $app 2>/dev/null || true
echo "docs/main-window.png"
