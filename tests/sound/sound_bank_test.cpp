// The sound bank: reading sound.xml, loading groups through the repository,
// volumes, and the playlist.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/files/resource_repository.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_device.h"
#include "sound_support.h"

namespace KSM {
namespace {

using soundtest::Mode;
using soundtest::Tone;

// EXPECT rather than ASSERT, because a fatal assertion returns without a value and so needs a void
// function. After a parse error the test goes on with whatever was read.
pugi::xml_document Parse(const char* text) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text));
    return document;
}

// Reading the XML only fills in the entries; the sound pointers stay null until a group is loaded.
// Missing attributes give false, 0 or the empty text.
TEST(SoundBankXml, ReadsGroupsAndEntries) {
    pugi::xml_document document = Parse(
        "<sound>"
        "  <group name=\"music\">"
        "    <track name=\"b\" path=\"data/share/sound b.ogg\" streamed=\"false\" cnt_buffers=\"4\"/>"
        "    <track name=\"a\" path=\"a.ogg\" streamed=\"true\" looped=\"true\"/>"
        "  </group>"
        "  <!-- element names below the root do not matter -->"
        "  <anything name=\"sounds\">"
        "    <x name=\"click\" path=\"click.ogg\" streamed=\"1\"/>"
        "    <x name=\"plain\"/>"
        "    <x name=\"click\" path=\"click2.ogg\"/>"
        "  </anything>"
        "</sound>");
    KCSoundBank bank;
    EXPECT_EQ(bank.load(document.child("sound")), 1);
    ASSERT_EQ(bank.getGroups().size(), 2u);

    KCSoundGroup* music = bank.getGroup("music");
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->volume, 1.0f);
    EXPECT_FALSE(music->playlistOn);
    EXPECT_EQ(music->current, nullptr);
    ASSERT_EQ(music->entries.size(), 2u);
    // The order matters beyond this test: the playlist below plays its tracks in it.
    EXPECT_EQ(music->entries.begin()->first, "a");  // in name order
    const KCSoundEntry& a = music->entries["a"];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.path, "a.ogg");
    EXPECT_TRUE(a.streamed);
    EXPECT_TRUE(a.looped);
    EXPECT_EQ(a.bufferCount, 0);
    EXPECT_EQ(a.sound, nullptr);
    const KCSoundEntry& b = music->entries["b"];
    EXPECT_EQ(b.path, "data/share/sound b.ogg");
    EXPECT_FALSE(b.streamed);
    EXPECT_FALSE(b.looped);
    EXPECT_EQ(b.bufferCount, 4);

    KCSoundGroup* sounds = bank.getGroup("sounds");
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->entries.size(), 2u);
    // A repeated sound name replaces the earlier entry.
    EXPECT_EQ(sounds->entries["click"].path, "click2.ogg");
    // The first "click" had streamed="1". False here shows that the later entry replaces the whole
    // earlier one and takes over none of its attributes.
    EXPECT_FALSE(sounds->entries["click"].streamed);
    EXPECT_EQ(sounds->entries["plain"].path, "");

    EXPECT_FALSE(bank.isPlaylistRunning());
    EXPECT_FLOAT_EQ(bank.getPlaylistInterval(), 1.0f);
}

// Groups are replaced whole as well, not merged: "one" and "two" are gone once the second "sounds"
// is read. A group without a name is kept under the empty name, and a null node still gives 1,
// with no groups.
TEST(SoundBankXml, ARepeatedGroupReplacesTheEarlierOne) {
    pugi::xml_document document = Parse(
        "<sound>"
        "<g name=\"sounds\"><s name=\"one\" path=\"1.ogg\"/><s name=\"two\" path=\"2.ogg\"/></g>"
        "<g name=\"sounds\"><s name=\"three\" path=\"3.ogg\"/></g>"
        "<g><s name=\"nameless\"/></g>"
        "</sound>");
    KCSoundBank bank;
    EXPECT_EQ(bank.load(document.child("sound")), 1);
    KCSoundGroup* sounds = bank.getGroup("sounds");
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->entries.size(), 1u);
    EXPECT_EQ(sounds->entries.begin()->first, "three");
    EXPECT_NE(bank.getGroup(""), nullptr);

    KCSoundBank empty;
    EXPECT_EQ(empty.load(pugi::xml_node()), 1);
    EXPECT_TRUE(empty.getGroups().empty());
}

