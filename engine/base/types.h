// Small value types passed around the whole engine: points, vectors, colours,
// transforms with their parent chain, and the hot-spot codes.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KSM {

// Integer point (pixels or pointer positions).
struct KS_POINT {
    int32_t x = 0;
    int32_t y = 0;

    KS_POINT() = default;
    KS_POINT(int32_t px, int32_t py) : x(px), y(py) {}

    // "x y"; fewer than two numbers leave the point unchanged.
    void Parse(const std::string& text);

    KS_POINT operator-(const KS_POINT& o) const { return KS_POINT(x - o.x, y - o.y); }
    bool operator==(const KS_POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const KS_POINT& o) const { return !(*this == o); }
};

struct KS_VECTOR2 {
    float x = 0.0f;
    float y = 0.0f;

    KS_VECTOR2() = default;
    explicit KS_VECTOR2(float v) : x(v), y(v) {}
    KS_VECTOR2(float px, float py) : x(px), y(py) {}
    explicit KS_VECTOR2(const std::string& text) { Parse(text); }

    void Set(float px, float py) { x = px; y = py; }
    void SetZero() { x = 0.0f; y = 0.0f; }
    // "x y"; fewer than two numbers leave the vector unchanged.
    void Parse(const std::string& text);
    // Both components with three decimals, e.g. "1.500 -2.000".
    std::string ToString() const;

    float Length() const;
    // Scales to unit length and returns the old length; a zero vector stays and gives 0.
    float Normalize() {
        const float len = std::sqrt(x * x + y * y);
        if (len == 0.0f) return 0.0f;
        x /= len;
        y /= len;
        return len;
    }
    void Rotate(float angle);
    KS_VECTOR2 Abs() const;

    KS_VECTOR2 operator+(const KS_VECTOR2& o) const { return KS_VECTOR2(x + o.x, y + o.y); }
    KS_VECTOR2 operator-(const KS_VECTOR2& o) const { return KS_VECTOR2(x - o.x, y - o.y); }
    KS_VECTOR2 operator*(float f) const { return KS_VECTOR2(x * f, y * f); }
    KS_VECTOR2 operator/(float f) const { return KS_VECTOR2(x / f, y / f); }
    KS_VECTOR2& operator+=(const KS_VECTOR2& o) { x += o.x; y += o.y; return *this; }
    KS_VECTOR2& operator+=(float f) { x += f; y += f; return *this; }
    KS_VECTOR2& operator-=(const KS_VECTOR2& o) { x -= o.x; y -= o.y; return *this; }
    KS_VECTOR2& operator*=(float f) { x *= f; y *= f; return *this; }
    bool operator==(const KS_VECTOR2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const KS_VECTOR2& o) const { return x != o.x || y != o.y; }
};

// Angle from a to b in (0, 2 pi]; 2 pi when either vector is zero.
float AngleBetween(const KS_VECTOR2& a, const KS_VECTOR2& b);
float Distance(const KS_VECTOR2& a, const KS_VECTOR2& b);

struct KS_VECTOR3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    KS_VECTOR3() = default;
    KS_VECTOR3(float px, float py, float pz) : x(px), y(py), z(pz) {}
    explicit KS_VECTOR3(const std::string& text) { Parse(text); }

    // "x y z"; fewer than three numbers leave the vector unchanged.
    void Parse(const std::string& text);
    float Length() const;

    // t <= 0 gives a, t >= 1 gives b, otherwise linear in between.
    static KS_VECTOR3 Lerp(const KS_VECTOR3& a, const KS_VECTOR3& b, float t);

    KS_VECTOR3 operator-(const KS_VECTOR3& o) const { return KS_VECTOR3(x - o.x, y - o.y, z - o.z); }
    bool operator==(const KS_VECTOR3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const KS_VECTOR3& o) const { return !(*this == o); }
};

// Packed colour 0xAARRGGBB.
struct KS_COLOR {
    uint32_t value = 0xFFFFFFFFu;

    KS_COLOR() = default;
    KS_COLOR(uint32_t argb) : value(argb) {}
    KS_COLOR(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
        : value((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b)) {}

    uint32_t ToU32() const { return value; }
    // Decimal "A R G B", each number keeping its low 8 bits; fewer than four
    // numbers leave the colour unchanged.
    void Parse(const std::string& text);
    // Hexadecimal AARRGGBB ("ff0000" has alpha 0); no hex digit gives 0.
    static KS_COLOR FromHex(const std::string& text);

    bool operator==(const KS_COLOR& o) const { return value == o.value; }
    bool operator!=(const KS_COLOR& o) const { return value != o.value; }
};

// Float colour, each component nominally 0..1.
struct KS_COLORf {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    KS_COLORf() = default;
    KS_COLORf(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
    explicit KS_COLORf(uint32_t argb);
    explicit KS_COLORf(const KS_COLOR& c) : KS_COLORf(c.value) {}

    // Clamped to 0..255 per channel, rounded.
    uint32_t ToU32() const {
#if defined(__SSE2__)
        // All four channels at once, with the same clamps: blue, green, red
        // and alpha from the lowest byte up.
        float channels[4] = {b, g, r, a};
        __m128 x = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(channels), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
        x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(255.0f));  // max gives 0 for NaN
        const __m128i bytes = _mm_cvttps_epi32(x);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes)));
