#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in demo/, where KVPORTS.CFG puts
# simulated Kelvanes on COM1..COM3 and a simulated modem on COM4. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
# The program is a window; without a display Qt would abort, so say so before building anything.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'TEXT'
run-demo.sh: Das Programm braucht eine grafische Sitzung (X11 oder Wayland); DISPLAY ist
nicht gesetzt. Starten Sie die Demo in der Arbeitsoberfläche, über ssh -X, oder ohne
Bildschirm unter einem virtuellen X-Server (Debian-Paket xvfb):
  xvfb-run -a ./scripts/run-demo.sh
TEXT
  exit 1
fi
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
cd demo
# The first start gets a KV.CFG that switches on the Tools menu and the modem entry and fills the
# firmware packer's fields with the demo firmware; later starts keep what the program wrote.
if [ ! -e KV.CFG ]; then
  printf '\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\n\\Q\\KV3DEMO\r\n\\Z\\KV3DEMO\r\n\\M\\\r\nEDT\r\n' >KV.CFG
fi
exec ../build/release/app/kelvane/kelvane "$@"
