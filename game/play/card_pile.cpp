/*
 * Keeps a stack of cards, bottom first, and moves them between piles by flight or at once. Each
 * entry names the pile its card came from, or null, and that is how cards are later returned.
 * MoveCardTo shapes the flight with the sender's m_fly, but the target's m_waiter awaits it, and
 * the target lists the card before it lands. On landing the card takes the side its new pile
 * shows. The piles do not delete cards.
 */
#include "card_pile.h"

#include <algorithm>

#include "engine/files/resource_repository.h"
#include "engine/render/mesh.h"

gcCardPile::gcCardPile(const std::string& name) { SetDefaults(name); }

// Copies the layout, flight settings and back only; the new pile starts without the other's cards
// or waiting flights.
gcCardPile::gcCardPile(const gcCardPile& other)
    : KSM::KCPropertyMap(other), m_fly(other.m_fly), m_back(other.m_back) {}

void gcCardPile::CopyLayout(const gcCardPile& other) {
    // Without this a self-copy would release the very back sprite it is about to copy.
    if (&other == this) return;
    KSM::KCPropertyMap::operator=(other);
    m_fly = other.m_fly;
    m_back.Release();
    m_back = other.m_back;
    Relayout();
}

void gcCardPile::SetDefaults(const std::string& name) {
    Clear();
    KSM::KCPropertyMap::Clear();
    SetVec2("position", KSM::KS_VECTOR2());
    SetVec2("shift_one", KSM::KS_VECTOR2());
    SetVec2("shift_first", KSM::KS_VECTOR2());
    SetInt("max_draw_cards", 1);
    SetString("back_sprite", "");
    SetString("debug_name", name);
    SetBool("is_face", false);
}

void gcCardPile::Load(const pugi::xml_node& element) {
    const std::string name = GetName();
    const KSM::KS_VECTOR2 position = Get("position").GetVec2();
    std::vector<Entry> cards;
    // The cards are set aside while SetDefaults clears the pile, then put back. The name and
    // position are carried over too, and "params" is read after them so that it can replace them.
    cards.swap(m_cards);
    SetDefaults(name);
    m_cards.swap(cards);
    SetVec2("position", position);
    m_fly = gcCardFly();
    m_fly.Load(element.child("fly_property"));
    LoadXml(element.child("params"));

    m_back.Release();
    m_back = KSM::G_SPRITE();
    const std::string sprite = Get("back_sprite").GetString();
    if (!sprite.empty() && KSM::gResourceRepository) {
        if (pugi::xml_document* description = KSM::gResourceRepository->GetXml(sprite)) {
            m_back = KSM::G_SPRITE(description->document_element());
            // Gives back the description obtained by GetXml once the sprite is built.
            KSM::gResourceRepository->Release(sprite);
        }
    }
    Relayout();
}

// The offset stops growing at the cap. With position x 100, no first shift, shift_one x 2 and a
// cap of 3, cards 0, 1, 3 and 5 lie at 100, 102, 106 and 106. A cap of 0 or less puts every card
// at the first place.
KSM::KS_VECTOR2 gcCardPile::GetCardPosition(size_t index) const {
    const int32_t cap = Get("max_draw_cards").GetInt();
    const size_t steps = cap <= 0 ? 0 : std::min(index, static_cast<size_t>(cap));
    return Get("position").GetVec2() + Get("shift_first").GetVec2() +
           Get("shift_one").GetVec2() * static_cast<float>(steps);
}

bool gcCardPile::Holds(const gcCard* card) const {
    return std::any_of(m_cards.begin(), m_cards.end(), [card](const Entry& e) { return e.card == card; });
}

gcCard* gcCardPile::PopTop() {
    if (m_cards.empty()) return nullptr;
    gcCard* card = m_cards.back().card;
    m_cards.pop_back();
    return card;
}

bool gcCardPile::RemoveEntry(const gcCard* card) {
    auto it = std::find_if(m_cards.begin(), m_cards.end(), [card](const Entry& e) { return e.card == card; });
    if (it == m_cards.end()) return false;
    m_cards.erase(it);
    return true;
}

