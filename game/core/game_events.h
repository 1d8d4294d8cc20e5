// The game's event catalogue: ids 0 to 35 on the event bus (31 is unused),
// the arguments each carries and whether the game sends it queued. Send and
// bind through the helpers below so that a wrong argument list or a handler of
// the wrong signature fails to compile instead of throwing at delivery.
//
//   SendGameEvent<GameEvent::PairRemoved>(bus, a, b);
//   BindGameEvent<GameEvent::PairRemoved, &gcDeck::OnPairRemoved>(this);
#pragma once

#include "engine/services/event_bus.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace KSM {
class gPlist;
}
class gcCard;
class KCTutorialStep;

namespace GameEvent {
enum Id : int {
    OptionSoundsChanged = 0,
    OptionMusicChanged = 1,
    OptionFullscreenChanged = 2,
    OptionCursorChanged = 3,
    OptionCardBackChanged = 4,
    OptionCardFacesChanged = 5,
    TutorialStepStarted = 6,
    TutorialStepCompleted = 7,
    TutorialFinished = 8,
    PurchaseCompleted = 9,
    LevelStarted = 10,
    LevelShown = 11,
    CardsLanded = 12,
    CardMarkedRemoved = 13,
    GoalReached = 14,
    TakeUndone = 15,
    StockEmpty = 16,
    VariableChanged = 17,
    NextLevel = 18,
    TableClicked = 19,
    BonusBarFull = 20,
    CardReturned = 21,
    ShuffleRedeal = 22,
    JokerUsed = 23,
    DealBegins = 24,
    DealDone = 25,
    CardSelected = 26,
    PairChosen = 27,
    PairRemoved = 28,
    PairRestored = 29,
    ChainCardRestored = 30,
    // 31 is not used.
    ChainClick = 32,
    ChainMatch = 33,
    ChainCardRemoved = 34,
    // An undone take from an empty stock took its ball back.
    BallUndone = 35,
};
}  // namespace GameEvent

// Signature of each id's handlers and whether the game queues the send.
// Unused ids have no traits, so nothing can send or bind them.
template <int Id>
struct GameEventTraits;

template <typename Sig, bool Queued>
struct GameEventSpec {
    using Signature = Sig;
    static constexpr bool kQueued = Queued;
};

// clang-format off
template <> struct GameEventTraits<GameEvent::OptionSoundsChanged>     : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::OptionMusicChanged>      : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::OptionFullscreenChanged> : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::OptionCursorChanged>     : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::OptionCardBackChanged>   : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::OptionCardFacesChanged>  : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::TutorialStepStarted>     : GameEventSpec<void(KCTutorialStep*), false> {};
template <> struct GameEventTraits<GameEvent::TutorialStepCompleted>   : GameEventSpec<void(KCTutorialStep*), false> {};
template <> struct GameEventTraits<GameEvent::TutorialFinished>        : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::PurchaseCompleted>       : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::LevelStarted>            : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::LevelShown>              : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::CardsLanded>             : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::CardMarkedRemoved>       : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::GoalReached>             : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::TakeUndone>              : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::StockEmpty>              : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::VariableChanged>         : GameEventSpec<void(const char*, const KSM::gPlist*), false> {};
template <> struct GameEventTraits<GameEvent::NextLevel>               : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::TableClicked>            : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::BonusBarFull>            : GameEventSpec<void(unsigned), false> {};
template <> struct GameEventTraits<GameEvent::CardReturned>            : GameEventSpec<void(gcCard*), false> {};
// The values kept by a shuffle's undo, or a null list for a fresh shuffle.
template <> struct GameEventTraits<GameEvent::ShuffleRedeal>           : GameEventSpec<void(std::vector<int>*), false> {};
template <> struct GameEventTraits<GameEvent::JokerUsed>               : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::DealBegins>              : GameEventSpec<void(), false> {};
template <> struct GameEventTraits<GameEvent::DealDone>                : GameEventSpec<void(), true> {};
template <> struct GameEventTraits<GameEvent::CardSelected>            : GameEventSpec<void(gcCard*), false> {};
template <> struct GameEventTraits<GameEvent::PairChosen>              : GameEventSpec<void(gcCard*, gcCard*), false> {};
template <> struct GameEventTraits<GameEvent::PairRemoved>             : GameEventSpec<void(gcCard*, gcCard*), false> {};
template <> struct GameEventTraits<GameEvent::PairRestored>            : GameEventSpec<void(gcCard*, gcCard*), false> {};
template <> struct GameEventTraits<GameEvent::ChainCardRestored>       : GameEventSpec<void(gcCard*), false> {};
template <> struct GameEventTraits<GameEvent::ChainClick>              : GameEventSpec<void(gcCard*), false> {};
template <> struct GameEventTraits<GameEvent::ChainMatch>              : GameEventSpec<void(gcCard*), false> {};
template <> struct GameEventTraits<GameEvent::ChainCardRemoved>        : GameEventSpec<void(gcCard*), false> {};
template <> struct GameEventTraits<GameEvent::BallUndone>              : GameEventSpec<void(), false> {};
// clang-format on

