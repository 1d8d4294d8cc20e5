/*
 * Runs each sound test in a child process of its own and gives it tones, call counts and a way to
 * read recorded output. In the parent, RunsHere starts the test binary again for the current test
 * alone, passing the mode and a fresh temporary folder in the environment, and reports the child's
 * result. In the child it finds that mode, sets up the folder and OpenAL Soft's settings, and lets
 * the test body run; this has to come before the first OpenAL call. Tones come from the external
 * ogg_tone tool, OpenAL calls are counted by name in one locked map, and a recorded wave file is
 * turned into mono samples and then into bursts of sound.
 */
#include "sound_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <AL/alc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/sound/sound_device.h"

extern char** environ;

namespace fs = std::filesystem;

namespace soundtest {

namespace {

// Both names share the prefix that RunChild strips from the inherited environment; a new variable
// needs the same prefix, or a stale value could reach the child.
const char* kModeVariable = "KSM_SOUND_TEST_MODE";
const char* kFolderVariable = "KSM_SOUND_TEST_FOLDER";

// The parent writes this name into the environment and the child compares it with its own mode, so
// each mode needs a different name.
const char* ModeName(Mode mode) {
    switch (mode) {
        case Mode::None: return "none";
        case Mode::Null: return "null";
        case Mode::Wave: return "wave";
    }
    return "?";
}

// On Linux this link leads to the running binary, whatever the working folder is. A failure gives
// an empty string, which RunChild checks before it starts anything.
std::string SelfPath() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

// Sets the child up: its folder, its working folder, its OpenAL backend.
void PrepareChild(Mode mode) {
    const std::string folder = TempFolder();
    fs::create_directories(folder + "Resources");
    // A relative path to Resources now leads to the folder made above. A failing ASSERT leaves
    // only this function, so RunsHere asks for fatal failures afterwards.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    switch (mode) {
        case Mode::None:
            // No such backend: OpenAL Soft then has none and opens nothing.
            setenv("ALSOFT_DRIVERS", "no_such_backend", 1);
            break;
        case Mode::Null:
            // OpenAL Soft's null backend opens and mixes like a real device but puts out no sound,
            // so these tests need no sound hardware.
            setenv("ALSOFT_DRIVERS", "null", 1);
            break;
        case Mode::Wave: {
            // Rate and format are fixed so that frame counts in the recording can be compared with
            // those of the tones. Dither, limiter and HRTF are turned off because each would
            // change the mixed samples.
            const std::string conf = folder + "alsoft.conf";
            WriteFile(conf,
                      "[general]\n"
                      "frequency = 44100\n"
                      "channels = stereo\n"
                      "sample-type = int16\n"
                      "dither = false\n"
                      "output-limiter = false\n"
                      "hrtf = false\n"
                      "[wave]\n"
                      "file = " + OutputWavePath() + "\n");
            setenv("ALSOFT_CONF", conf.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "wave", 1);
            break;
        }
    }
}

// Runs this one test again in a child process with the mode set.
void RunChild(Mode mode) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Gives for example --gtest_filter=SoundDevice.KeepsTheListOfSounds. For a parameterised test
    // the names include the instance, so the child runs just that one case.
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const std::string self = SelfPath();
    ASSERT_FALSE(self.empty());

    // mkdtemp writes the folder's real name over the X characters, so this must be a writable
    // array; the same array later names the folder to remove.
    char pattern[] = "/tmp/ksm_sound_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/";

    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Settings from the user's shell must not reach the child, or they could choose another
        // backend. 15 and 7 are the lengths of the two prefixes.
        if (std::strncmp(*entry, "KSM_SOUND_TEST_", 15) == 0 || std::strncmp(*entry, "ALSOFT_", 7) == 0) continue;
        variables.emplace_back(*entry);
    }
    variables.push_back(std::string(kModeVariable) + "=" + ModeName(mode));
    variables.push_back(std::string(kFolderVariable) + "=" + folder);
    std::vector<char*> envp;
    // The pointers lead into the strings of variables, so that vector must not change from here
    // until the spawn; posix_spawn finds the end of the list by the null pointer.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::string arg0 = self;
    std::string arg1 = filter;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data());
    ASSERT_EQ(spawned, 0) << "cannot start " << self;
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::error_code error;
    // The folder is removed once the child has ended and before its status is checked, so a failed
    // or crashed child does not leave it behind.
    fs::remove_all(pattern, error);
    // A child killed by a signal has no exit code, so that case is told apart first. Otherwise
    // gtest's non-zero exit code for a failed test makes the parent's test fail too.
    ASSERT_TRUE(WIFEXITED(status)) << "the " << ModeName(mode) << " child ended abnormally";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the " << ModeName(mode) << " child of " << filter << " failed";
}

