// The facade's start-up on the sample data, its singletons and their end.
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/base/types.h"
#include "engine/services/event_bus.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/tutorial.h"
#include "game_fixture.h"

namespace {

using game_test::EngineFixture;
using game_test::GameFolders;

// Starts the application on the sample data and checks what start-up leaves in place, which
// edition it picked and what is left after Shutdown. One fixture takes the sample files as they
// are; the other writes its own game.plist first, because the edition and its flags are settled by
// the time StartGame returns. Both then read the results through App().
class AppInitTest : public EngineFixture {};

TEST_F(AppInitTest, InitOnTheSampleMakesEverySingletonAndShutdownFreesThem) {
    ASSERT_TRUE(StartGame());
    gcApp* app = App();
    EXPECT_NE(app->GetLeaderboards(), nullptr);
    EXPECT_NE(app->GetPacks(), nullptr);
    EXPECT_NE(app->GetSoundBank(), nullptr);
    // The bus, the window manager and the game are asserted, not just expected, because later
    // lines call through these pointers and a null would crash the test.
    ASSERT_NE(app->GetEventBus(), nullptr);
    EXPECT_NE(app->GetTrophies(), nullptr);
    EXPECT_NE(app->GetStrings(), nullptr);
    EXPECT_NE(app->GetPlayers(), nullptr);
    ASSERT_NE(app->GetWindows(), nullptr);
    EXPECT_NE(app->GetFonts(), nullptr);
    EXPECT_NE(app->GetTutorial(), nullptr);
    ASSERT_NE(app->GetGame(), nullptr);
    EXPECT_NE(app->GetEffects(), nullptr);
    // Start-up makes the player list but leaves the current player unset.
    EXPECT_EQ(app->GetPlayer(), nullptr);
    EXPECT_EQ(app->GetChainMode(), 0);
    EXPECT_EQ(app->GetEdition()->getString("gameplay_settings"), "data/share/main/other gameplay_pair.xml");
    EXPECT_EQ(app->GetSettingsLanguage(), "en");
    EXPECT_FALSE(app->IsFullscreen());
    // The game's window factory went to the main window manager.
    EXPECT_NE(app->GetWindows()->GetFactory(), nullptr);
    // Two null factories would also compare equal, so this says something only together with the
    // check above it.
    EXPECT_EQ(app->GetWindows()->GetFactory(), gcApp::GetWindowFactory());
    // The tutorial bridge and the controller listen, in that order.
    EXPECT_EQ(app->GetEventBus()->GetListenerCount(), 2u);
    EXPECT_EQ(app->GetGame()->GetTutorialObject()->GetBus(), app->GetEventBus());
    EXPECT_TRUE(KSM::KCApplication::instance()->letterbox);
    EXPECT_EQ(KSM::KS_TRANSFORM3_AUTO::GetReferenceWidth(), 1024);
    EXPECT_EQ(KSM::KS_TRANSFORM3_AUTO::GetReferenceHeight(), 768);

    // Taken before Shutdown so that the later comparison shows the same object was kept, not a new
    // one made in its place.
    KSM::KCLeaderboardTable* leaderboards = app->GetLeaderboards();
    app->Shutdown();
    EXPECT_EQ(app->GetPacks(), nullptr);
    EXPECT_EQ(app->GetSoundBank(), nullptr);
    EXPECT_EQ(app->GetEventBus(), nullptr);
    EXPECT_EQ(app->GetTrophies(), nullptr);
    EXPECT_EQ(app->GetStrings(), nullptr);
    EXPECT_EQ(app->GetPlayers(), nullptr);
    EXPECT_EQ(app->GetWindows(), nullptr);
    EXPECT_EQ(app->GetFonts(), nullptr);
    EXPECT_EQ(app->GetTutorial(), nullptr);
    EXPECT_EQ(app->GetGame(), nullptr);
    EXPECT_EQ(app->GetEffects(), nullptr);
    EXPECT_EQ(app->GetEarTile(), nullptr);
    // What the exit reads after shutdown stays: the edition and the boards.
    EXPECT_EQ(app->GetLeaderboards(), leaderboards);
    EXPECT_EQ(app->GetEdition()->getString("product"), "Pair Patience");
    // Only the presence of the key is checked; its value may be anything.
    EXPECT_TRUE(app->GetEdition()->hasKey("url_file"));
}

struct EditionCase {
    const char* edition;
    bool chain;
    bool bowling;
    const char* gameplay;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EditionCase& c, std::ostream* out) { *out << c.edition; }

class EditionTest : public EngineFixture, public ::testing::WithParamInterface<EditionCase> {
    void PrepareResources() override {
        // The first literal is wrapped in std::string because two plain literals and pointers
        // cannot be joined with +. Only "edition" and "lang" are written, which is why the test
        // below can expect a windowed start.
        GameFolders::Write("game.plist", std::string("<plist version=\"1.0\"><dict><key>edition</key><string>") +
                                             GetParam().edition +
                                             "</string><key>lang</key><string>en</string></dict></plist>");
    }
};

TEST_P(EditionTest, TheSettingsPickTheEditionAndItsFlags) {
    ASSERT_TRUE(StartGame());
    const EditionCase& c = GetParam();
    KSM::gPlist* edition = App()->GetEdition();
    EXPECT_EQ(edition->getBool("chain"), c.chain);
    EXPECT_EQ(edition->getBool("bowling"), c.bowling);
    // The flag becomes a number: "chain" gives 1, while "pair" and "bowling" both give 0.
    EXPECT_EQ(App()->GetChainMode(), c.chain ? 1 : 0);
    EXPECT_EQ(edition->getString("gameplay_settings"), std::string("data/share/main/other ") + c.gameplay);
    EXPECT_FALSE(edition->getString("product").empty());
    EXPECT_EQ(edition->getString("company"), "Kestrel Cards");
    // The values of these keys are left open, only that each edition fills them; the streamed key
    // names the one that failed.
    for (const char* key : {"scenes", "tutorial", "trophies", "player", "gameplay_windows"})
        EXPECT_FALSE(edition->getString(key).empty()) << key;
    // A settings list without "fullscreen" reads windowed.
    EXPECT_FALSE(App()->IsFullscreen());
}

INSTANTIATE_TEST_SUITE_P(SampleEditions, EditionTest,
                         ::testing::Values(EditionCase{"pair", false, false, "gameplay_pair.xml"},
                                           EditionCase{"chain", true, false, "gameplay_chain.xml"},
                                           EditionCase{"bowling", false, true, "gameplay_bowling.xml"}),
                         [](const ::testing::TestParamInfo<EditionCase>& info) {
                             // GoogleTest appends this to the test name, so each edition must be
                             // unique and hold only letters, digits or underscores.
                             return std::string(info.param.edition);
                         });

}  // namespace
