// The road from the title to a level and back, played with real pointer
// events through the whole game: mode select, packs, levels, a level, the
// pause with its confirmations and the finish panel.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/fx/particles.h"
#include "engine/fx/particles_registry.h"
#include "engine/gui/label.h"
#include "engine/gui/window_manager.h"
#include "fake_gameplay.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/progress.h"
#include "game/screens/level_panels.h"
#include "game/screens/pack_screens.h"
#include "game_run_fixture.h"
#include "gui/sdl_events.h"

namespace game_test {
namespace {

// One thing the script waits for and what it then does.
struct Step {
    // Also names the step in the failure text when the script gets no further than this one.
    const char* what;
    // Asked once a frame until it has held for three frames in a row, so a predicate with its own
    // counter counts polls, not steps.
    std::function<bool()> ready;
    // Runs once, inside the frame callback. Clicks made here are only queued and reach the game on
    // the frames after.
    std::function<void()> act;
};

// Fixture for scripted walks. A test hands Play a list of steps, Play hangs a callback on the
// frame driver and runs the whole game, and the steps open windows, queue clicks and read back the
// commands recorded by FakeGameplay. Game objects are reachable only while Run is going, so checks
// on them belong inside the steps.
class ScreensRoadTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        FakeGameplay::acceptAll = true;
        // Set before Run starts the game, so that the levels opened on the road are made by the
        // fake, whose recorded calls the steps compare.
        gcGame::SetGameplayMaker(&FakeGameplay::Make);
    }

    // The roads are walked by a player who needs no lessons: the sample
    // tutorial's steps would lock the buttons they do not teach.
    void PrepareResources() override {
        // A tutorial root without steps leaves nothing that could lock a button.
        GameFolders::Write("data/share/main/other/tutorial.xml", "<tutorial/>");
    }

    static KCWindowManager* Windows() { return gcApp::Instance()->GetWindows(); }

    // Open, not in a show or hide, input free.
    static bool Shown(const char* name) {
        // Steps may be polled while there is no window manager yet or the window is not open; both
        // simply read as not ready.
        KSM::KCWindow* window = Windows() ? Windows()->FindOpen(name) : nullptr;
        return window && !window->IsInTransition() && !window->IsInputLocked();
    }

    static std::wstring LabelText(const char* window, int id) {
        KSM::KCWindow* w = Windows()->Find(window);
        KSM::KC_GUI_WLABEL* label = w ? KSM::FindWLabel(w->GetGuiRoot(), id) : nullptr;
        return label ? label->GetText() : L"<none>";
    }

    // False covers a hidden widget as well as a missing window or id.
    static bool Visible(const char* window, int id) {
        KSM::KCWindow* w = Windows()->Find(window);
        KSM::KC_GUI_OBJECT* object = w ? w->GetGuiRoot()->FindById(id) : nullptr;
        return object && object->IsVisible();
    }

    // A left click at a design point, as a player makes it over four frames.
    void Click(int x, int y) {
        // Two moves: the first one may only take the hover off the button left.
        pendingClick.push_back(sdl_events::Motion(x - 3, y));
        // Click(512, 274) therefore queues moves to (509, 274) and (512, 274), then the press and
        // the release. Nothing is sent here; Play takes them from the queue one a frame.
        pendingClick.push_back(sdl_events::Motion(x, y));
        pendingClick.push_back(sdl_events::MouseButton(true, SDL_BUTTON_LEFT));
        pendingClick.push_back(sdl_events::MouseButton(false, SDL_BUTTON_LEFT));
    }

    // The commands the level got since the last call.
    std::vector<std::string> TakeCommands() {
        // Stays empty while no fake level has been made, so a step may call this before the first
        // level opens.
        std::vector<std::string> out;
        if (FakeGameplay* fake = FakeGameplay::last) {
            // Calls are recorded as text. Those starting with "command " are kept without these 8
            // characters, so "command level_pause" comes out as "level_pause"; others, such as
            // "open Pack01 level_01.xml", are passed over.
            for (size_t i = seenCalls; i < fake->calls.size(); ++i)
                if (fake->calls[i].rfind("command ", 0) == 0)
                    out.push_back(fake->calls[i].substr(8));
            // Moves past the skipped calls too, so the next call starts with what is recorded from
            // here on. Steps also call this just to drop what came before.
            seenCalls = fake->calls.size();
        }
        return out;
    }

    // A running count, so the tests note it at their start and compare differences.
    static int Ads() { return gcApp::Instance()->GetGame()->GetAdRequestCount(); }

