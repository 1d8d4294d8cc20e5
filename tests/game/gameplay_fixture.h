#pragma once
// The level in play as the game runs it: the sample data with a chosen
// edition (and, when a test asks, a pack of its own levels in place of the
// first pack), the controller's whole data initialisation with the real
// gameplay, the first player (tutorial passed unless the test says not), and
// the pointer through real SDL events, the message pump, the engine's input
// callbacks and the controller's input road. Frames run the controller's
// update at a player's 1/60 s.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/gui/label.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "engine/base/text.h"
#include "game/play/gameplay.h"
#include "game/play/result_windows.h"
#include "game_fixture.h"
#include "gui/input_hooks.h"
#include "table_pointer.h"

namespace gameplay_test {

using Log = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60.0f;

// One card of a level file written by a test.
struct Card {
    int id = 0;
    float x = 0;
    float y = 0;
    int value = -1;  // 0-51 (suit * 13 + rank), -1 from the deck
    bool special = false;
    std::vector<int> over;   // the cards that cover this one
    std::vector<int> under;  // the cards this one covers
};

struct Level {
    std::vector<Card> cards;
    int stock = 0;
    std::string deck;  // preset values of the stock cards
    unsigned bonus = 0;
    int number = 0;  // "levelNumber"
};

inline std::string LevelXml(const Level& level) {
    std::string xml = "<level levelNumber='" + std::to_string(level.number) + "' numberOfBonusCards='" +
                      std::to_string(level.bonus) + "' numberOfCardsInStockPile='" + std::to_string(level.stock) +
                      "' deck='" + level.deck + "'>";
    for (const Card& c : level.cards) {
        xml += "<card id='" + std::to_string(c.id) + "' zLayer='0' x='" + std::to_string(c.x) + "' y='" +
               std::to_string(c.y) + "' angle='0' assignedValue='" + std::to_string(c.value) +
               "' isSpecial='" + (c.special ? "true" : "false") + "'>";
        for (int o : c.over) xml += "<over>" + std::to_string(o) + "</over>";
        for (int u : c.under) xml += "<under>" + std::to_string(u) + "</under>";
        xml += "</card>";
    }
    return xml + "</level>";
}

// A row of cards on the table, 120 px apart, none covering another.
inline std::vector<Card> Row(const std::vector<int>& values, const std::vector<bool>& special = {}) {
    std::vector<Card> cards;
    for (size_t i = 0; i < values.size(); ++i)
        cards.push_back({int(i) + 1, 120.0f + 110.0f * float(i), 300.0f, values[i], i < special.size() && special[i],
                         {}, {}});
    return cards;
}

// Hears the events the level sends and the counters it changes, last.
class EventTap : public KSM::gListener {
public:
    EventTap() {
        BindGameEvent<GameEvent::VariableChanged, &EventTap::OnVariable>(this);
        BindGameEvent<GameEvent::NextLevel, &EventTap::OnNextLevel>(this);
        BindGameEvent<GameEvent::BallUndone, &EventTap::OnBallUndone>(this);
    }
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }
    Log log;

private:
    void OnVariable(const char* key, const KSM::gPlist*) { log.push_back(std::string("var:") + key); }
    void OnNextLevel() { log.push_back("NextLevel"); }
    void OnBallUndone() { log.push_back("BallUndone"); }
};

// Stand-ins for the screens' level-score popup and finish panel that record
// what the level tells them. The popup blocks the level while it shows and
// closes itself once shown, as the screens' does.
class ScorePopup : public KSM::KCWindow, public KILevelScoreWindow {
public:
    // Otherwise the window registry makes nothing and the screens' own
    // class is made.
    static inline bool inUse = false;
    static KSM::KCWindow* Make() { return inUse ? new ScorePopup : nullptr; }
    void SetResult(int32_t kind, int32_t count) override {
        Calls().push_back("result " + std::to_string(kind) + " " + std::to_string(count));
    }
    void SetBonusText(const std::wstring& text) override {
        Calls().push_back("bonus " + KSM::WideToUtf8(text));
    }
    void OnShowBegin() override { gcApp::Instance()->GetGame()->OnCommand("level_block_input"); }
    void OnShown() override { CloseSelf(); }
    void OnHidden() override { gcApp::Instance()->GetGame()->OnCommand("level_unblock_input"); }
    void OnGuiEvent(int32_t) override {}
    static Log& Calls() {
        static Log calls;
        return calls;
    }
};

// The finish panel: it blocks the level while it shows and keeps its lines.
class FinishPanel : public KSM::KCWindow, public KIFinishPanel {
public:
    static KSM::KCWindow* Make() { return ScorePopup::inUse ? new FinishPanel : nullptr; }
    void SetResultWord(int32_t kind, int32_t count) override {
        Calls().push_back("word " + std::to_string(kind) + " " + std::to_string(count));
    }
    void FillLabels(const std::wstring& stored, const std::wstring& run) override {
        Calls().push_back("lines " + KSM::WideToUtf8(stored) + " | " + KSM::WideToUtf8(run));
    }
    void OnShowBegin() override { gcApp::Instance()->GetGame()->OnCommand("level_block_input"); }
    void OnHidden() override { gcApp::Instance()->GetGame()->OnCommand("level_unblock_input"); }
    void OnGuiEvent(int32_t) override {}
    static Log& Calls() {
        static Log calls;
        return calls;
    }
};

