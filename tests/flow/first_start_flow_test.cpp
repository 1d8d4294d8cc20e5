// The first start as a new player meets it: no player yet, the title, a name,
// the difficulty, the packs, the levels and the first level, the tutorial's
// hints followed by presses to its end; then a second player who skips the
// tutorial from its overlay. And each edition's tutorial played by clicks on
// the first level of the first pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/gui/window.h"
#include "game/core/player.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "game/screens/title.h"
#include "flow_settings.h"
#include "harness.h"
#include "support/table_names.h"
#include "table_presses.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

using flow::EditionsWithoutDefaultPlayer;
using flow::SelectEdition;

KCTutorial* Tutorial() { return gcApp::Instance()->GetTutorial(); }
gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }

// Whether the profiles file says this player has passed the tutorial.
bool SavedAsPassed(const std::wstring& name) {
    KCPlayerList list;
    list.Load(gcApp::Instance()->GetUserDataPath());
    const KCPlayer* player = list.Find(name);
    return player && player->HasPassedTutorial();
}

bool TitleGroupShown(KCGameHarness& game) {
    return game.IsShown("title") && game.IsShown("title_top") && game.IsShown("title_logo");
}

// A window that is shown and nothing above it still fading, so that a press
// reaches it.
bool Settled(KCGameHarness& game, const std::string& window) {
    if (!game.WaitForShown(window, 900)) return false;
    return game.WaitUntil([&game] {
        for (KSM::KCWindow* open : game.Windows()->GetOpenWindows())
            if (open->IsInTransition()) return false;
        return true;
    }, 900);
}

bool StepIs(int index) { return Tutorial()->GetCurrentIndex() == index; }

// The player does what the current step's hint asks: the two marked cards,
// the stock, a card, a pair or a card that follows in the chain.
bool FollowStep(KCGameHarness& game) {
    if (!flow::WaitForTableAtRest(game) || !game.Frames(2)) return false;
    KCTutorialStep* step = Tutorial()->GetCurrentStep();
    gcCardsBoard* board = flow::Board();
    if (!step || !board) return false;
    const std::vector<int32_t> allowed = board->GetDeck().GetAllowedIds();
    if (!allowed.empty()) {
        for (int32_t id : allowed) {
            gcCard* card = nullptr;
            for (gcCard* c : flow::PlayableCards())
                if (c->GetId() == id) card = c;
            if (!flow::PressCard(game, card)) return false;
        }
        return true;
    }
    const std::string& goal = step->GetComplete();
    if (goal == "level.use.add_deck") return flow::PressStock(game);
    const std::vector<gcCard*> playable = flow::PlayableCards();
    if (goal == "level.cards.select") return !playable.empty() && flow::PressCard(game, playable.front());
    if (board->GetDeck().GetMode() == 1) {
        gcCard* next = flow::FindChainCard();
        return next ? flow::PressCard(game, next) : flow::PressStock(game);
    }
    gcCard* a = nullptr;
    gcCard* b = nullptr;
    if (!flow::FindPair(&a, &b)) return flow::PressStock(game);
    return flow::PressCard(game, a) && flow::PressCard(game, b);
}

// Follows the hints until the tutorial is passed; false when a step leads
// nowhere.
bool FollowToTheEnd(KCGameHarness& game) {
    for (int moves = 0; moves < 40; ++moves) {
        if (Player()->HasPassedTutorial()) return true;
        if (!Tutorial()->GetCurrentStep() && !game.WaitUntil([] { return Tutorial()->GetCurrentStep() != nullptr; }, 120))
            return Player()->HasPassedTutorial();
        if (!FollowStep(game)) return false;
    }
    return Player()->HasPassedTutorial();
}

