// The window manager driven by hand: the layer order of the open stack, the
// modal rules of input, activation, the update walk, the queue, opens during
// a walk, reports, loading through the registry and the factory, and use
// from a loader thread while the main thread draws.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/data/localization.h"
#include "engine/gui/label.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "gui_fixture.h"
#include "window_fixture.h"

using namespace KSM;
using window_test::KCProbeWindow;
using window_test::Log;

namespace {

// Loads probe windows through a real manager, drives that manager by direct calls, and compares
// two records with what is expected: the entries the probes write and the reports the recorder
// receives. LoadAll points its probes at one log, so the order in which several windows were
// visited can be read from it. Kinds and TakeReports remove what they return, so an expectation
// sees what happened since the previous take. For that reason most tests clear both records after
// their setup and before the step under test. Time passes in Frame, which sets the frame time and
// runs one update.
class WindowManagerTest : public window_test::WindowFixture {
protected:
    // Probes sharing one log; each entry a window name, a kind and a layer.
    struct Setup {
        // Serves twice: as part of the folder name of the window's file and as its _name, under
        // which the manager finds it.
        const char* name;
        uint32_t layer;
        bool modal;
        bool takes;  // its GUI answers presses, releases and moves
    };
    // The result follows the order of the setups, not the order of the stack, so windows[0] is the
    // first one listed wherever its layer puts it. The pointers come from the manager and are of
    // no use after DeleteAll, which is why looping tests load a new set in each round.
    std::vector<KCProbeWindow*> LoadAll(const std::vector<Setup>& setups) {
        std::vector<KCProbeWindow*> out;
        for (const Setup& s : setups) {
            KCProbeWindow* w = LoadProbe(s.name, "_typeOpen='X' _typeClose='X' _layer='" + std::to_string(s.layer) +
                                                     "' _modal='" + (s.modal ? "1" : "0") + "'");
            if (!w) return out;
            // Set once loading is done. The hooks that run while the file is read therefore write
            // into the probe's own log, and the shared one starts without them.
            w->shared = &shared;
            if (s.takes) {
                // The 6 is the id that ends the click report, as in "click.screen.6". A window
                // without this object has nothing in its GUI to answer input, so the walk goes
                // past it unless another rule stops it there.
                auto* probe = new gui_test::KCProbe(6);
                probe->downCode = KS_GUI_PRESS;
                probe->upCode = KS_GUI_CLICK;
                probe->moveCode = KS_GUI_ENTER;
                w->GetGuiRoot()->AddObject(probe);
            }
            out.push_back(w);
        }
        return out;
    }
    // Takes the entries of the given kinds (what follows the colon) out of
    // the shared log, in order.
    Log Kinds(const std::vector<std::string>& kinds) {
        Log out, rest;
        for (const std::string& entry : shared) {
            // Cuts at the first colon, so "screen:press" gives "press" and "screen:gui:6" gives
            // "gui:6". Window names used with this helper must not contain a colon. The comparison
            // below needs the whole kind to be equal, unlike the prefix match of the probe's Take.
            const std::string kind = entry.substr(entry.find(':') + 1);
            bool match = false;
            for (const std::string& k : kinds) match = match || kind == k;
            (match ? out : rest).push_back(entry);
        }
        shared.swap(rest);
        return out;
    }

