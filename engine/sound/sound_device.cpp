#include "sound_device.h"

#include <algorithm>
#include <mutex>

#include "engine/app/core/thread.h"
#include "sound.h"

namespace KSM {

KCSoundDevice* gSoundDevice = nullptr;

namespace {
using SoundLock = std::lock_guard<KCMutex>;
}

KCSoundDevice::KCSoundDevice() = default;

KCSoundDevice::~KCSoundDevice() { Close(); }

int32_t KCSoundDevice::Open() {
    if (m_device != nullptr) return 1;
    // Registered with or without an output: a silent game still makes and
    // decodes its sounds.
    SetSoundFactory(this);
    m_registered = true;

    m_device = alcOpenDevice(nullptr);
    if (m_device == nullptr) return -1;
    m_context = alcCreateContext(m_device, nullptr);
    // One context for the whole process (not per thread): the sound thread
    // plays on the context the main thread made.
    if (m_context == nullptr || alcMakeContextCurrent(m_context) != ALC_TRUE) {
        if (m_context != nullptr) alcDestroyContext(m_context);
        m_context = nullptr;
        alcCloseDevice(m_device);
        m_device = nullptr;
        return -1;
    }
    SetSoundContext(m_context);

    const float position[3] = {1.0f, 1.0f, 1.0f};
    const float velocity[3] = {0.0f, 0.0f, 0.0f};
    const float orientation[6] = {1.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f};  // "at", then "up"
    std::copy(position, position + 3, m_listenerPosition);
    std::copy(velocity, velocity + 3, m_listenerVelocity);
    std::copy(orientation, orientation + 6, m_listenerOrientation);
    alListenerfv(AL_POSITION, m_listenerPosition);
    alListenerfv(AL_VELOCITY, m_listenerVelocity);
    alListenerfv(AL_ORIENTATION, m_listenerOrientation);
    m_lastError = alGetError();
    return 1;
}

void KCSoundDevice::Close() {
    if (m_registered) {
        if (GetSoundFactory() == this) SetSoundFactory(nullptr);
        m_registered = false;
    }
    {
        // The repository forgets the sounds it still holds once the factory
        // is gone; they are freed here, while their context still exists.
        SoundLock lock(gSoundLock);
        for (KCSound* sound : m_sounds) delete sound;
        m_sounds.clear();
    }
    if (m_context != nullptr) {
        SetSoundContext(nullptr);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if (m_device != nullptr) {
        alcCloseDevice(m_device);
        m_device = nullptr;
    }
}

KCSound* KCSoundDevice::CreateSound(const unsigned char* bytes, uint32_t size, int32_t bufferCount,
                                    bool whole) {
    auto* sound = new KCSound;
    if (sound->Open(bytes, size, bufferCount, whole) != 1) {
        delete sound;
        return nullptr;
    }
    SoundLock lock(gSoundLock);
    m_sounds.push_back(sound);
    return sound;
}

int32_t KCSoundDevice::RemoveSound(KCSound* sound) {
    SoundLock lock(gSoundLock);
    auto it = std::find(m_sounds.begin(), m_sounds.end(), sound);
    if (it == m_sounds.end()) return -1;
    delete sound;
    m_sounds.erase(it);
    return 1;
}

void KCSoundDevice::Update() {
    if (m_device == nullptr) return;
    SoundLock lock(gSoundLock);
    for (KCSound* sound : m_sounds) sound->Update();
}

size_t KCSoundDevice::GetSoundCount() const {
    SoundLock lock(gSoundLock);
    return m_sounds.size();
}

}  // namespace KSM
