// The game's event catalogue: what each id carries, how the game sends it,
// and the option listener's bindings.
#include "game/core/game_events.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The cards and steps only travel as pointers here; the types stay incomplete.
namespace {

// Whether SendGameEvent<Id> accepts these arguments (it must not compile
// otherwise).
template <int Id, typename Void, typename... A>
struct CanSendImpl : std::false_type {};
// Chosen only when the call in decltype is well formed with an lvalue bus and these argument
// types. A refusal must show while the call is being resolved, so that substitution fails quietly
// and the primary template's false is used.
template <int Id, typename... A>
struct CanSendImpl<Id, std::void_t<decltype(SendGameEvent<Id>(std::declval<KSM::gEventBus&>(), std::declval<A>()...))>,
                   A...> : std::true_type {};
// The void fills the slot that std::void_t yields in the specialization; with any other type there
// the specialization would never match and every check would read false.
template <int Id, typename... A>
constexpr bool kCanSend = CanSendImpl<Id, void, A...>::value;

static_assert(kCanSend<GameEvent::LevelStarted>);
static_assert(!kCanSend<GameEvent::LevelStarted, int>);
static_assert(kCanSend<GameEvent::PairRemoved, gcCard*, gcCard*>);
static_assert(!kCanSend<GameEvent::PairRemoved, gcCard*>);
static_assert(!kCanSend<GameEvent::PairRemoved>);
// The count is right here, so this checks that the payload's types are enforced too.
static_assert(!kCanSend<GameEvent::PairRemoved, int, int>);
static_assert(kCanSend<GameEvent::CardSelected, gcCard*>);
// Both are pointers to incomplete, unrelated types, so no conversion can let one pass for the
// other.
static_assert(!kCanSend<GameEvent::CardSelected, KCTutorialStep*>);
static_assert(kCanSend<GameEvent::TutorialStepStarted, KCTutorialStep*>);
static_assert(kCanSend<GameEvent::VariableChanged, const char*, const KSM::gPlist*>);
static_assert(!kCanSend<GameEvent::VariableChanged, const char*>);
static_assert(kCanSend<GameEvent::BonusBarFull, unsigned>);
static_assert(!kCanSend<GameEvent::BonusBarFull>);
// "None" for a shuffle is a null list, never a send without arguments.
static_assert(kCanSend<GameEvent::ShuffleRedeal, std::vector<int>*>);
// A literal nullptr has a type of its own, so the helper has to accept it as well as a real vector
// pointer.
static_assert(kCanSend<GameEvent::ShuffleRedeal, std::nullptr_t>);
static_assert(!kCanSend<GameEvent::ShuffleRedeal>);
static_assert(kCanSend<GameEvent::BallUndone>);
static_assert(!kCanSend<GameEvent::BallUndone, int>);
static_assert(!GameEventTraits<GameEvent::BallUndone>::kQueued);
// Pins the number itself: inserting an id before it or renumbering the list stops the build here.
static_assert(GameEvent::BallUndone == 35);
// 31 is not an event.
static_assert(!kCanSend<31>);
static_assert(!kCanSend<31, gcCard*>);

// The ids the game queues.
static_assert(GameEventTraits<GameEvent::PurchaseCompleted>::kQueued);
static_assert(GameEventTraits<GameEvent::LevelStarted>::kQueued);
static_assert(GameEventTraits<GameEvent::LevelShown>::kQueued);
static_assert(GameEventTraits<GameEvent::CardsLanded>::kQueued);
static_assert(GameEventTraits<GameEvent::CardMarkedRemoved>::kQueued);
static_assert(GameEventTraits<GameEvent::GoalReached>::kQueued);
static_assert(GameEventTraits<GameEvent::NextLevel>::kQueued);
static_assert(GameEventTraits<GameEvent::JokerUsed>::kQueued);
static_assert(GameEventTraits<GameEvent::DealDone>::kQueued);
// From here on, ids that are delivered inside the send itself, without waiting for a Flush.
static_assert(!GameEventTraits<GameEvent::TutorialFinished>::kQueued);
static_assert(!GameEventTraits<GameEvent::TakeUndone>::kQueued);
static_assert(!GameEventTraits<GameEvent::StockEmpty>::kQueued);
static_assert(!GameEventTraits<GameEvent::TableClicked>::kQueued);
static_assert(!GameEventTraits<GameEvent::DealBegins>::kQueued);
static_assert(!GameEventTraits<GameEvent::OptionCardBackChanged>::kQueued);

using Log = std::vector<std::string>;

// Binds nothing itself, so whatever it logs arrived through the bindings inherited from
// gOptionsListener.
class Options : public gOptionsListener {
public:
    explicit Options(Log& log) : m_log(log) {}
    void OnSoundsChanged() override { m_log.push_back("sounds"); }
    void OnMusicChanged() override { m_log.push_back("music"); }
    void OnFullscreenChanged() override { m_log.push_back("fullscreen"); }
    void OnCursorChanged() override { m_log.push_back("cursor"); }
    void OnFacesChanged() override { m_log.push_back("faces"); }
    void OnBackChanged() override { m_log.push_back("back"); }

private:
    // Held by reference: the log has to outlive the listener, which is why the tests declare it
    // first.
    Log& m_log;
};

// Overrides only the two card options, as the deck does; binds one more id.
class Deck : public gOptionsListener {
public:
    explicit Deck(Log& log) : m_log(log) {
        BindGameEvent<GameEvent::PairRemoved, &Deck::OnPairRemoved>(this);
        BindGameEvent<GameEvent::LevelStarted, &Deck::OnLevelStarted>(this);
        BindGameEvent<GameEvent::ShuffleRedeal, &Deck::OnShuffle>(this);
        // An empty closure on a real id: sending ChainClick later must pass over it without a call
        // or a log entry.
        BindGameEvent<GameEvent::ChainClick>(*this, KSM::Closure<void(gcCard*)>());
    }
    void OnFacesChanged() override { m_log.push_back("deck faces"); }
    void OnBackChanged() override { m_log.push_back("deck back"); }
    void OnPairRemoved(gcCard* a, gcCard* b) {
        m_log.push_back("pair");
        // Kept so the test can compare both addresses and their order; the cards are never
        // dereferenced.
        pair = {a, b};
    }
    void OnLevelStarted() { m_log.push_back("level"); }
    // The text tells the two payloads apart: null logs "shuffle fresh", a list of three values
    // logs "shuffle kept 3".
    void OnShuffle(std::vector<int>* values) {
        m_log.push_back(values ? "shuffle kept " + std::to_string(values->size()) : "shuffle fresh");
    }

