// The road from the title to the levels and back as a player walks it: the
// normal packs played to their last level, the next pack opening on its
// target, hard mode opening and its last-level rule, the pause with its
// confirmations, the score popup and the finish panel's three buttons. The
// levels are tiny ones written into the Resources copy, so the flows do not
// hang on how the sample levels are laid out.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/fx/particle_system.h"
#include "engine/fx/particles.h"
#include "engine/fx/particles_registry.h"
#include "engine/gui/label.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/progress.h"
#include "game/play/score_line.h"
#include "game/screens/level_panels.h"
#include "game/screens/pack_screens.h"
#include "game/screens/title.h"
#include "harness.h"
#include "road_table.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;
namespace road = flow::road;

// Four pairs of specials: eight points a level, all in the first try.
constexpr int kPairs = 4;
constexpr int kLevelPoints = 2 * kPairs;

gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }
gcPacks* Packs() { return gcApp::Instance()->GetPacks(); }

std::wstring LabelText(KCGameHarness& game, const std::string& window, int32_t id) {
    KSM::KCWindow* w = game.Find(window);
    KSM::KC_GUI_WLABEL* label = w ? KSM::FindWLabel(w->GetGuiRoot(), id) : nullptr;
    return label ? label->GetText() : L"<none>";
}

bool Visible(KCGameHarness& game, const std::string& window, int32_t id) {
    KSM::KC_GUI_OBJECT* object = game.Widget(window, id);
    return object && object->IsVisible();
}

bool Enabled(KCGameHarness& game, const std::string& window, int32_t id) {
    KSM::KC_GUI_OBJECT* object = game.Widget(window, id);
    return object && object->IsEnabled();
}

std::vector<KSM::KCPagesItem*> PackTiles(KCGameHarness& game) {
    auto* packs = dynamic_cast<gcWindow_Pack*>(game.Find("packs"));
    if (!packs) return {};
    return {packs->GetPages().GetItems().begin(), packs->GetPages().GetItems().end()};
}

std::vector<KSM::KCPagesItem*> LevelTiles(KCGameHarness& game) {
    auto* levels = dynamic_cast<SG_WINDOW_LEVEL*>(game.Find("levels"));
    gPages_Level* pages = levels ? levels->GetLevelPages() : nullptr;
    if (!pages) return {};
    return {pages->GetItems().begin(), pages->GetItems().end()};
}

std::vector<int> EnabledTiles(const std::vector<KSM::KCPagesItem*>& tiles) {
    std::vector<int> enabled;
    for (KSM::KCPagesItem* tile : tiles)
        if (road::TileEnabled(tile)) enabled.push_back(tile->GetIndex());
    return enabled;
}

// A pack's record in a difficulty, its levels 0 .. count-1 open and worth
// `points` together (spread over the levels before the last two, which are
// left at 0), the given level played last.
void Seed(const std::string& pack, int difficulty, int count, int points, int lastPlayed) {
    gPlayer_Solitaire* player = Player();
    player->OpenPack(pack, difficulty);
    gPackProgress* record = player->FindPackProgress(pack, difficulty);
    while (static_cast<int>(record->GetLevels().size()) < count) player->OpenNextLevel(pack, difficulty);
    const int scored = std::max(1, count - 2);
    for (int i = 0; i < scored && i < count; ++i)
        record->GetLevel(i)->GetValues() = {points / scored + (i < points % scored ? 1 : 0)};
    record->SetLastLevel(lastPlayed);
}

class RoadFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // A player who needs no lessons: the sample tutorial's steps would
        // lock the buttons they do not teach.
        KCFlowFolders::Write("data/share/main/other/tutorial.xml", "<tutorial/>");
        for (const char* folder : {"Pack01", "Pack02", "Pack03"}) {
            const std::string description =
                KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + folder + "/Description.xml");
            const std::regex file("file=\"([^\"]+)\"");
            for (std::sregex_iterator it(description.begin(), description.end(), file), end; it != end; ++it)
                KCFlowFolders::Write(std::string(folder) + "/" + (*it)[1].str(), road::TinyLevel(kPairs));
        }
        Prepare();
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("title") && game.IsShown("title_top"); }));
        ASSERT_NE(Player(), nullptr) << "the sample editions make a first player";
        Player()->SetPassedTutorial(true);
    }

    void TearDown() override {
        if (HasFailure() && game.IsRunning()) {
            std::string open;
            for (KSM::KCWindow* window : game.Windows()->GetOpenWindows())
                open += " " + window->GetName() + (window->IsInTransition() ? "(moving)" : "") +
                        (window->IsModal() ? "(modal)" : "");
            std::string recent;
            const std::vector<std::string> commands = game.GetCommands();
            for (size_t i = commands.size() > 12 ? commands.size() - 12 : 0; i < commands.size(); ++i)
                recent += " " + commands[i];
            std::string reports;
            const std::vector<std::string> all = game.GetReports();
            for (size_t i = all.size() > 16 ? all.size() - 16 : 0; i < all.size(); ++i) reports += " " + all[i];
            ADD_FAILURE() << "open:" << open << "\ncommands:" << recent << "\nreports:" << reports;
        }
        // Whatever the road, the level is left neither paused nor deaf, and
        // no window stands on the stack twice.
        if (gcGameplay* gameplay = road::Gameplay()) {
            EXPECT_EQ(gameplay->GetPauseCount(), 0);
            EXPECT_FALSE(gameplay->GetBoard().IsInputBlocked());
            EXPECT_FALSE(gameplay->GetBoard().GetAddDeck().IsInputBlocked());
        }
        if (game.IsRunning()) {
            std::set<std::string> names;
            for (KSM::KCWindow* window : game.Windows()->GetOpenWindows())
                EXPECT_TRUE(names.insert(window->GetName()).second) << window->GetName() << " is open twice";
        }
    }

    // The Resources copy as this flow wants it, before the start.
    virtual void Prepare() {}

    const gcPack* Pack(int index) { return Packs()->GetPack(index); }

    // The commands the game got since the last call.
    std::vector<std::string> TakeCommands() {
        const std::vector<std::string> all = game.GetCommands();
        std::vector<std::string> out(all.begin() + static_cast<long>(std::min(m_seen, all.size())), all.end());
        m_seen = all.size();
        return out;
    }
    // Without the level's own HUD commands.
    std::vector<std::string> TakeScreenCommands() {
        std::vector<std::string> out;
        for (const std::string& command : TakeCommands())
            if (command.rfind("level_open", 0) != 0) out.push_back(command);
        return out;
    }

    bool ToModeSelect() {
        return road::Click(game, "title", SG_WINDOW_TITLE::kPlay) && game.WaitForShown("mode_select");
    }
    bool ToPacks(int difficultyButton) {
        return ToModeSelect() && road::Click(game, "mode_select", difficultyButton) && game.WaitForShown("packs");
    }
    bool LevelsShown() {
        return game.WaitUntil([this] { return game.IsShown("levels") && !game.IsOpen("window_black_screen"); });
    }
    bool OpenPack(int index) {
        const std::vector<KSM::KCPagesItem*> tiles = PackTiles(game);
        return index < static_cast<int>(tiles.size()) && road::ClickTile(game, tiles[static_cast<size_t>(index)]) &&
               LevelsShown();
    }
    // A level tile clicked, then the level dealt with no window over it.
    bool StartLevel(int index) {
        const std::vector<KSM::KCPagesItem*> tiles = LevelTiles(game);
        return index < static_cast<int>(tiles.size()) && road::ClickTile(game, tiles[static_cast<size_t>(index)]) &&
               InLevel(index);
    }
    bool InLevel(int index) {
        return game.WaitUntil([&] {
            return Packs()->GetCurrentLevel() == index && road::LevelAtRest(game) && !game.IsOpen("levels");
        });
    }
    // The whole tiny level played; the finish panel waits.
    bool FinishLevel() { return road::PlayPairs(game, kPairs) && game.WaitForShown("gameplay_finish"); }

    KCGameHarness game;
    size_t m_seen = 0;
};

// --- the packs to the last, the next pack, hard mode ----------------------------------

