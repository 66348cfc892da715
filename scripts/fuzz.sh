#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for SECONDS each and prints its executions and
# findings. Builds the preset fuzz first. A target's new inputs gather in build/fuzz/corpus/<name>
# (the starting inputs in tests/fuzz/corpus/<name> are only read); findings are written to
# build/fuzz/findings/<name>/ and make the exit status 1.
#
#   ./scripts/fuzz.sh SECONDS [TARGET...]
#   KV_FUZZ_JOBS=N      N processes per target, each for SECONDS; their executions are summed
#   KV_FUZZ_PARALLEL=N  N targets at a time (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
jobs=${KV_FUZZ_JOBS:-1}
parallel=${KV_FUZZ_PARALLEL:-1}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

bin=build/fuzz/tests/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do
    n=$(basename "$f" _fuzz.cpp)
    targets+=("$n")
  done
fi

# The loaders write their input to a file: a file system in memory keeps that cheap.
scratch=$(mktemp -d "${KV_FUZZ_TMP:-/dev/shm}/kv-fuzz.XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local name=$1
  local corpus=$PWD/build/fuzz/corpus/$name findings=$PWD/build/fuzz/findings/$name
  local logs=$PWD/build/fuzz/logs/$name
  rm -rf "$logs"
  mkdir -p "$corpus" "$findings" "$logs"
  # Only what this run finds counts; inputs kept by earlier runs stay for a look.
  touch "$logs/start"
  local status=0
  # With several jobs each process writes its own log (fuzz-N.log) in the folder of the logs.
  (cd "$logs" && TMPDIR=$scratch "$OLDPWD/$bin/fuzz_$name" -jobs="$jobs" -workers="$jobs" \
    -max_total_time="$seconds" -print_final_stats=1 -timeout=120 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" "$corpus" "$OLDPWD/tests/fuzz/corpus/$name" >run.log 2>&1) ||
    status=$?
  local execs
  execs=$(cat "$logs"/*.log | grep -o 'stat::number_of_executed_units: [0-9]*' |
    awk '{s += $2} END {print s + 0}')
  local found
  # Crashes, broken properties, leaks, hangs and memory blow-ups (slow units are no findings).
  found=$(find "$findings" -type f -newer "$logs/start" \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then
    found=1  # it stopped with an error that left no input (see the logs)
  fi
  printf '%-10s %6ss x %-2s %12s executions %3s findings\n' "$name" "$seconds" "$jobs" "$execs" \
    "$found"
  [ "$found" -eq 0 ]
}

failed=0
running=0
pids=()
for name in "${targets[@]}"; do
  if [ ! -x "$bin/fuzz_$name" ]; then
    echo "no fuzz target $name" >&2
    exit 2
  fi
  run_one "$name" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    running=$((running - 1))
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit $failed