    // Runs the steps in order, one frame apart at least; the loading splashes
    // are skipped with presses.
    void Play(std::vector<Step> steps, std::vector<std::string> arguments = {}) {
        // The callback holds these locals and the steps by reference. That holds because Run is
        // called below, before Play returns.
        size_t next = 0;
        int waitUntil = 0;
        int readyFrames = 0;
        // 2400 frames, the bound for a road that gets stuck; the check on next at the end then
        // tells where.
        driver.maxFrames = 60 * 40;
        driver.onFrame = [&](int frame) {
            if (GameGetPhase() == 0) {
                // Presses on frames 10, 20, 30 and so on, and returns before any step is polled,
                // so no step sees the loading phase.
                if (frame % 10 == 0)
                    GamePress(1);
                return;
            }
            // The queue goes before the steps: no predicate is asked while a click is still under
            // way, and the game is not closed before the last click has been sent.
            if (!pendingClick.empty()) {
                // One event a frame: the move, the press, the release.
                SDL_Event event = pendingClick.front();
                // The event is a copy, so erasing the front does not touch it, and SDL_PushEvent
                // copies it again into SDL's own queue.
                pendingClick.erase(pendingClick.begin());
                SDL_PushEvent(&event);
                // Gives the game a frame to react. With the release sent on frame 100, frame 101
                // is skipped, polling resumes on 102 and the step can act on 104 at the earliest.
                waitUntil = frame + 2;
                return;
            }
            if (frame < waitUntil)
                return;
            // Reached only after the last step has acted and its clicks have drained. It may run
            // on several frames until the game has ended.
            if (next == steps.size()) {
                GameClose(0);
                return;
            }
            // A window reports itself shown a frame before its slide-in
            // rests: act once the step has been ready for a few frames.
            if (!steps[next].ready()) {
                // One frame of not being ready starts the count again, so the three frames must
                // follow each other.
                readyFrames = 0;
                return;
            }
            // Acts on the third ready poll: the count goes 1, 2, 3 and the first two return here.
            if (++readyFrames < 3)
                return;
            readyFrames = 0;
            current = steps[next].what;
            // A failed ASSERT inside a step leaves only its lambda. The step still counts as done
            // and the road goes on, so later steps may fail after it.
            steps[next].act();
            ++next;
        };
        // Blocks until the game has ended; the steps above have all been run from inside this
        // call.
        EXPECT_EQ(Run(arguments), kGameExitCode);
        // When the road stalls, next still points at the step that never became ready, and its
        // name is printed.
        EXPECT_EQ(next, steps.size()) << "stuck before: " << (next < steps.size() ? steps[next].what : "");
    }

    // Events not yet sent. Two clicks made in one step would be played one after the other.
    std::vector<SDL_Event> pendingClick;
    // Index into the calls of the fake level up to which TakeCommands has read.
    size_t seenCalls = 0;
    std::string current;
};

// Screen points of the sample layouts (the windows rest in the middle).
constexpr int kMidX = 512, kMidY = 384;