// After a flow: nothing paused, no level input left blocked, no window twice.
void ExpectTheGameIsFree(KCGameHarness& game) {
    gcGameplay* gameplay = flow::Gameplay();
    ASSERT_NE(gameplay, nullptr);
    EXPECT_EQ(gameplay->GetPauseCount(), 0);
    EXPECT_FALSE(gameplay->GetBoard().IsInputBlocked());
    EXPECT_FALSE(gameplay->GetBoard().GetAddDeck().IsInputBlocked());
    EXPECT_TRUE(gameplay->GetBoard().GetDeck().GetAllowedIds().empty());
    for (KSM::KCWindow* hud : gameplay->GetHUD().GetWindows())
        EXPECT_FALSE(hud->IsInputLocked()) << hud->GetName();
    std::multiset<std::string> names;
    for (KSM::KCWindow* window : game.Windows()->GetOpenWindows()) names.insert(window->GetName());
    for (const std::string& name : names) EXPECT_EQ(names.count(name), 1u) << name << " is open twice";
    EXPECT_FALSE(Tutorial()->IsPaused());
}

// Where a button of a HUD window lies.
KSM::KS_POINT HudButton(const std::string& hud, int32_t id) {
    for (KSM::KCWindow* window : flow::Gameplay()->GetHUD().GetWindows()) {
        KSM::KC_GUI_OBJECT* widget = window->GetName() == hud ? window->GetGuiRoot()->FindById(id) : nullptr;
        if (!widget) continue;
        const KSM::KS_TRANSFORM world = widget->GetTransform()->GetWorld();
        return KSM::KS_POINT(static_cast<int32_t>(world.position.x), static_cast<int32_t>(world.position.y));
    }
    return KSM::KS_POINT(-1, -1);
}

// The title's Play, then Normal, the first pack and its first level.
void IntoTheFirstLevel(KCGameHarness& game) {
    ASSERT_TRUE(game.WaitUntil([&game] { return TitleGroupShown(game); }));
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlay));
    ASSERT_TRUE(Settled(game, "mode_select"));
    ASSERT_TRUE(game.Click("mode_select", 2));
    ASSERT_TRUE(Settled(game, "packs"));
    ASSERT_TRUE(flow::ClickPackTile(game, 0));
    ASSERT_TRUE(Settled(game, "levels"));
    ASSERT_TRUE(flow::ClickLevelTile(game, 0));
    ASSERT_TRUE(game.WaitUntil([] { return flow::Board() && flow::Board()->IsActive(); }));
    ASSERT_TRUE(flow::WaitForTableAtRest(game));
}

