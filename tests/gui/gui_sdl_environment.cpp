// Keeps SDL's video and its OpenGL library loaded for the whole run of the GUI
// tests. Each window would otherwise load and unload the system's GL driver,
// whose one-time allocations then look like leaks to the leak checker once
// the driver is gone. One such environment serves every test file here.

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class GuiSdlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
    }
};

const auto* const gGuiSdl = ::testing::AddGlobalTestEnvironment(new GuiSdlEnvironment);

}  // namespace
