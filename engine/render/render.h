// The renderer: the engine's only path to the screen.
//
// Everything is drawn as textured, coloured triangles in design coordinates
// (origin at the upper left, y growing downwards, z 0 the screen plane).
// Meshes hand their vertices, indices, texture and render-state key to
// KCRender::DrawTriangles; the renderer transforms the vertices on the CPU by
// the current matrix, appends them to one dynamic vertex buffer and its index
// buffer, and issues a draw call only when the texture or the key changes,
// when a buffer is full, or when the frame ends.
//
// The graphics API behind it is a KIRenderDevice (device.h); nothing here
// depends on which one runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/base/types.h"
#include "device.h"

struct SDL_Window;

namespace KSM {

class KITextureFactory;

// The vertex of every mesh (36 bytes): position, normal (carried, never
// used), diffuse colour in the KS_COLOR layout (0xAARRGGBB), u, v.
struct KS_VERTEX {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    uint32_t color = 0;
    float u = 0.0f, v = 0.0f;

    void SetPosition(float px, float py, float pz = 0.0f) { x = px; y = py; z = pz; }
    void SetColor(uint32_t argb) { color = argb; }
    void SetColor(const KS_COLOR& c) { color = c.ToU32(); }
    void SetUV(float tu, float tv) { u = tu; v = tv; }
};
static_assert(sizeof(KS_VERTEX) == 36, "KS_VERTEX must stay 36 bytes");

// A texture the renderer made. Width and height are the image's own size in
// pixels. The record belongs to the renderer: give it back with
// KCRender::ReleaseTexture (or through the repository), never delete it.
struct KS_TEXTURE {
    KCDeviceTexture* texture = nullptr;  // device texture; made on the main thread
    int32_t width = 0;
    int32_t height = 0;

    // Fills the whole texture with width x height 32-bit pixels (0xAARRGGBB),
    // row by row. Safe from any thread: off the main thread, or before the
    // device texture exists, the pixels wait for the next upload.
    void SetPixels(const uint32_t* pixels);

    // Bookkeeping of the renderer (pixels waiting for the main thread).
    std::vector<uint32_t> pending;
    bool uploadPending = false;
};

// 4 x 4 row-major matrix in the row-vector convention: a point is a row
// multiplied from the left; m[3][0..2] is the translation (_41 _42 _43).
struct KS_MATRIX4 {
    float m[4][4];

    KS_MATRIX4() { Identity(); }
    void Identity();
    // out = other x this
    void Multiply(const KS_MATRIX4& other, KS_MATRIX4& out) const;
    // this = R x this, R turning about z, then y, then x (a zero angle is skipped)
    void Rotate(float x, float y, float z);
    // this = T x this, T the matrix of the transform's own fields
    void ApplyTransform(const KS_TRANSFORM& transform);
    // this = T, built directly: pivot, scale, rotations about z, y and x, then
    // the position (what Identity and ApplyTransform give, without products)
    void SetTransform(const KS_TRANSFORM& transform);
    // (x, y, z, 1) x this, the fourth column unused
    void TransformPoint(float& x, float& y, float& z) const;
};

// A camera: the view matrix and the frame it is built from.
struct KCCamera {
    KS_MATRIX4 view;
    float eye[3] = {0, 0, 0};
    float forward[3] = {0, 0, 1};
    float up[3] = {0, 1, 0};
    float right[3] = {1, 0, 0};

    KCCamera(float width, float height) { SetUp(width, height); }
    // Looks at the middle of a width x height picture from the distance at
    // which a quarter-pi field of view shows it whole.
    void SetUp(float width, float height);
    // Rebuilds the left-handed look-at matrix from eye, forward and up.
    void UpdateView();
};

// The 32-bit render-state key every mesh carries, as bit fields from the low
// bit: 0 opaque entry, 1 blend, 2 additive, 3 spare, 4-7 filter (0/1 point,
// 2 linear, 3 anisotropic), 8 spare, 9 z test, 10 textured, 11 lighting,
// 12-14 primitive (0 points, 1 lines, 2 triangles, 3 point sprites),
// 15-16 address mode (bit 15 wraps u, bit 16 wraps v), 17 camera B,
// 18 antialiasing. Two keys are equal when bits 0 to 17 agree.
struct KS_RENDER_STATE {
    uint32_t value = 0;

