// The OpenGL device: fixed-function GL (2.1 compatibility, runs on Mesa's
// llvmpipe) on SDL's GL context for the window. One stream vertex buffer and
// one index buffer, filled from CPU staging copies and uploaded once per draw.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "device.h"
#include "render.h"

#ifndef GL_ARRAY_BUFFER
// Headers that stop at GL 1.1 lack these names. The values are fixed by the GL standard, so they
// do not depend on the driver.
#define GL_ARRAY_BUFFER 0x8892
#define GL_ELEMENT_ARRAY_BUFFER 0x8893
#define GL_STREAM_DRAW 0x88E0
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif
#ifndef GL_POINT_SPRITE
#define GL_POINT_SPRITE 0x8861
#define GL_COORD_REPLACE 0x8862
#endif
#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif

namespace KSM {

namespace {

using PFN_GenBuffers = void(APIENTRY*)(GLsizei, GLuint*);
using PFN_DeleteBuffers = void(APIENTRY*)(GLsizei, const GLuint*);
using PFN_BindBuffer = void(APIENTRY*)(GLenum, GLuint);
using PFN_BufferData = void(APIENTRY*)(GLenum, ptrdiff_t, const void*, GLenum);
using PFN_BufferSubData = void(APIENTRY*)(GLenum, ptrdiff_t, ptrdiff_t, const void*);

// The record behind the KCDeviceTexture pointers this device hands out. The device casts them back
// with static_cast, so only its own textures may be passed in. The -1 values match no real
// setting, which makes ApplySampler send the filters and wrap modes the first time.
struct KCGLTexture : KCDeviceTexture {
    GLuint name = 0;
    std::vector<uint32_t> staging;  // the locked level
    // Sampler settings last applied to this texture (GL keeps them per texture).
    GLint mag = -1, min = -1, wrapS = -1, wrapT = -1;
    float anisotropy = -1.0f;
};

// Needs a current context; without one glGetString gives null and the answer is false. The list is
// one space-separated string, so a hit counts only as a whole word: "GL_EXT_vertex_array" must not
// be found inside "GL_EXT_vertex_array_bgra". After a partial hit the search goes on one character
// further.
bool HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t len = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[len] == ' ' || p[len] == '\0')) return true;
    return false;
}

// Triangles leave the switch and share the final return, which also gives a value outside the
// enumerators a defined result. IndicesPer follows the same pattern, and the two must agree on
// each type.
GLenum ModeOf(KE_PRIMITIVE type) {
    switch (type) {
        case KE_PRIMITIVE::PointList: return GL_POINTS;
        case KE_PRIMITIVE::LineList: return GL_LINES;
        case KE_PRIMITIVE::TriangleList: break;
    }
    return GL_TRIANGLES;
}

// Turns a primitive count into an element count: 10 lines need 20 indices, 10 triangles need 30.
// Draw uses the same figure for vertices.
int IndicesPer(KE_PRIMITIVE type) {
    switch (type) {
        case KE_PRIMITIVE::PointList: return 1;
        case KE_PRIMITIVE::LineList: return 2;
        case KE_PRIMITIVE::TriangleList: break;
    }
    return 3;
}

// Row-vector product a x b of row-major matrices.
void MultiplyRowMajor(const float a[16], const float b[16], float out[16]) {
    // The result is written while the inputs are still being read, so out must not be the same
    // array as a or b.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            out[i * 4 + j] = s;
        }
}

// Callers fill CPU copies through the lock and commit methods; PrepareDraw sends the changed part
// just before a draw. Blend, depth and lighting calls go to GL at once, while matrices wait behind
// dirty flags and sampler settings are remembered and applied to the bound texture. Create comes
// first, then CreateBuffers and SetDefaultStates before the first draw, since only
// SetDefaultStates enables the vertex arrays. GL calls act on the thread's current context, so
// methods that may run outside a scene call MakeCurrent themselves.
class KCGLDevice : public KIRenderDevice {
public:
    explicit KCGLDevice(SDL_Window* window) : m_window(window) {}

