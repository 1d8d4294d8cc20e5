// One sound on OpenAL Soft's null device: decoding, whole and streamed
// playback, stopping and playing again, the limit of 16 sources, and bytes
// that are no sound.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/app/core/thread.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_device.h"
#include "sound_support.h"
#include "support/table_names.h"

namespace KSM {
namespace {

using soundtest::Mode;
using soundtest::Tone;

// An open null device, and sounds made from tones.
class SoundOnNullDevice {
public:
    SoundOnNullDevice() {
        EXPECT_EQ(device.Open(), 1);
    }
    KCSound* Make(const Tone& tone, bool whole) {
        oggs.push_back(std::make_unique<std::vector<unsigned char>>(soundtest::ToneBytes(tone)));
        const std::vector<unsigned char>& ogg = *oggs.back();
        if (ogg.empty()) return nullptr;
        return device.CreateSound(ogg.data(), static_cast<uint32_t>(ogg.size()), 0, whole);
    }
    ALint SourceInt(KCSound* sound, ALenum what) {
        ALint value = -1;
        alGetSourcei(sound->GetSource(), what, &value);
        return value;
    }
    // Plays the sound to its end, updating it as the sound thread does.
    void PlayOut(KCSound* sound) {
        EXPECT_TRUE(soundtest::WaitFor([&] {
            device.Update();
            return !sound->HasSource();
        }));
    }

    std::vector<std::unique_ptr<std::vector<unsigned char>>> oggs;  // the sounds play from these
    KCSoundDevice device;
};

struct DecodeCase {
    int channels;
    bool whole;
    long frames;
    long rate;
    int32_t chunk;     // the PCM buffer
    long lastDecode;   // bytes of the last decode: at open (whole) or the second buffer at play
    ALint queued;      // buffers queued at play
    ALenum format;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.channels << " channel(s), " << (c.whole ? "whole" : "streamed") << ", " << c.frames << " frames";
}

class SoundDecoding : public ::testing::TestWithParam<DecodeCase> {};

// A whole sound of n frames gets an n x 4-byte buffer, decoded once, which a
// mono sound fills only halfway; a streamed one decodes 48000 bytes at a time.
TEST_P(SoundDecoding, SizesItsBuffersByTheStream) {
    KSM_RUN_IN(Mode::Null);
    const DecodeCase& c = GetParam();
    SoundOnNullDevice fixture;
    soundtest::ResetAlCalls();
    KCSound* sound = fixture.Make(Tone{c.channels, c.frames, c.rate}, c.whole);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->IsWhole(), c.whole);
    EXPECT_EQ(sound->GetChunkSize(), c.chunk);
    EXPECT_EQ(sound->GetPcm().size(), static_cast<size_t>(c.chunk));
    EXPECT_EQ(sound->GetFormat(), c.format);
    EXPECT_EQ(sound->GetSampleRate(), c.rate);
    EXPECT_EQ(sound->GetChannels(), c.channels);
    EXPECT_FALSE(sound->HasSource());

    if (c.whole) {
        EXPECT_EQ(soundtest::AlCallCount("alBufferData"), 1);
        EXPECT_EQ(sound->GetLastDecoded(), c.lastDecode);
        ALint size = -1;
        alGetBufferi(sound->GetBuffer(0), AL_SIZE, &size);
        EXPECT_EQ(size, c.lastDecode);

        // It plays from that buffer and decodes nothing more.
        EXPECT_FALSE(sound->Play());
        EXPECT_TRUE(sound->IsPlaying());
        fixture.PlayOut(sound);
        EXPECT_EQ(soundtest::AlCallCount("alBufferData"), 1);
    } else {
        EXPECT_EQ(soundtest::AlCallCount("alBufferData"), 0);  // nothing before it plays
        EXPECT_FALSE(sound->Play());
        EXPECT_EQ(sound->GetLastDecoded(), c.lastDecode);
        ALint queued = -1;
        alGetSourcei(sound->GetSource(), AL_BUFFERS_QUEUED, &queued);
        EXPECT_EQ(queued, c.queued);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SoundDecoding,
    ::testing::Values(DecodeCase{2, true, 30000, 44100, 120000, 120000, 1, AL_FORMAT_STEREO16},
                      DecodeCase{1, true, 30000, 22050, 120000, 60000, 1, AL_FORMAT_MONO16},
                      DecodeCase{2, false, 30000, 44100, 48000, 48000, 2, AL_FORMAT_STEREO16},
                      DecodeCase{1, false, 30000, 44100, 48000, 12000, 2, AL_FORMAT_MONO16},
                      // Shorter than one chunk: one buffer holds it all.
                      DecodeCase{2, false, 5000, 44100, 48000, 0, 1, AL_FORMAT_STEREO16}),
    table_names::ByPrint());

TEST(Sound, PlayingAgainWhilePlayingChangesNothing) {
    KSM_RUN_IN(Mode::Null);
    SoundOnNullDevice fixture;
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "streamed");
        KCSound* sound = fixture.Make(Tone{2, 44100}, whole);
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->Play());
        ALuint source = sound->GetSource();
        EXPECT_NE(source, 0u);
        EXPECT_TRUE(sound->IsPlaying());
        EXPECT_TRUE(sound->Play());
        EXPECT_EQ(sound->GetSource(), source);
        EXPECT_EQ(KCSound::GetLiveSourceCount(), 1);

