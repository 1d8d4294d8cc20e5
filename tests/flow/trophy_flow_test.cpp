// Trophies as a player meets them in the real game: the album from the
// title, paged with its arrows and closed back to the title, and the popup
// that a move on the table brings up, once for every trophy it reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/window_manager.h"
#include "engine/services/trophy.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/core/tutorial.h"
#include "game/play/cards_board.h"
#include "game/play/gameplay.h"
#include "game/screens/screen_support.h"
#include "game/screens/title.h"
#include "game/screens/trophy_window.h"
#include "harness.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

// Plays through the trophy screens with real clicks and checks them against the trophy list, the
// player's counters, the recorded commands and the saved file. The album test sets progress
// directly, then pages through the windows. The popup test writes its own level and trophy
// conditions before the start, so that a single pair gives known rewards. After that it follows
// the chain from removed pair to pause, popup, close, save and resume, twice over.
const char* const kTrophies = "data/share/main/other/trophies.xml";

gcApp* App() { return gcApp::Instance(); }
gPlayer_Solitaire* Player() { return App()->GetPlayer(); }
KSM::G_TROPHY* Trophy(const char* name) { return App()->GetTrophies()->Find(name); }

// A widget that is missing or of another type counts as not disabled.
bool Disabled(KCGameHarness& game, const char* window, int32_t id) {
    auto* button = dynamic_cast<KSM::KC_GUI_BUTTON5*>(game.Widget(window, id));
    return button && button->GetState() == KSM::KC_GUI_BUTTON5::kDisabled;
}

// The texel rectangle's top edge tells the open row of the texture from the
// closed one.
float TexelTop(const KSM::G_SPRITE& sprite) {
    float rect[4];
    sprite.GetTexel(rect);
    return rect[1];
}

// A missing label gives a text that no expected string matches, so the comparison fails readably
// instead of following a null pointer.
std::wstring LabelText(KCGameHarness& game, const char* window, int32_t id) {
    auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(game.Widget(window, id));
    return label ? label->GetText() : L"<none>";
}

size_t CountOf(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<size_t>(std::count(list.begin(), list.end(), item));
}

class TrophyFlow : public ::testing::Test {
protected:
    KCGameHarness game;
};

// --- the album -------------------------------------------------------------------

TEST_F(TrophyFlow, AlbumFromTheTitleShowsClosedAndOpenPicturesTurnsToTheEndAndClosesToTheTitle) {
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_TRUE(game.WaitForShown("title"));
    // One trophy reached before the album opens.
    KSM::KS_TROPHY_VALUE five;
    five.intValue = 5;
    // The test relies on 5 being enough to reach this trophy: item 0 is compared with its open
    // picture below.
    ASSERT_TRUE(App()->GetTrophies()->SetProgress("trophy_reshuffle_01", five));

    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kTrophies));
    ASSERT_TRUE(game.WaitForShown("trophy"));
    // The title group, on its way out, would swallow a press.
    for (const char* leaving : {"title", "title_top", "title_logo"})
        ASSERT_TRUE(game.WaitForGone(leaving)) << leaving;
    auto* album = dynamic_cast<gcWindow_Trophy*>(game.Find("trophy"));
    ASSERT_NE(album, nullptr);
    EXPECT_TRUE(Disabled(game, "trophy", gcWindow_Trophy::kPrevious)) << "first page";
    EXPECT_FALSE(Disabled(game, "trophy", gcWindow_Trophy::kNext));

    // The first two items stand for the two cases, one trophy reached and one not, and the names
    // are taken from the items themselves.
    auto* reached = dynamic_cast<gcPagesItem_Trophy*>(album->GetPages().ItemAt(0));
    auto* notYet = dynamic_cast<gcPagesItem_Trophy*>(album->GetPages().ItemAt(1));
    ASSERT_NE(reached, nullptr);
    ASSERT_NE(notYet, nullptr);
    ASSERT_EQ(reached->GetTrophyName(), "trophy_reshuffle_01");
    EXPECT_FLOAT_EQ(TexelTop(*reached->GetView().image->GetAnimation()),
                    TexelTop(Trophy("trophy_reshuffle_01")->GetOpenImage()));
    EXPECT_FLOAT_EQ(TexelTop(*notYet->GetView().image->GetAnimation()),
                    TexelTop(Trophy(notYet->GetTrophyName().c_str())->GetClosedImage()));
    EXPECT_EQ(reached->GetView().reward->GetText(), L"Reward: 50 coins");
    ASSERT_TRUE(game.Screenshot("trophy_album.png"));

    const uint32_t pages = album->GetPages().GetPageCount();
    ASSERT_GE(pages, 2u);
    // Pages count from 0, so the loop clicks one time fewer than there are pages: with 4 pages it
    // waits for 1, 2 and 3. Waiting for the page number keeps clicks and pages in step.
    for (uint32_t page = 1; page < pages; ++page) {
        ASSERT_TRUE(game.Click("trophy", gcWindow_Trophy::kNext));
        ASSERT_TRUE(game.WaitUntil([&] { return album->GetPages().GetCurrentPage() == page; }));
        ASSERT_TRUE(game.Frames(30));
    }
    EXPECT_TRUE(Disabled(game, "trophy", gcWindow_Trophy::kNext)) << "last page";
    EXPECT_FALSE(Disabled(game, "trophy", gcWindow_Trophy::kPrevious));

    game.ClearRecords();
    ASSERT_TRUE(game.Click("trophy", gcWindow_Trophy::kClose));
    ASSERT_TRUE(game.WaitForGone("trophy"));
    EXPECT_TRUE(game.WaitForShown("title")) << "the title comes back";
    EXPECT_TRUE(game.IsOpen("title_top"));
}