    static constexpr uint32_t kCompareMask = 0x3FFFF;
    static constexpr uint32_t kOpaque = 1u << 0;
    static constexpr uint32_t kBlend = 1u << 1;
    static constexpr uint32_t kAdditive = 1u << 2;
    static constexpr uint32_t kZTest = 1u << 9;
    static constexpr uint32_t kTextured = 1u << 10;
    static constexpr uint32_t kLighting = 1u << 11;
    static constexpr uint32_t kCameraB = 1u << 17;
    static constexpr uint32_t kAntialias = 1u << 18;

    KS_RENDER_STATE() = default;
    KS_RENDER_STATE(uint32_t key) : value(key) {}  // NOLINT: keys are written as numbers

    bool operator==(const KS_RENDER_STATE& o) const { return ((value ^ o.value) & kCompareMask) == 0; }
    bool operator!=(const KS_RENDER_STATE& o) const { return !(*this == o); }
    uint32_t ToU32() const { return value; }

    bool GetBit(uint32_t bit) const { return (value & bit) != 0; }
    void SetBit(uint32_t bit, bool on) { value = on ? (value | bit) : (value & ~bit); }

    bool IsOpaque() const { return GetBit(kOpaque); }
    bool IsBlend() const { return GetBit(kBlend); }
    bool IsAdditive() const { return GetBit(kAdditive); }
    bool IsZTest() const { return GetBit(kZTest); }
    bool IsTextured() const { return GetBit(kTextured); }
    bool IsLighting() const { return GetBit(kLighting); }
    bool IsCameraB() const { return GetBit(kCameraB); }
    bool IsAntialias() const { return GetBit(kAntialias); }
    uint32_t GetFilter() const { return (value >> 4) & 0xF; }
    uint32_t GetPrimitive() const { return (value >> 12) & 0x7; }
    uint32_t GetAddressMode() const { return (value >> 15) & 0x3; }

    void SetOpaque(bool on) { SetBit(kOpaque, on); }
    void SetBlend(bool on) { SetBit(kBlend, on); }
    void SetAdditive(bool on) { SetBit(kAdditive, on); }
    void SetZTest(bool on) { SetBit(kZTest, on); }
    void SetTextured(bool on) { SetBit(kTextured, on); }
    void SetLighting(bool on) { SetBit(kLighting, on); }
    void SetCameraB(bool on) { SetBit(kCameraB, on); }
    void SetAntialias(bool on) { SetBit(kAntialias, on); }
    void SetFilter(uint32_t f) { value = (value & ~(0xFu << 4)) | ((f & 0xF) << 4); }
    void SetPrimitive(uint32_t p) { value = (value & ~(0x7u << 12)) | ((p & 0x7) << 12); }
    void SetAddressMode(uint32_t a) { value = (value & ~(0x3u << 15)) | ((a & 0x3) << 15); }
};

class KCRender {
public:
    static constexpr int kVertexCapacity = 8192;
    static constexpr int kIndexCapacity = (8192 - 2) * 3;
    static constexpr int kPointCapacity = 4096;
    static constexpr uint32_t kClearColor = 0xFF444444;
    static constexpr uint32_t kResetState = 0x20002;
    static constexpr int kDefaultTextureSize = 16;

    KCRender();
    ~KCRender();
    KCRender(const KCRender&) = delete;
    KCRender& operator=(const KCRender&) = delete;

    // --- lifecycle and frame ------------------------------------------------
    // Makes the device on the window (the OpenGL device on its GL context)
    // and the 16 x 16 transparent default texture. 1, or -1 on failure.
    int Init(SDL_Window* window, float nearPlane = 0.1f, float farPlane = 0.0f);
    // The same on a device made by the caller (tests use a recording device).
    int Init(std::unique_ptr<KIRenderDevice> device, SDL_Window* window, float nearPlane = 0.1f,
             float farPlane = 0.0f);
    // Called from another thread, the change waits for the next frame's begin.
    void SetMode(int width, int height, bool fullscreen, bool letterbox);
    // 1 begun, 0 the scene could not begin, -1 refused (frame open, device
    // lost, clear failed), -110 the device was reset (skip this frame).
    int BeginFrame();
    int Clear();
    // 0, or -1 when no frame is open. Flushes and presents (vertical blank).
    int EndFrame();