    // GL objects can only be deleted while their context is current, so the buffers go before the
    // context. Textures are not tracked here: their records belong to whoever created them and
    // come back through ReleaseTexture.
    ~KCGLDevice() override {
        if (!m_context) return;
        MakeCurrent();
        ReleaseBuffers();
        SDL_GL_DeleteContext(m_context);
    }

    // --- device -------------------------------------------------------------
    bool Create(const KS_PRESENT_PARAMS& params) override {
        if (!m_window) return false;
        // A repeated call keeps the existing context, and with it the textures and buffers made in
        // it.
        if (!m_context) {
            // The window's visual was chosen when it was made (SDL's defaults:
            // double-buffered, a depth buffer); the context must match it, so
            // no attribute is changed here.
            m_context = SDL_GL_CreateContext(m_window);
            if (!m_context) return false;
        }
        MakeCurrent();
        // The entry points are looked up only after the context is current, because on some
        // platforms the addresses belong to a context.
        m_genBuffers = reinterpret_cast<PFN_GenBuffers>(SDL_GL_GetProcAddress("glGenBuffers"));
        m_deleteBuffers = reinterpret_cast<PFN_DeleteBuffers>(SDL_GL_GetProcAddress("glDeleteBuffers"));
        m_bindBuffer = reinterpret_cast<PFN_BindBuffer>(SDL_GL_GetProcAddress("glBindBuffer"));
        m_bufferData = reinterpret_cast<PFN_BufferData>(SDL_GL_GetProcAddress("glBufferData"));
        m_bufferSubData = reinterpret_cast<PFN_BufferSubData>(SDL_GL_GetProcAddress("glBufferSubData"));
        // All five functions or none: with one missing, draws read straight from the CPU copies as
        // client-side arrays.
        m_useBuffers = m_genBuffers && m_deleteBuffers && m_bindBuffer && m_bufferData && m_bufferSubData;
        // Decides whether vertex colours can be passed as stored or must go through SwizzleInto
        // first.
        m_bgra = HasExtension("GL_EXT_vertex_array_bgra") || HasExtension("GL_ARB_vertex_array_bgra");
        if (HasExtension("GL_EXT_texture_filter_anisotropic") || HasExtension("GL_ARB_texture_filter_anisotropic")) {
            GLfloat maxAniso = 1.0f;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
            m_caps.maxAnisotropy = std::max(1.0f, maxAniso);
            m_caps.anisotropicMag = m_caps.anisotropicMin = true;
        }
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
        SDL_GL_SetSwapInterval(params.presentInterval);
        m_lost = false;
        return true;
    }

    // The GL context survives a minimised window, so nothing has to be rebuilt; clearing m_lost is
    // what lets TestCooperativeLevel report Ok again.
    bool Reset(const KS_PRESENT_PARAMS& params) override {
        if (!m_context) return false;
        MakeCurrent();
        SDL_GL_SetSwapInterval(params.presentInterval);
        m_lost = false;
        return true;
    }

