// The sound device: opening with and without an output, the listener, the
// list of sounds, and a game without a device that goes on silently.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/files/resource_factories.h"
#include "engine/files/resource_repository.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_device.h"
#include "sound_support.h"

namespace KSM {
namespace {

using soundtest::Mode;
using soundtest::Tone;

TEST(SoundDevice, OpensTheNullDeviceAndPlacesTheListener) {
    KSM_RUN_IN(Mode::Null);
    // Every handle the test compares comes from this one object: Open publishes the device as the
    // global sound factory and its context as both the engine's and OpenAL's current one, and
    // Close has to take all three back.
    KCSoundDevice device;
    ASSERT_EQ(device.Open(), 1);
    EXPECT_TRUE(device.HasDevice());
    EXPECT_EQ(device.GetLastError(), AL_NO_ERROR);
    EXPECT_EQ(GetSoundFactory(), &device);
    EXPECT_EQ(GetSoundContext(), device.GetContext());
    EXPECT_EQ(alcGetCurrentContext(), device.GetContext());

    float position[3] = {};
    // Velocity is the one vector expected to be all zeros, so it starts at 9; if the query wrote
    // nothing, the check would fail instead of passing by chance.
    float velocity[3] = {9, 9, 9};
    float orientation[6] = {};
    alGetListenerfv(AL_POSITION, position);
    alGetListenerfv(AL_VELOCITY, velocity);
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(std::vector<float>(velocity, velocity + 3), (std::vector<float>{0, 0, 0}));
    // OpenAL returns the orientation as six floats, the "at" vector first and the "up" vector
    // after it.
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6), (std::vector<float>{1, 1, 2, 0, 0, 0}));

