// What actually comes out: OpenAL Soft's wave-file writer records the mix,
// and the tests look at the recording once the device has closed.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/files/resource_repository.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_device.h"
#include "sound_support.h"
#include "support/table_names.h"

namespace KSM {
namespace {

using soundtest::Burst;
using soundtest::Mode;
using soundtest::Tone;

const long kRate = 44100;
// Lossy coding smears a tone's edges a little.
const long kEdge = kRate * 15 / 1000;

// A device writing to the wave file, the sound thread, and a repository over
// the child's Resources folder.
class Recording {
public:
    Recording() {
        gFrameTime = 0.01f;
        EXPECT_EQ(device.Open(), 1);
        gResourceRepository = &repository;
        thread = std::make_unique<soundtest::SoundThread>(&device);
    }
    ~Recording() { Finish(); }

    KCSound* Make(const Tone& tone, bool whole) {
        oggs.push_back(std::make_unique<std::vector<unsigned char>>(soundtest::ToneBytes(tone)));
        const std::vector<unsigned char>& ogg = *oggs.back();
        if (ogg.empty()) return nullptr;
        return device.CreateSound(ogg.data(), static_cast<uint32_t>(ogg.size()), 0, whole);
    }
    static bool WaitUntilQuiet(KCSound* sound) {
        return soundtest::WaitFor([&] { return !sound->HasSource(); });
    }
    // Stops everything and reads what was recorded.
    // minGap: the shortest quiet stretch between two bursts, in frames.
    std::vector<Burst> Finish(long minGap = 441) {
        if (thread == nullptr) return bursts;
        soundtest::Nap(100);  // let the mixer write the tail
        thread.reset();
        bank.unloadGroup("music");
        bank.unloadGroup("sounds");
        repository.CollectGarbage();
        device.Close();
        gResourceRepository = nullptr;
        soundtest::Wave wave;
        EXPECT_TRUE(soundtest::ReadWave(soundtest::OutputWavePath(), wave));
        EXPECT_EQ(wave.rate, kRate);
        bursts = soundtest::FindBursts(wave, 0.05f, minGap);
        return bursts;
    }

