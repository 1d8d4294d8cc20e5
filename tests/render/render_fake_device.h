/*
 * Gives KCRender a device that lives in plain memory. A test sets the knobs, moves the device into
 * Init, keeps a raw pointer to it and looks at the public fields after each renderer call. State
 * changes are logged as text in the order they come, while creations, locks and draws only raise
 * counters. The buffer locks hand out pointers into ordinary vectors, so what the renderer wrote
 * can be read without a flush. The test quad supplies a ready mesh of four vertices and six
 * indices for one DrawTriangles call.
 */
#pragma once
// A render device that draws nothing and writes down what the renderer asks
// of it, for the tests of the renderer's own logic (state keys, textures,
// lost and reset devices) without a GPU.

#include <cstring>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/device.h"
#include "engine/render/render.h"

namespace render_test {

// Every texture this device makes is of this type, which is why the methods below can cast a base
// pointer down to it. They must not be given a texture from another device.
struct KCFakeDeviceTexture : KSM::KCDeviceTexture {
    std::vector<unsigned char> bytes;  // level 0, rows `pitch` bytes apart
    int pitch = 0;
};

class KCFakeDevice : public KSM::KIRenderDevice {
public:
    // Scripted answers and knobs.
    std::vector<KSM::KE_DEVICE_STATUS> statusScript;  // consumed front first, then Ok
    bool failCreate = false;
    int pitchPadding = 0;  // extra bytes at the end of each locked texture row

    // What happened.
    std::vector<std::string> log;  // state calls, in order
    int creates = 0, resets = 0, bufferCreations = 0, draws = 0;
    int primitives = 0;  // primitives of every draw, added up
    int texturesMade = 0, texturesReleased = 0;
    int texturesMadeFilled = 0;  // of texturesMade, those made with their pixels
    int locks = 0;
    KSM::KCDeviceTexture* bound = nullptr;

    bool Create(const KSM::KS_PRESENT_PARAMS&) override {
        ++creates;
        return !failCreate;
    }
    bool Reset(const KSM::KS_PRESENT_PARAMS&) override {
        ++resets;
        return true;
    }
    // Uses up one scripted answer a call: a script of three is followed by Ok from the fourth call
    // on.
    KSM::KE_DEVICE_STATUS TestCooperativeLevel() override {
        if (statusScript.empty()) return KSM::KE_DEVICE_STATUS::Ok;
        KSM::KE_DEVICE_STATUS s = statusScript.front();
        statusScript.erase(statusScript.begin());
        return s;
    }
    KSM::KS_DEVICE_CAPS GetCaps() const override {
        KSM::KS_DEVICE_CAPS caps;
        caps.maxAnisotropy = 16.0f;
        caps.anisotropicMag = false;  // only minification: the mixed case shows up
        caps.anisotropicMin = true;
        return caps;
    }
    bool BeginScene() override { return true; }
    void EndScene() override {}
    bool Clear(uint32_t, float, uint32_t) override { return true; }
    void Present() override {}

    // Filling the vectors anew may move their storage, so pointers from earlier locks end here.
    bool CreateBuffers(int vertexCount, int indexCount) override {
        ++bufferCreations;
        vertices.assign(size_t(vertexCount), KSM::KS_VERTEX());
        indices.assign(size_t(indexCount), 0);
        return true;
    }
    void ReleaseBuffers() override {
        vertices.clear();
        indices.clear();
    }
    // The range must lie inside the buffer: with 8192 vertices, offset 8188 and count 4 fit, while
    // 8189 and 4 give null. A lock clears nothing, so entries past the current batch may be left
    // from an earlier one.
    KSM::KS_VERTEX* LockVertices(int offset, int count, bool) override {
        if (size_t(offset + count) > vertices.size()) return nullptr;
        return vertices.data() + offset;
    }
    void UnlockVertices() override {}
    uint16_t* LockIndices(int offset, int count, bool) override {
        if (size_t(offset + count) > indices.size()) return nullptr;
        return indices.data() + offset;
    }
    void UnlockIndices() override {}

