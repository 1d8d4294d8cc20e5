// make_sounds: synthesises the game's sounds and its music loop.
//
//   make_sounds <Resources folder>
//
// Writes the effects (mono Ogg Vorbis) and the music loop (stereo) into
// data/share/sound, and the sound bank description
// data/share/main/other/sound.xml with the groups "music" and "sounds".
// Every voice starts softly and dies away, so nothing clicks. The loop is
// drawn into a ring of exactly its length, tails and echoes wrapping round to
// its start, so its end runs into its start without a seam.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ogg_writer.h"
#include "tool.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
const char* const kSoundFolder = "data/share/sound";

using Track = std::vector<float>;

long Frames(double seconds) { return std::lround(seconds * kRate); }

// Note number to frequency (69 = A 440).
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A soft start (raised cosine over attack seconds), an exponential decay with
// the given half-life, and a last fade that reaches silence at `length`.
double Envelope(double t, double attack, double halfLife, double length) {
    if (t < 0.0 || t >= length) return 0.0;
    const double rise = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    const double decay = std::pow(0.5, std::max(0.0, t - attack) / halfLife);
    const double fadeLength = std::min(0.05, length * 0.3);
    const double fade = t > length - fadeLength ? 0.5 + 0.5 * std::cos(kPi * (t - (length - fadeLength)) / fadeLength) : 1.0;
    return rise * decay * fade;
}

// The same noise on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 24) * 2.0 - 1.0;
    }

private:
    uint32_t state_;
};

// A state-variable band-pass (Chamberlin), for shaped noise.
class BandPass {
public:
    double Run(double in, double centre, double q) {
        const double f = 2.0 * std::sin(kPi * std::min(centre, kRate / 6.0) / kRate);
        const double high = in - low_ - band_ / q;
        band_ += f * high;
        low_ += f * band_;
        return band_;
    }

private:
    double low_ = 0.0, band_ = 0.0;
};

// ---- voices ---------------------------------------------------------------

struct Partial {
    double ratio, gain, halfLife;
};

// A struck tone: partials at ratios of the pitch, each dying at its own pace.
void Bell(Track& out, double start, double freq, double gain, double length, const std::vector<Partial>& partials,
          double attack = 0.008) {
    const long first = Frames(start), count = Frames(length);
    for (long i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        double v = 0.0;
        for (const Partial& p : partials)
            v += p.gain * Envelope(t, attack, p.halfLife, length) * std::sin(2.0 * kPi * freq * p.ratio * t);
        const long at = first + i;
        if (at >= 0 && at < long(out.size())) out[size_t(at)] += float(gain * v);
    }
}

const std::vector<Partial> kChime = {{1.0, 1.0, 0.22}, {2.0, 0.35, 0.12}, {3.0, 0.12, 0.07}, {4.2, 0.05, 0.05}};
const std::vector<Partial> kGlass = {{1.0, 1.0, 0.30}, {2.76, 0.25, 0.10}, {5.4, 0.08, 0.05}};
const std::vector<Partial> kSoft = {{1.0, 1.0, 0.05}, {2.0, 0.2, 0.03}};

// Adds `length` seconds of a voice from `start`, shaped by the envelope;
// `voice` gives the raw sample at each time.
template <typename Voice>
void Sound(Track& out, double start, double gain, double length, double attack, double halfLife, Voice voice) {
    const long first = Frames(start), count = Frames(length);
    for (long i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        const double v = voice(t);
        const long at = first + i;
        if (at >= 0 && at < long(out.size())) out[size_t(at)] += float(gain * Envelope(t, attack, halfLife, length) * v);
    }
}

// A tone whose pitch glides from f0 to f1 (exponentially).
void Glide(Track& out, double start, double f0, double f1, double gain, double length, double attack,
           double halfLife, double second = 0.0) {
    double phase = 0.0;
    Sound(out, start, gain, length, attack, halfLife, [&](double t) {
        phase += 2.0 * kPi * f0 * std::pow(f1 / f0, t / length) / kRate;
        return std::sin(phase) + second * std::sin(2.0 * phase);
    });
}

// Band-passed noise whose centre moves from c0 to c1.
void Breath(Track& out, double start, double c0, double c1, double q, double gain, double length, double attack,
            double halfLife, uint32_t seed) {
    Noise noise(seed);
    BandPass filter;
    Sound(out, start, gain, length, attack, halfLife,
          [&](double t) { return filter.Run(noise.Next(), c0 * std::pow(c1 / c0, t / length), q); });
}

// Two gentle low-pass stages: takes the hiss and the edge off noise and taps.
void Soften(Track& track, double cutoff) {
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    for (int stage = 0; stage < 2; ++stage) {
        double y = 0.0;
        for (float& s : track) s = float(y += a * (s - y));
    }
}