// --- the popup -------------------------------------------------------------------

// Four special cards, two twos and two threes, none covering another.
std::string FourCardLevel() {
    std::string xml = "<level levelNumber='0' numberOfBonusCards='0' numberOfCardsInStockPile='4' deck=''>";
    // Values 13 apart share a rank, so 0 and 13 are the twos and 1 and 14 the threes. The cards
    // with ids 1 and 2 therefore form a pair, which the popup test removes.
    const int values[] = {0, 13, 1, 14};
    // The ids run from 1 to 4 and the cards stand at x 260, 430, 600 and 770, all on layer 0.
    for (int i = 0; i < 4; ++i)
        xml += "<card id='" + std::to_string(i + 1) + "' zLayer='0' x='" + std::to_string(260 + 170 * i) +
               "' y='330' angle='0' assignedValue='" + std::to_string(values[i]) + "' isSpecial='true'/>";
    return xml + "</level>";
}

// The first two money trophies are both reached by any money at all, so the
// first pair removed reaches two at once.
void MoneyTrophiesAtOneCoin() {
    std::string text = KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + kTrophies);
    for (const char* name : {"trophy_scores_01", "trophy_scores_02"}) {
        // Group 1 runs from the trophy's name to the opening quote of its first condition value;
        // the digits after it stay outside the group and are replaced. [\s\S] is used because a
        // dot does not match line breaks, and the lazy *? stops at the nearest condition.
        const std::regex trophy(std::string("(<trophy name=\"") + name + "\"[\\s\\S]*?<condition [^>]*value=\")[0-9]+");
        // $01 is group 1 written with two digits, followed by a literal 1; "$11" would be read as
        // group 11. A value of 500 thus becomes 1, and only the first match is changed.
        text = std::regex_replace(text, trophy, "$011", std::regex_constants::format_first_only);
    }
    KCFlowFolders::Write(kTrophies, text);
}

// Gives null when no level card has the id; the card still belongs to the board.
gcCard* CardById(gcGameplay* play, int id) {
    for (gcCard* card : play->GetBoard().GetLevelCards())
        if (card->GetId() == id) return card;
    return nullptr;
}

// Loads the player list afresh from the user data folder instead of asking the running game, so it
// shows only what has really been written. -1 means there is no current player of the expected
// type, which cannot be mistaken for an empty purse.
int SavedMoney() {
    KCPlayerList list;
    list.Load(App()->GetUserDataPath());
    const gPlayer_Solitaire* saved = dynamic_cast<const gPlayer_Solitaire*>(list.GetCurrent());
    return saved ? saved->GetCounter("player_money") : -1;
}

