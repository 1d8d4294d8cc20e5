/*
 * Runs one level of the card table, from reading its node to judging its result. StartLevel builds
 * the cards in the deck and keeps plain pointers in three lists: the level's cards in file order,
 * the cards now on the table in draw order, and the special ones. Cards move by a flight path
 * handed to m_waiter, whose landing callback starts the next stage, so a restart is fly out,
 * Restart, fly in. Game events from the bus drive removals, restorations, redeals and the ball
 * record. Callbacks are set before cards are added, and the pointer lists must be emptied whenever
 * the deck is cleared.
 */
#include "cards_board.h"

#include <algorithm>
#include <string>

#include "engine/app/core/status.h"
#include "engine/base/random.h"
#include "engine/base/text.h"
#include "play_env.h"

// With first 2, last 9 and step 3 this gives 2, 5, 8: after 8 only 1 is left, less than the step.
// The distance last - i cannot wrap, because i never passes last.
std::vector<uint32_t> MakeIndexRange(uint32_t first, uint32_t last, uint32_t step) {
    std::vector<uint32_t> range;
    for (uint32_t i = first; i <= last;) {
        range.push_back(i);
        // A zero step, or one past the top of the type, ends the range.
        if (step == 0 || last - i < step) break;
        i += step;
    }
    return range;
}

// m_addDeck takes the address of m_deck, so m_deck must stay declared before it in the class. The
// handlers are bound before the board subscribes; without a bus it still works, but no event
// reaches it.
gcCardsBoard::gcCardsBoard(gcCardAtlas* atlas)
    : m_atlas(atlas), m_deck(atlas, play_env::ChainMode()), m_addDeck(&m_deck) {
    BindGameEvent<GameEvent::PairRemoved, &gcCardsBoard::OnPairRemoved>(this);
    BindGameEvent<GameEvent::PairRestored, &gcCardsBoard::OnPairRestored>(this);
    BindGameEvent<GameEvent::ChainCardRemoved, &gcCardsBoard::OnChainCardRemoved>(this);
    BindGameEvent<GameEvent::ChainCardRestored, &gcCardsBoard::OnChainCardRestored>(this);
    BindGameEvent<GameEvent::CardMarkedRemoved, &gcCardsBoard::CheckGoal>(this);
    BindGameEvent<GameEvent::StockEmpty, &gcCardsBoard::RecordBall>(this);
    BindGameEvent<GameEvent::ShuffleRedeal, &gcCardsBoard::OnShuffleRedeal>(this);
    BindGameEvent<GameEvent::BallUndone, &gcCardsBoard::OnBallUndone>(this);
    if (KSM::gEventBus* bus = play_env::Bus()) bus->Subscribe(this);
}

gcCardsBoard::~gcCardsBoard() = default;

// ---------------------------------------------------------------- settings

void gcCardsBoard::LoadResources() {
    LoadSettings();
    m_addDeck.LoadResources();
}

void gcCardsBoard::UnloadResources() { m_addDeck.UnloadResources(); }

void gcCardsBoard::LoadSettings() {
    play_env::ReadGameplaySettings([this](const pugi::xml_node& root) { LoadSettings(root); });
}

// A missing "cards_board" or "transform" node leaves the current flights or board transform as
// they are. The transform is applied when PlaceCards lays cards out, so a new value does not move
// cards already placed.
void gcCardsBoard::LoadSettings(const pugi::xml_node& root) {
    if (pugi::xml_node board = root.child("cards_board")) {
        m_pairFly.Load(board.child("fly_pair"));
        m_allFly.Load(board.child("fly_all"));
    }
    const pugi::xml_node process = root.child("gameprocess");
    if (pugi::xml_node transform = process.child("transform")) m_boardTransform.Parse(transform.child_value());
    gcCard::LoadShakeSettings(process.child("shake_card"));
}

// ---------------------------------------------------------------- levels

