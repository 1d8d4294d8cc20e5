#pragma once
// One Ogg Vorbis sound played through one OpenAL source. The compressed file
// stays in memory (its bytes belong to the resource repository) and is
// decoded on demand: a whole sound into one buffer when it is opened, a
// streamed sound into two 48000-byte buffers that the sound thread refills as
// the source gives them back.
//
// Every operation that touches OpenAL or the decoder takes gSoundLock; the
// lock is recursive, so one operation may call another.

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

struct OggVorbis_File;

namespace KSM {

class KCSound {
public:
    // Sources alive at once; a request beyond it gets none.
    static constexpr int32_t MAX_SOURCES = 16;
    // Bytes decoded per refill of a streamed sound.
    static constexpr int32_t STREAM_CHUNK = 48000;

    KCSound();
    // Clears the decoder and frees the PCM buffer; a sound that still holds a
    // source is stopped first; a whole sound deletes its buffers.
    ~KCSound();
    KCSound(const KCSound&) = delete;
    KCSound& operator=(const KCSound&) = delete;

    // Opens the decoder on the Ogg bytes (kept, not copied; they must stay
    // valid until the sound is destroyed). A whole sound is decoded at once.
    // 1, or -112 when the bytes are not Ogg Vorbis the decoder can open.
    int32_t Open(const void* bytes, uint32_t size, int32_t bufferCount, bool whole);

    // Starts the sound from its current position. False when it was started
    // (or could not be: no device, no free source), true when it was
    // already playing.
    bool Play();
    // Back to the start: rewinds the decoder, releases the source (and a
    // streamed sound's buffers). Nothing without a source.
    void Stop();
    // Stop, then Play.
    void Restart();
    // Holds a source, was started and the source reports playing. A streamed
    // sound whose decoder has reached the end keeps playing until its source
    // has played the last queued buffer.
    bool IsPlaying();
    // One round of the sound thread: refills one buffer of a streamed sound,
    // and stops (rewinds and releases) a sound that has ended.
    void Update();
    // Decodes up to one chunk into the PCM buffer and, with a device, hands
    // it to the OpenAL buffer. Bytes decoded (0 at the end of the stream) or
    // the decoder's negative error.
    long Decode(ALuint buffer);
    // Gain of the source, when the sound holds one.
    void SetGain(float gain);

    // Read-only state.
    bool HasSource() const;  // under the lock: the sound thread may release it
    bool IsWhole() const { return m_whole; }
    int32_t GetChunkSize() const { return m_chunkSize; }
    int32_t GetSampleRate() const { return m_sampleRate; }
    int32_t GetChannels() const { return m_channels; }
    ALenum GetFormat() const { return m_format; }
    ALuint GetSource() const { return m_source; }
    ALuint GetBuffer(int index) const { return m_buffers[index & 1]; }
    ALCcontext* GetContext() const { return m_context; }
    // The decoded bytes of the last Decode.
    const std::vector<unsigned char>& GetPcm() const { return m_pcm; }
    long GetLastDecoded() const { return m_lastDecoded; }
    // Sources alive in the whole process.
    static int32_t GetLiveSourceCount();

    // The device forgets its context: the sound releases its OpenAL objects
    // and plays no more (its decoder stays usable).
    void DetachFromDevice();

private:
    struct MemoryFile {
        const unsigned char* data = nullptr;
        uint32_t size = 0;
        uint32_t position = 0;
    };

    static size_t ReadCallback(void* target, size_t size, size_t count, void* file);
    static int SeekCallback(void* file, int64_t offset, int origin);
    static int CloseCallback(void* file);
    static long TellCallback(void* file);

    void Rewind();
    void ReleaseSource();
    void UpdateStreamed();
    void UpdateWhole();
    bool QueueOrKeep(ALuint buffer);

    int32_t m_chunkSize = 0;
    OggVorbis_File* m_decoder = nullptr;
    std::vector<unsigned char> m_pcm;
    // Seconds a streamed sound has played, as the sound thread measures them
    // on a steady clock (it does not tick at the frame rate, and the frame
    // time belongs to the main thread), and when that was last measured.
    float m_elapsed = 0.0f;
    std::chrono::steady_clock::time_point m_elapsedSince;
    MemoryFile m_file;
    ALenum m_format = 0;
    ALuint m_source = 0;
    ALuint m_buffers[2] = {0, 0};
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
    int32_t m_bufferCount = 0;
    bool m_whole = false;
    bool m_playing = false;
    ALCcontext* m_context = nullptr;

    // Streaming state: the decoder has reached the end (nothing more is
    // queued; the source drains what it holds), and buffers taken back from
    // the source that still wait for data.
    bool m_streamEnded = false;
    ALuint m_spare[2] = {0, 0};
    int m_spareCount = 0;
    long m_lastDecoded = 0;
};

// The OpenAL context that the open sound device made current for the whole
// process; null while there is no device. Sounds remember it when they open.
ALCcontext* GetSoundContext();
void SetSoundContext(ALCcontext* context);

}  // namespace KSM