    // --- textures -----------------------------------------------------------
    KS_TEXTURE* CreateTexture(int width, int height);
    // Decodes PNG, JPEG, TGA or BMP. A failure gives the default texture
    // (none, with a message box, before Init made it). Any thread.
    KS_TEXTURE* LoadTexture(const std::string& path);
    KS_TEXTURE* LoadTextureFromMemory(const void* data, size_t size);
    // 1 released; -1 for none, the default texture or an unknown record.
    int ReleaseTexture(KS_TEXTURE* texture);
    // Takes a record out of the table and frees it with its device texture
    // (on the main thread; from another thread at the next frame's begin): 1.
    // -1 for a record the table does not hold, which is left alone. Releasing
    // the default texture this way leaves the renderer without one.
    int ReleaseTextureRecord(KS_TEXTURE* texture);
    KS_TEXTURE* GetDefaultTexture() const { return m_defaultTexture; }
    bool OwnsTexture(KS_TEXTURE* texture) const;

    // --- drawing ------------------------------------------------------------
    // Current matrix = the matrix of the transform's own fields (no parent).
    void SetTransform(const KS_TRANSFORM& transform);
    const KS_MATRIX4& GetMatrix() const { return m_current; }
    // Appends a mesh to the batch. Nothing without vertices or key; refused
    // when one call brings more vertices or indices than the buffers hold. A
    // mesh without indices enters the batch with the indices 0, 1, 2, ... of
    // its vertices, so that it mixes with indexed meshes in one draw.
    void DrawTriangles(const KS_VERTEX* vertices, KS_TEXTURE* texture, const KS_RENDER_STATE* state,
                       int vertexCount, const uint16_t* indices, int indexCount);
    // DrawTriangles for a caller that places the vertices itself: the same
    // batch rules and counts, but the renderer hands out the room for
    // `vertexCount` vertices in the batch, for the caller to fill (in design
    // coordinates, the current matrix not applied) before its next call into
    // the renderer. Null when the call is refused or the buffers cannot be
    // locked.
    KS_VERTEX* AppendTriangles(KS_TEXTURE* texture, const KS_RENDER_STATE* state, int vertexCount,
                               const uint16_t* indices, int indexCount);
    // AppendTriangles for `count` meshes of one shape (the same vertex count
    // and indices), one after the other, as that many calls would place them:
    // the room for as many as the batch still holds (at least one), their
    // number in `granted`, the rest for the next call. A refused or failed
    // call grants all `count` (they count as drawn, as their calls would)
    // and gives null.
    KS_VERTEX* AppendMeshes(KS_TEXTURE* texture, const KS_RENDER_STATE* state, int vertexCount,
                            const uint16_t* indices, int indexCount, int count, int* granted);
    void Flush();
    void ApplyState(KS_RENDER_STATE key);
    void SetProjection();
    void UpdateLetterbox();
    bool CreateDevice();
    void ResetDevice();

    // Writes what the back buffer holds now (after a flush) to a PNG file.
    bool SaveScreenshot(const std::string& path);

    // --- statistics and state of the current frame ----------------------------
    int GetDrawCalls() const { return m_drawCalls; }
    int GetBatches() const { return m_batches; }
    int GetStateChanges() const { return m_stateChanges; }
    KS_RENDER_STATE GetCurrentState() const { return m_state; }
    KS_TEXTURE* GetCurrentTexture() const { return m_currentTexture; }
    int GetBatchVertexCount() const { return m_batchVertices; }
    int GetBatchIndexCount() const { return m_batchIndices; }
    bool IsInFrame() const { return m_frameState == 0; }
    // The pixel bytes (4 a pixel) of every texture still alive: the table's,
    // the default one among them, and those given back from another thread
    // that wait for the next frame's begin to be freed. Any thread.
    size_t GetTextureBytes() const;

