// Batching, state keys, counters and the frame protocol of KCRender, on a
// device that records instead of drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/core/callback.h"
#include "render_fake_device.h"

using namespace KSM;
using render_test::KCFakeDevice;
using render_test::KS_TEST_QUAD;

namespace {

// Bits 1, 4, 5, 10 and 13 are set: blending, filter 3, textured and primitive field 2, as the key
// tests below read them.
constexpr uint32_t kSpriteKey = 0x2432;

// Starts each test with an open frame and an empty batch. The renderer takes ownership of the fake
// device; the raw pointer, fetched before the move, only looks into it.
class RenderBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto dev = std::make_unique<KCFakeDevice>();
        device = dev.get();
        ASSERT_EQ(render.Init(std::move(dev), nullptr), 1);
        texA = render.CreateTexture(8, 8);
        texB = render.CreateTexture(8, 8);
        ASSERT_EQ(render.BeginFrame(), 1);
    }

    KCRender render;
    KCFakeDevice* device = nullptr;
    KS_TEXTURE* texA = nullptr;
    KS_TEXTURE* texB = nullptr;
    KS_TEST_QUAD quad{10, 10, 32, 32};
};

// A draw call counts when a mesh is submitted, a batch when it is flushed. The first two quads
// wait together and the third goes out at EndFrame: three draw calls, two batches.
TEST_F(RenderBatchTest, SameTextureAndKeyShareOneDrawCallAndATextureChangeFlushes) {
    quad.Draw(render, texA, kSpriteKey);
    quad.Draw(render, texA, kSpriteKey);
    EXPECT_EQ(render.GetDrawCalls(), 2);
    EXPECT_EQ(render.GetBatches(), 0);
    EXPECT_EQ(render.GetBatchVertexCount(), 8);
    EXPECT_EQ(render.GetBatchIndexCount(), 12);

    quad.Draw(render, texB, kSpriteKey);  // flushes the first two
    EXPECT_EQ(render.GetBatches(), 1);
    EXPECT_EQ(device->draws, 1);
    EXPECT_EQ(render.GetBatchVertexCount(), 4);
    EXPECT_EQ(render.GetCurrentTexture(), texB);

    EXPECT_EQ(render.EndFrame(), 0);
    EXPECT_EQ(render.GetBatches(), 2);
    EXPECT_EQ(device->draws, 2);
    EXPECT_EQ(render.GetDrawCalls(), 3);
}

// The second quad lands at vertex 4, so its 0, 1, 2, 2, 1, 3 become 4, 5, 6, 6, 5, 7; unshifted,
// it would draw the first quad's corners again.
TEST_F(RenderBatchTest, IndicesOfLaterMeshesAreShiftedByTheBatchBase) {
    quad.Draw(render, texA, kSpriteKey);
    quad.Draw(render, texA, kSpriteKey);
    const std::vector<uint16_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    EXPECT_EQ(std::vector<uint16_t>(device->indices.begin(), device->indices.begin() + 12), expected);
}

// A mesh without indices shares a batch with indexed ones: its triangles get
// the indices 0, 1, 2 ... from where it lands, and none is lost whichever
// comes first.
TEST_F(RenderBatchTest, AMeshWithoutIndicesDrawsAllItsTrianglesBesideIndexedOnes) {
    KS_VERTEX tri[3];
    const KS_RENDER_STATE key(kSpriteKey);
    struct Order {
        const char* name;
        bool unindexedFirst;
        std::vector<uint16_t> indices;
    };
    // Triangle first, the quad is shifted by the triangle's 3 vertices; quad first, the triangle
    // starts at vertex 4. Either way there are 3 + 4 = 7 vertices and 3 + 6 = 9 indices.
    const Order orders[] = {
        {"unindexed first", true, {0, 1, 2, 3, 4, 5, 5, 4, 6}},
        {"indexed first", false, {0, 1, 2, 2, 1, 3, 4, 5, 6}},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        device->primitives = 0;
        if (order.unindexedFirst) render.DrawTriangles(tri, texA, &key, 3, nullptr, 0);
        quad.Draw(render, texA, kSpriteKey);
        if (!order.unindexedFirst) render.DrawTriangles(tri, texA, &key, 3, nullptr, 0);
        EXPECT_EQ(render.GetBatchVertexCount(), 7);
        EXPECT_EQ(render.GetBatchIndexCount(), 9);
        EXPECT_EQ(std::vector<uint16_t>(device->indices.begin(), device->indices.begin() + 9), order.indices);
        // Also empties the batch, so the second order starts at vertex 0 and at the front of the
        // index buffer.
        render.Flush();
        EXPECT_EQ(device->primitives, 3);  // the quad's two triangles and the lone one
    }
}

