#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer (warnings
# are errors), checks the formatting and the logic/view split, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-style.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev
