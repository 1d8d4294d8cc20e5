#include "sound.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/app/core/status.h"
#include "engine/app/core/thread.h"

namespace KSM {

namespace {

// Sources alive in the process; changed only under gSoundLock.
int32_t sLiveSources = 0;

std::atomic<ALCcontext*> sSoundContext{nullptr};

using SoundLock = std::lock_guard<KCMutex>;

}  // namespace

ALCcontext* GetSoundContext() { return sSoundContext.load(); }
void SetSoundContext(ALCcontext* context) { sSoundContext.store(context); }

int32_t KCSound::GetLiveSourceCount() {
    SoundLock lock(gSoundLock);
    return sLiveSources;
}

KCSound::KCSound() = default;

KCSound::~KCSound() {
    SoundLock lock(gSoundLock);
    DetachFromDevice();
    if (m_decoder != nullptr) {
        ov_clear(m_decoder);
        delete m_decoder;
        m_decoder = nullptr;
    }
}

int32_t KCSound::Open(const void* bytes, uint32_t size, int32_t bufferCount, bool whole) {
    SoundLock lock(gSoundLock);
    if (m_decoder != nullptr) return -1;  // a sound opens once

    m_bufferCount = bufferCount;
    m_whole = whole;
    m_file.data = static_cast<const unsigned char*>(bytes);
    m_file.size = bytes != nullptr ? size : 0;
    m_file.position = 0;

    ov_callbacks callbacks;
    callbacks.read_func = &KCSound::ReadCallback;
    callbacks.seek_func = &KCSound::SeekCallback;
    callbacks.close_func = &KCSound::CloseCallback;
    callbacks.tell_func = &KCSound::TellCallback;

    auto* decoder = new OggVorbis_File;
    std::memset(decoder, 0, sizeof(*decoder));
    if (ov_open_callbacks(&m_file, decoder, nullptr, 0, callbacks) != 0) {
        delete decoder;  // a failed open has already cleared the record
        return -112;
    }

    vorbis_info* info = ov_info(decoder, -1);
    if (info == nullptr || info->channels < 1 || info->rate <= 0 || info->rate > INT32_MAX) {
        ov_clear(decoder);
        delete decoder;
        return -112;
    }
    m_channels = info->channels;
    m_format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_sampleRate = static_cast<int32_t>(info->rate);
    m_playing = false;

    if (whole) {
        // The header's length decides the allocation: refuse one that no
        // 32-bit chunk can hold rather than trusting it.
        ogg_int64_t samples = ov_pcm_total(decoder, -1);
        if (samples < 0 || samples > INT32_MAX / 4) {
            ov_clear(decoder);
            delete decoder;
            return -112;
        }
        m_chunkSize = static_cast<int32_t>(samples * 4);
    } else {
        m_chunkSize = STREAM_CHUNK;
    }
    m_decoder = decoder;
    m_pcm.assign(static_cast<size_t>(m_chunkSize), 0);

    m_context = GetSoundContext();
    if (whole) {
        if (m_context != nullptr) {
            alGetError();
            alGenBuffers(2, m_buffers);
            if (alGetError() != AL_NO_ERROR) {
                m_buffers[0] = m_buffers[1] = 0;
            }
        }
        Decode(m_buffers[0]);
    }
    return 1;
}

bool KCSound::Play() {
    if (m_context == nullptr) return false;
    SoundLock lock(gSoundLock);
    if (m_playing) return true;
    if (sLiveSources >= MAX_SOURCES) return false;

    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) return false;
    m_source = source;
    ++sLiveSources;
    m_playing = true;
    m_elapsed = 0.0f;
    m_elapsedSince = std::chrono::steady_clock::now();
    m_streamEnded = false;
    m_spareCount = 0;

    bool failed = false;
    if (m_whole) {
        alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffers[0]));
        failed = alGetError() != AL_NO_ERROR;
    } else {
        alGenBuffers(2, m_buffers);
        if (alGetError() != AL_NO_ERROR) {
            m_buffers[0] = m_buffers[1] = 0;
            failed = true;
        } else {
            // OpenAL stops a source at once on an empty queue and then refuses
            // the refill, so both buffers get their data before they queue.
            for (ALuint buffer : m_buffers) {
                if (m_streamEnded) {
                    m_spare[m_spareCount++] = buffer;
                } else if (!QueueOrKeep(buffer)) {
                    failed = true;
                    break;
                }
            }
        }
    }
    if (!failed) {
        alSourcePlay(m_source);
        failed = alGetError() != AL_NO_ERROR;
    }
    if (failed) Stop();
    return false;
}

void KCSound::Stop() {
    if (m_context == nullptr) return;
    SoundLock lock(gSoundLock);
    if (m_source == 0) return;
    Rewind();
    ReleaseSource();
}

void KCSound::Restart() {
    SoundLock lock(gSoundLock);
    Stop();
    Play();
}

bool KCSound::IsPlaying() {
    // Under the lock: the sound thread may release the source meanwhile, and
    // a query on a deleted name would leave an error behind for it.
    SoundLock lock(gSoundLock);
    if (m_source == 0 || !m_playing) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetError();
    return state == AL_PLAYING;
}

void KCSound::Update() {
    if (m_context == nullptr) return;
    SoundLock lock(gSoundLock);
    if (m_source == 0 || !m_playing) return;
    if (m_whole) {
        UpdateWhole();
    } else {
        UpdateStreamed();
    }
}

