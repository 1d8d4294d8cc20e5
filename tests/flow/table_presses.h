#pragma once
// A level played through the game harness as a player plays it: where a
// card, the stock or a tile of the packs and levels screens lies on the
// screen, presses there, and waits until nothing on the table is in the air.

#include <cmath>
#include <string>
#include <vector>

#include "engine/gui/gui_object.h"
#include "engine/gui/pages.h"
#include "engine/gui/window_manager.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/play/add_deck.h"
#include "game/play/card.h"
#include "game/play/cards_board.h"
#include "game/play/deck.h"
#include "game/play/gameplay.h"
#include "game/screens/pack_screens.h"
#include "game/table_pointer.h"
#include "harness.h"

namespace flow {

inline gcGameplay* Gameplay() {
    gcGame* game = gcApp::Instance() ? gcApp::Instance()->GetGame() : nullptr;
    return game ? dynamic_cast<gcGameplay*>(game->GetGameplayController()) : nullptr;
}

inline gcCardsBoard* Board() {
    gcGameplay* gameplay = Gameplay();
    return gameplay ? &gameplay->GetBoard() : nullptr;
}

// A card lies where its transform stands (the table has no parent transform).
inline KSM::KS_POINT CardCentre(const gcCard* card) {
    const KSM::KS_VECTOR2 p = card->GetTransform().GetPosition();
    return KSM::KS_POINT(static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y)));
}

// No card of the table, the stock, the slots or the abyss flies.
inline bool TableAtRest() {
    gcCardsBoard* board = Board();
    return board && !board->IsAnimating() && !table_pointer::AnythingFlies(*board);
}

inline bool WaitForTableAtRest(KCGameHarness& game) { return game.WaitUntil(TableAtRest); }

// Waits until the table rests, presses the card and waits again.
inline bool PressCard(KCGameHarness& game, const gcCard* card) {
    if (!card || !WaitForTableAtRest(game)) return false;
    return game.ClickAt(CardCentre(card)) && WaitForTableAtRest(game);
}

// The stock's top card, as the player aims at the pile.
inline bool PressStock(KCGameHarness& game) {
    gcCardsBoard* board = Board();
    if (!board || !WaitForTableAtRest(game)) return false;
    gcCard* top = board->GetAddDeck().GetStock().GetTop();
    return top && game.ClickAt(CardCentre(top)) && WaitForTableAtRest(game);
}

inline gcCard* CardById(int32_t id) {
    gcCardsBoard* board = Board();
    if (!board) return nullptr;
    for (gcCard* card : board->GetBoardCards())
        if (card->GetId() == id) return card;
    return nullptr;
}

// What a player can press: the table's cards that show their faces, then the
// slots' top cards.
inline std::vector<gcCard*> PlayableCards() {
    std::vector<gcCard*> cards;
    gcCardsBoard* board = Board();
    if (!board) return cards;
    for (gcCard* card : board->GetBoardCards())
        if (!card->IsRemoved() && card->ShowsFace()) cards.push_back(card);
    for (gcCard* top : board->GetAddDeck().GetSlotTops())
        if (top && !top->IsRemoved()) cards.push_back(top);
    return cards;
}

// Two playable cards that the pair rule matches, or false.
inline bool FindPair(gcCard** a, gcCard** b) {
    gcCardsBoard* board = Board();
    if (!board) return false;
    const std::vector<gcCard*> cards = PlayableCards();
    for (size_t i = 0; i < cards.size(); ++i)
        for (size_t j = i + 1; j < cards.size(); ++j)
            if (board->GetDeck().CanPair(cards[i], cards[j])) {
                *a = cards[i];
                *b = cards[j];
                return true;
            }
    return false;
}

// A playable table card that follows the current card under the chain rule.
inline gcCard* FindChainCard() {
    gcCardsBoard* board = Board();
    if (!board) return nullptr;
    const gcCard* current = board->GetDeck().GetCurrentCard();
    for (gcCard* card : board->GetBoardCards())
        if (!card->IsRemoved() && card->ShowsFace() && board->GetDeck().CanChain(current, card)) return card;
    return nullptr;
}

// The middle of widget `id` of a tile of some pages (a pack tile, a level
// button), in design coordinates.
inline bool TileCentre(KSM::KCPagesItem* item, int32_t id, KSM::KS_POINT* design) {
    KSM::KCGuiRoot* gui = item ? item->GetGui() : nullptr;
    KSM::KC_GUI_OBJECT* widget = gui ? gui->FindById(id) : nullptr;
    if (!widget) return false;
    const KSM::KS_TRANSFORM world = widget->GetTransform()->GetWorld();
    *design = KSM::KS_POINT(static_cast<int32_t>(std::lround(world.position.x)),
                            static_cast<int32_t>(std::lround(world.position.y)));
    return true;
}

// The packs screen's tile of pack `index` (its button, id 1).
inline bool ClickPackTile(KCGameHarness& game, size_t index) {
    if (!game.WaitForShown("packs")) return false;
    auto* packs = dynamic_cast<gcWindow_Pack*>(game.Find("packs"));
    KSM::KS_POINT centre;
    if (!packs || !TileCentre(packs->GetPages().ItemAt(index), 1, &centre)) return false;
    return game.ClickAt(centre);
}

// The levels screen's button of level `index` of the current pack (id 1).
inline bool ClickLevelTile(KCGameHarness& game, size_t index) {
    if (!game.WaitForShown("levels")) return false;
    gcPacks* packs = gcApp::Instance()->GetPacks();
    gcPack* pack = packs ? packs->GetCurrentPack() : nullptr;
    KSM::KS_POINT centre;
    if (!pack || !TileCentre(pack->GetPages()->ItemAt(index), 1, &centre)) return false;
    return game.ClickAt(centre);
}

}  // namespace flow
