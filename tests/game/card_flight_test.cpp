// Card objects on their own: flights one at a time, turning over, the
// waiter's batches, off-screen corners, the draw order and the shake.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/core/globals.h"
#include "game/play/card.h"
#include "game/play/card_fly.h"
#include "game/play/cards_board.h"

namespace {

// One step of the clock; sixty updates make one second of flight.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979323846f;

using Log = std::vector<std::string>;

// The callbacks are plain function pointers with a context pointer, so each static function casts
// that pointer back to its recorder. The recorder must therefore outlive any flight that may still
// report to it.
struct Recorder {
    Log log;
    static void Started(void* self, gcCard* card) {
        static_cast<Recorder*>(self)->log.push_back("start:" + std::to_string(card->GetId()));
    }
    static void Finished(void* self, gcCard* card) {
        static_cast<Recorder*>(self)->log.push_back("finish:" + std::to_string(card->GetId()));
    }
    // Writes a third word, so a test can tell which of two registered callbacks was called.
    static void Other(void* self, gcCard* card) {
        static_cast<Recorder*>(self)->log.push_back("other:" + std::to_string(card->GetId()));
    }
    // Called for a whole batch and so takes no card.
    static void AllLanded(void* self) { static_cast<Recorder*>(self)->log.push_back("all"); }
};

class CardFlightTest : public ::testing::Test {
protected:
    // Card updates take their time step from this global, so it has to be set before the first
    // Update(). TearDown() sets it to zero so that it does not leak into other tests.
    void SetUp() override { KSM::gFrameTime = kFrame; }
    void TearDown() override { KSM::gFrameTime = 0.0f; }

    // A face-down card is also given a covering id. Without one, a landing would turn it face up.
    std::unique_ptr<gcCard> MakeCard(int id, bool faceUp = true) {
        auto card = std::make_unique<gcCard>(nullptr, nullptr);
        gcCardDesc desc;
        // Must come before the fields are filled in, since it would wipe them.
        desc.Clear();
        desc.id = id;
        if (!faceUp) desc.over.push_back(99);
        desc.faceUp = faceUp;
        card->SetDesc(desc);
        return card;
    }

    // Builds the flight through its XML loader. Minimum and maximum delay are the same number,
    // which takes the chance out of the start time. The path is not set here; tests that need one
    // call SetPath().
    static gcCardFly Fly(float time, float delay, const KSM::KS_VECTOR3& turnover = {}) {
        pugi::xml_document doc;
        const std::string xml = "<f time='" + std::to_string(time) + "' delayminmax='" + std::to_string(delay) + " " +
                                std::to_string(delay) + "' turnover='" + std::to_string(turnover.x) + " " +
                                std::to_string(turnover.y) + " " + std::to_string(turnover.z) + "'/>";
        doc.load_string(xml.c_str());
        gcCardFly fly;
        fly.Load(doc.child("f"));
        return fly;
    }

