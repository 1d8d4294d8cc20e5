// KCRender: state keys, batching, matrices, cameras and the texture table.
// Everything that touches a graphics API goes through KIRenderDevice.
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/app/core/callback.h"
#include "engine/files/resource_factories.h"
#include "engine/platform/message_box.h"
#include "engine/platform/platform_window.h"
#include "image_io.h"
#include "sincos.h"

namespace KSM {

// Set by the constructor and cleared by the destructor of the same instance. A second KCRender
// takes it over, and destroying the first one then leaves it alone.
KCRender* gRender = nullptr;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// D3D's left-handed perspective: depth 0 at the near plane, 1 at the far one.
KS_MATRIX4 PerspectiveFovLH(float fov, float aspect, float zn, float zf) {
    KS_MATRIX4 p;
    const float yScale = 1.0f / std::tan(fov * 0.5f);
    p.m[0][0] = yScale / aspect;
    p.m[1][1] = yScale;
    p.m[2][2] = zf / (zf - zn);
    // Puts the view-space z into w for the later divide. At z = zn the depth sum is 0, and at z =
    // zf it equals zf, which the divide turns into 1; zn and zf must therefore differ.
    p.m[2][3] = 1.0f;
    p.m[3][2] = -zn * zf / (zf - zn);
    p.m[3][3] = 0.0f;
    return p;
}

// With row vectors the result applies a first and b second. It is built in a local, so callers may
// assign it over one of the operands, as Rotate and ApplyTransform do.
KS_MATRIX4 Product(const KS_MATRIX4& a, const KS_MATRIX4& b) {
    KS_MATRIX4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// A rotation by `a` in the plane of axes i and j (row vectors): i turns
// towards j.
KS_MATRIX4 PlaneRotation(float a, int i, int j) {
    // Only four elements are written; the rest count on a new KS_MATRIX4 being the identity, as
    // FlipMatrix does too.
    KS_MATRIX4 r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[i][i] = c; r.m[i][j] = s;
    r.m[j][i] = -s; r.m[j][j] = c;
    return r;
}

KS_MATRIX4 RotationX(float a) { return PlaneRotation(a, 1, 2); }
// The axes are given as z, then x: z turns towards x, which is the same turn as x towards -z in
// SetTransform.
KS_MATRIX4 RotationY(float a) { return PlaneRotation(a, 2, 0); }
KS_MATRIX4 RotationZ(float a) { return PlaneRotation(a, 0, 1); }

// About z, then y, then x; zero angles add nothing.
KS_MATRIX4 RotationZYX(float x, float y, float z) {
    KS_MATRIX4 r;
    if (z != 0.0f) r = Product(r, RotationZ(z));
    if (y != 0.0f) r = Product(r, RotationY(y));
    if (x != 0.0f) r = Product(r, RotationX(x));
    return r;
}

// Yaw pi, pitch 0, roll pi: (x, y, z) becomes (x, -y, -z), so that y grows
// downwards on screen and a larger z comes towards the viewer.
KS_MATRIX4 FlipMatrix() {
    KS_MATRIX4 f;
    f.m[1][1] = -1.0f;
    f.m[2][2] = -1.0f;
    return f;
}

void Normalize3(float v[3]) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of turning into NaNs.
    if (len != 0.0f) {
        v[0] /= len; v[1] /= len; v[2] /= len;
    }
}

void Cross3(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// n is the number of indices in the batch. Leftovers are dropped, so 7 indices in field 2 give 2
// triangles; an unknown field gives a count of 0, on which Flush draws nothing.
KE_PRIMITIVE PrimitiveOf(uint32_t field, int n, int* count) {
    switch (field) {
        case 0:
        case 3: *count = n; return KE_PRIMITIVE::PointList;
        case 1: *count = n / 2; return KE_PRIMITIVE::LineList;
        case 2: *count = n / 3; return KE_PRIMITIVE::TriangleList;
        default: *count = 0; return KE_PRIMITIVE::TriangleList;
    }
}

// Positions through the matrix, straight into the locked buffer, as
// x' = x _11 + y _21 + z _31 + _41 (and so on for y and z), summed in that
// order; normals, colours and texture coordinates copied as they are.
inline void TransformVertices(const KS_MATRIX4& m, const KS_VERTEX* in, KS_VERTEX* out, int count) {
#if defined(__SSE2__)
    // One vertex a step: x, y and z spread over the lanes of a register and
    // multiplied by their matrix rows. The fourth lane (where the unused
    // fourth column lands) is written over at once by the rest of the vertex,
    // copied from the first normal component on.
    static_assert(offsetof(KS_VERTEX, nx) == 12 && offsetof(KS_VERTEX, u) == 28, "vertex layout");
    const __m128 row0 = _mm_loadu_ps(m.m[0]);
    const __m128 row1 = _mm_loadu_ps(m.m[1]);
    const __m128 row2 = _mm_loadu_ps(m.m[2]);
    const __m128 row3 = _mm_loadu_ps(m.m[3]);
    for (int i = 0; i < count; ++i) {
        const float* src = &in[i].x;
        float* dst = &out[i].x;
        // The whole vertex is read before the first store, so a vertex may also be transformed in
        // place.
        const __m128 head = _mm_loadu_ps(src);                                            // x y z nx
        const __m128 middle = _mm_loadu_ps(src + 3);                                      // nx ny nz colour
        const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 7));  // u v
        __m128 p = _mm_mul_ps(_mm_shuffle_ps(head, head, 0x00), row0);
        p = _mm_add_ps(p, _mm_mul_ps(_mm_shuffle_ps(head, head, 0x55), row1));
        p = _mm_add_ps(p, _mm_mul_ps(_mm_shuffle_ps(head, head, 0xAA), row2));
        p = _mm_add_ps(p, row3);
        _mm_storeu_ps(dst, p);
        _mm_storeu_ps(dst + 3, middle);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 7), tail);
    }
