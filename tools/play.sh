#!/usr/bin/env bash
# Sets up, builds and starts the game on its bundled sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
cd build
exec ./game "$@"
