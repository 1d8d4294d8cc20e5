// The add deck: the stock ("deck") that deals one card into every slot per
// take, the slots whose top cards play against the table, and the discard
// pile ("abyss") for removed slot cards. A level allows a number of tries
// through the stock; under the chain edition there is one try and one slot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/types.h"
#include "engine/gui/gui_object.h"
#include "engine/gui/label.h"
#include "game/core/game_events.h"
#include "card_pile.h"

namespace KSM {
class gPlist;
}
class gcCard;
class gcDeck;

class gcAddDeck : public KSM::gListener {
public:
    // Stock cards take ids from here up.
    static constexpr int32_t kStockIdBase = 10000;
    // The most stock cards and slots a level or a profile can ask for.
    static constexpr int32_t kMaxStockCards = 512;
    static constexpr int32_t kMaxSlots = 8;

    explicit gcAddDeck(gcDeck* deck);
    ~gcAddDeck();
    gcAddDeck(const gcAddDeck&) = delete;
    gcAddDeck& operator=(const gcAddDeck&) = delete;

    // "cards_deck" of the edition's gameplay settings (a required file).
    void LoadSettings();
    // The "cards_deck" element itself.
    void LoadSettings(const pugi::xml_node& cardsDeck);
    void LoadResources();
    void UnloadResources();

    void StartLevel(const std::vector<int32_t>& presets, int32_t stockSize);
    void Reset();
    void OnRedeal();
    // One card from the stock into every slot; the cards moved.
    std::vector<gcCard*> TakeFromAddDeck();
    // Undoes a take that found the stock empty.
    void UndoTakeFromAddDeck();
    bool NewTry();
    // Every pile forgets its cards and the flights it waits for (the deck is
    // about to delete them).
    void ForgetCards();

    bool OnClick(int32_t button);
    void OnPointerMove();
    void Render();
    void Update();

    void SetInputBlocked(bool blocked) { m_inputBlocked = blocked; }
    bool IsInputBlocked() const { return m_inputBlocked; }
    int32_t GetTries() const { return m_tries; }
    int32_t GetMaxTries() const { return m_maxTries; }
    gcCard* GetFirstSlotTop() const;
    std::vector<gcCard*> GetSlotTops() const;

    void UpdateSlotCount();
    void LayoutPiles();
    void SortDrawList();
    void UpdateLabel();
    bool GatherNextSlot();

    // Event handlers.
    void OnPairRemoved(gcCard* a, gcCard* b);
    void OnPairRestored(gcCard* a, gcCard* b);
    void OnChainCardRemoved(gcCard* card);
    void OnChainCardRestored(gcCard* card);
    void OnVariableChanged(const char* key, const KSM::gPlist* list);
    void OnTakeUndone();
    void OnSlotGathered();

    gcCardPile& GetStock() { return m_stock; }
    gcCardPile& GetDiscard() { return m_discard; }
    size_t GetSlotCount() const { return m_slots.size(); }
    gcCardPile* GetSlot(size_t index) const { return index < m_slots.size() ? m_slots[index].get() : nullptr; }
    const std::vector<gcCardPile*>& GetDrawList() const { return m_drawList; }
    const KSM::KS_VECTOR2& GetPos() const { return m_pos; }
    KSM::KC_GUI_WLABEL* GetLabel() const { return m_label.get(); }
    KSM::KCGuiRoot& GetShuffleGui() { return m_shuffleGui; }
    KSM::KCGuiRoot& GetFinishGui() { return m_finishGui; }
    const std::vector<int32_t>& GetStockPresets() const { return m_presets; }

private:
    void DealStock(int32_t count);
    void RebuildSlots();
    void ResizeSlots(size_t count);
    void RebuildDrawList();
    void AttachToStock();
    gcCardPile* FirstSlotHolding(const gcCard* card) const;
    bool IsChain() const;

    gcDeck* m_deck;  // not owned
    bool m_inputBlocked = false;
    int32_t m_maxTries = 1;
    KSM::KS_VECTOR2 m_offsetSlots;
    KSM::KS_VECTOR2 m_offsetBetweenSlots;
    KSM::KS_VECTOR2 m_pos;
    int32_t m_tries = 1;
    gcCardPile m_stock{"deck"};
    gcCardPile m_discard{"abyss"};
    gcCardPile m_slotPrototype{"add"};
    std::vector<std::unique_ptr<gcCardPile>> m_slots;
    // Slots taken away while cards may still fly to them or name them as
    // their source; freed when the next stock is dealt.
    std::vector<std::unique_ptr<gcCardPile>> m_retiredSlots;
    std::vector<gcCardPile*> m_drawList;
    KSM::KCGuiRoot m_shuffleGui;
    KSM::KCGuiRoot m_finishGui;
    std::unique_ptr<KSM::KC_GUI_WLABEL> m_label;
    std::vector<int32_t> m_presets;
    // Per take that moved cards, the slots it filled; an undone take gives
    // back exactly those.
    std::vector<std::vector<size_t>> m_takes;
    bool m_resourcesLoaded = false;
};
