// The texture table: pixels written row by row, textures made and given back
// from other threads, the fall-back texture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/render/image_io.h"
#include "render_fake_device.h"
#include "sprite_fixture.h"  // a Resources folder and a repository on a recording device

using namespace KSM;
using render_test::KCFakeDevice;
using render_test::KCFakeDeviceTexture;
using render_test::KS_TEST_QUAD;

namespace {

class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto dev = std::make_unique<KCFakeDevice>();
        dev->pitchPadding = 12;  // rows of the locked level lie further apart than width x 4
        device = dev.get();
        ASSERT_EQ(render.Init(std::move(dev), nullptr), 1);
    }
    static std::vector<uint32_t> Row(const KS_TEXTURE* t, int y) {
        auto* d = static_cast<const KCFakeDeviceTexture*>(t->texture);
        std::vector<uint32_t> row(size_t(t->width));
        std::memcpy(row.data(), d->bytes.data() + size_t(y) * size_t(d->pitch), row.size() * 4);
        return row;
    }
    static uint32_t Padding(const KS_TEXTURE* t, int y) {
        auto* d = static_cast<const KCFakeDeviceTexture*>(t->texture);
        uint32_t pad = 0;
        std::memcpy(&pad, d->bytes.data() + size_t(y) * size_t(d->pitch) + size_t(t->width) * 4, 4);
        return pad;
    }

    KCRender render;
    KCFakeDevice* device = nullptr;
};

TEST_F(RenderTextureTest, SetPixelsCopiesRowByRowHonouringThePitch) {
    KS_TEXTURE* t = render.CreateTexture(3, 2);
    ASSERT_NE(t, nullptr);
    const uint32_t px[6] = {1, 2, 3, 4, 5, 6};
    t->SetPixels(px);
    EXPECT_EQ(Row(t, 0), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(Row(t, 1), (std::vector<uint32_t>{4, 5, 6}));
    EXPECT_EQ(Padding(t, 0), 0xEEEEEEEEu);  // the gap between rows is left alone
}

TEST_F(RenderTextureTest, TheDefaultTextureIsSixteenSquareAndTransparent) {
    KS_TEXTURE* def = render.GetDefaultTexture();
    ASSERT_NE(def, nullptr);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(Row(def, y), std::vector<uint32_t>(16, 0u));
}

TEST_F(RenderTextureTest, PixelsSetOnAnotherThreadWaitForTheNextFrame) {
    KS_TEXTURE* t = render.CreateTexture(2, 1);
    const uint32_t px[2] = {0xFF112233, 0xFF445566};
    std::thread([&] { t->SetPixels(px); }).join();
    EXPECT_EQ(Row(t, 0), (std::vector<uint32_t>{0xEEEEEEEE, 0xEEEEEEEE}));  // as the device made it
    ASSERT_EQ(render.BeginFrame(), 1);
    EXPECT_EQ(Row(t, 0), (std::vector<uint32_t>{0xFF112233, 0xFF445566}));
    EXPECT_EQ(render.EndFrame(), 0);
}

TEST_F(RenderTextureTest, TexturesMadeAndReleasedOnAnotherThread) {
    const std::vector<uint32_t> src = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const std::string png = ::testing::TempDir() + "render_texture_test.png";
    ASSERT_TRUE(SavePng(png, 2, 2, src));

    KS_TEXTURE* decoded = nullptr;
    KS_TEXTURE* blank = nullptr;
    std::thread([&] {
        decoded = render.LoadTexture(png);
        blank = render.CreateTexture(5, 7);
    }).join();
    ASSERT_NE(decoded, nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(decoded->width, 2);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->texture, nullptr);  // no device call off the main thread
    EXPECT_EQ(blank->texture, nullptr);
    EXPECT_TRUE(render.OwnsTexture(decoded));

    const int made = device->texturesMade;
    ASSERT_EQ(render.BeginFrame(), 1);
    EXPECT_EQ(device->texturesMade, made + 2);
    ASSERT_NE(decoded->texture, nullptr);
    EXPECT_EQ(Row(decoded, 0), (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00}));
    EXPECT_EQ(Row(decoded, 1), (std::vector<uint32_t>{0xFF0000FF, 0xFFFFFFFF}));
    EXPECT_EQ(blank->texture->width, 5);

    // Drawn in this frame, released from another thread: it stays usable
    // until the next frame's begin frees it.
    KS_TEST_QUAD(0, 0, 8, 8).Draw(render, decoded, 0x2432);
    int result = 0;
    std::thread([&] { result = render.ReleaseTexture(decoded); }).join();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(render.OwnsTexture(decoded));
    const int released = device->texturesReleased;
    EXPECT_EQ(render.EndFrame(), 0);
    EXPECT_EQ(device->draws, 1);
    ASSERT_EQ(render.BeginFrame(), 1);
    EXPECT_EQ(device->texturesReleased, released + 1);
    EXPECT_EQ(render.GetCurrentTexture(), nullptr);
    EXPECT_EQ(render.EndFrame(), 0);

    // Made and given back before the main thread ever saw it.
    KS_TEXTURE* shortLived = nullptr;
    std::thread([&] {
        shortLived = render.CreateTexture(4, 4);
        render.ReleaseTexture(shortLived);
    }).join();
    const int madeBefore = device->texturesMade;
    ASSERT_EQ(render.BeginFrame(), 1);
    EXPECT_EQ(device->texturesMade, madeBefore);
    EXPECT_EQ(render.EndFrame(), 0);
    std::remove(png.c_str());
}

