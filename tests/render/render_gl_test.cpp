// The renderer on the OpenGL device, headless (SDL's offscreen driver, Mesa):
// what reaches the back buffer is checked through the screenshot call.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/resource_factories.h"
#include "engine/platform/platform_window.h"
#include "engine/render/image_io.h"
#include "render_fake_device.h"

using namespace KSM;
using render_test::KS_TEST_QUAD;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSpriteKey = 0x2432;
constexpr uint32_t kClear = 0xFF444444;

// A window on the offscreen driver and a renderer on it.
class RenderGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Video and the GL library stay loaded for the whole run, so that the
        // driver's own lasting allocations keep their names for the leak checker.
        static const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoReady) << SDL_GetError();
        // The surface the device expects: 24-bit depth, 8-bit stencil. The
        // window's maker chooses them, before the window exists.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window = SDL_CreateWindow("render test", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        render = std::make_unique<KCRender>();
        ASSERT_EQ(render->Init(window), 1);
        dir = fs::temp_directory_path() / ("render_gl_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        white = render->CreateTexture(2, 2);
        const uint32_t px[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        white->SetPixels(px);
    }
    void TearDown() override {
        render.reset();
        if (window) SDL_DestroyWindow(window);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Takes a screenshot of the frame so far and reads it back.
    KS_IMAGE Shot(const std::string& name = "shot.png") {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(render->SaveScreenshot(path));
        KS_IMAGE image;
        EXPECT_TRUE(DecodeImageFile(path, image));
        return image;
    }
    static uint32_t At(const KS_IMAGE& image, int x, int y) {
        return image.pixels[size_t(y) * size_t(image.width) + size_t(x)] | 0xFF000000u;
    }
    static int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
    static bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
        for (int s : {0, 8, 16})
            if (std::abs(Channel(a, s) - Channel(b, s)) > tolerance) return false;
        return true;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<KCRender> render;
    fs::path dir;
    KS_TEXTURE* white = nullptr;
};

TEST_F(RenderGLTest, AQuadLandsOnItsDesignPixels) {
    ASSERT_EQ(render->BeginFrame(), 1);
    KS_TEST_QUAD(100, 200, 50, 40, 0xFFFF0000).Draw(*render, white, kSpriteKey);
    const KS_IMAGE image = Shot();
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 768);
    EXPECT_TRUE(Near(At(image, 125, 220), 0xFFFF0000));
    EXPECT_TRUE(Near(At(image, 102, 202), 0xFFFF0000));
    EXPECT_TRUE(Near(At(image, 147, 237), 0xFFFF0000));
    EXPECT_TRUE(Near(At(image, 97, 220), kClear));  // left of it
    EXPECT_TRUE(Near(At(image, 125, 243), kClear));  // below it
    EXPECT_TRUE(Near(At(image, 0, 0), kClear));
    EXPECT_EQ(render->EndFrame(), 0);
}

TEST_F(RenderGLTest, BlendingZTestAndTheDefaultTexture) {
    ASSERT_EQ(render->BeginFrame(), 1);
    // Half-transparent white over the grey clear colour, alpha-blended and additive.
    KS_TEST_QUAD(0, 0, 100, 100, 0x80FFFFFF).Draw(*render, white, kSpriteKey);
    KS_TEST_QUAD(200, 0, 100, 100, 0x80FFFFFF).Draw(*render, white, kSpriteKey | KS_RENDER_STATE::kAdditive);
    // The default texture is fully transparent: nothing shows.
    KS_TEST_QUAD(400, 0, 100, 100).Draw(*render, render->GetDefaultTexture(), kSpriteKey);
    // Untextured: the vertex colour alone.
    KS_TEST_QUAD(600, 0, 100, 100, 0xFF00FF00).Draw(*render, white, kSpriteKey & ~KS_RENDER_STATE::kTextured);
    // With the z test, a quad nearer to the viewer (larger z) stays in front
    // of one drawn after it.
    const uint32_t zKey = kSpriteKey | KS_RENDER_STATE::kZTest;
    KS_TEST_QUAD nearer(800, 0, 100, 100, 0xFFFF0000);
    for (auto& v : nearer.v) v.z = 10.0f;
    nearer.Draw(*render, white, zKey);
    KS_TEST_QUAD(800, 50, 100, 100, 0xFF0000FF).Draw(*render, white, zKey);
    const KS_IMAGE image = Shot();
    EXPECT_TRUE(Near(At(image, 850, 75), 0xFFFF0000)) << std::hex << At(image, 850, 75);
    EXPECT_TRUE(Near(At(image, 850, 140), 0xFF0000FF)) << std::hex << At(image, 850, 140);
    EXPECT_TRUE(Near(At(image, 50, 50), 0xFFA1A1A1, 4)) << std::hex << At(image, 50, 50);
    EXPECT_TRUE(Near(At(image, 250, 50), 0xFFC4C4C4, 4)) << std::hex << At(image, 250, 50);
    EXPECT_TRUE(Near(At(image, 450, 50), kClear)) << std::hex << At(image, 450, 50);
    EXPECT_TRUE(Near(At(image, 650, 50), 0xFF00FF00)) << std::hex << At(image, 650, 50);
    EXPECT_EQ(render->EndFrame(), 0);
}

