// The loading screen: its description, the splash sequence driven at a
// player's frame rate, presses, the done rule, the worker on the loader
// thread, the windows beneath the screen, and what the sample data shows.
#include "game/core/loading_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/files/file_system.h"
#include "engine/gui/window_manager.h"
#include "engine/render/image_io.h"
#include "gui/window_fixture.h"

using namespace KSM;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const char* const kDescriptionGroup = "data/share/main/other";

std::string DescriptionFolder() {
    return KCFileSystem::Instance().GetResourcePath() + kDescriptionGroup + "/";
}

// Writes the description the next screen reads (no text: none at all).
void WriteDescription(const std::string& xml) {
    sprite_test::Root();
    sprite_test::fs::create_directories(DescriptionFolder());
    const std::string path = DescriptionFolder() + "screen_loading.xml";
    std::error_code error;
    sprite_test::fs::remove(path, error);
    if (!xml.empty()) std::ofstream(path, std::ios::binary | std::ios::trunc) << xml;
    // A group of its own is never empty, with or without the description.
    std::ofstream(DescriptionFolder() + "placeholder.txt", std::ios::binary | std::ios::trunc) << "x";
}

// One splash child: the file as written after "FILE", the rest verbatim.
std::string Splash(const std::string& file, const std::string& rest = "") {
    return "<splash><FILE>" + file + "</FILE>" + rest + "</splash>";
}

// The test images: every one of its own size, so a draw tells by its
// texture's size which image it drew.
struct KImage {
    const char* file;
    int width, height;
    uint32_t colour;
};
const KImage kImages[] = {
    {"back.png", 64, 48, 0xFF203040u},   {"logo.png", 40, 20, 0xFFFFFF00u},
    {"spin.png", 32, 8, 0xFF00FFFFu},    {"splash_a.png", 100, 50, 0xFFFF0000u},
    {"splash_b.png", 120, 60, 0xFF00FF00u}, {"splash_c.png", 140, 70, 0xFF0000FFu},
    {"window.png", 30, 30, 0xFF808080u},
};

std::string NameOfSize(int width, int height) {
    if (width == 2 && height == 2) return "backcolor";
    if (width == 16 && height == 16) return "default";
    for (const KImage& image : kImages)
        if (image.width == width && image.height == height) {
            const std::string file = image.file;
            return file.substr(0, file.size() - 4);
        }
    return std::to_string(width) + "x" + std::to_string(height);
}

// Background, logo and a four-cell animation, as the tests' descriptions
// start.
const std::string kSprites =
    "<background><FILE>data/test back.png</FILE><POS>100 100</POS></background>"
    "<logo><FILE>data/test logo.png</FILE><POS>512 200</POS></logo>"
    "<animation><FILE>data/test spin.png</FILE><POS>512 600</POS><ANIMATION grid='4 1' frames='4' fps='8'/>"
    "</animation>";

std::string Description(const std::string& splashAttributes, const std::string& splashes) {
    return "<loading>" + kSprites + "<splashes " + splashAttributes + ">" + splashes + "</splashes></loading>";
}

// Three splashes, two seconds each, half a second of fade, a dark back colour.
const std::string kThreeSplashes =
    Description("time_per_splash='2.0' time_fade='0.5' back_color='255 10 20 30'",
                Splash("data/test/splash_a.png", "<POS>512 384</POS><HOT_SPOT/>") +
                    Splash("data/test/splash_b.png", "<POS>200 100</POS>") +
                    Splash("data/test/splash_c.png", "<POS>300 300</POS><HOT_SPOT>HS_UL</HOT_SPOT>"));

