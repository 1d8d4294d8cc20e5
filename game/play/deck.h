// The deck: owns every card of the level, hands out card values, keeps the
// selection, applies the pair rule or the chain rule, and removes and
// restores cards, announcing each step on the event bus.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "game/core/game_events.h"

class gcCard;
class gcCardAtlas;

class gcDeck : public gOptionsListener {
public:
    // mode: 0 pair rules, 1 chain rules.
    gcDeck(gcCardAtlas* atlas, int32_t mode);
    ~gcDeck() override;
    gcDeck(const gcDeck&) = delete;
    gcDeck& operator=(const gcDeck&) = delete;

    // A new card with the next value, owned by the deck.
    gcCard* CreateCard();
    // Deletes every card; the value source starts over.
    void Clear();

    // The next value of the source: four suits of one rank before the next
    // rank (under the chain edition 0, 1, 2 ... in order), again from the
    // start after 52.
    int32_t NextValue();

    // Values of a list of cards (all cards for null).
    void GetValues(std::vector<int32_t>& out, const std::vector<gcCard*>* cards = nullptr) const;
    // Only for lists of the same non-zero length; a card's level value stays.
    void SetValues(const std::vector<int32_t>& values, const std::vector<gcCard*>* cards = nullptr);
    void ShuffleValues(const std::vector<gcCard*>* cards = nullptr);
    void ResetCards();

    // Also lets the id through the allowed ids.
    gcCard* FindCardById(int32_t id);
    void ClearAllowedIds() { m_allowedIds.clear(); }
    void ClearSelection();
    void SetCurrentCard(gcCard* card) { m_current = card; }

    bool OnCardClick(gcCard* card);
    bool CanMatch(const gcCard* a, const gcCard* b) const;
    bool CanPair(const gcCard* a, const gcCard* b) const;
    bool CanChain(const gcCard* a, const gcCard* b) const;
    bool OnPairClick(gcCard* card);
    bool OnChainClick(gcCard* card);

    bool RemovePair(gcCard* a, gcCard* b);
    bool UndoRemovePair(gcCard* a, gcCard* b);
    void RemoveChainCard(gcCard* card);
    void UndoRemoveChainCard(gcCard* card);

    void DetachCard(gcCard* card);
    void OnCardReturned(gcCard* card);
    void NotifyCardRemoved();

    void OnBackChanged() override;
    void OnFacesChanged() override;

    // While a removal is being announced its cards are not yet flagged
    // removed; what listeners do meanwhile must leave them alone.
    bool IsBeingRemoved(const gcCard* card) const;

    int32_t GetMode() const { return m_mode; }
    const std::vector<gcCard*>& GetCards() const { return m_cards; }
    const std::vector<int32_t>& GetAllowedIds() const { return m_allowedIds; }
    gcCard* GetSelectedCard() const { return m_selected; }
    gcCard* GetSecondCard() const { return m_second; }
    gcCard* GetCurrentCard() const { return m_current; }
    size_t GetValuesLeft() const { return m_source.size(); }

private:
    bool IsAllowed(const gcCard* card) const;
    int32_t Columns() const;
    gcCard* FirstWithId(int32_t id) const;

    int32_t m_mode;
    gcCardAtlas* m_atlas;  // not owned
    std::deque<int32_t> m_source;
    std::vector<gcCard*> m_cards;  // owned
    std::vector<int32_t> m_allowedIds;
    gcCard* m_selected = nullptr;
    gcCard* m_second = nullptr;
    gcCard* m_current = nullptr;
    std::vector<const gcCard*> m_removing;  // cards of the removals being announced
};
