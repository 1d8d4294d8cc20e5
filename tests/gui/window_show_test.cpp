// Showing and hiding windows frame by frame (the frame time driven by hand):
// where the window stands, when each hook and callback fires, what input does
// meanwhile, window bots, deferred unloading and the once-a-second hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/fx/live_object.h"
#include "engine/gui/button.h"
#include "engine/gui/window.h"
#include "engine/render/sprite.h"
#include "gui_fixture.h"
#include "window_fixture.h"

using namespace KSM;
using window_test::KCProbeWindow;
using window_test::Parse;
using window_test::Log;

namespace {

// Ticks the window as the manager does, with a frame time that adds up
// exactly in binary.
int32_t Tick(KCWindow& w, float dt = 0.125f) {
    gFrameTime = dt;
    return w.Update();
}

// Records the messages that reach the general bot list.
class KCRecordBot : public KC_BASE {
public:
    explicit KCRecordBot(std::vector<std::pair<int32_t, intptr_t>>* log) : m_log(log) {}
    int32_t Message(int32_t id, float, float, float, intptr_t data) override {
        if (id != KM_TICK && id != KM_DRAW) m_log->emplace_back(id, data);
        return 0;
    }

private:
    std::vector<std::pair<int32_t, intptr_t>>* m_log;
};

const std::vector<std::string> kTransitions = {"w:OnShow", "w:OnHid", "w:OnActivate", "w:OnDeactivate",
                                               "w:cb"};

class WindowShow : public ::testing::Test {
protected:
    void TearDown() override { gFrameTime = 0.0f; }
};

TEST_F(WindowShow, DefaultShowSlidesDownFromAboveAndSwallowsPresses) {
    auto w = Parse("<window _name='w'/>");
    w->Take();
    w->Show();
    EXPECT_EQ(w->Take(kTransitions), (Log{"w:OnShowBegin", "w:cb0", "w:OnShowStarted", "w:cb1"}));
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(w->IsInTransition());
    EXPECT_FLOAT_EQ(w->GetTransform()->position.x, 512.0f);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, -384.0f);

    // Half a second at 1/8 s a frame: presses are swallowed until the show
    // reports itself done.
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(Tick(*w), 2);
        EXPECT_EQ(w->OnButtonDown(1), KS_STOP) << frame;
        EXPECT_EQ(w->OnButtonUp(1), nullptr) << frame;
    }
    EXPECT_TRUE(w->Take(kTransitions).empty());
    EXPECT_EQ(Tick(*w), 2);
    EXPECT_EQ(w->Take(kTransitions), (Log{"w:OnShown", "w:cb2"}));
    EXPECT_FALSE(w->IsInTransition());
    EXPECT_EQ(w->OnButtonDown(1), 0);
    Tick(*w);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 384.0f);
    for (int i = 0; i < 4; ++i) Tick(*w);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 384.0f);

    // Showing an open window does nothing.
    w->Show();
    EXPECT_TRUE(w->Take(kTransitions).empty());
}

TEST_F(WindowShow, HideLeavesDownwardAndReportsHiddenOnce) {
    auto w = Parse("<window _name='w' _timeHide='0.25'/>");
    w->Show(true);
    Tick(*w);
    w->Take();
    w->Hide();
    EXPECT_EQ(w->Take(kTransitions), (Log{"w:OnHideBegin", "w:cb3", "w:OnHideStarted", "w:cb4"}));
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->OnButtonDown(1), KS_STOP);
    EXPECT_EQ(Tick(*w), 2);
    EXPECT_EQ(Tick(*w), 0);  // the hide ended in this update
    EXPECT_EQ(w->Take(kTransitions), (Log{"w:OnHidden", "w:cb5"}));
    EXPECT_TRUE(w->IsHidden());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->IsInTransition());
    // Back at the open-from point, ready for the next show.
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, -384.0f);
    EXPECT_EQ(Tick(*w), 0);
    EXPECT_TRUE(w->Take(kTransitions).empty());
    // Hiding a closed window does nothing.
    w->Hide();
    EXPECT_TRUE(w->Take(kTransitions).empty());
}