TEST(SoundBankXml, UnknownNamesAnswerMinusOne) {
    pugi::xml_document document = Parse("<sound><g name=\"sounds\"><s name=\"click\" path=\"c.ogg\"/></g></sound>");
    KCSoundBank bank;
    bank.load(document.child("sound"));
    EXPECT_EQ(bank.play("nothing", "click"), -1);
    EXPECT_EQ(bank.play("sounds", "nothing"), -1);
    EXPECT_EQ(bank.play("sounds", "click"), -1);  // its group is not loaded
    EXPECT_EQ(bank.setGroupVolume("nothing", 0.5f), -1);
    // Neither call has a result to check; they are here to run with a name the bank does not know.
    bank.loadGroup("nothing");
    bank.unloadGroup("nothing");

    // An unknown group still sets the playlist running.
    EXPECT_EQ(bank.playPlaylist("nothing", 2.5f), -1);
    EXPECT_TRUE(bank.isPlaylistRunning());
    // The bank takes the time passed from this global, so a test sets it before calling update.
    // Here update runs with the playlist on but no group behind it.
    gFrameTime = 1.0f;
    bank.update();
}

// A bank on the null device with its groups in a folder of the repository.
class BankOnNullDevice {
public:
    // The order counts: the device is open before a sound can be loaded, sound.xml is written
    // before its folder is loaded, and the repository is published before the bank uses it. The
    // tones must already be on disk, so the tests call MakeBankTones first.
    explicit BankOnNullDevice(const std::string& xml) {
        gFrameTime = 0.01f;
        EXPECT_EQ(device.Open(), 1);
        soundtest::WriteFile(soundtest::ResourcesFolder() + "data/share/main/other/sound.xml", xml);
        gResourceRepository = &repository;
        EXPECT_EQ(repository.Load("data/share/main/other"), 1);
        EXPECT_EQ(repository.Load("data/share/sound"), 1);
        pugi::xml_document* document = repository.GetXml("data/share/main/other sound.xml");
        // A constructor cannot use the fatal ASSERT macros, so the null case is reported here and
        // then stepped over by hand.
        EXPECT_NE(document, nullptr);
        if (document != nullptr) bank.load(document->child("sound"));
    }
    // Undoes the setup from the top down. Unloading the groups gives back their references, the
    // collection then frees the sounds while the device is still open, and only after that is the
    // device closed. A group the bank does not have is accepted, so this also serves the test
    // whose XML has no "sounds".
    ~BankOnNullDevice() {
        bank.unloadGroup("music");
        bank.unloadGroup("sounds");
        repository.CollectGarbage();
        device.Close();
        gResourceRepository = nullptr;
    }
    // Static, because the files have to exist before an object of this class is made. Its name
    // hides soundtest::Tone inside the class, hence the qualified parameter type.
    static bool Tone(const std::string& name, const soundtest::Tone& tone) {
        return soundtest::MakeTone(soundtest::ResourcesFolder() + "data/share/sound/" + name, tone);
    }
    // Null until the group is loaded, or if the file could not be. The name should be one from the
    // XML, since operator[] would add an empty entry for a new one.
    KCSound* Sound(const std::string& group, const std::string& name) {
        return bank.getGroup(group)->entries[name].sound;
    }
    float Gain(KCSound* sound) {
        // No source can have a gain of -1, so a query that fails cannot pass for a real volume.
        float gain = -1.0f;
        alGetSourcef(sound->GetSource(), AL_GAIN, &gain);
        return gain;
    }

    // Members are destroyed in reverse order: the bank goes first, then the repository, and the
    // device last.
    KCSoundDevice device;
    KCResourceRepository repository;
    KCSoundBank bank;
};

