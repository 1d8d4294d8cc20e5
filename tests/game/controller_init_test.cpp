// The controller's data initialisation on the sample: every file in its
// place, the current player chosen by the three rules, the steps whose
// refusal ends the start, and the option changes a thread other than the
// main one asks for.
#include <pugixml.hpp>
#include <gtest/gtest.h>

#include <thread>

#include "engine/app/application.h"
#include "engine/data/localization.h"
#include "engine/fx/particles_registry.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/platform_window.h"
#include "engine/render/font_manager.h"
#include "engine/services/igp_manager.h"
#include "engine/services/trophy.h"
#include "engine/sound/sound_bank.h"
#include "fake_gameplay.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "controller_fixture.h"
#include "support/table_names.h"


namespace {

using namespace game_test;

// Two tests below walk this list after Init. A new window is covered by them once its name stands
// here, and a name that no scene defines fails with that name in the message.
const char* const kWindowNames[] = {
    "window_background", "window_black_screen", "title", "title_top", "title_logo", "title_exit",
    "player_list", "player_enter_name", "player_confirm_delete", "options", "help", "credits",
    "mode_select", "mode_select_pack_lock", "packs", "levels", "levels_confirm_from_begin",
    "gameplay_pause", "gameplay_restart_confirm", "gameplay_levels_confirm", "gameplay_menu_confirm",
    "gameplay_finish", "gameplay_score", "shop", "shop_money", "shop_freeze", "offerwall", "trophy",
    "trophy_get", "tutorial_skip", "money_not_enough", "purchase_success", "purchase_fail"};

// Adds nothing to the fixture but the suite's name. Init is left to the test bodies because some
// of them must first take a file or a factory away and then see Init refuse.
class ControllerInitTest : public ControllerFixture {};

TEST_F(ControllerInitTest, TheSampleFillsEverySingletonAndEndsWithTheLevelAndTheMusic) {
    ASSERT_TRUE(InitGame());
    gcApp* app = App();
    EXPECT_NE(app->GetFonts()->Find("font_big"), nullptr);
    EXPECT_NE(app->GetFonts()->Find("font_hud"), nullptr);
    EXPECT_STREQ(app->GetStrings()->GetText("windowtitle"), "Pair Patience");
    ASSERT_NE(app->GetSoundBank()->getGroup("sounds"), nullptr);
    EXPECT_EQ(app->GetSoundBank()->getGroup("sounds")->entries.count("card_match"), 1u);
    EXPECT_TRUE(app->GetSoundBank()->isPlaylistRunning());
    EXPECT_TRUE(app->GetEffects()->Has("pair_font"));
    EXPECT_TRUE(app->GetEffects()->Has("pair_sprite"));
    // Four boosters and two money packs.
    EXPECT_EQ(game->GetStoreItems().size(), 6u);
    EXPECT_EQ(app->GetPacks()->GetCount(), 3);
    for (const char* id : {"trophy_slots", "trophy_mulligan", "trophy_levels_all_hardmode", "trophy_packs_max_hardmode_03"})
        EXPECT_NE(app->GetTrophies()->Find(id), nullptr) << id;
    EXPECT_FLOAT_EQ(game->GetPlayerTemplate()->GetSoundVolume(), 0.8f);
    {
        // One step for every element child of the edition's tutorial file.
        pugi::xml_document tutorial;
        // The expected count comes from the sample file itself, so steps can be added to the
        // tutorial without a change here. The node type is tested because children() can also
        // yield text nodes, which are no steps.
        ASSERT_TRUE(tutorial.load_file((GameFolders::Resources() + "/data/share/main/other/tutorial.xml").c_str()));
        int steps = 0;
        for (pugi::xml_node step : tutorial.document_element().children())
            steps += step.type() == pugi::node_element ? 1 : 0;
        // Without this check an empty tutorial would pass as zero steps equal to zero steps.
        EXPECT_GT(steps, 0);
        EXPECT_EQ(app->GetTutorial()->GetStepCount(), steps);
    }
    EXPECT_NE(game->GetCursor()->GetSprite(), nullptr);
    for (const char* name : kWindowNames)
        EXPECT_NE(app->GetWindows()->Find(name), nullptr) << name;
    // The manager hands its delegate back as the KIAdDelegate base, so the game is converted to
    // that base and both sides are compared as the same pointer type.
    EXPECT_EQ(KSM::KCAdManager::Instance().GetDelegate(), static_cast<KSM::KIAdDelegate*>(game));
    // Checked for null first, since two null pointers would pass the comparison below as equal.
    ASSERT_NE(FakeGameplay::last, nullptr);
    EXPECT_EQ(game->GetGameplayController(), FakeGameplay::last);
}

TEST_F(ControllerInitTest, EveryWindowOfTheScenesHasABackgroundOrSomethingToShow) {
    ASSERT_TRUE(InitGame());
    for (const char* name : kWindowNames) {
        KSM::KCWindow* window = App()->GetWindows()->Find(name);
        // The next check goes through the pointer, so a missing window ends the test here, with
        // its name in the message.
        ASSERT_NE(window, nullptr) << name;
        // The child list is looked at only when there is no background, so a window that has a
        // background passes even with an empty root.
        EXPECT_TRUE(window->GetBackground() != nullptr || !window->GetGuiRoot()->GetRoot()->GetChildren().empty())
            << name;
    }
}

// Which player is current once the data is in.
struct PlayerCase {
    const char* name;
    bool defaultPlayer;        // the edition's "default_player"
    bool saved;                // "players.save" holds Ann and Bob, Bob current
    const wchar_t* current;    // null: nobody
};
// googletest prints a parameter through the PrintTo it finds beside the type, so a failing row
// shows its name instead of raw bytes.
void PrintTo(const PlayerCase& c, std::ostream* os) { *os << c.name; }

class CurrentPlayerTest : public ControllerFixture, public ::testing::WithParamInterface<PlayerCase> {
protected:
    // Init settles the current player, so the edition flag and the save must both be in the
    // resource and user folders before the test body calls InitGame.
    void PrepareResources() override {
        // Only the false rows touch the flag. SetEditionFlag searches for the opposite value and
        // fails when it is not there, so asking for true on a sample that already says true would
        // fail the test.
        if (!GetParam().defaultPlayer)
            SetEditionFlag("default_player", false);
        if (GetParam().saved) {
            KCPlayerList list;
            for (const wchar_t* name : {L"Ann", L"Bob"}) {
                auto* player = new gPlayer_Solitaire;
                player->SetName(name);
                list.Add(player);
            }
            // Bob is not the first entry, and neither name is the default "player". A start that
            // took the first entry or made a default player would therefore show a different name.
            list.SelectByName(L"Bob");
            ASSERT_TRUE(list.Save(GameFolders::UserFolder()));
        }
    }
};

TEST_P(CurrentPlayerTest, FollowsTheSavedListOrTheEdition) {
    const PlayerCase& c = GetParam();
    ASSERT_TRUE(InitGame());
    gPlayer_Solitaire* player = App()->GetPlayer();
    // A row that expects nobody ends here, because the checks below go through the player. The
    // zero count shows that no unselected player was left in the list either.
    if (!c.current) {
        EXPECT_EQ(player, nullptr);
        EXPECT_EQ(App()->GetPlayers()->Count(), 0);
        return;
    }
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetWideName(), c.current);
    EXPECT_EQ(App()->GetPlayers()->GetCurrent(), player);
    // Selecting saves at once.
    KCPlayerList saved;
    // Read back into a fresh list, so the name comes from the disk and not from memory. In the
    // rows with a save the file already named Bob; the default player's row is the one that needs
    // a new write.
    ASSERT_TRUE(saved.Load(GameFolders::UserFolder()));
    EXPECT_EQ(saved.GetCurrent()->GetWideName(), c.current);
}

