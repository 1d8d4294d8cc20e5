/*
 * Runs the piles beside the field: a stock, the slots dealt from it, and a discard for removed
 * cards. A take moves one card from the stock to each slot and records the slots it filled, so
 * that it can be undone; a new try gathers the slots back one after another. The chain edition has
 * a single slot, which also receives cards removed from the field, and no new tries. m_drawList
 * holds raw pointers to the piles and must be rebuilt whenever m_slots changes.
 */
#include "add_deck.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/text.h"
#include "engine/gui/gui_reader.h"
#include "card.h"
#include "deck.h"
#include "play_env.h"

gcAddDeck::gcAddDeck(gcDeck* deck) : m_deck(deck) {
    BindGameEvent<GameEvent::PairRemoved, &gcAddDeck::OnPairRemoved>(this);
    BindGameEvent<GameEvent::PairRestored, &gcAddDeck::OnPairRestored>(this);
    BindGameEvent<GameEvent::ChainCardRemoved, &gcAddDeck::OnChainCardRemoved>(this);
    BindGameEvent<GameEvent::ChainCardRestored, &gcAddDeck::OnChainCardRestored>(this);
    BindGameEvent<GameEvent::VariableChanged, &gcAddDeck::OnVariableChanged>(this);
    BindGameEvent<GameEvent::TakeUndone, &gcAddDeck::OnTakeUndone>(this);
    if (KSM::gEventBus* bus = play_env::Bus()) bus->Subscribe(this);
    RebuildDrawList();
}

gcAddDeck::~gcAddDeck() = default;

bool gcAddDeck::IsChain() const { return play_env::EditionFlag("chain"); }

// ---------------------------------------------------------------- settings

void gcAddDeck::LoadSettings() {
    play_env::ReadGameplaySettings([this](const pugi::xml_node& root) { LoadSettings(root.child("cards_deck")); });
}

void gcAddDeck::LoadSettings(const pugi::xml_node& cardsDeck) {
    if (pugi::xml_node property = cardsDeck.child("property")) {
        m_maxTries = KSM::StringToInt(property.attribute("max_try_count").value());
        m_pos.Parse(property.attribute("pos").value());
        m_offsetSlots.Parse(property.attribute("offset_slots").value());
        m_offsetBetweenSlots.Parse(property.attribute("offset_between_slots").value());
    }
    m_stock.Load(cardsDeck.child("deck"));
    m_slotPrototype.Load(cardsDeck.child("slot"));
    m_discard.Load(cardsDeck.child("abyss"));

    const KSM::KCLocalization* strings = play_env::Strings();
    m_shuffleGui.LoadXml(cardsDeck.child("GUI_Shuffle"));
    KSM::LocalizeGuiTree(m_shuffleGui.GetRoot(), strings);
    m_finishGui.LoadXml(cardsDeck.child("GUI_Finish"));
    KSM::LocalizeGuiTree(m_finishGui.GetRoot(), strings);
    m_label.reset();
    if (pugi::xml_node label = cardsDeck.child("WLABEL")) {
        std::unique_ptr<KSM::KC_GUI_OBJECT> widget(KSM::ReadGuiWLabel(label));
        // The widget stays owned by the unique_ptr until the cast succeeds, so an object of
        // another type is deleted; release() before reset() avoids two owners.
        if (auto* wlabel = dynamic_cast<KSM::KC_GUI_WLABEL*>(widget.get())) {
            widget.release();
            m_label.reset(wlabel);
        }
    }
    AttachToStock();
    RebuildSlots();
    UpdateLabel();
}

void gcAddDeck::AttachToStock() {
    // The GUI and the label sit at the stock, whose sprite each load makes anew.
    const KSM::KS_TRANSFORM* anchor = m_stock.GetBackSprite().GetTransform();
    m_shuffleGui.GetRoot()->GetTransform()->parent = anchor;
    m_finishGui.GetRoot()->GetTransform()->parent = anchor;
    if (m_label) m_label->GetTransform()->parent = anchor;
}

void gcAddDeck::LoadResources() {
    // Settings come first because they make the slots. On a first load m_resourcesLoaded is still
    // false, so ResizeSlots leaves new slots unloaded and the loop below loads them.
    LoadSettings();
    m_stock.LoadResources();
    m_discard.LoadResources();
    for (auto& slot : m_slots) slot->LoadResources();
    m_shuffleGui.LoadResources();
    m_finishGui.LoadResources();
    if (m_label) m_label->LoadResources();
    m_resourcesLoaded = true;
}

