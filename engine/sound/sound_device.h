#pragma once
// The sound device: the default OpenAL output, one context current for the
// whole process, the listener, and the list of live sounds that the sound
// thread updates every 10 milliseconds. It is also the repository's sound
// factory. Without an output device the game goes on silent: sounds are still
// made and decoded, but nothing reaches OpenAL.

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <list>

#include "engine/files/resource_factories.h"

namespace KSM {

class KCSound;

class KCSoundDevice : public KISoundFactory {
public:
    KCSoundDevice();
    // Closes the device when it is still open.
    ~KCSoundDevice() override;
    KCSoundDevice(const KCSoundDevice&) = delete;
    KCSoundDevice& operator=(const KCSoundDevice&) = delete;

    // Opens the default output, makes one context current, places the
    // listener and registers the device as the repository's sound factory
    // (also without an output, so sounds are still made). 1, or -1 when
    // there is no output device.
    int32_t Open();
    // Unregisters the factory, destroys the sounds still listed, releases and
    // destroys the context and closes the device.
    void Close();

    // A new sound opened on the bytes (kept, not copied), added to the list;
    // null when the bytes cannot be opened.
    KCSound* CreateSound(const unsigned char* bytes, uint32_t size, int32_t bufferCount,
                         bool whole) override;
    // Destroys a listed sound and removes it: 1; -1 when it is not listed.
    int32_t RemoveSound(KCSound* sound);
    void ReleaseSound(KCSound* sound) override { RemoveSound(sound); }

    // One round of the sound thread: KCSound::Update for every sound in list
    // order, under gSoundLock. Nothing without an output device.
    void Update();

    bool HasDevice() const { return m_device != nullptr; }
    ALCdevice* GetDevice() const { return m_device; }
    ALCcontext* GetContext() const { return m_context; }
    int32_t GetLastError() const { return m_lastError; }
    size_t GetSoundCount() const;
    const float* GetListenerPosition() const { return m_listenerPosition; }
    const float* GetListenerVelocity() const { return m_listenerVelocity; }
    const float* GetListenerOrientation() const { return m_listenerOrientation; }

private:
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    float m_listenerPosition[3] = {0, 0, 0};
    float m_listenerVelocity[3] = {0, 0, 0};
    float m_listenerOrientation[6] = {0, 0, 0, 0, 0, 0};
    int32_t m_lastError = 0;
    std::list<KCSound*> m_sounds;
    bool m_registered = false;
};

// The engine's sound device, made by KCApplication::init.
extern KCSoundDevice* gSoundDevice;

}  // namespace KSM