#else
    const float m00 = m.m[0][0], m01 = m.m[0][1], m02 = m.m[0][2];
    const float m10 = m.m[1][0], m11 = m.m[1][1], m12 = m.m[1][2];
    const float m20 = m.m[2][0], m21 = m.m[2][1], m22 = m.m[2][2];
    const float m30 = m.m[3][0], m31 = m.m[3][1], m32 = m.m[3][2];
    for (int i = 0; i < count; ++i) {
        KS_VERTEX v = in[i];  // whole, so that the output cannot alias what is read
        const float x = v.x, y = v.y, z = v.z;
        v.x = x * m00 + y * m10 + z * m20 + m30;
        v.y = x * m01 + y * m11 + z * m21 + m31;
        v.z = x * m02 + y * m12 + z * m22 + m32;
        out[i] = v;
    }
#endif
}

}  // namespace

// The repository's way to the renderer's textures.
class KCRenderTextureFactory : public KITextureFactory {
public:
    // The renderer owns this factory and destroys it first, so the plain pointer does not outlive
    // its target.
    explicit KCRenderTextureFactory(KCRender* render) : m_render(render) {}
    KS_TEXTURE* CreateTextureFromMemory(const void* data, size_t size, const char*) override {
        return m_render->LoadTextureFromMemory(data, size);
    }
    void ReleaseTexture(KS_TEXTURE* texture) override { m_render->ReleaseTexture(texture); }
    KS_TEXTURE* GetDefaultTexture() override { return m_render->GetDefaultTexture(); }

private:
    KCRender* m_render;
};

// ---------------------------------------------------------------------------
// Matrices and cameras

void KS_MATRIX4::Identity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = (i == j) ? 1.0f : 0.0f;
}

// Points go through other first and then through this matrix, since Product applies its left
// operand first.
void KS_MATRIX4::Multiply(const KS_MATRIX4& other, KS_MATRIX4& out) const { out = Product(other, *this); }

// The rotation is put in front: points are turned before whatever this matrix already did to them.
void KS_MATRIX4::Rotate(float x, float y, float z) { *this = Product(RotationZYX(x, y, z), *this); }

void KS_MATRIX4::ApplyTransform(const KS_TRANSFORM& t) {
    KS_MATRIX4 f;
    f.SetTransform(t);
    *this = Product(f, *this);
}