// Walks the normal mode in the default edition. Most steps take the commands of the step before,
// so each comparison shows exactly what one window sent; a step added in between must keep to
// that.
TEST_F(ScreensRoadTest, TitleToALevelAndBackWithThePauseAndTheFinishPanel) {
    // Filled in by the first step, because the ad counter belongs to the running game.
    int adsAtStart = -1;
    std::vector<std::string> commands;
    Play({
        {"title", [] { return Shown("title"); },
         [&] {
             adsAtStart = Ads();
             // The title's own buttons belong to its screen; the road starts
             // where Play leads.
             Windows()->Close("title");
             Windows()->Open("mode_select");
         }},
        {"mode select", [] { return Shown("mode_select"); },
         [&] {
             // Labels 4 and 5 hold the scores of the two modes; a player without records has zero
             // in both.
             EXPECT_EQ(LabelText("mode_select", 4), L"Score: 0");
             EXPECT_EQ(LabelText("mode_select", 5), L"Score: 0");
             Shot("screens_mode_select.png");
             Click(kMidX, kMidY - 110);  // normal
         }},
        {"packs", [] { return Shown("packs"); },
         [&] {
             // Of the widgets 2 and 3 the normal mode shows the first and the hard mode the
             // second; the hard road checks the reverse.
             EXPECT_TRUE(Visible("packs", 2));
             EXPECT_FALSE(Visible("packs", 3));
             gcPack* first = gcApp::Instance()->GetPacks()->GetPack(0);
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(KSM::FindWLabel(first, 3)->GetText(), L"0/60");
             // In this edition a pack without a record still shows its points, here 0 of 80. The
             // chain edition leaves that text empty.
             EXPECT_EQ(KSM::FindWLabel(gcApp::Instance()->GetPacks()->GetPack(2), 3)->GetText(), L"0/80");
             Shot("screens_packs_normal.png");
             // The tiles are 78 points apart around y = 374, so the three centres are at 296, 374
             // and 452.
             Click(kMidX, kMidY - 10 + 78);  // the third tile: no record
         }},
        {"a pack without record stays", [] { return Shown("packs"); },
         [&] {
             // The packs were already shown before the click, so the step becomes ready either
             // way. The wait after a click gives a wrong opening time to show up here as the black
             // screen.
             EXPECT_FALSE(IsOpen("window_black_screen"));
             // The press does select the pack, it just does not open it. The click on the first
             // tile has to change this back to 0 before the levels come.
             EXPECT_EQ(gcApp::Instance()->GetPacks()->GetCurrentPackIndex(), 2);
             Click(kMidX, kMidY - 10 - 78);  // the first tile
         }},
        {"levels", [] { return Shown("levels") && !IsOpen("window_black_screen"); },
         [&] {
             EXPECT_FALSE(IsOpen("packs"));
             // The background belongs to the packs and is gone with them; it is checked to be back
             // when the road returns there.
             EXPECT_FALSE(IsOpen("window_background"));
             EXPECT_EQ(LabelText("levels", 2), L"Morning Table");
             EXPECT_EQ(Ads(), adsAtStart) << "no ad without \"free\"";
             Shot("screens_levels.png");
             // Tile 0 of the level grid, at (124, 164). The next tile to the right is 194 points
             // further.
             Click(kMidX - 388, kMidY - 185 - 35);  // level 1
         }},
        {"the level",
         [] {
             return FakeGameplay::last && FakeGameplay::last->Saw("open Pack01 level_01.xml") && !IsOpen("levels");
         },
         [&] {
             // Drops whatever the opening of the level sent, so the next step sees the pause
             // alone.
             TakeCommands();
             Windows()->Open("gameplay_pause");
         }},
        {"pause", [] { return Shown("gameplay_pause"); },
         [&] {
             // Sent by the pause window as it opens, without any press.
             EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_pause"});
             Click(kMidX, kMidY - 53);  // restart
         }},
        {"restart asks", [] { return Shown("gameplay_restart_confirm"); },
         [&] {
             Shot("screens_pause_confirm.png");
             // The confirmations share one layout: yes at x = 372, no at x = 652, both at y = 464.
             Click(kMidX + 140, kMidY + 80);  // no
         }},
        {"no keeps the pause", [] { return !IsOpen("gameplay_restart_confirm") && Shown("gameplay_pause"); },
         [&] {
             // Going back from the question sends neither a restart nor a second pause.
             EXPECT_TRUE(TakeCommands().empty());
             Click(kMidX, kMidY - 125);  // resume
         }},
        {"resumed", [] { return !IsOpen("gameplay_pause"); },
         [&] {
             // The choice made in the pause is looked at once the window has gone; the last panel
             // test checks that it does not survive into a later showing.
             EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_resume"});
             Windows()->Open("gameplay_pause");
         }},
        {"pause again", [] { return Shown("gameplay_pause"); },
         [&] {
             // Drops the second level_pause, so that only the leaving is left to compare.
             TakeCommands();
             Click(kMidX, kMidY + 91);  // to the levels
         }},
        {"levels asks", [] { return Shown("gameplay_levels_confirm"); },
         [&] { Click(kMidX - 140, kMidY + 80); }},  // yes
        {"left to the levels", [] { return !IsOpen("gameplay_pause") && !IsOpen("gameplay_levels_confirm"); },
         [&] {
             // The exact list matters: leaving for the levels must not send level_resume as well.
             EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_close_levels"});
             EXPECT_EQ(Ads(), adsAtStart + 1) << "leaving through the pause asks for an ad without \"free\"";
             // The panel is found and filled while still closed. The lines have to be set before
             // Open, as they count for the showing that follows.
             auto* finish = dynamic_cast<SG_FINISH_PANEL*>(Windows()->Find("gameplay_finish"));
             ASSERT_NE(finish, nullptr);
             // Result 0 gives the strike word and ignores the 5, while result 2 below puts its
             // number into the text as "Cards: 7".
             finish->SetResultWord(0, 5);
             finish->FillLabels(L"3 5", L"5 5");
             EXPECT_EQ(LabelText("gameplay_finish", 4), L"Strike!");
             // Built from the current level, whose index 0 is shown as 1.
             EXPECT_EQ(LabelText("gameplay_finish", 5), L"Level 1");
             EXPECT_EQ(LabelText("gameplay_finish", 6), L"Best: 3 5");
             EXPECT_EQ(LabelText("gameplay_finish", 7), L"This game: 5 5");
             finish->SetResultWord(2, 7);
             EXPECT_EQ(LabelText("gameplay_finish", 4), L"Cards: 7");
             Windows()->Open("gameplay_finish");
         }},
        {"finish", [] { return Shown("gameplay_finish"); },
         [&] {
             // The finish panel blocks the level's input as it opens, where the pause sends
             // level_pause.
             EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_block_input"});
             EXPECT_FALSE(Visible("gameplay_finish", 8)) << "not the last level";
             Shot("screens_finish.png");
             Click(kMidX + 200, kMidY + 150);  // back to the levels
         }},
        {"finish hidden", [] { return !IsOpen("gameplay_finish"); },
         [&] {
             // The order counts: input is unblocked and the level resumed before it is told to
             // close.
             EXPECT_EQ(TakeCommands(),
                       (std::vector<std::string>{"level_unblock_input", "level_resume", "level_close_levels"}));
             // The panel unloads itself on hiding, while the window manager still finds it by
             // name.
             EXPECT_FALSE(Windows()->Find("gameplay_finish")->IsLoaded());
             auto* score = dynamic_cast<SG_WINDOW_LEVEL_SCORE*>(Windows()->Find("gameplay_score"));
             ASSERT_NE(score, nullptr);
             // Result 1 sets both the word and the sound of a spare; the bonus text set next
             // replaces the sound with "bonus".
             score->SetResult(1, 4);
             EXPECT_EQ(score->GetSoundName(), "spare");
             EXPECT_EQ(LabelText("gameplay_score", 1), L"Spare!");
             score->SetBonusText(L"Coins +50");
             EXPECT_EQ(score->GetSoundName(), "bonus");
             Windows()->Queue("gameplay_score");
         }},
        {"score popup shows", [] { return IsOpen("gameplay_score"); },
         [&] {
             // This step waits with IsOpen, not Shown, since the popup closes by itself and may
             // not rest long enough to count as shown.
             EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_block_input"});
             KSM::KCParticles* sparks = gcApp::Instance()->GetEffects()->Get("score_popup");
             ASSERT_NE(sparks, nullptr);
             // Compares the transforms by address: the effect must hang on the popup's own
             // transform, not on one with equal values.
             EXPECT_EQ(sparks->GetTransform()->parent, Windows()->Find("gameplay_score")->GetTransform())
                 << "the sparks move with the popup";
         }},
        // Frames here take what the machine gives them: a slow one may see
        // the popup come and go before the shot.
        {"score popup mid-show", [n = 0]() mutable { return !IsOpen("gameplay_score") || ++n > 10; },
         [&] {
             // The wait ends either after more than ten polls or because the popup is gone, so it
             // has to be looked at again before the shot.
             if (IsOpen("gameplay_score"))
                 Shot("screens_score_popup.png");
         }},
        {"score popup closed itself", [] { return !IsOpen("gameplay_score"); },
         [&] {
             // The popup only gives the input back. It neither resumes nor closes the level,
             // unlike the finish panel.
             EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_unblock_input"});
             Windows()->Open("levels");
         }},
        {"levels again", [] { return Shown("levels"); }, [&] { Click(kMidX, kMidY + 330); }},  // back
        {"packs again", [] { return Shown("packs") && !IsOpen("window_black_screen"); },
         [&] {
             EXPECT_TRUE(IsOpen("window_background"));
             // Still the one ad from the pause: going back from the levels to the packs asks for
             // none here. The free edition does the opposite in both places.
             EXPECT_EQ(Ads(), adsAtStart + 1);
             Click(kMidX, kMidY + 200);  // back
         }},
        {"title again", [] { return Shown("title") && !IsOpen("packs"); }, [] {}},
    });
}


gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }

// Level records 0..count-1 of a pack in a difficulty, the last one played set.
void GiveLevels(const std::string& pack, int difficulty, int count, int lastPlayed) {
    // Works only from a step, as the player exists with the running game.
    gPlayer_Solitaire* player = Player();
    // An existing record is kept and extended, so the helper can be called on a pack that was
    // already opened.
    if (!player->FindPackProgress(pack, difficulty))
        player->OpenPack(pack, difficulty);
    gPackProgress* record = player->FindPackProgress(pack, difficulty);
    // Adds records until there are count of them. A pack that already has more keeps them, as
    // nothing is removed here.
    while (static_cast<int>(record->GetLevels().size()) < count)
        player->OpenNextLevel(pack, difficulty);
    // An index, not a count; -1 is passed for a pack in which no level was played.
    record->SetLastLevel(lastPlayed);
}

// The mode select is reached through Play, and "hard" is pressed as soon as
// the screen has come in: the greeting bar above it has left by then.
TEST_F(ScreensRoadTest, HardModeOpensLaterAndStartsAPackOverOnlyWhenAsked) {
    // Three stages: the locked hard mode, the mode opened by a player record, and a pack in which
    // tile 0 means starting over.
    Play({
        {"title", [] { return Shown("title") && Shown("title_top"); },
         [&] { Click(kMidX, kMidY + 16); }},  // play
        {"mode select", [] { return Shown("mode_select"); },
         [&] {
             // The refusal below proves nothing unless the mode is locked at this point.
             ASSERT_FALSE(Player()->IsHardModeOpen());
             Click(kMidX, kMidY + 20);  // hard
         }},
        {"locked", [] { return Shown("mode_select_pack_lock"); },
         [&] {
             Shot("screens_pack_lock.png");
             Click(kMidX - 200, kMidY - 120);  // anywhere on the popup
         }},
        {"lock closed", [] { return !IsOpen("mode_select_pack_lock"); },
         [&] {
             EXPECT_TRUE(Shown("mode_select")) << "the mode stays";
             // The refused press must not have switched the difficulty on its way to the popup.
             EXPECT_EQ(Player()->GetDifficulty(), gPlayer_Solitaire::kNormal);
             // The second pack open in normal opens hard.
             GiveLevels("pack_02", gPlayer_Solitaire::kNormal, 1, -1);
             // One level record in the second pack is enough; no points were scored in it.
             ASSERT_TRUE(Player()->IsHardModeOpen());
             // Records 0 to 4 with 3 played last, so the next level in turn is index 4. The
             // enabled tiles below follow from these numbers.
             GiveLevels("pack_01", gPlayer_Solitaire::kHard, 5, 3);
             // The same press that was refused before, now with the mode open.
             Click(kMidX, kMidY + 20);
         }},
        {"hard packs", [] { return Shown("packs"); },
         [&] {
             EXPECT_EQ(Player()->GetDifficulty(), gPlayer_Solitaire::kHard);
             EXPECT_FALSE(Visible("packs", 2));
             EXPECT_TRUE(Visible("packs", 3));
             Shot("screens_packs_hard.png");
             Click(kMidX, kMidY - 10 - 78);
         }},
        {"hard levels", [] { return Shown("levels") && !IsOpen("window_black_screen"); },
         [&] {
             gPages_Level* pages = gcApp::Instance()->GetPacks()->GetCurrentPack()->GetPages();
             std::vector<int> enabled;
             // Reads the button with id 1 from the layout of every tile.
             for (KSM::KCPagesItem* item : pages->GetItems())
                 if (item->GetGui()->GetRoot()->FindById(1)->IsEnabled())
                     enabled.push_back(item->GetIndex());
             // Tile 4 follows the last played 3, and tile 0 starts the pack over. The tiles
             // between are barred although they have records.
             EXPECT_EQ(enabled, (std::vector<int>{0, 4}));
             // At x = 318, one tile width right of tile 0.
             Click(kMidX - 388 + 194, kMidY - 185 - 35);  // tile 1: not the next one
         }},
        {"a tile out of turn does nothing", [] { return Shown("levels"); },
         [&] {
             EXPECT_FALSE(IsOpen("levels_confirm_from_begin"));
             // Holds whether or not a fake level has been made yet.
             EXPECT_FALSE(FakeGameplay::last && FakeGameplay::last->Saw("open Pack01 level_02.xml"));
             Click(kMidX - 388, kMidY - 185 - 35);  // tile 0
         }},
        {"asks to start over", [] { return Shown("levels_confirm_from_begin"); },
         [&] { Click(kMidX + 140, kMidY + 80); }},  // no
        {"no does nothing", [] { return !IsOpen("levels_confirm_from_begin") && Shown("levels"); },
         [&] {
             // The question alone must not touch the records; all five are still there after the
             // no.
             EXPECT_EQ(Player()->FindPackProgress("pack_01", gPlayer_Solitaire::kHard)->GetLevels().size(), 5u);
             Click(kMidX - 388, kMidY - 185 - 35);
         }},
        {"asks again", [] { return Shown("levels_confirm_from_begin"); },
         [&] { Click(kMidX - 140, kMidY + 80); }},  // yes
        {"started over", [] { return FakeGameplay::last && FakeGameplay::last->Saw("open Pack01 level_01.xml"); },
         [&] {
             // Yes drops the five records and starts again with that of the first level.
             EXPECT_EQ(Player()->FindPackProgress("pack_01", gPlayer_Solitaire::kHard)->GetLevels().size(), 1u);
         }},
    });
}