// No file is made for "missing", which gives the load test an entry that fails beside two that
// work. The digits in the track names fix their order, as entries are kept by name.
const char* kBankXml =
    "<sound>"
    "<group name=\"sounds\">"
    "  <sound name=\"click\" path=\"data/share/sound click.ogg\" streamed=\"true\"/>"
    "  <sound name=\"swoosh\" path=\"data/share/sound swoosh.ogg\" streamed=\"false\"/>"
    "  <sound name=\"missing\" path=\"data/share/sound missing.ogg\" streamed=\"true\"/>"
    "</group>"
    "<group name=\"music\">"
    "  <sound name=\"1_first\" path=\"data/share/sound first.ogg\"/>"
    "  <sound name=\"2_second\" path=\"data/share/sound second.ogg\"/>"
    "</group>"
    "</sound>";

// Only the two music tracks take their length from the caller, so the playlist test can make them
// short. The chain stops at the first file that cannot be made.
bool MakeBankTones(long trackFrames) {
    return BankOnNullDevice::Tone("click.ogg", Tone{2, 8000}) && BankOnNullDevice::Tone("swoosh.ogg", Tone{1, 60000}) &&
           BankOnNullDevice::Tone("first.ogg", Tone{2, trackFrames, 44100, 440.0}) &&
           BankOnNullDevice::Tone("second.ogg", Tone{2, trackFrames, 44100, 880.0});
}

TEST(SoundBank, LoadsAndReleasesGroupsThroughTheRepository) {
    KSM_RUN_IN(Mode::Null);
    ASSERT_TRUE(MakeBankTones(20000));
    BankOnNullDevice fixture(kBankXml);
    fixture.bank.loadGroup("sounds");
    KCSound* click = fixture.Sound("sounds", "click");
    KCSound* swoosh = fixture.Sound("sounds", "swoosh");
    ASSERT_NE(click, nullptr);
    ASSERT_NE(swoosh, nullptr);
    EXPECT_TRUE(click->IsWhole());  // "streamed" true is the whole sound
    EXPECT_FALSE(swoosh->IsWhole());
    EXPECT_EQ(fixture.Sound("sounds", "missing"), nullptr);
    EXPECT_EQ(fixture.Sound("music", "1_first"), nullptr);
    // Click and swoosh: the missing file adds no sound, and the music group has not been loaded.
    EXPECT_EQ(fixture.device.GetSoundCount(), 2u);

    fixture.bank.loadGroup("sounds");  // entries with a sound keep it
    EXPECT_EQ(fixture.Sound("sounds", "click"), click);
    EXPECT_EQ(fixture.bank.play("sounds", "missing"), -1);

    fixture.bank.unloadGroup("sounds");
    // The entries drop their sounds at once, while the collection further down is what frees them.
    // The local pointers must not be used after that.
    EXPECT_EQ(fixture.Sound("sounds", "click"), nullptr);
    EXPECT_EQ(fixture.Sound("sounds", "swoosh"), nullptr);
    EXPECT_EQ(fixture.bank.play("sounds", "click"), -1);
    // The second loadGroup took no reference, so the one unload frees them.
    fixture.repository.CollectGarbage();
    EXPECT_EQ(fixture.device.GetSoundCount(), 0u);
}

// The group's volume is given to a source when play starts it, and setGroupVolume passes a change
// on to sources that exist already. That is why the gain is checked both after play and after a
// bare volume change.
TEST(SoundBank, PlaysAtTheGroupsVolume) {
    KSM_RUN_IN(Mode::Null);
    ASSERT_TRUE(MakeBankTones(20000));
    BankOnNullDevice fixture(kBankXml);
    fixture.bank.loadGroup("sounds");
    fixture.bank.loadGroup("music");
    KCSound* swoosh = fixture.Sound("sounds", "swoosh");

    EXPECT_EQ(fixture.bank.setGroupVolume("sounds", 0.4f), 1);
    EXPECT_FLOAT_EQ(fixture.bank.getGroup("sounds")->volume, 0.4f);
    EXPECT_EQ(fixture.bank.play("sounds", "swoosh"), 1);
    EXPECT_TRUE(swoosh->IsPlaying());
    EXPECT_FLOAT_EQ(fixture.Gain(swoosh), 0.4f);

    // A new volume reaches a sound that is already playing.
    EXPECT_EQ(fixture.bank.setGroupVolume("sounds", 0.7f), 1);
    EXPECT_FLOAT_EQ(fixture.Gain(swoosh), 0.7f);
    EXPECT_EQ(fixture.bank.setGroupVolume("music", 0.2f), 1);  // no source there: nothing to set
    EXPECT_FLOAT_EQ(fixture.Gain(swoosh), 0.7f);

    // Playing it again starts it over.
    EXPECT_EQ(fixture.bank.play("sounds", "swoosh"), 1);
    EXPECT_TRUE(swoosh->IsPlaying());
    EXPECT_FLOAT_EQ(fixture.Gain(swoosh), 0.7f);
    // Starting over does not leave a second source behind.
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 1);

    // At volume 0 nothing plays, and the answer is still 1.
    EXPECT_EQ(fixture.bank.setGroupVolume("sounds", 0.0f), 1);
    swoosh->Stop();
    // Reset after Stop, so that the counter covers the two play calls alone. A count of 0 shows
    // that they never started a source, rather than starting one at gain 0.
    soundtest::ResetAlCalls();
    EXPECT_EQ(fixture.bank.play("sounds", "click"), 1);
    EXPECT_EQ(fixture.bank.play("sounds", "swoosh"), 1);
    EXPECT_FALSE(fixture.Sound("sounds", "click")->IsPlaying());
    EXPECT_FALSE(swoosh->IsPlaying());
    EXPECT_EQ(soundtest::AlCallCount("alSourcePlay"), 0);
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
}

