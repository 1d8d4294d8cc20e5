// The application with the real engine objects: start-up, giving resources
// back by handle, and shutdown. Runs headless (offscreen video, and no audio
// device on CI, which only brings the sound warning).

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/application.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/base/property_map.h"
#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "engine/platform/frame_timer.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "engine/render/render.h"
#include "engine/sound/sound_device.h"

namespace KSM {
namespace {

namespace fs = std::filesystem;

// A temporary working folder holding Resources, entered before the file
// system is first asked for.
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SDL's video and the GL driver stay loaded for the whole run: a driver
        // unloaded with the window leaves its one-time allocations behind as
        // leaks. No OpenAL backend, so the run takes the no-sound road.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
        setenv("ALSOFT_DRIVERS", "no_such_backend", 1);
        std::string pattern = (fs::temp_directory_path() / "ksm_app_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/Resources");
        fs::create_directories(root + "/home/.local/share");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
        std::ofstream(root + "/Resources/doc.xml") << "<root><a/></root>";
        std::ofstream(root + "/Resources/bytes.bin") << "raw";
        ASSERT_EQ(chdir(root.c_str()), 0);
        KCFileSystem::Instance();
    }
    static void TearDownTestSuite() {
        std::error_code error;
        fs::remove_all(root, error);
    }
    static std::string root;
};
std::string EngineTest::root;

int32_t InitResult(uintptr_t) { return 7; }

TEST_F(EngineTest, InitMakesTheEngineObjectsAndShutdownFreesThem) {
    KCApplication* app = KCApplication::instance();
    OnInit = KCCallback::Create(&InitResult);
    gCommandLine = new KCPropertyMap;
    EXPECT_EQ(app->init(""), 7);  // OnInit's result
    EXPECT_EQ(app->title, "");
    EXPECT_NE(gInput, nullptr);
    ASSERT_NE(gPlatformWindow, nullptr);
    EXPECT_NE(gRender, nullptr);
    ASSERT_NE(gFrameTimer, nullptr);
    EXPECT_NE(gSoundDevice, nullptr);  // opened or not: the game goes on either way
    EXPECT_NE(gResourceRepository, nullptr);
    EXPECT_EQ(app->screenWidth, gPlatformWindow->GetScreenSize().x);
    EXPECT_EQ(app->screenHeight, gPlatformWindow->GetScreenSize().y);
    EXPECT_NE(OnReleaseResource, nullptr);
    ASSERT_NE(OnExternalFrame, nullptr);

    // The global frame timer writes gFrameTime.
    gFrameTime = -1.0f;
    gFrameTimer->Tick();
    EXPECT_GE(gFrameTime, 0.0f);

    // An outside-driven pass while not running.
    EXPECT_EQ(KCCallback::Invoke(OnExternalFrame, 0), KS_STOP);

    // Resources given back by handle through the slot the slider uses.
    ASSERT_EQ(gResourceRepository->Load(""), KS_SUCCESS);
    pugi::xml_document* doc = gResourceRepository->GetXml("doc.xml");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(gResourceRepository->GetXml("doc.xml"), doc);
    KCResourceItem* docItem = gResourceRepository->FindById(doc);
    ASSERT_NE(docItem, nullptr);
    EXPECT_EQ(docItem->refCount, 2);
    EXPECT_EQ(KCCallback::Invoke(OnReleaseResource, reinterpret_cast<uintptr_t>(doc)), 0);
    EXPECT_EQ(docItem->refCount, 1);
    unsigned char* bytes = gResourceRepository->GetData("bytes.bin");
    ASSERT_NE(bytes, nullptr);
    KCResourceItem* bytesItem = gResourceRepository->FindById(bytes);
    ASSERT_NE(bytesItem, nullptr);
    EXPECT_EQ(app->releaseResourceByHandle(reinterpret_cast<uintptr_t>(bytes)), 0);
    EXPECT_EQ(bytesItem->refCount, 0);
    int unknown = 0;
    EXPECT_EQ(app->releaseResourceByHandle(reinterpret_cast<uintptr_t>(&unknown)), 0);
    EXPECT_EQ(docItem->refCount, 1);

    EXPECT_EQ(app->shutdown(), KS_SUCCESS);
    EXPECT_EQ(gInput, nullptr);
    EXPECT_EQ(gPlatformWindow, nullptr);
    EXPECT_EQ(gRender, nullptr);
    EXPECT_EQ(gFrameTimer, nullptr);
    EXPECT_EQ(gSoundDevice, nullptr);
    EXPECT_EQ(gResourceRepository, nullptr);
    EXPECT_EQ(gCommandLine, nullptr);
    EXPECT_EQ(OnReleaseResource, nullptr);
    EXPECT_EQ(OnExternalFrame, nullptr);
    delete OnInit;
    OnInit = nullptr;
}

}  // namespace
}  // namespace KSM
