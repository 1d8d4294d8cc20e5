#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# Many games render at once under CTest; Mesa's software rasteriser would
# otherwise start a thread for every core in each of them.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
bash tools/build.sh
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)"