// The four rows are all the combinations of the two flags. A saved list decides whenever there is
// one, and the edition's flag matters only without it.
INSTANTIATE_TEST_SUITE_P(
    Rules, CurrentPlayerTest,
    ::testing::Values(PlayerCase{"NoSaveMakesTheDefaultPlayer", true, false, L"player"},
                      PlayerCase{"NoSaveAndNoDefaultPlayerSelectsNobody", false, false, nullptr},
                      PlayerCase{"TheSavedCurrentPlayerStays", true, true, L"Bob"},
                      PlayerCase{"TheSavedListWinsOverNoDefaultPlayer", false, true, L"Bob"}),
    table_names::ByPrint());

TEST_F(ControllerInitTest, WithoutTheCursorDescriptionTheInitialisationFails) {
    GameFolders::Remove("data/share/main/other/gCursor.xml");
    gcGame::SetGameplayMaker(&FakeGameplay::Make);
    // The start and Init are called apart, not through InitGame, so a start that fails is not
    // mistaken for the refusal expected from Init.
    ASSERT_TRUE(StartFacade());
    EXPECT_FALSE(game->Init());
    // The steps before it ran; the windows and the level after it did not.
    EXPECT_NE(App()->GetPlayer(), nullptr);
    EXPECT_EQ(App()->GetWindows()->Find("title"), nullptr);
    EXPECT_EQ(game->GetGameplayController(), nullptr);
}