    // The probes hold a pointer to this log. TearDown drops the manager before the fixture's
    // members are destroyed, so the log outlives the calls made through the manager.
    Log shared;
};

// A higher layer lies above a lower one, and within one layer the window opened last lies on top.
// In the second case "a" opens on layer 1, "b" goes below it on layer 0, and "c" lands above "b"
// but still below "a", which gives a, c, b.
TEST_F(WindowManagerTest, LayersOrderTheOpenStack) {
    struct Case {
        std::vector<Setup> windows;  // opened in this order
        std::vector<std::string> stack;  // top first
    };
    const Case cases[] = {
        {{{"a", 0, false, false}, {"b", 0, false, false}}, {"b", "a"}},
        {{{"a", 1, false, false}, {"b", 0, false, false}, {"c", 0, false, false}}, {"a", "c", "b"}},
        {{{"a", 0, false, false}, {"b", 2, false, false}, {"c", 1, false, false}}, {"b", "c", "a"}},
        {{{"a", 3, false, false}, {"b", 3, false, false}, {"c", 0, false, false}}, {"b", "a", "c"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        // The cases use the same window names again, so the windows of the previous case must be
        // gone before new ones are loaded.
        manager->DeleteAll();
        recorder.TakeReports();
        LoadAll(c.windows);
        // Reports follow the order of the Open calls, while the stack follows the layers, so the
        // two are compared with different lists.
        Log expected;
        for (const Setup& s : c.windows) {
            EXPECT_NE(manager->Open(s.name, true), nullptr);
            expected.push_back(std::string("open.") + s.name);
        }
        EXPECT_EQ(OpenNames(), c.stack);
        EXPECT_EQ(recorder.TakeReports(), expected);
    }
}

// Which windows a press, a release and a move visit, top down, and whether
// the manager counts them handled.
TEST_F(WindowManagerTest, InputStopsAtAHandlerOrAModalWindow) {
    struct Case {
        const char* what;
        std::vector<Setup> windows;  // opened in order; the last opened is on top
        Log visited;                // names, top first
        bool handled;
    };
    // The walk goes down from the top and ends at the first window whose GUI answers or at the
    // first modal one. A modal window counts as having handled the input even when its GUI has
    // nothing to offer. In the last case "hud" on layer 2 takes nothing, "dialog" on layer 1 ends
    // the walk, and "screen" gets no call although its GUI would answer.
    const Case cases[] = {
        {"one screen that takes nothing", {{"screen", 0, false, false}}, {"screen"}, false},
        {"a popup over a screen that takes it", {{"screen", 0, false, true}, {"popup", 0, false, false}},
         {"popup", "screen"}, true},
        {"a modal dialog keeps it from the screen", {{"screen", 0, false, true}, {"dialog", 0, true, false}},
         {"dialog"}, true},
        {"a window over the dialog takes it first",
         {{"screen", 0, false, true}, {"dialog", 0, true, false}, {"top", 0, false, true}}, {"top"}, true},
        {"a window over the dialog that takes nothing",
         {{"screen", 0, false, true}, {"dialog", 0, true, false}, {"top", 0, false, false}}, {"top", "dialog"},
         true},
        {"the modal dialog on a lower layer still stops it",
         {{"screen", 0, false, true}, {"dialog", 1, true, false}, {"hud", 2, false, false}}, {"hud", "dialog"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->DeleteAll();
        LoadAll(c.windows);
        for (const Setup& s : c.windows) manager->Open(s.name, true);
        // Even an instant show needs one update to end. Without this frame the windows would still
        // be in transition, where presses and releases follow other rules, as the next test shows.
        Frame(0.1f);  // every show ends
        shared.clear();
        recorder.TakeReports();

        struct Walk {
            const char* kind;
            bool handled;
        };
        // The elements of a braced list are evaluated from left to right, so the press, the
        // release and the move have all run, in this order, before the loop starts. Their entries
        // lie together in the shared log until Kinds takes them out by kind.
        const Walk walks[] = {{"press", manager->OnPress(1)},
                              {"release", manager->OnRelease(1)},
                              {"move", manager->OnMouseMove()}};
        for (const Walk& walk : walks) {
            SCOPED_TRACE(walk.kind);
            EXPECT_EQ(walk.handled, c.handled);
            Log expected;
            for (const std::string& name : c.visited) expected.push_back(name + ":" + walk.kind);
            EXPECT_EQ(Kinds({walk.kind}), expected);
        }
        // Only a handled release is reported as a click.
        const Log reports = recorder.TakeReports();
        for (const std::string& r : reports) EXPECT_EQ(r.compare(0, 6, "click."), 0) << r;
    }
}

// A window in its show ends the walk of a press and makes it count as handled, though its GUI is
// empty. A release or a move is offered to that window too but then goes on to the ones below. A
// button that went down before the transition can thus still be released on the screen underneath.
TEST_F(WindowManagerTest, ReleasesPassAWindowInTransitionWhilePressesStopThere) {
    auto windows = LoadAll({{"screen", 0, false, true}});
    // No frame runs between its Open and the first three input calls, so its show of one second is
    // under way for all of them.
    KCProbeWindow* sliding = LoadProbe("sliding", "_timeShow='1'");
    sliding->shared = &shared;
    manager->Open("screen", true);
    Frame(0.1f);
    manager->Open("sliding");
    shared.clear();
    recorder.TakeReports();
    EXPECT_TRUE(manager->OnPress(1));
    EXPECT_EQ(Kinds({"press"}), (Log{"sliding:press"}));
    EXPECT_TRUE(manager->OnRelease(1));
    EXPECT_EQ(Kinds({"release"}), (Log{"sliding:release", "screen:release"}));
    // The report names the window whose GUI answered and the id of the object, not the top window
    // that the release visited first.
    EXPECT_EQ(recorder.TakeReports(), (Log{"click.screen.6"}));
    EXPECT_TRUE(manager->OnMouseMove());
    EXPECT_EQ(Kinds({"move"}), (Log{"sliding:move", "screen:move"}));

    // A locked window lets everything pass without consuming it.
    Frames(12, 0.1f);
    // The twelve frames add up to 1.2 s, longer than the 1 s show, so the transition that stopped
    // the first press is over by now. The press counts as handled because the screen's GUI answers
    // it.
    sliding->SetInputLocked(true);
    EXPECT_TRUE(manager->OnPress(1));
    EXPECT_EQ(Kinds({"press"}), (Log{"sliding:press", "screen:press"}));
}

TEST_F(WindowManagerTest, AModalDialogDeactivatesTheWindowsBelowUntilItLeaves) {
    auto windows = LoadAll({{"screen", 0, false, false}, {"dialog", 0, true, false}});
    manager->Open("screen", true);
    shared.clear();
    manager->Open("dialog");
    // The opened dialog hears of its activation before the screen below hears that it lost its
    // own. Code in these hooks can rely on this order.
    EXPECT_EQ(Kinds({"OnActivate", "OnDeactivate"}), (Log{"dialog:OnActivate", "screen:OnDeactivate"}));
    EXPECT_TRUE(windows[0]->IsActive() == false);
    EXPECT_TRUE(windows[1]->IsActive());
    Frames(3, 0.25f);
    // Even an instant close leaves the dialog to the next update. The screen becomes active again
    // in that frame, when the dialog leaves the stack.
    manager->Close("dialog", true);
    Frame(0.1f);
    // The dialog gets no OnDeactivate when it leaves, so cleanup for a closing window belongs in
    // its hide hooks.
    EXPECT_EQ(Kinds({"OnActivate", "OnDeactivate"}), (Log{"screen:OnActivate"}));
    EXPECT_TRUE(windows[0]->IsActive());
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"screen"}));
}

TEST_F(WindowManagerTest, AModalDialogBelowAHigherLayerLeavesThatLayerActive) {
    auto windows = LoadAll({{"screen", 0, false, false}, {"hud", 2, false, false}, {"dialog", 1, true, false}});
    manager->Open("screen", true);
    manager->Open("hud", true);
    shared.clear();
    manager->Open("dialog", true);
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"hud", "dialog", "screen"}));
    // Activation is worked out down the stack: the windows down to the modal one, itself included,
    // get OnActivate, and those below it get OnDeactivate. So "hud" on layer 2 hears OnActivate
    // when a dialog opens underneath it, and such a hook must stand being called for a window that
    // was already open.
    EXPECT_EQ(Kinds({"OnActivate", "OnDeactivate"}),
              (Log{"hud:OnActivate", "dialog:OnActivate", "screen:OnDeactivate"}));
    EXPECT_TRUE(windows[1]->IsActive());
    EXPECT_TRUE(windows[2]->IsActive());
    EXPECT_FALSE(windows[0]->IsActive());
}

