// Image files of the pixel layouts the decoder meets come out as the same
// 0xAARRGGBB rows, from memory and from a file: true colour with and without
// alpha go straight into the rows, palettes through SDL's blitter.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image_io.h"
#include "support/file_size_limit.h"

using namespace KSM;

namespace {

// Four pixels: red, green, blue and a grey, half-transparent where the
// layout has alpha.
enum class KE_LAYOUT { Rgba, Rgb, Palette };

struct KS_DECODE_CASE {
    const char* name;
    KE_LAYOUT layout;
    std::vector<uint32_t> expected;
};

SDL_Surface* MakeSurface(KE_LAYOUT layout) {
    const SDL_Color colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {128, 128, 128, 128}};
    SDL_Surface* surface = nullptr;
    switch (layout) {
        case KE_LAYOUT::Rgba:
        case KE_LAYOUT::Rgb: {
            const bool alpha = layout == KE_LAYOUT::Rgba;
            surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, alpha ? 32 : 24,
                                                     alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
            if (!surface) return nullptr;
            for (int i = 0; i < 4; ++i) {
                const SDL_Color& c = colours[i];
                const Uint32 value = SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
                auto* row = static_cast<unsigned char*>(surface->pixels) + (i / 2) * surface->pitch;
                std::memcpy(row + (i % 2) * surface->format->BytesPerPixel, &value, surface->format->BytesPerPixel);
            }
            return surface;
        }
        case KE_LAYOUT::Palette: {
            surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 8, SDL_PIXELFORMAT_INDEX8);
            if (!surface) return nullptr;
            SDL_Color opaque[4] = {colours[0], colours[1], colours[2], {128, 128, 128, 255}};
            SDL_SetPaletteColors(surface->format->palette, opaque, 0, 4);
            for (int i = 0; i < 4; ++i)
                static_cast<unsigned char*>(surface->pixels)[(i / 2) * surface->pitch + i % 2] = Uint8(i);
            return surface;
        }
    }
    return nullptr;
}

class ImageDecodeTest : public ::testing::TestWithParam<KS_DECODE_CASE> {};

TEST_P(ImageDecodeTest, EveryLayoutGivesTheSameRows) {
    const KS_DECODE_CASE& c = GetParam();
    SDL_Surface* surface = MakeSurface(c.layout);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    const std::string path = ::testing::TempDir() + "image_decode_" + c.name + ".png";
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);

    KS_IMAGE fromFile;
    ASSERT_TRUE(DecodeImageFile(path, fromFile));
    EXPECT_EQ(fromFile.width, 2);
    EXPECT_EQ(fromFile.height, 2);
    EXPECT_EQ(fromFile.pixels, c.expected);

    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KS_IMAGE fromMemory;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), fromMemory));
    EXPECT_EQ(fromMemory.pixels, c.expected);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ImageDecodeTest,
    ::testing::Values(KS_DECODE_CASE{"rgba", KE_LAYOUT::Rgba, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80808080}},
                      KS_DECODE_CASE{"rgb", KE_LAYOUT::Rgb, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080}},
                      KS_DECODE_CASE{"palette", KE_LAYOUT::Palette, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080}}),
    [](const ::testing::TestParamInfo<KS_DECODE_CASE>& info) { return std::string(info.param.name); });

// Bytes that are no image decode to nothing and leave the result empty.
// The loader thread decodes images while the main thread writes and reads
// back screenshots. SDL gives every surface of one pixel format the same
// format record, made and freed by the first and the last surface that uses
// it, whichever thread that is; what orders the threads' use of it must be
// one the checker (ThreadSanitizer) can see.
TEST(ImageDecode, TwoThreadsDecodeAndSaveAtOnce) {
    const std::vector<uint32_t> pixels = {0xFFFF0000u, 0x80FFFFFFu, 0xFF0000FFu, 0xFF00FF00u};
    auto work = [&pixels](int thread, bool* ok) {
        const std::string path = ::testing::TempDir() + "image_threads_" + std::to_string(thread) + ".png";
        for (int round = 0; round < 40 && *ok; ++round) {
            KS_IMAGE image;
            *ok = SavePng(path, 2, 2, pixels) && DecodeImageFile(path, image) && image.pixels == pixels;
        }
        std::remove(path.c_str());
    };
    bool ok[2] = {true, true};
    std::thread other(work, 1, &ok[1]);
    work(0, &ok[0]);
    other.join();
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
}

TEST(ImageDecode, BrokenBytesGiveNothing) {
    KS_IMAGE image;
    const char junk[] = "not an image at all";
    EXPECT_FALSE(DecodeImage(junk, sizeof junk, image));
    EXPECT_FALSE(DecodeImage(nullptr, 10, image));
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
}

// A picture saved over an older one on a full disk leaves the older one whole
// and says so once; the program goes on.
TEST(ImageSave, AFullDiskKeepsTheOldPicture) {
    const std::string path = ::testing::TempDir() + "image_save_full_disk.png";
    const std::vector<uint32_t> red(4, 0xFFFF0000);
    ASSERT_TRUE(SavePng(path, 2, 2, red));
    KS_IMAGE old;
    ASSERT_TRUE(DecodeImageFile(path, old));
    EXPECT_EQ(old.pixels, red);
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();

    std::vector<uint32_t> noise(64 * 64);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint32_t(i) * 2654435761u;
    const file_size_limit::ChildRun run = file_size_limit::Run(before.size() / 2, [&] {
        if (SavePng(path, 64, 64, noise)) return 1;
        if (!file_size_limit::Lift()) return 2;
        KS_IMAGE kept;
        if (!DecodeImageFile(path, kept) || kept.pixels != red) return 3;
        return 0;
    });
    EXPECT_EQ(run.status, 0) << "the first check that failed";
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_TRUE(file_size_limit::SaysOnceThatItFailed(run.errors, path));
    std::remove(path.c_str());
}

}  // namespace