long KCSound::Decode(ALuint buffer) {
    SoundLock lock(gSoundLock);
    if (m_decoder == nullptr) return OV_EINVAL;
    char* target = reinterpret_cast<char*>(m_pcm.data());
    long total = 0;
    while (total < m_chunkSize) {
        int bitstream = 0;
        long got = ov_read(m_decoder, target + total, static_cast<int>(m_chunkSize - total),
                           0 /* little endian */, 2 /* 16-bit */, 1 /* signed */, &bitstream);
        if (got == 0) break;
        if (got < 0) {
            m_lastDecoded = got;
            return got;
        }
        total += got;
    }
    m_lastDecoded = total;
    if (m_context != nullptr && buffer != 0) {
        alBufferData(buffer, m_format, m_pcm.data(), static_cast<ALsizei>(total), m_sampleRate);
        alGetError();
    }
    return total;
}

bool KCSound::HasSource() const {
    SoundLock lock(gSoundLock);
    return m_source != 0;
}

void KCSound::SetGain(float gain) {
    if (m_context == nullptr) return;
    // The sound thread may release the source at the same moment.
    SoundLock lock(gSoundLock);
    if (m_source == 0) return;
    alGetError();
    alSourcef(m_source, AL_GAIN, gain);
    if (alGetError() != AL_NO_ERROR) Stop();
}

void KCSound::DetachFromDevice() {
    SoundLock lock(gSoundLock);
    if (m_context == nullptr) return;
    Stop();
    if (m_buffers[0] != 0 || m_buffers[1] != 0) {
        alDeleteBuffers(2, m_buffers);
        alGetError();
        m_buffers[0] = m_buffers[1] = 0;
    }
    m_context = nullptr;
}

// --- helpers ---------------------------------------------------------------

void KCSound::Rewind() {
    if (m_decoder != nullptr) ov_pcm_seek(m_decoder, 0);
}

// Stops and deletes the source (and a streamed sound's buffers); the sound is
// stopped afterwards whatever OpenAL reports on the way.
void KCSound::ReleaseSource() {
    alSourceStop(m_source);
    alDeleteSources(1, &m_source);
    m_source = 0;
    --sLiveSources;
    if (!m_whole) {
        alDeleteBuffers(2, m_buffers);
        m_buffers[0] = m_buffers[1] = 0;
    }
    alGetError();
    m_playing = false;
    m_streamEnded = false;
    m_spareCount = 0;
}

// Decodes into the buffer and queues it when data came. At the end of the
// stream nothing more is queued. A buffer without data is kept for a later
// round. False on an OpenAL error.
bool KCSound::QueueOrKeep(ALuint buffer) {
    long got = Decode(buffer);
    if (got > 0) {
        alSourceQueueBuffers(m_source, 1, &buffer);
        return alGetError() == AL_NO_ERROR;
    }
    if (got == 0) m_streamEnded = true;
    // A decoder error leaves the buffer out of the queue for now; it is
    // filled again on the next round so the stream does not run on one.
    m_spare[m_spareCount++] = buffer;
    return true;
}

void KCSound::UpdateWhole() {
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetError();
    if (state != AL_PLAYING) Stop();
}

void KCSound::UpdateStreamed() {
    alGetError();
    // Take back every buffer the source has played: one replayed by a
    // restart would sound twice.
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && m_spareCount < 2) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            Stop();
            return;
        }
        m_spare[m_spareCount++] = buffer;
    }

    // One refill per round.
    if (!m_streamEnded && m_spareCount > 0) {
        ALuint buffer = m_spare[0];
        m_spare[0] = m_spare[1];
        m_spare[1] = 0;
        --m_spareCount;
        if (!QueueOrKeep(buffer)) {
            Stop();
            return;
        }
    }

    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (m_streamEnded) {
        // The decoder is done: let the source play out what it holds, then
        // stop and rewind. Never restart it on buffers it has played.
        if (state != AL_PLAYING) {
            ALint queued = 0;
            alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) {
                alSourcePlay(m_source);
            } else {
                Stop();
                return;
            }
        }
    } else if (m_elapsed != 0.0f && state != AL_PLAYING) {
        // The source ran dry before its refill came: resume it.
        alSourcePlay(m_source);
    }
    if (alGetError() != AL_NO_ERROR) {
        Stop();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    m_elapsed += std::chrono::duration<float>(now - m_elapsedSince).count();
    m_elapsedSince = now;
}

// --- the decoder's view of the in-memory file --------------------------------

size_t KCSound::ReadCallback(void* target, size_t size, size_t count, void* file) {
    auto* memory = static_cast<MemoryFile*>(file);
    if (size == 0 || count == 0 || memory->position >= memory->size) return 0;
    size_t left = memory->size - memory->position;
    size_t elements = count;
    if (elements > left / size) elements = left / size;
    size_t bytes = elements * size;
    std::memcpy(target, memory->data + memory->position, bytes);
    memory->position += static_cast<uint32_t>(bytes);
    return elements;
}

int KCSound::SeekCallback(void* file, int64_t offset, int origin) {
    auto* memory = static_cast<MemoryFile*>(file);
    int64_t position;
    switch (origin) {
        case SEEK_SET: position = offset; break;
        case SEEK_CUR: position = static_cast<int64_t>(memory->position) + offset; break;
        case SEEK_END: position = static_cast<int64_t>(memory->size) + offset; break;
        default: return -1;
    }
    // A position outside the file would make the next read run past it.
    if (position < 0 || position > static_cast<int64_t>(memory->size)) return -1;
    memory->position = static_cast<uint32_t>(position);
    return 0;
}

int KCSound::CloseCallback(void*) { return 0; }

long KCSound::TellCallback(void* file) {
    return static_cast<long>(static_cast<MemoryFile*>(file)->position);
}

}  // namespace KSM