TEST_F(WindowShow, InstantShowWaitsOutOfSightForItsDelay) {
    auto w = Parse("<window _name='w' _delayShow='0.25'/>");
    w->Show(true);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.x, -1000.0f);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, -1000.0f);
    Tick(*w);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.x, -1000.0f);
    EXPECT_TRUE(w->IsInTransition());
    w->Take();
    Tick(*w);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.x, 512.0f);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 384.0f);
    EXPECT_EQ(w->Take(kTransitions), (Log{"w:OnShown", "w:cb2"}));

    // An open type that names nothing shows the same way.
    auto plain = Parse("<window _name='w' _typeOpen='POP'/>");
    plain->Show(false);
    EXPECT_FLOAT_EQ(plain->GetTransform()->position.x, -1000.0f);
    Tick(*plain);
    EXPECT_FLOAT_EQ(plain->GetTransform()->position.y, 384.0f);
    EXPECT_FALSE(plain->IsInTransition());
}

TEST_F(WindowShow, AMovingShowOfTimeZeroIsDoneAtOnceWhileTheMoveTakesASecond) {
    auto w = Parse("<window _name='w' _timeShow='0'/>");
    w->Show();
    w->Take();
    Tick(*w);
    EXPECT_EQ(w->Take(kTransitions), (Log{"w:OnShown", "w:cb2"}));
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, -384.0f);
    for (int i = 0; i < 4; ++i) Tick(*w);  // half a second in
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 0.0f);
    for (int i = 0; i < 5; ++i) Tick(*w);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 384.0f);
}

TEST_F(WindowShow, FadeKeepsThePlaceAndFadesTheBackground) {
    auto w = Parse(
        "<window _name='w' _typeOpen='SH_FADE' _typeClose='SH_FADE' _timeShow='1'>"
        "<background START_COLOR='0 255 255 255' END_COLOR='255 255 255 255'>bg.png</background></window>");
    G_SPRITE* bg = w->GetBackground();
    ASSERT_NE(bg, nullptr);
    w->Show();
    EXPECT_FLOAT_EQ(w->GetTransform()->position.x, 512.0f);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 384.0f);
    EXPECT_EQ(bg->GetColor().value >> 24, 0u);
    for (int i = 0; i < 5; ++i) Tick(*w);  // the fade has run half a second
    EXPECT_EQ(bg->GetColor().value >> 24, 127u);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 384.0f);
    for (int i = 0; i < 6; ++i) Tick(*w);
    EXPECT_EQ(bg->GetColor().value, 0xFFFFFFFFu);
    EXPECT_FALSE(w->IsInTransition());

    // The hide fades back to the start colour.
    w->Hide();
    EXPECT_EQ(bg->GetColor().value, 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) Tick(*w);
    EXPECT_EQ(bg->GetColor().value >> 24, 159u);  // 255 - 255 * 3/8
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 384.0f);
    for (int i = 0; i < 4; ++i) Tick(*w);
    EXPECT_TRUE(w->IsHidden());
}

TEST_F(WindowShow, AHideCutsAShortShowWithoutItsShownReport) {
    auto w = Parse("<window _name='w' _timeShow='0.5' _timeHide='1'/>");
    w->Show();
    Tick(*w);
    w->Take();
    w->Hide();
    // Past the point where the show would have ended: the hide still runs.
    for (int i = 0; i < 4; ++i) {
        Tick(*w);
        EXPECT_TRUE(w->IsInTransition()) << i;
        EXPECT_EQ(w->OnButtonDown(1), KS_STOP) << i;
    }
    for (int i = 0; i < 4; ++i) Tick(*w);
    EXPECT_EQ(w->Take(kTransitions),
              (Log{"w:OnHideBegin", "w:cb3", "w:OnHideStarted", "w:cb4", "w:OnHidden", "w:cb5"}));
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, -384.0f);

    // A second hide while the first runs restarts it: still one report.
    w->Show(true);
    Tick(*w);
    w->Take();
    w->Hide();
    Tick(*w);
    w->Hide(true);
    for (int i = 0; i < 4; ++i) Tick(*w);
    EXPECT_EQ(w->Take({"w:OnHidden"}), (Log{"w:OnHidden"}));
}