        sound->Stop();
        EXPECT_FALSE(sound->HasSource());
        EXPECT_FALSE(sound->IsPlaying());
        EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
        sound->Stop();  // nothing to stop
        EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
    }
}

// Both stream buffers hold sound before they are queued: a source started
// on empty buffers is stopped by OpenAL at once and takes no refill.
TEST(Sound, AStreamStartsWithTwoFilledBuffers) {
    KSM_RUN_IN(Mode::Null);
    SoundOnNullDevice fixture;
    KCSound* sound = fixture.Make(Tone{2, 44100}, false);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->Play());
    EXPECT_EQ(fixture.SourceInt(sound, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(fixture.SourceInt(sound, AL_SOURCE_STATE), AL_PLAYING);
    for (int i = 0; i < 2; ++i) {
        ALint size = -1;
        alGetBufferi(sound->GetBuffer(i), AL_SIZE, &size);
        EXPECT_EQ(size, KCSound::STREAM_CHUNK);
    }
}

// A stream that reaches its end plays out what is queued, then rewinds and
// gives its source back; played again it starts from the beginning.
TEST(Sound, AStreamPlaysToItsEndThenRewinds) {
    KSM_RUN_IN(Mode::Null);
    SoundOnNullDevice fixture;
    // 2.5 chunks: the last one lasts long enough to be seen playing.
    KCSound* sound = fixture.Make(Tone{2, 30000}, false);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->Play());
    const std::vector<unsigned char> secondChunk = sound->GetPcm();

    bool sawDrain = false;
    ASSERT_TRUE(soundtest::WaitFor([&] {
        fixture.device.Update();
        if (sound->HasSource() && sound->GetLastDecoded() == 0 && !sawDrain) {
            // The decoder is done, the last chunk still sounds.
            sawDrain = true;
            EXPECT_TRUE(sound->IsPlaying());
            EXPECT_GE(fixture.SourceInt(sound, AL_BUFFERS_QUEUED), 1);
        }
        return !sound->HasSource();
    }));
    EXPECT_TRUE(sawDrain);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
    // Not started again on buffers it has played.
    for (int i = 0; i < 5; ++i) fixture.device.Update();
    EXPECT_FALSE(sound->HasSource());

    EXPECT_FALSE(sound->Play());
    EXPECT_EQ(sound->GetPcm(), secondChunk);
    EXPECT_EQ(fixture.SourceInt(sound, AL_BUFFERS_QUEUED), 2);
}

TEST(Sound, StoppedMidwayAStreamStartsAgainFromTheBeginning) {
    KSM_RUN_IN(Mode::Null);
    SoundOnNullDevice fixture;
    KCSound* sound = fixture.Make(Tone{2, 88200, 44100, 300.0}, false);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->Play());
    const std::vector<unsigned char> secondChunk = sound->GetPcm();
    ASSERT_TRUE(soundtest::WaitFor([&] {
        fixture.device.Update();
        return sound->GetPcm() != secondChunk;  // a refill came
    }));
    sound->Restart();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPcm(), secondChunk);
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 1);
}

// The seventeenth simultaneous sound gets no source and stays stopped; once
// the others have ended, it plays.
TEST(Sound, TheSeventeenthSourceWaitsForAFreeOne) {
    KSM_RUN_IN(Mode::Null);
    SoundOnNullDevice fixture;
    std::vector<KCSound*> sounds;
    for (int i = 0; i < 16; ++i) {
        sounds.push_back(fixture.Make(Tone{2, 8000}, i % 2 == 0));
        ASSERT_NE(sounds.back(), nullptr);
    }
    KCSound* extra = fixture.Make(Tone{2, 8000}, true);
    ASSERT_NE(extra, nullptr);

    for (KCSound* sound : sounds) {
        EXPECT_FALSE(sound->Play());
        EXPECT_TRUE(sound->HasSource());
    }
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 16);
    EXPECT_FALSE(extra->Play());
    EXPECT_FALSE(extra->HasSource());
    EXPECT_FALSE(extra->IsPlaying());
    EXPECT_FALSE(extra->Play());  // still not "already playing"
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 16);

    ASSERT_TRUE(soundtest::WaitFor([&] {
        fixture.device.Update();
        return KCSound::GetLiveSourceCount() == 0;
    }));
    EXPECT_FALSE(extra->Play());
    EXPECT_TRUE(extra->IsPlaying());
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 1);
}

