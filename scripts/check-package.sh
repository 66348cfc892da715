#!/usr/bin/env bash
# Checks a Debian package of the programs: name, version and architecture; the three programs,
# the desktop entry (desktop-file-validate), the icon it names, the README with every picture of
# docs/; dependencies on the Qt 6 runtime packages and Qt's German texts and on nothing of -dev;
# and that the packaged kvtool and kelvane print the version without a display.
# Usage: check-package.sh DEB VERSION [--sanitized]   (--sanitized: a dev build's package may
# depend on the sanitizer runtimes)
set -euo pipefail
deb=$1
version=$2
sanitized=${3:-}
top=$(cd "$(dirname "$0")/.." && pwd)
problems=0
fail() {
  echo "check-package: $*" >&2
  problems=$((problems + 1))
}

[ -f "$deb" ] || { echo "check-package: no package $deb" >&2; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kelvane ] || fail "Package is \"$(field Package)\", not kelvane"
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\", not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is \"$(field Architecture)\""
[ "$(basename "$deb")" = "kelvane_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"

depends=$(field Depends)
mapfile -t deps < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *(.*//; s/ *|.*//' | grep -v '^$')
for need in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 \
            qt6-translations-l10n libstdc++6 libc6; do
  printf '%s\n' "${deps[@]}" | grep -qx "$need" || fail "Depends lacks $need: $depends"
done
for dep in "${deps[@]}"; do
  case "$dep" in
    *-dev | *-dev-tools) fail "Depends names a build package: $dep" ;;
    libasan* | libubsan*) [ "$sanitized" = --sanitized ] || fail "Depends names $dep" ;;
  esac
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(/usr/bin/kelvane /usr/bin/kvtool /usr/bin/kelvane-sim
          /usr/share/applications/kelvane.desktop
          /usr/share/icons/hicolor/scalable/apps/kelvane.svg
          /usr/share/doc/kelvane/README.md)
for picture in "$top"/docs/*.png; do
  expected+=("/usr/share/doc/kelvane/docs/$(basename "$picture")")
done
for path in "${expected[@]}"; do
  grep -qx "$path" <<<"$contents" || fail "missing $path"
done
for path in $(grep -E '\.(a|h|cmake)$|/include/|_tests?$|_bench$' <<<"$contents" || true); do
  fail "holds a build file: $path"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/kelvane.desktop"
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" >&2 || fail "the desktop entry does not validate"
  grep -qx 'Name=Wartung Kelvane' "$entry" || fail "desktop entry: no German Name"
  grep -q '^Comment=.*Kelvane' "$entry" || fail "desktop entry: no Comment"
  grep -qx 'Categories=Utility;Electronics;' "$entry" || fail "desktop entry: Categories"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$exec_name" ] || fail "desktop entry starts \"$exec_name\", not packaged"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "desktop entry names the icon \"$icon\", not packaged"
fi
icon_file="$root/usr/share/icons/hicolor/scalable/apps/kelvane.svg"
if [ -f "$icon_file" ] && ! grep -q '<svg' "$icon_file"; then
  fail "the icon is no SVG"
fi
for program in kvtool kelvane kelvane-sim; do
  if [ -x "$root/usr/bin/$program" ]; then
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version 2>&1) ||
      fail "$program --version failed: $got"
    [ "$got" = "$program (Wartung Kelvane) $version" ] || fail "$program --version says \"$got\""
  fi
done

if [ "$problems" -gt 0 ]; then
  echo "check-package: $deb: $problems problem(s)" >&2
  exit 1
fi
echo "check-package: $deb is complete" >&2