TEST_F(RenderGLTest, TexturesFromMemoryKeepTheirPixelsAndSize) {
    // A 4 x 2 image: red, green, blue, white on top; black and half-transparent below.
    const std::vector<uint32_t> src = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                       0xFF000000, 0xFF000000, 0x00000000, 0x00000000};
    const std::string png = (dir / "src.png").string();
    ASSERT_TRUE(SavePng(png, 4, 2, src));
    std::ifstream in(png, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    KS_TEXTURE* tex = render->LoadTextureFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex, render->GetDefaultTexture());
    EXPECT_EQ(tex->width, 4);
    EXPECT_EQ(tex->height, 2);
    KS_TEXTURE* fromFile = render->LoadTexture(png);
    EXPECT_EQ(fromFile->width, 4);

    ASSERT_EQ(render->BeginFrame(), 1);
    KS_RENDER_STATE point(kSpriteKey);
    point.SetFilter(0);
    KS_TEST_QUAD(0, 0, 400, 200).Draw(*render, tex, point);
    const KS_IMAGE image = Shot();
    EXPECT_TRUE(Near(At(image, 50, 50), 0xFFFF0000));
    EXPECT_TRUE(Near(At(image, 150, 50), 0xFF00FF00));
    EXPECT_TRUE(Near(At(image, 250, 50), 0xFF0000FF));
    EXPECT_TRUE(Near(At(image, 350, 50), 0xFFFFFFFF));
    EXPECT_TRUE(Near(At(image, 50, 150), 0xFF000000));
    EXPECT_TRUE(Near(At(image, 250, 150), kClear));
    EXPECT_EQ(render->EndFrame(), 0);

    // Undecodable bytes and missing files give the default texture.
    const char junk[] = "not an image";
    EXPECT_EQ(render->LoadTextureFromMemory(junk, sizeof(junk)), render->GetDefaultTexture());
    EXPECT_EQ(render->LoadTexture((dir / "missing.png").string()), render->GetDefaultTexture());
    EXPECT_EQ(render->ReleaseTexture(tex), 1);
    EXPECT_EQ(render->ReleaseTexture(fromFile), 1);
}

TEST_F(RenderGLTest, TwoThousandFortyNineQuadsAllReachTheScreen) {
    ASSERT_EQ(render->BeginFrame(), 1);
    // A 64 x 32 grid of 16 x 16 cells covering the design area, plus one more.
    for (int i = 0; i < 2048; ++i)
        KS_TEST_QUAD(float(i % 64) * 16.0f, float(i / 64) * 24.0f, 16, 24, 0xFF0000FF).Draw(*render, white, kSpriteKey);
    EXPECT_EQ(render->GetBatches(), 0);
    KS_TEST_QUAD(500, 380, 8, 8, 0xFFFFFF00).Draw(*render, white, kSpriteKey);
    EXPECT_EQ(render->GetBatches(), 1);
    const KS_IMAGE image = Shot();
    EXPECT_EQ(render->GetBatches(), 2);
    EXPECT_TRUE(Near(At(image, 8, 12), 0xFF0000FF));
    EXPECT_TRUE(Near(At(image, 1016, 760), 0xFF0000FF));
    EXPECT_TRUE(Near(At(image, 504, 384), 0xFFFFFF00));
    EXPECT_EQ(render->EndFrame(), 0);
}

