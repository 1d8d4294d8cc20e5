// Window modes, the letterbox and the pointer in design coordinates, and the
// requests that other threads queue for the main thread.

#include <thread>

#include "platform_fixture.h"

namespace {

using ksm_test::Log;

// Runs the pure arithmetic with no window: the scale is the smaller of dw/w and dh/h, and the
// offsets centre the scaled design area.
TEST(Letterbox, Arithmetic) {
    struct Case {
        int dw, dh, w, h;
        float scale, ox, oy;
        bool clipped;
        int l, t, r, b;
    };
    // First row: 1920/1024 is 1.875 and 1080/768 is 1.40625, so the height decides; 1024 * 1.40625
    // = 1440, which leaves (1920 - 1440) / 2 = 240 on each side. Clipping is off only when both
    // sizes match: the 800x600 row has no bars and the 1366x768 row has scale 1, yet both are
    // clipped.
    const Case cases[] = {
        {1920, 1080, 1024, 768, 1.40625f, 240.0f, 0.0f, true, 240, 0, 1680, 1080},
        {1024, 768, 1024, 768, 1.0f, 0.0f, 0.0f, false, 0, 0, 0, 0},
        {1280, 1024, 1024, 768, 1.25f, 0.0f, 32.0f, true, 0, 32, 1280, 992},
        {800, 600, 1024, 768, 0.78125f, 0.0f, 0.0f, true, 0, 0, 800, 600},
        {1366, 768, 1024, 768, 1.0f, 171.0f, 0.0f, true, 171, 0, 1195, 768},
    };
    for (const Case& c : cases) {
        const KSM::KS_LETTERBOX box = KSM::ComputeLetterbox(c.dw, c.dh, c.w, c.h);
        EXPECT_FLOAT_EQ(box.scale, c.scale) << c.dw << "x" << c.dh;
        EXPECT_FLOAT_EQ(box.offsetX, c.ox) << c.dw << "x" << c.dh;
        EXPECT_FLOAT_EQ(box.offsetY, c.oy) << c.dw << "x" << c.dh;
        EXPECT_EQ(box.clipped, c.clipped) << c.dw << "x" << c.dh;
        // The clip edges of an unclipped row are fillers and are not compared.
        if (c.clipped) {
            EXPECT_EQ(box.clipLeft, c.l);
            EXPECT_EQ(box.clipTop, c.t);
            EXPECT_EQ(box.clipRight, c.r);
            EXPECT_EQ(box.clipBottom, c.b);
        }
    }
}

class WideDisplayTest : public ksm_test::PlatformTest {
protected:
    KSM::KS_POINT Display() const override { return KSM::KS_POINT(1920, 1080); }
};

TEST_F(WideDisplayTest, ReportsTheDisplaySize) {
    EXPECT_EQ(window->GetScreenSize(), KSM::KS_POINT(1920, 1080));
    EXPECT_EQ(KSM::gScreenWidth, 1920);
    EXPECT_EQ(KSM::gScreenHeight, 1080);
}

TEST_F(WideDisplayTest, LetterboxedPointerIsInDesignCoordinates) {
    window->SetMode(1024, 768, true, true);
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_FLOAT_EQ(window->GetScale(), 1.40625f);
    EXPECT_FLOAT_EQ(window->GetOffsetX(), 240.0f);
    EXPECT_FLOAT_EQ(window->GetOffsetY(), 0.0f);
    // Fullscreen on the desktop, or, where the display is not the one the
    // window was made on (this headless one), a window of the display's size.
    int w = 0, h = 0;
    SDL_GetWindowSize(window->GetSDLWindow(), &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);

    struct Case {
        int x, y, dx, dy;
    };
    // The mapping is (x - 240) / 1.40625 and y / 1.40625: 960 gives 720 / 1.40625 = 512, and 1679
    // gives 1023.29, cut to 1023. The last case lies one pixel past the picture and gives 1024, so
    // the result is not clamped to the design size.
    const Case cases[] = {{240, 0, 0, 0}, {960, 540, 512, 384}, {1679, 1079, 1023, 767}, {1680, 1080, 1024, 768}};
    for (const Case& c : cases) {
        Motion(c.x, c.y);
        Pump();
        EXPECT_EQ(input->GetPointer(), KSM::KS_POINT(c.dx, c.dy)) << c.x << "," << c.y;
    }
    EXPECT_EQ(Log().Of("move").size(), 4u);
}

// The last argument of SetMode decides whether the pointer is converted; with it set, 960,540
// would arrive as 512,384.
TEST_F(WideDisplayTest, FullscreenWithoutTheLetterboxFlagLeavesThePointerAlone) {
    window->SetMode(1024, 768, true, false);
    EXPECT_FLOAT_EQ(window->GetScale(), 1.40625f);  // computed all the same
    Motion(960, 540);
    Pump();
    EXPECT_EQ(input->GetPointer(), KSM::KS_POINT(960, 540));
}

TEST_F(WideDisplayTest, FullscreenAtTheDisplaySizeHasNoLetterbox) {
    window->SetMode(1920, 1080, true, true);
    EXPECT_FLOAT_EQ(window->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(window->GetOffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(window->GetOffsetY(), 0.0f);
    EXPECT_FALSE(window->GetLetterbox().clipped);
    Motion(700, 300);
    Pump();
    EXPECT_EQ(input->GetPointer(), KSM::KS_POINT(700, 300));
}

TEST_F(WideDisplayTest, BackToWindowedDropsTheLetterbox) {
    window->SetMode(1024, 768, true, true);
    // The letterbox flag stays true here, so it is the windowed mode alone that must reset scale
    // and clipping.
    window->SetMode(1024, 768, false, true);
    EXPECT_FALSE(window->IsFullscreen());
    // SDL's desktop fullscreen flag contains this bit as well, so the check rules out both kinds
    // of fullscreen.
    EXPECT_FALSE(SDL_GetWindowFlags(window->GetSDLWindow()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FLOAT_EQ(window->GetScale(), 1.0f);
    EXPECT_FALSE(window->GetLetterbox().clipped);
    int w = 0, h = 0;
    SDL_GetWindowSize(window->GetSDLWindow(), &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Under the earlier letterbox this point would map to 0,0, so a stale offset would show.
    Motion(240, 0);
    Pump();
    EXPECT_EQ(input->GetPointer(), KSM::KS_POINT(240, 0));
}

class WindowTest : public ksm_test::PlatformTest {};

TEST_F(WindowTest, CreatesAnOpenGLWindowOfTheGivenSize) {
    KSM::KCPlatformWindow other;
    // The size is set before Create, which makes the SDL window with it and returns 1 on success.
    other.SetSize(800, 600);
    EXPECT_EQ(other.Create("Title"), 1);
    ASSERT_NE(other.GetSDLWindow(), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(other.GetSDLWindow()) & SDL_WINDOW_OPENGL);
    // Without this flag SDL keeps window units and drawable pixels equal.
    EXPECT_FALSE(SDL_GetWindowFlags(other.GetSDLWindow()) & SDL_WINDOW_ALLOW_HIGHDPI);
    int w = 0, h = 0;
    SDL_GetWindowSize(other.GetSDLWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_STREQ(SDL_GetWindowTitle(other.GetSDLWindow()), "Title");
    const KSM::KS_POINT screen = other.GetScreenSize();
    EXPECT_GT(screen.x, 0);
    EXPECT_GT(screen.y, 0);
}

// On the main thread the calls take effect at once, with no Pump. The title is UTF-8 and must come
// back byte for byte.
TEST_F(WindowTest, TitleAndCursorOnTheMainThread) {
    window->SetTitle("Caf\xC3\xA9");
    EXPECT_STREQ(SDL_GetWindowTitle(window->GetSDLWindow()), "Caf\xC3\xA9");
    window->ShowCursor(false);
    EXPECT_FALSE(window->IsCursorShown());
    // SDL_QUERY reads the cursor state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    window->ShowCursor(true);
    EXPECT_TRUE(window->IsCursorShown());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, RequestsFromAnotherThreadWaitForThePump) {
    std::thread loader([this] {
        window->SetTitle("loaded");
        window->ShowCursor(false);
        window->SetMode(800, 600, false, true);
    });
    // Joining first means that all three requests have been made before the checks, so unchanged
    // values prove they are waiting and not merely late.
    loader.join();
    EXPECT_STRNE(SDL_GetWindowTitle(window->GetSDLWindow()), "loaded");
    EXPECT_TRUE(window->IsCursorShown());
    EXPECT_EQ(window->GetWidth(), 1024);

    // One Pump applies everything queued: title, cursor and mode.
    Pump();
    EXPECT_STREQ(SDL_GetWindowTitle(window->GetSDLWindow()), "loaded");
    EXPECT_FALSE(window->IsCursorShown());
    EXPECT_EQ(window->GetWidth(), 800);
    EXPECT_EQ(window->GetHeight(), 600);
    // IsLetterbox reports the flag given to SetMode, even though the window is not fullscreen.
    EXPECT_TRUE(window->IsLetterbox());
    int w = 0, h = 0;
    SDL_GetWindowSize(window->GetSDLWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // SDL keeps one cursor state for the whole program, so it is switched back on before the test
    // ends.
    window->ShowCursor(true);
}

TEST_F(WindowTest, InstallsTheFatalMessageBoxAndNeverBlocksHeadless) {
    ::testing::internal::CaptureStderr();
    // A real dialog would wait for a click and hang an unattended run; here the title and text go
    // to stderr as one line.
    window->MessageBox("Warning", "No sound device has been detected.");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: No sound device has been detected.\n");
}

}  // namespace
