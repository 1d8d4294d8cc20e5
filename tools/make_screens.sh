#!/usr/bin/env bash
# Builds the flow tests, runs them (they write build/screenshots/flow/*.png as
# a player sees each screen) and copies the README's screenshots into
# docs/screens/. A screenshot that no flow wrote is listed, not fatal, and
# failing flows are reported but the pictures that exist are still copied.
# JOBS=n limits the build and the test run (default 6).
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-6}

screens=(
  loading.png title_en.png title_ru.png name_entry.png options.png help_1.png help_2.png credits.png
  players.png players_delete.png exit_confirm.png fullscreen_letterbox.png level_ru.png
  mode_select.png pack_lock.png packs.png packs_hard.png levels_pair.png levels_bowling.png
  pause_confirm.png score_popup.png finish_panel.png
  level_pair.png level_chain.png level_bowling.png
  tutorial_step.png
  shop.png shop_money.png shop_freeze.png offerwall.png
  trophy_album.png trophy_popup.png
)

werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S . -B "$BUILD_DIR" -DKSM_WERROR=$werror >/dev/null || exit 1
cmake --build "$BUILD_DIR" -j"$JOBS" --target test_flow || exit 1

shots="$BUILD_DIR/screenshots/flow"
rm -rf "$shots"
# Every case of the flow program, each in a process of its own as CTest runs them.
suites=$("$BUILD_DIR/tests/test_flow" --gtest_list_tests | grep -v '^ ' | grep '\.$' | sed 's/\.$//' | sort -u | paste -sd'|' -)
(cd "$BUILD_DIR" && ctest -R "^($suites)\\." -j"$JOBS" --output-on-failure) ||
  echo "make_screens: some flows failed (see above)" >&2

mkdir -p docs/screens
missing=()
for name in "${screens[@]}"; do
  if [ -s "$shots/$name" ]; then
    cp "$shots/$name" "docs/screens/$name"
  else
    missing+=("$name")
  fi
done
echo "make_screens: $(( ${#screens[@]} - ${#missing[@]} )) of ${#screens[@]} screenshots in docs/screens/"
if [ ${#missing[@]} -gt 0 ]; then
  echo "make_screens: missing: ${missing[*]}"
fi
exit 0