bool gcCardsBoard::StartLevel(const pugi::xml_node& level) {
    // The waiters must not keep cards the deck is about to delete.
    m_waiter.ClearCards();
    m_addDeck.ForgetCards();
    // The three lists hold pointers to the deck's cards, so they are emptied along with it before
    // new cards are made.
    m_deck.Clear();
    m_levelCards.clear();
    m_boardCards.clear();
    m_specialCards.clear();
    // ReadLevel comes first: it zeroes m_specialCount, which PlaceCards then counts up, and reads
    // the bonus count that PlaceCards uses. The stock size and presets it reads go to the add
    // deck.
    ReadLevel(level);
    PlaceCards(level);
    m_addDeck.StartLevel(m_stockPresets, m_stockSize);
    m_balls.clear();
    m_deck.ShuffleValues();
    if (!m_active) {
        m_waiter.Reset();
        m_active = true;
    }
    FlyAllIn(false, this, KSM::MakeClosure<&gcCardsBoard::OnLevelCardsLanded>(this).function);
    m_goalReached = false;
    m_recordedSpecials = 0;
    SendGameEvent<GameEvent::LevelStarted>(play_env::Bus());
    return m_active;
}

void gcCardsBoard::ReadLevel(const pugi::xml_node& level) {
    m_levelNumber = KSM::StringToInt(level.attribute("levelNumber").value());
    m_bonusCardCount = KSM::StringToUInt(level.attribute("numberOfBonusCards").value());
    m_stockSize = KSM::StringToInt(level.attribute("numberOfCardsInStockPile").value());
    m_specialCount = 0;
    m_stockPresets.clear();
    for (const std::string& piece : KSM::SplitString(level.attribute("deck").value(), ' ')) {
        // Two spaces in a row give an empty piece, which would otherwise become a preset value of
        // its own.
        if (piece.empty()) continue;
        if (m_stockPresets.size() >= static_cast<size_t>(gcAddDeck::kMaxStockCards)) break;
        m_stockPresets.push_back(KSM::StringToInt(piece));
    }
}

void gcCardsBoard::PlaceCards(const pugi::xml_node& level) {
    // The walk begins at the first "card" child but then takes each following sibling element
    // whatever its name, so other elements must come before the cards. Text and comment nodes are
    // skipped.
    for (pugi::xml_node node = level.child("card"); node && m_levelCards.size() < kMaxLevelCards;
         node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        gcCard* card = m_deck.CreateCard();
        card->Load(node);
        if (card->IsSpecial()) {
            ++m_specialCount;
            m_specialCards.push_back(card);
        }
        card->MoveBy(m_boardTransform);
        m_levelCards.push_back(card);
        m_boardCards.push_back(card);
    }
    // Bonus cards: a draw is a place in the pool, the pool keeps its order,
    // and no level card is drawn twice.
    std::vector<size_t> pool;
    for (size_t i = 0; i < m_levelCards.size(); ++i) pool.push_back(i);
    uint32_t marked = 0;
    while (marked < m_bonusCardCount && !pool.empty()) {
        const uint32_t draw = KSM::KCRandom::Instance().GetInt(0, static_cast<uint32_t>(pool.size()));
        const size_t index = pool[draw];
        pool.erase(pool.begin() + draw);
        gcCard* card = m_levelCards[index];
        // A special card drawn here is used up without being counted. With 10 cards, 3 of them
        // special, and 8 bonus cards asked for, the pool runs dry after 7 are marked.
        if (card->IsSpecial()) continue;
        card->MarkBonus();
        ++marked;
    }
    SortBoard();
}

// The sort is stable, so cards that compare equal keep their order and do not swap places in
// drawing from one sort to the next.
void gcCardsBoard::SortBoard() { std::stable_sort(m_boardCards.begin(), m_boardCards.end(), &gcCard::DrawOrderLess); }

void gcCardsBoard::FlyAllIn(bool skipRemoved, void* context, gcCardsWaiter::AllLanded::Function function) {
    FlyAll(true, skipRemoved, context, function);
}

void gcCardsBoard::FlyAllOut(bool skipRemoved, void* context, gcCardsWaiter::AllLanded::Function function) {
    m_deck.ClearSelection();
    FlyAll(false, skipRemoved, context, function);
}