// Scales the track so its loudest sample is `peak`.
void Normalise(Track& track, double peak) {
    float loudest = 0.0f;
    for (float s : track) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0.0f) return;
    const float k = float(peak / loudest);
    for (float& s : track) s *= k;
}

// ---- the effects -------------------------------------------------------------

Track CardMatch() {
    Track t(size_t(Frames(0.6)));
    Bell(t, 0.00, Midi(76), 0.8, 0.45, kChime);  // E6
    Bell(t, 0.07, Midi(83), 0.6, 0.50, kChime);  // B6
    Breath(t, 0.0, 3000, 5000, 2.0, 0.08, 0.08, 0.006, 0.02, 11);
    return t;
}

Track CardFly() {
    Track t(size_t(Frames(0.38)));
    Breath(t, 0.0, 700, 2600, 1.6, 1.0, 0.38, 0.12, 0.12, 21);
    Breath(t, 0.0, 1800, 5200, 3.0, 0.35, 0.34, 0.10, 0.10, 22);
    return t;
}

Track CardSelect() {
    Track t(size_t(Frames(0.12)));
    Glide(t, 0.0, 1400, 900, 0.7, 0.09, 0.006, 0.02);
    Breath(t, 0.0, 2500, 1800, 2.5, 0.5, 0.05, 0.005, 0.012, 31);
    return t;
}

Track JokerClick() {
    Track t(size_t(Frames(0.25)));
    Glide(t, 0.0, 520, 860, 0.8, 0.2, 0.008, 0.06, 0.25);
    Bell(t, 0.05, Midi(84), 0.25, 0.18, kSoft);
    return t;
}

Track JokerUse() {
    Track t(size_t(Frames(1.0)));
    const double notes[] = {72, 76, 79, 84, 88};  // C major climbing
    for (int i = 0; i < 5; ++i) Bell(t, 0.06 * i, Midi(notes[i]), 0.55, 0.7, kGlass);
    Breath(t, 0.05, 5000, 9000, 4.0, 0.12, 0.8, 0.2, 0.25, 41);  // shimmer
    return t;
}

Track ReshuffleUse() {
    Track t(size_t(Frames(0.75)));
    // A riffle: taps closer and closer together.
    double at = 0.0, gap = 0.06;
    for (int i = 0; i < 16; ++i) {
        Breath(t, at, 2200 + 90 * i, 1600 + 60 * i, 2.2, 0.9, 0.035, 0.005, 0.008, 51 + uint32_t(i));
        at += gap;
        gap *= 0.88;
    }
    Breath(t, at, 900, 500, 1.2, 0.7, 0.12, 0.008, 0.03, 70);  // the deck lands
    return t;
}

Track Multiplier() {
    Track t(size_t(Frames(0.6)));
    Glide(t, 0.0, 330, 990, 0.6, 0.45, 0.03, 0.25, 0.3);
    Bell(t, 0.32, Midi(86), 0.5, 0.28, kChime);
    return t;
}

Track ButtonClick() {
    Track t(size_t(Frames(0.08)));
    Glide(t, 0.0, 1100, 800, 0.6, 0.06, 0.005, 0.012);
    Glide(t, 0.0, 220, 160, 0.5, 0.07, 0.006, 0.02);
    return t;
}

Track Strike() {
    Track t(size_t(Frames(1.3)));
    Breath(t, 0.0, 1800, 700, 0.8, 0.5, 0.5, 0.008, 0.09, 81);  // pins scatter
    const double chord[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) Bell(t, 0.10 + 0.035 * i, Midi(chord[i]), 0.45, 1.1, kGlass, 0.01);
    Bell(t, 0.45, Midi(88), 0.4, 0.8, kChime);
    return t;
}

Track Spare() {
    Track t(size_t(Frames(0.8)));
    Breath(t, 0.0, 1500, 800, 0.9, 0.3, 0.3, 0.008, 0.06, 91);
    Bell(t, 0.08, Midi(79), 0.6, 0.6, kChime);  // G5
    Bell(t, 0.22, Midi(84), 0.6, 0.55, kChime);  // C6
    return t;
}

Track Bonus() {
    Track t(size_t(Frames(0.6)));
    Bell(t, 0.00, Midi(83), 0.6, 0.25, kGlass);  // B5
    Bell(t, 0.09, Midi(88), 0.7, 0.48, kGlass);  // E6
    return t;
}

// ---- the music loop ----------------------------------------------------------

constexpr double kBeat = 0.75;        // 80 beats a minute
constexpr int kBars = 12, kBeatsPerBar = 4;
constexpr double kLoopSeconds = kBars * kBeatsPerBar * kBeat;  // 36 s

struct Stereo {
    Track left, right;
};

