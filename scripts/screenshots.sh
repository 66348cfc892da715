#!/usr/bin/env bash
# Takes the README's pictures of every window under a virtual X server (Xvfb): kelvane-shots runs
# the real program in a copy of demo/ and brings each window into the state to show through its
# own controls and operations, against the simulated devices of demo/KVPORTS.CFG. It fails when a
# window it should show is not on screen.
#   scripts/screenshots.sh                # pictures into build/screenshots/
#   scripts/screenshots.sh --write-docs   # and then over docs/*.png
set -euo pipefail
cd "$(dirname "$0")/.."
write_docs=0
case "${1:-}" in
  "") ;;
  --write-docs) write_docs=1 ;;
  *) echo "Aufruf: scripts/screenshots.sh [--write-docs]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kelvane-shots >/dev/null
top=$PWD
out="$top/build/screenshots"
rm -rf "$out"
mkdir -p "$out"
# A fixed folder, so the file chooser's picture shows the same path every time; one run at a time.
exec 9>/tmp/Kelvane.lock
flock -n 9 || { echo "screenshots: another run is under way" >&2; exit 1; }
base=/tmp/Kelvane
rm -rf "$base"
work="$base/demo"
mkdir -p "$work"
displayfd="$base/display"
# No window manager: the pictures show the windows without their frames, on a white root.
Xvfb -displayfd 3 -screen 0 1100x800x24 -wr -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$base"' EXIT
for _ in $(seq 100); do
  [ -s "$displayfd" ] && break
  sleep 0.1
done
[ -s "$displayfd" ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfd")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$base/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# The demo as run-demo.sh's first start has it: Tools and the modem switched on, the packer's
# fields filled.
git ls-files -z demo | xargs -0 -I{} cp {} "$work/"
printf '\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\n\\Q\\KV3DEMO\r\n\\Z\\KV3DEMO\r\n\\M\\\r\nEDT\r\n' >"$work/KV.CFG"

# Each group is one run of the program; the packer's run packs KV3DEMO.pr3 for the KV III update.
groups=(main connection exchange tables packer update-kv3 update-kv2 power modem)
pictures=(main-window verbindungstest verbindungsbericht dateiwahl datenaustausch updatetab
          firmware-kv3-verpacken updatepro-kv3 updatepro power-monitor modem)
for group in "${groups[@]}"; do
  echo "screenshots: $group" >&2
  if ! (cd "$work" && timeout 300 "$top/build/release/app/kelvane-shots/kelvane-shots" "$group" "$out" >/dev/null); then
    echo "screenshots: the $group pictures failed" >&2
    exit 1
  fi
done
for picture in "${pictures[@]}"; do
  [ -s "$out/$picture.png" ] || { echo "screenshots: $picture.png was not taken" >&2; exit 1; }
done
if [ "$write_docs" -eq 1 ]; then
  for picture in "${pictures[@]}"; do
    cp "$out/$picture.png" docs/
  done
  echo "screenshots: docs/*.png written" >&2
else
  echo "screenshots: pictures in build/screenshots/ (--write-docs puts them into docs/)" >&2
fi