// Sends the table's cards between their places and the off-screen points, and has the waiter call
// the function when they have landed. The loop walks a copy, so a change to m_boardCards meanwhile
// cannot upset it.
void gcCardsBoard::FlyAll(bool in, bool skipRemoved, void* context, gcCardsWaiter::AllLanded::Function function) {
    m_waiter.SetCallbacks(context, function, nullptr, nullptr);
    int32_t n = 0;
    const std::vector<gcCard*> cards = m_boardCards;
    for (gcCard* card : cards) {
        if (skipRemoved && card->IsRemoved()) continue;
        // Only the position is replaced; the rest of the card's transform is kept. Points are
        // dealt in turn, so flown cards 0, 4 and 8 share point 0, and a skipped card uses up no
        // turn.
        KSM::KS_TRANSFORM corner(card->GetTransform());
        corner.SetPosition(gcCard::GetOffscreenPoint(n % 4));
        if (in)
            m_allFly.SetPath(corner, card->GetHomeTransform());
        else
            m_allFly.SetPath(card->GetTransform(), corner);
        m_waiter.AddCard(card, m_allFly);
        ++n;
    }
    // With no card in flight nothing would ever land, so the waiter is asked to finish now;
    // otherwise the next stage, such as Restart, would not begin.
    if (n == 0)
        m_waiter.TryFinish();
    else
        play_env::PlaySound("card_fly");
}

void gcCardsBoard::Restart() {
    m_deck.ResetCards();
    m_addDeck.Reset();
    // Brings back cards that OnChainCardRemoved took off the table. The level list is in file
    // order, hence the new sort.
    m_boardCards = m_levelCards;
    SortBoard();
    SendGameEvent<GameEvent::LevelStarted>(play_env::Bus());
    FlyAllIn(false, this, KSM::MakeClosure<&gcCardsBoard::OnLevelCardsLanded>(this).function);
}

// Refused while cards still fly. The cards leave first and Restart runs on landing. The recorded
// balls are dropped here, which is the one difference from NextBall.
bool gcCardsBoard::RestartLevel() {
    if (!m_waiter.TryFinish()) return false;
    FlyAllOut(true, this, KSM::MakeClosure<&gcCardsBoard::Restart>(this).function);
    m_goalReached = false;
    m_recordedSpecials = 0;
    m_balls.clear();
    return true;
}

// Keeps m_balls, so the tries add up in SumBalls, while m_recordedSpecials goes back to 0 because
// the next try counts its removed cards afresh.
bool gcCardsBoard::NextBall() {
    if (!m_waiter.TryFinish()) return false;
    FlyAllOut(true, this, KSM::MakeClosure<&gcCardsBoard::Restart>(this).function);
    m_goalReached = false;
    m_recordedSpecials = 0;
    return true;
}

bool gcCardsBoard::LeaveLevel(void* context, gcCardsWaiter::AllLanded::Function function) {
    if (!m_waiter.TryFinish()) return false;
    FlyAllOut(true, context, function);
    m_addDeck.Reset();
    return true;
}

void gcCardsBoard::SetActive(bool active) {
    // Asking for the present state must not reset the waiter, which may be tracking flights.
    if (active == m_active) return;
    m_waiter.Reset();
    m_active = active;
}

bool gcCardsBoard::IsAnimating() { return !m_waiter.TryFinish(); }

// ---------------------------------------------------------------- landing

void gcCardsBoard::OnLevelCardsLanded() {
    KSM::gEventBus* bus = play_env::Bus();
    SendGameEvent<GameEvent::LevelShown>(bus);
    SendGameEvent<GameEvent::CardsLanded>(bus);
    // Cleared once the events are out, so that a later landing does not announce the level again.
    m_waiter.SetCallbacks(nullptr, nullptr, nullptr, nullptr);
}

void gcCardsBoard::OnShuffleCardsLanded() {
    SendGameEvent<GameEvent::CardsLanded>(play_env::Bus());
    m_waiter.SetCallbacks(nullptr, nullptr, nullptr, nullptr);
}

void gcCardsBoard::OnCardBackOnTable(gcCard* card) { SendGameEvent<GameEvent::CardReturned>(play_env::Bus(), card); }

// Lifts both cards to one layer and sorts again before they fly off, so the draw order follows the
// new layer. CheckGoal runs when they have landed.
void gcCardsBoard::OnPairRemoved(gcCard* a, gcCard* b) {
    if (!a || !b) return;
    a->SetZLayer(500);
    b->SetZLayer(500);
    SortBoard();
    m_waiter.SetCallbacks(this, KSM::MakeClosure<&gcCardsBoard::CheckGoal>(this).function, nullptr, nullptr);
    for (gcCard* card : {a, b}) {
        KSM::KS_TRANSFORM corner(card->GetTransform());
        corner.SetPosition(gcCard::GetOffscreenPoint(-1));
        m_pairFly.SetPath(card->GetTransform(), corner);
        m_waiter.AddCard(card, m_pairFly);
    }
}

