// A run killed in the middle of a level loses nothing it has shown: a child
// process plays a level to its end and some pairs of the next, telling after
// each step what the player holds; it is killed with SIGKILL right after a
// pair, cards still in the air; a new run then finds all of it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/core/progress.h"
#include "game/play/gameplay.h"
#include "child_run.h"
#include "flow_settings.h"
#include "harness.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

// What the player holds, in one line: every counter, then the progress of
// every pack of both difficulties.
std::string Describe(const gPlayer_Solitaire& player) {
    pugi::xml_document document;
    player.GetProperties()->saveXml(document.append_child("counters"));
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    for (int difficulty = 0; difficulty < 2; ++difficulty)
        for (const gPackProgress& pack : player.GetPackList(difficulty)) {
            out << " pack " << difficulty << ' ' << pack.GetName() << " last " << pack.GetLastLevel();
            for (const gLevelInfo& level : pack.GetLevels()) {
                out << " [" << level.IsOpen();
                for (int32_t value : level.GetValues()) out << ' ' << value;
                out << ']';
            }
        }
    std::string line = out.str();
    for (char& c : line)
        if (c == '\n') c = ' ';
    return line;
}

// The current player of "players.save" as it lies in the user's folder.
std::string DescribeSaved(const std::string& userFolder) {
    KCPlayerList list;
    if (!list.Load(userFolder) || !list.GetCurrent()) return "no player";
    const auto* player = dynamic_cast<const gPlayer_Solitaire*>(list.GetCurrent());
    return player ? Describe(*player) : "no player";
}

// The moves a player sees: a pair of free cards that match, else the stock.
class Hand {
public:
    explicit Hand(KCGameHarness& game) : m_game(game) {}

    // One pair removed (true), or the stock taken when no pair shows.
    bool Pair(bool* paired) {
        gcGameplay* level = m_game.Level();
        if (!level) return false;
        gcCardsBoard& board = level->GetBoard();
        std::vector<gcCard*> free;
        for (gcCard* card : board.GetBoardCards())
            if (!card->IsRemoved() && card->GetDesc().over.empty() && card->ShowsFace()) free.push_back(card);
        for (gcCard* card : board.GetAddDeck().GetSlotTops())
            if (card && !card->IsRemoved()) free.push_back(card);
        for (size_t i = 0; i < free.size(); ++i)
            for (size_t j = i + 1; j < free.size(); ++j)
                if (board.GetDeck().CanPair(free[i], free[j])) {
                    *paired = true;
                    return m_game.ClickCard(free[i]) && m_game.ClickCard(free[j]);
                }
        *paired = false;
        return m_game.ClickStock();
    }

private:
    KCGameHarness& m_game;
};

// The child's part; runs only when the parent starts it.
TEST(KilledRun, DISABLED_ChildPlaysUntilKilled) {
    if (!flow::IsChildRun()) GTEST_SKIP() << "started by KilledRun.NothingShownIsLost";
    KCGameHarness game;
    // Each pair told is one pair clicked.
    if (!flow::BonusesPayCountersOnly("pair")) _exit(13);
    if (!game.Start() || !game.WaitForLoading()) _exit(4);
    gcGame* controller = gcApp::Instance()->GetGame();
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    player->SetPassedTutorial(true);
    controller->SaveAll();
    Hand hand(game);

    // The first level to its end.
    if (!controller->StartLevel(0, "pack_01") || !game.WaitUntil([&] { return game.Level() != nullptr; })) _exit(5);
    for (int move = 0; move < 400 && !game.IsOpen("gameplay_finish"); ++move) {
        if (!game.WaitUntil([&] { return game.IsTableAtRest() || game.IsOpen("gameplay_finish"); })) _exit(6);
        if (game.IsOpen("gameplay_finish") || game.IsOpen("gameplay_score")) continue;
        bool paired = false;
        if (!hand.Pair(&paired)) game.Frames(1);
    }
    if (!game.WaitForShown("gameplay_finish")) _exit(7);
    flow::ReportToParent("level " + Describe(*player));

    // Three pairs of the next, each told once its points are in.
    if (!controller->StartLevel(1, "pack_01") || !game.WaitUntil([&] {
            return game.Level() && !game.IsOpen("gameplay_finish") && game.IsTableAtRest();
        }))
        _exit(8);
    for (int pairs = 0; pairs < 3;) {
        if (!game.WaitForTableAtRest()) _exit(9);
        const size_t before = game.Level()->GetScoreHistory().size();
        bool paired = false;
        if (!hand.Pair(&paired)) _exit(10);
        if (!paired) continue;
        if (game.Level()->GetScoreHistory().size() != before + 1) _exit(11);
        ++pairs;
        // The last pair still flies when the parent kills.
        flow::ReportToParent((pairs == 3 ? "last " : "pair ") + Describe(*player));
    }
    // Played on until killed.
    game.WaitUntil([] { return false; }, 60 * 60 * 10);
    _exit(12);
}

TEST(KilledRun, NothingShownIsLost) {
    flow::KCChildRun child("KilledRun.DISABLED_ChildPlaysUntilKilled");
    ASSERT_TRUE(child.Started());
    // The child's reports, up to its last pair; then it dies at once.
    std::vector<std::string> reports;
    for (std::string line; child.ReadLine(&line);) {
        reports.push_back(line);
        if (line.rfind("last ", 0) == 0) break;
    }
    const int status = child.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended on its own: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " after "
        << reports.size() << " reports";
    ASSERT_EQ(reports.size(), 4u);
    const std::string finished = reports[0].substr(reports[0].find(' ') + 1);
    const std::string last = reports.back().substr(reports.back().find(' ') + 1);
    EXPECT_NE(finished, last) << "the pairs changed what the player holds";

    // What the file holds before anything runs again, and what the new run
    // shows.
    const std::string user = KCFlowFolders::AppData() + "/Kestrel Cards/Pair Patience/";
    EXPECT_EQ(DescribeSaved(user), last);
    KCGameHarness again(true);
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(again.WaitForLoading());
    ASSERT_NE(gcApp::Instance()->GetPlayer(), nullptr);
    EXPECT_EQ(Describe(*gcApp::Instance()->GetPlayer()), last);
    // The finished level's result is in, and the next level open.
    const gPackProgress* pack = gcApp::Instance()->GetPlayer()->GetPackList(0).empty()
                                    ? nullptr
                                    : &gcApp::Instance()->GetPlayer()->GetPackList(0).front();
    ASSERT_NE(pack, nullptr);
    ASSERT_GE(pack->GetLevels().size(), 2u);
    EXPECT_FALSE(pack->GetLevels()[0].GetValues().empty());
    EXPECT_TRUE(pack->GetLevels()[1].IsOpen());
}

}  // namespace
