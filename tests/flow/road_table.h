#pragma once
// The road's side of the flows: tiny levels written into the Resources copy,
// the level in play and its cards where the player sees them, pairs clicked
// with the pointer, and the tiles of the pack and level pages.

#include <string>
#include <vector>

#include "engine/gui/gui_object.h"
#include "engine/gui/pages.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/play/card.h"
#include "game/play/cards_board.h"
#include "game/play/deck.h"
#include "game/play/gameplay.h"
#include "harness.h"

namespace flow {
namespace road {

// A level of `pairs` pairs of special cards, all free, ranks 2 and up; the
// stock holds two cards that match none of them.
inline std::string TinyLevel(int pairs) {
    std::string xml = "<level levelNumber=\"0\" numberOfBonusCards=\"0\" numberOfCardsInStockPile=\"2\" deck=\"50 51\">";
    for (int i = 0; i < pairs; ++i)
        for (int row = 0; row < 2; ++row) {
            const int id = i * 2 + row + 1;
            xml += "<card id=\"" + std::to_string(id) + "\" zLayer=\"0\" x=\"" + std::to_string(200 + 120 * i) +
                   "\" y=\"" + std::to_string(280 + 180 * row) + "\" angle=\"0\" assignedValue=\"" +
                   std::to_string(i + 13 * row) + "\" isSpecial=\"true\"/>";
        }
    return xml + "</level>";
}

// Every level file of the pack folder ("Pack01") becomes a tiny level.
inline void WriteTinyLevels(const std::string& folder, int levels, int pairs) {
    for (int i = 1; i <= levels; ++i)
        KCFlowFolders::Write(folder + "/level_" + (i < 10 ? "0" : "") + std::to_string(i) + ".xml", TinyLevel(pairs));
}

inline gcGameplay* Gameplay() {
    gcGame* game = gcApp::Instance()->GetGame();
    return game ? dynamic_cast<gcGameplay*>(game->GetGameplayController()) : nullptr;
}

// A card of the field, the stock, the abyss or a slot in flight.
inline bool AnythingFlies() {
    gcGameplay* gameplay = Gameplay();
    if (!gameplay) return false;
    gcCardsBoard& board = gameplay->GetBoard();
    if (board.GetWaiter().GetFlyingCount() > 0 || board.IsAnimating()) return true;
    gcAddDeck& deck = board.GetAddDeck();
    if (deck.GetStock().GetWaiter().GetFlyingCount() || deck.GetDiscard().GetWaiter().GetFlyingCount()) return true;
    for (size_t i = 0; i < deck.GetSlotCount(); ++i)
        if (deck.GetSlot(i)->GetWaiter().GetFlyingCount()) return true;
    return false;
}

inline KSM::KS_POINT Centre(const KSM::KS_TRANSFORM& transform) {
    const KSM::KS_TRANSFORM world = transform.GetWorld();
    return KSM::KS_POINT(static_cast<int32_t>(world.position.x), static_cast<int32_t>(world.position.y));
}

// A click as a pointer makes it when it comes from elsewhere: two moves
// before the press. A button hovered in an earlier showing of its window
// takes the first move for its own leave, and the widget walk ends there.
inline bool ClickAt(KCGameHarness& game, const KSM::KS_POINT& design) {
    game.MoveTo(KSM::KS_POINT(design.x - 3, design.y));
    return game.ClickAt(design);
}

inline bool Click(KCGameHarness& game, const std::string& window, int32_t id) {
    KSM::KS_POINT centre;
    return game.WaitForShown(window) && game.WidgetCentre(window, id, &centre) && ClickAt(game, centre);
}

// The level dealt, landed, and no window over it.
inline bool LevelAtRest(KCGameHarness& game) {
    gcGameplay* gameplay = Gameplay();
    if (!gameplay || !gameplay->IsLevelLoaded() || AnythingFlies() || gameplay->IsPaused()) return false;
    if (gameplay->GetBoard().IsInputBlocked()) return false;
    for (KSM::KCWindow* window : game.Windows()->GetOpenWindows())
        if (window->IsModal()) return false;
    return true;
}

// The free special cards left on the table, in pairs of one rank.
inline std::vector<gcCard*> FreeCards() {
    std::vector<gcCard*> cards;
    if (gcGameplay* gameplay = Gameplay())
        for (gcCard* card : gameplay->GetBoard().GetBoardCards())
            if (card->IsFaceUp() && !card->IsRemoved()) cards.push_back(card);
    return cards;
}

// Clicks the first pair the rules allow and waits for its flight; false
// when there is none or the cards did not go.
inline bool PlayOnePair(KCGameHarness& game) {
    gcGameplay* gameplay = Gameplay();
    if (!gameplay || !game.WaitUntil([&] { return LevelAtRest(game); })) return false;
    const std::vector<gcCard*> cards = FreeCards();
    const gcDeck& deck = gameplay->GetBoard().GetDeck();
    for (size_t i = 0; i < cards.size(); ++i)
        for (size_t j = i + 1; j < cards.size(); ++j) {
            if (!deck.CanPair(cards[i], cards[j])) continue;
            gcCard* a = cards[i];
            gcCard* b = cards[j];
            if (!ClickAt(game, Centre(a->GetTransform())) || !ClickAt(game, Centre(b->GetTransform()))) return false;
            return game.WaitUntil([&] { return a->IsRemoved() && b->IsRemoved() && !AnythingFlies(); });
        }
    return false;
}

// Plays `pairs` pairs; the level may end on the last one.
inline bool PlayPairs(KCGameHarness& game, int pairs) {
    for (int i = 0; i < pairs; ++i)
        if (!PlayOnePair(game)) return false;
    return true;
}

// A widget of a window of the level's own (HUD) manager, clicked.
inline bool ClickHud(KCGameHarness& game, const std::string& window, int32_t id) {
    gcGameplay* gameplay = Gameplay();
    if (!gameplay) return false;
    KSM::KCWindow* hud = gameplay->GetHUD().FindOpen(window);
    KSM::KC_GUI_OBJECT* widget = hud ? hud->GetGuiRoot()->FindById(id) : nullptr;
    return widget && ClickAt(game, Centre(*widget->GetTransform()));
}

// The tile of a page item (its button, id 1), where it is drawn.
inline bool ClickTile(KCGameHarness& game, KSM::KCPagesItem* item) {
    KSM::KCGuiRoot* gui = item ? item->GetGui() : nullptr;
    KSM::KC_GUI_OBJECT* button = gui ? gui->GetRoot()->FindById(1) : nullptr;
    return button && ClickAt(game, Centre(*button->GetTransform()));
}

inline bool TileEnabled(KSM::KCPagesItem* item) {
    KSM::KCGuiRoot* gui = item ? item->GetGui() : nullptr;
    KSM::KC_GUI_OBJECT* button = gui ? gui->GetRoot()->FindById(1) : nullptr;
    return button && button->IsEnabled();
}

}  // namespace road
}  // namespace flow
