/*
 * Runs a real cards board without the rest of the gameplay, so that a test can lay out a level,
 * act on it and read back what happened. StartEdition must come first, as it creates the player,
 * board and event log that the other helpers use. A level then arrives through Start or StartFile,
 * as XML text or as a resource. Time moves only when a test calls Frame, directly or through
 * Settle, and each frame also delivers the queued events to the log. Presses take a separate way,
 * through static hooks to the active fixture's board, and their answers collect in pressResults.
 */
#pragma once
// The card table's test bench: the game's engine and facade up on the sample
// data with a chosen edition, the card sheet and the table's resources
// mounted, a player with a slot count, the cards field built and loaded, and
// a listener that logs the table's events after everyone else (as the
// gameplay controller would). The pointer reaches the field through real SDL
// events, the message pump and the engine's input callbacks; frames run at
// a player's 1/60 s.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/data/localization.h"
#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "engine/services/event_bus.h"
#include "game/core/card_atlas.h"
#include "game/core/game.h"
#include "game/core/game_events.h"
#include "game/core/player.h"
#include "game/play/cards_board.h"
#include "game_fixture.h"
#include "gui/input_hooks.h"
#include "gui/sdl_events.h"
#include "table_pointer.h"

namespace card_test {

using Log = std::vector<std::string>;

// Fixed rather than measured, so flights take the same number of frames on every machine.
constexpr float kFrame = 1.0f / 60.0f;

// One card of a level file written by a test.
struct CardSpec {
    // The over and under lists hold the ids of other cards in the same level. The constructor lets
    // a test write short braces and lets vectors build cards in place.
    CardSpec(int id_, float x_, float y_, int value_, bool special_ = false, std::vector<int> over_ = {},
             std::vector<int> under_ = {}, int z_ = 0)
        : id(id_), x(x_), y(y_), value(value_), special(special_), over(std::move(over_)), under(std::move(under_)),
          z(z_) {}
    int id = 0;
    float x = 0;
    float y = 0;
    int value = -1;
    bool special = false;
    std::vector<int> over;
    std::vector<int> under;
    int z = 0;
};

// Every card gets an assigned value and a zero angle, so a level written here does not take its
// cards' values from the dealing order. The text goes in without escaping, so a deck string must
// not contain a quote.
inline std::string LevelXml(const std::vector<CardSpec>& cards, int stock = 0, const std::string& deck = "",
                            unsigned bonus = 0, int levelNumber = 0) {
    std::string xml = "<level levelNumber='" + std::to_string(levelNumber) + "' numberOfBonusCards='" +
                      std::to_string(bonus) + "' numberOfCardsInStockPile='" + std::to_string(stock) +
                      "' deck='" + deck + "'>";
    for (const CardSpec& c : cards) {
        xml += "<card id='" + std::to_string(c.id) + "' zLayer='" + std::to_string(c.z) + "' x='" +
               std::to_string(c.x) + "' y='" + std::to_string(c.y) + "' angle='0' assignedValue='" +
               std::to_string(c.value) + "' isSpecial='" + (c.special ? "true" : "false") + "'>";
        for (int o : c.over) xml += "<over>" + std::to_string(o) + "</over>";
        for (int u : c.under) xml += "<under>" + std::to_string(u) + "</under>";
        xml += "</card>";
    }
    return xml + "</level>";
}

// Logs the table's events, last on the bus. A hook may act inside the
// delivery of a removal, as the gameplay's scoring does.
class EventLog : public KSM::gListener {
public:
    // This only binds the handlers. Nothing arrives until StartEdition subscribes the log to the
    // bus.
    EventLog() {
        BindGameEvent<GameEvent::CardSelected, &EventLog::OnCardSelected>(this);
        BindGameEvent<GameEvent::PairChosen, &EventLog::OnPairChosen>(this);
        BindGameEvent<GameEvent::PairRemoved, &EventLog::OnPairRemoved>(this);
        BindGameEvent<GameEvent::PairRestored, &EventLog::OnPairRestored>(this);
        BindGameEvent<GameEvent::CardReturned, &EventLog::OnCardReturned>(this);
        BindGameEvent<GameEvent::TableClicked, &EventLog::OnTableClicked>(this);
        BindGameEvent<GameEvent::StockEmpty, &EventLog::OnStockEmpty>(this);
        BindGameEvent<GameEvent::DealBegins, &EventLog::OnDealBegins>(this);
        BindGameEvent<GameEvent::DealDone, &EventLog::OnDealDone>(this);
        BindGameEvent<GameEvent::LevelStarted, &EventLog::OnLevelStarted>(this);
        BindGameEvent<GameEvent::LevelShown, &EventLog::OnLevelShown>(this);
        BindGameEvent<GameEvent::CardsLanded, &EventLog::OnCardsLanded>(this);
        BindGameEvent<GameEvent::GoalReached, &EventLog::OnGoalReached>(this);
        BindGameEvent<GameEvent::ChainClick, &EventLog::OnChainClick>(this);
        BindGameEvent<GameEvent::ChainMatch, &EventLog::OnChainMatch>(this);
        BindGameEvent<GameEvent::ChainCardRemoved, &EventLog::OnChainCardRemoved>(this);
        BindGameEvent<GameEvent::ChainCardRestored, &EventLog::OnChainCardRestored>(this);
        BindGameEvent<GameEvent::CardMarkedRemoved, &EventLog::OnCardMarkedRemoved>(this);
    }