// The triangle between two quads must move the base too: first quad at 0, triangle at 4, second
// quad at 4 + 3 = 7. The single draw shows that mixing both kinds does not split the batch.
TEST_F(RenderBatchTest, AMeshWithoutIndicesKeepsItsTrianglesAmongIndexedOnes) {
    KS_VERTEX tri[3];
    const KS_RENDER_STATE key(kSpriteKey);
    quad.Draw(render, texA, kSpriteKey);
    render.DrawTriangles(tri, texA, &key, 3, nullptr, 0);
    quad.Draw(render, texA, kSpriteKey);
    EXPECT_EQ(render.GetBatchVertexCount(), 11);
    EXPECT_EQ(render.GetBatchIndexCount(), 15);
    const std::vector<uint16_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 7, 8, 9, 9, 8, 10};
    EXPECT_EQ(std::vector<uint16_t>(device->indices.begin(), device->indices.begin() + 15), expected);
    render.Flush();
    EXPECT_EQ(device->draws, 1);
}

// 2048 x 4 vertices are exactly kVertexCapacity, and a batch that is just full still waits. The
// next quad no longer fits, so it flushes the others and starts a batch of its own.
TEST_F(RenderBatchTest, TwoThousandFortyEightQuadsFitOneBatchAndTheNextFlushes) {
    for (int i = 0; i < 2048; ++i) quad.Draw(render, texA, kSpriteKey);
    EXPECT_EQ(render.GetBatches(), 0);
    EXPECT_EQ(render.GetBatchVertexCount(), KCRender::kVertexCapacity);
    quad.Draw(render, texA, kSpriteKey);
    EXPECT_EQ(render.GetBatches(), 1);
    EXPECT_EQ(render.GetBatchVertexCount(), 4);
    EXPECT_EQ(render.GetBatchIndexCount(), 6);
}

TEST_F(RenderBatchTest, AnIndexCountThatWouldPassTheIndexBufferFlushesFirst) {
    // Three vertices, many indices: the index buffer fills long before the vertex buffer.
    KS_VERTEX tri[3];
    std::vector<uint16_t> many(KCRender::kIndexCapacity - 3, 0);
    const uint16_t three[3] = {0, 1, 2};
    const KS_RENDER_STATE key(kSpriteKey);
    render.DrawTriangles(tri, texA, &key, 3, many.data(), int(many.size()));
    render.DrawTriangles(tri, texA, &key, 3, three, 3);  // exactly full
    EXPECT_EQ(render.GetBatches(), 0);
    EXPECT_EQ(render.GetBatchIndexCount(), KCRender::kIndexCapacity);
    render.DrawTriangles(tri, texA, &key, 3, three, 3);
    EXPECT_EQ(render.GetBatches(), 1);
    EXPECT_EQ(render.GetBatchIndexCount(), 3);
}

// A mesh that would not fit even an empty batch is dropped before it touches the waiting quad,
// which is neither flushed nor added to. The two big meshes pass one limit each, by one element,
// so the two checks are tested apart.
TEST_F(RenderBatchTest, OneDrawLargerThanTheBuffersIsRefusedWhole) {
    quad.Draw(render, texA, kSpriteKey);
    const KS_RENDER_STATE key(kSpriteKey);
    std::vector<KS_VERTEX> tooManyVertices(KCRender::kVertexCapacity + 1);
    std::vector<uint16_t> tooManyIndices(KCRender::kIndexCapacity + 1, 0);
    render.DrawTriangles(tooManyVertices.data(), texA, &key, int(tooManyVertices.size()), quad.idx, 6);
    render.DrawTriangles(quad.v, texA, &key, 4, tooManyIndices.data(), int(tooManyIndices.size()));
    render.DrawTriangles(quad.v, texA, nullptr, 4, quad.idx, 6);  // no key: nothing
    EXPECT_EQ(render.GetBatches(), 0);
    EXPECT_EQ(render.GetBatchVertexCount(), 4);
    EXPECT_EQ(render.GetBatchIndexCount(), 6);
}