TEST_F(ControllerInitTest, WithoutAWindowFactoryTheInitialisationFails) {
    // The factory is static and outlives the test. It is put back before the assertion on the
    // start, because a failed ASSERT returns at once and would leave later tests without one. Init
    // still refuses with the factory back in place, so what counts is its absence during the
    // start.
    const KCWindowManager::WindowFactory factory = gcApp::GetWindowFactory();
    gcApp::SetWindowFactory(nullptr);
    const bool started = StartFacade();
    gcApp::SetWindowFactory(factory);
    ASSERT_TRUE(started);
    EXPECT_FALSE(game->Init());
    EXPECT_EQ(game->GetGameplayController(), nullptr);
}

TEST_F(ControllerInitTest, WithoutEffectsTheRegistryStaysEmpty) {
    GameFolders::Remove("data/share/fx/fx.xml");
    // Unlike the cursor description, the effects file may be missing: Init still succeeds, and
    // only the lookup of an effect comes back empty.
    ASSERT_TRUE(InitGame());
    EXPECT_FALSE(App()->GetEffects()->Has("pair_font"));
}

TEST_F(ControllerInitTest, WithoutALevelMakerThereIsNoLevelAndTheTitleStillOpens) {
    gcGame::SetGameplayMaker(nullptr);
    ASSERT_TRUE(StartFacade());
    ASSERT_TRUE(game->Init());
    EXPECT_EQ(game->GetGameplayController(), nullptr);
    EXPECT_FALSE(game->OpenLevelFile("Pack01/level_01.xml"));
    EXPECT_FALSE(game->StartLevel(0, "pack_01"));
    // These calls have no result to check. The test passes them by returning from each one with no
    // level behind the game.
    game->PreloadGameplay();
    game->Update();
    game->OnPress(1);
    game->ShowTitle(false);
    EXPECT_NE(App()->GetWindows()->FindOpen("title"), nullptr);
    EXPECT_NE(App()->GetWindows()->FindOpen("window_background"), nullptr);
}

TEST_F(ControllerInitTest, FocusChangesWithoutAGameDoNothing) {
    // No StartFacade here: the calls arrive before any game exists and must answer 0 instead of
    // reaching for one.
    EXPECT_EQ(GameActivate(0), 0);
    EXPECT_EQ(GameDeactivate(0), 0);
}