// A worker the test lets go of: it notes its thread and its loader, reports
// 10, waits, then reports 100 and returns the result it was given.
struct KGate {
    std::atomic<bool> open{false};
    std::atomic<int32_t> result{1};
    std::atomic<KC_LOADER*> loader{nullptr};
    std::thread::id thread;
    std::atomic<bool> ran{false};
};
KGate& Gate() {
    static KGate gate;
    return gate;
}
int32_t GatedWorker(KC_LOADER* loader) {
    KGate& gate = Gate();
    gate.thread = std::this_thread::get_id();
    gate.loader = loader;
    gate.ran = true;
    loader->SetProgress(10);
    while (!gate.open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loader->SetProgress(100);
    return gate.result;
}

class LoadingScreenTest : public window_test::WindowFixture {
protected:
    void SetUp() override {
        for (const KImage& image : kImages) sprite_test::WritePng(image.file, image.width, image.height, image.colour);
        sprite_test::WriteText("not_an_image.png", "these bytes are no picture");
        sprite_test::fs::create_directories(sprite_test::GroupFolder() + "a_folder.png");
        window_test::WindowFixture::SetUp();
        Gate().open = false;
        Gate().ran = false;
        Gate().result = 1;
    }

    void TearDown() override {
        Gate().open = true;  // a started worker must be able to end
        screen.reset();
        window_test::WindowFixture::TearDown();
    }

    gcLoadingScreen& Make(const std::string& xml, KC_LOADER::Worker worker = nullptr) {
        WriteDescription(xml);
        EXPECT_EQ(repository->Load(kDescriptionGroup, ""), 1);
        screen = std::make_unique<gcLoadingScreen>(worker, manager.get());
        screen->LoadResources();
        return *screen;
    }

    // One frame of the start-up's loading phase: update, draw, done query.
    bool Tick(float dt = kFrame) {
        gFrameTime = dt;
        screen->Update();
        screen->Draw();
        return screen->IsDone();
    }

    int Alpha(size_t splash) const { return int(screen->GetSplash(splash)->GetColor().value >> 24); }

    // What the last draws showed, bottom first, each batch named by its image.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (const sprite_test::KS_RECORDED_DRAW& d : TakeDraws())
            names.push_back(d.texture ? NameOfSize(d.texture->width, d.texture->height) : "none");
        return names;
    }

    std::unique_ptr<gcLoadingScreen> screen;
};