bool gcCardsBoard::IsLevelCard(const gcCard* card) const {
    return std::find(m_levelCards.begin(), m_levelCards.end(), card) != m_levelCards.end();
}

// Flies a taken pair back home and sends CardReturned for each card that lands. A card that is not
// from the level list, such as a null one, is passed over.
void gcCardsBoard::OnPairRestored(gcCard* a, gcCard* b) {
    m_waiter.SetCallbacks(nullptr, nullptr, this, KSM::MakeClosure<&gcCardsBoard::OnCardBackOnTable>(this).function);
    for (gcCard* card : {a, b}) {
        if (!IsLevelCard(card)) continue;
        card->CancelMoves();
        // The cancelled flight never lands.
        m_waiter.ForgetCard(card);
        m_allFly.SetPathReverse(card->GetTransform(), card->GetHomeTransform());
        m_waiter.AddCard(card, m_allFly);
    }
}

// The card leaves the table list, and with it drawing, clicks and updates, but stays in
// m_levelCards so that Restart can put it back.
void gcCardsBoard::OnChainCardRemoved(gcCard* card) {
    m_boardCards.erase(std::remove(m_boardCards.begin(), m_boardCards.end(), card), m_boardCards.end());
}

void gcCardsBoard::OnChainCardRestored(gcCard* card) {
    if (!card) return;
    m_waiter.SetCallbacks(nullptr, nullptr, this, KSM::MakeClosure<&gcCardsBoard::OnCardBackOnTable>(this).function);
    // The card may still be on the list; a second entry would have it drawn, updated and flown
    // twice.
    if (std::find(m_boardCards.begin(), m_boardCards.end(), card) == m_boardCards.end()) m_boardCards.push_back(card);
    card->CancelMoves();
    m_waiter.ForgetCard(card);
    m_pairFly.SetPathReverse(card->GetTransform(), card->GetHomeTransform());
    m_waiter.AddCard(card, m_pairFly);
    SortBoard();
}

// ---------------------------------------------------------------- goal and result

int32_t gcCardsBoard::CountRemovedSpecials() const {
    return static_cast<int32_t>(
        std::count_if(m_specialCards.begin(), m_specialCards.end(), [](const gcCard* c) { return c->IsRemoved(); }));
}

// Called both when a card is marked removed and when a pair lands, so m_goalReached lets the goal
// count once. A level without special cards meets it at the first call. The ball is recorded
// before GoalReached goes out, so listeners see a complete result.
void gcCardsBoard::CheckGoal() {
    if (CountRemovedSpecials() < m_specialCount || m_goalReached) return;
    m_goalReached = true;
    RecordBall();
    SendGameEvent<GameEvent::GoalReached>(play_env::Bus());
}

// A ball is the gain since the last record: 3 special cards removed, then 7 in total, gives balls
// 3 and 4. A try that removed none is recorded as 0.
void gcCardsBoard::RecordBall() {
    const int32_t removed = CountRemovedSpecials();
    m_balls.push_back(removed - m_recordedSpecials);
    m_recordedSpecials = removed;
}

// The reverse of RecordBall: with balls 3 and 4 the recorded count falls from 7 to 3, so the next
// ball is measured from there.
void gcCardsBoard::OnBallUndone() {
    if (m_balls.empty()) return;
    m_recordedSpecials -= m_balls.back();
    m_balls.pop_back();
}

int32_t gcCardsBoard::SumBalls() const {
    int32_t sum = 0;
    for (int32_t ball : m_balls) sum += ball;
    return sum;
}

