// ogg_tone: writes a sine tone (or silence) as an Ogg Vorbis file.
//
//   ogg_tone <out.ogg> [--frames N | --seconds S] [--rate HZ] [--channels 1|2]
//            [--freq HZ] [--amplitude A] [--quality Q]
//
// The stream ends exactly after N frames (samples per channel), so a decoder
// reports that length. Amplitude 0 gives digital silence.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string out;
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
    if (options.frames < 0) options.frames = std::lround(options.seconds * static_cast<double>(options.rate));
    return !options.out.empty() && options.frames >= 0 && options.rate > 0 &&
           (options.channels == 1 || options.channels == 2);
}

bool WritePage(std::FILE* file, const ogg_page& page) {
    return std::fwrite(page.header, 1, page.header_len, file) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, page.body_len, file) == static_cast<size_t>(page.body_len);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArgs(argc, argv, options)) return Usage();

    std::FILE* file = std::fopen(options.out.c_str(), "wb");
    if (file == nullptr) {
        std::perror(options.out.c_str());
        return 1;
    }

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, options.channels, options.rate, options.quality) != 0) {
        std::fprintf(stderr, "ogg_tone: the encoder refuses these settings\n");
        std::fclose(file);
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "ogg_tone");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);

    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4b534d);  // fixed serial: the same options give the same file

    bool ok = true;
    {
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        ogg_page page;
        while (ok && ogg_stream_flush(&stream, &page) != 0) ok = WritePage(file, page);
    }

    const double step = 2.0 * M_PI * options.freq / static_cast<double>(options.rate);
    const long chunk = 1024;
    long written = 0;
    bool ended = false;
    while (ok && !ended) {
        long count = options.frames - written;
        if (count > chunk) count = chunk;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                float sample = static_cast<float>(options.amplitude * std::sin(step * static_cast<double>(written + i)));
                for (int c = 0; c < options.channels; ++c) buffer[c][i] = sample;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            written += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ok && ogg_stream_pageout(&stream, &page) != 0) {
                    ok = WritePage(file, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "ogg_tone: cannot write %s\n", options.out.c_str());
        return 1;
    }
    return 0;
}
