// Windows played the way a player plays them: window files from the test
// data, loaded through a scenes list and opened by the manager; real SDL
// pointer and key events go through the platform pump into the manager; the
// reports, the callbacks and the screenshots show what happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/linebox.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "window_fixture.h"

using namespace KSM;
using window_test::Log;

namespace {

class WindowPlayer : public window_test::WindowPlayerFixture {
protected:
    void SetUp() override {
        WindowPlayerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(manager->LoadScenes(sprite_test::Name("window_scenes.xml")));
        ASSERT_EQ(manager->GetWindows().size(), 4u);
    }

    // A click into the edit line: the line box takes the focus back (any
    // press elsewhere takes it away).
    void FocusEditLine() { Click(512, 344); }

    // True when some pixel of the rectangle has the colour.
    static bool Shows(const KS_IMAGE& shot, int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (Near(At(shot, x, y), colour)) return true;
        return false;
    }
};

// Where the windows' widgets are on the screen.
constexpr int kPlayX = 312, kPlayY = 384;     // screen button 1
constexpr int kOtherX = 712, kOtherY = 384;   // screen button 2
constexpr int kYesX = 452, kYesY = 424;       // confirm 3, edit box OK
constexpr int kNoX = 572, kNoY = 424;         // confirm 4, edit box cancel

TEST_F(WindowPlayer, AScreenAndAModalQuestion) {
    ASSERT_NE(manager->Open("screen"), nullptr);
    EXPECT_EQ(recorder.TakeReports(), (Log{"open.screen"}));
    Settle();
    KS_IMAGE shot = Screenshot();
    EXPECT_TRUE(Near(At(shot, 20, 20), window_test::kBackground)) << std::hex << At(shot, 20, 20);
    EXPECT_TRUE(Near(At(shot, kPlayX, kPlayY), window_test::kNormal));
    EXPECT_TRUE(Near(At(shot, kOtherX, kOtherY), window_test::kNormal));

    // Hover, press, release: the button's frames, its click and its sound.
    MoveTo(kPlayX, kPlayY);
    EXPECT_TRUE(Near(At(Screenshot(), kPlayX, kPlayY), window_test::kHover));
    Button(true);
    EXPECT_TRUE(Near(At(Screenshot(), kPlayX, kPlayY), window_test::kPressed));
    Button(false);
    EXPECT_EQ(recorder.TakeReports(), (Log{"click.screen.1"}));
    EXPECT_EQ(recorder.sounds, (Log{"click_play"}));
    EXPECT_EQ(releaseHandled, (std::vector<bool>{true}));

    // The question slides in; while it does, the press is swallowed and
    // nothing reaches the screen below.
    struct Answer {
        Log log;
    } answer;
    KCWindow_Confirm* confirm = manager->OpenConfirm("confirm", &answer, [](void* a, bool yes) {
        static_cast<Answer*>(a)->log.push_back(yes ? "yes" : "no");
    });
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(recorder.TakeReports(), (Log{"open.confirm"}));
    KCWindow* screen = manager->Find("screen");
    EXPECT_FALSE(screen->IsActive());
    Frame();
    pressHandled.clear();
    releaseHandled.clear();
    Click(kPlayX, kPlayY);
    EXPECT_EQ(pressHandled, (std::vector<bool>{true}));
    EXPECT_EQ(releaseHandled, (std::vector<bool>{true}));
    EXPECT_TRUE(recorder.TakeReports().empty());

    Settle();
    shot = Screenshot();
    EXPECT_TRUE(Near(At(shot, kYesX, kYesY), window_test::kNormal));
    EXPECT_TRUE(Near(At(shot, kNoX, kNoY), window_test::kNormal));
    EXPECT_TRUE(Shows(shot, 490, 310, 534, 340, 0xFFFFFFFFu)) << "the question's text";
    EXPECT_TRUE(Near(At(shot, kPlayX, kPlayY), window_test::kHover)) << "the screen is still drawn below";

    // A click on the screen's button does nothing while the question is up.
    Click(kPlayX, kPlayY);
    EXPECT_TRUE(recorder.TakeReports().empty());

    // Yes.
    MoveTo(kYesX, kYesY);
    EXPECT_TRUE(Near(At(Screenshot(), kYesX, kYesY), window_test::kHover));
    Click(kYesX, kYesY);
    EXPECT_EQ(answer.log, (Log{"yes"}));
    EXPECT_EQ(recorder.TakeReports(), (Log{"click.confirm.3"}));
    EXPECT_TRUE(confirm->IsInTransition());
    Settle();
    EXPECT_EQ(recorder.TakeReports(), (Log{"close.confirm"}));
    EXPECT_TRUE(screen->IsActive());
    shot = Screenshot();
    EXPECT_TRUE(Near(At(shot, kYesX, kYesY), window_test::kBackground));

    // The screen takes clicks again.
    Click(kPlayX, kPlayY);
    EXPECT_EQ(recorder.TakeReports(), (Log{"click.screen.1"}));
}

TEST_F(WindowPlayer, AButtonThatOpensAWindowOnItsRelease) {
    manager->Open("screen", true);
    Settle();
    recorder.TakeReports();
    KCWindow* screen = manager->Find("screen");
    screen->SetGuiEventCallback(KS_GUI_CLICK, manager.get(), [](void* m, int32_t id) {
        if (id == 2) static_cast<KCWindowManager*>(m)->Open("other");
    });
    Click(kOtherX, kOtherY);
    // The click first, then the new window joins the stack.
    EXPECT_EQ(recorder.TakeReports(), (Log{"click.screen.2", "open.other"}));
    std::vector<std::string> names;
    for (KCWindow* w : manager->GetOpenWindows()) names.push_back(w->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"other", "screen"}));
    Settle();
    EXPECT_TRUE(Near(At(Screenshot(), 512, 184), window_test::kNormal));

    manager->CloseAll();
    Settle();
    EXPECT_EQ(recorder.TakeReports(), (Log{"close.other", "close.screen"}));
    EXPECT_TRUE(Near(At(Screenshot(), 20, 20), window_test::kClear));
}

struct NameCheck {
    std::wstring refused;
    bool refuseAll = false;
    std::vector<std::pair<int32_t, std::wstring>> results;

    static bool Validate(void* self, const std::wstring& text) {
        auto* c = static_cast<NameCheck*>(self);
        return !c->refuseAll && text != c->refused;
    }
    static void Result(void* self, int32_t accepted, const std::wstring& text) {
        static_cast<NameCheck*>(self)->results.emplace_back(accepted, text);
    }
};

TEST_F(WindowPlayer, TypingANameIntoTheEditBox) {
    constexpr uint32_t kText = 0xFF00FFFFu;   // the file's text colour
    constexpr uint32_t kError = 0xFFFF00FFu;  // and its error colour
    auto* box = dynamic_cast<KCWindow_Editbox*>(manager->Open("enter_name"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetEditLine(), nullptr);
    ASSERT_NE(box->GetOkButton(), nullptr);
    ASSERT_NE(box->GetErrorHint(), nullptr);
    EXPECT_EQ(box->GetEditLine()->GetExcludedChars().size(), 31u);
    NameCheck check;
    check.refused = L"AB";
    box->SetValidator(&check, &NameCheck::Validate);
    box->SetResultCallback(&check, &NameCheck::Result);
    Settle();
    EXPECT_TRUE(box->GetEditLine()->IsFocused());

    // Nothing typed yet: OK is greyed out, no hint.
    KS_IMAGE shot = Screenshot();
    EXPECT_TRUE(Near(At(shot, kYesX, kYesY), window_test::kDisabled));
    EXPECT_FALSE(Shows(shot, 480, 455, 544, 490, 0xFFFFFFFFu)) << "hint hidden";

    Type(SDLK_a, SDL_SCANCODE_A, "A");
    EXPECT_EQ(box->GetText(), L"A");
    shot = Screenshot();
    EXPECT_TRUE(Near(At(shot, kYesX, kYesY), window_test::kNormal));
    EXPECT_TRUE(Shows(shot, 412, 330, 612, 358, kText)) << "the letter in the text colour";

    // Excluded characters are not taken.
    Type(SDLK_SPACE, SDL_SCANCODE_SPACE, " ");
    Type(SDLK_PERIOD, SDL_SCANCODE_PERIOD, ".");
    Type(SDLK_SLASH, SDL_SCANCODE_SLASH, "/");
    EXPECT_EQ(box->GetText(), L"A");

    // A name the validator refuses: the hint shows, OK greys out, the text
    // turns to the error colour.
    Type(SDLK_b, SDL_SCANCODE_B, "B");
    EXPECT_EQ(box->GetText(), L"AB");
    shot = Screenshot();
    EXPECT_TRUE(Near(At(shot, kYesX, kYesY), window_test::kDisabled));
    EXPECT_TRUE(Shows(shot, 480, 455, 544, 490, 0xFFFFFFFFu)) << "hint shown";
    EXPECT_TRUE(Shows(shot, 412, 330, 612, 358, kError));
    EXPECT_FALSE(Shows(shot, 412, 330, 612, 358, kText));
    Click(kYesX, kYesY);
    EXPECT_TRUE(check.results.empty());
    FocusEditLine();

    // Erasing everything hides the hint and keeps OK greyed out.
    Type(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, nullptr);
    Type(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, nullptr);
    EXPECT_EQ(box->GetText(), L"");
    shot = Screenshot();
    EXPECT_TRUE(Near(At(shot, kYesX, kYesY), window_test::kDisabled));
    EXPECT_FALSE(Shows(shot, 480, 455, 544, 490, 0xFFFFFFFFu));

    // A name that became invalid after OK was offered is refused by OK.
    Type(SDLK_a, SDL_SCANCODE_A, "A");
    EXPECT_TRUE(Near(At(Screenshot(), kYesX, kYesY), window_test::kNormal));
    check.refuseAll = true;
    Click(kYesX, kYesY);
    EXPECT_TRUE(check.results.empty());
    EXPECT_TRUE(box->IsOpen());
    EXPECT_FALSE(box->IsInTransition());
    EXPECT_TRUE(Near(At(Screenshot(), kYesX, kYesY), window_test::kDisabled));

    // Accepted: the result, then the window closes.
    check.refuseAll = false;
    FocusEditLine();
    Type(SDLK_a, SDL_SCANCODE_A, "A");
    EXPECT_EQ(box->GetText(), L"AA");
    recorder.TakeReports();
    Click(kYesX, kYesY);
    EXPECT_EQ(check.results, (std::vector<std::pair<int32_t, std::wstring>>{{1, L"AA"}}));
    Settle();
    EXPECT_EQ(recorder.TakeReports(), (Log{"click.enter_name.3", "close.enter_name"}));

    // Opened again it starts empty; cancel gives 0 and the text.
    check.results.clear();
    manager->Open("enter_name");
    Settle();
    EXPECT_EQ(box->GetText(), L"");
    Type(SDLK_a, SDL_SCANCODE_A, "A");
    Click(kNoX, kNoY);
    EXPECT_EQ(check.results, (std::vector<std::pair<int32_t, std::wstring>>{{0, L"A"}}));
    Settle();
    EXPECT_FALSE(box->IsOpen());
}

}  // namespace