    // A minimised window stands for a lost device; once restored, it needs a reset.
    KE_DEVICE_STATUS TestCooperativeLevel() override {
        if (!m_context) return KE_DEVICE_STATUS::NotReset;
        // The flag is remembered so that the first query after restoring the window yields
        // NotReset, not Ok, until Reset or Create clears it.
        if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) {
            m_lost = true;
            return KE_DEVICE_STATUS::Lost;
        }
        return m_lost ? KE_DEVICE_STATUS::NotReset : KE_DEVICE_STATUS::Ok;
    }

    KS_DEVICE_CAPS GetCaps() const override { return m_caps; }

    bool BeginScene() override {
        if (!m_context) return false;
        MakeCurrent();
        int w = 0, h = 0;
        // Read for each scene so the viewport follows window resizes. The drawable size is in
        // pixels and can exceed the window size on high-DPI displays.
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        glViewport(0, 0, w, h);
        return true;
    }

    void EndScene() override {}

    bool Clear(uint32_t color, float z, uint32_t stencil) override {
        if (!m_context) return false;
        // The colour is packed as AARRGGBB, while GL wants separate floats in RGBA order:
        // 0xFF204080 gives red 32/255, green 64/255, blue 128/255 and alpha 1.
        glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                     float(color & 0xFF) / 255.0f, float((color >> 24) & 0xFF) / 255.0f);
        glClearDepth(z);
        glClearStencil(GLint(stencil));
        // glClear obeys the depth write mask, so with writes switched off the depth buffer would
        // keep its old contents.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return glGetError() == GL_NO_ERROR;
    }

    void Present() override {
        if (!m_context) return;
        SDL_GL_SwapWindow(m_window);
        // A swap on an offscreen surface may not submit the frame, and the
        // driver keeps every orphaned buffer of an unsubmitted frame alive.
        glFlush();
    }

    // --- dynamic buffers ------------------------------------------------------
    bool CreateBuffers(int vertexCount, int indexCount) override {
        // The context must exist by now. Both counts have to be positive, because one call makes
        // the vertex and the index buffer together.
        if (!m_context || vertexCount <= 0 || indexCount <= 0) return false;
        ReleaseBuffers();
        m_vertices.assign(size_t(vertexCount), KS_VERTEX());
        m_indices.assign(size_t(indexCount), 0);
        if (m_useBuffers) {
            m_genBuffers(1, &m_vbo);
            m_genBuffers(1, &m_ibo);
            m_bindBuffer(GL_ARRAY_BUFFER, m_vbo);
            // A null pointer allocates storage without filling it; the contents follow with the
            // first upload.
            m_bufferData(GL_ARRAY_BUFFER, ptrdiff_t(m_vertices.size() * sizeof(KS_VERTEX)), nullptr, GL_STREAM_DRAW);
            m_bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
            m_bufferData(GL_ELEMENT_ARRAY_BUFFER, ptrdiff_t(m_indices.size() * sizeof(uint16_t)), nullptr,
                         GL_STREAM_DRAW);
        }
        m_vertexDirtyBegin = m_vertexDirtyEnd = 0;
        m_indexDirtyBegin = m_indexDirtyEnd = 0;
        m_vertexDiscard = m_indexDiscard = true;
        return true;
    }

    void ReleaseBuffers() override {
        // Also run by CreateBuffers before it allocates anew. Emptying the vectors makes later
        // locks return null and draws return early, so no call reaches the deleted buffers.
        if (m_useBuffers && m_context) {
            if (m_vbo) m_deleteBuffers(1, &m_vbo);
            if (m_ibo) m_deleteBuffers(1, &m_ibo);
        }
        m_vbo = m_ibo = 0;
        m_vertices.clear();
        m_indices.clear();
    }

    KS_VERTEX* LockVertices(int offset, int count, bool discard) override {
        // The sum is formed in size_t, so a large offset plus a large count cannot overflow int
        // and slip past the bound.
        if (offset < 0 || count <= 0 || size_t(offset) + size_t(count) > m_vertices.size()) return nullptr;
        if (discard) {
            // Discard only sets a flag here; the storage is replaced by the next upload. The dirty
            // range restarts empty at the offset, since earlier changes no longer need sending.
            m_vertexDiscard = true;
            m_vertexDirtyBegin = m_vertexDirtyEnd = offset;
        }
        // The range is saved before it grows, so that CommitVertices can go back to it. Until then
        // the whole locked span counts as dirty, and a caller that never commits still has
        // everything uploaded.
        m_vertexLock = {offset, m_vertexDirtyBegin, m_vertexDirtyEnd};
        Grow(m_vertexDirtyBegin, m_vertexDirtyEnd, offset, offset + count);
        return &m_vertices[size_t(offset)];
    }

    // Nothing to do: the lock returned a pointer into the staging vector, and the upload waits for
    // the draw. That pointer stays good until CreateBuffers or ReleaseBuffers changes the vector.
    void UnlockVertices() override {}
    void CommitVertices(int written) override { m_vertexLock.Commit(written, m_vertexDirtyBegin, m_vertexDirtyEnd); }

    // Works as LockVertices does, with its own range, flag and saved lock. The indices are 16 bits
    // wide, so they can address vertices 0 to 65535.
    uint16_t* LockIndices(int offset, int count, bool discard) override {
        if (offset < 0 || count <= 0 || size_t(offset) + size_t(count) > m_indices.size()) return nullptr;
        if (discard) {
            m_indexDiscard = true;
            m_indexDirtyBegin = m_indexDirtyEnd = offset;
        }
        m_indexLock = {offset, m_indexDirtyBegin, m_indexDirtyEnd};
        Grow(m_indexDirtyBegin, m_indexDirtyEnd, offset, offset + count);
        return &m_indices[size_t(offset)];
    }

    void UnlockIndices() override {}
    void CommitIndices(int written) override { m_indexLock.Commit(written, m_indexDirtyBegin, m_indexDirtyEnd); }

    // --- states -------------------------------------------------------------
    void SetTransform(KE_TRANSFORM which, const KS_MATRIX4& matrix) override {
        // World and view share one flag because GL holds their product as a single modelview
        // matrix; a change to either means multiplying again.
        float* target = which == KE_TRANSFORM::World ? m_world : which == KE_TRANSFORM::View ? m_view : m_projection;
        std::memcpy(target, &matrix.m[0][0], sizeof(float) * 16);
        if (which == KE_TRANSFORM::Projection) m_projectionDirty = true;
        else m_modelViewDirty = true;
    }

    void SetAlphaBlend(bool on) override { on ? glEnable(GL_BLEND) : glDisable(GL_BLEND); }

    // Both modes weigh the source by its alpha and differ in what is kept of the target. At alpha
    // 0.25 normal blending keeps 0.75 of it, additive keeps all of it and so can only brighten.
    void SetAdditive(bool on) override { glBlendFunc(GL_SRC_ALPHA, on ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA); }

    void SetFilter(KE_FILTER mag, KE_FILTER min) override {
        // Kept even when no texture is bound; SetTexture applies the values to the next one.
        m_mag = mag;
        m_min = min;
        ApplySampler();
    }

    void SetZEnable(bool on) override {
        if (on) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }

    // Vertex colours feed the material; with no lights only the (black)
    // ambient term is left, as on the original device.
    void SetLighting(bool on) override {
        if (on) {
            glEnable(GL_LIGHTING);
            glEnable(GL_COLOR_MATERIAL);
            glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
            glDisable(GL_NORMALIZE);
        } else {
            glDisable(GL_LIGHTING);
            glDisable(GL_COLOR_MATERIAL);
        }
    }

    void SetPointSprites(bool on) override {
        if (on) {
            glEnable(GL_POINT_SPRITE);
            // Makes GL generate texture coordinates across each point; without it the whole point
            // would sample the single coordinate of its vertex.
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
        } else {
            glDisable(GL_POINT_SPRITE);
        }
    }

    void SetAddressMode(bool wrapU, bool wrapV) override {
        m_wrapU = wrapU;
        m_wrapV = wrapV;
        ApplySampler();
    }

    void SetAntialias(bool on) override {
        if (on) {
            glEnable(GL_MULTISAMPLE);
            glEnable(GL_LINE_SMOOTH);
        } else {
            glDisable(GL_MULTISAMPLE);
            glDisable(GL_LINE_SMOOTH);
        }
    }

    void SetDefaultStates() override {
        if (!m_context) return;
        MakeCurrent();
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        // Removes GL's default ambient light of 0.2, which would otherwise tint lit geometry even
        // with no light enabled.
        const GLfloat black[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_POINT_SPRITE);
        glPointSize(1.0f);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // PrepareDraw sets the array pointers but never enables the arrays, so without these four
        // calls its pointers would be ignored.
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The remembered state has to match what GL was just given. No texture is bound at this
        // point, so the filter and wrap values take effect at the next SetTexture.
        m_mag = m_min = KE_FILTER::Point;
        m_wrapU = m_wrapV = true;
        m_bound = nullptr;
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        // Forces both matrices to be loaded at the next draw, whatever the GL stacks hold now.
        m_modelViewDirty = m_projectionDirty = true;
    }

    void SetTexture(KCDeviceTexture* texture) override {
        auto* t = static_cast<KCGLTexture*>(texture);
        m_bound = t;
        if (t) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, t->name);
            // The texture may carry settings from an earlier use, so it is brought in line after
            // binding; glTexParameter acts on the bound texture.
            ApplySampler();
        } else {
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
    }

    // --- drawing ------------------------------------------------------------
    void DrawIndexed(KE_PRIMITIVE type, int vertexCount, int primitiveCount) override {
        const int indexCount = primitiveCount * IndicesPer(type);
        // Draws always start at index 0, so the count alone is enough for the bounds test.
        if (!m_context || vertexCount <= 0 || primitiveCount <= 0 || size_t(indexCount) > m_indices.size()) return;
        PrepareDraw();
        if (m_useBuffers) {
            // The index buffer must be bound before UploadIndices, which writes to whatever is
            // bound. The last argument of glDrawElements is then an offset into it, and null means
            // its start; without buffers it is a real address.
            m_bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
            UploadIndices();
            glDrawElements(ModeOf(type), indexCount, GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawElements(ModeOf(type), indexCount, GL_UNSIGNED_SHORT, m_indices.data());
        }
    }

    void Draw(KE_PRIMITIVE type, int primitiveCount) override {
        const int vertexCount = primitiveCount * IndicesPer(type);
        if (!m_context || primitiveCount <= 0 || size_t(vertexCount) > m_vertices.size()) return;
        PrepareDraw();
        glDrawArrays(ModeOf(type), 0, vertexCount);
    }

    // --- textures -----------------------------------------------------------
    KCDeviceTexture* CreateTexture(int width, int height) override { return CreateTextureFrom(width, height, nullptr); }

    // Without pixels the level starts blank (GL would leave it undefined).
    KCDeviceTexture* CreateTextureFrom(int width, int height, const uint32_t* pixels) override {
        // m_maxTextureSize is the driver's limit read in Create; a texture beyond it is refused
        // before any GL object exists.
        if (!m_context || width <= 0 || height <= 0 || width > m_maxTextureSize || height > m_maxTextureSize)
            return nullptr;
        MakeCurrent();
        // Empties the queue of older errors, so that the check after the upload speaks for this
        // texture alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        auto* t = new KCGLTexture;
        t->width = width;
        t->height = height;
        glGenTextures(1, &t->name);
        glBindTexture(GL_TEXTURE_2D, t->name);
        // Only level 0 exists. GL's default minifying filter expects a full mipmap chain, and
        // without this limit the texture would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        std::vector<uint32_t> zeros;
        if (!pixels) zeros.assign(size_t(width) * size_t(height), 0u);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels ? pixels : zeros.data());
        const bool ok = glGetError() == GL_NO_ERROR;
        // Creation bound the new texture behind m_bound's back; this puts back the one the next
        // draw expects, on success and failure alike.
        RestoreBinding();
        if (!ok) {
            glDeleteTextures(1, &t->name);
            delete t;
            return nullptr;
        }
        return t;
    }

    void ReleaseTexture(KCDeviceTexture* texture) override {
        auto* t = static_cast<KCGLTexture*>(texture);
        if (!t) return;
        // Unbinding first keeps m_bound from pointing at freed memory, which ApplySampler and
        // RestoreBinding would read.
        if (m_bound == t) SetTexture(nullptr);
        if (m_context) {
            MakeCurrent();
            glDeleteTextures(1, &t->name);
        }
        delete t;
    }

    bool LockTexture(KCDeviceTexture* texture, void** bits, int* pitch) override {
        auto* t = static_cast<KCGLTexture*>(texture);
        if (!t || !bits || !pitch) return false;
        // The staging copy starts as zeros, not as the texture's present contents, so the caller
        // has to write every pixel it wants to keep. The pitch is in bytes: a width of 64 gives
        // 256.
        t->staging.assign(size_t(t->width) * size_t(t->height), 0u);
        *bits = t->staging.data();
        *pitch = t->width * 4;
        return true;
    }

    void UnlockTexture(KCDeviceTexture* texture) override {
        auto* t = static_cast<KCGLTexture*>(texture);
        // An empty staging copy means there was no lock, or it was already sent, so there is
        // nothing to upload.
        if (!t || t->staging.empty() || !m_context) return;
        MakeCurrent();
        glBindTexture(GL_TEXTURE_2D, t->name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_BGRA, GL_UNSIGNED_BYTE, t->staging.data());
        RestoreBinding();
        t->staging.clear();
        // clear alone would keep the allocation, leaving a full-size copy in memory for each
        // texture ever locked.
        t->staging.shrink_to_fit();
    }

    // --- read-back ------------------------------------------------------------
    bool ReadBackBuffer(int* width, int* height, std::vector<uint32_t>& pixels) override {
        if (!m_context || !width || !height) return false;
        MakeCurrent();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        if (w <= 0 || h <= 0) return false;
        std::vector<uint32_t> upsideDown(size_t(w) * size_t(h));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, upsideDown.data());
        if (glGetError() != GL_NO_ERROR) return false;
        pixels.resize(upsideDown.size());
        // GL returns the bottom row first and callers get the top row first: with h = 3, output
        // row 0 comes from row 2 and output row 2 from row 0.
        for (int y = 0; y < h; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(w)], &upsideDown[size_t(h - 1 - y) * size_t(w)], size_t(w) * 4);
        *width = w;
        *height = h;
        return true;
    }