namespace game_events_detail {
template <typename Signature>
struct Sender;
template <>
struct Sender<void()> {
    static void Send(KSM::gEventBus& bus, int id, bool queued) { bus.Send(id, queued); }
};
template <typename... P>
struct Sender<void(P...)> {
    static void Send(KSM::gEventBus& bus, int id, bool queued, P... args) {
        bus.Send<P...>(id, queued, args...);
    }
};
}  // namespace game_events_detail

// Sends event Id with exactly its catalogue arguments, queued when the game
// queues it. Typed events are delivered at once.
template <int Id, typename... A>
auto SendGameEvent(KSM::gEventBus& bus, A&&... args)
    -> decltype(game_events_detail::Sender<typename GameEventTraits<Id>::Signature>::Send(
        bus, Id, GameEventTraits<Id>::kQueued, std::forward<A>(args)...)) {
    game_events_detail::Sender<typename GameEventTraits<Id>::Signature>::Send(
        bus, Id, GameEventTraits<Id>::kQueued, std::forward<A>(args)...);
}

// The same through a bus pointer; a null bus sends nothing.
template <int Id, typename... A>
auto SendGameEvent(KSM::gEventBus* bus, A&&... args)
    -> decltype(SendGameEvent<Id>(*bus, std::forward<A>(args)...)) {
    if (bus)
        SendGameEvent<Id>(*bus, std::forward<A>(args)...);
}

// Binds a closure of exactly the id's signature.
template <int Id>
void BindGameEvent(KSM::gListener& listener,
                   const KSM::Closure<typename GameEventTraits<Id>::Signature>& closure) {
    listener.Bind(Id, closure);
}

// Binds a member function of the listener itself:
//   BindGameEvent<GameEvent::CardReturned, &gcDeck::OnCardReturned>(this);
template <int Id, auto Method, typename C>
void BindGameEvent(C* self) {
    static_assert(std::is_same_v<typename KSM::event_bus_detail::MemberTraits<decltype(Method)>::Signature,
                                 typename GameEventTraits<Id>::Signature>,
                  "the handler's signature differs from the event's");
    static_assert(std::is_base_of_v<KSM::gListener, C>, "only a listener binds events");
    static_cast<KSM::gListener&>(*self).Bind(Id, KSM::MakeClosure<Method>(self));
}

// The option listener: six operations, in this order, for events 0, 1, 2, 3,
// 5 and 4. Each binding calls the virtual operation, so a derived class gets
// the events in its overrides; the base bodies do nothing.
class gOptionsListener : public KSM::gListener {
public:
    gOptionsListener();
    virtual ~gOptionsListener() = default;

    virtual void OnSoundsChanged() {}
    virtual void OnMusicChanged() {}
    virtual void OnFullscreenChanged() {}
    virtual void OnCursorChanged() {}
    virtual void OnFacesChanged() {}
    virtual void OnBackChanged() {}
};
