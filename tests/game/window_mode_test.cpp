// Window mode and letterbox bars on desktops of several sizes: a desktop
// smaller than the design size forces fullscreen (and the next save keeps
// it), and the bars go to the sides or to the top and bottom by the aspect.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/application.h"
#include "engine/base/types.h"
#include "engine/platform/platform_window.h"
#include "engine/render/image_io.h"
#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "game/core/app.h"
#include "game_fixture.h"

namespace {

using game_test::EngineFixture;
using game_test::GameFolders;

struct DesktopCase {
    const char* name;
    int width, height;
    bool gameFullscreen;     // what "game.plist" says
    bool copyFullscreen;     // what the user's copy says
    bool fullscreen;         // the mode chosen
    bool sideBars;
    // Size of the side art after a frame of drawing; -1 when nothing may be
    // drawn (the art keeps the size it was read with).
    float tileWidth, tileHeight;
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

class WindowModeTest : public EngineFixture, public ::testing::WithParamInterface<DesktopCase> {
    void PrepareResources() override {
        const DesktopCase& c = GetParam();
        GameFolders::Write("game.plist",
                           std::string("<plist version=\"1.0\"><dict><key>edition</key><string>pair</string>"
                                       "<key>lang</key><string>en</string><key>fullscreen</key><") +
                               (c.gameFullscreen ? "true" : "false") + "/></dict></plist>");
        game_test::fs::create_directories(GameFolders::UserFolder());
        std::ofstream(GameFolders::UserFolder() + "game.plist")
            << "<?xml version=\"1.0\"?><root version=\"1.0\"><dict><key>fullscreen</key><"
            << (c.copyFullscreen ? "true" : "false") << "/></dict></root>";
    }
};

TEST_P(WindowModeTest, ModeBarsAndSideArt) {
    const DesktopCase& c = GetParam();
    ASSERT_TRUE(StartGame(c.width, c.height));
    // The groups the start-up mounts after the facade, the art's images among them.
    ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
    KSM::KCApplication* app = KSM::KCApplication::instance();
    EXPECT_EQ(app->screenWidth, c.width);
    EXPECT_EQ(app->screenHeight, c.height);
    EXPECT_EQ(App()->IsFullscreen(), c.fullscreen);
    EXPECT_EQ(app->fullscreen, c.fullscreen);
    EXPECT_TRUE(app->letterbox);
    EXPECT_EQ(app->width, 1024);
    EXPECT_EQ(app->height, 768);
    ASSERT_NE(KSM::gPlatformWindow, nullptr);
    EXPECT_EQ(KSM::gPlatformWindow->IsFullscreen(), c.fullscreen);
    EXPECT_EQ(App()->HasSideBars(), c.sideBars);
    EXPECT_EQ(App()->HasTopBottomBars(), !c.sideBars);
    EXPECT_EQ(KSM::KS_TRANSFORM3_AUTO::GetReferenceWidth(), 1024);
    EXPECT_EQ(KSM::KS_TRANSFORM3_AUTO::GetReferenceHeight(), 768);

    KSM::G_SPRITE* tile = App()->GetEarTile();
    KSM::G_SPRITE* line = App()->GetEarLine();
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(line, nullptr);
    // The tile repeats both ways, the line only downwards.
    EXPECT_EQ(tile->state.GetAddressMode(), 3u);
    EXPECT_EQ(line->state.GetAddressMode(), 2u);
    EXPECT_TRUE(tile->HasRealTexture());
    EXPECT_TRUE(line->HasRealTexture());
    const KSM::KS_VECTOR2 before = tile->GetSize();
    ASSERT_EQ(KSM::gRender->BeginFrame(), 1);
    App()->LayoutEars();
    const std::string shot = GameFolders::UserFolder() + "ears.png";
    EXPECT_TRUE(KSM::gRender->SaveScreenshot(shot));
    KSM::gRender->EndFrame();
    if (c.tileWidth > 0) {
        // The art in the middle of a bar, where only the clear colour would
        // be without it: the tile's dark green.
        KSM::KS_IMAGE image;
        ASSERT_TRUE(KSM::DecodeImageFile(shot, image));
        ASSERT_EQ(image.width, c.width);
        const KSM::KS_LETTERBOX& box = KSM::gPlatformWindow->GetLetterbox();
        const int x = c.sideBars ? int(box.offsetX / 2) : c.width / 2;
        const int y = c.sideBars ? c.height / 2 : int(box.offsetY / 2);
        const uint32_t art = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
        EXPECT_NE(art & 0xFFFFFF, 0x444444u) << x << "," << y;
        EXPECT_GT(int((art >> 8) & 0xFF), int((art >> 16) & 0xFF)) << x << "," << y << ": " << std::hex << art;
    }
    if (c.tileWidth < 0) {
        EXPECT_EQ(tile->GetWidth(), before.x);
        EXPECT_EQ(tile->GetHeight(), before.y);
    } else {
        EXPECT_EQ(tile->GetWidth(), c.tileWidth);
        EXPECT_EQ(tile->GetHeight(), c.tileHeight);
        if (c.sideBars)
            EXPECT_EQ(line->GetHeight(), 768.0f);
        else
            EXPECT_EQ(line->GetWidth(), static_cast<float>(c.width));
    }

    // ApplyWindowMode saves nothing; the next save carries the mode.
    const std::string copy = GameFolders::UserFolder() + "game.plist";
    const std::string before_save = GameFolders::Read(copy);
    App()->ApplyWindowMode();
    EXPECT_EQ(GameFolders::Read(copy), before_save);
    ASSERT_TRUE(App()->SaveSettings());
    App()->SetFullscreen(!c.fullscreen);
    ASSERT_TRUE(App()->LoadUserSettings(gcApp::kSettingsFile));
    EXPECT_EQ(App()->IsFullscreen(), c.fullscreen);
}

// Side bars: (int(w / h * 768) - 1024) / 2 wide, the tile three bars wide;
// top and bottom bars: (h - 768) / 2 high.
INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowModeTest,
    ::testing::Values(DesktopCase{"Small800x600ForcesFullscreen", 800, 600, false, false, true, true, 0, 768},
                      DesktopCase{"Wide1920x1080", 1920, 1080, true, true, true, true, 510, 768},
                      DesktopCase{"Tall1280x1024", 1280, 1024, true, true, true, false, 1024, 128},
                      DesktopCase{"Classic1600x1200HasSideBarsOfWidthZero", 1600, 1200, true, true, true, true, 0,
                                  768},
                      DesktopCase{"WindowedDrawsNoArt", 1920, 1080, false, false, false, true, -1, -1},
                      DesktopCase{"TheCopyChoosesWindowed", 1920, 1080, true, false, false, true, -1, -1}),
    [](const ::testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

}  // namespace
