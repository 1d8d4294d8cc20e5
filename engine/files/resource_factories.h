#pragma once
// The two factories through which the resource repository turns file bytes
// into textures and sounds without depending on the renderer or the sound
// device. The renderer registers its texture factory when it has made its
// default texture, the sound device its sound factory when it has opened;
// each registers nullptr again before it destroys what it made.
//
// Threads and locks: the repository calls a factory while it holds its own
// recursive lock, from the main thread or from the loader thread. The lock
// order is repository first, then the renderer's texture table: a factory
// must never call back into the repository.
//
// Registration is a process-wide setting (an atomic pointer), so it does not
// matter whether the repository exists yet when a factory registers.

#include <cstddef>
#include <cstdint>

namespace KSM {

struct KS_TEXTURE;  // defined by engine/render
class KCSound;      // defined by engine/sound

// Implemented by the renderer.
class KITextureFactory {
public:
  virtual ~KITextureFactory() = default;

  // Decodes an image file held in memory (PNG, JPEG, TGA, BMP) into a new
  // texture. The bytes stay the caller's and may be freed as soon as this
  // returns. An undecodable buffer gives the default texture (or nullptr);
  // the repository then counts nothing and keeps no handle.
  virtual KS_TEXTURE* CreateTextureFromMemory(const void* data, size_t size, const char* name) = 0;

  // Gives back a texture made by CreateTextureFromMemory.
  virtual void ReleaseTexture(KS_TEXTURE* texture) = 0;

  // The 16 x 16 texture that stands for one not (yet) loaded; never released
  // through the repository.
  virtual KS_TEXTURE* GetDefaultTexture() = 0;
};

// Implemented by the sound device.
class KISoundFactory {
public:
  virtual ~KISoundFactory() = default;

  // Opens a sound on the bytes of an Ogg Vorbis file. The bytes belong to the
  // repository item and stay valid (unchanged) until ReleaseSound of this
  // sound has returned. nullptr when the bytes cannot be opened.
  virtual KCSound* CreateSound(const unsigned char* data, uint32_t size, int bufferCount, bool whole) = 0;

  // Stops and destroys a sound made by CreateSound; the repository frees the
  // bytes only after this has returned.
  virtual void ReleaseSound(KCSound* sound) = 0;
};

// Registration (nullptr unregisters). After a factory has unregistered, the
// repository forgets the handles it still holds from it without calling it:
// the owner frees them itself when it goes.
void SetTextureFactory(KITextureFactory* factory);
KITextureFactory* GetTextureFactory();
void SetSoundFactory(KISoundFactory* factory);
KISoundFactory* GetSoundFactory();

}  // namespace KSM
