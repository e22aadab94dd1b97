#!/usr/bin/env bash
# Runs every fuzz target in turn for the given seconds, each from its seed corpus in the
# repository (new inputs go to a working corpus in the build folder, never into the repository),
# then prints the runs and findings of each. Usage: run-all.sh BUILD_DIR SECONDS
# FUZZ_TARGETS (e.g. "fuzz_settings fuzz_numbers") runs only those; FUZZ_FLAGS adds libFuzzer
# options (e.g. "-fork=1 -ignore_crashes=1" to go on past findings and collect them all).
set -uo pipefail

build_dir=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
read -r -a targets <<<"${FUZZ_TARGETS:-fuzz_settings fuzz_numbers fuzz_sizing fuzz_update_answer fuzz_city_tree fuzz_template fuzz_template_sheet fuzz_sunrate_import fuzz_sunrate_request fuzz_configuration fuzz_daily_archive}"
read -r -a flags <<<"${FUZZ_FLAGS:-}"

# Leaks are findings too; UBSan stops at the first report, so each one is a crash file.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The longest input of each target: 64 KiB, but whole templates up to 1 MiB and a worksheet up
# to past the template limit of 8 MiB, so that the reader meets inputs at full size.
max_len_of() {
  case $1 in
    fuzz_template) echo 1048576 ;;
    fuzz_template_sheet) echo 9437184 ;;
    *) echo 65536 ;;
  esac
}

summary=()
failed=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  work="$build_dir/corpus/$name"
  findings="$build_dir/findings/$name"
  log="$build_dir/logs/$name.log"
  # Findings of an earlier run are cleared; each run reports its own.
  rm -rf "$findings"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  echo "== $target: $seconds s"
  "$build_dir/$target" "$work" "$here/corpus/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len_of "$target")" \
    -artifact_prefix="$findings/" -print_final_stats=1 "${flags[@]}" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  # With -fork the jobs' totals are on the progress lines ("#97214: cov ...") instead.
  [[ -n "$runs" ]] || runs=$(grep -oE '^#[0-9]+: cov' "$log" | grep -oE '[0-9]+' | tail -1)
  found=$(find "$findings" -type f | wc -l)
  if [[ $status -ne 0 || $found -ne 0 ]]; then
    failed=1
    grep -m1 -E 'ERROR: |runtime error|==[0-9]+==' "$log" || true
  fi
  summary+=("$(printf '%-20s runs %12s  exit %d  findings %d' "$target" "${runs:-?}" "$status" "$found")")
done

echo
echo "== fuzzing summary ($seconds s per target; findings in $build_dir/findings, logs in $build_dir/logs)"
printf '%s\n' "${summary[@]}"
exit $failed
