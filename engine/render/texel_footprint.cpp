/*
 * Projects each triangle to pixels and solves for how many texels one pixel step crosses along x
 * and along y. It returns at the first triangle that steps over more than about one texel or whose
 * corners differ in depth. Triangles with bad indices or almost no area have no say, so a list
 * made up of those gives false.
 */
#include "texel_footprint.h"

#include <cmath>

#include "render.h"

namespace KSM {

namespace {

// Past rounding: a texture at its own size has a footprint of exactly one texel.
constexpr float kOneTexel = 1.001f;

// A position in pixels, with the clip w kept for the depth test.
struct KS_SCREEN_POINT {
    float x, y, w;
};

// Clip x 0.5 with w 1 on a width of 800 lands at pixel 600. Screen y is not flipped, which does
// not matter because only squared lengths are compared later.
KS_SCREEN_POINT ToScreen(const KS_VERTEX& v, const float m[16], float width, float height) {
    const float cx = v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12];
    const float cy = v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13];
    const float cw = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
    if (cw == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {(cx / cw * 0.5f + 0.5f) * width, (cy / cw * 0.5f + 0.5f) * height, cw};
}

// The tolerance is 1e-5 up to a depth of 1 and grows with it beyond: at 100 it is 0.001.
bool SameDepth(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::fmax(1.0f, std::fabs(a)); }

}  // namespace

bool SamplesMinified(const KS_VERTEX* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                     const float toClip[16], int viewportWidth, int viewportHeight, int textureWidth,
                     int textureHeight) {
    if (!vertices || !indices || !toClip) return false;
    const float width = float(viewportWidth), height = float(viewportHeight);
    const float tw = float(textureWidth), th = float(textureHeight);
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        const KS_SCREEN_POINT p0 = ToScreen(vertices[a], toClip, width, height);
        const KS_SCREEN_POINT p1 = ToScreen(vertices[b], toClip, width, height);
        const KS_SCREEN_POINT p2 = ToScreen(vertices[c], toClip, width, height);
        if (p0.w <= 0.0f || !SameDepth(p0.w, p1.w) || !SameDepth(p0.w, p2.w)) return true;
        // The triangle's texel coordinates as an affine function of the
        // screen: its derivatives along x and along y.
        const float ex1 = p1.x - p0.x, ey1 = p1.y - p0.y, ex2 = p2.x - p0.x, ey2 = p2.y - p0.y;
        // Twice the signed area in pixels and the divisor below, so slivers are skipped before the
        // division.
        const float det = ex1 * ey2 - ex2 * ey1;
        if (std::fabs(det) < 1e-6f) continue;
        const float u1 = (vertices[b].u - vertices[a].u) * tw, v1 = (vertices[b].v - vertices[a].v) * th;
        const float u2 = (vertices[c].u - vertices[a].u) * tw, v2 = (vertices[c].v - vertices[a].v) * th;
        // A 100-texel square texture on 50 by 50 pixels has u1 = 100, ey2 = 50 and det = 2500, so
        // dudx is 2: minified. On 200 by 200 pixels it is 0.5.
        const float dudx = (u1 * ey2 - u2 * ey1) / det, dvdx = (v1 * ey2 - v2 * ey1) / det;
        const float dudy = (u2 * ex1 - u1 * ex2) / det, dvdy = (v2 * ex1 - v1 * ex2) / det;
        const float alongX = dudx * dudx + dvdx * dvdx, alongY = dudy * dudy + dvdy * dvdy;
        // Both sides are squared, which saves the roots. Taking the longer step lets a picture
        // squeezed along one axis alone count.
        if (std::fmax(alongX, alongY) > kOneTexel * kOneTexel) return true;
    }
    return false;
}

}  // namespace KSM
