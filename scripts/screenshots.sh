#!/usr/bin/env bash
# Takes the screenshots in docs/ under Xvfb: the main window with its COM menu open, the
# connection test window while it searches a simulated Kelvane, the power monitor watching a
# simulated KV III, the modem window after a value message to the simulated modem, the table
# update window during an upload, and the file chooser and the data exchange window showing
# measured values with designations.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
top=$PWD
out="$top/docs"
work=$(mktemp -d)
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 1000x700x24 >/dev/null 2>&1 &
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
# The power monitor after half a minute on a simulated KV III, 40 % simulated on the way.
start_program '\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\nEDT\r\n' 'COM1=sim:KV3?line=9600O'
xdotool mousemove 400 9 click 1  # Tools
sleep 1
xdotool mousemove 470 52 click 1  # Stromversorgungsmonitor KV III
sleep 4                           # the connection test, then the monitor
xdotool mousemove 50 21 click 1   # Start
sleep 12
xdotool mousemove 196 319 click 1 type 40  # TPreset
xdotool mousemove 80 319 click 1  # Akkuladung simulieren
sleep 20
import -window root -crop 860x560+0+0 "$out/power-monitor.png"
kill $app 2>/dev/null || true
# The modem window (switched on by \M\ and EDT) after a value message to the simulated modem.
start_program '\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\n\\M\\\r\nEDT\r\n' 'COM1=sim:MODEM'
xdotool mousemove 400 9 click 1  # Tools
sleep 1
xdotool mousemove 430 73 click 1  # Modem
sleep 2                           # the focus is in TAKZ
xdotool type --delay 30 012
xdotool key Tab
xdotool type --delay 30 181226
xdotool key Tab
xdotool type --delay 30 0930
xdotool key Tab
xdotool type --delay 30 00001234
xdotool key Tab
xdotool type --delay 30 0017
xdotool key Tab Tab
xdotool type --delay 30 12.5
xdotool key Return  # "Messwert -> Modem" is the default button once a value field changed
sleep 2
import -window root -crop 600x456+0+0 "$out/modem.png"
kill $app 2>/dev/null || true
# The table update window during an upload to a simulated KV III: the demo tables typed
# into the file chooser (its name box has the focus, O.K. is its default button).
start_program '\\C\\1\r\n\\B\\9600\r\n\\P\\E\r\n' 'COM1=sim:KV3?line=9600E'
cp demo/DEMO.mes demo/DEMO.par demo/DEMO.zuo "$work/"
xdotool mousemove 77 9 click 1  # Update
sleep 1
xdotool mousemove 128 30 click 1  # Update Tabellen
sleep 1.5
for box in "22 22 DEMO.mes" "22 49 DEMO.par" "22 75 DEMO.zuo"; do
  set -- $box
  xdotool mousemove "$1" "$2" click 1  # ChMes, ChPar, ChZuo
  sleep 1.2
  xdotool type "$3"
  xdotool key Return
  sleep 1
done
xdotool mousemove 548 22 click 1  # Update Start
sleep 5
import -window root -crop 660x160+0+0 "$out/updatetab.png"
sleep 10  # let the upload end before the program goes
kill $app 2>/dev/null || true
# The data exchange window on a simulated KV III serving the demo's values: the demo table
# chosen through the file chooser, then a collective query shows the values with designations.
start_program '\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\n' 'COM1=sim:KV3?line=9600O&values=werte.txt'
cp demo/DEMO.mes demo/werte.txt "$work/"
xdotool mousemove 275 9 click 1  # Datenaustausch, after the connection test
sleep 4
xdotool mousemove 455 105 click 1  # Messstellen- tabelle zur Darstellung wählen
sleep 1.5
import -window root -crop 560x360+88+72 "$out/dateiwahl.png"
xdotool mousemove 424 138 click --repeat 2 --delay 80 1  # DEMO.mes, the only *.mes there
sleep 1.5
xdotool mousemove 309 49 click 1  # Sammelabruf
sleep 2.5
import -window root -crop 756x582+0+0 "$out/datenaustausch.png"
kill $app 2>/dev/null || true
echo "docs/main-window.png docs/verbindungstest.png docs/verbindungsbericht.png docs/power-monitor.png docs/modem.png docs/updatetab.png docs/dateiwahl.png docs/datenaustausch.png"
