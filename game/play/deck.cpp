/*
 * Deals values to the cards it owns, judges clicks by the pair or the chain rule, and carries out
 * removals and their undo. A valid click ends in an event such as PairChosen or ChainMatch; the
 * removal itself is a separate call. A removal uncovers the cards underneath, announces itself
 * while its cards are listed in m_removing, and only then marks them removed. The undo clears that
 * flag, and the covers come back through the CardReturned event.
 */
#include "deck.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "game/core/card_atlas.h"
#include "card.h"
#include "play_env.h"

namespace {

// Shared by every deck, as the dealing order is.
int32_t gRankCounter = 13;

constexpr int32_t kValues = 52;

// Keeps a removal's cards marked while its announcement runs.
class RemovingScope {
public:
    RemovingScope(std::vector<const gcCard*>& list, const gcCard* a, const gcCard* b) : m_list(list), m_count(b ? 2 : 1) {
        m_list.push_back(a);
        if (b) m_list.push_back(b);
    }
    // Drops the tail that the constructor added, so scopes must end in reverse order. A removal
    // started by a listener ends before the outer one and leaves the outer entries in place.
    ~RemovingScope() { m_list.resize(m_list.size() - m_count); }
    RemovingScope(const RemovingScope&) = delete;
    RemovingScope& operator=(const RemovingScope&) = delete;

private:
    std::vector<const gcCard*>& m_list;
    size_t m_count;
};

}  // namespace

gcDeck::gcDeck(gcCardAtlas* atlas, int32_t mode) : m_mode(mode), m_atlas(atlas) {
    BindGameEvent<GameEvent::CardReturned, &gcDeck::OnCardReturned>(this);
    BindGameEvent<GameEvent::DealBegins, &gcDeck::ClearSelection>(this);
    if (KSM::gEventBus* bus = play_env::Bus()) bus->Subscribe(this);
}

gcDeck::~gcDeck() {
    for (gcCard* card : m_cards) delete card;
}

gcCard* gcDeck::CreateCard() {
    const int32_t value = NextValue();
    auto* card = new gcCard(m_atlas, this);
    card->SetValue(value);
    m_cards.push_back(card);
    return card;
}

// Emptying m_source makes the next NextValue refill it and reset gRankCounter. The raw pointers
// into m_cards must go with the cards, or later clicks would use deleted ones.
void gcDeck::Clear() {
    for (gcCard* card : m_cards) delete card;
    m_cards.clear();
    m_source.clear();
    m_allowedIds.clear();
    m_selected = nullptr;
    m_second = nullptr;
    // The current card was one of the deleted ones.
    m_current = nullptr;
}

// Outside the chain edition, a fresh source first drops the counter to 12 and gives 0 from the
// front. With 51 left, index 1 * 12 holds 13, then 2 * 12 holds 26 and 3 * 12 holds 39. The next
// four work with counter 11 and give 1, 14, 27 and 40.
int32_t gcDeck::NextValue() {
    if (m_source.empty()) {
        for (int32_t v = 0; v < kValues; ++v) m_source.push_back(v);
        gRankCounter = 13;
    }
    if (play_env::EditionFlag("chain")) {
        const int32_t value = m_source.front();
        m_source.pop_front();
        return value;
    }
    const size_t left = m_source.size();
    size_t index = 0;
    if (left % 4 == 0)
        --gRankCounter;
    else
        index = (4 - left % 4) * static_cast<size_t>(std::max(gRankCounter, 0));
    // Only a source left part-way by another deck can fall short here.
    if (index >= left) index = 0;
    const int32_t value = m_source[index];
    m_source.erase(m_source.begin() + static_cast<std::ptrdiff_t>(index));
    return value;
}

void gcDeck::GetValues(std::vector<int32_t>& out, const std::vector<gcCard*>* cards) const {
    const std::vector<gcCard*>& list = cards ? *cards : m_cards;
    out.clear();
    out.reserve(list.size());
    for (const gcCard* card : list) out.push_back(card->GetValue());
}

// Values go by position, so a list from GetValues fits only while the cards keep their order.
void gcDeck::SetValues(const std::vector<int32_t>& values, const std::vector<gcCard*>* cards) {
    const std::vector<gcCard*>& list = cards ? *cards : m_cards;
    if (values.empty() || values.size() != list.size()) return;
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetValue(values[i]);
}

void gcDeck::ShuffleValues(const std::vector<gcCard*>* cards) {
    std::vector<int32_t> values;
    GetValues(values, cards);
    // Fisher-Yates over the never-seeded rand, so every run repeats its shuffles.
    for (size_t i = values.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(std::rand()) % i;
        std::swap(values[i - 1], values[j]);
    }
    SetValues(values, cards);
}

void gcDeck::ResetCards() {
    for (gcCard* card : m_cards) card->ResetToLevel();
    ShuffleValues();
}

gcCard* gcDeck::FirstWithId(int32_t id) const {
    for (gcCard* card : m_cards)
        if (card->GetId() == id) return card;
    return nullptr;
}

gcCard* gcDeck::FindCardById(int32_t id) {
    // The id is noted even when no card carries it, and one noted id is enough for IsAllowed to
    // refuse cards not listed.
    m_allowedIds.push_back(id);
    return FirstWithId(id);
}

void gcDeck::ClearSelection() {
    if (m_selected) m_selected->SetSelected(false);
    m_selected = nullptr;
}

bool gcDeck::IsAllowed(const gcCard* card) const {
    return m_allowedIds.empty() ||
           std::find(m_allowedIds.begin(), m_allowedIds.end(), card->GetId()) != m_allowedIds.end();
}

int32_t gcDeck::Columns() const {
    const int32_t columns = m_atlas ? m_atlas->GetColumns() : 13;
    return columns > 0 ? columns : 13;
}