// The keys compare equal, so the second quad joins the batch and the state keeps the first key,
// antialiasing off. The log is emptied in between because the first quad has already sent its
// states.
TEST_F(RenderBatchTest, AntialiasingBitAloneNeitherFlushesNorChangesState) {
    quad.Draw(render, texA, kSpriteKey);
    const int changes = render.GetStateChanges();
    device->log.clear();
    quad.Draw(render, texA, kSpriteKey | KS_RENDER_STATE::kAntialias);
    EXPECT_EQ(render.GetBatches(), 0);
    EXPECT_EQ(render.GetBatchVertexCount(), 8);
    EXPECT_EQ(render.GetStateChanges(), changes);
    EXPECT_TRUE(device->log.empty());
    EXPECT_FALSE(render.GetCurrentState().IsAntialias());
}

// Without the textured bit the texture argument is ignored and null is bound. Setting the bit must
// then bind texA, although both draws name it.
TEST_F(RenderBatchTest, KeyWithoutTexturedBitDrawsWithNoTexture) {
    quad.Draw(render, texA, kSpriteKey & ~KS_RENDER_STATE::kTextured);
    EXPECT_EQ(render.GetCurrentTexture(), nullptr);
    EXPECT_EQ(device->bound, nullptr);
    quad.Draw(render, texA, kSpriteKey);
    EXPECT_EQ(render.GetCurrentTexture(), texA);
    EXPECT_EQ(device->bound, texA->texture);
}

// Positions are transformed on the way into the vertex buffer; normal, colour and texture
// coordinates pass unchanged. Corner (5, 5) is the pivot and lands on the position (100, 50);
// corner (15, 15) gives 10 x 2 + 100 = 120 and 10 x 3 + 50 = 80.
TEST_F(RenderBatchTest, VerticesAreTransformedByTheCurrentMatrixOnly) {
    KS_TRANSFORM t;
    t.SetPosition(100, 50, 0);
    t.SetScale(2, 3, 1);
    t.SetPivot(5, 5, 0);
    render.SetTransform(t);
    KS_TEST_QUAD q(5, 5, 10, 10, 0xFF123456);
    q.v[0].nx = 7.0f;
    q.Draw(render, texA, kSpriteKey);
    // (p - pivot) * scale + position
    EXPECT_FLOAT_EQ(device->vertices[0].x, 100);
    EXPECT_FLOAT_EQ(device->vertices[0].y, 50);
    EXPECT_FLOAT_EQ(device->vertices[3].x, 120);
    EXPECT_FLOAT_EQ(device->vertices[3].y, 80);
    EXPECT_EQ(device->vertices[0].color, 0xFF123456u);
    EXPECT_FLOAT_EQ(device->vertices[0].nx, 7.0f);
    EXPECT_FLOAT_EQ(device->vertices[3].u, 1.0f);
}

// The waiting quad still needs texA, so it has to be drawn before the device texture goes.
TEST_F(RenderBatchTest, ReleasingTheTextureOfThePendingBatchFlushesItFirst) {
    quad.Draw(render, texA, kSpriteKey);
    EXPECT_EQ(render.ReleaseTexture(texA), 1);
    EXPECT_EQ(render.GetBatches(), 1);
    EXPECT_EQ(device->draws, 1);
    EXPECT_EQ(render.GetCurrentTexture(), nullptr);
    EXPECT_EQ(render.GetBatchVertexCount(), 0);
    EXPECT_EQ(render.ReleaseTexture(texA), -1);  // no longer in the table
}

// The loading calls hand out the default texture in place of an image they cannot decode, so
// several holders may share it and one of them must not free it.
TEST_F(RenderBatchTest, TheDefaultTextureAndNoTextureCannotBeReleased) {
    KS_TEXTURE* def = render.GetDefaultTexture();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->width, 16);
    EXPECT_EQ(def->height, 16);
    EXPECT_EQ(render.ReleaseTexture(def), -1);
    EXPECT_EQ(render.ReleaseTexture(nullptr), -1);
    EXPECT_TRUE(render.OwnsTexture(def));
}

