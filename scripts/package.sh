#!/usr/bin/env bash
# Installs what is missing, builds the release and makes the Debian package with CPack; checks it
# and prints its path (build/release/kelvane_<version>_amd64.deb). Install it with
#   sudo apt-get install ./build/release/kelvane_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
deb="build/release/kelvane_${version}_amd64.deb"
rm -f "$deb"
(cd build/release && cpack -G DEB >/dev/null)
./scripts/check-package.sh "$deb" "$version"
echo "$PWD/$deb"