// A quad turned about y: the half turned away from the viewer is farther and
// therefore drawn shorter than the half turned towards it.
// A sprite's filter (anisotropic where the device has it) shows a texture at
// its own size texel for texel, and still averages the texels of a picture
// squeezed along one axis.
TEST_F(RenderGLTest, TheAnisotropicFilterShowsSpritesAtTheirSizeSharp) {
    // Columns of one texel, black and white by turns.
    constexpr int kSize = 48;
    KS_TEXTURE* stripes = render->CreateTexture(kSize, kSize);
    ASSERT_NE(stripes, nullptr);
    std::vector<uint32_t> px(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) px[size_t(y * kSize + x)] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
    stripes->SetPixels(px.data());
    const auto pure = [](uint32_t c) { return Near(c, 0xFF000000, 2) || Near(c, 0xFFFFFFFF, 2); };
    // One frame each: a batch is filtered as a whole.
    ASSERT_EQ(render->BeginFrame(), 1);
    KS_TEST_QUAD(100, 100, kSize, kSize).Draw(*render, stripes, kSpriteKey);  // its own size
    KS_IMAGE image = Shot();
    // The projection's aspect of (width + 1) / (height + 1) moves the samples
    // off the texel centres by a fraction away from the middle of the screen.
    int sharp = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) sharp += Near(At(image, 100 + x, 100 + y), px[size_t(y * kSize + x)], 0x30);
    EXPECT_EQ(sharp, kSize * kSize);
    EXPECT_EQ(render->EndFrame(), 0);

    ASSERT_EQ(render->BeginFrame(), 1);
    KS_TEST_QUAD(100, 100, kSize, kSize / 3).Draw(*render, stripes, kSpriteKey);  // three rows to a pixel
    image = Shot();
    int blended = 0;
    for (int y = 2; y < kSize / 3 - 2; ++y)
        for (int x = 2; x < kSize - 2; ++x) blended += !pure(At(image, 100 + x, 100 + y));
    EXPECT_EQ(blended, (kSize / 3 - 4) * (kSize - 4)) << "the squeezed picture is averaged, not sampled";
    EXPECT_EQ(render->EndFrame(), 0);
    EXPECT_EQ(render->ReleaseTexture(stripes), 1);
}

TEST_F(RenderGLTest, AQuadTurnedAboutYDrawsInPerspective) {
    ASSERT_EQ(render->BeginFrame(), 1);
    KS_TRANSFORM t;
    t.SetPosition(512, 384, 0);
    t.SetRotation(0, 1.0f, 0);  // about 57 degrees
    render->SetTransform(t);
    KS_TEST_QUAD(-200, -150, 400, 300, 0xFFFF0000).Draw(*render, white, kSpriteKey);
    const KS_IMAGE image = Shot();
    auto columnHeight = [&](int x) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            if (Near(At(image, x, y), 0xFFFF0000, 8)) ++n;
        return n;
    };
    int left = -1, right = -1;
    for (int x = 0; x < image.width; ++x)
        if (columnHeight(x) > 0) {
            if (left < 0) left = x;
            right = x;
        }
    ASSERT_GT(left, 0);
    ASSERT_GT(right, left);
    const int nearEdge = columnHeight(left + 2);
    const int farEdge = columnHeight(right - 2);
    EXPECT_GT(nearEdge, farEdge + 40) << "near " << nearEdge << " far " << farEdge;
    // Without perspective the turned quad would stay 300 pixels high and be
    // 400 cos(1) = 216 pixels wide, centred.
    EXPECT_GT(nearEdge, 300);
    EXPECT_LT(farEdge, 300);
    EXPECT_EQ(render->EndFrame(), 0);
}