    // Other transforms stay out of the log, so an expected list has to name the projection alone.
    void SetTransform(KSM::KE_TRANSFORM which, const KSM::KS_MATRIX4&) override {
        if (which == KSM::KE_TRANSFORM::Projection) log.push_back("projection");
    }
    void SetAlphaBlend(bool on) override { log.push_back(on ? "blend on" : "blend off"); }
    void SetAdditive(bool on) override { log.push_back(on ? "additive on" : "additive off"); }
    void SetFilter(KSM::KE_FILTER mag, KSM::KE_FILTER min) override {
        log.push_back("filter " + Name(mag) + " " + Name(min));
    }
    void SetZEnable(bool on) override { log.push_back(on ? "z on" : "z off"); }
    void SetLighting(bool on) override { log.push_back(on ? "lighting on" : "lighting off"); }
    void SetPointSprites(bool on) override { log.push_back(on ? "sprites on" : "sprites off"); }
    void SetAddressMode(bool u, bool v) override {
        log.push_back(std::string("address ") + (u ? "wrap" : "clamp") + " " + (v ? "wrap" : "clamp"));
    }
    void SetAntialias(bool on) override { log.push_back(on ? "aa on" : "aa off"); }
    void SetDefaultStates() override {}
    // Not logged, so the expected state lists hold whichever texture is bound.
    void SetTexture(KSM::KCDeviceTexture* texture) override { bound = texture; }

    void DrawIndexed(KSM::KE_PRIMITIVE, int, int count) override {
        ++draws;
        primitives += count;
    }
    void Draw(KSM::KE_PRIMITIVE, int count) override {
        ++draws;
        primitives += count;
    }

    // The filler 0xEE tells texels that were not written from zeroed ones. With a padding of 12, a
    // row of 8 pixels takes 8 x 4 + 12 = 44 bytes.
    KSM::KCDeviceTexture* CreateTexture(int width, int height) override {
        auto* t = new KCFakeDeviceTexture;
        t->width = width;
        t->height = height;
        t->pitch = width * 4 + pitchPadding;
        t->bytes.assign(size_t(t->pitch) * size_t(height), 0xEE);
        ++texturesMade;
        return t;
    }
    // Source rows follow each other without a gap while the texture's rows are pitch bytes apart,
    // hence the copy row by row. Null pixels keep the filler. Both counters go up, texturesMade
    // inside CreateTexture.
    KSM::KCDeviceTexture* CreateTextureFrom(int width, int height, const uint32_t* pixels) override {
        auto* t = static_cast<KCFakeDeviceTexture*>(CreateTexture(width, height));
        for (int y = 0; pixels && y < height; ++y)
            std::memcpy(t->bytes.data() + size_t(y) * size_t(t->pitch), pixels + size_t(y) * size_t(width),
                        size_t(width) * 4);
        ++texturesMadeFilled;
        return t;
    }
    // Drops the binding first, so that bound is not left pointing at a freed texture.
    void ReleaseTexture(KSM::KCDeviceTexture* texture) override {
        if (bound == texture) bound = nullptr;
        ++texturesReleased;
        delete static_cast<KCFakeDeviceTexture*>(texture);
    }
    bool LockTexture(KSM::KCDeviceTexture* texture, void** bits, int* pitch) override {
        auto* t = static_cast<KCFakeDeviceTexture*>(texture);
        ++locks;
        *bits = t->bytes.data();
        *pitch = t->pitch;
        return true;
    }
    void UnlockTexture(KSM::KCDeviceTexture*) override {}
    bool ReadBackBuffer(int*, int*, std::vector<uint32_t>&) override { return false; }

    std::vector<KSM::KS_VERTEX> vertices;
    std::vector<uint16_t> indices;

private:
    static std::string Name(KSM::KE_FILTER f) {
        switch (f) {
            case KSM::KE_FILTER::Point: return "point";
            case KSM::KE_FILTER::Linear: return "linear";
            case KSM::KE_FILTER::Anisotropic: return "aniso";
        }
        // Reached only by a value that the cases above do not name.
        return "?";
    }
};

// Four corners of an axis-aligned rectangle in design pixels and the two
// triangles over them.
struct KS_TEST_QUAD {
    // Top left, top right, bottom left, bottom right; the triangles 0, 1, 2 and 2, 1, 3 share the
    // diagonal between corners 1 and 2.
    KSM::KS_VERTEX v[4];
    uint16_t idx[6] = {0, 1, 2, 2, 1, 3};

    KS_TEST_QUAD(float x, float y, float w, float h, uint32_t color = 0xFFFFFFFF) {
        v[0].SetPosition(x, y);
        v[1].SetPosition(x + w, y);
        v[2].SetPosition(x, y + h);
        v[3].SetPosition(x + w, y + h);
        v[0].SetUV(0, 0);
        v[1].SetUV(1, 0);
        v[2].SetUV(0, 1);
        v[3].SetUV(1, 1);
        for (auto& p : v) p.SetColor(color);
    }
    void Draw(KSM::KCRender& render, KSM::KS_TEXTURE* texture, const KSM::KS_RENDER_STATE& key) const {
        render.DrawTriangles(v, texture, &key, 4, idx, 6);
    }
};

}  // namespace render_test