TEST(FirstStartFlow, ANewPlayerFollowsTheTutorialToItsEndAndASecondSkipsIt) {
    KCGameHarness game;
    EditionsWithoutDefaultPlayer();
    ASSERT_TRUE(game.Start());
    EXPECT_NE(GameGetLoadingScreen(), nullptr) << "the first frame is the loading screen";
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_TRUE(game.WaitUntil([&game] { return TitleGroupShown(game); }));
    ASSERT_EQ(Player(), nullptr);

    // Play asks for a name first.
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlay));
    ASSERT_TRUE(game.WaitForShown("player_enter_name"));
    EXPECT_EQ(Tutorial()->GetCurrentIndex(), -1) << "nobody is there to teach yet";
    ASSERT_TRUE(game.Type("Anna"));
    ASSERT_TRUE(game.Click("player_enter_name", 3));
    ASSERT_NE(Player(), nullptr);
    ASSERT_FALSE(Player()->HasPassedTutorial());

    // The difficulty: only Normal can be pressed.
    ASSERT_TRUE(Settled(game, "mode_select"));
    ASSERT_TRUE(StepIs(0));
    EXPECT_FALSE(game.Widget("mode_select", 3)->IsEnabled()) << "hard waits";
    EXPECT_FALSE(game.Widget("mode_select", 1)->IsEnabled());
    ASSERT_TRUE(game.Click("mode_select", 2));
    EXPECT_TRUE(game.Widget("mode_select", 3)->IsEnabled()) << "given back when the step completes";

    // The first pack, then its first level.
    ASSERT_TRUE(Settled(game, "packs"));
    ASSERT_TRUE(StepIs(1));
    EXPECT_FALSE(game.Widget("packs", 1)->IsEnabled());
    ASSERT_TRUE(flow::ClickPackTile(game, 0));
    ASSERT_TRUE(Settled(game, "levels"));
    ASSERT_TRUE(StepIs(2));
    EXPECT_TRUE(game.Widget("packs", 1)->IsEnabled());
    ASSERT_TRUE(flow::ClickLevelTile(game, 0));

    // On the table: the stock first, everything else waits.
    ASSERT_TRUE(game.WaitUntil([] { return StepIs(3); }));
    gcCardsBoard* board = flow::Board();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsInputBlocked());
    EXPECT_FALSE(board->GetAddDeck().IsInputBlocked());
    ASSERT_TRUE(game.Screenshot("tutorial_step.png"));
    gcCard* free = flow::CardById(25);
    ASSERT_NE(free, nullptr);
    ASSERT_TRUE(flow::PressCard(game, free));
    EXPECT_FALSE(free->IsSelected()) << "a card the step does not name takes no press";
    ASSERT_TRUE(flow::PressStock(game));

    // The dealt card matches card 25 and only those two can be played.
    ASSERT_TRUE(game.WaitUntil([] { return StepIs(4); }));
    gcCard* dealt = board->GetAddDeck().GetFirstSlotTop();
    ASSERT_NE(dealt, nullptr);
    EXPECT_TRUE(board->GetDeck().CanPair(free, dealt));
    EXPECT_EQ(board->GetDeck().GetAllowedIds(), (std::vector<int32_t>{25, dealt->GetId()}));
    ASSERT_TRUE(flow::PressCard(game, free));
    ASSERT_TRUE(flow::PressCard(game, dealt));
    EXPECT_TRUE(free->IsRemoved());
    EXPECT_TRUE(dealt->IsRemoved());

    // The last hint gives the table back; the next card chosen ends it.
    ASSERT_TRUE(game.WaitUntil([] { return StepIs(5); }));
    EXPECT_FALSE(board->IsInputBlocked());
    ASSERT_TRUE(FollowToTheEnd(game));
    ASSERT_TRUE(game.Frames(5));
    EXPECT_EQ(Tutorial()->GetCurrentIndex(), -1);
    EXPECT_TRUE(SavedAsPassed(L"Anna"));
    ExpectTheGameIsFree(game);

    // To the title through the pause, where a second player comes.
    ASSERT_TRUE(game.ClickAt(HudButton("HUD_BASE", 1)));
    ASSERT_TRUE(Settled(game, "gameplay_pause"));
    ASSERT_TRUE(game.Click("gameplay_pause", 5));
    ASSERT_TRUE(Settled(game, "gameplay_menu_confirm"));
    ASSERT_TRUE(game.Click("gameplay_menu_confirm", 3));
    ASSERT_TRUE(game.WaitUntil([&game] { return TitleGroupShown(game); }));
    ASSERT_TRUE(Settled(game, "title"));
    gcGame* controller = gcApp::Instance()->GetGame();
    controller->SelectPlayer(controller->CreatePlayer(L"Boris"));
    controller->SaveAll();
    ASSERT_TRUE(Player() && Player()->GetWideName() == L"Boris");
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlay));
    ASSERT_TRUE(Settled(game, "mode_select"));
    ASSERT_TRUE(StepIs(0)) << "a new player starts from the first step";

    // Skip: asked first, "no" goes on with the step, "yes" ends it.
    KCTutorialStep* step = Tutorial()->GetCurrentStep();
    const KSM::KS_TRANSFORM skip = step->GetGui()->FindById(KCTutorial::kSkipButtonId)->GetTransform()->GetWorld();
    const KSM::KS_POINT skipAt(static_cast<int32_t>(skip.position.x), static_cast<int32_t>(skip.position.y));
    ASSERT_TRUE(game.ClickAt(skipAt));
    ASSERT_TRUE(Settled(game, "tutorial_skip"));
    EXPECT_TRUE(Tutorial()->IsPaused()) << "the overlay is neither drawn nor pressed meanwhile";
    EXPECT_TRUE(game.IsShown("mode_select"));
    ASSERT_TRUE(game.Click("tutorial_skip", 4));
    ASSERT_TRUE(game.WaitForGone("tutorial_skip"));
    EXPECT_FALSE(Tutorial()->IsPaused());
    EXPECT_TRUE(StepIs(0));
    EXPECT_FALSE(Player()->HasPassedTutorial());

    // On into the level, where the stock step blocks the table; "yes" there
    // ends the tutorial and gives the whole level back. (The overlay's skip
    // button takes the first move away from it for its own leave, so the
    // pointer comes over Normal in two moves, as a mouse does.)
    KSM::KS_POINT normal;
    ASSERT_TRUE(game.WidgetCentre("mode_select", 2, &normal));
    game.MoveTo(KSM::KS_POINT(normal.x - 20, normal.y));
    ASSERT_TRUE(game.Flush());
    ASSERT_TRUE(game.Click("mode_select", 2));
    ASSERT_TRUE(Settled(game, "packs"));
    ASSERT_TRUE(flow::ClickPackTile(game, 0));
    ASSERT_TRUE(Settled(game, "levels"));
    ASSERT_TRUE(flow::ClickLevelTile(game, 0));
    ASSERT_TRUE(game.WaitUntil([] { return StepIs(3); }));
    ASSERT_TRUE(flow::WaitForTableAtRest(game));
    EXPECT_TRUE(flow::Board()->IsInputBlocked());
    const KSM::KS_TRANSFORM tableSkip =
        Tutorial()->GetCurrentStep()->GetGui()->FindById(KCTutorial::kSkipButtonId)->GetTransform()->GetWorld();
    ASSERT_TRUE(game.ClickAt(KSM::KS_POINT(static_cast<int32_t>(tableSkip.position.x),
                                           static_cast<int32_t>(tableSkip.position.y))));
    ASSERT_TRUE(Settled(game, "tutorial_skip"));
    EXPECT_TRUE(Tutorial()->IsPaused());
    ASSERT_TRUE(game.Click("tutorial_skip", 3));
    ASSERT_TRUE(game.WaitForGone("tutorial_skip"));
    EXPECT_EQ(Tutorial()->GetCurrentIndex(), -1);
    EXPECT_TRUE(Player()->HasPassedTutorial());
    EXPECT_TRUE(SavedAsPassed(L"Boris"));
    EXPECT_TRUE(SavedAsPassed(L"Anna"));
    ExpectTheGameIsFree(game);
}