    device.Close();
    EXPECT_FALSE(device.HasDevice());
    EXPECT_EQ(GetSoundFactory(), nullptr);
    EXPECT_EQ(GetSoundContext(), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST(SoundDevice, KeepsTheListOfSounds) {
    KSM_RUN_IN(Mode::Null);
    KCSoundDevice device;
    ASSERT_EQ(device.Open(), 1);
    // Both sounds are made from these bytes, and the vector stays in scope until after Close, so
    // the data outlives them.
    std::vector<unsigned char> ogg = soundtest::ToneBytes(Tone{});
    ASSERT_FALSE(ogg.empty());

    // The last argument chooses between a sound decoded whole (true) and a streamed one (false).
    // The same bytes given twice make two separate sounds, so nothing is shared at this level.
    KCSound* first = device.CreateSound(ogg.data(), static_cast<uint32_t>(ogg.size()), 0, true);
    KCSound* second = device.CreateSound(ogg.data(), static_cast<uint32_t>(ogg.size()), 0, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(device.GetSoundCount(), 2u);

    // Bytes that are no Ogg Vorbis make no sound and change no list.
    const std::string text = "this is not an ogg file at all, only some text";
    EXPECT_EQ(device.CreateSound(reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<uint32_t>(text.size()), 0, true),
              nullptr);
    EXPECT_EQ(device.GetSoundCount(), 2u);

    // Play returns false even when the sound starts, so its result says nothing about success. The
    // live source count going to 1 is what shows that a source was taken.
    EXPECT_FALSE(second->Play());
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 1);
    EXPECT_EQ(device.RemoveSound(second), 1);  // a playing sound gives its source back
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
    // The pointer is no longer in the list, so the second removal answers -1 and the count stays
    // at 1.
    EXPECT_EQ(device.RemoveSound(second), -1);
    EXPECT_EQ(device.GetSoundCount(), 1u);

    // What is still listed at close goes with the device.
    EXPECT_FALSE(first->Play());
    // The first sound is still playing here, so Close has to give back its source as well as empty
    // the list.
    device.Close();
    EXPECT_EQ(device.GetSoundCount(), 0u);
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
}

TEST(SoundDevice, IsTheRepositorysSoundFactory) {
    KSM_RUN_IN(Mode::Null);
    ASSERT_TRUE(soundtest::MakeTone(soundtest::ResourcesFolder() + "snd/beep.ogg", Tone{}));
    // The text begins with the four bytes that open a real Ogg page, so a check of the signature
    // alone would accept it; the sound must fail in decoding.
    soundtest::WriteFile(soundtest::ResourcesFolder() + "snd/broken.ogg", "OggS but nothing after it");
    // The device is on the heap so that it can be deleted further down while the repository is
    // still alive, an order that two plain locals in these scopes could not give.
    auto* device = new KCSoundDevice;
    ASSERT_EQ(device->Open(), 1);
    {
        KCResourceRepository repository;
        ASSERT_EQ(repository.Load("snd"), 1);
        // A resource is named by its folder, a space and the file name, so this is snd/beep.ogg
        // under the Resources folder.
        KCSound* sound = repository.GetSound("snd beep.ogg", 3, true);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->IsWhole());
        EXPECT_EQ(repository.GetSound("snd beep.ogg", 3, true), sound);  // one sound per item
        EXPECT_EQ(device->GetSoundCount(), 1u);
        EXPECT_EQ(repository.GetSound("snd broken.ogg", 0, true), nullptr);
        EXPECT_EQ(device->GetSoundCount(), 1u);

        // GetSound was called twice for this item, so it is held twice. The first release only
        // lowers the hold and returns false, the second returns true, and the sound leaves the
        // device's list by the time CollectGarbage is done.
        EXPECT_FALSE(repository.ReleaseHandle(sound));
        EXPECT_TRUE(repository.ReleaseHandle(sound));
        repository.CollectGarbage();
        EXPECT_EQ(device->GetSoundCount(), 0u);

        // A sound still held when the device goes is freed by the device.
        ASSERT_NE(repository.GetSound("snd beep.ogg", 0, false), nullptr);
        device->Close();
        delete device;
        EXPECT_EQ(GetSoundFactory(), nullptr);
        // The last GetSound was never matched by a release. This call, and the repository's own
        // destruction after it, must get by with both the device and the sound already gone.
        repository.CollectGarbage();
    }
}

// No output device: the game goes on silently. Sounds are made and decoded,
// the bank answers as usual, nothing waits, and nothing reaches OpenAL but the
// one attempt to open the device.
TEST(SoundDevice, WithoutADeviceEverythingGoesOnSilently) {
    KSM_RUN_IN(Mode::None);
    const long frames = 22050;
    ASSERT_TRUE(soundtest::MakeTone(soundtest::ResourcesFolder() + "snd/beep.ogg", Tone{2, frames}));
    ASSERT_TRUE(soundtest::MakeTone(soundtest::ResourcesFolder() + "snd/song.ogg", Tone{1, 3 * frames}));
    soundtest::WriteFile(soundtest::ResourcesFolder() + "snd/sound.xml",
                         "<sound>"
                         "<group name=\"sounds\"><s name=\"beep\" path=\"snd beep.ogg\" streamed=\"true\"/></group>"
                         "<group name=\"music\"><s name=\"song\" path=\"snd song.ogg\"/></group>"
                         "</sound>");

    KCSoundDevice device;
    EXPECT_EQ(device.Open(), -1);
    EXPECT_FALSE(device.HasDevice());
    EXPECT_EQ(GetSoundFactory(), &device);  // sounds are still made
    EXPECT_EQ(GetSoundContext(), nullptr);

    KCResourceRepository repository;
    // The bank is handed only an XML node, so the repository is made global before it loads, and
    // the global is cleared before the repository leaves scope.
    gResourceRepository = &repository;
    ASSERT_EQ(repository.Load("snd"), 1);
    pugi::xml_document* xml = repository.GetXml("snd sound.xml");
    ASSERT_NE(xml, nullptr);
    {
        // The inner block ends the bank first and then joins the thread, so the thread's Update
        // calls are over before the device is closed below.
        soundtest::SoundThread thread(&device);
        KCSoundBank bank;
        EXPECT_EQ(bank.load(xml->child("sound")), 1);
        bank.loadGroup("sounds");
        bank.loadGroup("music");
        KCSound* beep = bank.getGroup("sounds")->entries["beep"].sound;
        KCSound* song = bank.getGroup("music")->entries["song"].sound;
        ASSERT_NE(beep, nullptr);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(device.GetSoundCount(), 2u);

        // Decoded all the same: the whole sound at once into its buffer.
        EXPECT_EQ(beep->GetChunkSize(), frames * 4);
        EXPECT_EQ(beep->GetLastDecoded(), frames * 4);
        // The song has no streamed attribute and gets the fixed stream chunk, while the beep with
        // streamed="true" is the one decoded whole.
        EXPECT_EQ(song->GetChunkSize(), KCSound::STREAM_CHUNK);
        EXPECT_EQ(beep->GetContext(), nullptr);

        // A known entry answers 1 though nothing can be heard; an unknown entry or an unknown
        // group answers -1.
        EXPECT_EQ(bank.play("sounds", "beep"), 1);
        EXPECT_EQ(bank.play("sounds", "nothing"), -1);
        EXPECT_EQ(bank.play("nothing", "beep"), -1);
        EXPECT_EQ(bank.setGroupVolume("sounds", 0.5f), 1);
        EXPECT_EQ(bank.playPlaylist("music", 0.05f), 1);
        EXPECT_FALSE(beep->IsPlaying());
        EXPECT_FALSE(beep->Play());
        beep->Restart();
        beep->Stop();
        beep->SetGain(0.3f);
        gFrameTime = 0.02f;
        // Ten updates of 0.02 add up to 0.2, well past the 0.05 given to playPlaylist. The group
        // has one track, so the current entry must still be the song.
        for (int i = 0; i < 10; ++i) bank.update();
        EXPECT_EQ(bank.getGroup("music")->current, &bank.getGroup("music")->entries["song"]);
        ASSERT_TRUE(soundtest::WaitFor([&] { return thread.Rounds() >= 5; }));
        // The background thread is still running, so Update is called from two threads here.
        for (int i = 0; i < 5; ++i) device.Update();
        EXPECT_FALSE(song->IsPlaying());
        EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);

        bank.unloadGroup("sounds");
        bank.unloadGroup("music");
        repository.CollectGarbage();
        EXPECT_EQ(device.GetSoundCount(), 0u);
    }
    device.Close();
    gResourceRepository = nullptr;

    // The counts are read after Close, so they cover closing too. One alc call in total, and that
    // one alcOpenDevice, means that no context was made and no close was attempted.
    EXPECT_EQ(soundtest::AlCalls(), 0) << "no OpenAL call without a device";
    EXPECT_EQ(soundtest::AlCallCount("alcOpenDevice"), 1);
    EXPECT_EQ(soundtest::AlcCalls(), 1);
}

}  // namespace
}  // namespace KSM