// Hidden before its show's delay has run out (or before its first frame),
// a window never appeared: it disappears at once with the hide's hooks and
// callbacks, and no effect moves it across the screen.
TEST_F(WindowShow, AWindowHiddenBeforeItAppearedDisappearsAtOnce) {
    struct Case {
        const char* name;
        const char* xml;
        bool instant;
        int ticks;  // frames of 1/8 s between the show and the hide
    };
    const Case cases[] = {
        {"instant show within its delay", "<window _name='w' _delayShow='0.5'/>", true, 2},
        {"moving show within its delay", "<window _name='w' _delayShow='0.5'/>", false, 3},
        {"instant show before its first frame", "<window _name='w'/>", true, 0},
        {"moving show before its first frame", "<window _name='w' _typeClose='SH_MOVE_UP'/>", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Parse(c.xml);
        w->Show(c.instant);
        for (int i = 0; i < c.ticks; ++i) EXPECT_EQ(Tick(*w), 2);
        w->Take();
        w->Hide();
        EXPECT_EQ(w->Take(kTransitions),
                  (Log{"w:OnHideBegin", "w:cb3", "w:OnHideStarted", "w:cb4", "w:OnHidden", "w:cb5"}));
        EXPECT_TRUE(w->IsHidden());
        EXPECT_FALSE(w->IsOpen());
        EXPECT_FALSE(w->IsInTransition());
        EXPECT_EQ(w->GetEffectBots().Size(), 0u);
        EXPECT_FLOAT_EQ(w->GetTransform()->position.y, w->GetOpenFrom().position.y);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(Tick(*w), 0);
            EXPECT_FLOAT_EQ(w->GetTransform()->position.y, w->GetOpenFrom().position.y);
        }
        EXPECT_TRUE(w->Take(kTransitions).empty());
    }
}

TEST_F(WindowShow, ShowingAgainFromTheHiddenCallback) {
    auto w = Parse("<window _name='w' _timeHide='0.125'/>");
    w->SetCallback(KW_HIDDEN, w.get(), [](void* self) {
        auto* window = static_cast<KCProbeWindow*>(self);
        window->Add("cb5");
        window->Show();
    });
    w->Show(true);
    Tick(*w);
    w->Hide();
    w->Take();
    // The hide ends and the new show starts inside the same effect pass.
    EXPECT_EQ(Tick(*w), 2);
    EXPECT_EQ(w->Take(kTransitions),
              (Log{"w:OnHidden", "w:cb5", "w:OnShowBegin", "w:cb0", "w:OnShowStarted", "w:cb1"}));
    EXPECT_TRUE(w->IsOpen());
    EXPECT_FALSE(w->IsHidden());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Tick(*w), 2);
    EXPECT_EQ(w->Take(kTransitions), (Log{"w:OnShown", "w:cb2"}));
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, 384.0f);
}

TEST_F(WindowShow, ActivationHooksAndCallbacks) {
    auto w = Parse("<window _name='w'/>");
    w->Take();
    w->Activate();
    EXPECT_TRUE(w->IsActive());
    w->Deactivate();
    EXPECT_FALSE(w->IsActive());
    EXPECT_EQ(w->Take(kTransitions), (Log{"w:OnActivate", "w:cb7", "w:OnDeactivate", "w:cb6"}));
}

TEST_F(WindowShow, OnSecondStartsCountingAfreshEachTime) {
    auto w = Parse("<window _name='w'/>");
    w->Show(true);
    w->Take();
    std::vector<int> at;
    for (int frame = 1; frame <= 4; ++frame) {
        Tick(*w, 0.75f);
        if (!w->Take({"w:OnSecond"}).empty()) at.push_back(frame);
    }
    // 1.5 s on the second frame; the half second over is dropped, not carried.
    EXPECT_EQ(at, (std::vector<int>{2, 4}));
}