void gcAddDeck::UnloadResources() {
    m_stock.UnloadResources();
    m_discard.UnloadResources();
    for (auto& slot : m_slots) slot->UnloadResources();
    m_shuffleGui.UnloadResources();
    m_finishGui.UnloadResources();
    if (m_label) m_label->UnloadResources();
    m_resourcesLoaded = false;
}

// ---------------------------------------------------------------- dealing

void gcAddDeck::ForgetCards() {
    for (gcCardPile* pile : m_drawList) {
        pile->Clear();
        pile->GetWaiter().ClearCards();
        pile->GetWaiter().Reset();
    }
    m_retiredSlots.clear();
    m_takes.clear();
}

// Empties the piles, then makes at most kMaxStockCards cards. Presets are used up one per card:
// with presets {5, 9} and count 3, card 1 gets 5, card 2 gets 9 and card 3 keeps the value left by
// Clear. Without a deck, or with a count of 0 or less, the stock stays empty.
void gcAddDeck::DealStock(int32_t count) {
    ForgetCards();
    count = std::min(count, kMaxStockCards);
    std::vector<gcCard*> created;
    for (int32_t k = 1; k <= count && m_deck; ++k) {
        gcCard* card = m_deck->CreateCard();
        gcCardDesc desc;
        desc.Clear();
        desc.id = kStockIdBase + k;
        desc.zLayer = k;
        if (!m_presets.empty()) {
            desc.value = m_presets.front();
            m_presets.erase(m_presets.begin());
        }
        card->SetDesc(desc);
        created.push_back(card);
    }
    // The first preset ends on top and is dealt first.
    for (auto it = created.rbegin(); it != created.rend(); ++it) m_stock.PushCard(*it);
}

void gcAddDeck::StartLevel(const std::vector<int32_t>& presets, int32_t stockSize) {
    m_presets = presets;
    DealStock(stockSize);
    m_tries = 1;
    UpdateLabel();
    m_inputBlocked = false;
    if (IsChain()) TakeFromAddDeck();
}

// Deals in slot order until the slots or the stock run out: with 4 slots and 3 cards left, slots
// 0, 1 and 2 are filled, and m_takes records them for OnTakeUndone. The last card dealt stays the
// deck's current one. StockEmpty is sent only when the stock was already empty at the call, not
// when this take empties it.
std::vector<gcCard*> gcAddDeck::TakeFromAddDeck() {
    std::vector<gcCard*> moved;
    KSM::gEventBus* bus = play_env::Bus();
    if (m_stock.GetCount() == 0) {
        SendGameEvent<GameEvent::StockEmpty>(bus);
        return moved;
    }
    SendGameEvent<GameEvent::DealBegins>(bus);
    std::vector<size_t> filled;
    for (size_t i = 0; i < m_slots.size() && m_stock.GetCount() > 0; ++i) {
        gcCard* card = m_stock.TakeTopTo(m_slots[i].get());
        if (!card) break;
        if (m_deck) m_deck->SetCurrentCard(card);
        moved.push_back(card);
        filled.push_back(i);
    }
    if (!filled.empty()) m_takes.push_back(filled);
    SendGameEvent<GameEvent::DealDone>(bus);
    SortDrawList();
    UpdateLabel();
    return moved;
}

void gcAddDeck::OnTakeUndone() {
    // Without a record, each slot gives back one card. The indices are checked below because the
    // slot count may have shrunk since the take.
    std::vector<size_t> filled;
    if (!m_takes.empty()) {
        filled = m_takes.back();
        m_takes.pop_back();
    } else {
        for (size_t i = 0; i < m_slots.size(); ++i) filled.push_back(i);
    }
    // Last slot first, so that the stock is stacked as it was before the take.
    for (auto it = filled.rbegin(); it != filled.rend(); ++it)
        if (*it < m_slots.size()) m_slots[*it]->TakeTopTo(&m_stock);
    if (IsChain() && m_deck && !m_slots.empty()) m_deck->SetCurrentCard(m_slots.front()->GetTop());
    SortDrawList();
    UpdateLabel();
}

void gcAddDeck::UndoTakeFromAddDeck() {
    m_stock.ReturnAllToSources();
    // The count starts at 1, so the first try cannot be given back.
    if (m_tries > 1) --m_tries;
    UpdateLabel();
}

// The first try counts towards m_maxTries: with 3, two calls succeed and the next returns false.
bool gcAddDeck::NewTry() {
    if (IsChain() || m_tries >= m_maxTries) return false;
    ++m_tries;
    UpdateLabel();
    GatherNextSlot();
    return true;
}

