#!/bin/sh
# What the windows cost while they wait, measured on a virtual X display (Xvfb): the process's
# CPU time over wall time for the idle main window, the connection test on a silent port and the
# power monitor at one exchange a second (chart just started and full). Pass the build folder
# (default build/release, else build/dev) and optionally "--seconds N".
set -eu
cd "$(dirname "$0")/.."
build=${1:-}
if [ -z "$build" ]; then
  if [ -x build/release/bench/window_cpu_bench ]; then build=build/release; else build=build/dev; fi
else
  shift
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "window-bench: xvfb-run is missing (package xvfb)" >&2
  exit 1
fi
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/window_cpu_bench" "$@"
