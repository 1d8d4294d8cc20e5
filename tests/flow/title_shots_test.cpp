// Pictures of the title as a player sees it, in each language, and of the
// name entry; written to build/screenshots/flow/ to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "engine/gui/gui_object.h"
#include "flow_settings.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/screens/title.h"
#include "harness.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

// Drives the running game to a screen, saves a picture of it and then judges button colours from
// single pixels of that same picture. Comparing red with blue tells amber, blue and grey apart
// without fixing exact shades. At reads row by row and does no range check, so a probed point has
// to lie inside the shot. The language and the changed editions file must be in place before
// Start.
uint32_t At(const KSM::KS_IMAGE& image, const KSM::KS_POINT& p) {
    return image.pixels[size_t(p.y) * size_t(image.width) + size_t(p.x)];
}
// Channels of a 0xAARRGGBB pixel: 0xFFE08020 gives red 224 and blue 32, which passes as amber
// since 224 > 32 + 60.
int Red(uint32_t argb) { return int((argb >> 16) & 0xFF); }
int Blue(uint32_t argb) { return int(argb & 0xFF); }

class TitleShots : public ::testing::TestWithParam<const char*> {
protected:
    KCGameHarness game;
};

TEST_P(TitleShots, TheTitle) {
    flow::SelectLanguage(GetParam());
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("title") && game.IsShown("title_top") && game.IsShown("title_logo"); }));
    ASSERT_EQ(gcApp::Instance()->GetSettingsLanguage(), GetParam());
    // Away from every button, so that none is lit.
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Flush());
    KSM::KS_IMAGE shot;
    ASSERT_TRUE(game.Screenshot(std::string("title_") + GetParam() + ".png", &shot));
    ASSERT_EQ(shot.width, 1024);
    ASSERT_EQ(shot.height, 768);
    // Each button stands on its art, away from its label: amber, the exit
    // blue.
    for (int32_t id = 1; id <= 7; ++id) {
        KSM::KS_POINT centre;
        ASSERT_TRUE(game.WidgetCentre("title", id, &centre)) << id;
        const bool exit = id == SG_WINDOW_TITLE::kExit;
        for (int dx : {-1, 1}) {
            // Probes left and right of the centre and 14 pixels below it; the exit button is
            // probed closer in, at 80 pixels instead of 120.
            const uint32_t p = At(shot, KSM::KS_POINT(centre.x + dx * (exit ? 80 : 120), centre.y + 14));
            if (exit)
                EXPECT_GT(Blue(p), Red(p) + 60) << "button " << id << ": " << std::hex << p;
            else
                EXPECT_GT(Red(p), Blue(p) + 60) << "button " << id << ": " << std::hex << p;
        }
    }
}

// The language code doubles as the test's name suffix, so a new value must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Language, TitleShots, ::testing::Values("en", "ru"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(TitleShot, TheNameEntry) {
    KCGameHarness game;
    const std::string editions = "data/share/main/other/editions.plist";
    KCFlowFolders::Write(editions, std::regex_replace(KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + editions),
                                                      std::regex("<key>default_player</key>\\s*<true/>"),
                                                      "<key>default_player</key><false/>"));
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForLoading());
    // "Anna" exists, nobody plays.
    ASSERT_NE(gcApp::Instance()->GetGame()->CreatePlayer(L"Anna"), nullptr);
    gcApp::Instance()->GetGame()->SelectPlayer(nullptr);
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlay));
    ASSERT_TRUE(game.WaitForShown("player_enter_name"));
    ASSERT_TRUE(game.Type("Anna"));
    KSM::KS_IMAGE taken;
    ASSERT_TRUE(game.Screenshot("name_entry_taken.png", &taken));
    // One backspace turns "Anna" into "Ann", a name this test has not created.
    ASSERT_TRUE(game.PressKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));
    KSM::KS_IMAGE free;
    ASSERT_TRUE(game.Screenshot("name_entry.png", &free));
    // OK greys out for the taken name.
    KSM::KS_POINT ok;
    ASSERT_TRUE(game.WidgetCentre("player_enter_name", 3, &ok));
    // The same point is read in both shots, so only the button's state differs. Grey means red and
    // blue lie less than 30 apart: 128 and 120 pass.
    const uint32_t grey = At(taken, KSM::KS_POINT(ok.x - 70, ok.y + 14)), amber = At(free, KSM::KS_POINT(ok.x - 70, ok.y + 14));
    EXPECT_LT(std::abs(Red(grey) - Blue(grey)), 30) << std::hex << grey;
    EXPECT_GT(Red(amber), Blue(amber) + 60) << std::hex << amber;
}

}  // namespace