// Starts gathering the first slot that holds cards and returns true; OnSlotGathered calls this
// again when that slot is done, so the slots empty in turn. False means that no slot held cards,
// so no gathering was started.
bool gcAddDeck::GatherNextSlot() {
    for (auto& slot : m_slots) {
        if (slot->GetCount() == 0) continue;
        slot->GatherTo(&m_stock, 0.05f, this, KSM::MakeClosure<&gcAddDeck::OnSlotGathered>(this).function);
        SortDrawList();
        UpdateLabel();
        return true;
    }
    SortDrawList();
    UpdateLabel();
    return false;
}

void gcAddDeck::OnSlotGathered() {
    // Once the slots are empty, the chain edition deals its opening card anew, as StartLevel does.
    if (!GatherNextSlot() && IsChain()) TakeFromAddDeck();
}

void gcAddDeck::Reset() {
    m_tries = 1;
    UpdateLabel();
    // The records describe cards that are about to leave the slots, so a later undo must not use
    // them.
    m_takes.clear();
    if (IsChain() && !m_slots.empty()) m_slots.front()->RemoveUnsourced();
    m_discard.MoveAllTo(&m_stock);
    GatherNextSlot();
}

void gcAddDeck::OnRedeal() {
    if (!IsChain()) GatherNextSlot();
}

// ---------------------------------------------------------------- events

gcCardPile* gcAddDeck::FirstSlotHolding(const gcCard* card) const {
    for (const auto& slot : m_slots)
        if (slot->Holds(card)) return slot.get();
    return nullptr;
}

// A card removed from the field is in no slot and is left alone here. The discard's position is
// set before the move, so that cards sent there head off the screen.
void gcAddDeck::OnPairRemoved(gcCard* a, gcCard* b) {
    m_discard.SetPosition(gcCard::GetOffscreenPoint(-1));
    for (gcCard* card : {a, b})
        if (gcCardPile* slot = FirstSlotHolding(card)) slot->MoveEntryTo(card, &m_discard);
}

void gcAddDeck::OnPairRestored(gcCard* a, gcCard* b) {
    m_discard.ReturnCard(a);
    m_discard.ReturnCard(b);
    SortDrawList();
}

void gcAddDeck::OnChainCardRemoved(gcCard* card) {
    if (!m_slots.empty()) m_slots.front()->ReceiveCard(card, KSM::KS_VECTOR3(0.0f, 0.0f, 6.0f));
}

void gcAddDeck::OnChainCardRestored(gcCard* card) {
    if (m_slots.empty()) return;
    gcCardPile& slot = *m_slots.front();
    // Undone newest first, the card is the slot's top; its flight there is
    // cancelled by the field.
    if (slot.GetTop() == card)
        slot.PopTop();
    else
        slot.RemoveEntry(card);
    slot.GetWaiter().ForgetCard(card);
    // The card now uncovered becomes current, or null when the slot is empty.
    if (m_deck) m_deck->SetCurrentCard(slot.GetTop());
}

void gcAddDeck::OnVariableChanged(const char* key, const KSM::gPlist*) {
    if (key && std::strcmp(key, "player_slots_amount") == 0) UpdateSlotCount();
}

// ---------------------------------------------------------------- slots and layout

void gcAddDeck::UpdateSlotCount() {
    int32_t count = IsChain() ? 1 : play_env::PlayerCounter("player_slots_amount");
    count = std::max(0, std::min(count, kMaxSlots));
    if (static_cast<size_t>(count) == m_slots.size()) return;
    ResizeSlots(static_cast<size_t>(count));
}

void gcAddDeck::RebuildSlots() {
    // New settings: the slots take the new prototype's layout, flight and
    // back, and keep their cards.
    for (auto& slot : m_slots) {
        slot->CopyLayout(m_slotPrototype);
        if (m_resourcesLoaded) slot->LoadResources();
    }
    const size_t before = m_slots.size();
    UpdateSlotCount();
    // ResizeSlots has done all this if the count changed; otherwise new offsets would not reach
    // the piles without it.
    if (m_slots.size() == before) {
        RebuildDrawList();
        LayoutPiles();
        SortDrawList();
    }
}

void gcAddDeck::ResizeSlots(size_t count) {
    while (m_slots.size() > count) {
        // Retired slots stay allocated until ForgetCards, because Update may be walking a copy of
        // their pointers when a landing lowers the count.
        m_retiredSlots.push_back(std::move(m_slots.back()));
        m_slots.pop_back();
    }
    while (m_slots.size() < count) {
        m_slots.push_back(std::make_unique<gcCardPile>(m_slotPrototype));
        if (m_resourcesLoaded) m_slots.back()->LoadResources();
    }
    RebuildDrawList();
    LayoutPiles();
    SortDrawList();
}

