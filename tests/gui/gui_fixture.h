#pragma once
// Helpers of the GUI tests: a probe widget whose slots answer what a test
// scripts and count their calls, and a fixture with a renderer on a recording
// device, a repository with a test group, a real offscreen SDL window and the
// input state, whose press, release and pointer-move callbacks feed a GUI
// tree the way the game's callbacks do.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/core/callback.h"
#include "engine/gui/gui_object.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "render/sprite_fixture.h"
#include "input_hooks.h"
#include "sdl_events.h"

namespace gui_test {

// A widget that reports whatever code a test gives each slot.
class KCProbe : public KSM::KC_GUI_OBJECT {
public:
    explicit KCProbe(int32_t id, KSM::KS_TEXTURE* texture = nullptr) : KC_GUI_OBJECT(id), texture(texture) {}

    KSM::KS_GUI_EVENT* Update() override { return Answer(updateCode, updates); }
    KSM::KS_GUI_EVENT* OnButtonDown() override { return Answer(downCode, downs); }
    KSM::KS_GUI_EVENT* OnButtonUp() override { return Answer(upCode, ups); }
    KSM::KS_GUI_EVENT* OnMouseMove() override { return Answer(moveCode, moves); }
    void Draw() override {
        if (drawLog) drawLog->push_back(GetId());
    }
    KSM::KS_TEXTURE* GetTexture() override { return texture; }

    int32_t updateCode = 0, downCode = 0, upCode = 0, moveCode = 0;
    int updates = 0, downs = 0, ups = 0, moves = 0;
    KSM::KS_TEXTURE* texture;
    std::vector<int32_t>* drawLog = nullptr;

private:
    KSM::KS_GUI_EVENT* Answer(int32_t code, int& calls) {
        ++calls;
        return code != 0 ? Report(code) : nullptr;
    }
};

// What the input callbacks got back from the tree, one entry per callback.
struct KS_WALK {
    std::string walk;  // "down", "up", "move"
    int32_t id = -1;   // -1 when the walk returned nothing
    int32_t code = 0;
};

class GuiInputFixture : public sprite_test::RenderFixture {
protected:
    void SetUp() override {
        sprite_test::RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        window = std::make_unique<KSM::KCPlatformWindow>();
        window->Create("gui test");
        ASSERT_NE(window->GetSDLWindow(), nullptr) << SDL_GetError();
        input = std::make_unique<KSM::KCInput>();
        gui = std::make_unique<KSM::KCGuiRoot>();
        Active() = this;
        inputHooks.Install(KSM::OnPress, &OnPress);
        inputHooks.Install(KSM::OnRelease, &OnRelease);
        inputHooks.Install(KSM::OnPointerMove, &OnMove);
        input->Update();
        Pump();  // whatever creating the window queued
        walks.clear();
    }

    void TearDown() override {
        inputHooks.Restore();
        Active() = nullptr;
        gui.reset();  // before the repository its widgets took textures from
        input.reset();
        window.reset();
        sprite_test::RenderFixture::TearDown();
    }

    // One update step of the main loop: the key states age, then the pump
    // runs the callbacks for what was pushed.
    void Step() {
        input->Update();
        Pump();
    }
    void Pump() { KSM::KCInput::PumpMessages(input.get(), window.get()); }

    void MoveTo(int x, int y) {
        Push(sdl_events::Motion(x, y));
        Step();
    }
    void Button(bool down, Uint8 button = SDL_BUTTON_LEFT) {
        Push(sdl_events::MouseButton(down, button));
        Step();
    }
    void Key(bool down, SDL_Keycode sym, SDL_Scancode scancode) {
        Push(sdl_events::Key(down, sym, scancode));
        Step();
    }

    // The tree the callbacks feed.
    std::unique_ptr<KSM::KCGuiRoot> gui;
    std::vector<KS_WALK> walks;
    std::unique_ptr<KSM::KCPlatformWindow> window;
    std::unique_ptr<KSM::KCInput> input;

private:
    static GuiInputFixture*& Active() {
        static GuiInputFixture* active = nullptr;
        return active;
    }
    static void Record(const char* walk, const KSM::KS_GUI_EVENT* event) {
        KS_WALK w;
        w.walk = walk;
        if (event) {
            w.id = event->id;
            w.code = event->code;
        }
        Active()->walks.push_back(w);
    }
    static int32_t OnPress(uintptr_t) {
        Record("down", Active()->gui->OnButtonDown());
        return 0;
    }
    static int32_t OnRelease(uintptr_t) {
        Record("up", Active()->gui->OnButtonUp());
        return 0;
    }
    static int32_t OnMove(uintptr_t) {
        Record("move", Active()->gui->OnMouseMove());
        return 0;
    }

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    input_hooks::KCInputHooks inputHooks{"gui test"};
};

}  // namespace gui_test