// Without the variable the path is worked out from the binary: build/tests/name leads two levels
// up to build, and from there to build/tools/ogg_tone/ogg_tone.
std::string ToolPath() {
    const char* binary = std::getenv("KSM_BINARY_DIR");
    if (binary != nullptr && *binary != '\0') return std::string(binary) + "/tools/ogg_tone/ogg_tone";
    // Run by hand from the build folder's tests folder.
    return fs::path(SelfPath()).parent_path().parent_path().string() + "/tools/ogg_tone/ogg_tone";
}

// --- counting OpenAL calls -----------------------------------------------------

std::mutex& CallLock() {
    // Lock and map are made at first use, so counting does not depend on the order in which
    // globals are initialised. The map is touched only with this lock held.
    static std::mutex lock;
    return lock;
}
std::map<std::string, long>& Calls() {
    static std::map<std::string, long> calls;
    return calls;
}

}  // namespace

// Returns true only in a child set up for this mode. In the parent it blocks until the child has
// ended and returns false, as the test has then already run there.
bool RunsHere(Mode mode) {
    const char* current = std::getenv(kModeVariable);
    if (current == nullptr) {
        RunChild(mode);
        return false;
    }
    // A child never starts a further child: a mode other than its own is a failure, since its
    // environment was made for one backend.
    if (std::strcmp(current, ModeName(mode)) != 0) {
        ADD_FAILURE() << "a " << current << " child cannot run a " << ModeName(mode) << " test";
        return false;
    }
    PrepareChild(mode);
    ResetAlCalls();
    return !::testing::Test::HasFatalFailure();
}

// The result ends in a slash in both cases, because callers append file names to it directly.
std::string TempFolder() {
    const char* folder = std::getenv(kFolderVariable);
    return folder != nullptr ? folder : "/tmp/";
}
std::string ResourcesFolder() { return TempFolder() + "Resources/"; }
std::string OutputWavePath() { return TempFolder() + "out.wav"; }

// Blocks until the tool has ended. Each failure it detects is added to the running test as well as
// returned, so callers need only stop.
bool MakeTone(const std::string& path, const Tone& tone) {
    const std::string tool = ToolPath();
    if (!fs::exists(tool)) {
        ADD_FAILURE() << "the ogg_tone tool is missing at " << tool << " (build the ogg_tone target)";
        return false;
    }
    fs::create_directories(fs::path(path).parent_path());
    std::vector<std::string> args = {tool,
                                      path,
                                      "--frames", std::to_string(tone.frames),
                                      "--rate", std::to_string(tone.rate),
                                      "--channels", std::to_string(tone.channels),
                                      "--freq", std::to_string(tone.freq),
                                      "--amplitude", std::to_string(tone.amplitude)};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << tool;
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "ogg_tone failed for " << path;
        return false;
    }
    return true;
}

std::vector<unsigned char> ToneBytes(const Tone& tone) {
    static int serial = 0;
    // The counter gives every tone its own file, tone1.ogg, tone2.ogg and so on, so a later tone
    // does not overwrite an earlier one.
    const std::string path = TempFolder() + "tone" + std::to_string(++serial) + ".ogg";
    if (!MakeTone(path, tone)) return {};
    return ReadFile(path);
}

// A file that cannot be opened gives an empty vector, the same as an empty file; ReadWave turns
// that down by its size check.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void ResetAlCalls() {
    std::lock_guard<std::mutex> guard(CallLock());
    Calls().clear();
}

long AlCallCount(const char* name) {
    std::lock_guard<std::mutex> guard(CallLock());
    // Looks the name up with find, because operator[] would add an entry for a function that was
    // never called.
    auto it = Calls().find(name);
    return it == Calls().end() ? 0 : it->second;
}

// Sums the calls whose name does not start with "alc": alGetListenerfv counts here, alcOpenDevice
// in AlcCalls. The two sums together cover the whole map.
long AlCalls() {
    std::lock_guard<std::mutex> guard(CallLock());
    long total = 0;
    for (auto& [name, count] : Calls())
        if (name.rfind("alc", 0) != 0) total += count;
    return total;
}

long AlcCalls() {
    std::lock_guard<std::mutex> guard(CallLock());
    long total = 0;
    for (auto& [name, count] : Calls())
        if (name.rfind("alc", 0) == 0) total += count;
    return total;
}

void CountAlCall(const char* name) {
    std::lock_guard<std::mutex> guard(CallLock());
    ++Calls()[name];
}