// Each edition's own tutorial, followed by clicks on the first level of the
// first pack (the sample editions make their first player themselves).
struct KSEditionCase {
    const char* name;
    const char* edition;
    int steps;
};

void PrintTo(const KSEditionCase& c, std::ostream* out) { *out << c.name; }

class SampleTutorialByClicks : public ::testing::TestWithParam<KSEditionCase> {};

TEST_P(SampleTutorialByClicks, IsFollowedToItsEndOnTheFirstLevel) {
    KCGameHarness game;
    SelectEdition(GetParam().edition);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Tutorial()->GetStepCount(), GetParam().steps);
    IntoTheFirstLevel(game);
    ASSERT_TRUE(game.WaitUntil([] { return StepIs(0) || StepIs(3); })) << "the first table step opens";
    std::set<int> seen;
    for (int moves = 0; moves < 40 && !Player()->HasPassedTutorial(); ++moves) {
        if (!Tutorial()->GetCurrentStep()) {
            ASSERT_TRUE(game.WaitUntil([] { return Tutorial()->GetCurrentStep() || Player()->HasPassedTutorial(); }, 120));
        }
        if (Player()->HasPassedTutorial()) break;
        seen.insert(Tutorial()->GetCurrentIndex());
        ASSERT_TRUE(FollowStep(game)) << "step " << Tutorial()->GetCurrentIndex();
    }
    ASSERT_TRUE(Player()->HasPassedTutorial());
    EXPECT_EQ(*seen.rbegin(), GetParam().steps - 1) << "every step was met up to the last";
    ASSERT_TRUE(game.Frames(5));
    EXPECT_TRUE(SavedAsPassed(Player()->GetWideName()));
    ExpectTheGameIsFree(game);
}

INSTANTIATE_TEST_SUITE_P(Editions, SampleTutorialByClicks,
                         ::testing::Values(KSEditionCase{"Pair", "pair", 6}, KSEditionCase{"Chain", "chain", 2},
                                           KSEditionCase{"Bowling", "bowling", 3}),
                         table_names::ByPrint());

}  // namespace