void KS_MATRIX4::SetTransform(const KS_TRANSFORM& t) {
    const float sx = t.scale.x, sy = t.scale.y;
    // Moves the pivot to the origin, in scaled units. With a pivot x of 50 and a scale of 2, px is
    // -100, so a vertex at x = 50 scales to 100 and lands exactly on the position.
    const float px = -t.pivot.x * sx, py = -t.pivot.y * sy;
    if (t.rotation.x == 0.0f && t.rotation.y == 0.0f) {
        // A turn in the screen plane only (sprites, widgets, particles): the
        // general case below with its zero terms left out.
        float c, s;
        SinCos(t.rotation.z, s, c);
        const float rows[4][4] = {{sx * c, sx * s, 0.0f, 0.0f},
                                  {sy * -s, sy * c, 0.0f, 0.0f},
                                  {0.0f, 0.0f, t.scale.z, 0.0f},
                                  {px * c + py * -s + t.position.x, px * s + py * c + t.position.y, t.position.z, 1.0f}};
#if defined(__SSE2__)
        // Whole rows, as the vertex transform reads them back at once.
        for (int i = 0; i < 4; ++i) _mm_storeu_ps(m[i], _mm_setr_ps(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
#else
        std::memcpy(m, rows, sizeof rows);
#endif
        return;
    }
    // The rotation about z, then y, then x, as 3 x 3 products of the nonzero
    // terms (the same sums the 4 x 4 products form, without their zeros).
    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // r gathers the turns one after another, each multiplied on the right; the order z, y, x must
    // match RotationZYX, or Rotate and SetTransform would disagree for the same angles.
    if (t.rotation.z != 0.0f) {
        const float c = std::cos(t.rotation.z), s = std::sin(t.rotation.z);
        r[0][0] = c; r[0][1] = s;
        r[1][0] = -s; r[1][1] = c;
    }
    if (t.rotation.y != 0.0f) {  // x towards -z: columns 0 and 2 mix
        const float c = std::cos(t.rotation.y), s = std::sin(t.rotation.y);
        for (auto& row : r) {
            // Both old values are kept first, because the new row[2] still needs the old row[0].
            const float a = row[0], b = row[2];
            row[0] = a * c + b * s;
            row[2] = a * -s + b * c;
        }
    }
    if (t.rotation.x != 0.0f) {  // y towards z: columns 1 and 2 mix
        const float c = std::cos(t.rotation.x), s = std::sin(t.rotation.x);
        for (auto& row : r) {
            const float a = row[1], b = row[2];
            row[1] = a * c + b * -s;
            row[2] = a * s + b * c;
        }
    }
    // The pivot goes first, then the scale, the rotation and the position.
    const float scale[3] = {sx, sy, t.scale.z};
    const float position[3] = {t.position.x, t.position.y, t.position.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = scale[i] * r[i][j];
        m[i][3] = 0.0f;
    }
    // px and py are scaled but not yet turned, so they pass through the first two rows of r before
    // the position is added. The pivot has no z part.
    for (int j = 0; j < 3; ++j) m[3][j] = px * r[0][j] + py * r[1][j] + position[j];
    m[3][3] = 1.0f;
}

void KS_MATRIX4::TransformPoint(float& x, float& y, float& z) const {
    // The inputs are copied because x is overwritten while y and z still need it. No w is worked
    // out, so the result is right only for matrices without perspective.
    const float px = x, py = y, pz = z;
    x = px * m[0][0] + py * m[1][0] + pz * m[2][0] + m[3][0];
    y = px * m[0][1] + py * m[1][1] + pz * m[2][1] + m[3][1];
    z = px * m[0][2] + py * m[1][2] + pz * m[2][2] + m[3][2];
}

void KCCamera::SetUp(float width, float height) {
    eye[0] = width / 2.0f;
    eye[1] = height / 2.0f;
    // The distance at which a plane of this height fills a 45 degree view, so that one unit at z =
    // 0 is one pixel. For a height of 768 it is 384 / 0.4142, about 927.
    eye[2] = (height / 2.0f) / std::tan(kPi / 8.0f);
    forward[0] = 0; forward[1] = 0; forward[2] = 1;
    up[0] = 0; up[1] = 1; up[2] = 0;
    right[0] = 1; right[1] = 0; right[2] = 0;
    UpdateView();
}

// Rebuilds an orthonormal basis from forward and up, then the view matrix from it. forward is
// kept, while up is only a hint that is made perpendicular again. It must not be parallel to
// forward, or the cross product is zero and the view collapses.
void KCCamera::UpdateView() {
    Normalize3(forward);
    Cross3(up, forward, right);
    Normalize3(right);
    Cross3(forward, right, up);
    Normalize3(up);
    view.m[0][0] = right[0]; view.m[0][1] = up[0]; view.m[0][2] = forward[0]; view.m[0][3] = 0;
    view.m[1][0] = right[1]; view.m[1][1] = up[1]; view.m[1][2] = forward[1]; view.m[1][3] = 0;
    view.m[2][0] = right[2]; view.m[2][1] = up[2]; view.m[2][2] = forward[2]; view.m[2][3] = 0;
    // The translation is the eye measured along each axis and negated, so the eye itself lands on
    // the origin.
    view.m[3][0] = -Dot3(eye, right);
    view.m[3][1] = -Dot3(eye, up);
    view.m[3][2] = -Dot3(eye, forward);
    view.m[3][3] = 1;
}

// ---------------------------------------------------------------------------
// Lifecycle and frame

KCRender::KCRender() : m_mainThread(std::this_thread::get_id()) { gRender = this; }

KCRender::~KCRender() {
    // Unregistered before anything is freed, so that nobody reaches a dying renderer through it.
    // If another factory has been registered since, that one stays.
    if (GetTextureFactory() == m_factory.get()) SetTextureFactory(nullptr);
    m_factory.reset();
    {
        // Device textures are released here and the buffers further down, all while the device
        // still exists; m_device.reset() has to stay behind them.
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (KS_TEXTURE* t : m_textures) {
            if (m_device && t->texture) m_device->ReleaseTexture(t->texture);
            delete t;
        }
        for (KS_TEXTURE* t : m_releaseQueue) {  // already out of the table
            if (m_device && t->texture) m_device->ReleaseTexture(t->texture);
            delete t;
        }
        m_textures.clear();
        m_releaseQueue.clear();
        m_createQueue.clear();
    }
    m_defaultTexture = nullptr;
    m_currentTexture = nullptr;
    delete m_cameraA;
    delete m_cameraB;
    m_cameraA = m_cameraB = m_currentCamera = nullptr;
    if (m_device) {
        UnlockBatch();
        m_device->ReleaseBuffers();
    }
    m_device.reset();
    if (gRender == this) gRender = nullptr;
}

int KCRender::Init(SDL_Window* window, float nearPlane, float farPlane) {
    // Calling this again keeps the existing device: the null pointer passed below tells the other
    // overload not to replace it. Only the first call needs a window.
    if (!m_device) {
        if (!window) return -1;
        m_device = CreateGLDevice(window);
    }
    return Init(nullptr, window, nearPlane, farPlane);
}

int KCRender::Init(std::unique_ptr<KIRenderDevice> device, SDL_Window* window, float nearPlane, float farPlane) {
    if (device) {
        m_device = std::move(device);
        // A new device has never been created, so ResetDevice must take its Create path and not
        // Reset.
        m_deviceCreated = false;
    }
    if (!m_device) return -1;
    m_window = window;
    m_near = nearPlane;
    m_far = farPlane;
    // The calling thread becomes the one that makes device calls; texture and mode requests from
    // other threads are queued for it. So Init belongs on the thread that draws.
    m_mainThread = std::this_thread::get_id();
    m_present.presentInterval = 1;

    const bool designMode = m_modeWidth == 1024 && m_modeHeight == 768 && !m_fullscreen && !m_letterboxMode;
    if (!designMode) {
        m_modeWidth = 1024;
        m_modeHeight = 768;
        m_fullscreen = false;
        m_letterboxMode = false;
        m_outputWidth = 1024;
        m_outputHeight = 768;
    }
    m_present.backBufferWidth = m_modeWidth;
    m_present.backBufferHeight = m_modeHeight;
    m_present.windowed = !m_fullscreen;
    // The design mode alone would not make the device; make it whenever none exists.
    if (!designMode || !m_deviceCreated) ResetDevice();

    if (!m_defaultTexture) {
        // ResetDevice reports no failure itself. If the first one could not create the device,
        // CreateTexture returns null here and Init gives -1.
        m_defaultTexture = CreateTexture(kDefaultTextureSize, kDefaultTextureSize);
        if (!m_defaultTexture) return -1;
        // Zero in all four channels is transparent black.
        std::vector<uint32_t> clear(size_t(kDefaultTextureSize) * kDefaultTextureSize, 0u);
        m_defaultTexture->SetPixels(clear.data());
    }
    Flush();
    m_currentCamera = m_cameraB;
    m_device->SetTransform(KE_TRANSFORM::Projection, m_projection);

    if (!m_factory) m_factory = std::make_unique<KCRenderTextureFactory>(this);
    // Comes last, so that the factory is offered only once the device and the default texture are
    // there.
    SetTextureFactory(m_factory.get());
    return 1;
}

void KCRender::SetMode(int width, int height, bool fullscreen, bool letterbox) {
    if (!OnMainThread()) {
        // Only the request is stored; BeginFrame replays the queue in order on the main thread.
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_modeQueue.push_back(PendingMode{width, height, fullscreen, letterbox});
        return;
    }
    // Asking for the current mode again costs nothing; anything else leads to a full device reset.
    if (width == m_modeWidth && height == m_modeHeight && fullscreen == m_fullscreen && letterbox == m_letterboxMode)
        return;
    m_fullscreen = fullscreen;
    m_letterboxMode = letterbox;
    m_modeWidth = width;
    m_modeHeight = height;
    m_present.backBufferWidth = width;
    m_present.backBufferHeight = height;
    m_present.windowed = !fullscreen;
    if (fullscreen) {
        if (letterbox) {
            KS_POINT display(gScreenWidth, gScreenHeight);
            // The window's answer wins over gScreenWidth and gScreenHeight. If the size is still
            // not positive, the mode's own size is used, which makes UpdateLetterbox add no bars.
            if (gPlatformWindow) display = gPlatformWindow->GetScreenSize();
            if (display.x <= 0 || display.y <= 0) display = KS_POINT(width, height);
            // In letterbox mode the output and the back buffer take the display's size, while the
            // mode keeps the size the scene is laid out in. UpdateLetterbox derives the bars from
            // the two.
            m_outputWidth = display.x;
            m_outputHeight = display.y;
            m_present.backBufferWidth = display.x;
            m_present.backBufferHeight = display.y;
        }
    } else {
        m_outputWidth = width;
        m_outputHeight = height;
    }
    ResetDevice();
}

int KCRender::BeginFrame() {
    // m_frameState is 1 between frames and 0 inside one, so a second BeginFrame without EndFrame
    // is refused. Only a result of 1 opens a frame; after 0, -1 or -110 nothing may be drawn and
    // EndFrame returns -1.
    if (m_frameState != 1 || !m_device) return -1;
    std::vector<PendingMode> modes;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        // The queue is taken under the lock but worked off outside it: SetMode can reset the
        // device, which runs a callback, and a callback that used the texture table would block on
        // the same mutex.
        modes.swap(m_modeQueue);
    }
    for (const PendingMode& m : modes) SetMode(m.width, m.height, m.fullscreen, m.letterbox);
    ProcessPendingTextures();
    switch (m_device->TestCooperativeLevel()) {
        case KE_DEVICE_STATUS::Lost: return -1;
        case KE_DEVICE_STATUS::NotReset: ResetDevice(); return -110;
        case KE_DEVICE_STATUS::Ok: break;
    }
    // A reset that failed earlier is tried again, and the frame skipped.
    if (!m_buffersReady) {
        ResetDevice();
        return -110;
    }
    if (!m_device->BeginScene()) return 0;
    if (Clear() != 1) {
        // The scene has to be closed again, because m_frameState is still 1 and the next
        // BeginFrame will open another.
        m_device->EndScene();
        return -1;
    }
    m_frameState = 0;
    // The counters cover one frame and stay readable after EndFrame, until the next frame begins.
    m_drawCalls = 0;
    m_batches = 0;
    m_stateChanges = 0;
    return 1;
}

int KCRender::Clear() {
    if (!m_device) return -1;
    return m_device->Clear(kClearColor, 1.0f, 0) ? 1 : -1;
}

int KCRender::EndFrame() {
    if (m_frameState != 0) return -1;
    // The last batch has nothing after it to push it out, so it is drawn here, before the scene
    // closes.
    Flush();
    m_device->EndScene();
    m_device->Present();
    m_frameState = 1;
    return 0;
}

bool KCRender::CreateDevice() {
    if (!m_device || !m_device->Create(m_present)) return false;
    m_deviceCreated = true;
    return true;
}

void KCRender::ResetDevice() {
    if (!m_device) return;
    // 1. The dynamic buffers go; textures survive. The device may have lost
    // its transforms with them.
    UnlockBatch();
    m_device->ReleaseBuffers();
    // Stays false on each early return below. Append then places no meshes, and BeginFrame tries
    // the reset again on a later frame.
    m_buffersReady = false;
    // Makes the next SetWorld send its matrix even if the cached copy looks the same.
    m_worldSet = false;
    // 2. Reset the device, or make it.
    if (m_deviceCreated) {
        if (!m_device->Reset(m_present)) return;
    } else if (!CreateDevice()) {
        return;
    }
    // 3. New buffers, empty batch.
    if (!m_device->CreateBuffers(kVertexCapacity, kIndexCapacity)) return;
    m_buffersReady = true;
    // Meshes still waiting were in the released buffers, so they are dropped and not drawn.
    m_batchVertices = 0;
    m_batchIndices = 0;
    m_pointCount = 0;
    // 4. Known device states.
    m_state = KS_RENDER_STATE(kResetState);
    // m_state is assigned directly and not through ApplyState, so the device has to be brought to
    // the matching states here. From now on ApplyState sends mostly differences and relies on the
    // two agreeing.
    m_device->SetDefaultStates();
    m_device->SetTexture(nullptr);
    m_currentTexture = nullptr;
    // 5.-6. The flip, the letterbox and the projection.
    m_device->SetTransform(KE_TRANSFORM::View, FlipMatrix());
    // Must run before SetProjection, which multiplies the letterbox into the projection.
    UpdateLetterbox();
    SetProjection();
    // 7.
    KCCallback::Invoke(OnDeviceReset, 0);
}

void KCRender::SetProjection() {
    const float w = float(m_modeWidth);
    const float h = float(m_modeHeight);
    const float aspect = (w + 1.0f) / (h + 1.0f);
    // A far plane of 0 asks for a default of twice the eye distance that KCCamera::SetUp uses,
    // give or take a pixel: for a height of 768, about 1856.5. Objects at z = 0 then lie halfway
    // to it.
    if (m_far == 0.0f) m_far = (h + 1.0f) * 0.5f / std::tan(kPi / 8.0f) * 2.0f;
    // The letterbox scales x or y ahead of the perspective and leaves the depth alone.
    m_projection = Product(m_letterbox, PerspectiveFovLH(kPi / 4.0f, aspect, m_near, m_far));
    // Existing cameras are set up in place rather than replaced, so m_currentCamera stays valid.
    if (!m_cameraA) m_cameraA = new KCCamera(w, h);
    else m_cameraA->SetUp(w, h);
    if (!m_cameraB) m_cameraB = new KCCamera(w, h);
    else m_cameraB->SetUp(w, h);
    if (!m_currentCamera) m_currentCamera = m_state.IsCameraB() ? m_cameraB : m_cameraA;
    if (m_device) m_device->SetTransform(KE_TRANSFORM::Projection, m_projection);
}

void KCRender::UpdateLetterbox() {
    m_letterbox.Identity();
    if (!m_fullscreen || !m_letterboxMode) return;
    if (m_outputWidth == m_modeWidth && m_outputHeight == m_modeHeight) return;
    if (m_modeWidth <= 0 || m_modeHeight <= 0) return;
    // A 1024 x 768 mode on a 1920 x 1080 display gives sx = 1.875 and sy = 1.40625. x is then
    // scaled by 0.75, so the picture is 1440 pixels wide with bars of 240 on both sides.
    const float sx = float(m_outputWidth) / float(m_modeWidth);
    const float sy = float(m_outputHeight) / float(m_modeHeight);
    if (sx > sy) m_letterbox.m[0][0] = sy / sx;       // bars left and right
    else if (sy > sx) m_letterbox.m[1][1] = sx / sy;  // bars above and below
}

// ---------------------------------------------------------------------------
// Drawing

void KCRender::SetTransform(const KS_TRANSFORM& transform) { m_current.SetTransform(transform); }

// The one body of DrawTriangles, AppendTriangles and AppendMeshes, inline in
// each so that a single mesh pays for no more than it uses.
inline KS_VERTEX* KCRender::Append(KS_TEXTURE* texture, const KS_RENDER_STATE* state, int vertexCount,
                                   const uint16_t* indices, int indexCount, int count, int* granted) {
    *granted = count;  // unless some are placed below
    // A refusal leaves granted at count, so a caller that loops until all its meshes are granted
    // comes to an end.
    if (!state || vertexCount <= 0 || !m_device || count <= 0) return nullptr;
    // Without a table the count means nothing. Left at 6, it would send a null pointer into the
    // quad path below.
    if (!indices) indexCount = 0;
    // One mesh that could never fit the buffers is refused whole.
    if (vertexCount > kVertexCapacity || indexCount < 0 || indexCount > kIndexCapacity) return nullptr;
    const int meshIndices = indices ? indexCount : vertexCount;  // implicit ones without indices

    // A batch has one state and one texture. A mesh that differs in either, or no longer fits,
    // draws the waiting batch and starts another.
    if (*state != m_state || texture != m_currentTexture || m_batchVertices + vertexCount > kVertexCapacity ||
        m_batchIndices + meshIndices > kIndexCapacity)
        NewBatch(texture, *state);
    // As many as the batch holds (one always fits by now); the next call
    // starts a new batch for the rest.
    int meshes = 1;
    // Whole meshes only: with room for 10 more vertices and enough indices, three quads of four
    // vertices are granted 2.
    if (count > 1)
        meshes = std::min({count, (kVertexCapacity - m_batchVertices) / vertexCount,
                           (kIndexCapacity - m_batchIndices) / meshIndices});
    // The buffers are locked by the first mesh of a batch and stay locked until Flush, so later
    // meshes only write memory.
    if (!m_buffersReady || (!m_lockedVertices && !LockBatch())) {
        m_drawCalls += count;  // as each of their own calls would have counted
        return nullptr;
    }
    m_drawCalls += meshes;
    *granted = meshes;

    // The locked pointers refer to where the lock began and not to the start of the buffer, hence
    // the subtraction.
    uint16_t* idx = m_lockedIndices + (m_batchIndices - m_lockStartIndices);
    int k = 0;
#if defined(__SSE2__)
    if (indexCount == 6) {
        // Quads, the common shape: their six indices rebased in one register.
        uint32_t tail;  // indices 4 and 5
        // Split into 8 and 4 bytes because the table has only 12; a full 16-byte load would read
        // past its end. The stores below are split in the same way.
        std::memcpy(&tail, indices + 4, sizeof tail);
        const __m128i pattern = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices)),
                                                   _mm_cvtsi32_si128(int32_t(tail)));
        for (; k < meshes; ++k, idx += 6) {
            // Each copy gets the number of its first vertex added. In an empty batch the third
            // quad (k = 2) adds 8, so 0 1 2 0 2 3 becomes 8 9 10 8 10 11.
            const __m128i rebased = _mm_add_epi16(pattern, _mm_set1_epi16(int16_t(m_batchVertices + k * vertexCount)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(idx), rebased);
            const uint32_t last = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(rebased, 8)));
            std::memcpy(idx + 4, &last, sizeof last);
        }
    }