void gcCardPile::SetPosition(const KSM::KS_VECTOR2& position) {
    SetVec2("position", position);
    Relayout();
}

void gcCardPile::Relayout() {
    const KSM::KS_VECTOR2 position = Get("position").GetVec2();
    if (KSM::KS_TRANSFORM* t = m_back.GetTransform()) t->SetPosition(position.x, position.y, 0.0f);
    for (size_t i = 0; i < m_cards.size(); ++i) m_cards[i].card->SetPosition(GetCardPosition(i));
}

// Only position and angle are replaced. A flip about x or y is kept from the card, so the flight
// adds its half-turns to the present one.
KSM::KS_TRANSFORM gcCardPile::PlaceAt(const gcCard* card, size_t index) const {
    KSM::KS_TRANSFORM end(card->GetTransform());
    end.SetPosition(GetCardPosition(index));
    end.SetAngle(0.0f);
    return end;
}

// The entry has no source, so ReturnCard will refuse this card.
void gcCardPile::PushCard(gcCard* card) {
    if (!card) return;
    card->SetPosition(GetCardPosition(m_cards.size()));
    card->SetAngle(0.0f);
    m_cards.push_back(Entry{card, nullptr});
}

// The caller must already have taken the card out of this pile. The count before the push is the
// new card's index: a target with 2 cards receives it at index 2.
void gcCardPile::MoveCardTo(gcCard* card, gcCardPile* target) {
    if (!card || !target) return;
    m_fly.SetPath(card->GetTransform(), target->PlaceAt(card, target->GetCount()));
    target->m_waiter.AddCard(card, m_fly);
    target->m_cards.push_back(Entry{card, this});
}

// Opens a batch of its own and replaces the target's all-landed callback with none. The target
// must not be null.
void gcCardPile::SendCardTo(gcCard* card, gcCardPile* target) {
    target->m_waiter.SetCallbacks(nullptr, nullptr, target, &gcCardPile::ApplyIsFaceThunk);
    MoveCardTo(card, target);
}

gcCard* gcCardPile::TakeTopTo(gcCardPile* target) {
    if (!target || m_cards.empty()) return nullptr;
    gcCard* card = PopTop();
    SendCardTo(card, target);
    return card;
}

bool gcCardPile::ReturnCard(gcCard* card) {
    auto it = std::find_if(m_cards.begin(), m_cards.end(),
                           [card](const Entry& e) { return e.card == card && e.source; });
    if (!card || it == m_cards.end()) return false;
    // Read before the erase, which ends the entry's life. The card's new entry in turn names this
    // pile as its source.
    gcCardPile* source = it->source;
    m_cards.erase(it);
    SendCardTo(card, source);
    return true;
}

void gcCardPile::ReturnAllToSources() {
    // Top entry first: a gathered pile arrived top card first, so each card
    // lands back on its source in the place it had there.
    std::vector<Entry> entries;
    // If A, B, C (C on top) were gathered, this pile holds C, B, A; sending A first restores A, B,
    // C on the source.
    entries.swap(m_cards);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->source) SendCardTo(it->card, it->source);
    // Cards without a source stay here in their old order.
    for (const Entry& entry : entries)
        if (!entry.source) m_cards.push_back(entry);
}

// Changes the lists and the face at once; the card is neither flown nor repositioned.
bool gcCardPile::MoveEntryTo(gcCard* card, gcCardPile* target) {
    if (!target || !RemoveEntry(card)) return false;
    target->m_cards.push_back(Entry{card, this});
    target->ApplyIsFace(card);
    return true;
}

// Taking from the top reverses the order: A, B, C arrives as C, B, A. No flight is started.
bool gcCardPile::MoveAllTo(gcCardPile* target) {
    if (!target || target == this) return true;
    while (!m_cards.empty()) {
        gcCard* card = PopTop();
        card->SetPosition(target->GetCardPosition(target->GetCount()));
        card->SetAngle(0.0f);
        target->m_cards.push_back(Entry{card, this});
        target->ApplyIsFace(card);
    }
    return true;
}

