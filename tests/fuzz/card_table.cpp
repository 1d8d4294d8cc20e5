// Fuzz target: level files and the "cards_deck" settings. Each input is an
// XML document read as a gameplay settings file (its "cards_board",
// "gameprocess" and "cards_deck") and as a level (its "level" element, or
// the document itself). The field lays the level out and deals it, then the
// input's bytes drive a run of moves, takes, tries, undos, shuffles,
// restarts and frames. There is no facade here, so no bus: the tests
// deliver what the field would hear by calling its handlers themselves.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/render/render.h"
#include "game/core/card_atlas.h"
#include "game/play/cards_board.h"

namespace {

// Turns one input into both the table and the play on it: the XML sets up the board, and the same
// bytes, read again as numbers, choose what happens next. Next goes round the input and mixes in
// its position, so a short input does not simply repeat itself; the single byte 0x3C gives 60,
// 191, 314. Done ends the run after 96 reads. Empty data would never advance, but the XML parser
// has already refused it. Step keeps the removed cards in two lists so that they can be put back
// in reverse order.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Next() {
        if (m_size == 0) return 0;
        const uint32_t value = m_data[m_at % m_size] ^ static_cast<uint32_t>(m_at * 131u);
        ++m_at;
        return value;
    }
    bool Done() const { return m_at >= 96; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Wraps any number into the list: 200 among 52 cards picks index 44. An empty list gives null,
// which callers check.
gcCard* Pick(const std::vector<gcCard*>& cards, uint32_t n) { return cards.empty() ? nullptr : cards[n % cards.size()]; }

// Sets the global frame time and leaves it set; the entry function puts it back to 0.
void Frames(gcCardsBoard& board, int count) {
    KSM::gFrameTime = 1.0f / 60.0f;
    for (int i = 0; i < count; ++i) board.Update();
}

// Performs one of 18 actions. Each call reads at least one number, so a run takes at most 96
// steps.
void Step(gcCardsBoard& board, Bytes& bytes, std::vector<std::pair<gcCard*, gcCard*>>& pairs,
          std::vector<gcCard*>& chained) {
    gcDeck& deck = board.GetDeck();
    gcAddDeck& addDeck = board.GetAddDeck();
    const std::vector<gcCard*>& cards = deck.GetCards();
    switch (bytes.Next() % 18) {
        case 0: Frames(board, 1 + static_cast<int>(bytes.Next() % 30)); break;
        case 1:
            if (addDeck.TakeFromAddDeck().empty()) board.RecordBall();
            break;
        case 2: addDeck.NewTry(); break;
        case 3: {
            gcCard* a = Pick(cards, bytes.Next());
            gcCard* b = Pick(cards, bytes.Next());
            if (a && b && a != b && !a->IsRemoved() && !b->IsRemoved() && deck.RemovePair(a, b)) {
                // The add deck and the board are told by hand, and only after the deck has
                // accepted the pair, so that all three agree on what is gone.
                addDeck.OnPairRemoved(a, b);
                board.OnPairRemoved(a, b);
                pairs.emplace_back(a, b);
            }
            break;
        }
        case 4:
            if (!pairs.empty()) {
                const auto pair = pairs.back();
                // The pair leaves the list even if the deck refuses the undo, so it is not tried
                // again.
                pairs.pop_back();
                if (deck.UndoRemovePair(pair.first, pair.second)) {
                    addDeck.OnPairRestored(pair.first, pair.second);
                    board.OnPairRestored(pair.first, pair.second);
                }
            }
            break;
        case 5: board.RemoveSpecialsInPairs(); break;
        case 6: {
            gcCard* card = Pick(board.GetBoardCards(), bytes.Next());
            // A chain removal needs a current card, so the top of the first slot is made current
            // first; without one, nothing is removed.
            deck.SetCurrentCard(addDeck.GetFirstSlotTop());
            if (card && !card->IsRemoved() && deck.GetCurrentCard()) {
                deck.RemoveChainCard(card);
                addDeck.OnChainCardRemoved(card);
                board.OnChainCardRemoved(card);
                chained.push_back(card);
            }
            break;
        }
        case 7:
            if (!chained.empty()) {
                gcCard* card = chained.back();
                chained.pop_back();
                deck.UndoRemoveChainCard(card);
                addDeck.OnChainCardRestored(card);
                board.OnChainCardRestored(card);
            }
            break;
        case 8: addDeck.OnTakeUndone(); break;
        case 9: addDeck.UndoTakeFromAddDeck(); break;
        case 10: {
            std::vector<int32_t> values;
            board.GetBoardValues(values);
            // An odd number hands over the values just read from the board, an even one passes
            // null, so both ways of redealing are exercised.
            board.OnShuffleRedeal(bytes.Next() & 1 ? &values : nullptr);
            break;
        }
        case 11:
            switch (bytes.Next() % 4) {
                case 0: board.RestartLevel(); break;
                case 1: board.NextBall(); break;
                case 2: board.LeaveLevel(nullptr, nullptr); break;
                default: board.Restart(); break;
            }
            // The remembered cards belong to the play that was just restarted or left, so they
            // must not be offered for undo any more.
            pairs.clear();
            chained.clear();
            break;
        case 12:
            board.OnPointerMove();
            board.OnMouseDown(static_cast<int32_t>(bytes.Next() % 3));
            break;
        case 13:
            if (gcCard* card = Pick(cards, bytes.Next())) board.FindMatchingFreeCard(card);
            board.GetLevelResult();
            board.CheckGoal();
            board.IsAnimating();
            break;
        case 14:
            if (gcCard* card = Pick(cards, bytes.Next())) {
                // The handlers run one after another on the same card, whether or not it has been
                // removed.
                deck.OnPairClick(card);
                deck.OnChainClick(card);
                deck.DetachCard(card);
                deck.OnCardReturned(card);
                card->Shake();
            }
            break;
        case 15:
            addDeck.UpdateSlotCount();
            addDeck.LayoutPiles();
            addDeck.SortDrawList();
            break;
        case 16:
            board.Render();
            addDeck.GetSlotTops();
            break;
        // Reached only for 17, as 0 to 16 have their own cases.
        default:
            if (gcCard* card = Pick(cards, bytes.Next())) deck.FindCardById(card->GetId());
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    const pugi::xml_node root = doc.document_element();
    // A missing child gives an empty node, so a document that is itself a level is recognised by
    // its root name.
    pugi::xml_node level = root.child("level");
    if (!level && std::strcmp(root.name(), "level") == 0) level = root;

    // A sheet of the real size; nothing is drawn without a renderer.
    static KSM::KS_TEXTURE sheet;
    // The sheet is static, so the address given to the atlas stays valid throughout.
    sheet.width = 1040;
    sheet.height = 672;
    gcCardAtlas atlas;
    atlas.SetTexture(&sheet);

    {
        // The atlas is declared outside this block and so outlives the board that points to it.
        // Settings are loaded before the level is dealt.
        gcCardsBoard board(&atlas);
        board.LoadSettings(root);
        board.GetAddDeck().LoadSettings(root.child("cards_deck"));
        board.StartLevel(level);
        Bytes bytes(data, size);
        std::vector<std::pair<gcCard*, gcCard*>> pairs;
        std::vector<gcCard*> chained;
        while (!bytes.Done()) Step(board, bytes, pairs, chained);
        // A second deal over whatever is still flying.
        board.StartLevel(level);
        Frames(board, 5);
    }
    // Keeps the frame time set by Frames from carrying over into the next input in the same
    // process.
    KSM::gFrameTime = 0.0f;
    return 0;
}