void* RealAlFunction(const char* name) {
    // The library is opened once, at the first call. Looking the name up in this handle finds the
    // library's own function even if the program defines one of the same name.
    static void* library = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    void* function = library != nullptr ? dlsym(library, name) : nullptr;
    if (function == nullptr) {
        std::fprintf(stderr, "sound tests: no OpenAL function %s\n", name);
        std::abort();
    }
    return function;
}

// The device is not owned and must outlive this object, as the thread calls Update on it about
// every 10 ms. A round is counted after its Update has returned, so Rounds() tells how many are
// complete.
SoundThread::SoundThread(KSM::KCSoundDevice* device) : m_device(device) {
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            m_device->Update();
            ++m_rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

SoundThread::~SoundThread() {
    m_stop.store(true);
    // The join waits for the round in progress, so after the destructor no Update from this thread
    // can be running.
    m_thread.join();
}

void Nap(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool ReadWave(const std::string& path, Wave& wave) {
    std::vector<unsigned char> bytes = ReadFile(path);
    // Wave files are little-endian: the bytes 44 AC 00 00 (hex) give 44100. Neither helper checks
    // bounds, so the size has to be tested before a call.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    int bits = 0;
    bool isFloat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t length = u32(at + 4);
        size_t body = at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            uint32_t tag = u16(body);
            wave.channels = static_cast<int>(u16(body + 2));
            wave.rate = static_cast<long>(u32(body + 4));
            bits = static_cast<int>(u16(body + 14));
            if (tag == 0xFFFE && body + 26 <= bytes.size()) tag = u16(body + 24);  // the sub-format's first bytes
            isFloat = tag == 3;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The writer fills in the length when it closes; take what is there.
            size_t end = bytes.size();
            // A length of zero or one that runs past the end of the file is ignored, and the
            // samples are read up to the end of the file.
            if (length != 0 && body + length <= bytes.size()) end = body + length;
            // The format chunk has to come before the data; without it bits is still 0 and the
            // file is refused.
            if (wave.channels <= 0 || (bits != 16 && !(bits == 32 && isFloat))) return false;
            const size_t frameBytes = static_cast<size_t>(wave.channels) * (bits / 8);
            // An incomplete frame at the end is dropped.
            for (size_t frame = body; frame + frameBytes <= end; frame += frameBytes) {
                float sum = 0.0f;
                for (int c = 0; c < wave.channels; ++c) {
                    size_t p = frame + static_cast<size_t>(c) * (bits / 8);
                    if (bits == 16) {
                        sum += static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f;
                    } else {
                        uint32_t raw = u32(p);
                        float value;
                        std::memcpy(&value, &raw, sizeof(value));
                        sum += value;
                    }
                }
                // The channels are averaged into one sample, so a tone that is equal on both sides
                // keeps its level.
                wave.samples.push_back(sum / static_cast<float>(wave.channels));
            }
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes takes up 6, and without the extra
        // byte the next header would be read one byte off.
        at = body + length + (length & 1);
    }
    return false;
}

// A tone falls below the threshold around each zero crossing, so minGap must be longer than those
// short dips or one tone would break into many bursts.
std::vector<Burst> FindBursts(const Wave& wave, float threshold, long minGap) {
    std::vector<Burst> bursts;
    const long count = static_cast<long>(wave.samples.size());
    long lastLoud = -1;
    for (long i = 0; i < count; ++i) {
        if (std::fabs(wave.samples[static_cast<size_t>(i)]) < threshold) continue;
        // With a minGap of 100, loud samples at 10 and 110 belong to one burst, while 10 and 111
        // start a second one.
        if (bursts.empty() || i - lastLoud > minGap) bursts.push_back(Burst{i, i, 0.0});
        bursts.back().last = i;
        lastLoud = i;
    }
    for (Burst& burst : bursts) {
        long crossings = 0;
        for (long i = burst.first + 1; i <= burst.last; ++i) {
            bool before = wave.samples[static_cast<size_t>(i - 1)] >= 0.0f;
            bool now = wave.samples[static_cast<size_t>(i)] >= 0.0f;
            if (before != now) ++crossings;
        }
        // A tone crosses zero twice a period: 440 crossings in 22050 frames at 44100 make 220
        // periods in half a second, so 440 Hz. A missing rate or a burst of a single frame gives 0
        // instead of a meaningless value.
        burst.freq = wave.rate > 0 && burst.Length() > 1
                         ? crossings / 2.0 * static_cast<double>(wave.rate) / static_cast<double>(burst.Length())
                         : 0.0;
    }
    return bursts;
}

}  // namespace soundtest