TEST_F(LoadingScreenTest, TheDescriptionGivesSpritesTimesBackColourAndPlacedSplashes) {
    gcLoadingScreen& s = Make(kThreeSplashes);
    EXPECT_FLOAT_EQ(s.GetSplashTime(), 2.0f);
    EXPECT_FLOAT_EQ(s.GetFadeTime(), 0.5f);
    EXPECT_EQ(s.GetBackground().GetFileName(), "data/test back.png");
    EXPECT_EQ(s.GetLogo().GetFileName(), "data/test logo.png");
    EXPECT_EQ(s.GetAnimation().GetFileName(), "data/test spin.png");
    EXPECT_FLOAT_EQ(s.GetAnimation().GetWidth(), 8.0f) << "one cell of the grid once the texture is in";
    EXPECT_FALSE(s.GetAnimation().IsPlaying()) << "it plays from Start";

    ASSERT_TRUE(s.HasBackColor());
    EXPECT_FLOAT_EQ(s.GetBackColor().GetWidth(), 1024.0f);
    EXPECT_FLOAT_EQ(s.GetBackColor().GetHeight(), 768.0f);
    EXPECT_FLOAT_EQ(s.GetBackColor().GetTransform()->position.x, 512.0f);
    EXPECT_FLOAT_EQ(s.GetBackColor().GetTransform()->position.y, 384.0f);
    EXPECT_FLOAT_EQ(s.GetBackColor().GetTransform()->pivot.x, 512.0f) << "centred on the design area";
    EXPECT_EQ(s.GetBackColor().GetTexture()->width, 2);

    ASSERT_EQ(s.GetSplashCount(), 3u);
    struct Expected {
        float width, x, y, pivotX, pivotY;
    };
    // HOT_SPOT centres a splash whatever its text says; without it the upper
    // left corner sits on the position.
    const Expected expected[] = {{100, 512, 384, 50, 25}, {120, 200, 100, 0, 0}, {140, 300, 300, 70, 35}};
    for (size_t i = 0; i < 3; ++i) {
        const KS_QUAD* q = s.GetSplash(i);
        EXPECT_FLOAT_EQ(q->GetWidth(), expected[i].width) << i;
        EXPECT_FLOAT_EQ(q->GetTransform()->position.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(q->GetTransform()->position.y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(q->GetTransform()->pivot.x, expected[i].pivotX) << i;
        EXPECT_FLOAT_EQ(q->GetTransform()->pivot.y, expected[i].pivotY) << i;
        EXPECT_EQ(q->GetColor().value, 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(s.GetCurrentSplash(), 0u);
    EXPECT_FALSE(s.IsDone());
}

struct TimesCase {
    const char* name;
    const char* attributes;
    float splashTime, fadeTime;
    bool backColor;
};
void PrintTo(const TimesCase& c, std::ostream* out) { *out << c.name; }

class LoadingScreenTimes : public LoadingScreenTest, public ::testing::WithParamInterface<TimesCase> {};

TEST_P(LoadingScreenTimes, AttributesReplaceOnlyTheTimesTheyGive) {
    gcLoadingScreen& s = Make(Description(GetParam().attributes, Splash("data/test/splash_a.png")));
    EXPECT_FLOAT_EQ(s.GetSplashTime(), GetParam().splashTime);
    EXPECT_FLOAT_EQ(s.GetFadeTime(), GetParam().fadeTime);
    EXPECT_EQ(s.HasBackColor(), GetParam().backColor);
}

INSTANTIATE_TEST_SUITE_P(
    Splashes, LoadingScreenTimes,
    ::testing::Values(TimesCase{"none", "", 2.0f, 0.2f, false},
                      TimesCase{"splash_time", "time_per_splash='3.5'", 3.5f, 0.2f, false},
                      TimesCase{"fade_time", "time_fade='1.25'", 2.0f, 1.25f, false},
                      TimesCase{"unreadable_numbers", "time_per_splash='soon' time_fade='x'", 0.0f, 0.0f, false},
                      TimesCase{"back_colour", "back_color='255 1 2 3'", 2.0f, 0.2f, true}),
    [](const ::testing::TestParamInfo<TimesCase>& info) { return std::string(info.param.name); });

TEST_F(LoadingScreenTest, WithoutSplashesTheScreenIsDoneAtProgressHundred) {
    // No "splashes" element at all.
    gcLoadingScreen& s = Make("<loading>" + kSprites + "</loading>");
    EXPECT_EQ(s.GetSplashCount(), 0u);
    EXPECT_TRUE(s.AllSplashesStarted());
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(Tick()) << "progress 0";
    s.SetProgress(99);
    EXPECT_FALSE(Tick());
    s.SetProgress(100);
    EXPECT_TRUE(Tick());
    s.SetProgress(10);
    EXPECT_TRUE(Tick()) << "done is never cleared";
}

// Three two-second splashes at 60 frames a second: each starts fading about
// two seconds after the one before, the fade runs half a second, and even a
// worker that is finished from the start cannot end the screen before the
// third has started, about six seconds in; it may still be fading then.
TEST_F(LoadingScreenTest, SplashesFadeOneAfterAnotherAtAPlayersFrameRate) {
    gcLoadingScreen& s = Make(kThreeSplashes);
    s.SetProgress(100);
    int started[3] = {0, 0, 0}, faded[3] = {0, 0, 0}, done = 0;
    for (int frame = 1; frame <= 60 * 8 && !faded[2]; ++frame) {
        const uint32_t before = s.GetCurrentSplash();
        const bool isDone = Tick();
        if (s.GetCurrentSplash() != before) started[before] = frame;
        for (size_t i = 0; i < 3; ++i)
            if (!faded[i] && Alpha(i) == 0) faded[i] = frame;
        if (isDone && !done) {
            done = frame;
            EXPECT_GT(Alpha(2), 0) << "the last splash is still fading";
        }
        // Only the splash on top and the ones below it are unfaded.
        for (size_t i = 0; i < 3; ++i)
            if (!started[i]) {
                EXPECT_EQ(Alpha(i), 255) << "splash " << i << " frame " << frame;
            }
    }
    for (int i = 0; i < 3; ++i) {
        // Two seconds are 120 frames; a frame's rounding may add one.
        EXPECT_GE(started[i], 120 * (i + 1) - 1) << i;
        EXPECT_LE(started[i], 121 * (i + 1)) << i;
        // Half a second of fade is 30 frames, a frame more for the first tick.
        EXPECT_GE(faded[i] - started[i], 29) << i;
        EXPECT_LE(faded[i] - started[i], 32) << i;
    }
    EXPECT_EQ(done, started[2]);
    EXPECT_EQ(s.GetFadeCount(), 0u) << "finished fades leave the list";
}

TEST_F(LoadingScreenTest, APressSkipsOneSplashAtOnceAndRestartsTheTimer) {
    gcLoadingScreen& s = Make(kThreeSplashes);
    for (int i = 0; i < 30; ++i) Tick();
    s.SkipSplash();
    EXPECT_EQ(s.GetCurrentSplash(), 1u);
    EXPECT_FLOAT_EQ(s.GetSplashTimer(), 0.0f);
    EXPECT_EQ(s.GetFadeCount(), 1u);
    for (int i = 0; i < 15; ++i) Tick();
    EXPECT_LT(Alpha(0), 255);
    EXPECT_GT(Alpha(0), 0) << "a quarter second into a half-second fade";
    EXPECT_EQ(Alpha(1), 255);
    // The next splash has its whole time from the press on.
    int frames = 15;
    while (s.GetCurrentSplash() == 1u && frames < 400) {
        Tick();
        ++frames;
    }
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 121);

    s.SkipSplash();
    EXPECT_TRUE(s.AllSplashesStarted());
    for (int i = 0; i < 60; ++i) Tick();
    Shown();
    Tick();
    const std::vector<std::string> before = Shown();
    const size_t fades = s.GetFadeCount();
    // Presses after the last splash change nothing on the screen.
    s.SkipSplash();
    s.SkipSplash();
    EXPECT_EQ(s.GetFadeCount(), fades);
    Tick();
    EXPECT_EQ(Shown(), before);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Alpha(i), 0) << i;
}

TEST_F(LoadingScreenTest, DoneOnlyAtProgressHundredWithEverySplashStarted) {
    gcLoadingScreen& s = Make(kThreeSplashes);
    s.SetProgress(100);
    s.SkipSplash();
    s.SkipSplash();
    EXPECT_FALSE(Tick()) << "one splash has not started";
    s.SetProgress(10);
    s.SkipSplash();
    EXPECT_FALSE(Tick()) << "progress 10";
    s.SetProgress(99);
    EXPECT_FALSE(Tick()) << "progress 99";
    s.SetProgress(100);
    EXPECT_TRUE(Tick());
    EXPECT_GT(Alpha(2), 0) << "the last fade is not waited for";
}

struct MissingCase {
    const char* name;
    const char* splash;  // the splash element left out
};
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class LoadingScreenMissing : public LoadingScreenTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(LoadingScreenMissing, ASplashWithoutItsImageIsLeftOut) {
    gcLoadingScreen& s = Make(Description("back_color='255 0 0 0'", std::string(GetParam().splash) +
                                                                         Splash("data/test/splash_b.png")));
    ASSERT_EQ(s.GetSplashCount(), 1u);
    EXPECT_FLOAT_EQ(s.GetSplash(0)->GetWidth(), 120.0f);
    // The sequence is the one splash: a single press ends it.
    s.SkipSplash();
    EXPECT_TRUE(s.AllSplashesStarted());
}

INSTANTIATE_TEST_SUITE_P(
    Splashes, LoadingScreenMissing,
    ::testing::Values(MissingCase{"no_such_file", "<splash><FILE>data/test/nowhere.png</FILE></splash>"},
                      MissingCase{"empty_file", "<splash><FILE></FILE><POS>1 1</POS></splash>"},
                      MissingCase{"no_file_element", "<splash><POS>1 1</POS><HOT_SPOT/></splash>"},
                      MissingCase{"a_folder", "<splash><FILE>data/test/a_folder.png</FILE></splash>"},
                      MissingCase{"not_an_image", "<splash><FILE>data/test/not_an_image.png</FILE></splash>"},
                      // Named the way the repository names files: not a path.
                      MissingCase{"a_resource_name", "<splash><FILE>data/test splash_a.png</FILE></splash>"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// Bottom to top: background, logo, animation, then for each splash from the
// last to the first the back colour at that splash's alpha and the splash.
TEST_F(LoadingScreenTest, TheFirstSplashLiesOnTopEachOverTheBackColourAtItsAlpha) {
    gcLoadingScreen& s = Make(kThreeSplashes);
    Shown();
    Tick();
    const std::vector<std::string> expected = {"back",      "logo",     "spin",      "backcolor", "splash_c",
                                               "backcolor", "splash_b", "backcolor", "splash_a"};
    EXPECT_EQ(Shown(), expected);

    s.SkipSplash();
    for (int i = 0; i < 15; ++i) Tick();
    const int fading = Alpha(0);
    ASSERT_GT(fading, 0);
    ASSERT_LT(fading, 255);
    TakeDraws();
    s.Draw();
    const std::vector<sprite_test::KS_RECORDED_DRAW> draws = TakeDraws();
    ASSERT_EQ(draws.size(), expected.size());
    // The back colour under splash b is opaque, under the fading splash a it
    // fades with it; its own colour comes from its texture.
    EXPECT_EQ(draws[5].vertices[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(draws[7].vertices[0].color, (uint32_t(fading) << 24) | 0x00FFFFFFu);
    const auto* backTexture = static_cast<const sprite_test::KCFakeTexture*>(draws[7].texture);
    EXPECT_EQ(backTexture->pixels[0], 0xFF0A141Eu);
    EXPECT_EQ(draws[8].vertices[0].color >> 24, uint32_t(fading));
}

TEST_F(LoadingScreenTest, TheWindowsRunAndShowBeneathOnlyOnceEverySplashHasStarted) {
    window_test::KCProbeWindow* title =
        LoadProbe("title", "", "<background SIZE='30 30'>data/test window.png</background>");
    ASSERT_NE(title, nullptr);
    manager->Open("title", true);
    gcLoadingScreen& s = Make(kThreeSplashes);
    title->Take();
    Shown();
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(title->Take({"title:OnUpdate"}), window_test::Log{});
    for (const std::string& name : Shown()) EXPECT_NE(name, "window");

    s.SkipSplash();
    s.SkipSplash();
    Tick();
    EXPECT_EQ(title->Take({"title:OnUpdate"}), window_test::Log{}) << "one splash still to start";
    s.SkipSplash();
    Shown();
    Tick();
    EXPECT_EQ(title->Take({"title:OnUpdate"}), window_test::Log{"title:OnUpdate"});
    const std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "window") << "the windows lie under the background";
    EXPECT_EQ(shown[1], "back");
}

TEST_F(LoadingScreenTest, WithoutSplashesTheWindowsShowFromTheFirstFrame) {
    ASSERT_NE(LoadProbe("title", "", "<background SIZE='30 30'>data/test window.png</background>"), nullptr);
    manager->Open("title", true);
    Make("<loading>" + kSprites + "<splashes back_color='255 0 0 0'/></loading>");
    Shown();
    Tick();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"window", "back", "logo", "spin"}));
}

TEST_F(LoadingScreenTest, TheWorkerRunsOnTheLoaderThreadAndTheAnimationPlays) {
    gcLoadingScreen& s = Make(kThreeSplashes, &GatedWorker);
    EXPECT_EQ(s.GetResult(), 0) << "before Start";
    s.Start();
    EXPECT_TRUE(s.GetAnimation().IsPlaying());
    while (!Gate().ran) std::this_thread::yield();
    EXPECT_NE(Gate().thread, std::this_thread::get_id());
    EXPECT_EQ(Gate().loader.load(), &s);
    EXPECT_EQ(s.GetResult(), 259) << "still running";
    // The animation steps while the worker works.
    const int32_t firstFrame = s.GetAnimation().GetCurrentFrame();
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_NE(s.GetAnimation().GetCurrentFrame(), firstFrame);
    for (int i = 0; i < 3; ++i) s.SkipSplash();
    EXPECT_FALSE(Tick());
    Gate().result = -112;
    Gate().open = true;
    while (!Tick()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.Join();
    EXPECT_EQ(s.GetResult(), -112);
}

// The worker loads and opens a window while the main thread keeps drawing
// the screen; once the splashes are over the window shows beneath it.
int32_t OpeningWorker(KC_LOADER* loader);
KCWindowManager* gOpeningManager = nullptr;
std::string gOpeningFile;
int32_t OpeningWorker(KC_LOADER* loader) {
    loader->SetProgress(10);
    gOpeningManager->LoadWindow(gOpeningFile);
    gOpeningManager->Open("title", true);
    loader->SetProgress(100);
    return 1;
}

TEST_F(LoadingScreenTest, WindowsTheWorkerOpensAreDrawnAfterTheSplashes) {
    const std::string group = "data/loading_worker_window";
    const std::string folder = KCFileSystem::Instance().GetResourcePath() + group + "/";
    sprite_test::fs::create_directories(folder);
    std::ofstream(folder + "title.xml", std::ios::binary | std::ios::trunc)
        << "<window _type='G_WINDOW_SIMPLE' _name='title'><background SIZE='30 30'>data/test window.png"
           "</background></window>";
    ASSERT_EQ(repository->Load(group, ""), 1);
    gOpeningManager = manager.get();
    gOpeningFile = group + " title.xml";
    gcLoadingScreen& s = Make(kThreeSplashes, &OpeningWorker);
    s.Start();
    int frames = 0;
    // Frames come far faster than a player's here; the worker may take longer
    // than the splashes, so the wait is bounded by the clock as well.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Tick() && std::chrono::steady_clock::now() < deadline) {
        ++frames;
        if (frames == 5) s.SkipSplash();
        TakeDraws();
        if (s.AllSplashesStarted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(s.IsDone());
    EXPECT_GT(frames, 200) << "the two splashes left still took their time";
    s.Join();
    EXPECT_EQ(s.GetResult(), 1);
    s.Draw();
    const std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "window");
}

TEST_F(LoadingScreenTest, TexturesGoBackWhereTheyCameFrom) {
    gcLoadingScreen& s = Make(kThreeSplashes);
    std::vector<KS_TEXTURE*> own;
    for (size_t i = 0; i < s.GetSplashCount(); ++i) own.push_back(s.GetSplash(i)->GetTexture());
    own.push_back(s.GetBackColor().GetTexture());
    for (KS_TEXTURE* t : own) EXPECT_TRUE(render->OwnsTexture(t));
    // Splashes come straight from their files, not through the repository.
    EXPECT_FALSE(Item("splash_a.png") && Item("splash_a.png")->loaded);

    ASSERT_NE(Item("back.png"), nullptr);
    EXPECT_EQ(Item("back.png")->refCount, 1);
    EXPECT_EQ(Item("spin.png")->refCount, 1);
    s.ReleaseResources();
    EXPECT_EQ(Item("back.png")->refCount, 0);
    EXPECT_EQ(Item("logo.png")->refCount, 0);
    EXPECT_EQ(Item("spin.png")->refCount, 0);
    EXPECT_FALSE(s.GetBackground().HasRealTexture());
    EXPECT_EQ(repository->Find(std::string(kDescriptionGroup) + " screen_loading.xml")->refCount, 0)
        << "the description was given back";

    s.SkipSplash();  // a fade in flight when the screen goes
    Tick();
    screen.reset();
    for (KS_TEXTURE* t : own) EXPECT_FALSE(render->OwnsTexture(t));
}

TEST_F(LoadingScreenTest, AMissingOrBrokenDescriptionEndsTheProgram) {
    EXPECT_EXIT(Make(""), ::testing::ExitedWithCode(255), "screen_loading.xml");
    EXPECT_EXIT(Make("<loading><splashes></loading>"), ::testing::ExitedWithCode(255), "screen_loading.xml");
}

// The sample data on the real renderer: what a player sees in the splash
// phase, during the fade and once the splash has gone. The pictures go to
// the build's screenshots folder.
class LoadingScreenSample : public ::testing::Test {
protected:
    void SetUp() override {
        sprite_test::Root();
        namespace fs = std::filesystem;
        const fs::path source = fs::path(std::getenv("KSM_SOURCE_DIR")) / "resources" / "Resources" / "data" / "share";
        const fs::path target = fs::path(KCFileSystem::Instance().GetResourcePath()) / "data" / "share";
        fs::create_directories(target);
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        shots = std::string(std::getenv("KSM_BINARY_DIR")) + "/screenshots/";
        fs::create_directories(shots);

        static const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoReady) << SDL_GetError();
        window = SDL_CreateWindow("loading", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        render = std::make_unique<KCRender>();
        ASSERT_EQ(render->Init(window), 1);
        repository = std::make_unique<KCResourceRepository>();
        gResourceRepository = repository.get();
        // The start-up mounts these before it makes the loading screen.
        for (const char* group : {"data/share/main/other", "data/share/image/title"})
            ASSERT_EQ(repository->Load(group, ""), 1) << group;
    }

    void TearDown() override {
        screen.reset();
        gResourceRepository = nullptr;
        repository.reset();
        render.reset();
        if (window) SDL_DestroyWindow(window);
        gFrameTime = 0.0f;
    }

    KS_IMAGE Shot(const std::string& name) {
        KS_IMAGE image;
        EXPECT_EQ(render->BeginFrame(), 1);
        screen->Draw();
        EXPECT_TRUE(render->SaveScreenshot(shots + name));
        render->EndFrame();
        EXPECT_TRUE(DecodeImageFile(shots + name, image));
        return image;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            gFrameTime = kFrame;
            screen->Update();
        }
    }
    static uint32_t At(const KS_IMAGE& image, int x, int y) {
        return image.pixels[size_t(y) * size_t(image.width) + size_t(x)] | 0xFF000000u;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<KCRender> render;
    std::unique_ptr<KCResourceRepository> repository;
    std::unique_ptr<gcLoadingScreen> screen;
    std::string shots;
};

TEST_F(LoadingScreenSample, TheSampleScreenShowsItsSplashThenTheLoadingPicture) {
    screen = std::make_unique<gcLoadingScreen>(nullptr, nullptr);
    screen->LoadResources();
    screen->Start();
    // The splash is the studio logo; while it is not drawn yet, there is none.
    const bool studioLogo =
        KCFileSystem::Instance().Exists(KCFileSystem::Instance().GetResourcePath() +
                                        "data/share/image/title/studio_logo.png") == 1;
    EXPECT_EQ(screen->GetSplashCount(), studioLogo ? 1u : 0u);
    EXPECT_TRUE(screen->HasBackColor());
    EXPECT_TRUE(screen->GetAnimation().HasRealTexture()) << "the spinner is in the sample";
    EXPECT_EQ(screen->GetAnimation().GetWidth(), 64.0f) << "one cell of the spinner strip";

    Frames(1);
    const KS_IMAGE splash = Shot("loading_screen_splash.png");
    Frames(int(screen->GetSplashTime() * 60.0f) + int(screen->GetFadeTime() * 30.0f));
    Shot("loading_screen_fading.png");
    Frames(60);
    EXPECT_TRUE(screen->AllSplashesStarted());
    const KS_IMAGE loading = Shot("loading_screen_loading.png");
    if (studioLogo) {
        // The back colour covers the corners while the splash shows.
        EXPECT_EQ(At(splash, 2, 2), 0xFF12161Eu);
        EXPECT_EQ(At(splash, 1021, 765), 0xFF12161Eu);
        EXPECT_NE(At(loading, 2, 2), 0xFF12161Eu);
    }
    // The spinner's head is a light dot on its ring round (512, 672).
    int brightest = 0;
    for (int y = 642; y <= 702; ++y)
        for (int x = 482; x <= 542; ++x) brightest = std::max(brightest, int((At(loading, x, y) >> 8) & 0xFF));
    EXPECT_GT(brightest, 200);
}

}  // namespace
