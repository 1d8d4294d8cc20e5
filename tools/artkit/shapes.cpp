/*
 * Describes shapes as signed distance functions, negative inside and positive outside, and turns
 * them into coverage masks. Builders such as Circle and Polygon return closures that own their
 * parameters; Union, Subtract, Rotate and the like wrap those closures in new ones. Nothing is
 * evaluated until Rasterize or RasterizeFine calls the finished shape at pixel centres or finer
 * sample points. The suit shapes are defined in a unit box and scaled by InUnitBox.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// A union that rounds the joint over k (in the shape's own units).
float SmoothMin(float a, float b, float k) {
    // k must be above 0. Distances at least k apart give the plain minimum; equal ones are lowered
    // by k / 4, so k = 0.06 fills the joint by 0.015.
    const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

// Finds the nearest edge by squared distance, taking one root at the end, and flips the sign at
// each edge crossed by a ray from the point. Either winding order works; the list must not be
// empty.
float PolygonDistance(const std::vector<Vec2>& v, float px, float py) {
    float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = px - v[i].x, wy = py - v[i].y;
        const float t = std::clamp((wx * ex + wy * ey) / std::max(1e-9f, ex * ex + ey * ey), 0.0f, 1.0f);
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // One end of the edge is included and the other excluded, so a ray through a shared corner
        // counts it once. All true or all false covers edges running in either direction.
        const bool c1 = py >= v[i].y, c2 = py < v[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// The heart of height about 1.1 with its tip at the origin, pointing down,
// in coordinates with y up.
float UnitHeart(float x, float y) {
    x = std::fabs(x);
    // Above this diagonal the nearest outline is the round lobe, centred at (0.25, 0.75). Below
    // it, the nearer of the notch at (0, 1) and the straight side x = y decides.
    if (y + x > 1.0f) return Length(x - 0.25f, y - 0.75f) - std::sqrt(2.0f) / 4.0f;
    const float a = x * x + (y - 1.0f) * (y - 1.0f);
    const float m = 0.5f * std::max(x + y, 0.0f);
    const float b = (x - m) * (x - m) + (y - m) * (y - m);
    return std::sqrt(std::min(a, b)) * (x - y > 0.0f ? 1.0f : -1.0f);
}
// The top of the lobes: 0.75 + sqrt(2) / 4.
constexpr float kHeartHeight = 1.1036f;

// Suit shapes in a box one unit high: u across (centre 0), v down from 0 to 1.
float HeartUnit(float u, float v) {
    const float s = 1.0f / kHeartHeight;
    // v runs down while the heart has y up, so 1 - v puts the tip at the bottom. Dividing u by
    // 0.94 narrows the shape slightly.
    return UnitHeart(u / s / 0.94f, (1.0f - v) / s) * s;
}

float SpadeUnit(float u, float v) {
    const float s = 0.80f / kHeartHeight;
    // Without the flip the heart stands on its head. It takes the upper 0.8 of the box, and the
    // stem carries on to 1.
    const float body = UnitHeart(u / s, v / s) * s;  // tip up at v = 0
    const std::vector<Vec2> stem = {{-0.035f, 0.55f}, {0.035f, 0.55f}, {0.20f, 1.0f}, {-0.20f, 1.0f}};
    return SmoothMin(body, PolygonDistance(stem, u, v), 0.06f);
}

float ClubUnit(float u, float v) {
    const float r = 0.215f;
    float d = Length(u, v - 0.24f) - r;
    d = std::min(d, Length(u + 0.255f, v - 0.56f) - r);
    d = std::min(d, Length(u - 0.255f, v - 0.56f) - r);
    // Fills the gap between the three leaves.
    d = std::min(d, Length(u, v - 0.50f) - 0.13f);
    const std::vector<Vec2> stem = {{-0.035f, 0.55f}, {0.035f, 0.55f}, {0.19f, 1.0f}, {-0.19f, 1.0f}};
    return SmoothMin(d, PolygonDistance(stem, u, v), 0.05f);
}

float DiamondUnit(float u, float v) {
    // Slightly hollow sides, as printed diamonds have.
    std::vector<Vec2> points;
    const int steps = 8;
    const Vec2 corners[4] = {{0.0f, 0.0f}, {0.40f, 0.5f}, {0.0f, 1.0f}, {-0.40f, 0.5f}};
    for (int side = 0; side < 4; ++side) {
        const Vec2 a = corners[side], b = corners[(side + 1) % 4];
        for (int i = 0; i < steps; ++i) {
            const float t = float(i) / float(steps);
            // The sine is 0 at the corners and 1 halfway, so the corners stay in place while the
            // middle of each side moves in by 0.035.
            const float bow = 0.035f * std::sin(t * kPi);
            // Towards the centre (0, 0.5).
            float x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
            const float cx = -x, cy = 0.5f - y, len = std::max(1e-6f, Length(cx, cy));
            x += cx / len * bow;
            y += cy / len * bow;
            points.push_back({x, y});
        }
    }
    return PolygonDistance(points, u, v);
}

Sdf InUnitBox(float (*unit)(float, float), float cx, float cy, float size) {
    // Multiplying by size turns the unit distance back into pixels, which the rasterizers rely on
    // for edge width. With cy = 50 and size 100, y = 0 maps to v = 0 and y = 100 to v = 1.
    return [=](float x, float y) { return unit((x - cx) / size, (y - cy) / size + 0.5f) * size; };
}

}  // namespace

Mask Rasterize(const Sdf& shape, int width, int height) {
    Mask out(width, height);
    // An edge through the pixel centre gives 0.5, and one 0.3 pixels further out gives 0.8, so the
    // ramp is one pixel wide.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.Ref(x, y) = Clamp01(0.5f - shape(float(x) + 0.5f, float(y) + 0.5f));
    return out;
}

Mask RasterizeFine(const Sdf& shape, int width, int height, int supersample) {
    Mask out(width, height);
    const int n = std::max(1, supersample);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Far from the edge one sample decides.
            const float centre = shape(float(x) + 0.5f, float(y) + 0.5f);
            // A pixel's corner is only about 0.71 from its centre, so with a true distance beyond
            // 1 no edge can cross it.
            if (centre > 1.0f || centre < -1.0f) {
                out.Ref(x, y) = centre < 0.0f ? 1.0f : 0.0f;
                continue;
            }
            int inside = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    if (shape(float(x) + (float(i) + 0.5f) / float(n), float(y) + (float(j) + 0.5f) / float(n)) < 0.0f)
                        ++inside;
            // With n = 4, 4 of 16 samples inside give 0.25.
            out.Ref(x, y) = float(inside) / float(n * n);
        }
    return out;
}

Sdf RoundRect(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The box is shrunk by radius and the distance then grown by it, which rounds the corners. For
    // 100 by 40 with radius 10, the middle of the right side has qx = 10 and qy = -10, giving 10 +
    // 0 - 10 = 0.
    const float hw = (x1 - x0) * 0.5f - radius, hh = (y1 - y0) * 0.5f - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
        return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf Circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return Length(x - cx, y - cy) - radius; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float k = Length((x - cx) / rx, (y - cy) / ry);
        // Exact on the outline but only an estimate elsewhere: with rx = 20 and ry = 10, a point 2
        // pixels past the long end reports 1.
        return (k - 1.0f) * std::min(rx, ry);
    };
}

Sdf Segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        const float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
        // Clamping to the ends gives round caps; a segment of no length becomes a circle.
        const float t = std::clamp((wx * ex + wy * ey) / std::max(1e-9f, ex * ex + ey * ey), 0.0f, 1.0f);
        return Length(wx - ex * t, wy - ey * t) - halfWidth;
    };
}

Sdf Polygon(std::vector<Vec2> points) {
    return [points = std::move(points)](float x, float y) { return PolygonDistance(points, x, y); };
}

Sdf Star(float cx, float cy, int points, float outer, float inner, float angle) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        // y points down, so the quarter turn back puts the first tip at the top. Five points make
        // ten corners, 36 degrees apart.
        const float a = angle - kPi / 2.0f + float(i) * kPi / float(points);
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return Polygon(std::move(v));
}

Sdf Arc(float cx, float cy, float radius, float halfWidth, float a0, float a1) {
    return [=](float x, float y) {
        // atan2 answers within -pi..pi, so the angle is moved into the full turn that starts at
        // a0. With a0 = 3 and a1 = 4, an angle of -3 becomes about 3.28 and lies on the arc.
        float a = std::atan2(y - cy, x - cx);
        while (a < a0) a += 2.0f * kPi;
        while (a > a0 + 2.0f * kPi) a -= 2.0f * kPi;
        if (a <= a1) return std::fabs(Length(x - cx, y - cy) - radius) - halfWidth;
        const float e0 = Length(x - cx - std::cos(a0) * radius, y - cy - std::sin(a0) * radius);
        const float e1 = Length(x - cx - std::cos(a1) * radius, y - cy - std::sin(a1) * radius);
        // Outside the sweep the nearer end point decides, which rounds the ends.
        return std::min(e0, e1) - halfWidth;
    };
}

Sdf Heart(float cx, float cy, float size) { return InUnitBox(HeartUnit, cx, cy, size); }
Sdf Spade(float cx, float cy, float size) { return InUnitBox(SpadeUnit, cx, cy, size); }
Sdf Club(float cx, float cy, float size) { return InUnitBox(ClubUnit, cx, cy, size); }
Sdf Diamond(float cx, float cy, float size) { return InUnitBox(DiamondUnit, cx, cy, size); }

Sdf Suit(int suit, float cx, float cy, float size) {
    switch (suit) {
        case 0: return Spade(cx, cy, size);
        case 1: return Club(cx, cy, size);
        case 2: return Heart(cx, cy, size);
        default: return Diamond(cx, cy, size);
    }
}

Sdf Union(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf Intersect(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Sdf Subtract(Sdf a, Sdf b) {
    // Negating b swaps its inside and outside, so this is the intersection of a with everything
    // but b.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf Outline(Sdf a, float halfWidth) {
    // The band covers halfWidth on both sides of the old edge.
    return [a = std::move(a), halfWidth](float x, float y) { return std::fabs(a(x, y)) - halfWidth; };
}

Sdf Grow(Sdf a, float by) {
    // A negative amount shrinks the shape.
    return [a = std::move(a), by](float x, float y) { return a(x, y) - by; };
}

Sdf Rotate(Sdf a, float cx, float cy, float angle) {
    // The sample point is turned backwards so that the shape appears turned forwards, clockwise on
    // screen for a positive angle.
    const float c = std::cos(-angle), s = std::sin(-angle);
    return [a = std::move(a), cx, cy, c, s](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        return a(cx + dx * c - dy * s, cy + dx * s + dy * c);
    };
}

}  // namespace art