#endif
    // Continues from k, so it does nothing when the quad path has already placed all the meshes.
    for (; k < meshes; ++k, idx += meshIndices) {
        const uint16_t base = uint16_t(m_batchVertices + k * vertexCount);
        if (indices) {
            for (int i = 0; i < indexCount; ++i) idx[i] = uint16_t(indices[i] + base);
        } else {
            for (int i = 0; i < vertexCount; ++i) idx[i] = uint16_t(base + i);
        }
    }
    KS_VERTEX* out = m_lockedVertices + (m_batchVertices - m_lockStartVertices);
    // The meshes count as part of the batch before their vertices exist. The caller must fill all
    // meshes x vertexCount vertices at the returned pointer before the next call that can flush.
    m_batchIndices += meshes * meshIndices;
    m_batchVertices += meshes * vertexCount;
    return out;
}

void KCRender::DrawTriangles(const KS_VERTEX* vertices, KS_TEXTURE* texture, const KS_RENDER_STATE* state,
                             int vertexCount, const uint16_t* indices, int indexCount) {
    if (!vertices) return;
    int granted = 0;
    KS_VERTEX* out = Append(texture, state, vertexCount, indices, indexCount, 1, &granted);
    // Vertices are transformed here and not by the device, which lets meshes with different
    // transforms share one batch.
    if (out) TransformVertices(m_current, vertices, out, vertexCount);
}

