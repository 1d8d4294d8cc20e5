// Fuzz target: window files. Each input is read as the root of a window file
// by the three engine window classes, which are then shown, ticked, hidden
// and shown again, so that the transition effects and the window bots built
// from the file run too. Parse only: no renderer, no repository, no input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"

namespace {

void Exercise(KSM::KCWindow& window, const pugi::xml_node& root, int32_t seed) {
  window.Load(root);
  window.LayoutTransforms();
  const float frames[] = {0.0f, 0.016f, 0.1f, 0.5f, 1.5f};
  window.Show(seed & 1);
  for (int i = 0; i < 12; ++i) {
    KSM::gFrameTime = frames[(i + seed) % 5];
    window.Update();
  }
  window.Hide((seed & 2) != 0);
  for (int i = 0; i < 12; ++i) {
    KSM::gFrameTime = frames[(i + seed + 2) % 5];
    if (window.Update() == 0) break;
  }
  window.Show(false);
  window.Hide(true);
  KSM::gFrameTime = 0.1f;
  window.Update();
  window.OnGuiEvent(seed % 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  const int32_t seed = size > 0 ? static_cast<int32_t>(data[0]) : 0;
  const pugi::xml_node root = doc.document_element();

  KSM::KCWindow_Simple simple;
  Exercise(simple, root, seed);
  KSM::KCWindow_Confirm confirm;
  Exercise(confirm, root, seed + 1);
  KSM::KCWindow_Editbox editbox;
  Exercise(editbox, root, seed + 2);
  editbox.Validate();
  editbox.ShowValidity(seed & 4);

  // What the manager would make of the file's type (no window loads here).
  std::unique_ptr<KSM::KCWindow> typed(
      KSM::KCWindowManager::CreateByType(root.attribute("_type").as_string()));
  if (typed) Exercise(*typed, root, seed + 3);
  KSM::gFrameTime = 0.0f;
  return 0;
}