// Adds a voice into the ring, wrapping past the end back to the start.
void AddWrapped(Stereo& ring, double start, const Track& voice, double pan) {
    const long n = long(ring.left.size());
    const long first = Frames(start);
    const float l = float(std::cos((pan + 1.0) * kPi / 4.0)), r = float(std::sin((pan + 1.0) * kPi / 4.0));
    for (long i = 0; i < long(voice.size()); ++i) {
        const long at = ((first + i) % n + n) % n;
        ring.left[size_t(at)] += voice[size_t(i)] * l;
        ring.right[size_t(at)] += voice[size_t(i)] * r;
    }
}

// A warm pad: detuned soft saw-like partials, slow swell and release.
Track PadNote(double freq, double length, double detune) {
    Track v(size_t(Frames(length)));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        const double rise = 0.5 - 0.5 * std::cos(kPi * std::min(1.0, t / 1.6));
        const double fall = t > length - 2.0 ? 0.5 + 0.5 * std::cos(kPi * (t - (length - 2.0)) / 2.0) : 1.0;
        double s = 0.0;
        for (int h = 1; h <= 4; ++h) {
            const double f = freq * h * (1.0 + detune);
            s += std::sin(2.0 * kPi * f * t + h) / (h * h);
        }
        v[i] = float(s * rise * fall);
    }
    return v;
}

// A plucked note: a quick soft attack, a gentle decay.
Track PluckNote(double freq, double length) {
    Track v(size_t(Frames(length)));
    Bell(v, 0.0, freq, 1.0, length, {{1.0, 1.0, 0.45}, {2.0, 0.3, 0.2}, {3.0, 0.1, 0.1}}, 0.006);
    return v;
}

Track BassNote(double freq, double length) {
    Track v(size_t(Frames(length)));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        v[i] = float(Envelope(t, 0.03, 0.9, length) * (std::sin(2.0 * kPi * freq * t) + 0.15 * std::sin(4.0 * kPi * freq * t)));
    }
    return v;
}

// Feedback delays and all-passes run over the ring twice, keeping the second
// pass: the echoes of the loop's end then sound over its start, as they will
// when it plays again.
void Reverb(Stereo& ring, double wet) {
    struct Comb {
        std::vector<float> buffer;
        size_t at = 0;
        float feedback;
        float Run(float in) {
            const float out = buffer[at];
            buffer[at] = in + out * feedback;
            at = (at + 1) % buffer.size();
            return out;
        }
    };
    struct AllPass {
        std::vector<float> buffer;
        size_t at = 0;
        float Run(float in) {
            const float delayed = buffer[at];
            const float out = delayed - 0.5f * in;
            buffer[at] = in + 0.5f * delayed;
            at = (at + 1) % buffer.size();
            return out;
        }
    };
    auto makeChain = [](int spread) {
        std::vector<Comb> combs;
        for (int d : {1557, 1617, 1491, 1422}) combs.push_back({std::vector<float>(size_t(d + spread)), 0, 0.80f});
        std::vector<AllPass> passes;
        for (int d : {225, 556}) passes.push_back({std::vector<float>(size_t(d + spread)), 0});
        return std::make_pair(combs, passes);
    };
    for (Track* channel : {&ring.left, &ring.right}) {
        auto chain = makeChain(channel == &ring.left ? 0 : 23);
        Track out(channel->size());
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < channel->size(); ++i) {
                const float in = (*channel)[i] * 0.25f;
                float s = 0.0f;
                for (Comb& c : chain.first) s += c.Run(in);
                for (AllPass& a : chain.second) s = a.Run(s);
                if (pass == 1) out[i] = s;
            }
        for (size_t i = 0; i < channel->size(); ++i) (*channel)[i] = (*channel)[i] * float(1.0 - wet) + out[i] * float(wet) * 2.0f;
    }
}