TEST_F(TrophyFlow, TwoTrophiesOfOneMoveShowTwiceTheSecondFirstWhileTheLevelWaits) {
    // Written before Start under the same path that -level names below.
    KCFlowFolders::Write("Pack01/level_01.xml", FourCardLevel());
    MoneyTrophiesAtOneCoin();
    flow::KSFlowOptions options;
    options.arguments = {"-level", "Pack01/level_01.xml"};
    options.closeTrophies = false;  // the popups are what this flow looks at
    ASSERT_TRUE(game.Start(options));
    ASSERT_TRUE(game.WaitForLoading());
    auto* play = dynamic_cast<gcGameplay*>(App()->GetGame()->GetGameplayController());
    ASSERT_NE(play, nullptr);
    ASSERT_NE(Player(), nullptr);
    App()->GetTutorial()->FinishAll();
    ASSERT_TRUE(game.Frames(120));
    // The exact sums further down need a purse that starts at 0, and the trophies, now set to 1,
    // must not be reached yet.
    ASSERT_EQ(Player()->GetCounter("player_money"), 0);
    ASSERT_FALSE(Trophy("trophy_scores_01")->IsAchieved());

    // Commands are counted from here on, so the pauses and resumes below belong to this move
    // alone.
    game.ClearRecords();
    for (int id : {1, 2}) {
        gcCard* card = CardById(play, id);
        ASSERT_NE(card, nullptr) << id;
        // The position is read just before each click and used directly as a screen point, with
        // fractions cut off.
        const KSM::KS_VECTOR2 p = card->GetTransform().GetPosition();
        ASSERT_TRUE(game.ClickAt(KSM::KS_POINT(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y))));
    }
    ASSERT_TRUE(game.WaitForShown("trophy_get"));
    const std::vector<std::string> commands = game.GetCommands();
    // Two trophies are waiting, but only the popup on show has paused the level so far.
    EXPECT_EQ(CountOf(commands, "level_pause"), 1u);
    EXPECT_TRUE(play->IsPaused()) << "the level waits under the popup";
    EXPECT_EQ(LabelText(game, "trophy_get", 3), screen_support::Text("trophy_scores_02")) << "the second first";
    EXPECT_EQ(LabelText(game, "trophy_get", 5), L"Reward: 300 coins");
    auto* picture = dynamic_cast<KSM::KC_GUI_IMAGE*>(game.Widget("trophy_get", gcWindow_TrophyGet::kImage));
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(TexelTop(*picture->GetAnimation()), TexelTop(Trophy("trophy_scores_02")->GetOpenImage()));

    // Both bonuses are paid on top of the pair's points.
    const int earned = play->GetStats().getInt("score_earned");
    EXPECT_GT(earned, 0);
    // Both rewards are in the purse while the first popup is still open: a pair worth 20 points
    // would give 20 + 100 + 300 = 420.
    EXPECT_EQ(Player()->GetCounter("player_money"), earned + 100 + 300);
    // The pair's score has flown off before the picture is taken.
    ASSERT_TRUE(game.Frames(90));
    ASSERT_TRUE(game.Screenshot("trophy_popup.png"));

    ASSERT_TRUE(game.Click("trophy_get", gcWindow_TrophyGet::kClose));
    // Closing the first popup resumes the level before the second one pauses it again, so each
    // showing has its own pause and resume, two of each by the end.
    ASSERT_TRUE(game.WaitUntil([&] { return CountOf(game.GetCommands(), "level_resume") == 1; }));
    EXPECT_EQ(SavedMoney(), earned + 400) << "saved on close";
    ASSERT_TRUE(game.WaitForShown("trophy_get")) << "the second showing";
    EXPECT_EQ(LabelText(game, "trophy_get", 3), screen_support::Text("trophy_scores_01"));
    EXPECT_EQ(LabelText(game, "trophy_get", 5), L"Reward: 100 coins");
    EXPECT_TRUE(play->IsPaused());

    ASSERT_TRUE(game.Click("trophy_get", gcWindow_TrophyGet::kClose));
    ASSERT_TRUE(game.WaitForGone("trophy_get"));
    EXPECT_EQ(CountOf(game.GetCommands(), "level_pause"), 2u);
    EXPECT_EQ(CountOf(game.GetCommands(), "level_resume"), 2u);
    EXPECT_FALSE(play->IsPaused()) << "the level goes on";
    // Gives a third popup time to appear, if one were wrongly queued.
    ASSERT_TRUE(game.Frames(30));
    EXPECT_FALSE(game.IsOpen("trophy_get")) << "two trophies, two showings";
}

}  // namespace