class GameplayFixture : public game_test::EngineFixture {
protected:
    void TearDown() override {
        hooks.Restore();
        Active() = nullptr;
        tap.reset();
        gcGame::SetGameplayMaker(nullptr);
        ScorePopup::inUse = false;
        game_test::EngineFixture::TearDown();
    }

    // Pack01 holds these levels (level_01.xml ...) and no others; the other
    // packs stay. With tiles, each level has the sample's tile on the levels
    // screen (its number in label 2, its score line in label 3). Before Start.
    void WritePack(const std::vector<Level>& levels, int target = 60, bool tiles = false) {
        std::string description =
            "<description><resource_list/><pack name='pack_01' score_2_win='" + std::to_string(target) +
            "' score_2_win_mobile='" + std::to_string(target) +
            "' background='data/share/image/table background.png' size='5 2' show_lvl_number='true'><GUI/><levels>";
        game_test::GameFolders::Remove("Pack01");
        for (size_t i = 0; i < levels.size(); ++i) {
            const std::string file = "level_" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ".xml";
            game_test::GameFolders::Write("Pack01/" + file, LevelXml(levels[i]));
            if (!tiles) {
                description += "<level file='" + file + "'/>";
                continue;
            }
            description += "<level file='" + file + "' size='180 56' spaces='/'><GUI>"
                           "<BUTTON5 ID='1' TEXTURE='data/share/image/gui btn_medium.png'><POSITION>0 0</POSITION>"
                           "<CONTEXT><WLABEL ID='2' FONT='data/share/font font_med.xml'"
                           " FONT_TEXTURE='data/share/font font_med.png' HOT_SPOT='4' TEXT=''/>"
                           "<WLABEL ID='3' FONT='data/share/font font_small.xml'"
                           " FONT_TEXTURE='data/share/font font_small.png' HOT_SPOT='4' TEXT=''/>"
                           "</CONTEXT></BUTTON5></GUI></level>";
        }
        game_test::GameFolders::Write("Pack01/Description.xml", description + "</levels></pack></description>");
    }

    // Replaces the element of that name (its first, with everything in it)
    // in the edition's gameplay settings file. Before Start.
    static void ReplaceSetting(const std::string& edition, const std::string& element, const std::string& xml) {
        const std::string file = "data/share/main/other/gameplay_" + edition + ".xml";
        std::string text = game_test::GameFolders::Read(game_test::GameFolders::Resources() + "/" + file);
        const size_t from = text.find("<" + element);
        ASSERT_NE(from, std::string::npos) << element;
        size_t to = text.find("</" + element + ">", from);
        if (to != std::string::npos) {
            to += element.size() + 3;
        } else {
            to = text.find("/>", from);
            ASSERT_NE(to, std::string::npos) << element;
            to += 2;
        }
        text.replace(from, to - from, xml);
        game_test::GameFolders::Write(file, text);
    }

    // The game up with this edition; the level in play and its player ready.
    // The result windows are the recording stand-ins unless the test wants
    // the screens' own.
    void Start(const std::string& edition, bool passedTutorial = true, bool standIns = true) {
        game_test::GameFolders::Write("game.plist",
                                      "<plist version=\"1.0\"><dict><key>edition</key><string>" + edition +
                                          "</string><key>lang</key><string>en</string><key>fullscreen</key><false/>"
                                          "</dict></plist>");
        gcGame::SetGameplayMaker(&gcGameplay::Make);
        KSM::KCWindowManager::RegisterType("SG_WINDOW_LEVEL_SCORE", &ScorePopup::Make);
        KSM::KCWindowManager::RegisterType("SG_FINISH_PANEL", &FinishPanel::Make);
        ScorePopup::inUse = standIns;
        ScorePopup::Calls().clear();
        FinishPanel::Calls().clear();
        ASSERT_TRUE(StartGame());
        game = App()->GetGame();
        ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
        ASSERT_TRUE(game->Init());
        gameplay = dynamic_cast<gcGameplay*>(game->GetGameplayController());
        ASSERT_NE(gameplay, nullptr);
        player = App()->GetPlayer();
        ASSERT_NE(player, nullptr);
        player->SetPassedTutorial(passedTutorial);
        game->PreloadGameplay();
        windows = App()->GetWindows();
        tap = std::make_unique<EventTap>();
        App()->GetEventBus()->Subscribe(tap.get());

        Active() = this;
        hooks.Install(KSM::OnPress, &OnPressHook);
        hooks.Install(KSM::OnRelease, &OnReleaseHook);
        hooks.Install(KSM::OnPointerMove, &OnMoveHook);
    }

    // A level of the current pack, dealt and landed.
    void Open(int level, const std::string& pack = "pack_01") {
        ASSERT_TRUE(game->StartLevel(level, pack));
        Settle();
        tap->Take();
    }