TEST_F(RoadFlow, NormalPackToItsLastLevelAndTheNextPackOnItsTarget) {
    const gcPack* first = Pack(0);
    const gcPack* second = Pack(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int n = first->GetLevelCount();
    const int target = first->GetTargetScore();
    ASSERT_GE(n, 3);
    ASSERT_GT(target, 2 * kLevelPoints);
    // Short of the target by more than the last level gives, by less than
    // the last two give.
    Seed("pack_01", gPlayer_Solitaire::kNormal, n, target - kLevelPoints - 4, n - 2);

    ASSERT_TRUE(ToModeSelect());
    EXPECT_EQ(LabelText(game, "mode_select", 4), L"Score: " + std::to_wstring(target - kLevelPoints - 4));
    // The menu finishes sliding away a moment after the mode select has come in.
    ASSERT_TRUE(game.WaitForGone("title"));
    EXPECT_TRUE(game.Screenshot("mode_select.png"));

    // Hard is locked: the popup, and any click on it closes it.
    ASSERT_FALSE(Player()->IsHardModeOpen());
    ASSERT_TRUE(road::Click(game, "mode_select", 3));
    ASSERT_TRUE(game.WaitForShown("mode_select_pack_lock")) << "the press on hard reached the mode select";
    EXPECT_TRUE(game.Screenshot("pack_lock.png"));
    ASSERT_TRUE(road::Click(game, "mode_select_pack_lock", 2));
    ASSERT_TRUE(game.WaitForGone("mode_select_pack_lock"));
    EXPECT_TRUE(game.IsShown("mode_select")) << "the mode stays";

    ASSERT_TRUE(road::Click(game, "mode_select", 2));
    ASSERT_TRUE(game.WaitForShown("packs"));
    EXPECT_TRUE(Visible(game, "packs", 2));
    EXPECT_FALSE(Visible(game, "packs", 3));
    std::vector<KSM::KCPagesItem*> tiles = PackTiles(game);
    ASSERT_GE(tiles.size(), 2u);
    EXPECT_EQ(EnabledTiles(tiles), std::vector<int>{0});
    EXPECT_EQ(static_cast<gcPagesItem_Pack*>(tiles[1])->GetTileText(),
              L"0/" + std::to_wstring(second->GetTargetScore()));
    EXPECT_TRUE(game.Screenshot("packs.png"));
    // A pack without a record stays where it is.
    ASSERT_TRUE(road::ClickTile(game, tiles[1]));
    ASSERT_TRUE(game.Frames(30));
    EXPECT_TRUE(game.IsShown("packs"));
    EXPECT_FALSE(game.IsOpen("window_black_screen"));

    ASSERT_TRUE(OpenPack(0));
    EXPECT_EQ(LabelText(game, "levels", 4), std::to_wstring(target - kLevelPoints - 4));
    EXPECT_TRUE(game.Screenshot("levels_pair.png"));

    // The last level: played through, points still missing.
    ASSERT_TRUE(StartLevel(n - 1));
    ASSERT_TRUE(FinishLevel());
    EXPECT_TRUE(Visible(game, "gameplay_finish", 8));
    EXPECT_EQ(LabelText(game, "gameplay_finish", 8), L"4 more points open the next pack");
    EXPECT_FALSE(Enabled(game, "gameplay_finish", 1)) << "no next level short of the target";
    EXPECT_EQ(Player()->FindPackProgress("pack_02", gPlayer_Solitaire::kNormal), nullptr);
    ASSERT_TRUE(road::Click(game, "gameplay_finish", 3));
    ASSERT_TRUE(LevelsShown());
    EXPECT_EQ(LabelText(game, "levels", 4), std::to_wstring(target - 4));

    // The level before it reaches the target: the next pack opens, and with
    // it hard mode.
    ASSERT_TRUE(StartLevel(n - 2));
    ASSERT_TRUE(FinishLevel());
    EXPECT_FALSE(Visible(game, "gameplay_finish", 8));
    EXPECT_TRUE(Enabled(game, "gameplay_finish", 1));
    EXPECT_NE(Player()->FindPackProgress("pack_02", gPlayer_Solitaire::kNormal), nullptr);
    EXPECT_TRUE(Player()->IsHardModeOpen());
    ASSERT_TRUE(road::Click(game, "gameplay_finish", 1));
    ASSERT_TRUE(InLevel(n - 1));
    ASSERT_TRUE(FinishLevel());
    EXPECT_FALSE(Visible(game, "gameplay_finish", 8)) << "the target is reached";
    ASSERT_TRUE(Enabled(game, "gameplay_finish", 1));
    // Next from the last level leads to the level list.
    ASSERT_TRUE(road::Click(game, "gameplay_finish", 1));
    ASSERT_TRUE(LevelsShown());
    EXPECT_EQ(Packs()->GetCurrentPackIndex(), 0);
    // Back behind the black screen to the packs: the second one open now.
    ASSERT_TRUE(road::Click(game, "levels", 1));
    ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("packs") && !game.IsOpen("window_black_screen"); }));
    EXPECT_TRUE(game.IsOpen("window_background"));
    EXPECT_EQ(EnabledTiles(PackTiles(game)), (std::vector<int>{0, 1}));
}

