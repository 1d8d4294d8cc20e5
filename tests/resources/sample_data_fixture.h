#pragma once
// The committed sample Resources set, copied into a fresh working folder and
// read through the engine: a real OpenGL renderer on an offscreen SDL window
// and a repository that mounts the groups a test names. Screenshots go to
// <build>/test_shots/ so they can be looked at after the run.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "engine/render/image_io.h"
#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "support/working_root.h"

namespace sample_data {

namespace fs = std::filesystem;

inline const std::string& Root() {
    static const std::string root = [] {
        std::string made = ksm_test::MakeWorkingRoot("ksm_sample_");
        const char* source = std::getenv("KSM_SOURCE_DIR");
        const fs::path committed = fs::path(source ? source : ".") / "resources" / "Resources";
        fs::copy(committed, KSM::KCFileSystem::Instance().GetResourcePath(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return made;
    }();
    return root;
}

inline std::string ShotPath(const std::string& name) {
    const char* binary = std::getenv("KSM_BINARY_DIR");
    const fs::path dir = fs::path(binary ? binary : ".") / "test_shots";
    fs::create_directories(dir);
    return (dir / name).string();
}

// The sample set and a repository that mounts what a test names.
class RepositoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Root();
        repository = std::make_unique<KSM::KCResourceRepository>();
        KSM::gResourceRepository = repository.get();
    }
    void TearDown() override {
        KSM::gResourceRepository = nullptr;
        repository.reset();
    }

    void Mount(const char* group) { ASSERT_EQ(repository->Load(group, ""), 1) << group; }
    // Where a resource's file lies in the working copy.
    static std::string FileOf(const std::string& resource) {
        std::string path = resource;
        const size_t blank = path.find(' ');
        if (blank != std::string::npos) path[blank] = '/';
        return KSM::KCFileSystem::Instance().GetResourcePath() + path;
    }

    std::unique_ptr<KSM::KCResourceRepository> repository;
};

// With a real OpenGL renderer on an offscreen window as well.
class SampleDataFixture : public RepositoryFixture {
protected:
    void SetUp() override {
        RepositoryFixture::SetUp();
        static const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoReady) << SDL_GetError();
        window = SDL_CreateWindow("sample data", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        render = std::make_unique<KSM::KCRender>();
        ASSERT_EQ(render->Init(window), 1);
    }

    void TearDown() override {
        RepositoryFixture::TearDown();
        render.reset();
        if (window) SDL_DestroyWindow(window);
    }

    // The sprite of a whole image, its upper-left corner at (x, y).
    void DrawImage(const std::string& resource, float x, float y) {
        KSM::G_SPRITE sprite(resource);
        sprite.Reload();
        sprite.SetHotSpot(0, 0, 0);
        sprite.DrawOverride(x, y, 0.0f, 1.0f, 1.0f);
        render->Flush();
        sprite.Release();
    }

    // Saves the frame drawn so far under <build>/test_shots/ and reads it back.
    KSM::KS_IMAGE Shot(const std::string& name) {
        const std::string path = ShotPath(name);
        EXPECT_TRUE(render->SaveScreenshot(path));
        KSM::KS_IMAGE shot;
        EXPECT_TRUE(KSM::DecodeImageFile(path, shot));
        return shot;
    }

    static uint32_t At(const KSM::KS_IMAGE& image, int x, int y) {
        return image.pixels[size_t(y) * size_t(image.width) + size_t(x)] | 0xFF000000u;
    }
    static int Luma(uint32_t argb) {
        return (int((argb >> 16) & 0xff) * 3 + int((argb >> 8) & 0xff) * 6 + int(argb & 0xff)) / 10;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<KSM::KCRender> render;
};

}  // namespace sample_data
