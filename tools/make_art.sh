#!/usr/bin/env bash
# Rebuilds the art tools and regenerates the committed sample art, fonts and
# sounds under resources/Resources. The same tools give the same bytes.
#   BUILD_DIR=... picks the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RESOURCES=resources/Resources
TOOLS=(make_cards make_table make_font make_sounds make_gui make_thumbs make_trophies)
JOBS=$(( $(nproc) < 8 ? $(nproc) : 8 ))

werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S . -B "$BUILD_DIR" -DKSM_WERROR=$werror >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" --target "${TOOLS[@]}"

run() {
  local tool=$1
  shift
  echo "make_art: $tool"
  "$BUILD_DIR/tools/$tool/$tool" "$@"
}

run make_cards "$RESOURCES"
run make_table "$RESOURCES"
run make_font "$RESOURCES"
run make_sounds "$RESOURCES"
# The title scenes show the cards and the felt drawn above.
run make_gui "$RESOURCES"
# The options screen's face and back choices are cut from the card sheets.
run make_thumbs "$RESOURCES"
# The trophy album and popup show these pictures.
run make_trophies "$RESOURCES"
