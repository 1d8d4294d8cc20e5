// ogg_tone: writes a sine tone (or silence) as an Ogg Vorbis file.
//
//   ogg_tone <out.ogg> [--frames N | --seconds S] [--rate HZ] [--channels 1|2]
//            [--freq HZ] [--amplitude A] [--quality Q]
//
// The stream ends exactly after N frames (samples per channel), so a decoder
// reports that length. Amplitude 0 gives digital silence.

#include "ogg_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns the command line into an Options, then hands the writer a callback that computes each
// sample from its frame number, so no audio buffer is built here. The exit code is 0 on success, 1
// when writing fails and 2 for bad arguments.
struct Options {
    std::string out;
    // Negative means no count was given, so the length comes from seconds.
    long frames = -1;
    double seconds = 1.0;
    long rate = 44100;
    int channels = 2;
    double freq = 440.0;
    double amplitude = 0.5;
    float quality = 0.4f;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: ogg_tone <out.ogg> [--frames N | --seconds S] [--rate HZ] [--channels 1|2]\n"
                 "                [--freq HZ] [--amplitude A] [--quality Q]\n");
    return 2;
}

bool ParseArgs(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An argument without leading dashes is the output path, and a second one is an error.
        // Every option consumes the argument after it, even one that starts with dashes.
        if (arg.rfind("--", 0) != 0) {
            if (!options.out.empty()) return false;
            options.out = arg;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--frames") options.frames = std::strtol(value, nullptr, 10);
        else if (arg == "--seconds") options.seconds = std::strtod(value, nullptr);
        else if (arg == "--rate") options.rate = std::strtol(value, nullptr, 10);
        else if (arg == "--channels") options.channels = std::atoi(value);
        else if (arg == "--freq") options.freq = std::strtod(value, nullptr);
        else if (arg == "--amplitude") options.amplitude = std::strtod(value, nullptr);
        else if (arg == "--quality") options.quality = static_cast<float>(std::strtod(value, nullptr));
        else return false;
    }
    // Worked out after the loop so that --rate counts wherever it stands: 2 seconds at 48000 Hz
    // give 96000 frames. A count from --frames wins over --seconds, and negative seconds stay
    // negative and are rejected below.
    if (options.frames < 0) options.frames = std::lround(options.seconds * static_cast<double>(options.rate));
    return !options.out.empty() && options.frames >= 0 && options.rate > 0 &&
           (options.channels == 1 || options.channels == 2);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArgs(argc, argv, options)) return Usage();

    art::OggFormat format;
    format.channels = options.channels;
    format.rate = options.rate;
    format.quality = options.quality;
    // Phase advance per frame in radians: 440 Hz at 44100 Hz gives about 0.0627, or some 100
    // frames a cycle.
    const double step = 2.0 * M_PI * options.freq / static_cast<double>(options.rate);
    // The channel argument is ignored, so both stereo channels carry the same signal. Taking the
    // phase from the frame number in double avoids the drift of a running sum.
    const auto tone = [&](int, long frame) {
        return static_cast<float>(options.amplitude * std::sin(step * static_cast<double>(frame)));
    };
    return art::WriteOggVorbis(options.out, format, options.frames, tone, "ogg_tone") ? 0 : 1;
}
