// Counts the engine's calls into OpenAL: the test binary defines the OpenAL
// functions the sound code uses, counts each call and forwards it to the
// library. That is how the tests see that a game without a device makes no
// OpenAL call at all.

#include <AL/al.h>
#include <AL/alc.h>

namespace soundtest {
// The name is the function's own spelling, as the tests use it when they ask for
// AlCallCount("alSourcePlay").
void CountAlCall(const char* name);
// Has to give the library's function and not the forwarder of the same name in this binary, which
// would call itself without end.
void* RealAlFunction(const char* name);

// Left without a body, so a type that is not a function pointer stops the build.
template <typename Function>
struct ResultOf;
// Takes the result type out of the pointer type: void for alGenSources, ALCdevice* for
// alcOpenDevice.
template <typename Result, typename... Args>
struct ResultOf<Result (*)(Args...)> {
    using type = Result;
};
}  // namespace soundtest

// Defines one forwarder. The parameters and arguments come in parentheses so that their commas
// stay within one macro argument. The call is counted first; the library's function is looked up
// on the first call and kept in the static. Returning the call's result also works where that
// result is void.
#define KSM_FORWARD(name, params, args)                                                             \
    extern "C" ::soundtest::ResultOf<decltype(&::name)>::type name params {                         \
        ::soundtest::CountAlCall(#name);                                                            \
        static auto real = reinterpret_cast<decltype(&::name)>(::soundtest::RealAlFunction(#name)); \
        return real args;                                                                           \
    }
// A function has to be in this list to be counted. The parameter types must agree with the OpenAL
// headers, or the definition clashes with their declaration.
KSM_FORWARD(alGetError, (void), ())
KSM_FORWARD(alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
KSM_FORWARD(alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
KSM_FORWARD(alBufferData, (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq),
            (buffer, format, data, size, freq))
KSM_FORWARD(alGetBufferi, (ALuint buffer, ALenum param, ALint* value), (buffer, param, value))
KSM_FORWARD(alGenSources, (ALsizei n, ALuint* sources), (n, sources))
KSM_FORWARD(alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
KSM_FORWARD(alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
KSM_FORWARD(alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
KSM_FORWARD(alGetSourcei, (ALuint source, ALenum param, ALint* value), (source, param, value))
KSM_FORWARD(alGetSourcef, (ALuint source, ALenum param, ALfloat* value), (source, param, value))
KSM_FORWARD(alSourcePlay, (ALuint source), (source))
KSM_FORWARD(alSourceStop, (ALuint source), (source))
KSM_FORWARD(alSourcePause, (ALuint source), (source))
KSM_FORWARD(alSourceRewind, (ALuint source), (source))
KSM_FORWARD(alSourceQueueBuffers, (ALuint source, ALsizei n, const ALuint* buffers), (source, n, buffers))
KSM_FORWARD(alSourceUnqueueBuffers, (ALuint source, ALsizei n, ALuint* buffers), (source, n, buffers))
KSM_FORWARD(alListenerf, (ALenum param, ALfloat value), (param, value))
KSM_FORWARD(alListener3f, (ALenum param, ALfloat a, ALfloat b, ALfloat c), (param, a, b, c))
KSM_FORWARD(alListenerfv, (ALenum param, const ALfloat* values), (param, values))
KSM_FORWARD(alGetListenerfv, (ALenum param, ALfloat* values), (param, values))
KSM_FORWARD(alcOpenDevice, (const ALCchar* name), (name))
KSM_FORWARD(alcCloseDevice, (ALCdevice * device), (device))
KSM_FORWARD(alcCreateContext, (ALCdevice * device, const ALCint* attributes), (device, attributes))
KSM_FORWARD(alcDestroyContext, (ALCcontext * context), (context))
KSM_FORWARD(alcMakeContextCurrent, (ALCcontext * context), (context))
KSM_FORWARD(alcGetCurrentContext, (void), ())
KSM_FORWARD(alcGetError, (ALCdevice * device), (device))