KS_VERTEX* KCRender::AppendTriangles(KS_TEXTURE* texture, const KS_RENDER_STATE* state, int vertexCount,
                                     const uint16_t* indices, int indexCount) {
    // m_current is not applied on this path: the caller writes vertices that are already in their
    // final place.
    int granted = 0;
    return Append(texture, state, vertexCount, indices, indexCount, 1, &granted);
}

KS_VERTEX* KCRender::AppendMeshes(KS_TEXTURE* texture, const KS_RENDER_STATE* state, int vertexCount,
                                  const uint16_t* indices, int indexCount, int count, int* granted) {
    return Append(texture, state, vertexCount, indices, indexCount, count, granted);
}

void KCRender::NewBatch(KS_TEXTURE* texture, KS_RENDER_STATE state) {
    // The waiting meshes must be drawn under the old texture and state, so this comes before any
    // device call.
    Flush();
    if (state.IsTextured() && texture) {
        // The record may come from another thread and have no device texture yet, or hold newer
        // pixels; both are settled before it is bound.
        EnsureDeviceTexture(texture);
        m_device->SetTexture(texture->texture);
        m_currentTexture = texture;
    } else {
        m_device->SetTexture(nullptr);
        m_currentTexture = nullptr;
    }
    ApplyState(state);
}