// The record release behind ReleaseTexture: 1 for a record of the table,
// which goes with its device texture; -1 for one that is not there.
TEST_F(RenderBatchTest, ReleaseTextureRecordTakesOnlyRecordsOfTheTable) {
    const int released = device->texturesReleased;
    EXPECT_EQ(render.ReleaseTextureRecord(texB), 1);
    EXPECT_FALSE(render.OwnsTexture(texB));
    EXPECT_EQ(device->texturesReleased, released + 1);
    EXPECT_EQ(render.ReleaseTextureRecord(texB), -1);
    EXPECT_EQ(render.ReleaseTextureRecord(nullptr), -1);
    EXPECT_EQ(device->texturesReleased, released + 1);
    EXPECT_TRUE(render.OwnsTexture(texA));
}

// A call out of turn gets -1 and leaves the frame as it was: the EndFrame after the refused
// BeginFrame still succeeds.
TEST_F(RenderBatchTest, FrameProtocolAnswers) {
    EXPECT_EQ(render.BeginFrame(), -1);  // already open
    EXPECT_EQ(render.EndFrame(), 0);
    EXPECT_EQ(render.EndFrame(), -1);  // none open
    EXPECT_EQ(render.BeginFrame(), 1);
    EXPECT_EQ(render.GetDrawCalls(), 0);
}

TEST_F(RenderBatchTest, PrimitiveFieldDecidesTheDraw) {
    // Only bits 12 to 14 differ from the sprite key. The flush still counts a batch and empties
    // the buffers, but does not call the device to draw.
    const KS_RENDER_STATE badPrimitive(0x5432);  // field 5: draws nothing
    quad.Draw(render, texA, badPrimitive);
    render.Flush();
    EXPECT_EQ(render.GetBatches(), 1);
    EXPECT_EQ(device->draws, 0);
    EXPECT_EQ(render.GetBatchVertexCount(), 0);
}

// --- state keys ---------------------------------------------------------------

TEST(RenderStateKey, EqualityIgnoresBit18Only) {
    // Bit 18 is the antialiasing bit. Bit 17 and the spare bit 3 take part in the comparison, so
    // keys that differ there are different states.
    EXPECT_EQ(KS_RENDER_STATE(0x2432), KS_RENDER_STATE(0x2432 | (1u << 18)));
    EXPECT_NE(KS_RENDER_STATE(0x2432), KS_RENDER_STATE(0x2432 | (1u << 17)));
    EXPECT_NE(KS_RENDER_STATE(0x2432), KS_RENDER_STATE(0x2432 | (1u << 3)));  // spare bits still count
    KS_RENDER_STATE k(0x2432);
    EXPECT_TRUE(k.IsBlend());
    EXPECT_TRUE(k.IsTextured());
    EXPECT_EQ(k.GetFilter(), 3u);
    EXPECT_EQ(k.GetPrimitive(), 2u);
    // The address mode is the two bits from bit 15 up: 3 << 15 is 0x18000, which turns 0x2432 into
    // 0x1A432 and leaves the other fields alone.
    k.SetAddressMode(3);
    EXPECT_EQ(k.ToU32(), 0x2432u | (3u << 15));
}

// Gives keys to ApplyState directly, without frames or meshes, so the log holds the calls of one
// key change only.
class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto dev = std::make_unique<KCFakeDevice>();
        device = dev.get();
        ASSERT_EQ(render.Init(std::move(dev), nullptr), 1);
        device->log.clear();
    }
    std::vector<std::string> Apply(uint32_t key) {
        device->log.clear();
        render.ApplyState(KS_RENDER_STATE(key));
        return device->log;
    }
    KCRender render;
    KCFakeDevice* device = nullptr;
};