TEST_F(RenderGLTest, TexturesFromAnotherThreadAreMadeOnTheMainThread) {
    const std::vector<uint32_t> src(4, 0xFF00FF00);
    const std::string png = (dir / "green.png").string();
    ASSERT_TRUE(SavePng(png, 2, 2, src));
    KS_TEXTURE* tex = nullptr;
    KS_TEXTURE* later = nullptr;
    std::thread loader([&] {
        tex = render->LoadTexture(png);
        later = render->LoadTexture(png);
    });
    loader.join();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 2);  // known at once
    EXPECT_EQ(tex->texture, nullptr);

    // Bound before the next frame's begin: made on the spot.
    KS_TEST_QUAD(0, 0, 64, 64).Draw(*render, tex, kSpriteKey);
    EXPECT_NE(tex->texture, nullptr);
    EXPECT_EQ(later->texture, nullptr);
    ASSERT_EQ(render->BeginFrame(), 1);
    EXPECT_NE(later->texture, nullptr);  // the frame's begin made the rest
    const KS_IMAGE image = Shot();
    EXPECT_TRUE(Near(At(image, 32, 32), 0xFF00FF00));
    EXPECT_EQ(render->EndFrame(), 0);

    // A release from another thread takes it out of the table at once and
    // frees it at the next frame's begin.
    int released = 0;
    std::thread other([&] { released = render->ReleaseTexture(later); });
    other.join();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(render->OwnsTexture(later));
    ASSERT_EQ(render->BeginFrame(), 1);
    EXPECT_EQ(render->EndFrame(), 0);
}

TEST_F(RenderGLTest, TheRendererIsTheRepositorysTextureFactory) {
    KITextureFactory* factory = GetTextureFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetDefaultTexture(), render->GetDefaultTexture());
    const std::vector<uint32_t> src(6, 0xFF0000FF);
    const std::string png = (dir / "blue.png").string();
    ASSERT_TRUE(SavePng(png, 3, 2, src));
    std::ifstream in(png, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KS_TEXTURE* tex = factory->CreateTextureFromMemory(bytes.data(), bytes.size(), "unnamed");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 3);
    EXPECT_TRUE(render->OwnsTexture(tex));
    factory->ReleaseTexture(tex);
    EXPECT_FALSE(render->OwnsTexture(tex));
    render.reset();
    EXPECT_EQ(GetTextureFactory(), nullptr);
}

// --- projection -------------------------------------------------------------------

// Where a design point lands in normalised device coordinates.
void Project(const KCRender& render, float x, float y, float z, float* ndcX, float* ndcY) {
    KS_MATRIX4 flip;
    flip.m[1][1] = -1;
    flip.m[2][2] = -1;
    KS_MATRIX4 viewFlip, all;
    flip.Multiply(render.GetCurrentCamera()->view, viewFlip);  // view x flip
    render.GetProjection().Multiply(viewFlip, all);           // ... x projection
    float in[4] = {x, y, z, 1}, out[4] = {0, 0, 0, 0};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) out[j] += in[i] * all.m[i][j];
    *ndcX = out[0] / out[3];
    *ndcY = out[1] / out[3];
}

TEST_F(RenderGLTest, ProjectionGoldenValues) {
    float x = 0, y = 0;
    Project(*render, 512, 384, 0, &x, &y);
    EXPECT_NEAR(x, 0.0f, 1e-5);
    EXPECT_NEAR(y, 0.0f, 1e-5);
    // The aspect is (W + 1) / (H + 1), so the corners land a hair outside.
    Project(*render, 0, 0, 0, &x, &y);
    EXPECT_NEAR(x, -512.0f / (1025.0f / 769.0f * 384.0f), 1e-4);
    EXPECT_NEAR(y, 1.0f, 1e-4);
    Project(*render, 1024, 768, 0, &x, &y);
    EXPECT_NEAR(y, -1.0f, 1e-4);
    // z towards the viewer magnifies about the centre.
    Project(*render, 0, 0, 200, &x, &y);
    EXPECT_GT(y, 1.05f);
    EXPECT_NEAR(render->GetFar(), 769.0f / std::tan(3.14159265f / 8.0f), 0.01);
    EXPECT_NEAR(render->GetCameraA()->eye[2], 384.0f / std::tan(3.14159265f / 8.0f), 0.01);
}