    void Frame() {
        KSM::gFrameTime = kFrame;
        game->Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Nothing moves on a table that has been left.
    bool AnythingFlies() {
        gcCardsBoard& board = Board();
        return board.IsActive() && table_pointer::AnythingFlies(board);
    }
    // What still flies, for a failure's message.
    std::string Flights() {
        gcCardsBoard& board = Board();
        gcAddDeck& deck = board.GetAddDeck();
        std::string text = "table " + std::to_string(board.GetWaiter().GetFlyingCount()) + ", stock " +
                           std::to_string(deck.GetStock().GetWaiter().GetFlyingCount()) + ", abyss " +
                           std::to_string(deck.GetDiscard().GetWaiter().GetFlyingCount());
        for (size_t i = 0; i < deck.GetSlotCount(); ++i)
            text += ", slot " + std::to_string(deck.GetSlot(i)->GetWaiter().GetFlyingCount());
        text += ", paused " + std::to_string(gameplay->GetPauseCount()) + ", active " +
                std::to_string(board.IsActive());
        return text;
    }
    // Frames until every flight has landed and the windows have settled. A
    // trophy reached on the way is dismissed with its OK, as a player would.
    void Settle() {
        for (int i = 0; i < 900 && (AnythingFlies() || WindowsMove()); ++i) {
            DismissTrophy();
            Frame();
        }
        EXPECT_FALSE(AnythingFlies()) << Flights();
        Frames(2);
    }
    void DismissTrophy() {
        KSM::KCWindow* popup = windows->FindOpen("trophy_get");
        if (!popup || popup->IsInTransition()) return;
        ClickWidget(popup->GetGuiRoot(), 2);
    }
    // A widget clicked where it shows; false when there is none of that id.
    static bool ClickWidget(KSM::KCGuiRoot* gui, int32_t id) {
        KSM::KC_GUI_OBJECT* widget = gui ? gui->FindById(id) : nullptr;
        if (!widget) return false;
        const KSM::KS_VECTOR3 p = widget->GetTransform()->GetWorld().position;
        ClickAt(p.x, p.y);
        return true;
    }
    // The text of a wide-text label; "<none>" without one.
    static std::wstring LabelText(KSM::KCGuiRoot* gui, int32_t id) {
        KSM::KC_GUI_WLABEL* label = gui ? KSM::FindWLabel(gui, id) : nullptr;
        return label ? label->GetText() : L"<none>";
    }
    bool WindowsMove() {
        for (KSM::KCWindow* window : windows->GetOpenWindows())
            if (window->IsInTransition()) return true;
        return !windows->GetQueue().empty();
    }

    // The pointer through SDL, the message pump and the input callbacks.
    static void ClickAt(float x, float y) { table_pointer::ClickAt(x, y); }
    void ClickCard(const gcCard* card) {
        ASSERT_NE(card, nullptr);
        const KSM::KS_VECTOR2 p = card->GetTransform().GetPosition();
        ClickAt(p.x, p.y);
    }
    void ClickCard(int id) { ClickCard(CardById(id)); }
    // Two cards clicked, then their flight waited out.
    void Pair(int a, int b) {
        ClickCard(a);
        ClickCard(b);
        Settle();
    }
    void ClickStock() {
        const KSM::KS_TRANSFORM* t = Board().GetAddDeck().GetStock().GetBackSprite().GetTransform();
        ClickAt(t->GetPosition().x, t->GetPosition().y);
        Settle();
    }
    void Command(const char* command) { game->OnCommand(command); }

    gcCardsBoard& Board() { return gameplay->GetBoard(); }
    gcCard* CardById(int id) {
        for (gcCard* card : Board().GetDeck().GetCards())
            if (card->GetId() == id) return card;
        return nullptr;
    }
    gcCard* SlotTop(size_t slot) {
        gcCardPile* pile = Board().GetAddDeck().GetSlot(slot);
        return pile ? pile->GetTop() : nullptr;
    }
    int Counter(const char* key) { return player->GetCounter(key); }
    int Stat(const char* key) { return gameplay->GetStats().getInt(key); }
    std::vector<int32_t> Balls() { return Board().GetBalls(); }
    gLevelInfo* Record(int level) { return player->GetLevelInfo("pack_01", level, gPlayer_Solitaire::kCurrent); }

    gcGame* game = nullptr;
    gcGameplay* gameplay = nullptr;
    gPlayer_Solitaire* player = nullptr;
    KCWindowManager* windows = nullptr;
    std::unique_ptr<EventTap> tap;

private:
    static GameplayFixture*& Active() {
        static GameplayFixture* active = nullptr;
        return active;
    }
    static int32_t OnPressHook(uintptr_t code) { return Active() ? Active()->game->OnPress(int(code)) : 0; }
    static int32_t OnReleaseHook(uintptr_t code) { return Active() ? Active()->game->OnRelease(int(code)) : 0; }
    static int32_t OnMoveHook(uintptr_t) { return Active() ? Active()->game->OnMouseMove() : 0; }
    input_hooks::KCInputHooks hooks{"gameplay test"};
};

}  // namespace gameplay_test