bool KCRender::LockBatch() {
    // At the start of a batch nothing in the buffers is needed any more, so the device may discard
    // them. Later locks must keep what the batch has written.
    const bool discard = m_batchVertices == 0;
    m_lockedVertices = m_device->LockVertices(m_batchVertices, kVertexCapacity - m_batchVertices, discard);
    if (!m_lockedVertices) return false;
    m_lockedIndices = m_device->LockIndices(m_batchIndices, kIndexCapacity - m_batchIndices, discard);
    if (!m_lockedIndices) {
        // Both buffers are locked or neither: UnlockBatch looks only at the vertex pointer, so a
        // lone vertex lock has to be undone here, with nothing committed.
        m_device->CommitVertices(0);
        m_device->UnlockVertices();
        m_lockedVertices = nullptr;
        return false;
    }
    m_lockStartVertices = m_batchVertices;
    m_lockStartIndices = m_batchIndices;
    return true;
}

void KCRender::UnlockBatch() {
    if (!m_lockedVertices) return;
    // Only what was written since the lock is committed, not the whole locked range.
    m_device->CommitVertices(m_batchVertices - m_lockStartVertices);
    m_device->UnlockVertices();
    m_device->CommitIndices(m_batchIndices - m_lockStartIndices);
    m_device->UnlockIndices();
    m_lockedVertices = nullptr;
    m_lockedIndices = nullptr;
}

void KCRender::SetWorld() {
    if (!m_currentCamera) return;
    // Vertices arrive already in world space, so the device's world slot carries the camera, and
    // its view slot holds the fixed flip set by ResetDevice.
    const KS_MATRIX4& view = m_currentCamera->view;
    if (m_worldSet && std::memcmp(&m_world, &view, sizeof view) == 0) return;
    m_device->SetTransform(KE_TRANSFORM::World, view);
    m_world = view;
    m_worldSet = true;
}

void KCRender::Flush() {
    // The device has to get its buffers back before it draws from them.
    if (m_device) UnlockBatch();
    if (m_batchVertices == 0) return;
    ++m_batches;
    // Every mesh brought indices (its own or implicit ones), so the batch
    // draws indexed.
    int count = 0;
    const KE_PRIMITIVE type = PrimitiveOf(m_state.GetPrimitive(), m_batchIndices, &count);
    if (count > 0 && m_device) {
        SetWorld();
        m_device->DrawIndexed(type, m_batchVertices, count);
    }
    // Cleared even if nothing could be drawn, so an undrawable batch cannot block the ones after
    // it.
    m_batchVertices = 0;
    m_batchIndices = 0;
}