    std::vector<std::unique_ptr<std::vector<unsigned char>>> oggs;
    KCSoundDevice device;
    KCResourceRepository repository;
    KCSoundBank bank;
    std::unique_ptr<soundtest::SoundThread> thread;
    std::vector<Burst> bursts;
};

void ExpectBurst(const Burst& burst, long frames, double freq) {
    EXPECT_NEAR(static_cast<double>(burst.Length()), static_cast<double>(frames), static_cast<double>(kEdge))
        << "the sound came out " << burst.Length() << " frames long instead of " << frames;
    EXPECT_NEAR(burst.freq, freq, freq * 0.05);
}

struct LengthCase {
    int channels;
    bool whole;
    long frames;
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << c.channels << " channel(s), " << (c.whole ? "whole" : "streamed") << ", " << c.frames << " frames";
}

class SoundOutput : public ::testing::TestWithParam<LengthCase> {};

// Played whole or streamed, a tone comes out once, at its full length: no
// chunk is lost at the start of a stream, none cut off at its end.
TEST_P(SoundOutput, AToneComesOutAtFullLength) {
    KSM_RUN_IN(Mode::Wave);
    const LengthCase& c = GetParam();
    Recording recording;
    KCSound* sound = recording.Make(Tone{c.channels, c.frames, kRate, 440.0}, c.whole);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->Play());
    ASSERT_TRUE(Recording::WaitUntilQuiet(sound));
    std::vector<Burst> bursts = recording.Finish();
    ASSERT_EQ(bursts.size(), 1u);
    ExpectBurst(bursts[0], c.frames, 440.0);
}

INSTANTIATE_TEST_SUITE_P(Tones, SoundOutput,
                         ::testing::Values(LengthCase{2, true, 33075},    // 0.75 s
                                           LengthCase{1, true, 33075},
                                           LengthCase{2, false, 33075},   // 2.76 chunks
                                           LengthCase{1, false, 33075},   // 1.38 chunks
                                           LengthCase{2, false, 8000}),  // less than one chunk
                         table_names::ByPrint());

TEST(SoundOutputAgain, AStreamPlayedTwiceComesOutTwiceWhole) {
    KSM_RUN_IN(Mode::Wave);
    Recording recording;
    KCSound* sound = recording.Make(Tone{2, 22050, kRate, 440.0}, false);
    ASSERT_NE(sound, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(sound->Play());
        ASSERT_TRUE(Recording::WaitUntilQuiet(sound));
        soundtest::Nap(100);
    }
    std::vector<Burst> bursts = recording.Finish();
    ASSERT_EQ(bursts.size(), 2u);
    for (const Burst& burst : bursts) ExpectBurst(burst, 22050, 440.0);
}

// With 16 sources busy (with silence), a 17th sound plays nothing; once they
// have ended it plays, whole.
TEST(SoundOutputAgain, TheSeventeenthSoundPlaysOnceASourceIsFree) {
    KSM_RUN_IN(Mode::Wave);
    Recording recording;
    std::vector<KCSound*> blockers;
    for (int i = 0; i < 16; ++i) {
        blockers.push_back(recording.Make(Tone{2, 13230, kRate, 440.0, 0.0}, true));  // 0.3 s of silence
        ASSERT_NE(blockers.back(), nullptr);
    }
    KCSound* tone = recording.Make(Tone{2, 8820, kRate, 660.0}, true);  // 0.2 s
    ASSERT_NE(tone, nullptr);
    for (KCSound* blocker : blockers) EXPECT_FALSE(blocker->Play());
    EXPECT_FALSE(tone->Play());
    EXPECT_FALSE(tone->HasSource());
    ASSERT_TRUE(soundtest::WaitFor([] { return KCSound::GetLiveSourceCount() == 0; }));
    EXPECT_FALSE(tone->Play());
    EXPECT_TRUE(tone->HasSource());
    ASSERT_TRUE(Recording::WaitUntilQuiet(tone));
    std::vector<Burst> bursts = recording.Finish();
    ASSERT_EQ(bursts.size(), 1u);
    ExpectBurst(bursts[0], 8820, 660.0);
}

bool WriteBank(const char* xml) {
    const std::string folder = soundtest::ResourcesFolder() + "data/share/sound/";
    soundtest::WriteFile(folder + "sound.xml", xml);
    return soundtest::MakeTone(folder + "low.ogg", Tone{2, 11025, kRate, 440.0}) &&
           soundtest::MakeTone(folder + "high.ogg", Tone{2, 11025, kRate, 880.0});
}

void LoadBank(Recording& recording) {
    ASSERT_EQ(recording.repository.Load("data/share/sound"), 1);
    pugi::xml_document* xml = recording.repository.GetXml("data/share/sound sound.xml");
    ASSERT_NE(xml, nullptr);
    recording.bank.load(xml->child("sound"));
}

// The playlist plays its tracks one after the other in name order, each to
// its end, and after the last starts the first again.
TEST(SoundOutputAgain, ThePlaylistPlaysTrackAfterTrackAndWraps) {
    KSM_RUN_IN(Mode::Wave);
    ASSERT_TRUE(WriteBank("<sound><group name=\"music\">"
                          "<track name=\"a\" path=\"data/share/sound low.ogg\"/>"
                          "<track name=\"b\" path=\"data/share/sound high.ogg\"/>"
                          "</group></sound>"));
    Recording recording;
    LoadBank(recording);
    recording.bank.loadGroup("music");
    KCSoundGroup* music = recording.bank.getGroup("music");
    KCSoundEntry* a = &music->entries["a"];
    ASSERT_NE(a->sound, nullptr);

    gFrameTime = 0.03125f;
    EXPECT_EQ(recording.bank.playPlaylist("music", 0.125f), 1);
    int started = 1;
    ASSERT_TRUE(soundtest::WaitFor([&] {
        // Stop once the first track has come round again and has ended.
        if (started == 3 && !music->current->sound->IsPlaying()) return true;
        KCSoundEntry* before = music->current;
        recording.bank.update();
        if (music->current != before) ++started;
        return false;
    }));
    EXPECT_EQ(music->current, a);
    // A track starts with the mixer's next period after the last one ended,
    // so the quiet between them can be short.
    std::vector<Burst> bursts = recording.Finish(100);
    ASSERT_EQ(bursts.size(), 3u);
    ExpectBurst(bursts[0], 11025, 440.0);
    ExpectBurst(bursts[1], 11025, 880.0);
    ExpectBurst(bursts[2], 11025, 440.0);
}

TEST(SoundOutputAgain, AGroupAtVolumeZeroPlaysNothing) {
    KSM_RUN_IN(Mode::Wave);
    ASSERT_TRUE(WriteBank("<sound><group name=\"sounds\">"
                          "<s name=\"low\" path=\"data/share/sound low.ogg\" streamed=\"true\"/>"
                          "<s name=\"high\" path=\"data/share/sound high.ogg\"/>"
                          "</group></sound>"));
    Recording recording;
    LoadBank(recording);
    recording.bank.loadGroup("sounds");
    EXPECT_EQ(recording.bank.setGroupVolume("sounds", 0.0f), 1);
    EXPECT_EQ(recording.bank.play("sounds", "low"), 1);
    EXPECT_EQ(recording.bank.play("sounds", "high"), 1);
    soundtest::Nap(400);

    // The same sound at a volume above 0 is heard, once.
    EXPECT_EQ(recording.bank.setGroupVolume("sounds", 1.0f), 1);
    EXPECT_EQ(recording.bank.play("sounds", "high"), 1);
    KCSound* high = recording.bank.getGroup("sounds")->entries["high"].sound;
    ASSERT_TRUE(Recording::WaitUntilQuiet(high));
    std::vector<Burst> bursts = recording.Finish();
    ASSERT_EQ(bursts.size(), 1u);
    ExpectBurst(bursts[0], 11025, 880.0);
}

}  // namespace
}  // namespace KSM
