#!/usr/bin/env bash
# Runs every fuzz target in a build folder for a number of seconds each.
# Usage: tools/fuzz.sh <build dir> <seconds>
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; secs=${2:-30}
shopt -s nullglob
targets=("$dir"/tests/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }
jobs=$(( $(nproc) / 2 )); [ $jobs -ge 1 ] || jobs=1
fail=0
run_one() {
  local t=$1 secs=$2 name
  name=$(basename "$t"); name=${name#fuzz_}
  local corpus=tests/fuzz/corpus/$name work
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  if "$t" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 "$work" >"$work.log" 2>&1; then
    echo "fuzz: $name ok"
  else
    echo "fuzz: $name FAILED"; tail -n 60 "$work.log"; return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$secs" || fail=1
exit $fail