void gcAddDeck::RebuildDrawList() {
    m_drawList.clear();
    m_drawList.push_back(&m_stock);
    m_drawList.push_back(&m_discard);
    for (auto& slot : m_slots) m_drawList.push_back(slot.get());
}

// Centres the stock and the slots on m_pos. In x, with m_pos 500, m_offsetSlots 40,
// m_offsetBetweenSlots 100 and three slots, p is 500 - (300 + 40) / 2 = 330 for the stock, and the
// slots stand at 470, 570 and 670.
void gcAddDeck::LayoutPiles() {
    const float n = static_cast<float>(m_slots.size());
    const KSM::KS_VECTOR2 p = m_pos - (m_offsetBetweenSlots * n + m_offsetSlots) / 2.0f;
    m_stock.SetPosition(p);
    for (size_t k = 1; k <= m_slots.size(); ++k)
        m_slots[k - 1]->SetPosition(p + m_offsetSlots + m_offsetBetweenSlots * static_cast<float>(k));
}

// Brings piles whose top card is moving to the end of the list, where they are drawn last and so
// above the others. The first loop lowers e past moving piles already at the end; e is then where
// the next one goes. If only the stock is moving, the order stock, discard, slot 0, slot 1 becomes
// slot 1, discard, slot 0, stock, so the order of the rest is not kept.
void gcAddDeck::SortDrawList() {
    if (m_drawList.size() < 2) return;
    const auto topMoving = [](const gcCardPile* pile) {
        const gcCard* top = pile->GetTop();
        return top && top->IsMoving();
    };
    size_t e = m_drawList.size() - 1;
    for (size_t i = m_drawList.size(); i-- > 0;) {
        const gcCard* top = m_drawList[i]->GetTop();
        if (!top) continue;
        if (!top->IsMoving()) break;
        // The index is unsigned and must not go below 0.
        if (e == 0) break;
        --e;
    }
    if (e == 0) return;
    for (size_t i = 0; i < e;) {
        if (topMoving(m_drawList[i])) {
            // After the swap i stays put, since the pile that came in has not been checked yet.
            std::swap(m_drawList[i], m_drawList[e]);
            --e;
        } else {
            ++i;
        }
    }
}

void gcAddDeck::UpdateLabel() {
    if (!m_label) return;
    // Cards left in the stock for the chain edition, otherwise new tries left: with m_maxTries 3
    // it starts at 2.
    const int32_t shown = IsChain() ? static_cast<int32_t>(m_stock.GetCount()) : m_maxTries - m_tries;
    m_label->SetTextW(KSM::IntToWString(shown));
}

// ---------------------------------------------------------------- input, drawing, updates

bool gcAddDeck::OnClick(int32_t button) {
    if (button != 1) return false;
    if (m_stock.HitTest() && !m_inputBlocked) {
        // The click deals nothing itself, it only sends the command. While input is blocked, a
        // click on the stock goes on to the slots.
        play_env::SendCommand("level_take_from_add_deck");
        return true;
    }
    for (auto& slot : m_slots)
        if (slot->OnClick(button)) return true;
    return false;
}

void gcAddDeck::OnPointerMove() {
    for (auto& slot : m_slots)
        if (slot->UpdateHover()) return;
}

// Cards are drawn last, so that those in flight pass over the backs, the GUI and the label. An
// empty stock shows the shuffle GUI while tries remain and the finish GUI after that.
void gcAddDeck::Render() {
    m_stock.DrawBack();
    for (auto& slot : m_slots) slot->DrawBack();
    if (m_stock.GetCount() == 0) {
        if (m_tries < m_maxTries)
            m_shuffleGui.Draw();
        else
            m_finishGui.Draw();
    }
    if (m_label) m_label->DrawTree();
    for (gcCardPile* pile : m_drawList) pile->DrawCards();
}

void gcAddDeck::Update() {
    // A landing may add or take away slots; walk a copy.
    std::vector<gcCardPile*> slots;
    for (auto& slot : m_slots) slots.push_back(slot.get());
    for (gcCardPile* slot : slots) slot->Update();
    m_stock.Update();
    m_discard.Update();
}

gcCard* gcAddDeck::GetFirstSlotTop() const {
    for (const auto& slot : m_slots)
        if (gcCard* top = slot->GetTop()) return top;
    return nullptr;
}

// Empty slots are left out, so a position in the result is not a slot index: with the second of
// three slots empty, the third slot's card is at index 1.
std::vector<gcCard*> gcAddDeck::GetSlotTops() const {
    std::vector<gcCard*> tops;
    for (const auto& slot : m_slots)
        if (gcCard* top = slot->GetTop()) tops.push_back(top);
    return tops;
}
