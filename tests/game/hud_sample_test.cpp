// Each edition's HUD as the sample data gives it: every window of its
// "gameplay_windows" loads as its class, names only what exists, and draws
// over a dealt sample level in English and Russian (screenshots in the
// build's "test_shots" folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/gui/button.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/progress_bar.h"
#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "game/core/card_atlas.h"
#include "game/play/card.h"
#include "game/play/cards_board.h"
#include "game/play/hud_base.h"
#include "game/play/hud_progress.h"
#include "hud_fixture.h"
#include "support/table_names.h"

namespace {

using hud_test::HudFixture;

// Runs the sample HUD of an edition through two tests: one checks the classes, widgets and names
// of its windows, the other plays a few moves over a dealt level and saves screenshots. A case
// gives the edition and language that go into game.plist, the kinds of window expected and the
// level to deal. LoadSampleHud loads the windows the edition lists, and OpenLevel fills the
// statistics, announces the player's counters and opens the windows. Counters a test wants to see
// at the opening must therefore be set before OpenLevel.
struct EditionCase {
    const char* edition;
    const char* lang;
    std::vector<std::string> windows;  // the HUD's windows in load order
    const char* level;                 // a sample level dealt under the HUD
    friend void PrintTo(const EditionCase& c, std::ostream* os) { *os << c.edition << "_" << c.lang; }
};

class HudSampleTest : public HudFixture, public ::testing::WithParamInterface<EditionCase> {
protected:
    // The edition and language reach the game through game.plist, so the same test bodies serve
    // all the cases.
    void PrepareResources() override {
        game_test::GameFolders::Write(
            "game.plist", std::string("<plist version=\"1.0\"><dict><key>edition</key><string>") +
                              GetParam().edition + "</string><key>lang</key><string>" + GetParam().lang +
                              "</string></dict></plist>");
    }

    void LoadSampleHud() {
        const std::string list = App()->GetEdition()->getString("gameplay_windows");
        ASSERT_FALSE(list.empty());
        ASSERT_TRUE(layer->LoadScenes(list));
    }

