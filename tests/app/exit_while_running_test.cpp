// An exit after the loop, with the sound thread never stopped, stops it on
// the way out.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/application.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/status.h"
#include "spin_driver.h"

namespace KSM {
namespace {

// Neither AddressSanitizer's error status (1) nor one the engine uses.
constexpr int kStatus = 77;

SpinDriver* gDriver = nullptr;

int32_t StopOnceTheSoundThreadRan(uintptr_t) {
    if (gDriver->soundRounds.load() > 0) KCApplication::instance()->running = false;
    return KS_SUCCESS;
}

// The loop has ended but nobody shut the application down: its destructor,
// among the static ones, stops the sound thread and removes its record.
TEST(ExitDeathTest, AnExitAfterTheLoopStopsTheSoundThreadOnTheWayOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KCApplication* app = KCApplication::instance();
            SpinDriver driver;
            gDriver = &driver;
            app->setDriver(&driver);
            app->updateRate = 0;
            app->renderRate = 0;
            OnRender = KCCallback::Create(&StopOnceTheSoundThreadRan);
            app->run();
            if (!app->isSoundThreadRunning()) std::_Exit(5);
            std::exit(kStatus);
        },
        ::testing::ExitedWithCode(kStatus), "");
}

}  // namespace
}  // namespace KSM