TEST_F(WindowManagerTest, AClosingWindowStaysUntilItsHideEndsAndTheWalkStopsThere) {
    // Opened in this order on equal layers, "a" ends up on top, "b" in the middle and "c" at the
    // bottom. Closing the middle one shows what happens on both sides of a window that leaves
    // during the walk.
    LoadAll({{"c", 0, false, false}, {"b", 0, false, false}, {"a", 0, false, false}});
    KCProbeWindow* b = dynamic_cast<KCProbeWindow*>(manager->Find("b"));
    for (const char* name : {"c", "b", "a"}) manager->Open(name, true);
    Frame(0.1f);
    shared.clear();
    recorder.TakeReports();

    manager->Close("b");  // animated, but its file makes it instant: ends on the next tick
    EXPECT_TRUE(b->IsOpen());
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a", "b", "c"}));
    Frame(0.1f);
    // a was ticked, b left the stack with its report, c waits for the next frame.
    EXPECT_EQ(Kinds({"OnUpdate", "OnHidden"}), (Log{"a:OnUpdate", "b:OnHidden"}));
    EXPECT_EQ(recorder.TakeReports(), (Log{"close.b"}));
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a", "c"}));
    Frame(0.1f);
    EXPECT_EQ(Kinds({"OnUpdate"}), (Log{"a:OnUpdate", "c:OnUpdate"}));

    // An animated hide keeps the window on the stack for its whole length.
    KCProbeWindow* slow = LoadProbe("slow", "_timeHide='0.5'");
    manager->Open("slow", true);
    // One eighth of a second has an exact binary value, so four such steps add up to exactly 0.5.
    // Three frames reach 0.375 s and leave the hide running, and the fourth ends it. Steps of 0.1
    // would leave the frame in which it ends to rounding.
    Frame(0.125f);
    recorder.TakeReports();
    manager->Close("slow");
    Frames(3, 0.125f);
    EXPECT_EQ(manager->FindOpen("slow"), slow);
    EXPECT_TRUE(recorder.TakeReports().empty());
    Frame(0.125f);
    EXPECT_EQ(manager->FindOpen("slow"), nullptr);
    EXPECT_EQ(recorder.TakeReports(), (Log{"close.slow"}));
}

// A screen change through a black screen that starts while the black screen
// still fades out: the open waits for the end of the hide, and the black
// screen's shown callback opens the next screen.
TEST_F(WindowManagerTest, AnOpenDuringTheHideOpensTheWindowWhenTheHideEnds) {
    KCProbeWindow* black =
        LoadProbe("black", "_typeOpen='SH_FADE' _typeClose='SH_FADE' _timeShow='0.25' _timeHide='0.5'");
    LoadProbe("next", "_typeOpen='X'");
    // The manager travels as the context pointer because a callback is a plain function with a
    // void pointer, so its lambda cannot capture anything.
    black->SetCallback(KW_SHOWN, manager.get(), [](void* m) { static_cast<KCWindowManager*>(m)->Open("next"); });
    manager->Open("black");
    Frames(3, 0.125f);  // shown: "next" opens
    ASSERT_NE(manager->FindOpen("next"), nullptr);
    // "next" has to be gone again before the second half of the test, where its new open report
    // shows that the shown callback ran a second time.
    manager->Close("next", true);
    Frame(0.125f);
    // The hide lasts 0.5 s, that is four frames of 0.125 s. One runs before the new Open, two more
    // bring it to 0.375 s with no report, and the fourth ends it and lets the remembered open
    // through.
    manager->Close("black");
    Frame(0.125f);
    recorder.TakeReports();

    // The window is returned although it does not open yet. A result that is not null therefore
    // means that the name is known, not that the window is already showing.
    EXPECT_EQ(manager->Open("black"), black);  // while it fades out
    black->Take();
    Frames(2, 0.125f);  // the hide keeps running
    EXPECT_TRUE(recorder.TakeReports().empty());
    Frame(0.125f);  // the hide ends: it leaves, then opens again
    EXPECT_EQ(recorder.TakeReports(), (Log{"close.black", "open.black"}));
    // The close finishes completely before the show starts: OnHidden comes before OnShowBegin,
    // just as the two reports are ordered. Hooks that free something in OnHidden and set it up in
    // OnShowBegin rely on this.
    EXPECT_EQ(black->Take({"black:OnHidden", "black:OnShowBegin"}), (Log{"black:OnHidden", "black:OnShowBegin"}));
    EXPECT_EQ(manager->FindOpen("black"), black);
    Frames(3, 0.125f);
    EXPECT_EQ(recorder.TakeReports(), (Log{"open.next"}));
    EXPECT_NE(manager->FindOpen("next"), nullptr);
}

