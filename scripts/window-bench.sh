#!/bin/sh
# What the windows cost while they wait, measured on a virtual X display (Xvfb): the process's
# CPU time over wall time for the idle main window, the connection test on a silent port and the
# power monitor at one exchange a second (chart just started and full). Pass the build folder
# (default build/release, else build/dev) and optionally "--seconds N", "--case NAME", "--paints"
# (which widget painted how often, how long and how many pixels), "--runs N" (the median of N runs of each case)
# and "--lock-on-disk".
#
# Qt's serial port writes a lock file in /run/lock at every opening of a port and removes it at
# every close, syncing the file. A Debian system keeps /run on a tmpfs, where that costs little;
# on a machine whose /run/lock lies on a disk (a container, say) every opening waits for the disk
# and the figures are those of the disk. There, run as root, the benchmark gets a mount namespace
# of its own with a tmpfs over /run/lock, as on a Debian system; nothing outside it changes.
# "--lock-on-disk" keeps the machine as it is.
set -eu
cd "$(dirname "$0")/.."
build=${1:-}
if [ -z "$build" ] || [ "${build#--}" != "$build" ]; then
  if [ -x build/release/bench/window_cpu_bench ]; then build=build/release; else build=build/dev; fi
else
  shift
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "window-bench: xvfb-run is missing (package xvfb)" >&2
  exit 1
fi
lock_on_disk=no
for arg in "$@"; do
  shift
  if [ "$arg" = "--lock-on-disk" ]; then lock_on_disk=yes; else set -- "$@" "$arg"; fi
done
lock_fs=$(stat -f -c %T /run/lock 2>/dev/null || echo unknown)
if [ "$lock_fs" != tmpfs ] && [ "$lock_on_disk" = no ] && [ "$(id -u)" = 0 ] &&
   command -v unshare >/dev/null 2>&1; then
  echo "window-bench: /run/lock is on $lock_fs; the benchmark runs with a tmpfs there, as on a Debian system"
  # The script again, in a mount namespace of its own whose /run/lock is that tmpfs.
  exec unshare -m sh -c 'mount -t tmpfs -o mode=1777,size=1m tmpfs /run/lock && exec "$@"' \
    window-bench "$PWD/scripts/window-bench.sh" "$build" "$@"
fi
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/window_cpu_bench" "$@"
