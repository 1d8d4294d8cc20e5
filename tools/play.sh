#!/usr/bin/env bash
# Sets up, builds and starts the game on its bundled sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# Only the game and its Resources: the tests, fuzz targets and benchmarks
# are the second command's.
TARGETS="game resources" bash tools/build.sh
cd "${BUILD_DIR:-build}"
exec ./game "$@"