// A close, CloseAll or UnloadAll before the hide ends takes the open back.
TEST_F(WindowManagerTest, ACloseBeforeTheHideEndsCancelsTheOpen) {
    struct Case {
        const char* name;
        std::function<void(KCWindowManager&)> cancel;
    };
    const Case cases[] = {
        {"Close", [](KCWindowManager& m) { m.Close("slow"); }},
        {"CloseAll", [](KCWindowManager& m) { m.CloseAll(); }},
        {"UnloadAll", [](KCWindowManager& m) { m.UnloadAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->DeleteAll();
        KCProbeWindow* slow = LoadProbe("slow", "_typeOpen='X' _timeHide='0.5'");
        manager->Open("slow");
        Frame(0.125f);
        manager->Close("slow");
        Frame(0.125f);
        recorder.TakeReports();
        // The hide has run for 0.125 s of its 0.5 s here, so this open is merely remembered. The
        // cancelling call drops it and the hide goes on.
        manager->Open("slow");
        c.cancel(*manager);
        // Together with the frame before, this makes 0.625 s, past the end of the 0.5 s hide. An
        // open that was still remembered would show up as a second report.
        Frames(4, 0.125f);
        EXPECT_EQ(recorder.TakeReports(), (Log{"close.slow"}));
        EXPECT_FALSE(slow->IsOpen());
        EXPECT_EQ(manager->FindOpen("slow"), nullptr);
    }
}

// Queued while it hides, a window opens once, from the queue, when its hide
// ends; the queue then waits for it as for any front window.
TEST_F(WindowManagerTest, AWindowQueuedWhileItHidesOpensOnceFromTheQueue) {
    KCProbeWindow* first = LoadProbe("first", "_typeOpen='X' _timeHide='0.25'");
    LoadProbe("second", "_typeOpen='X'");
    manager->Open("first");
    Frame(0.125f);
    manager->Close("first");
    recorder.TakeReports();
    EXPECT_EQ(manager->Open("first"), first);  // remembered as well: still one open
    EXPECT_EQ(manager->Queue("first"), first);
    EXPECT_EQ(manager->Queue("second"), manager->Find("second"));
    Frames(2, 0.125f);
    EXPECT_EQ(recorder.TakeReports(), (Log{"close.first", "open.first"}));
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"first"}));
    // The window that is showing keeps its place at the front of the queue until it is closed. The
    // size is therefore still 2 with "first" open and "second" waiting.
    EXPECT_EQ(manager->GetQueue().size(), 2u);
    Frames(4, 0.125f);
    EXPECT_TRUE(recorder.TakeReports().empty());
    manager->Close("first");
    // The hide of 0.25 s takes two of these frames. The window behind it in the queue then follows
    // without any further call.
    Frames(3, 0.125f);
    EXPECT_EQ(recorder.TakeReports(), (Log{"close.first", "open.second"}));
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"second"}));
}

// CloseAll also closes the windows opened earlier in the same walk, which are
// shown but not on the stack yet.
TEST_F(WindowManagerTest, CloseAllClosesWindowsOpenedInTheSameWalk) {
    auto windows = LoadAll({{"screen", 0, false, true}, {"dialog", 1, false, false}});
    manager->Open("screen", true);
    Frame(0.1f);
    // The release makes the screen's GUI answer with a click, which runs this callback inside the
    // manager's walk. The dialog opened here is shown but not on the stack, so a CloseAll that
    // looked at the stack alone would miss it, and it would join once the walk is over.
    windows[0]->SetGuiEventCallback(KS_GUI_CLICK, manager.get(), [](void* m, int32_t) {
        auto* manager = static_cast<KCWindowManager*>(m);
        manager->Open("dialog", true);
        manager->CloseAll(true);
    });
    EXPECT_TRUE(manager->OnRelease(1));
    EXPECT_FALSE(windows[1]->IsOpen());  // it never appeared: gone at once
    Frames(3, 0.1f);
    EXPECT_FALSE(windows[0]->IsOpen());
    EXPECT_FALSE(windows[1]->IsOpen());
    EXPECT_TRUE(OpenNames().empty());
}

// Closed before its show's delay ran out, a window never appeared: it is gone
// at the next update, with its close report.
TEST_F(WindowManagerTest, AWindowClosedBeforeItAppearedLeavesAtTheNextUpdate) {
    KCProbeWindow* late = LoadProbe("late", "_delayShow='0.5'");
    manager->Open("late");
    // This is 0.125 s into a delay of 0.5 s, so the window is on its way but has not appeared.
    Frame(0.125f);
    recorder.TakeReports();
    manager->Close("late");
    // The window itself counts as closed at once, while its report and its departure from the
    // stack come with the next update.
    EXPECT_FALSE(late->IsOpen());
    Frame(0.125f);
    EXPECT_EQ(recorder.TakeReports(), (Log{"close.late"}));
    EXPECT_TRUE(OpenNames().empty());
}

