/*
 * Encodes samples pulled from a callback into an Ogg Vorbis file with libvorbis and libogg. Header
 * packets go out first; then chunks of samples become analysis blocks, blocks become packets, and
 * the stream gathers packets into pages that WritePage appends to the file. The ok flag runs
 * through every loop, so a failed write stops the work but still reaches the shared cleanup.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace art {

namespace {

bool WritePage(std::FILE* file, const ogg_page& page) {
    return std::fwrite(page.header, 1, size_t(page.header_len), file) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, size_t(page.body_len), file) == size_t(page.body_len);
}

}  // namespace

bool WriteOggVorbis(const std::string& path, const OggFormat& format, long frames, const SampleSource& source,
                    const char* encoderName) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, format.channels, format.rate, format.quality) != 0) {
        std::fprintf(stderr, "%s: the encoder refuses these settings\n", encoderName);
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", encoderName);

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);

    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4b534d);  // fixed serial: the same samples give the same file

    bool ok = true;
    {
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        // Flushing forces out pages that are not yet full, so audio starts on a fresh page as the
        // Vorbis mapping for Ogg requires.
        ogg_page page;
        while (ok && ogg_stream_flush(&stream, &page) != 0) ok = WritePage(file, page);
    }

    const long chunk = 1024;
    long written = 0;
    bool ended = false;
    while (ok && !ended) {
        // 2500 frames go in as 1024, 1024 and 452; the next count is 0 and signals the end.
        long count = frames - written;
        if (count > chunk) count = chunk;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < format.channels; ++c) buffer[c][i] = source(c, written + i);
            vorbis_analysis_wrote(&dsp, int(count));
            written += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        // The encoder buffers input, so a chunk may yield no block or several; all that are ready
        // must be drained before more samples go in.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ok && ogg_stream_pageout(&stream, &page) != 0) {
                    ok = WritePage(file, page);
                    // Only the page carrying the end-of-stream mark ends the outer loop, after the
                    // encoder has flushed its tail.
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }

    // Torn down in reverse order of setup, because the block refers to dsp and dsp to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Buffered data may reach the disk only now, so a failure here counts as a failed write.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "%s: cannot write %s\n", encoderName, path.c_str());
    return ok;
}

}  // namespace art