// What each input operation gives back in each state of the window.
TEST_F(WindowShow, InputRules) {
    struct Case {
        const char* what;
        bool transition, locked;
        intptr_t press;  // -109, 0 or 1 for the probe's record
        bool release, move, reachesTree;
    };
    const Case cases[] = {
        {"idle", false, false, 1, true, true, true},
        {"in transition", true, false, KS_STOP, false, false, false},
        {"locked", false, true, 0, false, false, false},
        {"locked in transition", true, true, KS_STOP, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = Parse("<window _name='w'/>");
        auto* probe = new gui_test::KCProbe(6);
        probe->downCode = KS_GUI_PRESS;
        probe->upCode = KS_GUI_PRESS;
        probe->moveCode = KS_GUI_ENTER;
        w->GetGuiRoot()->AddObject(probe);
        std::vector<std::pair<int32_t, intptr_t>> messages;
        w->AddBot(new KCRecordBot(&messages));
        w->Show(!c.transition);
        if (!c.transition) Tick(*w);
        ASSERT_EQ(w->IsInTransition(), c.transition);
        w->SetInputLocked(c.locked);

        const intptr_t press = w->OnButtonDown(2);
        if (c.press == 1)
            EXPECT_EQ(press, reinterpret_cast<intptr_t>(probe->GetEvent()));
        else
            EXPECT_EQ(press, c.press);
        EXPECT_EQ(w->OnButtonUp(4) != nullptr, c.release);
        EXPECT_EQ(w->OnMouseMove() != nullptr, c.move);
        EXPECT_EQ(probe->downs + probe->ups + probe->moves, c.reachesTree ? 3 : 0);
        if (c.reachesTree)
            EXPECT_EQ(messages, (std::vector<std::pair<int32_t, intptr_t>>{
                                    {KM_PRESS, 2}, {KM_RELEASE, 4}, {KM_POINTER_MOVE, 0}}));
        else
            EXPECT_TRUE(messages.empty());
    }
}

struct ClickLog {
    Log entries;
    static void Sound(void* self, const std::string& name) {
        static_cast<ClickLog*>(self)->entries.push_back("sound:" + name);
    }
    static void Event(void* self, int32_t id) {
        static_cast<ClickLog*>(self)->entries.push_back("event:" + std::to_string(id));
    }
};

TEST_F(WindowShow, ClicksOnPressAndOnRelease) {
    auto w = Parse("<window _name='w'><sounds><item id='6' sound='tick'/></sounds></window>");
    auto* withSound = new gui_test::KCProbe(6);
    auto* silent = new gui_test::KCProbe(7);
    w->GetGuiRoot()->AddObject(withSound);
    w->GetGuiRoot()->AddObject(silent);
    ClickLog clicks;
    w->SetSoundCallback(&clicks, &ClickLog::Sound);
    w->SetGuiEventCallback(KS_GUI_PRESS, &clicks, &ClickLog::Event);  // not a click: ignored
    w->Show(true);
    Tick(*w);

    // A click reported by a press reaches only the window's own handling.
    withSound->downCode = KS_GUI_CLICK;
    w->Take();
    EXPECT_NE(w->OnButtonDown(1), 0);
    EXPECT_EQ(w->Take({"w:gui"}), (Log{"w:gui:6"}));
    EXPECT_TRUE(clicks.entries.empty());
    withSound->downCode = 0;

    w->SetGuiEventCallback(KS_GUI_CLICK, &clicks, &ClickLog::Event);
    withSound->upCode = KS_GUI_CLICK;
    EXPECT_EQ(w->OnButtonUp(1), withSound->GetEvent());
    EXPECT_EQ(w->GetLastEvent(), withSound->GetEvent());
    EXPECT_EQ(w->Take({"w:gui"}), (Log{"w:gui:6"}));
    EXPECT_EQ(clicks.entries, (Log{"sound:tick", "event:6"}));
    clicks.entries.clear();

    // An id without a sound still calls the sound callback, with no name.
    withSound->upCode = 0;
    silent->upCode = KS_GUI_CLICK;
    EXPECT_EQ(w->OnButtonUp(1), silent->GetEvent());
    EXPECT_EQ(clicks.entries, (Log{"sound:", "event:7"}));
    EXPECT_EQ(w->Take({"w:gui"}), (Log{"w:gui:7"}));
    clicks.entries.clear();

    // Any other code is returned but is no click.
    silent->upCode = KS_GUI_PRESS;
    EXPECT_EQ(w->OnButtonUp(1), silent->GetEvent());
    EXPECT_TRUE(clicks.entries.empty());
    EXPECT_TRUE(w->Take({"w:gui"}).empty());
}

TEST_F(WindowShow, WindowBotsAreBuiltAtEachShow) {
    auto w = Parse(
        "<window _name='w'><GUI><BUTTON5 ID='3' TEXTURE='b.png'/><BUTTON5 ID='4' TEXTURE='b.png'/></GUI><bots>"
        "<bot><p key='type' value='hide'/><p key='gui' value='3'/></bot>"
        "<bot><p key='type' value='move_loop'/><p key='gui' value='4'/><p key='time' value='1'/>"
        "<p key='position_begin' value='0 0 0'/><p key='position_end' value='100 0 0'/></bot>"
        "<bot><p key='type' value='spin'/><p key='gui' value='3'/></bot>"
        "<bot><p key='type' value='hide'/><p key='gui' value='99'/></bot>"
        "<bot><p key='type' value='Hide'/><p key='gui' value='4'/></bot>"
        "</bots></window>");
    KC_GUI_OBJECT* hidden = w->GetGuiRoot()->FindById(3);
    KC_GUI_OBJECT* moving = w->GetGuiRoot()->FindById(4);
    EXPECT_TRUE(hidden->IsVisible());
    w->Show(true);
    EXPECT_EQ(w->GetWindowBots().Size(), 2u);
    Tick(*w);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(moving->IsVisible());
    for (int i = 0; i < 4; ++i) Tick(*w);
    EXPECT_GT(moving->GetTransform()->position.x, 0.0f);

    // The next show starts a fresh set: the endless loop does not pile up.
    w->Hide(true);
    Tick(*w);
    w->Show(true);
    EXPECT_EQ(w->GetWindowBots().Size(), 2u);
}

// --- with resources (a renderer on the recording device) -------------------

class WindowResources : public sprite_test::RenderFixture {
protected:
    void WriteFiles() override { sprite_test::WritePng("window_res_bg.png", 8, 8, 0xFF00FF00u); }
    void TearDown() override {
        gFrameTime = 0.0f;
        sprite_test::RenderFixture::TearDown();
    }
};

TEST_F(WindowResources, UnloadWaitsForTheHideUnlessForced) {
    auto w = Parse("<window _name='w'><background>" + sprite_test::Name("window_res_bg.png") +
                   "</background></window>");
    std::vector<std::pair<int32_t, intptr_t>> messages;
    w->AddBot(new KCRecordBot(&messages));
    w->Take();
    w->LoadResources();
    w->LoadResources();  // once only
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_TRUE(w->GetBackground()->HasRealTexture());
    EXPECT_EQ(w->Take({"w:OnLoad"}), (Log{"w:OnLoadResources"}));
    EXPECT_EQ(messages, (std::vector<std::pair<int32_t, intptr_t>>{{KM_LOAD_RESOURCES, 0}}));
    messages.clear();

    w->Show(true);
    Tick(*w);
    w->Hide();
    w->UnloadResources();
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_TRUE(w->IsUnloadDeferred());
    EXPECT_TRUE(w->GetBackground()->HasRealTexture());
    for (int i = 0; i < 3; ++i) Tick(*w);
    EXPECT_TRUE(w->IsLoaded());
    Tick(*w);  // the hide ends: now the textures go
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(w->IsUnloadDeferred());
    EXPECT_FALSE(w->GetBackground()->HasRealTexture());
    EXPECT_EQ(w->Take({"w:OnUnload"}), (Log{"w:OnUnloadResources"}));
    EXPECT_EQ(messages, (std::vector<std::pair<int32_t, intptr_t>>{{KM_UNLOAD_RESOURCES, 0}}));

    // Forced, it goes at once, transition or not.
    w->LoadResources();
    w->Show();
    w->UnloadResources(true);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(w->GetBackground()->HasRealTexture());
    // Unloading what is not loaded does nothing.
    w->Take();
    w->UnloadResources(true);
    EXPECT_TRUE(w->Take({"w:OnUnload"}).empty());
}

}  // namespace
