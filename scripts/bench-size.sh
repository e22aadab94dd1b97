#!/usr/bin/env bash
# solvane-size's whole-process time (start to exit) for a city, against the minimal SQLite
# reader that opens the same database and reads the city's row (bench/startup/), in turns.
# Prints the medians and the ratio to the floor.
#   scripts/bench-size.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-41}
bin=$(cd "$build/bin" && pwd)
db=$bin/data/tmpData.db

# Microseconds of one run of a command, its output discarded; the clock is the shell's own
# (EPOCHREALTIME), so that no other process is timed with it.
elapsed() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null
  end=${EPOCHREALTIME/./}
  echo $((end - start))
}

declare -a floor_us size_us
elapsed "$bin/solvane-sqlite-reader" "$db" 北京市 >/dev/null
elapsed "$bin/solvane-size" --city 北京市 >/dev/null
for ((i = 0; i < runs; i++)); do
  floor_us+=("$(elapsed "$bin/solvane-sqlite-reader" "$db" 北京市)")
  size_us+=("$(elapsed "$bin/solvane-size" --city 北京市)")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
f=$(median "${floor_us[@]}") s=$(median "${size_us[@]}")
printf 'runs %d (medians)\n' "$runs"
awk -v f="$f" -v s="$s" 'BEGIN {
  printf "minimal SQLite reader  %7.2f ms\n", f / 1000
  printf "solvane-size --city    %7.2f ms\n", s / 1000
  printf "ratio                  %7.2fx\n", s / f }'
