// Whether a draw shows its texture minified, from its vertices on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/render/render.h"
#include "engine/render/texel_footprint.h"
#include "support/table_names.h"

using namespace KSM;

namespace {

// Design pixels of a 1024 x 768 viewport to clip space, as an orthographic
// view would take them (y down); `perspective` makes w grow with x.
void DesignToClip(float m[16], float perspective = 0.0f) {
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = 2.0f / 1024.0f;
    m[5] = -2.0f / 768.0f;
    m[10] = 1.0f;
    m[12] = -1.0f;
    m[13] = 1.0f;
    m[15] = 1.0f;
    m[3] = perspective;
}

struct KS_FOOTPRINT_CASE {
    const char* name;
    float width, height;  // of the quad on a 1024 x 768 viewport
    float turn;           // radians
    int viewport;         // scale of the viewport over the design size
    float perspective;
    bool minified;
};

void PrintTo(const KS_FOOTPRINT_CASE& c, std::ostream* os) { *os << c.name; }

class TexelFootprint : public ::testing::TestWithParam<KS_FOOTPRINT_CASE> {};

// A quad centred at (400, 300) showing the whole of an 80 x 112 texture.
TEST_P(TexelFootprint, OfAQuad) {
    const KS_FOOTPRINT_CASE& c = GetParam();
    KS_VERTEX v[4];
    const float cs = std::cos(c.turn), sn = std::sin(c.turn);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0] * c.width, y = corners[i][1] * c.height;
        v[i].SetPosition(400.0f + x * cs - y * sn, 300.0f + x * sn + y * cs);
        v[i].SetUV(corners[i][0] + 0.5f, corners[i][1] + 0.5f);
    }
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    float toClip[16];
    DesignToClip(toClip, c.perspective);
    EXPECT_EQ(SamplesMinified(v, 4, idx, 6, toClip, 1024 * c.viewport, 768 * c.viewport, 80, 112), c.minified);
}

INSTANTIATE_TEST_SUITE_P(
    Quads, TexelFootprint,
    ::testing::Values(KS_FOOTPRINT_CASE{"AtItsOwnSize", 80, 112, 0, 1, 0, false},
                      KS_FOOTPRINT_CASE{"TurnedAtItsOwnSize", 80, 112, 0.3f, 1, 0, false},
                      KS_FOOTPRINT_CASE{"Enlarged", 160, 224, 0, 1, 0, false},
                      KS_FOOTPRINT_CASE{"StretchedAlongOneAxis", 320, 112, 0, 1, 0, false},
                      KS_FOOTPRINT_CASE{"HalfSize", 40, 56, 0, 1, 0, true},
                      KS_FOOTPRINT_CASE{"SqueezedInAFlip", 20, 112, 0, 1, 0, true},
                      KS_FOOTPRINT_CASE{"TurnedAndSqueezed", 80, 100, 0.7f, 1, 0, true},
                      KS_FOOTPRINT_CASE{"HalfSizeOnADoubleViewport", 40, 56, 0, 2, 0, false},
                      KS_FOOTPRINT_CASE{"InPerspective", 80, 112, 0, 1, 0.0005f, true}),
    table_names::ByPrint());

TEST(TexelFootprintEdges, TrianglesWithoutAreaOrOutsideTheVerticesArePassedOver) {
    KS_VERTEX v[3];
    v[0].SetPosition(10, 10);
    v[1].SetPosition(10, 10);
    v[2].SetPosition(10, 50);
    v[1].SetUV(1, 0);
    v[2].SetUV(1, 1);  // a line: any texels at all, and no pixel to show them
    float toClip[16];
    DesignToClip(toClip);
    const uint16_t line[3] = {0, 1, 2};
    EXPECT_FALSE(SamplesMinified(v, 3, line, 3, toClip, 1024, 768, 256, 256));
    const uint16_t outside[3] = {0, 1, 7};
    EXPECT_FALSE(SamplesMinified(v, 3, outside, 3, toClip, 1024, 768, 256, 256));
    EXPECT_FALSE(SamplesMinified(v, 3, nullptr, 3, toClip, 1024, 768, 256, 256));
}

}  // namespace
