// The sample sound bank: the names the game plays, Ogg Vorbis files behind
// them, soft starts and ends, and a music loop that joins without a jump.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/sound/sound_bank.h"
#include "sample_data_fixture.h"

using namespace KSM;

namespace {

// Compared for equality with the names in the bank, so adding or removing an effect in the sound
// XML means changing this set too.
const std::set<std::string> kEffects = {"card_match",  "card_fly", "card_select", "joker_click",
                                        "joker_use",   "reshuffle_use", "multiplier", "btnclick",
                                        "strike",      "spare",    "bonus"};

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> mono;  // channels averaged
    std::vector<std::vector<float>> channel;
};

// Reads the whole file in blocks of up to 4096 samples per channel. On false, out may already hold
// part of the sound, so callers assert the result before using it.
bool Decode(const std::string& path, Decoded& out) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    out.channel.assign(size_t(out.channels), {});
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        // A negative count is an error or a gap, not the end, so a damaged file fails instead of
        // passing as a shorter sound. ov_clear also closes the file, so both ways out after a
        // successful open need it.
        if (n < 0) {
            ov_clear(&file);
            return false;
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < out.channels; ++c) {
                out.channel[size_t(c)].push_back(pcm[c][i]);
                sum += pcm[c][i];
            }
            out.mono.push_back(sum / float(out.channels));
        }
    }
    ov_clear(&file);
    return true;
}

// Largest magnitude from `from` up to but not including `to`; an empty range gives 0.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

class SampleSounds : public sample_data::RepositoryFixture {
protected:
    void SetUp() override {
        RepositoryFixture::SetUp();
        // Both folders are mounted before the lookup, whose key is folder, space, file name. The
        // handle goes back only after the bank has read the node, which belongs to the document.
        Mount("data/share/main/other");
        Mount("data/share/sound");
        pugi::xml_document* doc = repository->GetXml("data/share/main/other sound.xml");
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(bank.load(doc->child("sound")), 1);
        repository->ReleaseHandle(doc);
    }
    KCSoundBank bank;
};

TEST_F(SampleSounds, TheBankNamesTheMusicAndEveryEffectTheGamePlays) {
    ASSERT_EQ(bank.getGroups().size(), 2u);
    KCSoundGroup* music = bank.getGroup("music");
    KCSoundGroup* sounds = bank.getGroup("sounds");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(music->entries.size(), 1u);
    EXPECT_FALSE(music->entries.begin()->second.streamed) << "the music streams through two buffers";
    std::set<std::string> names;
    for (const auto& [name, entry] : sounds->entries) {
        names.insert(name);
        EXPECT_TRUE(entry.streamed) << name << " is decoded whole";
    }
    EXPECT_EQ(names, kEffects);
    for (const KCSoundGroup* group : {music, sounds})
        for (const auto& [name, entry] : group->entries) EXPECT_NE(repository->Find(entry.path), nullptr) << entry.path;
}

// Short, starting softly and ending in silence: no click at either end.
TEST_F(SampleSounds, EffectsAreShortAndFadeInAndOut) {
    for (const auto& [name, entry] : bank.getGroup("sounds")->entries) {
        SCOPED_TRACE(name);
        Decoded d;
        ASSERT_TRUE(Decode(FileOf(entry.path), d));
        // Samples per millisecond, rounded down: 44100 / 1000 gives 44, so the last two
        // milliseconds are 88 samples.
        const size_t ms = size_t(d.rate / 1000);
        EXPECT_LE(d.mono.size(), size_t(d.rate) * 2) << "at most two seconds";
        const float peak = Peak(d.mono, 0, d.mono.size());
        EXPECT_GT(peak, 0.2f) << "audible";
        EXPECT_LT(peak, 0.95f) << "headroom";
        // The start is measured against the effect's own peak, the end against a fixed level: with
        // a peak of 0.5 the first millisecond must stay below 0.175.
        EXPECT_LT(Peak(d.mono, 0, ms), peak * 0.35f) << "the first millisecond";
        EXPECT_LT(Peak(d.mono, d.mono.size() - 2 * ms, d.mono.size()), 0.02f) << "the last two milliseconds";
    }
}

TEST_F(SampleSounds, TheMusicLoopJoinsItsEndToItsStart) {
    const KCSoundEntry& loop = bank.getGroup("music")->entries.begin()->second;
    Decoded d;
    ASSERT_TRUE(Decode(FileOf(loop.path), d));
    ASSERT_EQ(d.channels, 2);
    const double seconds = double(d.mono.size()) / double(d.rate);
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
    for (const std::vector<float>& s : d.channel) {
        // The step across the join is no larger than steps inside the loop,
        // and the loop does not fade out at its end or in at its start.
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
        // nth_element puts the 99th percentile in place without a full sort. With 1000 steps the
        // index is 990, so a few sharp attacks above it cannot loosen the limit for the join.
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        const float p99 = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::fabs(s.front() - s.back()), p99);
        const size_t tenth = size_t(d.rate / 10);
        const float end = Peak(s, s.size() - tenth, s.size()), start = Peak(s, 0, tenth);
        EXPECT_GT(end, 0.05f);
        EXPECT_GT(start, 0.05f);
        // Larger over smaller, so either side may be the louder: 0.3 against 0.2 gives 1.5 and
        // passes, 0.3 against 0.1 gives 3 and fails.
        EXPECT_LT(std::max(start, end) / std::min(start, end), 2.0f) << "the same level on both sides";
    }
}

}  // namespace