    // Entries that start with the prefix (all for an empty one), emptied.
    Log Take(const std::string& prefix = "") {
        Log out;
        for (const std::string& e : entries)
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        // The whole log goes, including entries that did not match. A test that needs two kinds of
        // event from the same stretch has to take them together with an empty prefix.
        entries.clear();
        return out;
    }

    Log entries;
    // Optional. It runs after the removal has been logged, so events that it causes appear behind
    // the PairRemoved entry.
    std::function<void(gcCard*, gcCard*)> onPairRemoved;

private:
    static std::string Id(const gcCard* c) { return c ? std::to_string(c->GetId()) : "none"; }
    void Add(const std::string& e) { entries.push_back(e); }
    void OnCardSelected(gcCard* c) { Add("CardSelected:" + Id(c)); }
    void OnPairChosen(gcCard* a, gcCard* b) { Add("PairChosen:" + Id(a) + "," + Id(b)); }
    void OnPairRemoved(gcCard* a, gcCard* b) {
        Add("PairRemoved:" + Id(a) + "," + Id(b));
        if (onPairRemoved) onPairRemoved(a, b);
    }
    void OnPairRestored(gcCard* a, gcCard* b) { Add("PairRestored:" + Id(a) + "," + Id(b)); }
    void OnCardReturned(gcCard* c) { Add("CardReturned:" + Id(c)); }
    void OnTableClicked() { Add("TableClicked"); }
    void OnStockEmpty() { Add("StockEmpty"); }
    void OnDealBegins() { Add("DealBegins"); }
    void OnDealDone() { Add("DealDone"); }
    void OnLevelStarted() { Add("LevelStarted"); }
    void OnLevelShown() { Add("LevelShown"); }
    void OnCardsLanded() { Add("CardsLanded"); }
    void OnGoalReached() { Add("GoalReached"); }
    void OnChainClick(gcCard* c) { Add("ChainClick:" + Id(c)); }
    void OnChainMatch(gcCard* c) { Add("ChainMatch:" + Id(c)); }
    void OnChainCardRemoved(gcCard* c) { Add("ChainCardRemoved:" + Id(c)); }
    void OnChainCardRestored(gcCard* c) { Add("ChainCardRestored:" + Id(c)); }
    void OnCardMarkedRemoved() { Add("CardMarkedRemoved"); }
};

// Stands in for the gameplay controller behind gcGame's "level_" commands.
class CommandLog : public KIGameplayCommands {
public:
    int OnCommand(const char* command) override {
        commands.push_back(command);
        // Every command is reported as handled, whatever it says.
        return 1;
    }
    Log commands;
};

class CardTableFixture : public game_test::EngineFixture {
protected:
    // The order matters. The hooks go first so that no input reaches a board being torn down, and
    // the game lets go of the gameplay and the player before those objects end. The sheet is
    // released while the repository still exists, before the base class shuts the engine down. The
    // null checks cover a test that never got the game running.
    void TearDown() override {
        hooks.Restore();
        Active() = nullptr;
        if (gcGame* game = App() ? App()->GetGame() : nullptr) game->SetGameplay(nullptr);
        events.reset();
        board.reset();
        if (App()) App()->SetPlayer(nullptr);
        player.reset();
        if (faces && KSM::gResourceRepository) KSM::gResourceRepository->ReleaseTexture(faces);
        faces = nullptr;
        game_test::EngineFixture::TearDown();
    }

