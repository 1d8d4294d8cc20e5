// Every level of a pack played to its end by the scripted player, in each
// edition and difficulty, through the real game and the pointer; afterwards
// the profiles file holds what the levels earned.
//
// CI plays one pack per edition and difficulty, split into level ranges so
// that the cases run side by side. KSM_SWEEP=all widens it to every level of
// every pack (tools/sweep.sh); KSM_SWEEP_LEVELS=<n> keeps only the first n
// levels of each range (the sanitizer build, where a frame costs more).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/gui/label.h"
#include "engine/gui/pages.h"
#include "engine/gui/window_manager.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/progress.h"
#include "game/play/gameplay.h"
#include "game/play/score_line.h"
#include "game/screens/pack_screens.h"
#include "flow_settings.h"
#include "harness.h"
#include "scripted_player.h"
#include "support/table_names.h"

namespace {


using flow::KCGameHarness;
using flow::KCScriptedPlayer;

struct KSSweepCase {
    std::string edition;
    int difficulty;
    int pack;       // 1-based
    int first;      // 0-based level range, inclusive
    int last;
    std::string Name() const {
        std::ostringstream out;
        out << edition << (difficulty ? "Hard" : "Normal") << "Pack" << pack << "Levels" << first + 1 << "to" << last + 1;
        return out.str();
    }
};

void PrintTo(const KSSweepCase& c, std::ostream* out) { *out << c.Name(); }

constexpr int kPacks = 3;
constexpr int kLevels = 10;
constexpr int kLevelsPerCase = 2;

int ShortenedRange() {
    const char* levels = std::getenv("KSM_SWEEP_LEVELS");
    return levels ? std::max(1, std::atoi(levels)) : kLevels;
}

std::vector<KSSweepCase> Cases() {
    std::vector<KSSweepCase> cases;
    const bool all = std::getenv("KSM_SWEEP") && std::string(std::getenv("KSM_SWEEP")) == "all";
    const int keep = ShortenedRange();
    const char* editions[] = {"pair", "chain", "bowling"};
    for (int e = 0; e < 3; ++e)
        for (int difficulty = 0; difficulty < 2; ++difficulty)
            for (int pack = 1; pack <= kPacks; ++pack) {
                // One pack each in CI: a different one per edition.
                if (!all && pack != e + 1) continue;
                // Two levels a case, so that the cases run side by side.
                for (int first = 0; first < kLevels; first += kLevelsPerCase) {
                    const int last = std::min(first + kLevelsPerCase - 1, first + keep - 1);
                    cases.push_back({editions[e], difficulty, pack, first, last});
                }
            }
    return cases;
}

gcGame* Game() { return gcApp::Instance()->GetGame(); }
gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }

// What one level left behind, as the table showed it at the end.
struct KSLevelRun {
    std::vector<int32_t> balls;
    int32_t result = 2;
    int32_t removedSpecials = 0;
    int32_t specials = 0;
    int32_t earned = 0;
};

