#!/usr/bin/env bash
# Takes the screenshots in docs/ under Xvfb: the main window with its COM menu open, and the
# connection test window while it searches a simulated Kelvane.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
top=$PWD
out="$top/docs"
work=$(mktemp -d)
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 640x400x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

# Starts the program in a fresh working directory with the given KV.CFG and KVPORTS.CFG.
start_program() {
  rm -rf "$work"/*
  printf '%b' "$1" >"$work/KV.CFG"
  printf '%s\n' "$2" >"$work/KVPORTS.CFG"
  (cd "$work" && exec "$top/build/release/app/kelvane/kelvane") &
  app=$!
  sleep 2
}

start_program '\\C\\3\r\n\\B\\9600\r\n\\P\\O\r\nEDT\r\n' 'COM3=sim:KV3?line=9600O'
xdotool mousemove 352 9 click 1  # the COM: menu
sleep 1
import -window root -crop 560x170+0+0 "$out/main-window.png"
kill $app 2>/dev/null || true

# A device on 19200 odd: the search is under way for a while, so the labels show a pair.
start_program '\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\n' 'COM1=sim:KV3?line=19200O'
xdotool mousemove 162 9 click 1  # Verbindungstest
sleep 2.2
import -window root -crop 520x140+0+0 "$out/verbindungstest.png"
sleep 4  # the search ends at 19200 odd and the report shows
import -window root -crop 420x180+0+0 "$out/verbindungsbericht.png"
kill $app 2>/dev/null || true
echo "docs/main-window.png docs/verbindungstest.png docs/verbindungsbericht.png"