    // The game up with this edition, the table built and loaded.
    void StartEdition(const std::string& edition, int slots = 2) {
        // The edition is read from this file at startup, so it has to be written before StartGame.
        game_test::GameFolders::Write(
            "game.plist", "<plist version=\"1.0\"><dict><key>edition</key><string>" + edition +
                              "</string><key>lang</key><string>en</string><key>fullscreen</key><false/></dict></plist>");
        // A failed ASSERT returns from this helper only. The test body would go on with no board
        // built.
        ASSERT_TRUE(StartGame());
        ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
        if (pugi::xml_document* strings = KSM::gResourceRepository->GetXml("strings.xml")) {
            App()->GetStrings()->Load(*strings);
            KSM::gResourceRepository->Release("strings.xml");
        }
        faces = KSM::gResourceRepository->GetTexture("data/share/image/cards faces_0.png");
        // A sheet that could not be loaded would show up as the default texture, and the atlas
        // would then cut its cells from the wrong picture.
        ASSERT_NE(faces, KSM::gRender->GetDefaultTexture());
        atlas.SetTexture(faces);

        player = std::make_unique<gPlayer_Solitaire>();
        // The slot count is set before the observer is attached, so the game is not notified of
        // this first value. Later changes through SetSlots do reach it.
        player->SetCounter("player_slots_amount", slots);
        player->SetObserver(App()->GetGame(), &gcGame::ChangeCallback);
        App()->SetPlayer(player.get());

        board = std::make_unique<gcCardsBoard>(&atlas);
        events = std::make_unique<EventLog>();
        App()->GetEventBus()->Subscribe(events.get());
        App()->GetGame()->SetGameplay(&gameplay);
        board->LoadResources();

        // Set once the board exists, because the hooks use the board of the active fixture without
        // checking it.
        Active() = this;
        hooks.Install(KSM::OnPress, &OnPressHook);
        hooks.Install(KSM::OnPointerMove, &OnMoveHook);
    }

    void SetSlots(int slots) { player->SetCounter("player_slots_amount", slots); }

    // Lays the level out and lets the cards fly in.
    void Start(const std::string& levelXml, bool settle = true) {
        // The document is a member, so the level node handed to the board stays valid after this
        // call.
        ASSERT_TRUE(level.load_string(levelXml.c_str())) << levelXml;
        ASSERT_TRUE(board->StartLevel(level.child("level")));
        if (settle) Settle();
        // The events of the start are dropped, so a test sees only what its own actions cause.
        events->Take();
    }

    void StartFile(const std::string& resource, bool settle = true) {
        // The pack's folder, as the packs mount it.
        KSM::gResourceRepository->Load(resource.substr(0, resource.find(' ')));
        pugi::xml_document* document = KSM::gResourceRepository->GetXml(resource);
        ASSERT_NE(document, nullptr) << resource;
        // Reset makes a deep copy, which is why the repository's document can be released right
        // after it.
        level.reset(*document);
        KSM::gResourceRepository->Release(resource);
        ASSERT_TRUE(board->StartLevel(level.child("level")));
        if (settle) Settle();
        events->Take();
    }