// The loader thread announces the options when it selects the player; the
// window mode and the cursor change only when the main thread says so.
TEST_F(ControllerInitTest, OptionsAnnouncedOnAnotherThreadWaitForTheMainThread) {
    ASSERT_TRUE(InitGame());
    gPlayer_Solitaire* player = game->CreatePlayer(L"Ann");
    ASSERT_NE(player, nullptr);
    // Each option is set to differ from the present state: the cursor is shown and the application
    // is windowed. A change that came too early would therefore be seen.
    player->SetGameCursor(false);
    player->SetSoundVolume(0.25f);
    App()->SetFullscreen(true);
    KSM::KCApplication* application = KSM::KCApplication::instance();
    ASSERT_FALSE(application->fullscreen);
    ASSERT_TRUE(game->GetCursor()->IsShown());

    // join() ends the thread before the checks, so they do not race with it. Whatever is unchanged
    // after it is waiting in the queue and not merely late.
    std::thread([&] { game->SelectPlayer(player); }).join();
    // The sounds follow at once; the window and the cursor wait.
    EXPECT_FLOAT_EQ(App()->GetSoundBank()->getGroup("sounds")->volume, 0.25f);
    EXPECT_FALSE(application->fullscreen);
    EXPECT_TRUE(game->GetCursor()->IsShown());

    game->ApplyQueuedOptions();
    EXPECT_TRUE(application->fullscreen);
    EXPECT_FALSE(game->GetCursor()->IsShown());
    EXPECT_TRUE(KSM::gPlatformWindow->IsCursorShown());
    // Applied once: nothing is left queued.
    App()->SetFullscreen(false);
    game->ApplyQueuedOptions();
    EXPECT_TRUE(application->fullscreen);
}

}  // namespace

namespace {

using namespace game_test;

TEST_F(ControllerInitTest, TheCardSheetFollowsTheSelectedPlayersFacesAndBack) {
    ASSERT_TRUE(InitGame());
    gPlayer_Solitaire* player = App()->GetPlayer();
    ASSERT_NE(player, nullptr);
    gcCardAtlas* atlas = game->GetCardAtlas();
    ASSERT_NE(player->GetFacesTexture(), nullptr);
    EXPECT_EQ(atlas->GetTexture(), player->GetFacesTexture());
    EXPECT_EQ(atlas->GetCellWidth(), 80.0f);

    player->SetCounter("player_back_id", 5);
    player->SetCounter("player_faces_id", 1);
    // Taken after the counters change but before the player is selected again. The texture differs
    // only afterwards, so it is the selection that exchanges the faces, not the counter.
    KSM::KS_TEXTURE* classic = player->GetFacesTexture();
    game->SelectPlayer(player);
    EXPECT_EQ(atlas->GetBackId(), 5);
    EXPECT_NE(player->GetFacesTexture(), classic);
    EXPECT_EQ(atlas->GetTexture(), player->GetFacesTexture());
}

}  // namespace

namespace {

using namespace game_test;

// An edition with a store and an ad list: the store's products are read;
// the ad list is for the mobile kinds only and is not even looked at here.
class StoreEditionTest : public ControllerFixture {
protected:
    void PrepareResources() override {
        // The entries go into the plist as they stand, so each key needs its value element right
        // behind it. The value holds the folder and the file name with a space between them.
        AddToPairEdition("\t\t<key>inapp</key>\n\t\t<string>data/share/main/other test_store.xml</string>\n"
                         "\t\t<key>ad</key>\n\t\t<string>data/share/main/other no_such_ads.xml</string>\n");
        GameFolders::Write("data/share/main/other/test_store.xml",
                           "<store app_key=\"key\"><product name=\"money_small\" product_id=\"com.example.small\""
                           " type=\"C\"/></store>");
    }
};

TEST_F(StoreEditionTest, ReadsTheProductsAndLeavesTheAdsAlone) {
    ASSERT_TRUE(InitGame());
    EXPECT_TRUE(App()->HasInApp());
    // Looked up by the name attribute from the store file; the product_id attribute is what ends
    // up in productId.
    KSM::KS_IGP_PRODUCT* product = KSM::KC_IGP_MANAGER::Instance().FindByName("money_small");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->productId, "com.example.small");
    EXPECT_TRUE(KSM::KCAdManager::Instance().GetWrappers().empty());
}

}  // namespace