TEST_F(RoadFlow, TheLastNormalPackThenHardModeAndItsLastLevelRule) {
    // The first pack done; the second seeded one level short of its target.
    const gcPack* first = Pack(0);
    const gcPack* second = Pack(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Seed("pack_01", gPlayer_Solitaire::kNormal, first->GetLevelCount(), first->GetTargetScore(),
         first->GetLevelCount() - 1);
    const int secondCount = second->GetLevelCount();
    Seed("pack_02", gPlayer_Solitaire::kNormal, secondCount, second->GetTargetScore() - kLevelPoints,
         secondCount - 2);
    ASSERT_TRUE(ToPacks(2));
    ASSERT_TRUE(OpenPack(1));
    ASSERT_TRUE(StartLevel(secondCount - 1));
    ASSERT_TRUE(FinishLevel());
    if (const gcPack* third = Pack(2)) {
        EXPECT_NE(Player()->FindPackProgress(third->GetName(), gPlayer_Solitaire::kNormal), nullptr);
    }
    ASSERT_TRUE(road::Click(game, "gameplay_finish", 3));
    ASSERT_TRUE(LevelsShown());
    ASSERT_TRUE(road::Click(game, "levels", 1));
    ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("packs") && !game.IsOpen("window_black_screen"); }));
    EXPECT_EQ(EnabledTiles(PackTiles(game)).size(), PackTiles(game).size()) << "every normal pack open";

    // Back to the title, then hard: its first pack played to level 4 (the
    // fifth tile waits), the second level played before.
    ASSERT_TRUE(road::Click(game, "packs", 1));
    ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("title") && !game.IsOpen("packs"); }));
    Seed("pack_01", gPlayer_Solitaire::kHard, 5, 10, 3);
    ASSERT_TRUE(ToPacks(3));
    EXPECT_EQ(Player()->GetDifficulty(), gPlayer_Solitaire::kHard);
    EXPECT_FALSE(Visible(game, "packs", 2));
    EXPECT_TRUE(Visible(game, "packs", 3));
    EXPECT_TRUE(game.Screenshot("packs_hard.png"));
    ASSERT_TRUE(OpenPack(0));
    EXPECT_EQ(EnabledTiles(LevelTiles(game)), (std::vector<int>{0, 4}));
    // A tile out of turn does nothing.
    ASSERT_TRUE(road::ClickTile(game, LevelTiles(game)[1]));
    ASSERT_TRUE(game.Frames(30));
    EXPECT_TRUE(game.IsShown("levels"));
    EXPECT_FALSE(game.IsOpen("levels_confirm_from_begin"));
    // The first tile asks to start over; no keeps the progress, yes resets it.
    ASSERT_TRUE(road::ClickTile(game, LevelTiles(game)[0]));
    ASSERT_TRUE(road::Click(game, "levels_confirm_from_begin", 4));
    ASSERT_TRUE(game.WaitForGone("levels_confirm_from_begin"));
    ASSERT_TRUE(game.Frames(30));
    EXPECT_TRUE(game.IsShown("levels"));
    EXPECT_EQ(Player()->FindPackProgress("pack_01", gPlayer_Solitaire::kHard)->GetLevels().size(), 5u);
    ASSERT_TRUE(road::ClickTile(game, LevelTiles(game)[0]));
    ASSERT_TRUE(road::Click(game, "levels_confirm_from_begin", 3));
    ASSERT_TRUE(InLevel(0));
    EXPECT_EQ(Player()->FindPackProgress("pack_01", gPlayer_Solitaire::kHard)->GetLevels().size(), 1u);
    EXPECT_NE(road::Gameplay()->GetHUD().FindOpen("HUD_BASE"), nullptr) << "the level's HUD is up";
}

// --- the pause, the score popup, the finish panel --------------------------------