TEST_F(RenderGLTest, LetterboxScalesTheNarrowerAxis) {
    struct Case {
        int displayW, displayH;
        float sx, sy;
    };
    const Case cases[] = {
        {1920, 1080, 0.75f, 1.0f},      // pillarbox: 1.40625 / 1.875
        {1024, 1024, 1.0f, 0.75f},      // bars above and below
        {2048, 1536, 1.0f, 1.0f},       // same aspect
        {1024, 768, 1.0f, 1.0f},        // the mode itself
    };
    const int savedW = gScreenWidth, savedH = gScreenHeight;
    for (const Case& c : cases) {
        gScreenWidth = c.displayW;
        gScreenHeight = c.displayH;
        render->SetMode(1024, 768, true, true);
        EXPECT_EQ(render->GetOutputWidth(), c.displayW);
        EXPECT_FLOAT_EQ(render->GetLetterbox().m[0][0], c.sx) << c.displayW << "x" << c.displayH;
        EXPECT_FLOAT_EQ(render->GetLetterbox().m[1][1], c.sy) << c.displayW << "x" << c.displayH;
        float x = 0, y = 0;
        Project(*render, 0, 384, 0, &x, &y);
        EXPECT_NEAR(x, -c.sx * 512.0f / (1025.0f / 769.0f * 384.0f), 1e-4);
        render->SetMode(1024, 768, false, false);
        EXPECT_FLOAT_EQ(render->GetLetterbox().m[0][0], 1.0f);
    }
    // Fullscreen without the flag keeps the identity.
    gScreenWidth = 1920;
    gScreenHeight = 1080;
    render->SetMode(1024, 768, true, false);
    EXPECT_FLOAT_EQ(render->GetLetterbox().m[0][0], 1.0f);
    gScreenWidth = savedW;
    gScreenHeight = savedH;
}

