// The game speaks the desktop's language when it ships it, and the one
// "game.plist" names otherwise.
#include <gtest/gtest.h>

#include <SDL.h>

#include <regex>
#include <string>

#include "engine/base/text.h"
#include "engine/gui/label.h"
#include "flow_settings.h"
#include "engine/platform/platform_window.h"
#include "game/core/app.h"
#include "harness.h"
#include "support/locale_env.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;
using test_support::KCLocaleEnvironment;

const std::wstring kRussianTitle = L"Пасьянс «Пары»";
const std::wstring kEnglishTitle = L"Pair Patience";

std::wstring WindowTitle() { return KSM::Utf8ToWide(SDL_GetWindowTitle(KSM::gPlatformWindow->GetSDLWindow())); }

// The title up and every button labelled: the play button's text.
std::wstring TitleOnScreen(KCGameHarness& game) {
    if (!game.Start() || !game.WaitForLoading() || !game.WaitForShown("title")) return L"<no title>";
    auto* play = dynamic_cast<KSM::KC_GUI_WLABEL*>(game.Widget("title", 91));
    return play ? play->GetText() : L"<no label>";
}

TEST(LanguageFlow, ARussianDesktopStartsTheGameInRussian) {
    const KCLocaleEnvironment russian(nullptr, nullptr, "ru_RU.UTF-8");
    KCGameHarness game;
    // "game.plist" of the sample data says "en".
    EXPECT_EQ(TitleOnScreen(game), L"Играть");
    EXPECT_EQ(WindowTitle(), kRussianTitle);
    EXPECT_EQ(gcApp::Instance()->GetSettingsLanguage(), "en");
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Flush());
    EXPECT_TRUE(game.Screenshot("title_ru_desktop.png"));
}

TEST(LanguageFlow, TheNextStartOnAnEnglishDesktopIsInEnglishAgain) {
    // The Russian run saves its settings, "lang" with them, in the user's
    // folder; that copy does not pin the language.
    std::string saved;
    {
        const KCLocaleEnvironment russian(nullptr, nullptr, "ru_RU.UTF-8");
        KCGameHarness game;
        EXPECT_EQ(TitleOnScreen(game), L"Играть");
        saved = gcApp::Instance()->GetUserDataPath() + "game.plist";
    }
    ASSERT_TRUE(std::regex_search(KCFlowFolders::Read(saved), std::regex("<key>lang</key>\\s*<string>ru</string>")));
    KCGameHarness game(true);
    EXPECT_EQ(TitleOnScreen(game), L"Play");
    EXPECT_EQ(WindowTitle(), kEnglishTitle);
}

struct StandsCase {
    const char* name;
    const char* lcAll;
    const char* lang;
};

void PrintTo(const StandsCase& c, std::ostream* out) { *out << c.name; }

class SettingsLanguageStands : public ::testing::TestWithParam<StandsCase> {};

// With "ru" in "game.plist", a desktop language the game lacks, or none,
// leaves the game in Russian.
TEST_P(SettingsLanguageStands, WhenTheDesktopsLanguageIsNotShipped) {
    const KCLocaleEnvironment environment(GetParam().lcAll, nullptr, GetParam().lang);
    KCGameHarness game;
    flow::SelectLanguage("ru");
    EXPECT_EQ(TitleOnScreen(game), L"Играть");
    EXPECT_EQ(WindowTitle(), kRussianTitle);
}

INSTANTIATE_TEST_SUITE_P(Locales, SettingsLanguageStands,
                         ::testing::Values(StandsCase{"Unknown", nullptr, "xx_YY.UTF-8"},
                                           StandsCase{"German", nullptr, "de_DE.UTF-8"},
                                           StandsCase{"Posix", nullptr, "POSIX"},
                                           StandsCase{"AllC", "C", "en_US.UTF-8"}),
                         [](const ::testing::TestParamInfo<StandsCase>& info) { return std::string(info.param.name); });

// LC_ALL decides over LANG, as it does for every program of the desktop.
TEST(LanguageFlow, LcAllOverridesLang) {
    const KCLocaleEnvironment environment("ru_RU.UTF-8", nullptr, "en_US.UTF-8");
    KCGameHarness game;
    EXPECT_EQ(TitleOnScreen(game), L"Играть");
    EXPECT_EQ(WindowTitle(), kRussianTitle);
}

}  // namespace
