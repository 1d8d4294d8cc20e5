#pragma once
// The game's screens on the sample data: the facade up, the screens' window
// files loaded into the main window manager, and the pointer driven through
// real SDL events, offered to the tutorial before the windows as the game
// does. Frames run at a player's 1/60 s.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/files/resource_repository.h"
#include "engine/data/localization.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/tutorial.h"
#include "game_fixture.h"
#include "../gui/input_hooks.h"
#include "../gui/sdl_events.h"

namespace game_test {

class ScreensFixture : public EngineFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void TearDown() override {
        m_hooks.Restore();
        EngineFixture::TearDown();
    }

    // The game on a display of the given size with the screens' windows.
    // A language folder ("data/ru") replaces the settings' language.
    void StartScreens(int displayWidth = 1600, int displayHeight = 1200, const std::string& language = "") {
        ASSERT_TRUE(StartGame(displayWidth, displayHeight));
        windows = App()->GetWindows();
        ASSERT_NE(windows, nullptr);
        ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
        const std::string folder = language.empty() ? App()->GetLanguageFolder() : language;
        if (!language.empty())
            KSM::gResourceRepository->Load(folder);
        // The texts, as the game's init reads them.
        pugi::xml_document* strings = KSM::gResourceRepository->GetXml(folder + " strings.xml");
        ASSERT_NE(strings, nullptr);
        App()->GetStrings()->Load(*strings, 0, 0);
        KSM::gResourceRepository->Release(folder + " strings.xml");
        for (const char* file : {"window_player_list", "window_player_enter_name", "window_player_confirm_delete",
                                 "window_options", "window_help", "window_credits", "window_tutorial_skip"})
        {
            KSM::KCWindow* window = windows->LoadWindow(std::string("data/share/main/other ") + file + ".xml");
            ASSERT_NE(window, nullptr) << file;
            windows->LocalizeWindowTree(window);
        }
        m_hooks.Install(KSM::OnPress, &OnPressHook);
        m_hooks.Install(KSM::OnRelease, &OnReleaseHook);
        m_hooks.Install(KSM::OnPointerMove, &OnMoveHook);
        Step();
    }

    // A player made from the template and made current, as the title does.
    gPlayer_Solitaire* MakeCurrent(const wchar_t* name) {
        gcGame* game = App()->GetGame();
        gPlayer_Solitaire* player = game->CreatePlayer(name);
        game->SelectPlayer(player);
        return player;
    }

    void Step() {
        KSM::gInput->Update();
        KSM::KCInput::PumpMessages(KSM::gInput, KSM::gPlatformWindow);
    }
    void Frame() {
        KSM::gFrameTime = kFrame;
        windows->Update();
    }
    // Long enough for every show and hide of the sample windows.
    void Settle() {
        for (int i = 0; i < 60; ++i)
            Frame();
    }
    void MoveTo(int x, int y) {
        SDL_Event e = sdl_events::Motion(x, y);
        SDL_PushEvent(&e);
        Step();
    }
    void Button(bool down) {
        SDL_Event e = sdl_events::MouseButton(down, SDL_BUTTON_LEFT);
        SDL_PushEvent(&e);
        Step();
    }
    // A pointer comes to rest over its target in more than one move.
    void Click(int x, int y) {
        MoveTo(x - 1, y);
        MoveTo(x, y);
        Button(true);
        Button(false);
        Frame();
    }
    // Types a text one key at a time, as SDL delivers keys that type
    // (letters and digits only).
    void Type(const std::string& text) {
        for (char c : text) {
            const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            const bool digit = lower >= '0' && lower <= '9';
            const SDL_Keycode sym = static_cast<SDL_Keycode>(lower);
            const SDL_Scancode code = digit ? static_cast<SDL_Scancode>(lower == '0' ? SDL_SCANCODE_0
                                                                                    : SDL_SCANCODE_1 + (lower - '1'))
                                            : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
            const char piece[2] = {c, 0};
            SDL_Event down = sdl_events::Key(true, sym, code), typed = sdl_events::Text(piece),
                      up = sdl_events::Key(false, sym, code);
            SDL_PushEvent(&down);
            SDL_PushEvent(&typed);
            Step();
            Frame();
            SDL_PushEvent(&up);
            Step();
            Frame();
        }
    }
    // A click on the centre of a widget of an open window.
    void ClickWidget(const char* window, int32_t id) {
        KSM::KCWindow* w = windows->FindOpen(window);
        ASSERT_NE(w, nullptr) << window;
        KSM::KC_GUI_OBJECT* widget = w->GetGuiRoot()->FindById(id);
        ASSERT_NE(widget, nullptr) << window << " " << id;
        const KSM::KS_VECTOR3 p = widget->GetTransform()->GetWorld().position;
        Click(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    bool IsOpen(const char* window) { return windows->FindOpen(window) != nullptr; }

    // The table's felt, the open windows and the tutorial's overlay, written
    // to the build's "test_shots".
    void Screenshot(const std::string& name) {
        KSM::G_SPRITE felt("data/share/image/title title_bg.png");
        felt.Reload();
        felt.GetTransform()->SetPosition(512.0f, 384.0f, 0.0f);
        ASSERT_EQ(KSM::gRender->BeginFrame(), 1);
        felt.DrawWorld();
        windows->DrawAll();
        App()->GetTutorial()->Draw();
        const std::string folder = std::string(std::getenv("KSM_BINARY_DIR")) + "/test_shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(KSM::gRender->SaveScreenshot(folder + "/" + name + ".png"));
        KSM::gRender->EndFrame();
        felt.Release();
    }

    KSM::KCWindowManager* windows = nullptr;

private:
    static KSM::KCWindowManager* Windows() { return gcApp::Instance()->GetWindows(); }
    static int32_t OnPressHook(uintptr_t code) {
        if (!gcApp::Instance()->GetTutorial()->OnPress())
            Windows()->OnPress(static_cast<int32_t>(code));
        return 1;
    }
    static int32_t OnReleaseHook(uintptr_t code) {
        if (!gcApp::Instance()->GetTutorial()->OnRelease())
            Windows()->OnRelease(static_cast<int32_t>(code));
        return 1;
    }
    static int32_t OnMoveHook(uintptr_t) {
        if (!gcApp::Instance()->GetTutorial()->OnMouseMove())
            Windows()->OnMouseMove();
        return 1;
    }

    input_hooks::KCInputHooks m_hooks{"screens test"};
};

}  // namespace game_test
