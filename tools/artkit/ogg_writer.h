// artkit: writes Ogg Vorbis files from synthesised samples.
#pragma once

#include <functional>
#include <string>

namespace art {

struct OggFormat {
    int channels = 2;
    long rate = 44100;
    float quality = 0.4f;  // libvorbis VBR quality, -0.1 .. 1
};

// The sample of one channel at one frame, -1 .. 1.
using SampleSource = std::function<float(int channel, long frame)>;

// Encodes exactly `frames` frames (the decoder reports that length) with a
// fixed stream serial, so the same samples give the same file. Prints the
// reason and returns false when the file cannot be written or the encoder
// refuses the format.
bool WriteOggVorbis(const std::string& path, const OggFormat& format, long frames, const SampleSource& source,
                    const char* encoderName);

}  // namespace art
