#pragma once
// Shared pieces of the sound tests.
//
// OpenAL Soft picks its backend once per process, so every test that opens
// OpenAL runs its body in a fresh child process of this test binary with the
// backend it needs: RunsHere(mode) starts that child (the same test, alone)
// and returns false in the parent, true in the child.
//
//   None - a backend that does not exist: there is no output device.
//   Null - OpenAL Soft's null backend: a real device that plays silently.
//   Wave - OpenAL Soft's wave-file writer: what was played ends up in
//          OutputWavePath() once the device has closed.

#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace KSM {
class KCSoundDevice;
}

namespace soundtest {

enum class Mode { None, Null, Wave };

// See above. Inside the child, the working folder is a fresh temporary folder
// with an empty "Resources" folder, and ALSOFT_DRIVERS (and for Wave
// ALSOFT_CONF) are set.
bool RunsHere(Mode mode);

#define KSM_RUN_IN(mode)                            \
    do {                                            \
        if (!::soundtest::RunsHere(mode)) return;  \
    } while (0)

// The child's temporary folder ("/" at the end) and its Resources folder.
std::string TempFolder();
std::string ResourcesFolder();
std::string OutputWavePath();

struct Tone {
    int channels = 2;
    long frames = 44100;
    long rate = 44100;
    double freq = 440.0;
    double amplitude = 0.5;  // 0: silence
};

// Encodes the tone as an Ogg Vorbis file at the path (made with the
// ogg_tone tool); false with a test failure when the tool is missing.
bool MakeTone(const std::string& path, const Tone& tone);
// The same, read back into memory.
std::vector<unsigned char> ToneBytes(const Tone& tone);
std::vector<unsigned char> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// Calls into OpenAL made by this process since the last reset, counted by
// name ("alSourcePlay", "alcOpenDevice", ...). AlCalls() sums the al* ones,
// AlcCalls() the alc* ones.
void ResetAlCalls();
long AlCallCount(const char* name);
long AlCalls();
long AlcCalls();

// Does what the application's sound thread does: updates the device and
// sleeps 10 ms, until destroyed.
class SoundThread {
public:
    explicit SoundThread(KSM::KCSoundDevice* device);
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;
    long Rounds() const { return m_rounds.load(); }

private:
    KSM::KCSoundDevice* m_device;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_rounds{0};
    std::thread m_thread;
};

// Waits (sleeping 10 ms between looks) until the condition holds; false when
// it still does not after a generous limit that only guards against hangs.
template <typename Condition>
bool WaitFor(Condition condition, int limitMs = 20000) {
    for (int waited = 0; waited < limitMs; waited += 10) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

void Nap(int ms);

// A wave file as written by OpenAL Soft, reduced to one channel of floats
// (the channels' mean, -1..1).
struct Wave {
    long rate = 0;
    int channels = 0;
    std::vector<float> samples;
};
bool ReadWave(const std::string& path, Wave& wave);

// A run of sound in the output: where it starts and ends (frames) and its
// frequency estimated from zero crossings.
struct Burst {
    long first = 0;
    long last = 0;
    double freq = 0.0;
    long Length() const { return last - first + 1; }
};
// Splits the output into bursts: samples above the threshold, with quiet
// gaps shorter than minGap frames counted as part of a burst.
std::vector<Burst> FindBursts(const Wave& wave, float threshold = 0.05f, long minGap = 441);

}  // namespace soundtest
