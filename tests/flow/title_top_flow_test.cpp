// The bar above the title in the running game: whom it greets, and the
// greeting lighting up while the pointer rests on the change-player spot.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/data/localization.h"
#include "engine/gui/window_manager.h"
#include "engine/render/font.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/screens/title.h"
#include "game/screens/title_top.h"
#include "harness.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

// Runs the real game and compares the title bar's state, read through its getters, with the string
// table, the current player and the fonts. A test first writes whatever data file it wants
// changed, then calls Play, which starts the game and fetches the bar; the checks on the bar
// depend on that order. Colour checks move the pointer and flush before reading, so they see the
// bar's answer to the new position.
const char* const kTitleTopFile = "data/share/main/other/window_title_top.xml";

std::wstring Text(const char* key) { return gcApp::Instance()->GetStrings()->GetTextW(key); }

class TitleTopFlow : public ::testing::Test {
protected:
    // Has to run first in each test, since it sets top. It returns void because the ASSERT macros
    // can only be used in functions that do.
    void Play() {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitForShown("title_top"));
        top = dynamic_cast<SG_WINDOW_TITLE_TOP*>(game.Find("title_top"));
        ASSERT_NE(top, nullptr);
    }
    // The colour after the pointer has moved to the point.
    KSM::KS_COLOR ColourAt(int x, int y) {
        game.MoveTo(KSM::KS_POINT(x, y));
        // EXPECT rather than ASSERT, because this function returns a value.
        EXPECT_TRUE(game.Flush());
        return top->GetCurrentColor();
    }

    KCGameHarness game;
    // Borrowed from the game and not deleted here; null until Play has found the window.
    SG_WINDOW_TITLE_TOP* top = nullptr;
};

TEST_F(TitleTopFlow, GreetsTheCurrentPlayerByName) {
    Play();
    ASSERT_NE(gcApp::Instance()->GetPlayer(), nullptr);
    EXPECT_EQ(top->GetGreetingFormat(), Text("label_hello_player_with_name"));
    EXPECT_EQ(top->GetPlayerName(), gcApp::Instance()->GetPlayer()->GetWideName());
    EXPECT_NE(top->GetBigFont(), nullptr);

    // A new player is greeted as soon as he is selected.
    gPlayer_Solitaire* anna = gcApp::Instance()->GetGame()->CreatePlayer(L"Anna");
    ASSERT_NE(anna, nullptr);
    gcApp::Instance()->GetGame()->SelectPlayer(anna);
    // No frame is run between the selection and this check, so the name has to change within
    // SelectPlayer itself.
    EXPECT_EQ(top->GetPlayerName(), L"Anna");
}

TEST_F(TitleTopFlow, WithoutAPlayerTheGreetingHasNoName) {
    const std::string editions = "data/share/main/other/editions.plist";
    // Must come before Play, so that the game starts with no default player and GetPlayer gives
    // null.
    KCFlowFolders::Write(editions, std::regex_replace(KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + editions),
                                                      std::regex("<key>default_player</key>\\s*<true/>"),
                                                      "<key>default_player</key><false/>"));
    Play();
    ASSERT_EQ(gcApp::Instance()->GetPlayer(), nullptr);
    EXPECT_EQ(top->GetGreetingFormat(), Text("label_hello_player"));
    EXPECT_TRUE(top->GetPlayerName().empty());
}

