#!/usr/bin/env bash
# Packs this build with CPack and checks the package (contents, desktop entry, dependencies,
# --version); then breaks copies of it one fault at a time and expects the check to name each.
set -euo pipefail
build=$1
version=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
check="$top/scripts/check-package.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "package test: $tool is missing (install-deps.sh)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name="kelvane_${version}_amd64.deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pack" >/dev/null
deb="$work/pack/$name"

# A build with sanitizers depends on their runtimes; the release check refuses that.
sanitized=""
if dpkg-deb -f "$deb" Depends | grep -q libasan; then
  sanitized=--sanitized
fi
"$check" "$deb" "$version" $sanitized

failures=0
# expect_refused WHAT MESSAGE DEB [VERSION [FLAG]]
expect_refused() {
  local what=$1 message=$2 package=$3 v=${4:-$version} flag=${5-$sanitized} out
  if out=$("$check" "$package" "$v" $flag 2>&1); then
    echo "package test: $what: the check passed" >&2
    failures=$((failures + 1))
  elif ! grep -qF -- "$message" <<<"$out"; then
    echo "package test: $what: expected \"$message\", got: $out" >&2
    failures=$((failures + 1))
  fi
}
# broken WHAT MESSAGE EDIT: the package unpacked, EDIT run in it, packed again.
broken() {
  rm -rf "$work/tree" "$work/bad"
  mkdir -p "$work/bad"
  dpkg-deb -R "$deb" "$work/tree"
  (cd "$work/tree" && eval "$3")
  dpkg-deb -Znone -b "$work/tree" "$work/bad/$name" >/dev/null
  expect_refused "$1" "$2" "$work/bad/$name"
}

broken "a build package among the dependencies" "Depends names a build package: qt6-base-dev" \
  "sed -i 's/^Depends: /Depends: qt6-base-dev, /' DEBIAN/control"
broken "Qt's German texts not depended on" "Depends lacks qt6-translations-l10n" \
  "sed -i 's/qt6-translations-l10n, //' DEBIAN/control"
broken "no Qt serial port library" "Depends lacks libqt6serialport6" \
  "sed -i 's/libqt6serialport6 ([^)]*), //' DEBIAN/control"
broken "the icon left out" "missing /usr/share/icons/hicolor/scalable/apps/kelvane.svg" \
  "rm usr/share/icons/hicolor/scalable/apps/kelvane.svg"
broken "a picture left out" "missing /usr/share/doc/kelvane/docs/modem.png" \
  "rm usr/share/doc/kelvane/docs/modem.png"
broken "kelvane-sim left out" "missing /usr/bin/kelvane-sim" "rm usr/bin/kelvane-sim"
broken "an invalid desktop entry" "the desktop entry does not validate" \
  "sed -i 's/^Type=Application/Type=Programm/' usr/share/applications/kelvane.desktop"
broken "the desktop entry without its categories" "desktop entry: Categories" \
  "sed -i 's/^Categories=.*/Categories=Utility;/' usr/share/applications/kelvane.desktop"
broken "a static library packaged" "holds a build file: /usr/lib/libkv_base.a" \
  "mkdir -p usr/lib && echo x > usr/lib/libkv_base.a"
expect_refused "another version" "Version is \"$version\", not 9.99" "$deb" 9.99
if [ -n "$sanitized" ]; then
  expect_refused "sanitizer runtimes in a release" "Depends names libasan" "$deb" "$version" ""
fi
exit $((failures > 0))