// Compares the new key with the last one and sends mostly the differences. NewBatch calls it
// straight after Flush, because the changes would otherwise also affect meshes that are still
// waiting.
void KCRender::ApplyState(KS_RENDER_STATE key) {
    if (key == m_state || !m_device) return;
    ++m_stateChanges;
    const KS_RENDER_STATE old = m_state;

    if (key.IsOpaque() && !old.IsOpaque()) {
        m_device->SetAlphaBlend(false);  // an opaque entry switches blending off whatever bit 1 says
    } else if (key.IsBlend() != old.IsBlend() || (old.IsOpaque() && !key.IsOpaque())) {
        // Leaving an opaque key sends the blend bit even if it has not changed, since the opaque
        // key had switched blending off.
        m_device->SetAlphaBlend(key.IsBlend());
    }
    if (key.IsAdditive() != old.IsAdditive()) m_device->SetAdditive(key.IsAdditive());

    const uint32_t filter = key.GetFilter();
    if (filter != old.GetFilter()) {
        if (filter <= 1) {
            // Filters 0 and 1 both mean point sampling, so a change between them needs no device
            // call.
            if (old.GetFilter() > 1) m_device->SetFilter(KE_FILTER::Point, KE_FILTER::Point);
        } else if (filter == 2) {
            m_device->SetFilter(KE_FILTER::Linear, KE_FILTER::Linear);
        } else if (filter == 3) {
            // Anisotropic filtering is chosen separately for enlarging and shrinking, with linear
            // where the device lacks it.
            const KS_DEVICE_CAPS caps = m_device->GetCaps();
            m_device->SetFilter(caps.anisotropicMag ? KE_FILTER::Anisotropic : KE_FILTER::Linear,
                                caps.anisotropicMin ? KE_FILTER::Anisotropic : KE_FILTER::Linear);
        }
    }
    if (key.IsZTest() != old.IsZTest()) m_device->SetZEnable(key.IsZTest());
    if (key.IsLighting() != old.IsLighting()) m_device->SetLighting(key.IsLighting());
    // Field 3 is drawn as a point list like field 0; this switch is what makes them sprites.
    if (key.GetPrimitive() != old.GetPrimitive()) m_device->SetPointSprites(key.GetPrimitive() == 3);
    if (key.IsCameraB() != old.IsCameraB()) {
        // Flush uses m_currentCamera and m_state, so anything waiting must go out before either
        // changes.
        Flush();
        m_currentCamera = key.IsCameraB() ? m_cameraB : m_cameraA;
        m_device->SetTransform(KE_TRANSFORM::Projection, m_projection);
    }
    const uint32_t address = key.GetAddressMode();
    // Bit 0 goes to the first argument and bit 1 to the second: mode 2 gives false and true.
    m_device->SetAddressMode((address & 1) != 0, (address & 2) != 0);
    m_device->SetAntialias(key.IsAntialias());
    m_state = key;
}

bool KCRender::SaveScreenshot(const std::string& path) {
    if (!m_device) return false;
    // Meshes still in the batch would otherwise be missing from the picture.
    Flush();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!m_device->ReadBackBuffer(&w, &h, pixels)) return false;
    return SavePng(path, w, h, pixels);
}

// ---------------------------------------------------------------------------
// Textures

bool KCRender::OnMainThread() const { return std::this_thread::get_id() == m_mainThread; }

bool KCRender::OwnsTexture(KS_TEXTURE* texture) const {
    std::lock_guard<std::mutex> lock(m_tableLock);
    // Only the pointer's value is looked up and it is never followed, so a pointer to a freed
    // texture can be asked about.
    return m_textures.count(texture) != 0;
}

size_t KCRender::GetTextureBytes() const {
    // Four bytes per texel, so 256 x 128 counts as 131072. Records waiting for release are
    // included below, as they are not freed yet.
    const auto bytes = [](const KS_TEXTURE* t) { return size_t(t->width) * size_t(t->height) * 4; };
    std::lock_guard<std::mutex> lock(m_tableLock);
    size_t total = 0;
    for (const KS_TEXTURE* t : m_textures) total += bytes(t);
    for (const KS_TEXTURE* t : m_releaseQueue) total += bytes(t);
    return total;
}

KS_TEXTURE* KCRender::CreateTexture(int width, int height) {
    if (width <= 0 || height <= 0 || !m_device || !m_deviceCreated) return nullptr;
    auto* record = new KS_TEXTURE;
    record->width = width;
    record->height = height;
    if (OnMainThread()) {
        record->texture = m_device->CreateTexture(width, height);
        if (!record->texture) {
            delete record;
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_textures.insert(record);
    } else {
        std::lock_guard<std::mutex> lock(m_tableLock);
        // Off the main thread only the record is made. Its device texture stays null until the
        // next BeginFrame, or until a batch first uses it.
        m_textures.insert(record);
        m_createQueue.push_back(record);
    }
    return record;
}

KS_TEXTURE* KCRender::LoadTexture(const std::string& path) {
    KS_IMAGE image;
    // A failed load gives the shared default texture and not null, so callers can draw with the
    // result. ReleaseTexture refuses that texture, so handing it back does no harm.
    if (!m_device || !m_deviceCreated || !DecodeImageFile(path, image)) return FallbackTexture();
    return AddDecodedTexture(image.width, image.height, std::move(image.pixels));
}

KS_TEXTURE* KCRender::LoadTextureFromMemory(const void* data, size_t size) {
    KS_IMAGE image;
    if (!m_device || !m_deviceCreated || !DecodeImage(data, size, image)) return FallbackTexture();
    return AddDecodedTexture(image.width, image.height, std::move(image.pixels));
}

KS_TEXTURE* KCRender::FallbackTexture() {
    if (m_defaultTexture) return m_defaultTexture;
    ShowMessageBox("error", "defaultTexture not exist!!!");
    return nullptr;
}

KS_TEXTURE* KCRender::AddDecodedTexture(int width, int height, std::vector<uint32_t>&& pixels) {
    auto* record = new KS_TEXTURE;
    record->width = width;
    record->height = height;
    if (OnMainThread()) {
        record->texture = m_device->CreateTextureFrom(width, height, pixels.data());
        if (!record->texture) {
            delete record;
            return FallbackTexture();
        }
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_textures.insert(record);
    } else {
        // Decoded here; the device texture is made on the main thread.
        record->pending = std::move(pixels);
        record->uploadPending = true;
        // The record is complete before it enters the table and the queue, because from then on
        // the main thread may work on it.
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_textures.insert(record);
        m_createQueue.push_back(record);
    }
    return record;
}

int KCRender::ReleaseTexture(KS_TEXTURE* texture) {
    if (!texture || texture == m_defaultTexture) return -1;
    return ReleaseTextureRecord(texture);
}

int KCRender::ReleaseTextureRecord(KS_TEXTURE* texture) {
    if (!texture) return -1;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        // Erasing doubles as the validity check: a second release, or a pointer that is not in the
        // table, ends here before the record is touched.
        if (!m_textures.erase(texture)) return -1;
        if (texture == m_defaultTexture) m_defaultTexture = nullptr;
        // A queued record must not outlive its table entry, or ProcessPendingTextures would work
        // on freed memory.
        m_createQueue.erase(std::remove(m_createQueue.begin(), m_createQueue.end(), texture), m_createQueue.end());
        if (!OnMainThread()) {
            m_releaseQueue.push_back(texture);  // freed on the main thread
            return 1;
        }
    }
    DestroyRecord(texture);
    return 1;
}