// Gives 2 when the special cards were not cleared, 0 when they were and the add deck reports one
// try, and 1 otherwise.
int32_t gcCardsBoard::GetLevelResult() const {
    int32_t s = SumBalls();
    if (play_env::EditionFlag("bowling") && IsTenthFrame()) {
        if (m_balls.empty()) return 2;
        // The tenth frame: a strike or spare before the last ball starts the
        // count again, so the last throw is what is left to judge.
        int32_t total = 0;
        for (size_t i = 0; i < m_balls.size(); ++i) {
            total += m_balls[i];
            // Balls 10, 3, 4 leave 7, and 7, 3, 5 leave 5; three tens leave 10, since the last
            // ball is never reset.
            if (total >= 10 && i + 1 < m_balls.size()) total = 0;
        }
        s = total;
    }
    // The zero test on the count also guards the remainder. With 4 special cards, balls 1 and 3
    // add up to 4 and pass, while a sum of 3 does not.
    if (s == 0 || m_specialCount <= 0 || s % m_specialCount != 0) return 2;
    return m_addDeck.GetTries() == 1 ? 0 : 1;
}

// ---------------------------------------------------------------- shuffles and bonuses

void gcCardsBoard::OnShuffleRedeal(std::vector<int32_t>* values) {
    if (m_waiter.GetFlyingCount() > 0) return;
    if (values)
        m_keptValues = *values;
    else
        m_keptValues.clear();
    FlyAllOut(true, this, KSM::MakeClosure<&gcCardsBoard::Redeal>(this).function);
}

void gcCardsBoard::Redeal() {
    // In mode 1 the new values are limited to the cards on the table. The flight in skips removed
    // cards, as the flight out did.
    const std::vector<gcCard*>* cards = m_deck.GetMode() == 1 ? &m_boardCards : nullptr;
    if (m_keptValues.empty())
        m_deck.ShuffleValues(cards);
    else
        m_deck.SetValues(m_keptValues, cards);
    m_addDeck.OnRedeal();
    FlyAllIn(true, this, KSM::MakeClosure<&gcCardsBoard::OnShuffleCardsLanded>(this).function);
}

bool gcCardsBoard::IsFree(const gcCard* card) const { return !card->IsRemoved() && !m_deck.IsBeingRemoved(card); }

void gcCardsBoard::RemoveSpecialsInPairs() {
    m_deck.ClearSelection();
    std::vector<gcCard*> list;
    for (gcCard* card : m_specialCards)
        if (IsFree(card)) list.push_back(card);
    // An odd special card needs a partner, so the first free plain card in level order joins: 3
    // special cards make two pairs. If no such card is left, the last special card stays.
    if (list.size() % 2 != 0) {
        for (gcCard* card : m_levelCards) {
            if (!IsFree(card) || card->IsSpecial() || card->IsBonus()) continue;
            list.push_back(card);
            break;
        }
    }
    for (size_t i = 0; i + 1 < list.size(); i += 2) m_deck.RemovePair(list[i], list[i + 1]);
}

void gcCardsBoard::GetBoardValues(std::vector<int32_t>& out) const { m_deck.GetValues(out, &m_boardCards); }

gcCard* gcCardsBoard::FindMatchingFreeCard(const gcCard* card) const {
    for (gcCard* candidate : m_boardCards)
        if (candidate->IsFaceUp() && !candidate->IsRemoved() && m_deck.CanMatch(candidate, card)) return candidate;
    return nullptr;
}

// ---------------------------------------------------------------- input, drawing, updates

int32_t gcCardsBoard::OnMouseDown(int32_t button) {
    if (!m_active) return 0;
    if (m_addDeck.OnClick(button) || TryClickCards(button)) return KSM::KS_STOP;
    m_deck.ClearSelection();
    SendGameEvent<GameEvent::TableClicked>(play_env::Bus());
    return 1;
}

bool gcCardsBoard::TryClickCards(int32_t) {
    if (m_inputBlocked) return false;
    const std::vector<gcCard*> cards = m_boardCards;
    for (gcCard* card : cards)
        if (card->OnClick()) return true;
    return false;
}

void gcCardsBoard::OnPointerMove() {
    if (!m_active) return;
    m_addDeck.OnPointerMove();
    for (gcCard* card : m_boardCards) card->UpdateHover();
}

void gcCardsBoard::Render() {
    if (!m_active) return;
    for (gcCard* card : m_boardCards) card->Draw();
    // Drawn after the table's cards, so the add deck lies over them.
    m_addDeck.Render();
}

void gcCardsBoard::Update() {
    if (!m_active) return;
    m_addDeck.Update();
    // A landing may restart the level and rebuild the list; walk a copy.
    const std::vector<gcCard*> cards = m_boardCards;
    for (gcCard* card : cards) card->Update();
}