    // One frame of the level: the field's update, then the queued events.
    void Frame() {
        // The frame time is a global of the engine, so it is set again before each update.
        KSM::gFrameTime = kFrame;
        board->Update();
        App()->GetEventBus()->Flush();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool AnythingFlies() { return table_pointer::AnythingFlies(*board); }
    // Frames until every flight has landed (ten seconds at most).
    void Settle() {
        // 600 frames at 1/60 s are the ten seconds. A flight still going then fails the test but
        // does not hang it. The frame at the end runs even when nothing was flying, so one call
        // always updates the board and delivers queued events.
        for (int i = 0; i < 600 && AnythingFlies(); ++i) Frame();
        EXPECT_FALSE(AnythingFlies());
        Frame();
    }

    // The pointer through SDL, the message pump and the input callbacks.
    static void MoveTo(int x, int y) { table_pointer::MoveTo(x, y); }
    static void Press(Uint8 button = SDL_BUTTON_LEFT) { table_pointer::Press(button); }
    static void ClickAt(int x, int y) { table_pointer::ClickAt(float(x), float(y)); }
    // The click goes to where the card is at this moment. Let flights land first, or it aims at a
    // point on the way.
    void ClickCard(const gcCard* card) {
        const KSM::KS_VECTOR2 p = card->GetTransform().GetPosition();
        table_pointer::ClickAt(p.x, p.y);
    }

    // Searches the whole deck and not just the level's cards. The result is null when no card has
    // the id.
    gcCard* Card(int id) {
        for (gcCard* card : board->GetDeck().GetCards())
            if (card->GetId() == id) return card;
        return nullptr;
    }

    // Draws the table over its felt and writes the picture.
    void Screenshot(const std::string& name) {
        KSM::G_SPRITE felt("data/share/image/table table_bg.png");
        felt.Reload();
        // Half of 1024 by 768, which centres the felt on the table.
        felt.GetTransform()->SetPosition(512.0f, 384.0f, 0.0f);
        ASSERT_EQ(KSM::gRender->BeginFrame(), 1);
        // The felt is drawn before the board, or it would cover the cards.
        felt.DrawWorld();
        board->Render();
        const std::string folder = std::string(std::getenv("KSM_BINARY_DIR")) + "/test_shots";
        std::filesystem::create_directories(folder);
        // The picture is taken while the frame is still open, after everything has been drawn into
        // it.
        EXPECT_TRUE(KSM::gRender->SaveScreenshot(folder + "/" + name + ".png"));
        KSM::gRender->EndFrame();
        felt.Release();
    }

    // The board is given a pointer to the atlas, so the atlas is declared first and is destroyed
    // after it.
    gcCardAtlas atlas;
    KSM::KS_TEXTURE* faces = nullptr;
    std::unique_ptr<gPlayer_Solitaire> player;
    std::unique_ptr<gcCardsBoard> board;
    std::unique_ptr<EventLog> events;
    CommandLog gameplay;
    pugi::xml_document level;
    // What the field answered to each press.
    std::vector<int32_t> pressResults;

private:
    // The hooks are plain static functions that receive nothing but a code, so this pointer is
    // their only way to the fixture. It holds one fixture at a time and is null outside a started
    // test.
    static CardTableFixture*& Active() {
        static CardTableFixture* active = nullptr;
        return active;
    }
    static int32_t OnPressHook(uintptr_t code) {
        // The board's answer is kept for the test, and the hook itself returns 0 whatever that
        // answer was.
        if (Active()) Active()->pressResults.push_back(Active()->board->OnMouseDown(int32_t(code)));
        return 0;
    }
    static int32_t OnMoveHook(uintptr_t) {
        if (Active()) Active()->board->OnPointerMove();
        return 0;
    }
    input_hooks::KCInputHooks hooks{"card table test"};
};

}  // namespace card_test