// The sprite key uses camera A where the reset state uses camera B, which is why the projection is
// sent. The filter is linear beside anisotropic because the fake offers anisotropy for
// minification only.
TEST_F(RenderStateTest, AfterAResetTheStateIs20002AndASpriteChangesStateAndCamera) {
    EXPECT_EQ(render.GetCurrentState().ToU32(), KCRender::kResetState);
    EXPECT_EQ(render.GetCurrentCamera(), render.GetCameraB());
    const std::vector<std::string> expected = {"filter linear aniso", "sprites off", "projection",
                                               "address clamp clamp", "aa off"};
    EXPECT_EQ(Apply(kSpriteKey), expected);
    EXPECT_EQ(render.GetCurrentCamera(), render.GetCameraA());
    EXPECT_EQ(render.GetStateChanges(), 1);

    // The remembered key must fall back along with the device; otherwise the sprite key would look
    // unchanged afterwards and its states would not be sent again.
    render.ResetDevice();
    EXPECT_EQ(render.GetCurrentState().ToU32(), KCRender::kResetState);
    EXPECT_FALSE(Apply(kSpriteKey).empty());
}

TEST_F(RenderStateTest, OnlyChangedFieldsReachTheDevice) {
    Apply(kSpriteKey);
    struct Case {
        uint32_t from, to;
        std::vector<std::string> calls;
    };
    // Each row lists, in order, the calls for going from one key to the other. The address mode
    // and antialiasing come along with every change, so they end every row; the calls before them
    // belong to the field that changed. For example, 0x2432 to 0x2436 sets bit 2 alone: additive
    // on, then the usual two. No row changes the camera, so the projection does not appear.
    const Case cases[] = {
        // additive bit
        {0x2432, 0x2436, {"additive on", "address clamp clamp", "aa off"}},
        // filter 3 -> 1: point, since the old value was above 1
        {0x2432, 0x2412, {"filter point point", "address clamp clamp", "aa off"}},
        // filter 1 -> 0: nothing for the filter
        {0x2412, 0x2402, {"address clamp clamp", "aa off"}},
        // filter -> 2, and values above 3 set nothing
        {0x2402, 0x2422, {"filter linear linear", "address clamp clamp", "aa off"}},
        {0x2422, 0x24F2, {"address clamp clamp", "aa off"}},
        // z test, lighting
        {0x2432, 0x2632, {"z on", "address clamp clamp", "aa off"}},
        {0x2432, 0x2C32, {"lighting on", "address clamp clamp", "aa off"}},
        // point sprites exactly for primitive field 3
        {0x2432, 0x3432, {"sprites on", "address clamp clamp", "aa off"}},
        {0x3432, 0x0432, {"sprites off", "address clamp clamp", "aa off"}},
        // address mode: bit 15 wraps u, bit 16 wraps v; set on every change
        {0x2432, 0x2432 | (1u << 15), {"address wrap clamp", "aa off"}},
        {0x2432, 0x2432 | (2u << 15), {"address clamp wrap", "aa off"}},
        // antialiasing goes along with any other change
        {0x2432, 0x2436 | (1u << 18), {"additive on", "address clamp clamp", "aa on"}},
        // opaque entry switches blending off although bit 1 is set ...
        {0x2432, 0x2433, {"blend off", "address clamp clamp", "aa off"}},
        // ... while it stays on, bit 1 acts as usual, and leaving it restores bit 1
        {0x2433, 0x2431, {"blend off", "address clamp clamp", "aa off"}},
        {0x2431, 0x2433, {"blend on", "address clamp clamp", "aa off"}},
        {0x2433, 0x2432, {"blend on", "address clamp clamp", "aa off"}},
        {0x2432, 0x2430, {"blend off", "address clamp clamp", "aa off"}},
    };
    for (const Case& c : cases) {
        Apply(c.from);
        EXPECT_EQ(Apply(c.to), c.calls) << std::hex << c.from << " -> " << c.to;
    }
}

// --- lost and reset devices -----------------------------------------------------

TEST(RenderDevice, InitMakesTheDeviceAlsoInTheDesignMode) {
    auto dev = std::make_unique<KCFakeDevice>();
    KCFakeDevice* device = dev.get();
    KCRender render;
    ASSERT_EQ(render.Init(std::move(dev), nullptr), 1);
    EXPECT_EQ(device->creates, 1);
    EXPECT_EQ(device->bufferCreations, 1);
    ASSERT_NE(render.GetDefaultTexture(), nullptr);
    EXPECT_EQ(render.GetCurrentCamera(), render.GetCameraB());
}

