#!/usr/bin/env bash
# Start-up to the first mapped window and resident memory at that moment: the program against
# the bare Qt window with the same menu bar, tool bar and status bar (bench/startup/), in turns,
# timed by the same X11 map watcher. Prints the medians and the ratios to the floor.
#   scripts/bench-startup.sh [BUILD_DIR] [RUNS]
# Without a display it starts its own (Xvfb); one warm-up run of each is not counted.
set -euo pipefail

build=${1:-build}
runs=${2:-21}
bin=$(cd "$build/bin" && pwd)

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$runs"
fi

export QT_QPA_PLATFORM=xcb
# Each program's own settings and documents stay out of the user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data HOME=$scratch
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

watch() { "$bin/solvane-map-watcher" "$@"; }

declare -a bare_ms bare_kb prog_ms prog_kb
watch "$bin/solvane-bare-window" >/dev/null
watch "$bin/solvane" >/dev/null
for ((i = 0; i < runs; i++)); do
  read -r ms kb < <(watch "$bin/solvane-bare-window")
  bare_ms+=("$ms") bare_kb+=("$kb")
  read -r ms kb < <(watch "$bin/solvane")
  prog_ms+=("$ms") prog_kb+=("$kb")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

bm=$(median "${bare_ms[@]}") bk=$(median "${bare_kb[@]}")
pm=$(median "${prog_ms[@]}") pk=$(median "${prog_kb[@]}")
printf 'runs %d (medians)\n' "$runs"
printf 'bare Qt window   %8.1f ms  %8d kB\n' "$bm" "$bk"
printf 'solvane          %8.1f ms  %8d kB\n' "$pm" "$pk"
awk -v pm="$pm" -v bm="$bm" -v pk="$pk" -v bk="$bk" \
  'BEGIN { printf "ratio            %8.2fx     %8.2fx\n", pm / bm, pk / bk }'