TEST_F(WindowManagerTest, QueuedWindowsShowOneAfterAnother) {
    LoadAll({{"q1", 0, false, false}, {"q2", 0, false, false}, {"q3", 0, false, false}});
    recorder.TakeReports();
    // The first queued window opens at once, without a frame, which is why the first step below
    // expects "open.q1" before any update has run.
    for (const char* name : {"q1", "q2", "q3"}) EXPECT_NE(manager->Queue(name, true), nullptr);
    EXPECT_EQ(manager->Queue("nothing"), nullptr);
    // "q1" is already open and still counted, and the unknown name has added nothing.
    EXPECT_EQ(manager->GetQueue().size(), 3u);

    struct Step {
        const char* close;
        std::vector<std::string> open;
        Log reports;
    };
    // One update handles the whole change: closing "q1" gives "close.q1" and "open.q2" in the same
    // frame. After the last window nothing follows and the queue is empty.
    const Step steps[] = {
        {nullptr, {"q1"}, {"open.q1"}},
        {"q1", {"q2"}, {"close.q1", "open.q2"}},
        {"q2", {"q3"}, {"close.q2", "open.q3"}},
        {"q3", {}, {"close.q3"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.close ? s.close : "start");
        if (s.close) {
            manager->Close(s.close);
            Frame(0.1f);
        }
        EXPECT_EQ(OpenNames(), s.open);
        EXPECT_EQ(recorder.TakeReports(), s.reports);
        Frame(0.1f);  // the next one's show ends
    }
    EXPECT_TRUE(manager->GetQueue().empty());
}

TEST_F(WindowManagerTest, AnOpenDuringAReleaseJoinsAfterTheWalk) {
    auto windows = LoadAll({{"screen", 0, false, true}, {"dialog", 1, false, false}});
    manager->Open("screen", true);
    Frame(0.1f);
    recorder.TakeReports();
    // Collects what the callback sees from inside the walk, since the stack looks different once
    // OnRelease has returned.
    struct Context {
        KCWindowManager* manager;
        std::vector<std::string> stackInside;
        bool shownInside = false;
    } context{manager.get(), {}, false};
    windows[0]->SetGuiEventCallback(KS_GUI_CLICK, &context, [](void* p, int32_t) {
        auto* c = static_cast<Context*>(p);
        KCWindow* dialog = c->manager->Open("dialog");
        c->shownInside = dialog->IsOpen();
        for (KCWindow* w : c->manager->GetOpenWindows()) c->stackInside.push_back(w->GetName());
    });
    EXPECT_TRUE(manager->OnRelease(1));
    EXPECT_TRUE(context.shownInside);
    // The dialog already says that it is open, yet the stack does not list it. Code running inside
    // a walk must ask the window itself, or it will take a freshly opened one for closed.
    EXPECT_EQ(context.stackInside, (std::vector<std::string>{"screen"}));
    // The click that caused the open is reported before the open.
    EXPECT_EQ(recorder.TakeReports(), (Log{"click.screen.6", "open.dialog"}));
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"dialog", "screen"}));
}

TEST_F(WindowManagerTest, OpensDuringTheUpdateAndPointerMovesWaitForTheWalk) {
    auto windows = LoadAll({{"first", 0, false, false}, {"second", 0, false, false}, {"hover", 0, false, false}});
    struct Context {
        KCWindowManager* manager;
        const char* open;
        std::vector<std::string> stackInside;
    };
    Context shown{manager.get(), "second", {}};
    // An instant show ends on the next update, so this callback runs in the middle of the walk
    // made by the Frame call below.
    windows[0]->SetCallback(KW_SHOWN, &shown, [](void* p) {
        auto* c = static_cast<Context*>(p);
        c->manager->Open(c->open, true);
        for (KCWindow* w : c->manager->GetOpenWindows()) c->stackInside.push_back(w->GetName());
    });
    manager->Open("first", true);
    recorder.TakeReports();
    Frame(0.1f);
    EXPECT_EQ(shown.stackInside, (std::vector<std::string>{"first"}));
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(recorder.TakeReports(), (Log{"open.second"}));
    EXPECT_TRUE(manager->Find("second")->IsOpen());

    Frame(0.1f);
    std::vector<std::string> inside;
    // "second" is on top and gets the move first, so the open happens while the walk still has
    // "first" ahead of it.
    windows[1]->onMove = [&] {
        manager->Open("hover", true);
        for (KCWindow* w : manager->GetOpenWindows()) inside.push_back(w->GetName());
    };
    manager->OnMouseMove();
    // The function refers to a local variable, while the window lives on until TearDown, so it
    // must be removed before the test body ends.
    windows[1]->onMove = nullptr;
    EXPECT_EQ(inside, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"hover", "second", "first"}));
}

TEST_F(WindowManagerTest, AWindowShownAgainBeforeItLeavesIsNotAddedTwice) {
    KCProbeWindow* w = LoadProbe("again", "_typeClose='X'");
    // Opens the window again at the very moment its hide ends, before the manager has taken it off
    // the stack. The manager then finds it open and leaves it where it is, with neither a close
    // nor an open report.
    w->SetCallback(KW_HIDDEN, manager.get(), [](void* m) { static_cast<KCWindowManager*>(m)->Open("again", true); });
    manager->Open("again", true);
    Frame(0.1f);
    recorder.TakeReports();
    manager->Close("again");
    Frame(0.1f);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"again"}));
    EXPECT_TRUE(recorder.TakeReports().empty());
    Frame(0.1f);
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"again"}));
}