void KCRender::DestroyRecord(KS_TEXTURE* texture) {
    // The pending batch may still draw with it: draw that first.
    if (texture == m_currentTexture) {
        Flush();
        // Unbound before it is released. The cached pointer is cleared too, as a later record at
        // the same address would otherwise pass for the bound one.
        if (m_device) m_device->SetTexture(nullptr);
        m_currentTexture = nullptr;
    }
    if (m_device && texture->texture) m_device->ReleaseTexture(texture->texture);
    delete texture;
}

void KCRender::ProcessPendingTextures() {
    std::vector<KS_TEXTURE*> released;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        // The lock is held because other threads may be replacing a record's waiting pixels.
        for (KS_TEXTURE* t : m_createQueue) MakeDeviceTexture(t);
        // Emptied even if a texture could not be made; EnsureDeviceTexture tries again when it is
        // drawn with.
        m_createQueue.clear();
        released.swap(m_releaseQueue);
    }
    // Destroying a record can flush the batch, so it is done without the lock.
    for (KS_TEXTURE* t : released) DestroyRecord(t);
}

void KCRender::EnsureDeviceTexture(KS_TEXTURE* texture) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    if (!texture->texture || texture->uploadPending) MakeDeviceTexture(texture);
}

// The caller must hold m_tableLock, which guards the waiting pixels.
void KCRender::MakeDeviceTexture(KS_TEXTURE* texture) {
    if (!m_device) return;
    if (!texture->texture && texture->uploadPending && !texture->pending.empty()) {
        // A new texture whose pixels are already waiting is made and filled in one call. On
        // failure the pixels are kept for another try.
        texture->texture = m_device->CreateTextureFrom(texture->width, texture->height, texture->pending.data());
        if (texture->texture) {
            texture->pending.clear();
            texture->pending.shrink_to_fit();
            texture->uploadPending = false;
        }
        return;
    }
    // Reached by textures without waiting pixels, which are made with no upload, and by existing
    // ones that only need newer pixels.
    if (!texture->texture) texture->texture = m_device->CreateTexture(texture->width, texture->height);
    if (texture->texture && texture->uploadPending) {
        UploadPixels(texture, texture->pending.data());
        texture->pending.clear();
        texture->pending.shrink_to_fit();
        texture->uploadPending = false;
    }
}

void KCRender::UploadPixels(KS_TEXTURE* texture, const uint32_t* pixels) {
    if (!texture->texture || !pixels) return;
    void* bits = nullptr;
    int pitch = 0;
    if (!m_device->LockTexture(texture->texture, &bits, &pitch) || !bits) return;
    // Only the area common to the record and the device texture is copied. Source rows still step
    // by the record's full width, and target rows by the pitch, which may include padding.
    const int w = std::min(texture->width, texture->texture->width);
    const int h = std::min(texture->height, texture->texture->height);
    const size_t rowBytes = size_t(std::max(w, 0)) * 4;
    if (pitch >= int(rowBytes)) {
        auto* dst = static_cast<unsigned char*>(bits);
        for (int y = 0; y < h; ++y)
            std::memcpy(dst + size_t(y) * size_t(pitch), pixels + size_t(y) * size_t(texture->width), rowBytes);
    }
    m_device->UnlockTexture(texture->texture);
}

void KCRender::SetTexturePixels(KS_TEXTURE* texture, const uint32_t* pixels) {
    if (!pixels) return;
    std::unique_lock<std::mutex> lock(m_tableLock);
    // Records that are not in the table, such as released ones, are ignored.
    if (!m_textures.count(texture)) return;
    if (OnMainThread() && m_device) {
        // Older pixels that still wait would otherwise land over these later.
        texture->uploadPending = false;
        texture->pending.clear();
        if (!texture->texture) MakeDeviceTexture(texture);
        // The upload needs no lock: records are deleted only on the main thread, which is this
        // one.
        lock.unlock();
        if (texture->texture) UploadPixels(texture, pixels);
        return;
    }
    // The pixels are copied because the upload happens later; the caller must supply width x
    // height of them.
    texture->pending.assign(pixels, pixels + size_t(texture->width) * size_t(texture->height));
    if (!texture->uploadPending) {
        texture->uploadPending = true;
        // A texture just created on another thread may already be queued for its device texture,
        // and one entry serves both purposes.
        if (std::find(m_createQueue.begin(), m_createQueue.end(), texture) == m_createQueue.end())
            m_createQueue.push_back(texture);
    }
}

KCDeviceTexture* KIRenderDevice::CreateTextureFrom(int width, int height, const uint32_t* pixels) {
    KCDeviceTexture* texture = CreateTexture(width, height);
    void* bits = nullptr;
    int pitch = 0;
    // Null only if the texture could not be made; if its memory cannot be locked, it is returned
    // without the pixels.
    if (!texture || !pixels || !LockTexture(texture, &bits, &pitch) || !bits) return texture;
    const size_t rowBytes = size_t(width) * 4;
    if (pitch >= int(rowBytes))
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<unsigned char*>(bits) + size_t(y) * size_t(pitch), pixels + size_t(y) * size_t(width),
                        rowBytes);
    UnlockTexture(texture);
    return texture;
}

void KS_TEXTURE::SetPixels(const uint32_t* pixels) {
    // Without a renderer the call does nothing.
    if (gRender) gRender->SetTexturePixels(this, pixels);
}

}  // namespace KSM