private:
    // The last lock of a buffer and the dirty range before it, so that a
    // commit can shrink the range to what was filled.
    struct KS_LOCK {
        int offset = 0;
        int dirtyBegin = 0, dirtyEnd = 0;

        // Starts again from the range before the lock and adds only what was written. With 0..40
        // dirty, a lock of 100 at offset 40 makes 0..140, and committing 10 brings it down to
        // 0..50. Committing 0 or less restores the old range.
        void Commit(int written, int& begin, int& end) const {
            begin = dirtyBegin;
            end = dirtyEnd;
            if (written > 0) Grow(begin, end, offset, offset + written);
        }
    };

    static void Grow(int& begin, int& end, int from, int to) {
        // Equal ends mean an empty range, which is replaced and not merged; otherwise 0..0 joined
        // with 200..210 would become 0..210. Two separate ranges become one span: 0..10 and 50..60
        // give 0..60, and the gap is sent again from the staging copy.
        if (begin == end) {
            begin = from;
            end = to;
        } else {
            begin = std::min(begin, from);
            end = std::max(end, to);
        }
    }

    void MakeCurrent() {
        // Another context may be current on this thread, and GL calls would then land there. The
        // comparison skips the switch when none is needed.
        if (m_context && SDL_GL_GetCurrentContext() != m_context) SDL_GL_MakeCurrent(m_window, m_context);
    }

    void RestoreBinding() { glBindTexture(GL_TEXTURE_2D, m_bound ? m_bound->name : 0); }

    // GL keeps sampling parameters on the texture: bring the bound one in line.
    void ApplySampler() {
        KCGLTexture* t = m_bound;
        if (!t) return;
        // Either filter being anisotropic turns it on, because GL has one anisotropy value per
        // texture and not one for each direction. The base filter is then linear, as only Point
        // maps to nearest.
        const bool aniso = m_mag == KE_FILTER::Anisotropic || m_min == KE_FILTER::Anisotropic;
        const GLint mag = m_mag == KE_FILTER::Point ? GL_NEAREST : GL_LINEAR;
        const GLint min = m_min == KE_FILTER::Point ? GL_NEAREST : GL_LINEAR;
        const GLint wrapS = m_wrapU ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        const GLint wrapT = m_wrapV ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        const float anisotropy = aniso ? m_caps.maxAnisotropy : 1.0f;
        // Each assignment inside the call records the value just sent, so an unchanged setting
        // costs a comparison and no GL call.
        if (t->mag != mag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->mag = mag);
        if (t->min != min) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->min = min);
        if (t->wrapS != wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->wrapS = wrapS);
        if (t->wrapT != wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->wrapT = wrapT);
        if (t->anisotropy != anisotropy && (m_caps.anisotropicMag || m_caps.anisotropicMin))
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, t->anisotropy = anisotropy);
    }

    // Shared by both draw methods: brings matrices, vertex data and array pointers up to date. The
    // vertex buffer has to be bound before the upload and before the pointer calls, as both refer
    // to the current binding.
    void PrepareDraw() {
        MakeCurrent();
        if (m_modelViewDirty) {
            float modelView[16];
            // With row vectors the left matrix acts first, so a vertex goes through world and then
            // view.
            MultiplyRowMajor(m_world, m_view, modelView);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(modelView);  // row-major rows for row vectors = GL's column-major
            m_modelViewDirty = false;
        }
        if (m_projectionDirty) {
            // Depth 0..1 of the renderer's projection becomes GL's -1..1.
            static const float kDepthFix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
            float projection[16];
            // Multiplied on the right, so it acts after the projection and turns z into 2z - w.
            // Once divided by w, depth 0 becomes -1, 0.5 becomes 0 and 1 stays 1.
            MultiplyRowMajor(m_projection, kDepthFix, projection);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(projection);
            glMatrixMode(GL_MODELVIEW);
            m_projectionDirty = false;
        }
        const KS_VERTEX* base = nullptr;
        if (m_useBuffers) {
            m_bindBuffer(GL_ARRAY_BUFFER, m_vbo);
            UploadVertices();
        } else {
            // Client-side arrays are read from memory at each draw, so the whole copy is converted
            // here, without regard to the dirty range.
            if (!m_bgra) SwizzleInto(m_colorCopy, 0, int(m_vertices.size()));
            base = m_bgra ? m_vertices.data() : m_colorCopy.data();
        }
        // With a buffer bound the "pointers" are byte offsets into it.
        auto at = [base](size_t offset) -> const void* {
            if (!base) return reinterpret_cast<const void*>(offset);
            return reinterpret_cast<const char*>(base) + offset;
        };
        const GLsizei stride = sizeof(KS_VERTEX);
        glVertexPointer(3, GL_FLOAT, stride, at(offsetof(KS_VERTEX, x)));
        glNormalPointer(GL_FLOAT, stride, at(offsetof(KS_VERTEX, nx)));
        if (m_bgra) glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(offsetof(KS_VERTEX, color)));
        else glColorPointer(4, GL_UNSIGNED_BYTE, stride, at(offsetof(KS_VERTEX, color)));
        glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(KS_VERTEX, u)));
    }

    // Without BGRA vertex colours the bytes are put into RGBA order on the way.
    void SwizzleInto(std::vector<KS_VERTEX>& out, int begin, int end) {
        if (out.size() != m_vertices.size()) out.resize(m_vertices.size());
        for (int i = begin; i < end; ++i) {
            out[size_t(i)] = m_vertices[size_t(i)];
            const uint32_t c = m_vertices[size_t(i)].color;
            // Alpha and green stay put while red and blue trade places: 0x80112233 becomes
            // 0x80332211, which little-endian memory holds as the bytes 11 22 33 80, the RGBA
            // order GL reads.
            out[size_t(i)].color = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
        }
    }

    void UploadVertices() {
        // Nothing changed since the last upload, so repeated draws from the same data send
        // nothing. A pending discard then stays set for the next upload.
        if (m_vertexDirtyEnd <= m_vertexDirtyBegin) return;
        const size_t size = m_vertices.size() * sizeof(KS_VERTEX);
        // Giving the buffer new storage lets draws still in progress keep the old one, so the CPU
        // need not wait for them.
        if (m_vertexDiscard) m_bufferData(GL_ARRAY_BUFFER, ptrdiff_t(size), nullptr, GL_STREAM_DRAW);
        const KS_VERTEX* src = m_vertices.data();
        if (!m_bgra) {
            // Only the dirty part is converted; the rest of m_colorCopy still holds vertices
            // converted for earlier uploads.
            SwizzleInto(m_colorCopy, m_vertexDirtyBegin, m_vertexDirtyEnd);
            src = m_colorCopy.data();
        }
        m_bufferSubData(GL_ARRAY_BUFFER, ptrdiff_t(size_t(m_vertexDirtyBegin) * sizeof(KS_VERTEX)),
                        ptrdiff_t(size_t(m_vertexDirtyEnd - m_vertexDirtyBegin) * sizeof(KS_VERTEX)),
                        src + m_vertexDirtyBegin);
        m_vertexDirtyBegin = m_vertexDirtyEnd = 0;
        m_vertexDiscard = false;
    }

    void UploadIndices() {
        // Same steps as UploadVertices but without conversion, and it relies on DrawIndexed having
        // bound the index buffer.
        if (m_indexDirtyEnd <= m_indexDirtyBegin) return;
        const size_t size = m_indices.size() * sizeof(uint16_t);
        if (m_indexDiscard) m_bufferData(GL_ELEMENT_ARRAY_BUFFER, ptrdiff_t(size), nullptr, GL_STREAM_DRAW);
        m_bufferSubData(GL_ELEMENT_ARRAY_BUFFER, ptrdiff_t(size_t(m_indexDirtyBegin) * sizeof(uint16_t)),
                        ptrdiff_t(size_t(m_indexDirtyEnd - m_indexDirtyBegin) * sizeof(uint16_t)),
                        m_indices.data() + m_indexDirtyBegin);
        m_indexDirtyBegin = m_indexDirtyEnd = 0;
        m_indexDiscard = false;
    }

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_lost = false;
    KS_DEVICE_CAPS m_caps;
    GLint m_maxTextureSize = 2048;
    bool m_bgra = false;

    bool m_useBuffers = false;
    PFN_GenBuffers m_genBuffers = nullptr;
    PFN_DeleteBuffers m_deleteBuffers = nullptr;
    PFN_BindBuffer m_bindBuffer = nullptr;
    PFN_BufferData m_bufferData = nullptr;
    PFN_BufferSubData m_bufferSubData = nullptr;
    GLuint m_vbo = 0, m_ibo = 0;
    std::vector<KS_VERTEX> m_vertices;  // staging copy of the vertex buffer
    // The vertices with colours in RGBA order; filled only when m_bgra is false.
    std::vector<KS_VERTEX> m_colorCopy;
    std::vector<uint16_t> m_indices;
    // Half-open ranges counted in elements, not bytes; equal ends mean nothing is waiting for
    // upload.
    int m_vertexDirtyBegin = 0, m_vertexDirtyEnd = 0;
    int m_indexDirtyBegin = 0, m_indexDirtyEnd = 0;
    bool m_vertexDiscard = true, m_indexDiscard = true;
    KS_LOCK m_vertexLock, m_indexLock;

    float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool m_modelViewDirty = true, m_projectionDirty = true;

    // Not owned. It mirrors GL's texture binding, so code that binds another texture for a moment
    // calls RestoreBinding afterwards.
    KCGLTexture* m_bound = nullptr;
    KE_FILTER m_mag = KE_FILTER::Point, m_min = KE_FILTER::Point;
    bool m_wrapU = true, m_wrapV = true;
};

}  // namespace

// The device has no GL context until its Create method succeeds. It keeps the window pointer
// without owning it, and its destructor may still use it, so the window must outlive the device.
std::unique_ptr<KIRenderDevice> CreateGLDevice(SDL_Window* window) {
    return std::make_unique<KCGLDevice>(window);
}

}  // namespace KSM