TEST_F(WindowManagerTest, UnknownNamesGiveNullAndReportNothing) {
    LoadAll({{"known", 0, false, false}});
    recorder.TakeReports();
    EXPECT_EQ(manager->Open("unknown"), nullptr);
    EXPECT_EQ(manager->Close("unknown"), nullptr);
    EXPECT_EQ(manager->Queue("unknown"), nullptr);
    EXPECT_EQ(manager->Find("Known"), nullptr);  // exact names only
    EXPECT_EQ(manager->FindOpen("known"), nullptr);
    EXPECT_EQ(manager->OpenConfirm("known", nullptr, nullptr), nullptr);  // no confirm window
    EXPECT_EQ(manager->FindOpen("known"), manager->Find("known"));        // but it did open
    EXPECT_EQ(recorder.TakeReports(), (Log{"open.known"}));
    // Unknown names change nothing in the known window either.
    auto* known = dynamic_cast<KCProbeWindow*>(manager->Find("known"));
    ASSERT_NE(known, nullptr);
    // Empties the log so that the check below proves that none of the three calls with an unknown
    // name reached a hook of this window.
    known->Take();
    manager->Unload("unknown");
    manager->Refresh("unknown");
    manager->Prepare("unknown");
    EXPECT_TRUE(known->IsLoaded());
    EXPECT_TRUE(known->Take().empty());
    EXPECT_EQ(manager->GetWindows().size(), 1u);
    EXPECT_TRUE(recorder.TakeReports().empty());
}

TEST_F(WindowManagerTest, ResourcesAndRefresh) {
    std::vector<KCProbeWindow*> windows = {LoadProbe("one"), LoadProbe("two")};
    for (KCProbeWindow* w : windows) w->shared = &shared;
    // Loads the window's resources without opening it.
    manager->Prepare("one");
    EXPECT_TRUE(windows[0]->IsLoaded());
    EXPECT_FALSE(windows[1]->IsLoaded());
    manager->Open("two", true);  // loads what it needs
    EXPECT_TRUE(windows[1]->IsLoaded());
    shared.clear();
    manager->Refresh("two");
    manager->RefreshAll();
    // RefreshAll goes through the loaded windows in the order they were loaded, whether they are
    // open or not: "one" has not been opened at this point and is refreshed all the same.
    EXPECT_EQ(Kinds({"Refresh"}), (Log{"two:Refresh", "one:Refresh", "two:Refresh"}));
    manager->Unload("one");
    EXPECT_FALSE(windows[0]->IsLoaded());
    Frame(0.5f);  // the instant show of "two" ends
    manager->Open("one");
    manager->UnloadAll();  // "one" is in its show: its unload waits
    EXPECT_TRUE(windows[0]->IsUnloadDeferred());
    // "two" is open as well, but its show ended in the frame above, so nothing delays its unload.
    // An unload is put off for a transition, not for merely being open.
    EXPECT_FALSE(windows[1]->IsLoaded());
    // With true, the unload does not wait for the end of the show.
    manager->UnloadAll(true);
    EXPECT_FALSE(windows[0]->IsLoaded());
}

TEST_F(WindowManagerTest, TheRegistryComesBeforeTheFactory) {
    EXPECT_TRUE(KCWindowManager::IsTypeRegistered("G_WINDOW_CONFIRM"));
    // The window is made outside any manager, so the test has to own and delete it.
    std::unique_ptr<KCWindow> made(KCWindowManager::CreateByType("G_WINDOW_CONFIRM"));
    EXPECT_NE(dynamic_cast<KCWindow_Confirm*>(made.get()), nullptr);
    // The fixture's factory knows this type, but CreateByType asks the registry alone.
    EXPECT_EQ(KCWindowManager::CreateByType("TEST_PROBE"), nullptr);

    // A registered type is made by the registry, whatever the factory says.
    const auto creator = KCWindowManager::RegisterType("TEST_REGISTERED", [] () -> KCWindow* {
        return new KCWindow_Simple;
    });
    EXPECT_NE(creator, nullptr);
    KCWindow* simple = LoadFile("registered", "<window _type='TEST_REGISTERED' _name='reg'/>");
    ASSERT_NE(simple, nullptr);
    EXPECT_NE(dynamic_cast<KCWindow_Simple*>(simple), nullptr);
    EXPECT_EQ(simple->GetName(), "reg");
    EXPECT_EQ(simple->GetManager(), manager.get());
    // Registering again replaces the creator.
    KCWindowManager::RegisterType("TEST_REGISTERED", nullptr);
    EXPECT_FALSE(KCWindowManager::IsTypeRegistered("TEST_REGISTERED"));
    EXPECT_EQ(KCWindow_Confirm::Register("TEST_CONFIRM_TOO"), &KCWindow_Confirm::Create);

    // Neither the registry nor the factory knows it: no window.
    EXPECT_EQ(LoadFile("unknown_type", "<window _type='NOBODY' _name='x'/>"), nullptr);
    EXPECT_EQ(manager->GetWindows().size(), 1u);

    // Without a factory the registry still works, but no scenes are read.
    KCWindowManager bare(nullptr, nullptr);
    EXPECT_FALSE(bare.LoadScenes(sprite_test::Name("anything.xml")));
}