// A decoded image reaches the device as the texture's first content, on
// this thread or from another: no blank texture locked and copied into after.
TEST_F(RenderTextureTest, DecodedImagesAreMadeWithTheirPixelsInOneStep) {
    const std::vector<uint32_t> src = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x80808080, 0x00000000};
    const std::string png = ::testing::TempDir() + "render_texture_once.png";
    ASSERT_TRUE(SavePng(png, 3, 2, src));
    const int locks = device->locks, filled = device->texturesMadeFilled;

    KS_TEXTURE* here = render.LoadTexture(png);
    ASSERT_NE(here->texture, nullptr);
    KS_TEXTURE* there = nullptr;
    std::thread([&] { there = render.LoadTexture(png); }).join();
    ASSERT_EQ(render.BeginFrame(), 1);
    ASSERT_NE(there->texture, nullptr);
    EXPECT_EQ(render.EndFrame(), 0);

    EXPECT_EQ(device->texturesMadeFilled, filled + 2);
    EXPECT_EQ(device->locks, locks);
    for (KS_TEXTURE* t : {here, there}) {
        EXPECT_EQ(Row(t, 0), (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
        EXPECT_EQ(Row(t, 1), (std::vector<uint32_t>{0xFFFFFFFF, 0x80808080, 0x00000000}));
        EXPECT_TRUE(t->pending.empty());  // the copy waiting for the device is gone
    }
    std::remove(png.c_str());
}

// The live bytes follow every way a texture comes and goes: made on this
// thread or another, decoded, given back here (gone at once) or from another
// thread (alive until the next frame's begin frees it).
TEST_F(RenderTextureTest, TextureBytesCountEveryLiveTexture) {
    const size_t start = render.GetTextureBytes();
    EXPECT_EQ(start, size_t(16 * 16 * 4));  // the default texture
    KS_TEXTURE* a = render.CreateTexture(3, 2);
    KS_TEXTURE* b = nullptr;
    std::thread([&] { b = render.CreateTexture(10, 10); }).join();
    EXPECT_EQ(render.GetTextureBytes(), start + 24 + 400);

    const std::string png = ::testing::TempDir() + "render_texture_bytes.png";
    ASSERT_TRUE(SavePng(png, 4, 2, std::vector<uint32_t>(8, 0xFFFFFFFFu)));
    KS_TEXTURE* decoded = render.LoadTexture(png);
    std::remove(png.c_str());
    ASSERT_NE(decoded, render.GetDefaultTexture());
    EXPECT_EQ(render.GetTextureBytes(), start + 24 + 400 + 32);

    EXPECT_EQ(render.ReleaseTexture(a), 1);
    EXPECT_EQ(render.ReleaseTexture(a), -1);  // twice counts once
    EXPECT_EQ(render.ReleaseTexture(render.GetDefaultTexture()), -1);
    EXPECT_EQ(render.GetTextureBytes(), start + 400 + 32);
    std::thread([&] { EXPECT_EQ(render.ReleaseTexture(b), 1); }).join();
    EXPECT_EQ(render.GetTextureBytes(), start + 400 + 32);
    ASSERT_EQ(render.BeginFrame(), 1);
    EXPECT_EQ(render.GetTextureBytes(), start + 32);
    EXPECT_EQ(render.EndFrame(), 0);
    EXPECT_EQ(render.ReleaseTexture(decoded), 1);
    EXPECT_EQ(render.GetTextureBytes(), start);
}

TEST(RenderTextureFallback, WithoutTheDefaultTextureAFailedLoadGivesNone) {
    KCRender render;  // not initialised: no default texture yet
    const char junk[] = "junk";
    EXPECT_EQ(render.LoadTextureFromMemory(junk, sizeof(junk)), nullptr);
    EXPECT_EQ(render.LoadTexture("/nonexistent/file.png"), nullptr);
    EXPECT_EQ(render.CreateTexture(4, 4), nullptr);
}

TEST_F(RenderTextureTest, BadSizesAndBuffersGiveNothing) {
    EXPECT_EQ(render.CreateTexture(0, 4), nullptr);
    EXPECT_EQ(render.CreateTexture(4, -1), nullptr);
    EXPECT_EQ(render.LoadTextureFromMemory(nullptr, 10), render.GetDefaultTexture());
    EXPECT_EQ(render.LoadTextureFromMemory("x", 0), render.GetDefaultTexture());
    KS_TEXTURE* t = render.CreateTexture(2, 2);
    t->SetPixels(nullptr);  // nothing happens
    EXPECT_EQ(Row(t, 0), (std::vector<uint32_t>{0xEEEEEEEE, 0xEEEEEEEE}));
}

}  // namespace

// --- the repository's textures come from the renderer ---------------------------

namespace {

class RenderRepositoryTest : public sprite_test::RenderFixture {
protected:
    void WriteFiles() override { sprite_test::WritePng("render_card.png", 6, 3, 0xFF00FF00); }
};

TEST_F(RenderRepositoryTest, TexturesOfTheRepositoryAreTheRenderersAndGoBackToIt) {
    KS_TEXTURE* tex = repository->GetTexture(sprite_test::Name("render_card.png"));
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex, render->GetDefaultTexture());
    EXPECT_EQ(tex->width, 6);
    EXPECT_EQ(tex->height, 3);
    EXPECT_TRUE(render->OwnsTexture(tex));
    EXPECT_EQ(repository->GetTexture(sprite_test::Name("missing.png")), render->GetDefaultTexture());

    EXPECT_TRUE(repository->ReleaseTexture(tex));
    repository->CollectGarbage();
    EXPECT_FALSE(render->OwnsTexture(tex));
}

}  // namespace
