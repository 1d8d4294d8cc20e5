#!/usr/bin/env bash
# The full sweep of the scripted player: every level of every sample pack,
# in each edition (pair, chain, bowling) and both difficulties, played to its
# end through the real game (tests/flow/level_sweep_test.cpp). CI plays one
# pack per edition and difficulty; this plays them all.
#
# Usage: tools/sweep.sh            (JOBS=n cases at once, 4 by default, and the build -jn;
#                                   BUILD_DIR picks the build, "build")
# Prints one line per case and a summary; exits non-zero when a case failed.
# The log of each case is kept in $BUILD_DIR/sweep/.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-4}
TARGETS="test_flow resources" bash tools/build.sh >/dev/null || exit 1
binary="$BUILD_DIR/tests/test_flow"
logs="$BUILD_DIR/sweep"
rm -rf "$logs" && mkdir -p "$logs"
export KSM_SWEEP=all KSM_SWEEP_LOG=1
# Each software-rendered game gets a few rasteriser threads, not one per core.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

cases=$("$binary" --gtest_list_tests --gtest_filter='Sweep/*' | awk '
  /^[^ ]/ { suite = $1; next }
  { print suite $1 }')
start=$(date +%s)
printf '%s\n' $cases | xargs -P "$JOBS" -I{} sh -c '
  name=$(echo "{}" | tr "/" "_")
  if "$0" --gtest_filter="{}" >"$1/$name.log" 2>&1; then echo "passed {}"; else echo "FAILED {}"; fi
' "$binary" "$logs" | tee "$logs/summary.txt"
end=$(date +%s)
total=$(grep -c . "$logs/summary.txt")
failed=$(grep -c '^FAILED' "$logs/summary.txt")
levels=$(cat "$logs"/*.log | grep -c '^over after')
echo "sweep: $((total - failed))/$total cases passed, $levels levels played, $((end - start)) s"
[ "$failed" -eq 0 ]