TEST_F(TitleTopFlow, TheGreetingLightsUpOnlyStrictlyInsideTheSpot) {
    Play();
    int32_t left = 0, topEdge = 0, right = 0, bottom = 0;
    ASSERT_TRUE(top->GetHoverRect(&left, &topEdge, &right, &bottom));
    // Leaves at least one whole pixel strictly between the edges, which the inside probes below
    // need.
    ASSERT_LT(left + 1, right);
    ASSERT_LT(topEdge + 1, bottom);
    // The spot is the change-player text measured in the medium font, one
    // line of the big font below the anchor.
    const KSM::KS_TRANSFORM anchor = top->GetAnchor()->GetTransform()->GetWorld();
    // Each edge is cut to a whole pixel on its own, so the width is not simply twice the half
    // width. With the anchor at 512 and a half width of 60.25 the edges are 451 and 572, 121
    // apart, while cutting 120.5 would give 120.
    EXPECT_EQ(right - left, int32_t(anchor.position.x + top->GetHoverHalfWidth()) -
                                int32_t(anchor.position.x - top->GetHoverHalfWidth()));
    EXPECT_FLOAT_EQ(top->GetHoverHalfWidth(), top->GetMedFont()->MeasureLine(Text("label_change_player")) * 0.5f);
    EXPECT_FLOAT_EQ(top->GetHoverHalfHeight(), top->GetMedFont()->GetLineHeight() * 0.5f);
    // Only a lower bound: with the anchor at y 100 and a big line of 40, the spot has to begin
    // below 120.
    EXPECT_GT(topEdge, int32_t(anchor.position.y) + top->GetBigFont()->GetLineHeight() / 2);

    const KSM::KS_COLOR text = top->GetTextColor(), highlight = top->GetHighlightColor();
    ASSERT_NE(text, highlight);
    const int cx = (left + right) / 2, cy = (topEdge + bottom) / 2;
    EXPECT_EQ(ColourAt(cx, cy), highlight) << "inside";
    // All four edges count as outside. For a spot from 451 to 572, x 451 and 572 keep the text
    // colour and 452 is already lit.
    EXPECT_EQ(ColourAt(left, cy), text) << "on the left edge";
    EXPECT_EQ(ColourAt(left + 1, cy), highlight) << "just inside the left edge";
    EXPECT_EQ(ColourAt(right, cy), text) << "on the right edge";
    EXPECT_EQ(ColourAt(cx, topEdge), text) << "on the top edge";
    EXPECT_EQ(ColourAt(cx, bottom - 1), highlight) << "just inside the bottom edge";
    EXPECT_EQ(ColourAt(cx, bottom), text) << "on the bottom edge";
    EXPECT_EQ(ColourAt(cx, bottom + 40), text) << "outside";
}

TEST_F(TitleTopFlow, LosingActivationPutsTheTextColourBack) {
    Play();
    int32_t left = 0, topEdge = 0, right = 0, bottom = 0;
    ASSERT_TRUE(top->GetHoverRect(&left, &topEdge, &right, &bottom));
    // The greeting has to be lit first, or the final check would hold without any change of
    // colour.
    ASSERT_EQ(ColourAt((left + right) / 2, (topEdge + bottom) / 2), top->GetHighlightColor());
    // The exit dialog is modal: the bar below it is deactivated.
    ASSERT_TRUE(game.Click("title_top", SG_WINDOW_TITLE_TOP::kExit));
    ASSERT_TRUE(game.WaitForShown("title_exit"));
    EXPECT_FALSE(top->IsActive());
    EXPECT_EQ(top->GetCurrentColor(), top->GetTextColor());
}

TEST_F(TitleTopFlow, WithoutTheMediumFontTheGreetingStaysAndTheSpotIsOff) {
    const std::string file = KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + kTitleTopFile);
    const std::string changed = std::regex_replace(file, std::regex("font_med=\"[^\"]*\""), "font_med=\"no_such_font\"");
    // Guards against a pattern that matched nothing, in which case the test would run on the
    // unchanged file.
    ASSERT_NE(changed, file);
    KCFlowFolders::Write(kTitleTopFile, changed);
    Play();
    EXPECT_NE(top->GetBigFont(), nullptr);
    EXPECT_EQ(top->GetMedFont(), nullptr);
    EXPECT_EQ(top->GetHoverHalfWidth(), 0.0f);
    int32_t left = 0, topEdge = 0, right = 0, bottom = 0;
    EXPECT_FALSE(top->GetHoverRect(&left, &topEdge, &right, &bottom));
    // Anywhere the spot would be, nothing lights up.
    KSM::KS_POINT anchor;
    ASSERT_TRUE(game.WidgetCentre("title_top", SG_WINDOW_TITLE_TOP::kAnchor, &anchor));
    // Thirteen probes straight down from the anchor, 0 to 120 pixels in steps of 10, on the line
    // where the spot is normally centred.
    for (int dy = 0; dy <= 120; dy += 10)
        EXPECT_EQ(ColourAt(anchor.x, anchor.y + dy), top->GetTextColor()) << dy;
    // The greeting is still drawn, and the game goes on.
    ASSERT_TRUE(game.Frames(10));
    EXPECT_TRUE(game.IsShown("title"));
}

}  // namespace
