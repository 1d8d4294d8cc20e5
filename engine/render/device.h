// The device operations the renderer needs, as a small interface. One
// implementation draws with OpenGL on SDL's GL context (gl_device.cpp);
// tests may put a recording device in its place.
//
// Conventions follow the renderer: matrices are row-major for row vectors,
// the projection maps depth to 0..1, colours are 0xAARRGGBB, texture pixels
// are 32-bit 0xAARRGGBB rows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace KSM {

struct KS_MATRIX4;
struct KS_VERTEX;

// A device texture; its content is the backend's business.
struct KCDeviceTexture {
    virtual ~KCDeviceTexture() = default;
    int width = 0;
    int height = 0;
};

enum class KE_DEVICE_STATUS { Ok, Lost, NotReset };
enum class KE_TRANSFORM { World, View, Projection };
enum class KE_PRIMITIVE { PointList, LineList, TriangleList };
enum class KE_FILTER { Point, Linear, Anisotropic };

struct KS_DEVICE_CAPS {
    float maxAnisotropy = 1.0f;
    bool anisotropicMag = false;  // the filter may magnify anisotropically
    bool anisotropicMin = false;  // ... and minify
};

struct KS_PRESENT_PARAMS {
    int backBufferWidth = 1024;
    int backBufferHeight = 768;
    bool windowed = true;
    int presentInterval = 1;  // wait for the vertical blank
};

class KIRenderDevice {
public:
    virtual ~KIRenderDevice() = default;

    // --- device -------------------------------------------------------------
    virtual bool Create(const KS_PRESENT_PARAMS& params) = 0;
    virtual bool Reset(const KS_PRESENT_PARAMS& params) = 0;
    virtual KE_DEVICE_STATUS TestCooperativeLevel() = 0;
    virtual KS_DEVICE_CAPS GetCaps() const = 0;
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual bool Clear(uint32_t color, float z, uint32_t stencil) = 0;
    virtual void Present() = 0;

    // --- dynamic buffers ------------------------------------------------------
    // Creates the vertex buffer (KS_VERTEX) and the 16-bit index buffer.
    virtual bool CreateBuffers(int vertexCount, int indexCount) = 0;
    virtual void ReleaseBuffers() = 0;
    // discard: the old content may go (start of a batch); otherwise the locked
    // range must not overlap what was written since the last discard.
    virtual KS_VERTEX* LockVertices(int offset, int count, bool discard) = 0;
    virtual void UnlockVertices() = 0;
    virtual uint16_t* LockIndices(int offset, int count, bool discard) = 0;
    virtual void UnlockIndices() = 0;
    // Before an unlock: only the first `written` entries of the locked range
    // were filled, so a device that copies the buffer may leave the rest.
    virtual void CommitVertices(int written) { (void)written; }
    virtual void CommitIndices(int written) { (void)written; }

    // --- states -------------------------------------------------------------
    virtual void SetTransform(KE_TRANSFORM which, const KS_MATRIX4& matrix) = 0;
    virtual void SetAlphaBlend(bool on) = 0;
    virtual void SetAdditive(bool on) = 0;  // destination factor one, else 1 - source alpha
    virtual void SetFilter(KE_FILTER mag, KE_FILTER min) = 0;
    virtual void SetZEnable(bool on) = 0;
    virtual void SetLighting(bool on) = 0;
    virtual void SetPointSprites(bool on) = 0;
    virtual void SetAddressMode(bool wrapU, bool wrapV) = 0;
    virtual void SetAntialias(bool on) = 0;
    // Restores the defaults after a (re)creation: no z test, no lighting,
    // alpha blending source alpha / 1 - source alpha, texture x diffuse for
    // colour and alpha, no culling, no mip filter, points of size 1.
    virtual void SetDefaultStates() = 0;
    virtual void SetTexture(KCDeviceTexture* texture) = 0;

    // --- drawing ------------------------------------------------------------
    virtual void DrawIndexed(KE_PRIMITIVE type, int vertexCount, int primitiveCount) = 0;
    virtual void Draw(KE_PRIMITIVE type, int primitiveCount) = 0;

    // --- textures -----------------------------------------------------------
    virtual KCDeviceTexture* CreateTexture(int width, int height) = 0;
    // A texture whose level 0 starts as `pixels` (width x height, rows
    // packed): a decoded image goes to the device in one copy, with no
    // blank level and no locked copy beside it. By default made and locked.
    virtual KCDeviceTexture* CreateTextureFrom(int width, int height, const uint32_t* pixels);
    virtual void ReleaseTexture(KCDeviceTexture* texture) = 0;
    // Level 0 for writing; pitch in bytes between rows.
    virtual bool LockTexture(KCDeviceTexture* texture, void** bits, int* pitch) = 0;
    virtual void UnlockTexture(KCDeviceTexture* texture) = 0;

    // --- read-back ------------------------------------------------------------
    // The back buffer as top-down 0xAARRGGBB rows; false when it cannot be read.
    virtual bool ReadBackBuffer(int* width, int* height, std::vector<uint32_t>& pixels) = 0;
};

// The OpenGL device on the window's GL context (made when missing).
std::unique_ptr<KIRenderDevice> CreateGLDevice(SDL_Window* window);

}  // namespace KSM
