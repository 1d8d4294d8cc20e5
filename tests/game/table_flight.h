#pragma once
// Whether anything of the card table is still in the air. Free of the test
// framework, so that the figure programs share it with the tests.

#include "game/play/add_deck.h"
#include "game/play/card_pile.h"
#include "game/play/cards_board.h"

namespace table_pointer {

// A card of the field, the stock, the abyss or a slot in flight.
inline bool AnythingFlies(gcCardsBoard& board) {
    if (board.GetWaiter().GetFlyingCount() > 0) return true;
    gcAddDeck& deck = board.GetAddDeck();
    if (deck.GetStock().GetWaiter().GetFlyingCount() || deck.GetDiscard().GetWaiter().GetFlyingCount()) return true;
    for (size_t i = 0; i < deck.GetSlotCount(); ++i)
        if (deck.GetSlot(i)->GetWaiter().GetFlyingCount()) return true;
    return false;
}

}  // namespace table_pointer
