// Shared by the figure programs that run the real game through the flow
// harness (tests/flow/harness.h): a loop driver that runs a hook on the game's
// thread after every presented frame, the edition chosen before the start,
// a simple player for the level in play, and the tour of every screen.
#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "flow/harness.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/play/card.h"
#include "game/play/cards_board.h"
#include "game/play/deck.h"
#include "game/play/gameplay.h"
#include "game/screens/help_window.h"
#include "game/screens/options_window.h"
#include "game/screens/shop_window.h"
#include "game/screens/title.h"
#include "game/screens/trophy_window.h"
#include "game/table_flight.h"
#include "support/driver_relay.h"

namespace figures {

// Points of the sample layouts (the windows rest in the middle); the options'
// buttons are clicked there, their ids being shared with the card choices.
constexpr int kMidX = 512, kMidY = 384;

// The game loop's driver with a hook after each frame's present, on the
// game's thread (where the GL context is current). Set it as the
// application's driver before the harness starts the game: the harness then
// wraps this one.
class KCFrameHook final : public KCDriverRelay {
public:
    explicit KCFrameHook(KSM::KIAppDriver* inner) : KCDriverRelay(inner) {}
    std::function<void()> afterPresent;

    void EndFrame() override {
        m_inner->EndFrame();
        if (afterPresent) afterPresent();
    }
};

// The edition the next start reads from Resources/game.plist.
inline void ChooseEdition(const std::string& edition) {
    const std::string path = flow::KCFlowFolders::Resources() + "/game.plist";
    const std::string settings = flow::KCFlowFolders::Read(path);
    flow::KCFlowFolders::Write("game.plist",
                               std::regex_replace(settings, std::regex("<key>edition</key>\\s*<string>[^<]*</string>"),
                                                  "<key>edition</key><string>" + edition + "</string>"));
}

inline gcGameplay* Gameplay() {
    gcGame* game = gcApp::Instance()->GetGame();
    return game ? dynamic_cast<gcGameplay*>(game->GetGameplayController()) : nullptr;
}

using table_pointer::AnythingFlies;

// A level is loaded, its cards have landed and the HUD has come in.
inline bool LevelAtRest() {
    gcGameplay* gameplay = Gameplay();
    return gameplay && gameplay->IsLevelLoaded() && !AnythingFlies(gameplay->GetBoard()) &&
           !gameplay->GetBoard().IsAnimating();
}

// One move as a player makes it, by pointer: the first pair or chain step
// it sees, else a card from the stock. False when the level is not at rest.
inline bool PlayOneMove(flow::KCGameHarness& game) {
    if (!game.WaitUntil(LevelAtRest, 60 * 20)) return false;
    gcCardsBoard& board = Gameplay()->GetBoard();
    gcDeck& deck = board.GetDeck();
    std::vector<gcCard*> cards;
    for (gcCard* card : board.GetBoardCards())
        if (card->IsFaceUp() && !card->IsRemoved()) cards.push_back(card);
    for (gcCard* top : board.GetAddDeck().GetSlotTops()) cards.push_back(top);
    if (deck.GetMode() == 1) {
        for (gcCard* card : cards)
            if (card != deck.GetCurrentCard() && deck.CanChain(deck.GetCurrentCard(), card)) return game.ClickCard(card);
    } else {
        for (size_t i = 0; i < cards.size(); ++i)
            for (size_t j = i + 1; j < cards.size(); ++j)
                if (deck.CanPair(cards[i], cards[j])) return game.ClickCard(cards[i]) && game.ClickCard(cards[j]);
    }
    return game.ClickStock();
}


// The game from its start to its exit through every screen a player reaches
// from the title without a store: options with help and credits, help,
// players, the shop and the money shop, the trophy album, then the road to the first level of the first pack, which is
// played (to its finish panel, or for `maxMoves` moves and left through the
// pause), back to the title, and the exit. The step that failed goes to
// `failed`, with the open windows and the last reports.
inline bool Tour(flow::KCGameHarness& game, int maxMoves, std::string* failed) {
    const auto step = [&](const char* name, bool ok) {
        if (ok) return true;
        *failed = std::string(name) + " (open:";
        if (KSM::KCWindowManager* windows = game.Windows())
            for (KSM::KCWindow* window : windows->GetOpenWindows()) *failed += " " + window->GetName();
        *failed += "; last reports:";
        const std::vector<std::string> reports = game.GetReports();
        for (size_t i = reports.size() > 6 ? reports.size() - 6 : 0; i < reports.size(); ++i) *failed += " " + reports[i];
        *failed += ")";
        return false;
    };
    // A click on the shown window, tried again while it brings no change (a
    // window that has just come in may not take presses yet); done once
    // `done` holds (or the window has gone on without it).
    const auto press = [&](const KSM::KS_POINT& at, const char* window, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!game.WaitForShown(window) || !game.ClickAt(at)) return false;
            if (game.WaitUntil([&] { return done() || !game.IsShown(window); }, 90))
                return game.WaitUntil(done, 60 * 10);
        }
        return false;
    };
    const auto pressId = [&](const char* window, int32_t id, const std::function<bool()>& done) {
        KSM::KS_POINT at;
        return game.WaitForShown(window) && game.WidgetCentre(window, id, &at) && press(at, window, done);
    };
    const auto shown = [&](const char* window) { return [&game, window] { return game.IsShown(window); }; };
    const auto gone = [&](const char* window) { return [&game, window] { return !game.IsOpen(window); }; };
    const auto title = [&] { return game.WaitForShown("title") && game.WaitForShown("title_top"); };
    const KSM::KS_POINT optionsHelp(kMidX + 100, kMidY + 238), optionsCredits(kMidX + 300, kMidY + 238),
        optionsCancel(kMidX - 100, kMidY + 238);

    if (!step("start", game.Start()) || !step("loading", game.WaitForLoading()) || !step("title", title()) ||
        !step("options", pressId("title", SG_WINDOW_TITLE::kOptions, shown("options"))) ||
        !step("help from the options", press(optionsHelp, "options", shown("help")) &&
                                           pressId("help", SG_WINDOW_HELP::kNext, [] { return true; }) &&
                                           game.Frames(30) && pressId("help", SG_WINDOW_HELP::kClose, gone("help"))) ||
        !step("credits", press(optionsCredits, "options", shown("credits")) &&
                             pressId("credits", SG_WINDOW_CREDITS::kClose, gone("credits"))) ||
        !step("options closed", press(optionsCancel, "options", gone("options")) && title()) ||
        !step("help", pressId("title", SG_WINDOW_TITLE::kHelp, shown("help")) &&
                          pressId("help", SG_WINDOW_HELP::kClose, gone("help"))) ||
        !step("players", pressId("title", SG_WINDOW_TITLE::kPlayers, shown("player_list")) &&
                             pressId("player_list", 8, gone("player_list")) && title()))
        return false;
    // The shop, its next page and the money shop from it, back to the title;
    // then the trophy album, paged to its end and closed.
    const auto albumPage = [] {
        KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows();
        auto* album = windows ? dynamic_cast<gcWindow_Trophy*>(windows->FindOpen("trophy")) : nullptr;
        return album ? int(album->GetPages().GetCurrentPage()) : -1;
    };
    const auto albumPages = [] {
        KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows();
        auto* album = windows ? dynamic_cast<gcWindow_Trophy*>(windows->FindOpen("trophy")) : nullptr;
        return album ? int(album->GetPages().GetPageCount()) : 0;
    };
    const auto pageThroughAlbum = [&] {
        for (int page = albumPage(); page >= 0 && page + 1 < albumPages(); page = albumPage())
            if (!pressId("trophy", gcWindow_Trophy::kNext, [&, page] { return albumPage() > page; }) || !game.Frames(30))
                return false;
        return albumPage() >= 0;
    };
    if (!step("shop", pressId("title", SG_WINDOW_TITLE::kShop, shown("shop")) && game.WaitForGone("title")) ||
        !step("the shop's next page", pressId("shop", SG_WINDOW_SHOP::kNext, [] { return true; }) && game.Frames(30)) ||
        !step("money shop", pressId("shop", SG_WINDOW_SHOP::kMoneyShop, shown("shop_money"))) ||
        !step("money shop closed", pressId("shop_money", SG_WINDOW_SHOP::kClose, gone("shop_money")) && title()) ||
        !step("trophies", pressId("title", SG_WINDOW_TITLE::kTrophies, shown("trophy")) && game.WaitForGone("title")) ||
        !step("trophy pages", pageThroughAlbum()) ||
        !step("trophies closed", pressId("trophy", gcWindow_Trophy::kClose, gone("trophy")) && title()))
        return false;
    if (!step("mode select", pressId("title", SG_WINDOW_TITLE::kPlay, shown("mode_select"))) ||
        !step("packs", press(KSM::KS_POINT(kMidX, kMidY - 110), "mode_select", shown("packs"))) ||
        !step("levels", press(KSM::KS_POINT(kMidX, kMidY - 10 - 78), "packs", shown("levels")) &&
                            game.WaitForGone("window_black_screen")) ||
        !step("level", press(KSM::KS_POINT(kMidX - 388, kMidY - 185 - 35), "levels", gone("levels")) &&
                           game.WaitUntil(LevelAtRest, 60 * 20)))
        return false;
    for (int move = 0; move < maxMoves && !game.IsOpen("gameplay_finish"); ++move)
        if (!step("a move", PlayOneMove(game) || game.IsOpen("gameplay_finish"))) return false;
    if (game.WaitForShown("gameplay_finish", 60 * 10)) {
        // The finish panel's way to the levels, then back along the road.
        if (!step("finish to the levels", press(KSM::KS_POINT(kMidX + 200, kMidY + 150), "gameplay_finish",
                                                shown("levels"))) ||
            !step("back to the packs", pressId("levels", 1, shown("packs"))) ||
            !step("back from the packs",
                  pressId("packs", 1, [&] { return game.IsShown("mode_select") || game.IsShown("title"); })) ||
            !step("back to the title",
                  (game.IsShown("title") || pressId("mode_select", 1, shown("title"))) && title()))
            return false;
    } else if (!step("pause", (gcApp::Instance()->GetGame()->OnCommand("level_open gameplay_pause"), true) &&
                                  game.WaitForShown("gameplay_pause")) ||
               !step("to the title", press(KSM::KS_POINT(kMidX, kMidY + 163), "gameplay_pause",
                                           shown("gameplay_menu_confirm")) &&
                                         press(KSM::KS_POINT(kMidX - 140, kMidY + 80), "gameplay_menu_confirm",
                                               shown("title")) &&
                                         title())) {
        return false;
    }
    return step("exit", pressId("title", SG_WINDOW_TITLE::kExit, shown("title_exit")) &&
                            pressId("title_exit", 3, [&game] { return !game.IsRunning(); }) && game.WaitForExit());
}

}  // namespace figures