TEST_F(RoadFlow, PauseConfirmationsScorePopupAndTheFinishPanelsButtons) {
    const int adsAtStart = gcApp::Instance()->GetGame()->GetAdRequestCount();
    ASSERT_TRUE(ToPacks(2));
    ASSERT_TRUE(OpenPack(0));
    ASSERT_TRUE(StartLevel(0));
    TakeCommands();

    // Restart asked: no keeps the pause, yes restarts once the pause has gone.
    ASSERT_TRUE(road::ClickHud(game, "HUD_BASE", 1));
    ASSERT_TRUE(game.WaitForShown("gameplay_pause"));
    EXPECT_EQ(TakeScreenCommands(), std::vector<std::string>{"level_pause"});
    ASSERT_TRUE(road::Click(game, "gameplay_pause", 2));
    ASSERT_TRUE(game.WaitForShown("gameplay_restart_confirm"));
    EXPECT_TRUE(game.Screenshot("pause_confirm.png"));
    ASSERT_TRUE(road::Click(game, "gameplay_restart_confirm", 4));
    ASSERT_TRUE(game.WaitForGone("gameplay_restart_confirm"));
    ASSERT_TRUE(game.Frames(20));
    EXPECT_TRUE(game.IsShown("gameplay_pause"));
    EXPECT_TRUE(TakeScreenCommands().empty());
    ASSERT_TRUE(road::Click(game, "gameplay_pause", 2));
    ASSERT_TRUE(road::Click(game, "gameplay_restart_confirm", 3));
    ASSERT_TRUE(game.WaitForGone("gameplay_pause"));
    EXPECT_EQ(TakeScreenCommands(), std::vector<std::string>{"level_restart"});
    ASSERT_TRUE(InLevel(0));
    EXPECT_EQ(road::Gameplay()->GetPauseCount(), 0);

    // A pair, then the pause resumed: the level goes on where it was.
    ASSERT_TRUE(road::PlayOnePair(game));
    ASSERT_TRUE(road::ClickHud(game, "HUD_BASE", 1));
    ASSERT_TRUE(road::Click(game, "gameplay_pause", 1));
    ASSERT_TRUE(game.WaitForGone("gameplay_pause"));
    EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"level_pause", "level_resume"}));
    ASSERT_TRUE(InLevel(0));
    EXPECT_EQ(road::FreeCards().size(), static_cast<size_t>(2 * kPairs - 2));

    // To the levels, with an ad asked for (the edition is not "free").
    ASSERT_TRUE(road::ClickHud(game, "HUD_BASE", 1));
    ASSERT_TRUE(road::Click(game, "gameplay_pause", 4));
    ASSERT_TRUE(road::Click(game, "gameplay_levels_confirm", 3));
    ASSERT_TRUE(LevelsShown());
    EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"level_pause", "level_close_levels"}));
    EXPECT_EQ(gcApp::Instance()->GetGame()->GetAdRequestCount(), adsAtStart + 1);

    // To the title.
    ASSERT_TRUE(StartLevel(0));
    ASSERT_TRUE(road::ClickHud(game, "HUD_BASE", 1));
    ASSERT_TRUE(road::Click(game, "gameplay_pause", 5));
    ASSERT_TRUE(road::Click(game, "gameplay_menu_confirm", 3));
    ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("title") && game.IsShown("title_top"); }));
    EXPECT_EQ(gcApp::Instance()->GetGame()->GetAdRequestCount(), adsAtStart + 2);

    // The level played through: the score popup, then the finish panel.
    ASSERT_TRUE(ToPacks(2));
    ASSERT_TRUE(OpenPack(0));
    ASSERT_TRUE(StartLevel(0));
    TakeCommands();
    ASSERT_TRUE(road::PlayPairs(game, kPairs));
    ASSERT_TRUE(game.WaitUntil([this] { return game.IsOpen("gameplay_score"); }));
    auto* popup = dynamic_cast<SG_WINDOW_LEVEL_SCORE*>(game.Find("gameplay_score"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(LabelText(game, "gameplay_score", 1), L"Strike!");
    EXPECT_EQ(popup->GetSoundName(), popup->GetWords().Get("sound_strike"));
    EXPECT_FALSE(popup->GetSoundName().empty());
    EXPECT_TRUE(road::Gameplay()->GetBoard().IsInputBlocked()) << "the popup blocks the table";
    KSM::KCParticles* sparks = gcApp::Instance()->GetEffects()->Get(popup->GetWords().Get("particles"));
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->GetTransform()->parent, popup->GetTransform()) << "the sparks move with the popup";
    ASSERT_TRUE(game.Frames(20));
    EXPECT_GT(sparks->GetSystem()->GetLiveCount(), 0) << "the sparks fly";
    EXPECT_TRUE(game.Screenshot("score_popup.png"));
    ASSERT_TRUE(game.WaitForShown("gameplay_finish"));
    EXPECT_EQ(TakeScreenCommands(),
              (std::vector<std::string>{"level_block_input", "level_unblock_input", "level_block_input"}));
    const std::wstring line = FormatBowlingLine(road::Gameplay()->GetBoard().GetBalls(),
                                                road::Gameplay()->GetBoard().GetSpecialCount(), L"/");
    EXPECT_EQ(LabelText(game, "gameplay_finish", 4), L"Strike!");
    EXPECT_EQ(LabelText(game, "gameplay_finish", 5), L"Level 1");
    EXPECT_EQ(LabelText(game, "gameplay_finish", 6), L"Best: " + line);
    EXPECT_EQ(LabelText(game, "gameplay_finish", 7), L"This game: " + line);
    EXPECT_FALSE(Visible(game, "gameplay_finish", 8)) << "not the last level";
    EXPECT_TRUE(game.Screenshot("finish_panel.png"));

    // Restart: the same level again, the panel unloaded.
    ASSERT_TRUE(road::Click(game, "gameplay_finish", 2));
    ASSERT_TRUE(game.WaitForGone("gameplay_finish"));
    EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"level_unblock_input", "level_restart"}));
    EXPECT_FALSE(game.Find("gameplay_finish")->IsLoaded());
    ASSERT_TRUE(InLevel(0));
    EXPECT_EQ(road::FreeCards().size(), static_cast<size_t>(2 * kPairs));

    // Back to the level list.
    ASSERT_TRUE(FinishLevel());
    TakeCommands();
    ASSERT_TRUE(road::Click(game, "gameplay_finish", 3));
    ASSERT_TRUE(LevelsShown());
    EXPECT_EQ(TakeScreenCommands(),
              (std::vector<std::string>{"level_unblock_input", "level_resume", "level_close_levels"}));
    EXPECT_EQ(gcApp::Instance()->GetGame()->GetAdRequestCount(), adsAtStart + 2) << "no ad from the finish panel";

    // Next: the second level.
    ASSERT_TRUE(StartLevel(0));
    ASSERT_TRUE(FinishLevel());
    TakeCommands();
    ASSERT_TRUE(road::Click(game, "gameplay_finish", 1));
    ASSERT_TRUE(InLevel(1));
    EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"level_unblock_input", "level_next_level"}));
    EXPECT_FALSE(game.Find("gameplay_finish")->IsLoaded());
}