// The playlist looks at its current track once per interval, moves on only
// once the track has ended, and after the last track starts the first again.
TEST(SoundBank, ThePlaylistMovesOnWhenATrackEndsAndWraps) {
    KSM_RUN_IN(Mode::Null);
    ASSERT_TRUE(MakeBankTones(8820));  // 0.2 seconds each
    BankOnNullDevice fixture(kBankXml);
    fixture.bank.loadGroup("music");
    KCSoundGroup* music = fixture.bank.getGroup("music");
    // The group's current pointer refers to these same entry objects, so positions in the playlist
    // can be compared by address.
    KCSoundEntry* first = &music->entries["1_first"];
    KCSoundEntry* second = &music->entries["2_second"];

    EXPECT_EQ(fixture.bank.playPlaylist("music", 0.125f), 1);
    EXPECT_TRUE(fixture.bank.isPlaylistRunning());
    EXPECT_TRUE(music->playlistOn);
    EXPECT_EQ(music->current, first);
    EXPECT_TRUE(first->sound->IsPlaying());

    // Frames of 1/32 s: the track is looked at every fourth frame.
    gFrameTime = 0.03125f;
    std::vector<KCSoundEntry*> order = {first};
    int frame = 0;
    ASSERT_TRUE(soundtest::WaitFor([&] {
        fixture.device.Update();
        KCSoundEntry* before = music->current;
        // Taken before update, which may replace the current track and start the next one.
        const bool wasPlaying = before->sound->IsPlaying();
        fixture.bank.update();
        ++frame;
        if (music->current != before) {
            EXPECT_FALSE(wasPlaying) << "moved on while the track was playing";
            EXPECT_EQ(frame % 4, 0) << "moved on between two looks";
            EXPECT_TRUE(music->current->sound->IsPlaying());
            order.push_back(music->current);
        }
        // Four entries mean three moves: on to the second track, back around to the first, and on
        // again.
        return order.size() == 4;
    }));
    EXPECT_EQ(order, (std::vector<KCSoundEntry*>{first, second, first, second}));
}

// The answer is 1 because the group exists, even though it has no track to start. Five frames of
// 0.3 s make 1.5 s, well past the interval of 0.5 s, so update gets to its look at the current
// track while there is none.
TEST(SoundBank, APlaylistOfAnEmptyGroupStaysQuiet) {
    KSM_RUN_IN(Mode::Null);
    ASSERT_TRUE(MakeBankTones(8000));
    BankOnNullDevice fixture("<sound><group name=\"music\"/></sound>");
    EXPECT_EQ(fixture.bank.playPlaylist("music", 0.5f), 1);
    EXPECT_EQ(fixture.bank.getGroup("music")->current, nullptr);
    gFrameTime = 0.3f;
    for (int i = 0; i < 5; ++i) fixture.bank.update();
    EXPECT_EQ(KCSound::GetLiveSourceCount(), 0);
}

}  // namespace
}  // namespace KSM