TEST(Sound, GainGoesToTheSourceWhenThereIsOne) {
    KSM_RUN_IN(Mode::Null);
    SoundOnNullDevice fixture;
    KCSound* sound = fixture.Make(Tone{1, 44100}, true);
    ASSERT_NE(sound, nullptr);
    soundtest::ResetAlCalls();
    sound->SetGain(0.25f);
    EXPECT_EQ(soundtest::AlCallCount("alSourcef"), 0);

    sound->Play();
    sound->SetGain(0.25f);
    float gain = -1.0f;
    alGetSourcef(sound->GetSource(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
}

// While the sound thread refills and releases sources, the main thread plays,
// stops and sets gains on the same sounds.
TEST(Sound, TheSoundThreadAndTheMainThreadShareSounds) {
    KSM_RUN_IN(Mode::Null);
    SoundOnNullDevice fixture;
    std::vector<KCSound*> sounds;
    for (int i = 0; i < 6; ++i) {
        sounds.push_back(fixture.Make(Tone{1 + i % 2, 3000 + 2000 * i}, i % 3 == 0));
        ASSERT_NE(sounds.back(), nullptr);
    }
    {
        soundtest::SoundThread thread(&fixture.device);
        for (int round = 0; round < 200; ++round) {
            KCSound* sound = sounds[static_cast<size_t>(round) % sounds.size()];
            switch (round % 4) {
                case 0: sound->Play(); break;
                case 1: sound->SetGain(0.5f); break;
                case 2: sound->IsPlaying(); break;
                case 3:
                    if (round % 8 == 3) sound->Restart();
                    break;
            }
            if (round % 10 == 0) soundtest::Nap(3);
        }
    }
    for (KCSound* sound : sounds) sound->Stop();
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
}

// A stream whose source ran dry, its refills held up, is started again by the
// sound thread: it times the stream itself, so this holds in a process where
// no frame timer ever wrote the frame time.
TEST(Sound, AStreamThatRanDryResumesOnTheSoundThread) {
    KSM_RUN_IN(Mode::Null);
    ASSERT_EQ(gFrameTime, 0.0f);
    SoundOnNullDevice fixture;
    // Two chunks last about half a second; the stream goes on for four.
    KCSound* sound = fixture.Make(Tone{2, 44100 * 4}, false);
    ASSERT_NE(sound, nullptr);
    soundtest::SoundThread thread(&fixture.device);
    EXPECT_FALSE(sound->Play());
    const long played = thread.Rounds();
    ASSERT_TRUE(soundtest::WaitFor([&] { return thread.Rounds() >= played + 2; }));
    {
        // The sound thread waits for the lock while the source plays out
        // what it holds.
        std::lock_guard<KCMutex> hold(gSoundLock);
        ASSERT_TRUE(soundtest::WaitFor([&] { return fixture.SourceInt(sound, AL_SOURCE_STATE) == AL_STOPPED; }));
        ASSERT_EQ(fixture.SourceInt(sound, AL_BUFFERS_PROCESSED), 2);
    }
    EXPECT_TRUE(soundtest::WaitFor([&] { return sound->IsPlaying(); }));
    EXPECT_EQ(gFrameTime, 0.0f);
}

// Bytes that are not a sound, or a sound cut short, never crash: opening
// fails with -112, or what can be decoded plays.
TEST(Sound, BrokenBytesAreRefusedOrPlayWhatTheyHold) {
    KSM_RUN_IN(Mode::Null);
    SoundOnNullDevice fixture;
    const std::vector<unsigned char> ogg = soundtest::ToneBytes(Tone{2, 20000});
    ASSERT_GT(ogg.size(), 400u);

    std::vector<std::vector<unsigned char>> inputs;
    inputs.push_back({});
    inputs.push_back({'O', 'g', 'g', 'S'});
    inputs.push_back(std::vector<unsigned char>(5000, 0xA5));
    for (size_t cut : {size_t(60), ogg.size() / 3, ogg.size() / 2, ogg.size() - 7}) {
        inputs.emplace_back(ogg.begin(), ogg.begin() + static_cast<long>(cut));
    }
    std::vector<unsigned char> scrambled = ogg;
    for (size_t i = scrambled.size() / 2; i < scrambled.size(); i += 13) scrambled[i] ^= 0x5A;
    inputs.push_back(scrambled);

    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("input " + std::to_string(i));
        for (bool whole : {true, false}) {
            KCSound sound;
            int32_t opened = sound.Open(inputs[i].data(), static_cast<uint32_t>(inputs[i].size()), 0, whole);
            if (i < 4) {
                EXPECT_EQ(opened, -112);
            }
            if (opened != 1) {
                EXPECT_EQ(opened, -112);
                EXPECT_FALSE(sound.Play());
                continue;
            }
            sound.Play();
            for (int round = 0; round < 40 && sound.HasSource(); ++round) {
                sound.Update();
                soundtest::Nap(10);
            }
            sound.Stop();
        }
    }
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
}

}  // namespace
}  // namespace KSM