#else
        return (ChannelToByte(a) << 24) | (ChannelToByte(r) << 16) | (ChannelToByte(g) << 8) | ChannelToByte(b);
#endif
    }

    KS_COLORf operator+(const KS_COLORf& o) const { return KS_COLORf(r + o.r, g + o.g, b + o.b, a + o.a); }
    KS_COLORf operator-(const KS_COLORf& o) const { return KS_COLORf(r - o.r, g - o.g, b - o.b, a - o.a); }
    KS_COLORf& operator+=(const KS_COLORf& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
    KS_COLORf operator*(float f) const { return KS_COLORf(r * f, g * f, b * f, a * f); }
    bool operator!=(const KS_COLORf& o) const { return r != o.r || g != o.g || b != o.b || a != o.a; }
    bool operator==(const KS_COLORf& o) const { return !(*this != o); }

private:
    // 255 from 1 up, 0 from 0 down (and for NaN), else v * 255 + 0.5
    // truncated; written as two clamps, which compile to min and max.
    static uint32_t ChannelToByte(float v) {
        float x = v * 255.0f + 0.5f;
        x = x > 0.0f ? x : 0.0f;
        x = x < 255.0f ? x : 255.0f;
        return static_cast<uint32_t>(x);
    }
};

// Placement of a mesh: subtract the pivot, scale, turn about z, y, x, move by
// the position. The parent (not owned) chains transforms together.
struct KS_TRANSFORM {
    uint32_t reserved = 0;
    KS_VECTOR3 pivot;
    KS_VECTOR3 rotation;  // radians
    KS_VECTOR3 scale{1.0f, 1.0f, 1.0f};
    KS_VECTOR3 position;
    const KS_TRANSFORM* parent = nullptr;

    KS_TRANSFORM() = default;
    KS_TRANSFORM(const KS_TRANSFORM&) = default;
    // Copies everything but the reserved word.
    KS_TRANSFORM& operator=(const KS_TRANSFORM& o);

    void SetPosition(float x, float y, float z) { position = KS_VECTOR3(x, y, z); }
    void SetPosition(float x, float y) { position.x = x; position.y = y; }
    void SetPosition(const KS_VECTOR2& p) { position.x = p.x; position.y = p.y; }
    void SetPosition(const KS_VECTOR3& p) { position = p; }
    void SetPivot(float x, float y, float z) { pivot = KS_VECTOR3(x, y, z); }
    void SetScale(float x, float y, float z) { scale = KS_VECTOR3(x, y, z); }
    void SetRotation(float x, float y, float z) { rotation = KS_VECTOR3(x, y, z); }
    void SetRotation(const KS_VECTOR3& r) { rotation = r; }
    void SetAngle(float z) { rotation.z = z; }

    KS_VECTOR2 GetPosition() const { return KS_VECTOR2(position.x, position.y); }
    KS_VECTOR3 GetPosition3() const { return position; }
    KS_VECTOR3 GetRotation() const { return rotation; }

    void Move(float dx, float dy) { position.x += dx; position.y += dy; }

    // "position(3) pivot(3) rotation(3) scale(3)"; fewer than twelve numbers
    // leave the transform unchanged.
    void Parse(const std::string& text);

    // This transform combined with its parent chain (pivots do not combine).
    KS_TRANSFORM GetWorld(bool ignorePosition = false, bool ignoreRotation = false,
                          bool ignoreScale = false) const;
    // Turns a design-space point into this transform's frame (own scale not applied).
    void WorldToLocal(float& x, float& y) const;
    // Hit-area conversion: turns (x, y) back about the position by the z angle,
    // then gives (position - point + pivot) * scale.
    static void ToLocalScaled(float& x, float& y, const KS_TRANSFORM& t);
};

// A transform whose position follows fractions of the reference screen size.
struct KS_TRANSFORM3_AUTO : public KS_TRANSFORM {
    float relativeX = 0.0f;
    float relativeY = 0.0f;

    KS_TRANSFORM3_AUTO() = default;

    void SetRelative(float rx, float ry);

    // 1024 x 768 until set; changing it does not move existing transforms.
    static void SetReferenceSize(int32_t width, int32_t height);
    static int32_t GetReferenceWidth();
    static int32_t GetReferenceHeight();
};

// Anchor of a rectangle.
enum KS_HOT_SPOT : int32_t {
    HS_UL = 0,
    HS_MU = 1,
    HS_UR = 2,
    HS_ML = 3,
    HS_MID = 4,
    HS_MR = 5,
    HS_DL = 6,
    HS_MD = 7,
    HS_DR = 8,
};

// "HS_UL" ... "HS_DR", exact case; anything else gives HS_MID.
int32_t hotSpotFromName(const std::string& name);

}  // namespace KSM
