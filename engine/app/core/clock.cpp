/*
 * Serves time and sleep from the standard library unless an installed hook takes over.
 */
#include "clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace KSM {

namespace {

std::atomic<KSClockHook> gClockHook{nullptr};
std::atomic<KSSleepHook> gSleepHook{nullptr};

}  // namespace

uint32_t GetTimeMs() {
    // Loaded once, so a hook cleared meanwhile cannot turn this into a null call.
    if (KSClockHook hook = gClockHook.load()) return hook();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits: 4294967297 ms reads as 1.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SleepMs(uint32_t ms) {
    if (KSSleepHook hook = gSleepHook.load()) {
        hook(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClockHook(KSClockHook hook) { gClockHook.store(hook); }

void SetSleepHook(KSSleepHook hook) { gSleepHook.store(hook); }

}  // namespace KSM
