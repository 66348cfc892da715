#!/usr/bin/env bash
# Installs the Debian package with apt on a fresh Debian 12 that holds none of the build
# packages (a debootstrap'd bookworm in build/bookworm-root, made once and kept), then runs
# kvtool --version, kelvane --version, a probe of a simulated KV 3, and the program's start.
# Needs root and a Debian mirror. Usage: try-package.sh [DEB]   (default: ./scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "try-package.sh: needs root (debootstrap and chroot)" >&2
  exit 1
fi
deb=${1:-$(./scripts/package.sh)}
mirror=${MIRROR:-http://deb.debian.org/debian}
base="$PWD/build/bookworm-root"
if [ ! -x "$base/usr/bin/apt-get" ]; then
  command -v debootstrap >/dev/null || apt-get install -y -qq --no-install-recommends debootstrap
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >&2
fi
# Every try starts from the untouched base.
root=$(mktemp -d "$PWD/build/bookworm-try.XXXX")
cleanup() {
  for m in proc dev/pts dev; do umount "$root/$m" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
cp -a "$base/." "$root/"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
name=$(basename "$deb")
chroot "$root" /bin/sh -euc "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends ./tmp/$name >/dev/null
  if dpkg -l | awk '/^ii/ {print \$2}' | grep -E -e '-dev(:|\$)' ; then
    echo 'build packages came along' >&2; exit 1
  fi
  kvtool --version
  kelvane --version
  ls /usr/share/qt6/translations/qtbase_de.qm
  cd /tmp && kvtool --port sim:KV3 probe
  # The program's main window comes up and stays until it is ended.
  status=0
  QT_QPA_PLATFORM=offscreen timeout 5 kelvane || status=\$?
  if [ \$status -ne 124 ]; then echo \"kelvane ended with \$status\" >&2; exit 1; fi
"
echo "try-package.sh: $name installs and runs on Debian 12" >&2