bool gcDeck::OnCardClick(gcCard* card) {
    if (m_mode == 0) return OnPairClick(card);
    if (m_mode == 1) return OnChainClick(card);
    return true;
}

bool gcDeck::CanMatch(const gcCard* a, const gcCard* b) const {
    if (m_mode == 0) return CanPair(a, b);
    if (m_mode == 1) return CanChain(a, b);
    return true;
}

bool gcDeck::CanPair(const gcCard* a, const gcCard* b) const {
    if (!a || !b || a == b) return false;
    if (a->IsJoker() || b->IsJoker()) return true;
    // Widened before the subtraction so that it cannot overflow. With 13 columns, 5 and 18 differ
    // by 13 and pair; 5 and 19 do not.
    const long long d = std::llabs(static_cast<long long>(a->GetValue()) - b->GetValue());
    return d % Columns() == 0;
}

bool gcDeck::CanChain(const gcCard* a, const gcCard* b) const {
    if (!a || !b || a == b) return false;
    if (a->IsJoker() || b->IsJoker()) return true;
    const long long d = std::llabs(static_cast<long long>(a->GetValue()) - b->GetValue()) % Columns();
    // The second test closes the circle: with 13 columns, 0 and 12 differ by 12 and match, as 0
    // and 1 do; 0 and 2 do not.
    return d == 1 || d == Columns() - 1;
}

bool gcDeck::OnPairClick(gcCard* card) {
    if (!card || !IsAllowed(card)) return false;
    KSM::gEventBus* bus = play_env::Bus();
    if (m_selected && m_selected != card) {
        m_second = card;
        card->SetSelected(true);
        if (!CanPair(m_selected, m_second)) {
            m_selected->SetSelected(false);
            m_selected = card;
            m_second = nullptr;
            SendGameEvent<GameEvent::CardSelected>(bus, card);
            return true;
        }
        // The members are emptied before the event goes out, so a listener that looks at the deck
        // meanwhile finds no pair pending.
        gcCard* first = m_selected;
        gcCard* second = m_second;
        m_selected = nullptr;
        m_second = nullptr;
        SendGameEvent<GameEvent::PairChosen>(bus, first, second);
        return true;
    }
    // Reached with no selection or on the selected card itself. A card already marked is kept
    // without a second announcement.
    if (card->IsSelected()) {
        m_selected = card;
        return true;
    }
    SendGameEvent<GameEvent::CardSelected>(bus, card);
    card->SetSelected(true);
    m_selected = card;
    return true;
}

bool gcDeck::OnChainClick(gcCard* card) {
    if (!card || !m_current || !IsAllowed(card)) return false;
    // Judged before ChainClick goes out, so a listener that changes the current card cannot alter
    // the answer.
    const bool matches = CanChain(m_current, card);
    KSM::gEventBus* bus = play_env::Bus();
    SendGameEvent<GameEvent::ChainClick>(bus, card);
    if (!matches) return false;
    SendGameEvent<GameEvent::ChainMatch>(bus, card);
    return true;
}

bool gcDeck::RemovePair(gcCard* a, gcCard* b) {
    if (!a || !b || a == b) return false;
    m_allowedIds.clear();
    DetachCard(a);
    DetachCard(b);
    {
        const RemovingScope scope(m_removing, a, b);
        SendGameEvent<GameEvent::PairRemoved>(play_env::Bus(), a, b);
    }
    // Set after the event, so listeners must tell these cards by IsBeingRemoved, not by the
    // removed flag.
    a->MarkRemoved();
    b->MarkRemoved();
    return true;
}

bool gcDeck::UndoRemovePair(gcCard* a, gcCard* b) {
    if (!a || !b || a == b) return false;
    ClearSelection();
    a->SetRemoved(false);
    b->SetRemoved(false);
    SendGameEvent<GameEvent::PairRestored>(play_env::Bus(), a, b);
    return true;
}

void gcDeck::RemoveChainCard(gcCard* card) {
    if (!card || !m_current) return;
    m_allowedIds.clear();
    DetachCard(card);
    {
        const RemovingScope scope(m_removing, card, nullptr);
        SendGameEvent<GameEvent::ChainCardRemoved>(play_env::Bus(), card);
    }
    // Moved on only after the event, so listeners still see the previous card as the current one.
    m_current = card;
    card->MarkRemoved();
}

void gcDeck::UndoRemoveChainCard(gcCard* card) {
    if (!card) return;
    card->SetRemoved(false);
    SendGameEvent<GameEvent::ChainCardRestored>(play_env::Bus(), card);
}

void gcDeck::DetachCard(gcCard* card) {
    if (!card) return;
    const std::vector<int32_t> under = card->GetDesc().under;
    for (int32_t id : under)
        if (gcCard* covered = FirstWithId(id)) covered->RemoveOverId(card->GetId());
}

void gcDeck::OnCardReturned(gcCard* card) {
    if (!card) return;
    // Reads the level's description, not the current one, and adds back the covers that DetachCard
    // took off.
    const std::vector<int32_t> under = card->GetLevelDesc().under;
    for (int32_t id : under)
        if (gcCard* covered = FirstWithId(id)) covered->AddOverId(card->GetId());
}

void gcDeck::NotifyCardRemoved() {
    if (play_env::EditionFlag("chain")) SendGameEvent<GameEvent::CardMarkedRemoved>(play_env::Bus());
}

void gcDeck::OnBackChanged() {
    for (gcCard* card : m_cards) card->RefreshBack();
}

void gcDeck::OnFacesChanged() {
    for (gcCard* card : m_cards) card->RefreshSprites();
}

bool gcDeck::IsBeingRemoved(const gcCard* card) const {
    return std::find(m_removing.begin(), m_removing.end(), card) != m_removing.end();
}
