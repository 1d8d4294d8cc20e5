#pragma once
// Helpers of the pages tests: XML parsed from a string, a clock the tests
// move by hand (the frame timer reads it), and a fixture whose press, release
// and pointer-move callbacks feed a GUI tree and then a pages object the way
// a window does, from real SDL events through the platform's message pump.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/app/core/clock.h"
#include "engine/app/core/globals.h"
#include "engine/fx/live_object.h"
#include "engine/gui/pages.h"
#include "engine/platform/frame_timer.h"
#include "gui_fixture.h"

namespace pages_test {

struct Xml {
    pugi::xml_document doc;
    explicit Xml(const std::string& text) { EXPECT_TRUE(doc.load_string(text.c_str())) << text; }
    pugi::xml_node root() const { return doc.document_element(); }
};

// The millisecond clock, moved only by the tests.
inline uint32_t& FakeMs() {
    static uint32_t ms = 1000;
    return ms;
}
inline uint32_t FakeClock() { return FakeMs(); }

// A frame timer on the fake clock, published for the code under test.
class FakeTime {
public:
    FakeTime() {
        KSM::SetClockHook(&FakeClock);
        timer = std::make_unique<KSM::KCFrameTimer>();
        KSM::gFrameTimer = timer.get();
    }
    ~FakeTime() {
        KSM::gFrameTimer = nullptr;
        timer.reset();
        KSM::SetClockHook(nullptr);
    }
    // Moves the clock on and lets the frame timer see it.
    void Advance(double seconds) {
        FakeMs() += static_cast<uint32_t>(std::lround(seconds * 1000.0));
        timer->Tick();
    }

    std::unique_ptr<KSM::KCFrameTimer> timer;
};

// Ticks the pages with a fixed frame time until the slide effect has no
// move left (or a generous bound is reached).
inline void Settle(KSM::KCPages& pages, float frameTime = 0.05f) {
    const float saved = KSM::gFrameTime;
    KSM::gFrameTime = frameTime;
    for (int i = 0; i < 400 && pages.GetSlideEffect().IsMoving(); ++i)
        pages.Message(KSM::KM_TICK, 0.0f, 0.0f, 0.0f, 0);
    KSM::gFrameTime = saved;
}

// What reached a delegate.
class RecordingDelegate : public KSM::KIPagesDelegate {
public:
    KSM::KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) override {
        created.push_back(index);
        if (node.attribute("skip").as_bool()) return nullptr;
        return new KSM::KCPagesItem(node, index, nullptr);
    }
    void OnItemClick(KSM::KCPagesItem* item) override { clicks.push_back(item->GetIndex()); }
    void OnSlideStarted() override { ++slidesStarted; }
    void OnPageChanged(int32_t page) override { pagesChanged.push_back(page); }

    std::vector<int32_t> created;
    std::vector<int32_t> clicks;
    std::vector<int32_t> pagesChanged;
    int slidesStarted = 0;
};

// A real offscreen window and input state; the callbacks feed the fixture's
// GUI tree first (a page-number widget lives there) and then the pages, and
// keep what the pages answered.
class PagesInputFixture : public gui_test::GuiInputFixture {
protected:
    void SetUp() override {
        gui_test::GuiInputFixture::SetUp();
        if (HasFatalFailure()) return;
        Active() = this;
        Swap(KSM::OnPress, m_savedPress, &OnPressPages);
        Swap(KSM::OnRelease, m_savedRelease, &OnReleasePages);
        Swap(KSM::OnPointerMove, m_savedMove, &OnMovePages);
        time = std::make_unique<FakeTime>();
    }

    void TearDown() override {
        Restore(KSM::OnPress, m_savedPress);
        Restore(KSM::OnRelease, m_savedRelease);
        Restore(KSM::OnPointerMove, m_savedMove);
        time.reset();
        Active() = nullptr;
        pages.reset();
        gui_test::GuiInputFixture::TearDown();
    }

    // A press, a drag along x in steps of at most 10 pixels, a wait and a
    // release, all at height y; returns what the pages answered the release.
    int32_t Drag(int fromX, int toX, double heldSeconds, int y = 384, Uint8 button = SDL_BUTTON_LEFT) {
        MoveTo(fromX, y);
        Button(true, button);
        int x = fromX;
        while (x != toX) {
            const int step = toX > x ? std::min(10, toX - x) : -std::min(10, x - toX);
            x += step;
            MoveTo(x, y);
        }
        time->Advance(heldSeconds);
        releases.clear();
        Button(false, button);
        return releases.empty() ? -1 : releases.back();
    }

    // A press and a release at one point; what the release answered (-1: none).
    int32_t Click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        MoveTo(x, y);
        Button(true, button);
        releases.clear();
        Button(false, button);
        return releases.empty() ? -1 : releases.back();
    }

    std::unique_ptr<KSM::KCPages> pages;
    std::unique_ptr<FakeTime> time;
    std::vector<int32_t> presses, releases;

private:
    static PagesInputFixture*& Active() {
        static PagesInputFixture* active = nullptr;
        return active;
    }
    static int32_t OnPressPages(uintptr_t code) {
        PagesInputFixture* f = Active();
        f->gui->OnButtonDown();
        if (f->pages) f->presses.push_back(f->pages->Message(KSM::KM_PRESS, 0, 0, 0, static_cast<intptr_t>(code)));
        return 0;
    }
    static int32_t OnReleasePages(uintptr_t code) {
        PagesInputFixture* f = Active();
        f->gui->OnButtonUp();
        if (f->pages) f->releases.push_back(f->pages->Message(KSM::KM_RELEASE, 0, 0, 0, static_cast<intptr_t>(code)));
        return 0;
    }
    static int32_t OnMovePages(uintptr_t) {
        PagesInputFixture* f = Active();
        f->gui->OnMouseMove();
        if (f->pages) f->pages->Message(KSM::KM_POINTER_MOVE, 0, 0, 0, 0);
        return 0;
    }

    static void Swap(KSM::KCCallback*& slot, KSM::KCCallback*& saved, KSM::KCCallbackFunc f) {
        saved = slot;
        slot = KSM::KCCallback::Create(f, "pages test");
    }
    static void Restore(KSM::KCCallback*& slot, KSM::KCCallback*& saved) {
        if (!saved) return;
        delete slot;
        slot = saved;
        saved = nullptr;
    }

    KSM::KCCallback* m_savedPress = nullptr;
    KSM::KCCallback* m_savedRelease = nullptr;
    KSM::KCCallback* m_savedMove = nullptr;
};

}  // namespace pages_test
