#pragma once
// A main loop without a window, for the tests that run one to its end or to
// the process's: every frame begins, the pump (when set) stands for the
// window procedure, and the sound thread's rounds are counted.

#include <atomic>
#include <cstdint>

#include "engine/app/application.h"
#include "engine/app/core/status.h"

namespace KSM {

class SpinDriver : public KIAppDriver {
public:
    bool CanRun() override { return true; }
    int32_t BeginFrame() override { return KS_SUCCESS; }
    void EndFrame() override {}
    void TickFrameTimer() override {}
    void AgeKeys() override {}
    void PumpMessages() override {
        if (pump) pump();
    }
    void SetVideoMode(int32_t, int32_t, bool, bool) override {}
    void UpdateSound() override { soundRounds.fetch_add(1); }

    void (*pump)() = nullptr;
    std::atomic<int> soundRounds{0};
};

}  // namespace KSM