    std::pair<gcCard*, gcCard*> pair{};

private:
    Log& m_log;
};

}  // namespace

TEST(GameEvents, OptionListenerBindsItsOperationsInSlotOrder) {
    Log log;
    KSM::gEventBus bus;
    Options options(log);
    bus.Subscribe(&options);
    // The order the game re-announces the options for a selected player.
    for (int id : {0, 1, 4, 5, 2, 3})
        bus.Send(id, false);
    // Read against the ids sent, this fixes each slot: 0 sounds, 1 music, 4 back, 5 faces, 2
    // fullscreen, 3 cursor. No Flush comes before it, so the sends must have delivered at once.
    EXPECT_EQ(log, (Log{"sounds", "music", "back", "faces", "fullscreen", "cursor"}));

    // The base bodies do nothing.
    gOptionsListener plain;
    bus.Subscribe(&plain);
    SendGameEvent<GameEvent::OptionCardFacesChanged>(bus);
    // The last entry was "cursor" before this send, so "faces" is new and comes from the first
    // listener; the plain one adds nothing.
    EXPECT_EQ(log.back(), "faces");
}

TEST(GameEvents, HelpersSendTheWayTheCatalogueSays) {
    Log log;
    KSM::gEventBus bus;
    Options options(log);
    Deck deck(log);
    bus.Subscribe(&options);
    bus.Subscribe(&deck);

    // Two ints only provide two distinct addresses to pass as cards.
    int cards[2];
    gcCard* a = reinterpret_cast<gcCard*>(&cards[0]);
    gcCard* b = reinterpret_cast<gcCard*>(&cards[1]);
    SendGameEvent<GameEvent::PairRemoved>(bus, a, b);  // typed: at once
    SendGameEvent<GameEvent::LevelStarted>(&bus);        // queued
    SendGameEvent<GameEvent::OptionCardBackChanged>(bus);  // at once, both listeners
    // LevelStarted was sent second yet is absent, as it still waits in the queue. "back" precedes
    // "deck back" because options subscribed first.
    EXPECT_EQ(log, (Log{"pair", "back", "deck back"}));
    EXPECT_EQ(deck.pair, std::make_pair(a, b));
    EXPECT_EQ(bus.GetQueue(), std::vector<int>{GameEvent::LevelStarted});
    // Delivers the waiting LevelStarted, which only now reaches the deck.
    bus.Flush();
    EXPECT_EQ(log.back(), "level");

    std::vector<int> kept{1, 2, 3};
    SendGameEvent<GameEvent::ShuffleRedeal>(bus, nullptr);
    SendGameEvent<GameEvent::ShuffleRedeal>(bus, &kept);
    SendGameEvent<GameEvent::ChainClick>(bus, a);  // bound to nothing
    // The list ends with the two shuffles, so the ChainClick send added nothing.
    EXPECT_EQ(log, (Log{"pair", "back", "deck back", "level", "shuffle fresh", "shuffle kept 3"}));

    KSM::gEventBus* none = nullptr;
    // Nothing is checked afterwards: returning normally from a null bus pointer is the whole test.
    SendGameEvent<GameEvent::LevelStarted>(none);  // no bus: nothing
}