// --- the bowling edition's score rows ----------------------------------------------

class BowlingRoadFlow : public RoadFlow {
protected:
    void Prepare() override {
        const std::string settings = KCFlowFolders::Read(KCFlowFolders::Resources() + "/game.plist");
        KCFlowFolders::Write("game.plist", std::regex_replace(settings, std::regex("<string>pair</string>"),
                                                              "<string>bowling</string>"));
    }
};

TEST_F(BowlingRoadFlow, TheLevelsShowEachFrameWithItsRunningTotal) {
    // A spare, a strike, an open frame, and a fourth frame still to play.
    Seed("pack_01", gPlayer_Solitaire::kNormal, 4, 0, 2);
    gPackProgress* record = Player()->FindPackProgress("pack_01", gPlayer_Solitaire::kNormal);
    record->GetLevel(0)->GetValues() = {7, 3};
    record->GetLevel(1)->GetValues() = {10};
    record->GetLevel(2)->GetValues() = {4, 2};
    ASSERT_TRUE(ToPacks(2));
    ASSERT_TRUE(OpenPack(0));
    auto* levels = dynamic_cast<SG_WINDOW_LEVEL*>(game.Find("levels"));
    ASSERT_NE(levels, nullptr);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        KSM::KCPagesItem* item = levels->GetScorePages().ItemAt(static_cast<size_t>(row));
        ASSERT_NE(item, nullptr);
        KSM::KC_GUI_WLABEL* line = KSM::FindWLabel(item->GetGui(), 2);
        KSM::KC_GUI_WLABEL* total = KSM::FindWLabel(item->GetGui(), 3);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(total, nullptr);
        for (size_t i = 1; i + 1 < line->GetText().size(); i += 2)
            EXPECT_NE(line->GetText()[i], L'/') << "a slash at an odd place shows as a blank";
        EXPECT_EQ(total->GetText(), row < 3 ? std::to_wstring(record->GetScore(row)) : L"0");
    }
    EXPECT_EQ(LabelText(game, "levels", 4), std::to_wstring(record->GetTotalScore()));
    EXPECT_TRUE(game.Screenshot("levels_bowling.png"));
}

}  // namespace