// Started in one level: the buttons that would leave or restart it through a
// confirmation do nothing, resume and restart still work.
TEST_F(ScreensRoadTest, InOneLevelModeOnlyResumeAndRestartWork) {
    std::vector<std::string> commands;
    // The argument list at the end starts the game straight in the level, so this road has no
    // title, packs or level choice.
    Play(
        {
            {"the level", [] { return FakeGameplay::last && FakeGameplay::last->Saw("open Pack01 level_01.xml"); },
             [&] {
                 TakeCommands();
                 Windows()->Open("gameplay_pause");
             }},
            {"pause", [] { return Shown("gameplay_pause"); }, [&] { Click(kMidX, kMidY - 53); }},        // restart
            {"restart inert", [] { return Shown("gameplay_pause"); }, [&] { Click(kMidX, kMidY + 91); }},  // levels
            {"levels inert", [] { return Shown("gameplay_pause"); }, [&] { Click(kMidX, kMidY + 163); }},  // menu
            {"menu inert", [] { return Shown("gameplay_pause"); },
             [&] {
                 // One check for three presses: restart, levels and menu were each clicked with
                 // the pause staying shown, and none of them may have left a question open.
                 EXPECT_FALSE(IsOpen("gameplay_restart_confirm") || IsOpen("gameplay_levels_confirm") ||
                              IsOpen("gameplay_menu_confirm"));
                 // Just the command from the opening of the pause, so the three presses sent
                 // nothing.
                 EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_pause"});
                 Click(kMidX, kMidY - 125);  // resume
             }},
            {"resumed", [] { return !IsOpen("gameplay_pause"); },
             [&] {
                 EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_resume"});
                 Windows()->Open("gameplay_finish");
             }},
            {"finish", [] { return Shown("gameplay_finish"); }, [&] { Click(kMidX - 200, kMidY + 150); }},  // next
            {"next inert", [] { return Shown("gameplay_finish"); }, [&] { Click(kMidX + 200, kMidY + 150); }},  // levels
            {"levels inert", [] { return Shown("gameplay_finish"); },
             [&] {
                 // The same for the finish panel: next and levels were pressed, and the list holds
                 // no more than its opening.
                 EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_block_input"});
                 Click(kMidX, kMidY + 150);  // restart
             }},
            {"restarted", [] { return !IsOpen("gameplay_finish"); },
             [&] {
                 // Here level_restart follows the unblocking directly, without the level_resume
                 // that goes before leaving.
                 EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"level_unblock_input", "level_restart"}));
             }},
        },
        {"-level", "Pack01/level_01.xml"});
}

// The finish panel on the last level of a pack with points missing, and two
// panels that each lack one of the two widgets it sets there.
class FinishPanelsTest : public ScreensRoadTest {
protected:
    // Derives both broken panels from the sample's own window file, so they follow its layout when
    // that changes.
    void PrepareResources() override {
        const std::string folder = GameFolders::Resources() + "/data/share/main/other/";
        std::string panel = GameFolders::Read(folder + "window_gameplay_finish.xml");
        std::string noLabel = panel, noButton = panel;
        // A name of its own lets each copy be loaded and found beside the real panel.
        Replace(noLabel, "_name=\"gameplay_finish\"", "_name=\"finish_no_label\"");
        // Takes out the label that tells the missing points.
        Cut(noLabel, "<WLABEL ID=\"8\"", "</WLABEL>");
        Replace(noButton, "_name=\"gameplay_finish\"", "_name=\"finish_no_button\"");
        // Takes out the button that leads to the next level.
        Cut(noButton, "<BUTTON5 ID=\"1\"", "</BUTTON5>");
        GameFolders::Write("data/share/main/other/window_finish_no_label.xml", noLabel);
        GameFolders::Write("data/share/main/other/window_finish_no_button.xml", noButton);
    }
    // Changes the first match only. The text must contain it: otherwise find gives npos and
    // std::string::replace throws std::out_of_range.
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    }
    // Erases from the start of one mark through the end of the other. For "ab<x>c</x>d" begin is 2
    // and the end mark is at 6, so 6 + 4 - 2 = 8 characters go and "abd" is left. The first end
    // mark closes the cut, so the element must not hold another of its kind.
    static void Cut(std::string& text, const std::string& from, const std::string& to) {
        const size_t begin = text.find(from);
        text.erase(begin, text.find(to, begin) + to.size() - begin);
    }
    // The window must exist, as it is not checked; a missing widget reads as not enabled.
    static bool Enabled(const char* window, int id) {
        KSM::KC_GUI_OBJECT* object = Windows()->Find(window)->GetGuiRoot()->FindById(id);
        return object && object->IsEnabled();
    }
};

