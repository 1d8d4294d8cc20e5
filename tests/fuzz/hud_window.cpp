// Fuzz target: HUD window files. Each input is read as the root of a window
// file by every HUD window class, whose elements and progress then follow a
// run of variable changes and table events, ticked with frames. No facade,
// renderer or repository: links, sounds and commands find nothing to reach.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/data/plist.h"
#include "game/core/game_events.h"
#include "game/play/card.h"
#include "game/play/hud_base.h"
#include "game/play/hud_layer.h"

namespace {

const char* const kTypes[] = {"SG_HUD_BASE", "SG_HUD_LEVEL_PROGRESS", "HUD_MULTIPLER",
                              "SG_HUD_LEVEL_PROGRESS_BOWLING", "HUD_LEVEL_PROGRESS_BONUS", "HUD_COUNTER"};

// Keys the sample HUD files name, and ones they do not, of every kind the
// level statistics hold.
void Announce(KSM::KCWindow& window, int32_t seed) {
  auto* listener = dynamic_cast<KSM::gListener*>(&window);
  if (!listener) return;
  KSM::gPlist list;
  list.setInt("score_earned", seed * 7);
  list.setInt("player_undo_amount", seed % 3);
  list.setFloat("multipler_percent", float(seed % 11) / 8.0f);
  list.setString("name_level", "Level %i");
  list.setString("actions", "x");
  for (const char* key : {"score_earned", "player_undo_amount", "multipler_percent", "name_level", "actions",
                          "missing", ""})
    listener->OnEvent<const char*, const KSM::gPlist*>(GameEvent::VariableChanged, key, &list);
}

void Play(KSM::KCWindow& window, int32_t seed) {
  auto* listener = dynamic_cast<KSM::gListener*>(&window);
  if (!listener) return;
  gcCard special(nullptr, nullptr), plain(nullptr, nullptr);
  gcCardDesc desc;
  desc.special = true;
  special.SetDesc(desc);
  listener->OnEvent(GameEvent::LevelStarted);
  for (int i = 0; i < 14; ++i) {
    gcCard* a = (seed + i) & 1 ? &special : &plain;
    switch ((seed + i * 3) % 7) {
      case 0: listener->OnEvent<gcCard*, gcCard*>(GameEvent::PairRemoved, a, &special); break;
      case 1: listener->OnEvent<gcCard*, gcCard*>(GameEvent::PairRestored, a, &plain); break;
      case 2: listener->OnEvent<gcCard*>(GameEvent::ChainCardRemoved, a); break;
      case 3: listener->OnEvent(GameEvent::DealBegins); break;
      case 4: listener->OnEvent(GameEvent::TakeUndone); break;
      case 5: listener->OnEvent(GameEvent::StockEmpty); break;
      default: listener->OnEvent(GameEvent::BallUndone); break;
    }
    KSM::gFrameTime = 0.016f * float(i % 4);
    window.Update();
  }
  listener->OnEvent<unsigned>(GameEvent::BonusBarFull, 5u);
  listener->OnEvent(GameEvent::GoalReached);
  window.OnGuiEvent(seed % 9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  pugi::xml_node root = doc.document_element();
  if (!root) return 0;
  const int32_t seed = size > 0 ? static_cast<int32_t>(data[0]) : 0;
  if (!root.attribute("_name")) root.append_attribute("_name") = "HUD_FUZZ";
  if (!root.attribute("_type")) root.append_attribute("_type");
  for (const char* type : kTypes) {
    root.attribute("_type") = type;
    std::unique_ptr<KSM::KCWindow> window(gcHUD_Layer::CreateHUD(doc));
    if (!window) std::abort();
    window->Show(true);
    KSM::gFrameTime = 0.0f;
    window->Update();
    Announce(*window, seed);
    Play(*window, seed);
  }
  KSM::gFrameTime = 0.0f;
  return 0;
}