Stereo MusicLoop() {
    Stereo ring{Track(size_t(Frames(kLoopSeconds))), Track(size_t(Frames(kLoopSeconds)))};
    // Chords, one a bar: C maj7, A min7, F maj7, G sus, then E min7, A min7,
    // D min7, G, C maj7, F maj7, D min7, G.
    const int roots[kBars] = {48, 45, 41, 43, 40, 45, 38, 43, 48, 41, 38, 43};
    const int shapes[kBars][4] = {{0, 4, 7, 11}, {0, 3, 7, 10}, {0, 4, 7, 11}, {0, 5, 7, 10}, {0, 3, 7, 10}, {0, 3, 7, 10},
                                  {0, 3, 7, 10}, {0, 4, 7, 10}, {0, 4, 7, 11}, {0, 4, 7, 11}, {0, 3, 7, 10}, {0, 4, 7, 10}};
    const double bar = kBeat * kBeatsPerBar;
    for (int b = 0; b < kBars; ++b) {
        const double start = b * bar;
        // The pad holds a little past the bar so chords overlap softly.
        for (int k = 1; k < 4; ++k) {
            const double f = Midi(roots[b] + 12 + shapes[b][k]);
            AddWrapped(ring, start, PadNote(f, bar + 1.5, 0.0), -0.4);
            AddWrapped(ring, start, PadNote(f, bar + 1.5, 0.003), 0.4);
        }
        AddWrapped(ring, start, BassNote(Midi(roots[b]), kBeat * 2), 0.0);
        AddWrapped(ring, start + kBeat * 2, BassNote(Midi(roots[b] + (b % 2 ? 7 : 12)), kBeat * 2), 0.0);
        // An arpeggio of eighths over the chord, its order turning by the bar.
        const int pattern[8] = {0, 1, 2, 3, 2, 1, 3, 2};
        for (int e = 0; e < 8; ++e) {
            if ((b % 4 == 3) && e >= 6) continue;  // breathe at the end of a phrase
            const int step = pattern[(e + b) % 8];
            const double note = roots[b] + 24 + shapes[b][step];
            const double gain = e % 2 == 0 ? 1.0 : 0.7;
            Track pluck = PluckNote(Midi(note), 1.4);
            for (float& s : pluck) s *= float(gain);
            AddWrapped(ring, start + e * kBeat / 2, pluck, e % 2 == 0 ? -0.25 : 0.25);
        }
        // A bell on the first beat of every other bar.
        if (b % 2 == 0) {
            Track bell(size_t(Frames(2.5)));
            Bell(bell, 0.0, Midi(roots[b] + 36 + shapes[b][2]), 1.0, 2.5, kGlass, 0.01);
            AddWrapped(ring, start, bell, 0.1);
        }
    }
    // Balance the voices: pads under everything, plucks on top.
    Reverb(ring, 0.3);
    Normalise(ring.left, 1.0);
    Normalise(ring.right, 1.0);
    // The two channels at the same level, with headroom.
    for (Track* c : {&ring.left, &ring.right})
        for (float& s : *c) s *= 0.5f;
    return ring;
}

// ---- writing -------------------------------------------------------------------

void WriteMono(const std::string& path, Track track, double peak) {
    Soften(track, 6500.0);
    Normalise(track, peak);
    art::OggFormat format;
    format.channels = 1;
    format.rate = kRate;
    format.quality = 0.5f;
    if (!art::WriteOggVorbis(path, format, long(track.size()),
                             [&track](int, long frame) { return track[size_t(frame)]; }, "make_sounds"))
        std::exit(1);
}

void WriteStereo(const std::string& path, const Stereo& ring) {
    art::OggFormat format;
    format.channels = 2;
    format.rate = kRate;
    format.quality = 0.35f;
    if (!art::WriteOggVorbis(path, format, long(ring.left.size()),
                             [&ring](int channel, long frame) {
                                 return channel == 0 ? ring.left[size_t(frame)] : ring.right[size_t(frame)];
                             },
                             "make_sounds"))
        std::exit(1);
}

struct Effect {
    const char* name;
    Track (*make)();
    double peak;  // by ear: frequent sounds quieter, rewards louder
};

const Effect kEffects[] = {
    {"card_match", CardMatch, 0.55},     {"card_fly", CardFly, 0.40},  {"card_select", CardSelect, 0.40},
    {"joker_click", JokerClick, 0.45},   {"joker_use", JokerUse, 0.55}, {"reshuffle_use", ReshuffleUse, 0.50},
    {"multiplier", Multiplier, 0.50},    {"btnclick", ButtonClick, 0.40}, {"strike", Strike, 0.65},
    {"spare", Spare, 0.60},              {"bonus", Bonus, 0.55},
};

const char* const kMusicName = "music_loop";

}  // namespace

int main(int argc, char** argv) {
    const std::string root = art::ResourcesFolder(argc, argv, "make_sounds");
    const std::string dir = root + "/" + kSoundFolder;
    art::MakeFolders(dir);
    art::MakeFolders(root + "/data/share/main/other");

    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sound>\n";
    // The music streams through two buffers; the effects are decoded whole.
    xml << "  <group name=\"music\">\n";
    WriteStereo(dir + "/" + kMusicName + ".ogg", MusicLoop());
    xml << "    <sound name=\"" << kMusicName << "\" path=\"" << kSoundFolder << " " << kMusicName
        << ".ogg\" streamed=\"false\"/>\n";
    xml << "  </group>\n  <group name=\"sounds\">\n";
    for (const Effect& effect : kEffects) {
        WriteMono(dir + "/" + effect.name + ".ogg", effect.make(), effect.peak);
        xml << "    <sound name=\"" << effect.name << "\" path=\"" << kSoundFolder << " " << effect.name
            << ".ogg\" streamed=\"true\"/>\n";
    }
    xml << "  </group>\n</sound>\n";

    art::WriteTextOrDie(root + "/data/share/main/other/sound.xml", xml.str());
    return 0;
}