// Looks at the panel first beside its two cut copies, then alone, then on another level, and ends
// with the pause forgetting an earlier choice.
TEST_F(FinishPanelsTest, LastLevelWithPointsMissingShowsThemAndBarsTheNextLevel) {
    Play({
        {"title", [] { return Shown("title"); },
         [&] {
             // The copies are loaded by hand, with the folder and the file name parted by a blank.
             ASSERT_NE(Windows()->LoadWindow("data/share/main/other window_finish_no_label.xml"), nullptr);
             ASSERT_NE(Windows()->LoadWindow("data/share/main/other window_finish_no_button.xml"), nullptr);
             gcPacks* packs = gcApp::Instance()->GetPacks();
             packs->SelectPack(0);
             // Index 9 is the last level of the first pack. With no points scored, all 60 of the
             // pack are missing, which gives the text below.
             packs->SetCurrentLevel(9);
             Windows()->CloseAll(true);
             Windows()->Open("gameplay_finish", true);
             Windows()->Open("finish_no_label", true);
             Windows()->Open("finish_no_button", true);
             // The widgets are read in the same step that opened the panel, before another frame
             // has passed.
             EXPECT_TRUE(Visible("gameplay_finish", 8));
             EXPECT_EQ(LabelText("gameplay_finish", 8), L"60 more points open the next pack");
             EXPECT_FALSE(Enabled("gameplay_finish", 1));
             // With this and the next check each widget is shown to be set on its own, so the lack
             // of one does not stop the other.
             EXPECT_FALSE(Enabled("finish_no_label", 1)) << "the button is barred without the label";
             EXPECT_TRUE(Visible("finish_no_button", 8)) << "the label shows without the button";
         }},
        {"last level", [n = 0]() mutable { return ++n > 20; },
         [&] {
             // The step's counter passes 20 on the 21st poll and the step acts on the 23rd, so the
             // cut panels have been open over a number of frames by now.
             Windows()->Close("finish_no_label", true);
             Windows()->Close("finish_no_button", true);
             Windows()->Close("gameplay_finish", true);
         }},
        // Each panel unloads "gameplay_finish" when it hides: a fresh one for the shot.
        {"last level alone", [] { return !IsOpen("gameplay_finish") && !IsOpen("finish_no_button"); },
         [&] {
             auto* finish = dynamic_cast<SG_FINISH_PANEL*>(Windows()->Find("gameplay_finish"));
             finish->SetResultWord(1, 0);
             finish->FillLabels(L"0 0", L"4 1");
             Windows()->Open("gameplay_finish", true);
         }},
        {"shown", [] { return Shown("gameplay_finish"); }, [&] { Shot("screens_finish_last_level.png"); }},
        {"shot taken", [] { return true; }, [&] { Windows()->Close("gameplay_finish", true); }},
        {"another level", [] { return !IsOpen("gameplay_finish"); },
         [&] {
             // Index 3 is not the last level: the label must go and the button come back, with
             // nothing kept from the showing before.
             gcApp::Instance()->GetPacks()->SetCurrentLevel(3);
             Windows()->Open("gameplay_finish", true);
             EXPECT_FALSE(Visible("gameplay_finish", 8));
             EXPECT_TRUE(Enabled("gameplay_finish", 1));
             Windows()->Close("gameplay_finish", true);
             Windows()->Open("gameplay_pause");
         }},
        {"pause", [] { return Shown("gameplay_pause"); }, [&] { Click(kMidX, kMidY - 125); }},  // resume
        {"resumed", [] { return !IsOpen("gameplay_pause"); },
         [&] {
             // Drops the commands of the first pause, among them its resume, so the final list can
             // hold nothing but the new showing's.
             TakeCommands();
             Windows()->Open("gameplay_pause");
         }},
        // A later showing closed before any press (as the level's own resume
        // closes it) sends nothing when it hides, not the earlier choice.
        {"pause again", [] { return Shown("gameplay_pause"); }, [&] { Windows()->Close("gameplay_pause"); }},
        {"pause closed", [] { return !IsOpen("gameplay_pause"); },
         [&] { EXPECT_EQ(TakeCommands(), std::vector<std::string>{"level_pause"}); }},
    });
}

