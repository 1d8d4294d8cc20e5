// A pile of the add deck: a stack of cards (bottom to top) laid out by its
// properties, a flight for the cards leaving it, a waiter for the cards
// arriving and a back sprite drawn under the cards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/property_map.h"
#include "engine/render/sprite.h"
#include "card.h"
#include "card_fly.h"

class gcCardPile : public KSM::KCPropertyMap {
public:
    using AllLanded = gcCardsWaiter::AllLanded;

    struct Entry {
        gcCard* card = nullptr;
        gcCardPile* source = nullptr;  // the pile it came from, or none
    };

    explicit gcCardPile(const std::string& name);
    // The layout, flight and back of another pile; no cards.
    gcCardPile(const gcCardPile& other);
    gcCardPile& operator=(const gcCardPile&) = delete;
    ~gcCardPile() override = default;

    // Takes another pile's properties, flight and back (not its cards).
    void CopyLayout(const gcCardPile& other);
    // "fly_property", "params", then the back sprite named by "back_sprite"
    // (a sprite description).
    void Load(const pugi::xml_node& element);

    KSM::KS_VECTOR2 GetCardPosition(size_t index) const;
    size_t GetCount() const { return m_cards.size(); }
    gcCard* GetTop() const { return m_cards.empty() ? nullptr : m_cards.back().card; }
    gcCard* GetCard(size_t index) const { return index < m_cards.size() ? m_cards[index].card : nullptr; }
    const std::vector<Entry>& GetEntries() const { return m_cards; }
    bool Holds(const gcCard* card) const;
    void Clear() { m_cards.clear(); }
    gcCard* PopTop();
    bool RemoveEntry(const gcCard* card);

    void SetPosition(const KSM::KS_VECTOR2& position);
    void Relayout();

    void PushCard(gcCard* card);
    void MoveCardTo(gcCard* card, gcCardPile* target);
    gcCard* TakeTopTo(gcCardPile* target);
    bool ReturnCard(gcCard* card);
    void ReturnAllToSources();
    bool MoveEntryTo(gcCard* card, gcCardPile* target);
    bool MoveAllTo(gcCardPile* target);
    void ReceiveCard(gcCard* card, const KSM::KS_VECTOR3& halfTurns);
    // The cards fly to the target from the top down, `step` seconds apart;
    // (context, function) runs when all have landed.
    void GatherTo(gcCardPile* target, float step, void* context, AllLanded::Function function);
    void RemoveUnsourced();

    bool HitTest() const;
    bool OnClick(int32_t button);
    bool UpdateHover();
    void DrawBack();
    void DrawCards();
    void Update();
    void LoadResources();
    void UnloadResources();

    void ApplyIsFace(gcCard* card);

    gcCardFly& GetFly() { return m_fly; }
    gcCardsWaiter& GetWaiter() { return m_waiter; }
    KSM::G_SPRITE& GetBackSprite() { return m_back; }
    bool IsFace() const { return Get("is_face").GetBool(); }
    const std::string& GetName() const { return Get("debug_name").GetString(); }

private:
    static void ApplyIsFaceThunk(void* pile, gcCard* card);
    void SetDefaults(const std::string& name);
    // The card flies to the target's next place; the target's waiter applies
    // the target's side when it lands.
    void SendCardTo(gcCard* card, gcCardPile* target);
    KSM::KS_TRANSFORM PlaceAt(const gcCard* card, size_t index) const;

    gcCardFly m_fly;
    gcCardsWaiter m_waiter;
    KSM::G_SPRITE m_back;
    std::vector<Entry> m_cards;
};