// For a card from outside any pile: it flies with this pile's own settings, but turns by halfTurns
// instead of the turnover.
void gcCardPile::ReceiveCard(gcCard* card, const KSM::KS_VECTOR3& halfTurns) {
    if (!card) return;
    m_waiter.SetCallbacks(nullptr, nullptr, this, &gcCardPile::ApplyIsFaceThunk);
    m_fly.SetPathAngles(card->GetTransform(), PlaceAt(card, m_cards.size()), halfTurns);
    m_waiter.AddCard(card, m_fly);
    m_cards.push_back(Entry{card, nullptr});
}

void gcCardPile::GatherTo(gcCardPile* target, float step, void* context, AllLanded::Function function) {
    if (!target || target == this) return;
    // Earlier flights to the target no longer count, so they can neither delay nor trigger the new
    // callback.
    target->m_waiter.ClearCards();
    target->m_waiter.SetCallbacks(context, function, target, &gcCardPile::ApplyIsFaceThunk);
    const KSM::KS_VECTOR2 range = m_fly.GetDelayRange();
    std::vector<Entry> entries;
    entries.swap(m_cards);
    size_t k = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++k) {
        // Cards leave one after another from the top: with a step of 0.1 the delays are 0, 0.1 and
        // 0.2. An empty pile starts no flight, so the function is not called from here.
        const float delay = static_cast<float>(k) * step;
        m_fly.SetDelayRange(KSM::KS_VECTOR2(delay, delay));
        MoveCardTo(it->card, target);
    }
    // The fixed delays were only for this gathering; later flights need the loaded range again.
    m_fly.SetDelayRange(range);
}

void gcCardPile::RemoveUnsourced() {
    m_cards.erase(std::remove_if(m_cards.begin(), m_cards.end(), [](const Entry& e) { return !e.source; }),
                  m_cards.end());
}

// An empty pile can still be hit through its back sprite.
bool gcCardPile::HitTest() const {
    if (const gcCard* top = GetTop()) return top->HitTest();
    return KSM::isMouseOver(m_back);
}

bool gcCardPile::OnClick(int32_t) {
    // Only the top card can be played; a card under it may still carry a
    // hovered flag from before it was covered.
    gcCard* top = GetTop();
    return top && top->OnClick();
}

bool gcCardPile::UpdateHover() {
    for (auto it = m_cards.rbegin(); it != m_cards.rend(); ++it)
        if (it->card->UpdateHover()) return true;
    return false;
}

void gcCardPile::DrawBack() { m_back.DrawWorld(); }

void gcCardPile::DrawCards() {
    // Only a face-showing pile is cut to its top cards: with 10 cards and a cap of 3 it draws
    // indexes 7 to 9. Other piles draw all their cards, bottom first.
    size_t first = 0;
    if (IsFace()) {
        const int32_t cap = Get("max_draw_cards").GetInt();
        const size_t shown = cap <= 0 ? 0 : std::min(m_cards.size(), static_cast<size_t>(cap));
        first = m_cards.size() - shown;
    }
    for (size_t i = first; i < m_cards.size(); ++i) m_cards[i].card->Draw();
}

void gcCardPile::Update() {
    // A landing may change this pile; walk a copy.
    const std::vector<Entry> entries = m_cards;
    for (const Entry& entry : entries) entry.card->Update();
}

void gcCardPile::LoadResources() { m_back.Reload(); }
void gcCardPile::UnloadResources() { m_back.Release(); }

// On landing this follows the waiter's RefreshFaceUp, so the pile's setting overrides the one
// based on covering cards.
void gcCardPile::ApplyIsFace(gcCard* card) {
    if (card) card->SetFaceUp(IsFace());
}

void gcCardPile::ApplyIsFaceThunk(void* pile, gcCard* card) { static_cast<gcCardPile*>(pile)->ApplyIsFace(card); }