class LevelSweepBase : public ::testing::Test {
protected:
    // The game in the edition, its player past the tutorial in the
    // difficulty, the pack open up to the first level of the range.
    void Begin(const std::string& edition, int difficulty, int pack, int first) {
        flow::UseEdition(edition);
        // The cases run side by side, each with its own software rasteriser:
        // a few threads each rather than one per core for every one of them.
        setenv("LP_NUM_THREADS", "2", 0);
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("title"); }));
        gPlayer_Solitaire* player = Player();
        ASSERT_NE(player, nullptr);
        player->SetPassedTutorial(true);
        player->SetDifficulty(difficulty);
        const gcPack* p = gcApp::Instance()->GetPacks()->GetPack(pack - 1);
        ASSERT_NE(p, nullptr);
        packName = p->GetName();
        if (!player->FindPackProgress(packName, difficulty)) player->OpenPack(packName, difficulty);
        gPackProgress* record = player->FindPackProgress(packName, difficulty);
        ASSERT_NE(record, nullptr);
        while (int(record->GetLevels().size()) <= first) player->OpenNextLevel(packName, difficulty);
        this->difficulty = difficulty;
        moneyAtStart = player->GetCounter("player_money");
        ASSERT_TRUE(Game()->StartLevel(first, packName));
    }

    // Plays the level in play to its finish panel and notes what it left.
    void PlayLevel(int level, const flow::KSBallPattern& pattern = flow::KSBallPattern()) {
        ASSERT_TRUE(game.WaitUntil([level] {
            gcGameplay* gameplay = KCScriptedPlayer::Gameplay();
            return gameplay && gameplay->IsLevelLoaded() && gcApp::Instance()->GetPacks()->GetCurrentLevel() == level &&
                   KCScriptedPlayer::TableAtRest();
        })) << "level " << level + 1 << " did not open";
        KCScriptedPlayer player(game);
        const bool finished = player.PlayLevel(pattern);
        ASSERT_TRUE(finished) << "level " << level + 1 << ":\n" << player.GetLog();
        if (std::getenv("KSM_SWEEP_LOG")) std::printf("level %d:\n%s", level + 1, player.GetLog().c_str());
        gcGameplay* gameplay = KCScriptedPlayer::Gameplay();
        gcCardsBoard& board = gameplay->GetBoard();
        KSLevelRun run;
        run.balls = board.GetBalls();
        run.result = board.GetLevelResult();
        run.removedSpecials = board.CountRemovedSpecials();
        run.specials = board.GetSpecialCount();
        run.earned = gameplay->GetStats().getInt("score_earned");
        if (pattern.empty()) {
            EXPECT_EQ(run.removedSpecials, run.specials) << "level " << level + 1 << ":\n" << player.GetLog();
            EXPECT_NE(run.result, 2) << "level " << level + 1;
        } else {
            EXPECT_EQ(run.balls, pattern) << "level " << level + 1 << ":\n" << player.GetLog();
        }
        // The finish panel shows this run's line.
        const std::wstring separator = IsBowlingEdition() ? L" " : L"/";
        auto* line = dynamic_cast<KSM::KC_GUI_WLABEL*>(game.Widget("gameplay_finish", 7));
        ASSERT_NE(line, nullptr);
        EXPECT_NE(line->GetText().find(FormatBowlingLine(run.balls, run.specials, separator)), std::wstring::npos)
            << KSM::WideToUtf8(line->GetText());
        runs.push_back(run);
        totalEarned += run.earned;
        strikes = run.result == 0 ? strikes + 1 : 0;
        maxStrikes = std::max(maxStrikes, strikes);
    }

    // The finish panel's "next" to the next level; after the pack's last its
    // "levels" (its "next" waits there until the pack reaches its target).
    void Next(int level) { ASSERT_TRUE(game.Click("gameplay_finish", level == kLevels - 1 ? 3 : 1)); }

    // "players.save" as a fresh run would read it.
    void CheckSaved(int first, int last) {
        KCPlayerList saved;
        ASSERT_TRUE(saved.Load(gcApp::Instance()->GetUserDataPath()));
        auto* player = dynamic_cast<gPlayer_Solitaire*>(saved.GetCurrent());
        ASSERT_NE(player, nullptr);
        gPlayer_Solitaire* live = Player();
        EXPECT_EQ(player->GetDifficulty(), difficulty);
        for (const char* key :
             {"player_money", "player_joker_amount", "player_joker_counter", "player_shuffle_amount",
              "player_shuffle_counter", "player_undo_amount", "player_strike_counter", "player_strike_counter_max",
              "player_slots_amount"})
            EXPECT_EQ(player->GetCounter(key), live->GetCounter(key)) << key;
        // Every point earned went into the money (bonuses may have added more).
        EXPECT_GE(player->GetCounter("player_money"), moneyAtStart + totalEarned);
        EXPECT_GT(totalEarned, 0);
        EXPECT_GE(player->GetCounter("player_strike_counter_max"), maxStrikes);
        const gPackProgress* record = player->FindPackProgress(packName, difficulty);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetLastLevel(), last);
        for (int level = first; level <= last; ++level) {
            const gLevelInfo* info = record->GetLevel(level);
            ASSERT_NE(info, nullptr) << level;
            EXPECT_TRUE(info->IsOpen()) << level;
            EXPECT_EQ(info->GetValues(), runs[size_t(level - first)].balls) << "level " << level + 1;
        }
        // The level after the range is open to be played.
        if (last + 1 < kLevels) {
            ASSERT_NE(record->GetLevel(last + 1), nullptr);
            EXPECT_TRUE(record->GetLevel(last + 1)->IsOpen());
        }
        // The other difficulty's list is untouched.
        if (const gPackProgress* other = player->FindPackProgress(packName, 1 - difficulty)) {
            EXPECT_EQ(other->GetTotalScore(), 0);
        }
    }

    KCGameHarness game;
    std::string packName;
    int difficulty = 0;
    int moneyAtStart = 0;
    int totalEarned = 0;
    int strikes = 0;
    int maxStrikes = 0;
    std::vector<KSLevelRun> runs;
};