TEST_F(WindowManagerTest, ConfirmDialogs) {
    KCWindow* w = LoadFile("confirm",
                           "<window _type='G_WINDOW_CONFIRM' _name='ask' _typeOpen='X' _typeClose='X' _modal='1'>"
                           "<GUI><WLABEL ID='2' FONT='f' FONT_TEXTURE='t' TEXT='sure'/></GUI></window>");
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(w);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->GetMessageLabel(), nullptr);
    EXPECT_EQ(confirm->GetMessageLabel()->GetText(), L"sure");

    struct Answers {
        Log log;
    } answers;
    auto result = [](void* p, bool yes) {
        static_cast<Answers*>(p)->log.push_back(std::string("result:") + (yes ? "yes" : "no"));
    };
    auto choice = [](void* p, int32_t c) { static_cast<Answers*>(p)->log.push_back("choice:" + std::to_string(c)); };

    struct Case {
        int32_t id;
        Log log;
        bool closes;
    };
    // The ids 4 and 5 both give "no" to the result callback, and only the choice callback tells
    // them apart, with -1 and 0. An id outside the three answers, such as 6, calls nothing and
    // leaves the dialog open.
    const Case cases[] = {
        {3, {"result:yes", "choice:1"}, true},
        {4, {"result:no", "choice:-1"}, true},
        {5, {"result:no", "choice:0"}, true},
        {6, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(manager->OpenConfirm("ask", &answers, result, true), confirm);
        // The second call finds the dialog already open and adds its callback beside the first
        // one. Both are then called for a single answer, the result before the choice.
        EXPECT_EQ(manager->OpenConfirmChoice("ask", &answers, choice, true), confirm);
        Frame(0.1f);
        recorder.TakeReports();
        confirm->OnGuiEvent(c.id);
        EXPECT_EQ(answers.log, c.log);
        answers.log.clear();
        Frame(0.1f);
        EXPECT_EQ(manager->FindOpen("ask") == nullptr, c.closes);
        EXPECT_EQ(recorder.TakeReports(), c.closes ? Log{"close.ask"} : Log{});
        // The case with id 6 leaves the dialog open, so it is closed here to let the next round
        // start from the same state.
        manager->Close("ask", true);
        Frame(0.1f);
    }
    // Without callbacks a choice only closes the window.
    confirm->SetResultCallback(nullptr, nullptr);
    confirm->SetChoiceCallback(nullptr, nullptr);
    manager->Open("ask", true);
    Frame(0.1f);
    confirm->OnGuiEvent(5);
    // The show ended in the frame before the answer, so a transition can only be the hide that the
    // answer began.
    EXPECT_TRUE(confirm->IsInTransition());
}

TEST_F(WindowManagerTest, ScenesListsLoadTheirFilesInOrder) {
    const std::string group = "data/window_scenes";
    const std::string folder = KCFileSystem::Instance().GetResourcePath() + group + "/";
    sprite_test::fs::create_directories(folder);
    auto write = [&](const std::string& file, const std::string& xml) {
        std::ofstream(folder + file, std::ios::binary | std::ios::trunc) << xml;
    };
    // The list names "b" before "a", so loading by file name would give another order. The element
    // that is no scene and the scene without a file are passed over, and LoadScenes still returns
    // true.
    write("scenes.xml",
          "<scenes><scene file='" + group + " b.xml'/><note/><scene name='no file'/>"
          "<scene file='" + group + " a.xml'/></scenes>");
    write("a.xml", "<window _type='TEST_PROBE' _name='a'/>");
    write("b.xml", "<window _type='G_WINDOW_SIMPLE' _name='b'/>");
    // The group must be mounted after its files are written, because it lists its folder once, at
    // this call.
    ASSERT_EQ(repository->Load(group, ""), 1);
    EXPECT_TRUE(manager->LoadScenes(group + " scenes.xml"));
    std::vector<std::string> names;
    for (KCWindow* w : manager->GetWindows()) names.push_back(w->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
    manager->DeleteAll();
    EXPECT_TRUE(manager->GetWindows().empty());
    EXPECT_EQ(manager->Find("a"), nullptr);
}

TEST_F(WindowManagerTest, AWindowFileThatDoesNotParseEndsTheProgram) {
    // The death test runs the load in a child process, so the exit does not end the test program.
    // The child must exit with code 255, and its error output must mention the file, so that a
    // broken window can be found by name.
    EXPECT_EXIT(LoadFile("broken", "<window _name='x'><GUI></window>"), ::testing::ExitedWithCode(255),
                "window.xml");
}

TEST_F(WindowManagerTest, LabelsAreTranslatedWhenAWindowLoads) {
    pugi::xml_document strings;
    ASSERT_TRUE(strings.load_string(
        "<Workbook xmlns='urn:schemas-microsoft-com:office:spreadsheet'><Worksheet><Table>"
        "<Row><Cell><Data>greeting</Data></Cell><Cell><Data>Bonjour</Data></Cell></Row>"
        "</Table></Worksheet></Workbook>"));
    KCLocalization table;
    table.Load(strings);
    // The fixture's own manager was made without a string table, so this test needs a second one.
    // It is declared after the table and thus destroyed before it, which keeps the table's address
    // valid for as long as the manager lives.
    KCWindowManager translated(&window_test::CreateTestWindow, &table);
    const std::string group = "data/window_labels";
    const std::string folder = KCFileSystem::Instance().GetResourcePath() + group + "/";
    sprite_test::fs::create_directories(folder);
    std::ofstream(folder + "w.xml", std::ios::binary | std::ios::trunc)
        << "<window _type='G_WINDOW_SIMPLE' _name='w'><GUI>"
           "<WLABEL ID='1' FONT='f' FONT_TEXTURE='t' TEXT='greeting'/>"
           "<PANEL_LIKE/><WLABEL ID='2' FONT='f' FONT_TEXTURE='t' TEXT='missing key'/></GUI></window>";
    ASSERT_EQ(repository->Load(group, ""), 1);
    KCWindow* w = translated.LoadWindow(group + " w.xml");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dynamic_cast<KC_GUI_WLABEL*>(w->GetGuiRoot()->FindById(1))->GetText(), L"Bonjour");
    // A text that is no key in the table stays as the file has it.
    EXPECT_EQ(dynamic_cast<KC_GUI_WLABEL*>(w->GetGuiRoot()->FindById(2))->GetText(), L"missing key");
}

