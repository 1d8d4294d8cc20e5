#pragma once
// The level's HUD without the level: the game up on the sample data (its
// strings, fonts and a selected player), the shop's items, level statistics
// that announce their changes as the level's do, and a HUD layer that reads
// them. Tests drive it with bus events and 1/60 s frames; "level_" commands
// land in a recorder.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/data/localization.h"
#include "engine/data/plist.h"
#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "engine/render/font_manager.h"
#include "engine/services/store_item.h"
#include "game/core/game.h"
#include "game/core/game_events.h"
#include "game/core/player.h"
#include "game/play/hud_layer.h"
#include "game_fixture.h"
#include "gui/input_hooks.h"
#include "gui/sdl_events.h"

namespace hud_test {

constexpr float kFrame = 1.0f / 60.0f;

// The shop as the HUD's store links see it.
constexpr const char* kShopXml = R"(<shop>
  <item name="player_joker_amount" price="150" endless="true"/>
  <item name="player_shuffle_amount" price="100" endless="true"/>
  <item name="player_slots_amount" price="500" value="3">
    <item name="player_slots_amount" price="1000" value="4"/>
  </item>
</shop>)";

using game_test::RecordingGameplay;

class HudFixture : public game_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(StartGame());
        ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
        pugi::xml_document* strings = KSM::gResourceRepository->GetXml("strings.xml");
        ASSERT_NE(strings, nullptr);
        App()->GetStrings()->Load(*strings);
        KSM::gResourceRepository->Release("strings.xml");
        pugi::xml_document* fonts = KSM::gResourceRepository->GetXml("data/share/font fonts.xml");
        ASSERT_NE(fonts, nullptr);
        App()->GetFonts()->Load(fonts->document_element());
        KSM::gResourceRepository->Release("data/share/font fonts.xml");

        game = App()->GetGame();
        pugi::xml_document* templ = KSM::gResourceRepository->GetXml("data/share/main/other player.xml");
        ASSERT_NE(templ, nullptr);
        ASSERT_TRUE(game->GetPlayerTemplate()->LoadXml(templ->document_element()));
        KSM::gResourceRepository->Release("data/share/main/other player.xml");
        player = game->CreatePlayer(L"Ann");
        ASSERT_NE(player, nullptr);
        game->SelectPlayer(player);

        ASSERT_TRUE(shop.load_string(kShopXml));
        ASSERT_TRUE(KSM::KCStoreItem::LoadList(game->GetStoreItems(), shop.document_element()));

        stats.setObserver(game, &gcGame::ChangeCallback);
        game->SetGameplay(&gameplay);
        layer = std::make_unique<gcHUD_Layer>();
        layer->SetLevelStats(&stats);
    }

    void TearDown() override {
        layer.reset();
        if (game)
            game->SetGameplay(nullptr);
        EngineFixture::TearDown();
    }

    KSM::gEventBus* Bus() { return App()->GetEventBus(); }

    // A test's window files go beside the sample's, before the engine starts.
    static void WriteHud(const std::string& name, const std::string& xml) {
        game_test::GameFolders::Write("data/share/main/other/" + name, xml);
    }

    // A window file of the data loaded by the layer, as the class it names.
    template <typename T>
    T* LoadHud(const std::string& name) {
        KSM::KCWindow* window = layer->LoadWindow("data/share/main/other " + name);
        EXPECT_NE(window, nullptr) << name;
        T* typed = dynamic_cast<T*>(window);
        EXPECT_NE(typed, nullptr) << name;
        return typed;
    }

    // Opens every HUD window and lets the shows end.
    void OpenAll() {
        layer->PrepareAll();
        layer->OpenAll();
        Frames(60);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            KSM::gFrameTime = kFrame;
            layer->Update();
        }
    }

    // Presses and releases the left button at a point, through the platform
    // pump into the layer, as the gameplay hands it input.
    void Click(int x, int y) {
        input_hooks::KCInputHooks hooks("hud test");
        Active() = this;
        hooks.Install(KSM::OnPress, &OnPress);
        hooks.Install(KSM::OnRelease, &OnRelease);
        hooks.Install(KSM::OnPointerMove, &OnMove);
        for (const SDL_Event& e : {sdl_events::Motion(x, y), sdl_events::MouseButton(true, SDL_BUTTON_LEFT),
                                   sdl_events::MouseButton(false, SDL_BUTTON_LEFT)}) {
            SDL_Event copy = e;
            ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
            KSM::gInput->Update();
            KSM::KCInput::PumpMessages(KSM::gInput, KSM::gPlatformWindow);
        }
        Active() = nullptr;
    }

    gcGame* game = nullptr;
    gPlayer_Solitaire* player = nullptr;
    KSM::gPlist stats;
    RecordingGameplay gameplay;
    std::unique_ptr<gcHUD_Layer> layer;
    pugi::xml_document shop;

private:
    static HudFixture*& Active() {
        static HudFixture* active = nullptr;
        return active;
    }
    static int32_t OnPress(uintptr_t code) {
        Active()->layer->OnPress(int32_t(code));
        return 0;
    }
    static int32_t OnRelease(uintptr_t code) {
        Active()->layer->OnRelease(int32_t(code));
        return 0;
    }
    static int32_t OnMove(uintptr_t) {
        Active()->layer->OnMouseMove();
        return 0;
    }
};

}  // namespace hud_test