// A showing that gets no lines (a level without a stored record) shows
// neither the formats of the window file nor the lines of the showing before.
TEST_F(ScreensRoadTest, TheFinishPanelShowsLinesOnlyInAShowingThatGotThem) {
    // Three showings in a row: without lines, with lines, and again without. The third catches
    // lines left over from the second.
    Play({
        {"title", [] { return Shown("title"); },
         [&] {
             Windows()->CloseAll(true);
             Windows()->Open("gameplay_finish", true);
         }},
        {"no lines", [] { return Shown("gameplay_finish"); },
         [&] {
             // Labels 5, 6 and 7 are the level, the best and the current result.
             for (int id : {5, 6, 7}) EXPECT_FALSE(Visible("gameplay_finish", id)) << id;
             EXPECT_FALSE(Visible("gameplay_finish", 8)) << "no pack asks for points";
             Windows()->Close("gameplay_finish", true);
         }},
        {"closed", [] { return !IsOpen("gameplay_finish"); },
         [&] {
             auto* finish = dynamic_cast<SG_FINISH_PANEL*>(Windows()->Find("gameplay_finish"));
             ASSERT_NE(finish, nullptr);
             // The level line comes from this index, shown as index + 1; the other two come from
             // FillLabels.
             gcApp::Instance()->GetPacks()->SetCurrentLevel(0);
             finish->FillLabels(L"3/5", L"5/5");
             Windows()->Open("gameplay_finish", true);
         }},
        {"lines", [] { return Shown("gameplay_finish"); },
         [&] {
             for (int id : {5, 6, 7}) EXPECT_TRUE(Visible("gameplay_finish", id)) << id;
             EXPECT_EQ(LabelText("gameplay_finish", 5), L"Level 1");
             EXPECT_EQ(LabelText("gameplay_finish", 6), L"Best: 3/5");
             EXPECT_EQ(LabelText("gameplay_finish", 7), L"This game: 5/5");
             Windows()->Close("gameplay_finish", true);
         }},
        {"closed again", [] { return !IsOpen("gameplay_finish"); },
         [&] { Windows()->Open("gameplay_finish", true); }},
        {"no lines again", [] { return Shown("gameplay_finish"); },
         [&] {
             // FillLabels was not called since the last showing, so the three labels have to be
             // hidden again.
             for (int id : {5, 6, 7}) EXPECT_FALSE(Visible("gameplay_finish", id)) << id;
             Windows()->Close("gameplay_finish", true);
         }},
    });
}

// An edition with "free": opening a pack and leaving the levels ask for an
// ad, leaving a level through the pause does not.
class FreeEditionTest : public ScreensRoadTest {
protected:
    void PrepareResources() override {
        const std::string file = "data/share/main/other/editions.plist";
        std::string text = GameFolders::Read(GameFolders::Resources() + "/" + file);
        // Must match the file to the character, with its line break and two tabs; if it is not
        // found, replace throws. The first match alone is turned.
        const std::string key = "<key>free</key>\n\t\t<false/>";
        text.replace(text.find(key), key.size(), "<key>free</key>\n\t\t<true/>");
        GameFolders::Write(file, text);
    }
};

// Counts ads at three places: one more for opening the pack, one more for leaving the levels, none
// for leaving through the pause.
TEST_F(FreeEditionTest, AdsFollowOpeningAPackAndLeavingTheLevels) {
    int ads = 0;
    Play({
        {"title", [] { return Shown("title"); },
         [&] {
             ads = Ads();
             Windows()->Close("title");
             Windows()->Open("packs");
         }},
        {"packs", [] { return Shown("packs"); }, [&] { Click(kMidX, kMidY - 10 - 78); }},
        {"levels", [] { return Shown("levels") && !IsOpen("window_black_screen"); },
         [&] {
             EXPECT_EQ(Ads(), ads + 1);
             Click(kMidX, kMidY + 330);
         }},
        {"packs again", [] { return Shown("packs") && !IsOpen("window_black_screen"); },
         [&] {
             EXPECT_EQ(Ads(), ads + 2);
             // Goes straight to the pause, without playing a level, since only the way out of it
             // matters here.
             Windows()->CloseAll(true);
             Windows()->Open("gameplay_pause");
         }},
        {"pause", [] { return Shown("gameplay_pause"); }, [&] { Click(kMidX, kMidY + 163); }},  // main menu
        {"menu asks", [] { return Shown("gameplay_menu_confirm"); }, [&] { Click(kMidX - 140, kMidY + 80); }},
        {"left", [] { return !IsOpen("gameplay_pause"); },
         [&] {
             // Nothing took the commands before this, so earlier ones may stand in the list; just
             // the last is compared.
             EXPECT_EQ(TakeCommands().back(), "level_close_main_menu");
             EXPECT_EQ(Ads(), ads + 2) << "no ad after the pause in a free edition";
         }},
    });
}

// Another edition and language from the settings file.
class EditionRunTest : public ScreensRoadTest {
protected:
    // Has to be called before PrepareResources writes the settings, so the derived fixtures call
    // it ahead of the base SetUp.
    void Select(const std::string& edition, const std::string& language) {
        m_edition = edition;
        m_language = language;
    }
    void PrepareResources() override {
        std::string text = GameFolders::Read(GameFolders::Resources() + "/game.plist");
        // Each swap replaces the first match of the sample's own value. With the defaults "pair"
        // and "en" the text stays as it was.
        Swap(text, "<string>pair</string>", "<string>" + m_edition + "</string>");
        Swap(text, "<string>en</string>", "<string>" + m_language + "</string>");
        GameFolders::Write("game.plist", text);
    }
    // The value looked for must be in the file, or std::string::replace throws.
    static void Swap(std::string& text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    }
    // Row counts from 0. The label is looked up in the row's own layout, so the same ids serve
    // every row; a missing window, row or label gives null.
    static KSM::KC_GUI_WLABEL* RowLabel(int row, int id) {
        auto* levels = dynamic_cast<SG_WINDOW_LEVEL*>(Windows()->Find("levels"));
        KSM::KCPagesItem* item = levels ? levels->GetScorePages().ItemAt(static_cast<size_t>(row)) : nullptr;
        return item ? KSM::FindWLabel(item->GetGui(), id) : nullptr;
    }