// While the manager calls out, into a window's hooks and handlers or to its
// report callback, it holds no lock: another thread gets in meanwhile.
// Windows call into other managers (the game's screens into the HUD's and
// the HUD's into the screens'), and two managers each holding its lock across
// such a call would wait for each other for ever.
TEST_F(WindowManagerTest, AnotherThreadGetsInWhileTheManagerCallsOut) {
    std::vector<KCProbeWindow*> windows = LoadAll({{"below", 0, false, true}, {"top", 1, false, true}});
    ASSERT_EQ(windows.size(), 2u);
    KCProbeWindow* modal = LoadProbe("modal", "_typeOpen='X' _typeClose='X' _layer='2' _modal='1'");
    ASSERT_NE(modal, nullptr);
    windows.push_back(modal);

    // Names the entry that the current case waits for. While it is null, callOut returns at once,
    // so hooks that run outside a case start no thread.
    const char* watched = nullptr;
    bool reached = false;
    bool inTime = false;  // let in while the call out still ran
    // Written by the second thread while the first one polls it, hence atomic. The flags above are
    // used by the driving thread alone.
    std::atomic<bool> gotIn{false};
    std::thread other;
    // Inside the call out: another thread asks the manager for its stack and
    // is let in while the call out waits for it.
    std::function<void(const std::string&)> callOut = [&](const std::string& entry) {
        // One update can log the same entry for several windows. Letting the first one through
        // alone matters because assigning a new thread to one that has not been joined ends the
        // program.
        if (!watched || entry != watched || reached) return;
        reached = true;
        other = std::thread([&] {
            manager->GetOpenWindows();
            gotIn = true;
        });
        // Waits up to ten seconds in steps of 5 ms. If the manager held its lock across the call,
        // the other thread would stay blocked, the loop would run out and inTime would stay false.
        // The lock would then be released and the join below would succeed, so the test fails
        // instead of hanging.
        for (int waited = 0; waited < 10000 && !gotIn; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        inTime = gotIn;
    };
    for (KCProbeWindow* window : windows) window->onEntry = callOut;
    struct Reporter {
        // Sends the manager's reports through the same function as the hooks, under the entry
        // "report". The std::function itself is the context pointer.
        static void OnReport(void* self, const std::string&) { (*static_cast<decltype(callOut)*>(self))("report"); }
    };
    manager->SetEventCallback(&callOut, &Reporter::OnReport);

    struct Case {
        const char* entry;
        std::function<void()> drive;
    };
    // The order matters, as each case builds on the windows the earlier ones left. Prepare comes
    // first, while the resources are not loaded yet. The modal window opens after the input cases,
    // since on layer 2 it would stop presses before they reached the others, and it needs open
    // windows below it to deactivate.
    const Case cases[] = {
        {"OnLoadResources", [&] { manager->Prepare("top"); }},
        {"OnShowBegin", [&] { manager->Open("top", true); }},
        {"report", [&] { manager->Open("below", true); }},
        {"OnUpdate", [&] { manager->Update(); }},
        {"press", [&] { manager->OnPress(1); }},
        {"release", [&] { manager->OnRelease(1); }},
        {"move", [&] { manager->OnMouseMove(); }},
        {"Refresh", [&] { manager->RefreshAll(); }},
        {"OnDeactivate", [&] { manager->Open("modal", true); }},
        {"OnHideBegin", [&] { manager->Close("top", true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        watched = c.entry;
        reached = inTime = false;
        gotIn = false;
        c.drive();
        watched = nullptr;
        // Joined after the call has returned, so the next case can start its own thread.
        if (other.joinable()) other.join();
        EXPECT_TRUE(reached);
        EXPECT_TRUE(inTime);
    }
}

// The loader thread loads and opens windows while the main thread keeps
// ticking, drawing and feeding the pointer to the manager.
TEST_F(WindowManagerTest, ALoaderThreadAndTheMainThreadShareTheManager) {
    constexpr int kWindows = 40;
    const std::string group = "data/window_threads";
    const std::string folder = KCFileSystem::Instance().GetResourcePath() + group + "/";
    sprite_test::fs::create_directories(folder);
    // The layers repeat 0, 1, 2, so while the main thread walks the stack, new windows are put in
    // at its middle and bottom as well as on top.
    for (int i = 0; i < kWindows; ++i)
        std::ofstream(folder + "w" + std::to_string(i) + ".xml", std::ios::binary | std::ios::trunc)
            << "<window _type='G_WINDOW_SIMPLE' _name='w" << i << "' _layer='" << (i % 3)
            << "'><GUI><BUTTON5 ID='1' TEXTURE='x.png'/></GUI></window>";
    ASSERT_EQ(repository->Load(group, ""), 1);
    recorder.TakeReports();

    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < kWindows; ++i) {
            const std::string name = "w" + std::to_string(i);
            manager->LoadWindow(group + " " + name + ".xml");
            manager->Open(name, true);
        }
        // Set after the last Open, so the main thread keeps updating and drawing during the whole
        // load.
        done = true;
    });
    gFrameTime = 0.01f;
    while (!done) {
        manager->Update();
        manager->DrawAll();
        manager->OnMouseMove();
        render->Flush();
    }
    // Joined before the counts are read, so they are final. The main loop has also finished its
    // last walk, and an open that had to wait for a walk has joined the stack.
    loader.join();
    EXPECT_EQ(manager->GetWindows().size(), size_t(kWindows));
    EXPECT_EQ(manager->GetOpenWindows().size(), size_t(kWindows));
    // One open report for each of the 40 windows: none lost and none sent twice.
    EXPECT_EQ(recorder.TakeReports().size(), size_t(kWindows));
}

}  // namespace
