#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in demo/, where KVPORTS.CFG puts
# simulated Kelvanes on COM1..COM3. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
cd demo
exec ../build/release/app/kelvane/kelvane "$@"
