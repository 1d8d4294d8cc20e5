#pragma once
// The engine's millisecond clock and sleep. Tests replace both to drive frames
// without waiting.

#include <cstdint>

namespace KSM {

// Milliseconds of a monotonic clock, wrapping at 2^32; take differences unsigned.
uint32_t GetTimeMs();
// Sleeps the calling thread for the given milliseconds.
void SleepMs(uint32_t ms);

using KSClockHook = uint32_t (*)();
using KSSleepHook = void (*)(uint32_t ms);
// Replace the clock or the sleep; null restores the real one. Set them before
// the code that reads them runs (the hooks are read atomically).
void SetClockHook(KSClockHook hook);
void SetSleepHook(KSSleepHook hook);

}  // namespace KSM