TEST_F(RenderGLTest, PillarboxedPictureCoversTheMiddleOfAWiderBackBuffer) {
    // A fullscreen window on a 1280 x 720 display (the offscreen driver sizes
    // its surface once, when the window is made).
    render.reset();
    SDL_DestroyWindow(window);
    window = SDL_CreateWindow("render test", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    render = std::make_unique<KCRender>();
    ASSERT_EQ(render->Init(window), 1);
    white = render->CreateTexture(2, 2);
    const uint32_t px[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    white->SetPixels(px);
    const int savedW = gScreenWidth, savedH = gScreenHeight;
    gScreenWidth = 1280;
    gScreenHeight = 720;
    render->SetMode(1024, 768, true, true);
    ASSERT_EQ(render->BeginFrame(), 1);
    KS_TEST_QUAD(0, 0, 1024, 768, 0xFF00FF00).Draw(*render, white, kSpriteKey);
    const KS_IMAGE image = Shot();
    ASSERT_EQ(image.width, 1280);
    // 720 / 768 scale: 960 pixels wide, 160 pixels of bar on each side.
    EXPECT_TRUE(Near(At(image, 150, 360), kClear));
    EXPECT_TRUE(Near(At(image, 170, 360), 0xFF00FF00));
    EXPECT_TRUE(Near(At(image, 1110, 360), 0xFF00FF00));
    EXPECT_TRUE(Near(At(image, 1130, 360), kClear));
    EXPECT_EQ(render->EndFrame(), 0);
    gScreenWidth = savedW;
    gScreenHeight = savedH;
}

// The game's own window going fullscreen on a 1920 x 1080 display: headless,
// it becomes a borderless window of the display's size long after (or just
// before) its GL surface was made at 1024 x 768. The picture must still fill
// the display, pillarboxed, and the screenshot show all of it.
struct KS_WIDE_CASE {
    const char* name;
    bool fullscreenBeforeCreate;
};

class WideFullscreenTest : public RenderGLTest, public ::testing::WithParamInterface<KS_WIDE_CASE> {
protected:
    void SetUp() override {
        RenderGLTest::SetUp();
        render.reset();
        SDL_DestroyWindow(window);
        window = nullptr;
        savedW = gScreenWidth;
        savedH = gScreenHeight;
        platform = std::make_unique<KCPlatformWindow>(KS_POINT(1920, 1080));
        if (GetParam().fullscreenBeforeCreate) platform->SetMode(1024, 768, true, true);
        platform->Create("wide test");
        ASSERT_NE(platform->GetSDLWindow(), nullptr) << SDL_GetError();
        render = std::make_unique<KCRender>();
        ASSERT_EQ(render->Init(platform->GetSDLWindow()), 1);
        white = render->CreateTexture(2, 2);
        const uint32_t px[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        white->SetPixels(px);
    }
    void TearDown() override {
        render.reset();
        platform.reset();
        gScreenWidth = savedW;
        gScreenHeight = savedH;
        RenderGLTest::TearDown();
    }

    // One frame of the design area in green, read back.
    KS_IMAGE GreenFrame(const std::string& name) {
        EXPECT_EQ(render->BeginFrame(), 1);
        KS_TEST_QUAD(0, 0, 1024, 768, 0xFF00FF00).Draw(*render, white, kSpriteKey);
        const KS_IMAGE image = Shot(name);
        EXPECT_EQ(render->EndFrame(), 0);
        return image;
    }

    std::unique_ptr<KCPlatformWindow> platform;
    int savedW = 0, savedH = 0;
};

TEST_P(WideFullscreenTest, ThePillarboxedPictureFillsTheDisplayAndTheScreenshot) {
    platform->SetMode(1024, 768, true, true);
    render->SetMode(1024, 768, true, true);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(platform->GetSDLWindow(), &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);

    const KS_IMAGE wide = GreenFrame("wide.png");
    ASSERT_EQ(wide.width, 1920);
    ASSERT_EQ(wide.height, 1080);
    // 1080 / 768 scale: 1440 pixels wide, 240 pixels of bar on each side.
    struct Spot {
        int x, y;
        uint32_t color;
    };
    const Spot spots[] = {
        {100, 540, kClear},     {235, 5, kClear},         {1685, 1075, kClear},    {1820, 540, kClear},
        {245, 5, 0xFF00FF00},   {960, 540, 0xFF00FF00},   {1675, 5, 0xFF00FF00},   {245, 1075, 0xFF00FF00},
        {1675, 1075, 0xFF00FF00},
    };
    for (const Spot& s : spots)
        EXPECT_TRUE(Near(At(wide, s.x, s.y), s.color)) << s.x << "," << s.y << ": " << std::hex << At(wide, s.x, s.y);

    // Back to the window: the design size again, all of it the picture.
    platform->SetMode(1024, 768, false, false);
    render->SetMode(1024, 768, false, false);
    const KS_IMAGE windowed = GreenFrame("windowed.png");
    ASSERT_EQ(windowed.width, 1024);
    ASSERT_EQ(windowed.height, 768);
    for (const Spot& s : {Spot{2, 2, 0}, Spot{1021, 2, 0}, Spot{512, 384, 0}, Spot{2, 765, 0}, Spot{1021, 765, 0}})
        EXPECT_TRUE(Near(At(windowed, s.x, s.y), 0xFF00FF00)) << s.x << "," << s.y;
}

INSTANTIATE_TEST_SUITE_P(Headless, WideFullscreenTest,
                         ::testing::Values(KS_WIDE_CASE{"FullscreenLater", false},
                                           KS_WIDE_CASE{"FullscreenFromTheStart", true}),
                         [](const ::testing::TestParamInfo<KS_WIDE_CASE>& info) { return info.param.name; });

}  // namespace

// Resident memory in bytes, from the kernel's own count.
static size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// Every batch starts by discarding the vertex and index buffers; the driver
// keeps each discarded store until the frame that used it has been
// submitted, so a present that never submits grows the process frame by frame
// (tens of megabytes a second in the game). The sanitizer's quarantine holds
// freed blocks on purpose, so the count means nothing there.
TEST_F(RenderGLTest, FramesWithManyBatchesKeepMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "freed blocks stay in the sanitizer's quarantine";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "freed blocks stay in the sanitizer's quarantine";
#endif
#endif
    KS_TEXTURE* other = render->CreateTexture(2, 2);
    const uint32_t px[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
    other->SetPixels(px);
    auto frame = [&] {
        ASSERT_EQ(render->BeginFrame(), 1);
        // Two textures in turn: every quad starts a batch of its own.
        for (int i = 0; i < 8; ++i)
            KS_TEST_QUAD(float(i) * 20.0f, 10, 16, 16, 0xFFFFFFFF).Draw(*render, i % 2 ? other : white, kSpriteKey);
        EXPECT_EQ(render->EndFrame(), 0);
    };
    for (int i = 0; i < 30; ++i) frame();  // the driver's own lasting pools
    const size_t before = ResidentBytes();
    for (int i = 0; i < 300; ++i) frame();
    const size_t after = ResidentBytes();
    // Unsubmitted, 2400 discards of the 8192-vertex store come to well over 500 MB.
    EXPECT_LT(after, before + (size_t(64) << 20)) << "grew by " << ((after - before) >> 20) << " MB";
    EXPECT_EQ(render->ReleaseTexture(other), 1);
}