    static void Run(gcCard& card, int frames) {
        for (int i = 0; i < frames; ++i) card.Update();
    }
};

// The first flight waits 0.1 s and lasts 0.2 s, the second waits 0.05 s and lasts 0.1 s. Run in
// turn they need about 27 frames, well within the 70 given.
TEST_F(CardFlightTest, TwoQueuedFlightsRunOneAfterTheOtherWithTheirOwnCallbacks) {
    auto card = MakeCard(5);
    Recorder rec;
    gcCardFly first = Fly(0.2f, 0.1f);
    KSM::KS_TRANSFORM from, to;
    to.SetPosition(100.0f, 0.0f, 0.0f);
    first.SetPath(from, to);
    card->MoveTo(first, &rec, &Recorder::Started, &rec, &Recorder::Finished);
    gcCardFly second = Fly(0.1f, 0.05f);
    KSM::KS_TRANSFORM far;
    far.SetPosition(100.0f, 50.0f, 0.0f);
    second.SetPath(to, far);
    card->MoveTo(second, &rec, &Recorder::Other, &rec, &Recorder::Other);
    EXPECT_FALSE(card->IsMoving());  // both wait for their delays
    // Ten frames are 0.167 s: past the first delay of 0.1 s but short of the landing at 0.3 s.
    Run(*card, 10);
    EXPECT_TRUE(card->IsMoving());
    EXPECT_EQ(rec.log, (Log{"start:5"}));
    Run(*card, 60);
    // The second flight uses Other for both its start and its finish, hence the two equal entries
    // at the end.
    EXPECT_EQ(rec.log, (Log{"start:5", "finish:5", "other:5", "other:5"}));
    EXPECT_FALSE(card->IsMoving());
    EXPECT_FLOAT_EQ(card->GetTransform().position.x, 100.0f);
    EXPECT_FLOAT_EQ(card->GetTransform().position.y, 50.0f);
    EXPECT_EQ(card->GetPendingMoves(), 0u);
}

// No Update() is made here, so the flag and the start callback must come from MoveTo() itself. The
// finish callback may be null.
TEST_F(CardFlightTest, AFlightWithoutDelayStartsInsideTheCall) {
    auto card = MakeCard(1);
    Recorder rec;
    gcCardFly fly = Fly(0.1f, 0.0f);
    fly.SetPath(KSM::KS_TRANSFORM(), KSM::KS_TRANSFORM());
    card->MoveTo(fly, &rec, &Recorder::Started, nullptr, nullptr);
    EXPECT_TRUE(card->IsMoving());
    EXPECT_EQ(rec.log, (Log{"start:1"}));
}

// Cancelling is not landing: the finish callback stays silent and the card stops where it is, so
// whoever waits for the flight will not hear of it.
TEST_F(CardFlightTest, CancelledFlightsCallNothingAndLeaveTheMovingFlag) {
    auto card = MakeCard(2);
    Recorder rec;
    gcCardFly fly = Fly(0.5f, 0.0f);
    KSM::KS_TRANSFORM to;
    to.SetPosition(300.0f, 0.0f, 0.0f);
    fly.SetPath(KSM::KS_TRANSFORM(), to);
    card->MoveTo(fly, nullptr, nullptr, &rec, &Recorder::Finished);
    // Three frames of a thirty-frame flight, so the card is under way but far from its target.
    Run(*card, 3);
    card->CancelMoves();
    Run(*card, 60);
    EXPECT_TRUE(rec.log.empty());
    // The flag outlives the flight, so code that cancels must not take IsMoving() for proof of a
    // running one.
    EXPECT_TRUE(card->IsMoving());
    EXPECT_LT(card->GetTransform().position.x, 300.0f);
}

// A turnover of 1 about y ends half a turn away, at pi, so the visible side changes at pi / 2.
TEST_F(CardFlightTest, AFaceDownCardTurningAboutYShowsItsFacePastAQuarterTurn) {
    auto card = MakeCard(3, false);
    ASSERT_FALSE(card->IsFaceUp());
    EXPECT_FALSE(card->ShowsFace());
    gcCardFly fly = Fly(1.0f, 0.0f, KSM::KS_VECTOR3(0.0f, 1.0f, 0.0f));
    fly.SetPath(card->GetTransform(), card->GetTransform());
    EXPECT_FLOAT_EQ(fly.GetEndTransform().rotation.y, kPi);
    card->MoveTo(fly, nullptr, nullptr, nullptr, nullptr);
    bool sawBack = false, sawFace = false;
    // Stops at 55 of 60 frames, before the landing, so the visible side comes from the rotation
    // alone.
    for (int i = 0; i < 55; ++i) {
        card->Update();
        const float y = card->GetTransform().rotation.y;
        // The margin of 0.01 leaves out the instant when the card is edge-on and rounding could
        // decide the side.
        if (y < kPi / 2.0f - 0.01f) {
            EXPECT_FALSE(card->ShowsFace()) << y;
            sawBack = true;
        } else if (y > kPi / 2.0f + 0.01f) {
            EXPECT_TRUE(card->ShowsFace()) << y;
            sawFace = true;
        }
    }
    // Shows that both branches were entered; otherwise the loop could pass without checking
    // anything.
    EXPECT_TRUE(sawBack);
    EXPECT_TRUE(sawFace);
}

TEST_F(CardFlightTest, AMovingCardOrOneShowingItsBackKeepsItsHoverAndTakesNoPress) {
    auto card = MakeCard(4);
    // Hovered from an earlier pointer move; then covered.
    gcCardDesc desc = card->GetLevelDesc();
    // Set through the description, as there is no pointer in this test.
    desc.hovered = true;
    card->SetDesc(desc);
    ASSERT_TRUE(card->IsHovered());
    card->AddOverId(7);
    // False means that the card does not take the pointer now; the stored hover flag is left as it
    // was.
    EXPECT_FALSE(card->UpdateHover());
    EXPECT_TRUE(card->IsHovered());
    EXPECT_FALSE(card->OnClick());

    // Uncovered first, so that in the second half the movement alone is what blocks the card.
    card->RemoveOverId(7);
    gcCardFly fly = Fly(1.0f, 0.0f);
    fly.SetPath(card->GetTransform(), card->GetTransform());
    card->MoveTo(fly, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(card->IsMoving());
    EXPECT_FALSE(card->UpdateHover());
    EXPECT_TRUE(card->IsHovered());
    EXPECT_FALSE(card->OnClick());
}

// Both flags must go with the card, or a removed card would still count as chosen or as under the
// pointer.
TEST_F(CardFlightTest, MarkRemovedClearsSelectedAndHovered) {
    auto card = MakeCard(6);
    gcCardDesc desc = card->GetLevelDesc();
    desc.hovered = true;
    desc.selected = true;
    card->SetDesc(desc);
    card->MarkRemoved();
    EXPECT_TRUE(card->IsRemoved());
    EXPECT_FALSE(card->IsSelected());
    EXPECT_FALSE(card->IsHovered());
    EXPECT_FALSE(card->OnClick());
}

// ---------------------------------------------------------------- waiter

TEST_F(CardFlightTest, AWaiterWithNothingInFlightFinishesAtOnce) {
    gcCardsWaiter waiter;
    Recorder rec;
    EXPECT_TRUE(waiter.TryFinish());
    // The first pair is for the whole batch and the second for single cards; either may be null.
    waiter.SetCallbacks(&rec, &Recorder::AllLanded, nullptr, nullptr);
    EXPECT_TRUE(waiter.TryFinish());
    EXPECT_TRUE(waiter.TryFinish());  // the callback stays set
    EXPECT_EQ(rec.log, (Log{"all", "all"}));
    // Drops the callback, so the next TryFinish() still answers true but adds nothing to the log.
    waiter.Reset();
    EXPECT_TRUE(waiter.TryFinish());
    EXPECT_EQ(rec.log.size(), 2u);
}

// A card keeps the callback of the batch it was added to, even when newer callbacks have been set
// by the time it lands.
TEST_F(CardFlightTest, OverlappingBatchesEachCallTheirOwnPerCardCallback) {
    gcCardsWaiter waiter;
    Recorder rec;
    auto a = MakeCard(1), b = MakeCard(2), c = MakeCard(3);
    const gcCardFly slow = Fly(0.5f, 0.0f), fast = Fly(0.1f, 0.0f);
    // A first batch, a batch that never gets a card (as the field clears its
    // callback after a deal), then a second batch that lands first.
    waiter.SetCallbacks(nullptr, nullptr, &rec, &Recorder::Finished);
    waiter.AddCard(a.get(), slow);
    waiter.AddCard(b.get(), slow);
    waiter.SetCallbacks(nullptr, nullptr, nullptr, nullptr);
    waiter.SetCallbacks(&rec, &Recorder::AllLanded, &rec, &Recorder::Other);
    waiter.AddCard(c.get(), fast);
    EXPECT_FALSE(waiter.TryFinish());
    // Forty frames are 0.667 s, enough for the slow flights of 0.5 s.
    for (int i = 0; i < 40; ++i) {
        a->Update();
        b->Update();
        c->Update();
    }
    // Card 3 lands first, at 0.1 s, but "all" waits for the slow cards of the earlier batch and
    // comes once, after the last of them.
    EXPECT_EQ(rec.log, (Log{"other:3", "finish:1", "finish:2", "all"}));
    // Finished batches must be dropped, the one without cards included, or the list would grow
    // with every deal.
    EXPECT_EQ(waiter.GetBatchCount(), 0u);
    EXPECT_EQ(waiter.GetFlyingCount(), 0u);
}

// The forgotten card lands after "all" has been called. It still reports to the current per-card
// callback, but must not set off "all" a second time.
TEST_F(CardFlightTest, AForgottenCardLandsWithTheNewestCallbackAndEndsNothing) {
    gcCardsWaiter waiter;
    Recorder rec;
    auto early = MakeCard(1), gathered = MakeCard(2);
    waiter.AddCard(early.get(), Fly(0.5f, 0.0f));
    // A gather forgets what was on its way and waits for its own cards.
    waiter.ClearCards();
    waiter.SetCallbacks(&rec, &Recorder::AllLanded, &rec, &Recorder::Other);
    waiter.AddCard(gathered.get(), Fly(0.1f, 0.0f));
    for (int i = 0; i < 40; ++i) {
        early->Update();
        gathered->Update();
    }
    EXPECT_EQ(rec.log, (Log{"other:2", "all", "other:1"}));
}

// The flip is decided at landing from the list of covering cards, so a card uncovered in flight
// needs no further call.
TEST_F(CardFlightTest, ALandingCardTurnsFaceUpWhenNothingCoversIt) {
    gcCardsWaiter waiter;
    auto card = MakeCard(8, false);
    gcCardDesc desc = card->GetLevelDesc();
    desc.over.clear();  // uncovered while it flew
    desc.faceUp = false;
    // The description is a copy; the changes reach the card only through this call.
    card->SetDesc(desc);
    ASSERT_FALSE(card->IsFaceUp());
    waiter.AddCard(card.get(), Fly(0.05f, 0.0f));
    for (int i = 0; i < 10; ++i) card->Update();
    EXPECT_TRUE(card->IsFaceUp());
}

// ---------------------------------------------------------------- corners, order, shake

TEST_F(CardFlightTest, OffscreenCornersLieFourHundredPixelsOutside) {
    // Corners run left to right, then top to bottom. On a screen of 1024 by 768 the far edges are
    // 1024 + 400 = 1424 and 768 + 400 = 1168.
    EXPECT_EQ(gcCard::GetOffscreenPoint(0), KSM::KS_VECTOR2(-400.0f, -400.0f));
    EXPECT_EQ(gcCard::GetOffscreenPoint(1), KSM::KS_VECTOR2(1424.0f, -400.0f));
    EXPECT_EQ(gcCard::GetOffscreenPoint(2), KSM::KS_VECTOR2(-400.0f, 1168.0f));
    EXPECT_EQ(gcCard::GetOffscreenPoint(3), KSM::KS_VECTOR2(1424.0f, 1168.0f));
    std::set<std::pair<float, float>> seen;
    // An index outside 0 to 3 gives one of the four corners by chance. With 128 even picks,
    // missing one of them is practically impossible.
    for (int i = 0; i < 64; ++i)
        for (int corner : {5, -1}) {
            const KSM::KS_VECTOR2 p = gcCard::GetOffscreenPoint(corner);
            bool known = false;
            for (int k = 0; k < 4; ++k) known = known || p == gcCard::GetOffscreenPoint(k);
            EXPECT_TRUE(known);
            seen.insert({p.x, p.y});
        }
    EXPECT_EQ(seen.size(), 4u);
}

// The moving card has the lowest layer, 0, and still sorts after layer 5: movement is compared
// before the layer.
TEST_F(CardFlightTest, CardsAtRestComeBeforeMovingOnesThenByLayer) {
    auto low = MakeCard(1), high = MakeCard(2), moving = MakeCard(3);
    low->SetZLayer(1);
    high->SetZLayer(5);
    moving->SetZLayer(0);
    gcCardFly fly = Fly(1.0f, 0.0f);
    fly.SetPath(KSM::KS_TRANSFORM(), KSM::KS_TRANSFORM());
    moving->MoveTo(fly, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(gcCard::DrawOrderLess(low.get(), high.get()));
    EXPECT_FALSE(gcCard::DrawOrderLess(high.get(), low.get()));
    EXPECT_TRUE(gcCard::DrawOrderLess(high.get(), moving.get()));
    EXPECT_FALSE(gcCard::DrawOrderLess(moving.get(), low.get()));
}

// The swing is applied to the real position, so the exact return matters: any remainder would add
// up over repeated shakes.
TEST_F(CardFlightTest, AShakeSwingsAboutThePlaceAndComesBack) {
    auto card = MakeCard(1);
    card->SetPosition(KSM::KS_VECTOR2(200.0f, 300.0f));
    card->Shake();
    card->Shake();  // a second shake ends the first one first
    float furthest = 0.0f;
    // Two seconds of frames, and the furthest distance is kept so that a shake that never moves
    // the card fails.
    for (int i = 0; i < 120; ++i) {
        card->Update();
        furthest = std::max(furthest, std::fabs(card->GetTransform().position.x - 200.0f));
    }
    EXPECT_GT(furthest, 0.0f);
    EXPECT_FLOAT_EQ(card->GetTransform().position.x, 200.0f);
    EXPECT_FLOAT_EQ(card->GetTransform().position.y, 300.0f);
}

// From 1 to 6 by 2 stops at 5, as 7 is past the end. A first above the last gives nothing, and a
// step of 0 gives the first alone instead of looping for ever.
TEST(IndexRangeTest, RangesIncludeTheLastAndStopAtTheTopOfTheType) {
    EXPECT_EQ(MakeIndexRange(0, 6, 2), (std::vector<uint32_t>{0, 2, 4, 6}));
    EXPECT_EQ(MakeIndexRange(1, 6, 2), (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(MakeIndexRange(3, 3, 1), (std::vector<uint32_t>{3}));
    EXPECT_TRUE(MakeIndexRange(4, 3, 1).empty());
    EXPECT_EQ(MakeIndexRange(5, 9, 0), (std::vector<uint32_t>{5}));
    // After 4294967294 another step of 4 would wrap round to 2 in 32 bits, which is still below
    // the last, so the end test must not rely on the wrapped sum.
    EXPECT_EQ(MakeIndexRange(4294967290u, 4294967295u, 4), (std::vector<uint32_t>{4294967290u, 4294967294u}));
}

}  // namespace