TEST(RenderDevice, InitFailsWithoutADevice) {
    auto dev = std::make_unique<KCFakeDevice>();
    dev->failCreate = true;
    KCRender render;
    EXPECT_EQ(render.Init(std::move(dev), nullptr), -1);
    EXPECT_EQ(render.GetDefaultTexture(), nullptr);
    KCRender none;
    EXPECT_EQ(none.Init(static_cast<SDL_Window*>(nullptr)), -1);
}

TEST(RenderDevice, LostDeviceRefusesFramesThenResetsOnceKeepingTextures) {
    auto dev = std::make_unique<KCFakeDevice>();
    KCFakeDevice* device = dev.get();
    KCRender render;
    ASSERT_EQ(render.Init(std::move(dev), nullptr), 1);
    KS_TEXTURE* tex = render.CreateTexture(4, 4);
    KCDeviceTexture* deviceTexture = tex->texture;
    int resets = 0;
    // The callback is a lambda without captures, so it reaches the local count through a static
    // pointer.
    static int* counter = nullptr;
    counter = &resets;
    KCCallback* previous = OnDeviceReset;
    OnDeviceReset = KCCallback::Create([](uintptr_t) -> int32_t { return ++*counter; });

    ASSERT_EQ(render.BeginFrame(), 1);
    KS_TEST_QUAD(0, 0, 4, 4).Draw(render, tex, 0x2432);
    EXPECT_EQ(render.EndFrame(), 0);
    EXPECT_EQ(render.GetCurrentState().ToU32(), 0x2432u);

    // Each BeginFrame takes one answer. Lost, twice: refused with -1, no reset tried. NotReset:
    // the device is reset and the callback called, yet the frame is still refused, with -110. Then
    // the script is empty, the fake answers Ok and the fourth BeginFrame opens a frame.
    device->statusScript = {KE_DEVICE_STATUS::Lost, KE_DEVICE_STATUS::Lost, KE_DEVICE_STATUS::NotReset};
    EXPECT_EQ(render.BeginFrame(), -1);
    EXPECT_EQ(render.BeginFrame(), -1);
    EXPECT_EQ(render.BeginFrame(), -110);
    EXPECT_EQ(device->resets, 1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(render.GetCurrentState().ToU32(), KCRender::kResetState);
    EXPECT_EQ(render.GetCurrentTexture(), nullptr);
    EXPECT_EQ(render.BeginFrame(), 1);
    EXPECT_EQ(render.EndFrame(), 0);

    // Callers keep their texture pointers across a reset, so neither the record nor its device
    // texture may be replaced.
    EXPECT_TRUE(render.OwnsTexture(tex));
    EXPECT_EQ(tex->texture, deviceTexture);
    EXPECT_EQ(device->texturesReleased, 0);

    // OnDeviceReset is global, so the test frees its own callback and puts the former one back for
    // later tests.
    delete OnDeviceReset;
    OnDeviceReset = previous;
}

// After the join the request is complete, so the old width and the old reset count show that it
// waits; BeginFrame then applies it with a single reset.
TEST(RenderDevice, AModeAskedForOnAnotherThreadWaitsForTheNextFrame) {
    auto dev = std::make_unique<KCFakeDevice>();
    KCFakeDevice* device = dev.get();
    KCRender render;
    ASSERT_EQ(render.Init(std::move(dev), nullptr), 1);
    const int resets = device->resets;
    std::thread([&] { render.SetMode(800, 600, false, false); }).join();
    EXPECT_EQ(render.GetModeWidth(), 1024);
    EXPECT_EQ(device->resets, resets);
    ASSERT_EQ(render.BeginFrame(), 1);
    EXPECT_EQ(render.GetModeWidth(), 800);
    EXPECT_EQ(render.GetOutputHeight(), 600);
    EXPECT_EQ(device->resets, resets + 1);
    EXPECT_EQ(render.EndFrame(), 0);
    // On the main thread SetMode applies at once, so a needless reset would already show here.
    render.SetMode(800, 600, false, false);  // unchanged: no reset
    EXPECT_EQ(device->resets, resets + 1);
}

}  // namespace
