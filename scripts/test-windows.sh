#!/usr/bin/env bash
# The libraries without Qt and their test programs as Windows programs: built with MinGW-w64
# into build/windows-core/ and run with wine, all under one wine server.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# The folders whose test programs must all be there and run.
FOLDERS=(base link shell sim tables exchange chooser update power modem)
JOBS=$(nproc)
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/windows-core/wine"
# No installer of wine's own (.NET, HTML) is asked for; the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

cmake --preset windows-core >/dev/null
# One persistent wine server for the build's test discovery and every test program; the prefix
# is made before anything runs in it.
"$WINESERVER" -p
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
"$WINE" wineboot --init >/dev/null 2>&1

cmake --build --preset windows-core -j "$JOBS"

# A test program that was not built, or lists no test, fails the run.
listing=$(ctest --preset windows-core --show-only=json-v1)
missing=()
for dir in "${FOLDERS[@]}"; do
  if [ ! -f "build/windows-core/tests/$dir/kv_${dir}_tests.exe" ] ||
     ! grep -q "kv_${dir}_tests.exe" <<<"$listing"; then
    missing+=("$dir")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "test-windows: no Windows test program for: ${missing[*]}" >&2
  exit 1
fi

# Now and then a wine process dies as it starts, before the test program prints a line (seen
# once in many runs, failed in 0.01 s with no output). The failed ones run once more, one at a
# time and with their output; a test that fails then fails the run. The same tests run natively
# in the dev suite, without a second chance.
if ! ctest --preset windows-core -j "$JOBS"; then
  echo "test-windows: the failed tests once more, one at a time" >&2
  ctest --preset windows-core --rerun-failed --output-on-failure
fi