    // The statistics and counters as a level announces them when it opens.
    void OpenLevel(int levelNumber) {
        // The frame's name is a text in the case's language with the level number formatted into
        // it. It is turned into UTF-8 because the statistics take narrow strings.
        std::wstring name;
        KSM::FormatWString(name, App()->GetStrings()->GetTextW("hud_frame_name"), levelNumber);
        stats.setString("name_level", KSM::WideToUtf8(name).c_str());
        // Takes the money as it stands now, so a test that wants a certain starting sum sets the
        // counter first.
        stats.setInt("score_start", player->GetCounter("player_money"));
        stats.setInt("score_earned", 0);
        stats.setInt("actions", 0);
        stats.setFloat("multipler_percent", 0.0f);
        stats.setInt("multipler_value", 1);
        // These counters may have been set before the windows opened. Sending each one with the
        // player's own properties gives the HUD the values it starts from, such as 240 for the
        // money.
        for (const char* key : {"player_joker_amount", "player_shuffle_amount", "player_slots_amount", "player_money",
                                "player_undo_amount"})
            SendGameEvent<GameEvent::VariableChanged>(Bus(), key, static_cast<const KSM::gPlist*>(player->GetProperties()));
        layer->PrepareAll();
        layer->OpenAll();
        SendGameEvent<GameEvent::LevelStarted>(Bus());
        Bus()->Flush();
    }
};

// The order of the casts decides the answer. A multiplier also passes as a counter, and the other
// kinds pass as gcHUD_Base, so the more derived class has to be asked first.
std::string Kind(KSM::KCWindow* window) {
    if (dynamic_cast<gcHUD_Multipler*>(window)) return "multiplier";
    if (dynamic_cast<gcHUD_Counter*>(window)) return "counter";
    if (dynamic_cast<gcHUD_LevelProgress*>(window)) return "progress";
    if (dynamic_cast<gcHUD_LevelProgress_Bowling*>(window)) return "bowling";
    if (dynamic_cast<gcHUD_LevelProgress_Bonus*>(window)) return "bonus";
    if (dynamic_cast<gcHUD_Base*>(window)) return "base";
    return "other";
}

// A dynamic_cast of a null pointer gives null, so a missing widget and one of another class both
// answer false.
template <typename T>
bool Has(KSM::KCWindow* window, int id) {
    return dynamic_cast<T*>(window->GetGuiRoot()->FindById(id)) != nullptr;
}

// Collects the kinds in load order, so the comparison after the loop checks the class of each
// window, their number and their order together.
TEST_P(HudSampleTest, EveryWindowLoadsAsItsClassAndNamesWhatExists) {
    LoadSampleHud();
    std::vector<std::string> kinds;
    for (KSM::KCWindow* window : layer->GetWindows()) {
        kinds.push_back(Kind(window));
        // The tutorial unlocks HUD windows by this prefix.
        EXPECT_EQ(window->GetName().compare(0, 4, "HUD_"), 0) << window->GetName();
        auto* base = dynamic_cast<gcHUD_Base*>(window);
        ASSERT_NE(base, nullptr);
        for (const gcHUD_Base::Element& element : base->GetElements()) {
            KSM::KC_GUI_OBJECT* widget = window->GetGuiRoot()->FindById(element.id);
            // An element's settings act on the widget with the same id. A "link" needs a label to
            // write its text into, and an "action" needs a button to be pressed.
            ASSERT_NE(widget, nullptr) << window->GetName() << " element " << element.id;
            if (element.settings.Has("link")) {
                EXPECT_TRUE(Has<KSM::KC_GUI_WLABEL>(window, element.id)) << window->GetName() << " " << element.id;
            }
            if (element.settings.Has("action")) {
                EXPECT_TRUE(Has<KSM::KC_GUI_BUTTON5>(window, element.id)) << window->GetName() << " " << element.id;
            }
        }
        const std::string kind = kinds.back();
        if (kind == "counter" || kind == "multiplier") {
            // The two sides must differ. For a counter the right side is true, so the label must
            // not be null; for a multiplier it is false, so the label must be null.
            EXPECT_NE(static_cast<gcHUD_Counter*>(window)->GetLabel() == nullptr, kind == "counter") << kind;
        }
        // The multiplier needs image 1 alone, while progress and bowling need image 2 as well.
        if (kind == "multiplier" || kind == "progress" || kind == "bowling") {
            EXPECT_TRUE(Has<KSM::KC_GUI_IMAGE>(window, 1)) << kind;
        }
        if (kind == "progress" || kind == "bowling") {
            EXPECT_TRUE(Has<KSM::KC_GUI_IMAGE>(window, 2)) << kind;
        }
        if (kind == "bonus") {
            EXPECT_TRUE(Has<KSM::KC_GUI_WLABEL>(window, 0));
            EXPECT_TRUE(Has<KSM::KC_GUI_WLABEL>(window, 1));
            EXPECT_TRUE(Has<KSM::KC_GUI_PROGRESS_BAR>(window, 2));
            EXPECT_TRUE(Has<KSM::KC_GUI_IMAGE>(window, 3));
        }
    }
    EXPECT_EQ(kinds, GetParam().windows);

    // The top bar's commands, the store link's price and the boosters' rules.
    auto* bar = dynamic_cast<gcHUD_Base*>(layer->Find("HUD_BASE"));
    ASSERT_NE(bar, nullptr);
    std::set<std::string> actions, links;
    // The sets merge repeated names, so count below is 0 or 1. The checks ask for the names listed
    // and let further ones pass.
    for (const gcHUD_Base::Element& element : bar->GetElements()) {
        if (element.settings.Has("action"))
            actions.insert(element.settings.Get("action").GetString());
        if (element.settings.Has("link"))
            links.insert(element.settings.Get("link").GetString());
    }
    for (const char* action : {"level_open gameplay_pause", "level_undo", "level_use_joker", "level_use_shuffle",
                               "level_take_from_add_deck", "level_open shop", "buy_force player_joker_amount",
                               "buy_force player_shuffle_amount"})
        EXPECT_EQ(actions.count(action), 1u) << action;
    for (const char* link : {"score_earned", "player_money", "name_level", "store.player_joker_amount.price"})
        EXPECT_EQ(links.count(link), 1u) << link;
}

// Plays a short piece of a level, checks the top bar and then draws the table with the HUD over
// it. The counters are set ahead of OpenLevel, which announces them to the windows.
TEST_P(HudSampleTest, TheHudOverADealtLevel) {
    LoadSampleHud();
    player->SetCounter("player_money", 240);
    player->SetCounter("player_joker_amount", 0);

    // A sample level laid out and dealt, as the table draws it.
    KSM::KS_TEXTURE* faces = KSM::gResourceRepository->GetTexture("data/share/image/cards faces_0.png");
    gcCardAtlas atlas;
    atlas.SetTexture(faces);
    auto board = std::make_unique<gcCardsBoard>(&atlas);
    board->LoadResources();
    const std::string level = GetParam().level;
    // A resource name is a group, a space and a file. For "Pack01 level_01.xml" the part before
    // the space, "Pack01", is loaded first so that GetXml can find the file in it.
    KSM::gResourceRepository->Load(level.substr(0, level.find(' ')));
    pugi::xml_document* document = KSM::gResourceRepository->GetXml(level);
    ASSERT_NE(document, nullptr) << level;
    pugi::xml_document levelXml;
    // Copies the document before the repository's own is released, so the level can still be read
    // from levelXml afterwards.
    levelXml.reset(*document);
    KSM::gResourceRepository->Release(level);
    OpenLevel(3);
    ASSERT_TRUE(board->StartLevel(levelXml.child("level")));
    // One frame sets the frame time, updates the board and then the HUD, and flushes the bus last,
    // so events queued by either are delivered before the next frame.
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            KSM::gFrameTime = hud_test::kFrame;
            board->Update();
            layer->Update();
            Bus()->Flush();
        }
    };
    play(240);
    board->GetAddDeck().TakeFromAddDeck();
    play(60);

    // A few moves: two specials found, points earned, the multiplier half way.
    gcCard special(nullptr, nullptr), plain(nullptr, nullptr);
    gcCardDesc desc;
    desc.special = true;
    special.SetDesc(desc);
    // The three pairs hold two special cards between them. Where the edition has a bonus bar they
    // are also worth three points.
    SendGameEvent<GameEvent::PairRemoved>(Bus(), &special, &plain);
    SendGameEvent<GameEvent::PairRemoved>(Bus(), &plain, &plain);
    SendGameEvent<GameEvent::PairRemoved>(Bus(), &special, &plain);
    // Two changes in a row: the label has to end at the later value, 70.
    stats.setInt("score_earned", 20);
    stats.setInt("score_earned", 70);
    stats.setInt("multipler_value", 2);
    stats.setFloat("multipler_percent", 0.5f);
    play(12);

    // The top bar's labels hold their texts, the boosters follow the counters.
    auto* bar = layer->Find("HUD_BASE");
    ASSERT_NE(bar, nullptr);
    auto text = [&](int id) {
        auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(bar->GetGuiRoot()->FindById(id));
        return label ? KSM::WideToUtf8(label->GetText()) : std::string("<none>");
    };
    EXPECT_EQ(text(11), "70");
    EXPECT_EQ(text(12), "240");
    EXPECT_EQ(text(16), "150");
    EXPECT_NE(text(10).find('3'), std::string::npos) << text(10);
    EXPECT_TRUE(bar->GetGuiRoot()->FindById(4)->IsVisible()) << "no joker left: the buy button shows";
    EXPECT_FALSE(bar->GetGuiRoot()->FindById(6)->IsVisible()) << "a shuffle left: no buy button";
    EXPECT_FALSE(bar->GetGuiRoot()->FindById(3)->IsEnabled());

    KSM::G_SPRITE felt("data/share/image/table table_bg.png");
    felt.Reload();
    felt.GetTransform()->SetPosition(512.0f, 384.0f, 0.0f);
    ASSERT_TRUE(felt.HasRealTexture());
    // The folder comes from KSM_BINARY_DIR, so the test has to run with that variable set.
    const std::string shots = std::string(std::getenv("KSM_BINARY_DIR")) + "/test_shots/";
    std::filesystem::create_directories(shots);
    // Edition and language are both in the name, as in "hud_pair_ru", so the cases do not
    // overwrite each other's pictures.
    const std::string stem = shots + "hud_" + GetParam().edition + "_" + GetParam().lang;
    // Draws from the bottom up: table, cards, HUD. The screenshot is taken before EndFrame, while
    // the frame is still open.
    auto shoot = [&](const std::string& file) {
        ASSERT_EQ(KSM::gRender->BeginFrame(), 1);
        felt.DrawWorld();
        board->Render();
        layer->DrawAll();
        EXPECT_TRUE(KSM::gRender->SaveScreenshot(file));
        KSM::gRender->EndFrame();
    };
    shoot(stem + ".png");
    // A full bonus bar shows its gift instead of the points.
    if (auto* bonus = dynamic_cast<gcHUD_LevelProgress_Bonus*>(layer->Find("HUD_BONUS"))) {
        // Adds points until the bar reports itself full, since the maximum comes from the sample
        // data. The 40 frames after it give the bar time to move before the second picture.
        while (!bonus->IsFull())
            SendGameEvent<GameEvent::PairRemoved>(Bus(), &plain, &plain);
        play(40);
        shoot(stem + "_full.png");
    }
    felt.Release();
    // The board draws with the atlas, which holds the faces texture, so the board goes before the
    // texture is given back.
    board.reset();
    KSM::gResourceRepository->ReleaseTexture(faces);
}

// The expected lists differ by edition: "pair" alone has the bonus window, and "bowling" has its
// own kind in place of "progress".
INSTANTIATE_TEST_SUITE_P(
    Editions, HudSampleTest,
    ::testing::Values(
        EditionCase{"pair", "en", {"base", "multiplier", "counter", "progress", "bonus"}, "Pack01 level_01.xml"},
        EditionCase{"chain", "en", {"base", "multiplier", "counter", "progress"}, "Pack02 level_02.xml"},
        EditionCase{"bowling", "en", {"base", "multiplier", "counter", "bowling"}, "Pack03 level_04.xml"},
        EditionCase{"pair", "ru", {"base", "multiplier", "counter", "progress", "bonus"}, "Pack01 level_01.xml"},
        EditionCase{"bowling", "ru", {"base", "multiplier", "counter", "bowling"}, "Pack03 level_04.xml"}),
    table_names::ByPrint());

}  // namespace