class LevelSweep : public LevelSweepBase, public ::testing::WithParamInterface<KSSweepCase> {};

TEST_P(LevelSweep, EveryLevelIsPlayedToItsEnd) {
    const KSSweepCase& c = GetParam();
    Begin(c.edition, c.difficulty, c.pack, c.first);
    if (HasFatalFailure()) return;
    for (int level = c.first; level <= c.last; ++level) {
        PlayLevel(level);
        if (HasFatalFailure()) return;
        if (level < c.last || level == kLevels - 1) Next(level);
    }
    if (c.last == kLevels - 1) {
        EXPECT_TRUE(game.WaitForShown("levels")) << "the pack's end leads to its levels";
    }
    CheckSaved(c.first, c.last);
}

INSTANTIATE_TEST_SUITE_P(Sweep, LevelSweep, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<KSSweepCase>& info) { return info.param.Name(); });

// ---- a bowling pack played to a pattern ------------------------------------------

struct KSPatternCase {
    const char* name;
    int first;
    std::vector<flow::KSBallPattern> balls;  // one pattern per level from the first
    std::vector<std::wstring> lines;         // the levels screen's score rows
    std::vector<std::wstring> totals;
};

void PrintTo(const KSPatternCase& c, std::ostream* out) { *out << c.name; }

class BowlingPattern : public LevelSweepBase, public ::testing::WithParamInterface<KSPatternCase> {};

// A strike, a spare and an open frame; the ninth frame a strike and the
// tenth three balls (a spare, then a ball that leaves pins: the frame ends
// with its stock, though the new table would allow another try). The levels
// screen shows each frame's balls and the running score with the bonuses of
// strikes and spares.
TEST_P(BowlingPattern, TheLevelsScreenShowsTheFrames) {
    const KSPatternCase& c = GetParam();
    // The pattern is about the frames' scoring: a clearing bonus would turn
    // an aimed spare into a strike on some runs.
    ASSERT_TRUE(flow::BonusesPayCountersOnly("bowling"));
    Begin("bowling", 0, 1, c.first);
    if (HasFatalFailure()) return;
    const int last = c.first + int(c.balls.size()) - 1;
    for (int level = c.first; level <= last; ++level) {
        PlayLevel(level, c.balls[size_t(level - c.first)]);
        if (HasFatalFailure()) return;
        if (level < last) Next(level);
    }
    ASSERT_TRUE(game.Click("gameplay_finish", 3));
    ASSERT_TRUE(game.WaitForShown("levels"));
    CheckSaved(c.first, last);

    auto* levels = dynamic_cast<SG_WINDOW_LEVEL*>(game.Find("levels"));
    ASSERT_NE(levels, nullptr);
    std::map<int32_t, gLevel_Score_Item*> rows;
    for (KSM::KCPagesItem* item : levels->GetScorePages().GetItems())
        if (auto* row = dynamic_cast<gLevel_Score_Item*>(item)) rows[row->GetLevelNumber()] = row;
    auto text = [](gLevel_Score_Item* row, int32_t id) {
        auto* label = row && row->GetGui() ? dynamic_cast<KSM::KC_GUI_WLABEL*>(row->GetGui()->FindById(id)) : nullptr;
        return label ? label->GetText() : std::wstring(L"?");
    };
    for (size_t i = 0; i < c.lines.size(); ++i) {
        gLevel_Score_Item* row = rows[c.first + int32_t(i) + 1];
        ASSERT_NE(row, nullptr) << "row " << c.first + int(i) + 1;
        EXPECT_EQ(text(row, 2), c.lines[i]) << "row " << c.first + int(i) + 1;
        EXPECT_EQ(text(row, 3), c.totals[i]) << "row " << c.first + int(i) + 1;
    }
    ASSERT_TRUE(game.Screenshot(std::string("levels_pattern_") + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, BowlingPattern,
    ::testing::Values(KSPatternCase{"OpeningFrames", 0, {{10}, {6, 4}, {3, 4}}, {L"X", L"6 /", L"3 4"}, {L"20", L"33", L"40"}},
                      KSPatternCase{"LastFrames", 8, {{10}, {7, 3, 5}}, {L"X", L"7 / 5"}, {L"20", L"35"}}),
    table_names::ByPrint());

}  // namespace
