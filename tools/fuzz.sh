#!/usr/bin/env bash
# Runs every fuzz target in a build folder for a number of seconds each.
# Usage: tools/fuzz.sh <build dir> <seconds>
# A failing input is kept as <build dir>/fuzz-artifacts/<target>-crash-...;
# every other file of the run goes when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; secs=${2:-30}
shopt -s nullglob
targets=("$dir"/tests/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }
jobs=$(( $(nproc) / 2 )); [ $jobs -ge 1 ] || jobs=1
artifacts=$(cd "$dir" && pwd)/fuzz-artifacts
mkdir -p "$artifacts"
# The targets make their own working folders under TMPDIR: all of them, and
# the corpora and logs of this script, live in one folder that goes at exit.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch ARTIFACTS=$artifacts
fail=0
run_one() {
  local t=$1 secs=$2 name work
  name=$(basename "$t"); name=${name#fuzz_}
  local corpus=tests/fuzz/corpus/$name
  work=$(mktemp -d "$TMPDIR/$name.XXXXXX")
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  if "$t" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$ARTIFACTS/$name-" "$work" >"$work.log" 2>&1; then
    echo "fuzz: $name ok ($(grep -m1 -o 'average_exec_per_sec: *[0-9]*' "$work.log" | grep -o '[0-9]*$' || echo ?) exec/s)"
  else
    echo "fuzz: $name FAILED"; tail -n 60 "$work.log"; return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$secs" || fail=1
exit $fail