    const KS_MATRIX4& GetProjection() const { return m_projection; }
    const KS_MATRIX4& GetLetterbox() const { return m_letterbox; }
    KCCamera* GetCurrentCamera() const { return m_currentCamera; }
    KCCamera* GetCameraA() const { return m_cameraA; }
    KCCamera* GetCameraB() const { return m_cameraB; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    int GetModeWidth() const { return m_modeWidth; }
    int GetModeHeight() const { return m_modeHeight; }
    int GetOutputWidth() const { return m_outputWidth; }
    int GetOutputHeight() const { return m_outputHeight; }
    bool IsFullscreen() const { return m_fullscreen; }
    bool IsLetterbox() const { return m_letterboxMode; }
    KIRenderDevice* GetDevice() const { return m_device.get(); }

    // Makes the device textures that other threads asked for and frees the
    // ones they gave back. Runs at every frame's begin; main thread only.
    void ProcessPendingTextures();

private:
    friend struct KS_TEXTURE;

    bool OnMainThread() const;
    KS_VERTEX* Append(KS_TEXTURE* texture, const KS_RENDER_STATE* state, int vertexCount, const uint16_t* indices,
                      int indexCount, int count, int* granted);
    // Flushes, binds the texture the key asks for and applies the key.
    __attribute__((noinline)) void NewBatch(KS_TEXTURE* texture, KS_RENDER_STATE state);
    // The vertex and index buffers stay locked from a batch's first mesh to
    // its flush. False when a lock fails (nothing is then locked).
    __attribute__((noinline)) bool LockBatch();
    void UnlockBatch();
    // Hands the current camera's view to the device as the world transform,
    // unless the device has it already.
    void SetWorld();
    KS_TEXTURE* AddDecodedTexture(int width, int height, std::vector<uint32_t>&& pixels);
    KS_TEXTURE* FallbackTexture();
    void MakeDeviceTexture(KS_TEXTURE* texture);       // main thread, table lock held
    void UploadPixels(KS_TEXTURE* texture, const uint32_t* pixels);  // main thread
    // A device texture for a record that has none, made with its pixels.
    void MakeFilledDeviceTexture(KS_TEXTURE* texture, const uint32_t* pixels);  // main thread
    void DestroyRecord(KS_TEXTURE* texture);            // main thread
    void EnsureDeviceTexture(KS_TEXTURE* texture);      // main thread
    void SetTexturePixels(KS_TEXTURE* texture, const uint32_t* pixels);

    int m_drawCalls = 0;
    int m_batches = 0;
    int m_stateChanges = 0;
    KS_RENDER_STATE m_state;
    KS_TEXTURE* m_currentTexture = nullptr;
    KS_TEXTURE* m_defaultTexture = nullptr;
    int m_frameState = 1;
    SDL_Window* m_window = nullptr;

    mutable std::mutex m_tableLock;  // guards the table and the queues below
    std::unordered_set<KS_TEXTURE*> m_textures;
    std::vector<KS_TEXTURE*> m_createQueue;
    std::vector<KS_TEXTURE*> m_releaseQueue;
    std::thread::id m_mainThread;
    struct PendingMode {
        int width, height;
        bool fullscreen, letterbox;
    };
    std::vector<PendingMode> m_modeQueue;  // mode changes asked for off the main thread

    float m_near = 0.1f;
    float m_far = 0.0f;
    KS_MATRIX4 m_current;
    KS_MATRIX4 m_projection;
    KS_MATRIX4 m_letterbox;
    KCCamera* m_currentCamera = nullptr;
    KCCamera* m_cameraA = nullptr;
    KCCamera* m_cameraB = nullptr;
    int m_pointCount = 0;
    int m_batchVertices = 0;
    int m_batchIndices = 0;
    KS_VERTEX* m_lockedVertices = nullptr;  // the locked ranges, from where the batch
    uint16_t* m_lockedIndices = nullptr;    // stood when they were locked:
    int m_lockStartVertices = 0;
    int m_lockStartIndices = 0;
    KS_MATRIX4 m_world;                     // the world transform the device has
    bool m_worldSet = false;

    std::unique_ptr<KIRenderDevice> m_device;
    bool m_deviceCreated = false;
    bool m_buffersReady = false;
    std::unique_ptr<KITextureFactory> m_factory;
    KS_PRESENT_PARAMS m_present;
    bool m_fullscreen = false;
    bool m_letterboxMode = false;
    int m_modeWidth = 1024;
    int m_modeHeight = 768;
    int m_outputWidth = 1024;
    int m_outputHeight = 768;
};

// The renderer the application made; meshes and widgets draw through it.
extern KCRender* gRender;

}  // namespace KSM