    std::string m_edition = "pair";
    std::string m_language = "en";
};

class ChainInRussianTest : public EditionRunTest {
protected:
    // Select first: the base SetUp is where the run is prepared from these values.
    void SetUp() override {
        Select("chain", "ru");
        EditionRunTest::SetUp();
    }
};

// The five shots are where the fit of the texts can be seen; the checks themselves cover the pack
// labels.
TEST_F(ChainInRussianTest, TilesWithoutRecordShowNoTextAndTheTextsFit) {
    Play({
        {"title", [] { return Shown("title"); },
         [&] {
             Windows()->Close("title");
             Windows()->Open("mode_select");
         }},
        {"mode select", [] { return Shown("mode_select"); },
         [&] {
             Shot("screens_mode_select_ru.png");
             Click(kMidX, kMidY - 110);
         }},
        {"packs", [] { return Shown("packs"); },
         [&] {
             gcPacks* packs = gcApp::Instance()->GetPacks();
             EXPECT_EQ(KSM::FindWLabel(packs->GetPack(0), 3)->GetText(), L"0/60");
             // The first pack shows 0/60 and the second, without a record, an empty text, where
             // the default edition would show its points.
             EXPECT_EQ(KSM::FindWLabel(packs->GetPack(1), 3)->GetText(), L"") << "chain: no record, no text";
             Shot("screens_packs_chain_ru.png");
             Click(kMidX, kMidY - 10 - 78);
         }},
        {"levels", [] { return Shown("levels") && !IsOpen("window_black_screen"); },
         [&] {
             Shot("screens_levels_ru.png");
             Windows()->CloseAll(true);
             Windows()->Open("gameplay_pause");
         }},
        {"pause", [] { return Shown("gameplay_pause"); },
         [&] {
             Shot("screens_pause_ru.png");
             Windows()->Close("gameplay_pause", true);
             gcApp::Instance()->GetPacks()->SetCurrentLevel(9);
             auto* finish = dynamic_cast<SG_FINISH_PANEL*>(Windows()->Find("gameplay_finish"));
             finish->SetResultWord(0, 10);
             finish->FillLabels(L"5 5", L"10");
             Windows()->Open("gameplay_finish", true);
         }},
        {"finish", [] { return Shown("gameplay_finish"); }, [&] { Shot("screens_finish_ru.png"); }},
    });
}

class BowlingRowsTest : public EditionRunTest {
protected:
    void SetUp() override {
        Select("bowling", "en");
        EditionRunTest::SetUp();
    }
};

// Compares each row of the levels window with the stored record it stands for, including one row
// past the last record.
TEST_F(BowlingRowsTest, RowsShowTheFramesWithBlankedSparesAndTheRunningTotals) {
    Play({
        {"title", [] { return Shown("title"); },
         [&] {
             GiveLevels("pack_01", gPlayer_Solitaire::kNormal, 3, 2);
             gPackProgress* record = Player()->FindPackProgress("pack_01", gPlayer_Solitaire::kNormal);
             // By the rules of bowling these three records are a spare, a strike and an open
             // frame, so the rows have to cope with each kind.
             record->GetLevel(0)->GetValues() = {7, 3};
             record->GetLevel(1)->GetValues() = {10};
             record->GetLevel(2)->GetValues() = {4, 2};
             // Chosen before the levels open, as no pack tile is pressed on this road.
             gcApp::Instance()->GetPacks()->SelectPack(0);
             Windows()->CloseAll(true);
             Windows()->Open("levels");
         }},
        {"levels", [] { return Shown("levels"); },
         [&] {
             gPackProgress* record = Player()->FindPackProgress("pack_01", gPlayer_Solitaire::kNormal);
             // Rows 0 to 2 have records and row 3 has none.
             for (int row = 0; row < 4; ++row) {
                 SCOPED_TRACE(row);
                 // An ASSERT, because the lines after it use the label through the pointer.
                 ASSERT_NE(RowLabel(row, 2), nullptr);
                 EXPECT_EQ(RowLabel(row, 1)->GetText(), std::to_wstring(row + 1));
                 const std::wstring line = RowLabel(row, 2)->GetText();
                 // Looks at the odd places and leaves out the last character: in a line of six, i
                 // takes 1 and 3 but not 5.
                 for (size_t i = 1; i + 1 < line.size(); i += 2)
                     EXPECT_NE(line[i], L'/') << "a slash at an odd place shows as a blank";
                 // Asks the record for a score only where it has a level; the row after them must
                 // show "0".
                 const std::wstring total = row < 3 ? std::to_wstring(record->GetScore(row)) : L"0";
                 EXPECT_EQ(RowLabel(row, 3)->GetText(), total);
             }
             Shot("screens_levels_bowling.png");
         }},
    });
}
}  // namespace
}  // namespace game_test
