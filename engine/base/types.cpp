/*
 * Reads points, vectors, colours and transforms from blank-separated text, does their vector maths
 * and combines transforms with their parents. Each Parse checks the number of pieces first and
 * leaves the object unchanged when there are too few. GetWorld climbs the parent chain
 * recursively, and WorldToLocal builds on it to bring a point into a transform's own frame.
 * SetRelative depends on a reference size shared by the whole process, so that size has to be set
 * before the positions derived from it.
 */
#include "types.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "text.h"

namespace KSM {

namespace {

constexpr float kTwoPi = 6.2831855f;

// The text forms: pieces separated by single blanks, numbers read from the
// start of each piece (a piece without a number reads as 0).
std::vector<std::string> Pieces(const std::string& text) { return SplitString(text, ' ', true); }
float PieceFloat(const std::string& piece) { return StringToFloat(piece); }
int32_t PieceInt(const std::string& piece) { return StringToInt(piece); }

// Turns (x, y) about the centre c by angle a.
void TurnAbout(float& x, float& y, float cx, float cy, float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Both offsets are taken before x is overwritten, since the new y needs the old x.
    const float dx = x - cx;
    const float dy = y - cy;
    x = cx + dx * c - dy * s;
    y = cy + dy * c + dx * s;
}

}  // namespace

// ---------------------------------------------------------------- KS_POINT

void KS_POINT::Parse(const std::string& text) {
    // Two blanks in a row yield an empty piece that reads as 0: "3  4" gives x = 3 and y = 0.
    // Pieces beyond those needed are ignored.
    const auto p = Pieces(text);
    if (p.size() < 2) return;
    x = PieceInt(p[0]);
    y = PieceInt(p[1]);
}

// ---------------------------------------------------------------- KS_VECTOR2

void KS_VECTOR2::Parse(const std::string& text) {
    const auto p = Pieces(text);
    if (p.size() < 2) return;
    x = PieceFloat(p[0]);
    y = PieceFloat(p[1]);
}

std::string KS_VECTOR2::ToString() const {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << std::fixed << std::setprecision(3) << x << ' ' << y;
    return os.str();
}

float KS_VECTOR2::Length() const { return std::sqrt(x * x + y * y); }

void KS_VECTOR2::Rotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Held in temporaries because ny still needs the old x. A quarter turn takes (1, 0) to about
    // (0, 1).
    const float nx = x * c - y * s;
    const float ny = x * s + y * c;
    x = nx;
    y = ny;
}

KS_VECTOR2 KS_VECTOR2::Abs() const { return KS_VECTOR2(std::fabs(x), std::fabs(y)); }

float AngleBetween(const KS_VECTOR2& a, const KS_VECTOR2& b) {
    const float product = a.Length() * b.Length();
    // A vector of length zero has no direction; a full turn is returned, which also avoids
    // dividing by zero.
    if (product == 0.0f) return kTwoPi;
    float cosine = (a.x * b.x + a.y * b.y) / product;
    // Rounding can push parallel vectors just past 1, where acos has no value.
    if (cosine > 1.0f) cosine = 1.0f;
    if (cosine < -1.0f) cosine = -1.0f;
    const float angle = std::acos(cosine);
    // acos covers only half a turn, so the sign of the cross product picks the side. From (1, 0),
    // the vector (0, 1) gives a quarter turn and (0, -1) three quarters. Vectors of equal
    // direction have a cross product of 0 and give a full turn, not 0.
    if (a.x * b.y - a.y * b.x > 0.0f) return angle;
    return kTwoPi - angle;
}

float Distance(const KS_VECTOR2& a, const KS_VECTOR2& b) { return (a - b).Length(); }

// ---------------------------------------------------------------- KS_VECTOR3

void KS_VECTOR3::Parse(const std::string& text) {
    const auto p = Pieces(text);
    if (p.size() < 3) return;
    x = PieceFloat(p[0]);
    y = PieceFloat(p[1]);
    z = PieceFloat(p[2]);
}

float KS_VECTOR3::Length() const { return std::sqrt(x * x + y * y + z * z); }

KS_VECTOR3 KS_VECTOR3::Lerp(const KS_VECTOR3& a, const KS_VECTOR3& b, float t) {
    // Unlike the free Lerp, t is held to 0..1 here, and the end points come back exactly.
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return KS_VECTOR3((b.x - a.x) * t + a.x, (b.y - a.y) * t + a.y, (b.z - a.z) * t + a.z);
}

// ---------------------------------------------------------------- colours

void KS_COLOR::Parse(const std::string& text) {
    const auto p = Pieces(text);
    if (p.size() < 4) return;
    // Alpha comes first in the text. Only the low eight bits are kept, so 256 becomes 0 and -1
    // becomes 255.
    const uint8_t a = static_cast<uint8_t>(PieceInt(p[0]) & 0xFF);
    const uint8_t r = static_cast<uint8_t>(PieceInt(p[1]) & 0xFF);
    const uint8_t g = static_cast<uint8_t>(PieceInt(p[2]) & 0xFF);
    const uint8_t b = static_cast<uint8_t>(PieceInt(p[3]) & 0xFF);
    *this = KS_COLOR(a, r, g, b);
}

// The KSM:: is needed, since a plain FromHex would find this member instead of the text function.
KS_COLOR KS_COLOR::FromHex(const std::string& text) { return KS_COLOR(KSM::FromHex(text)); }

// Alpha sits in the top byte, then red, green and blue: 0x80FF0000 gives a near 0.502 and r near
// 1.
KS_COLORf::KS_COLORf(uint32_t argb) {
    const float k = 1.0f / 255.0f;
    r = static_cast<float>((argb >> 16) & 0xFF) * k;
    g = static_cast<float>((argb >> 8) & 0xFF) * k;
    b = static_cast<float>(argb & 0xFF) * k;
    a = static_cast<float>((argb >> 24) & 0xFF) * k;
}


// ---------------------------------------------------------------- KS_TRANSFORM

KS_TRANSFORM& KS_TRANSFORM::operator=(const KS_TRANSFORM& o) {
    pivot = o.pivot;
    rotation = o.rotation;
    scale = o.scale;
    position = o.position;
    // The link itself is copied, so the copy hangs from the same parent.
    parent = o.parent;
    return *this;
}

void KS_TRANSFORM::Parse(const std::string& text) {
    const auto p = Pieces(text);
    if (p.size() < 12) return;
    // The text order is position, pivot, rotation, scale. The parent is left alone.
    float v[12];
    for (int i = 0; i < 12; ++i) v[i] = PieceFloat(p[i]);
    position = KS_VECTOR3(v[0], v[1], v[2]);
    pivot = KS_VECTOR3(v[3], v[4], v[5]);
    rotation = KS_VECTOR3(v[6], v[7], v[8]);
    scale = KS_VECTOR3(v[9], v[10], v[11]);
}

KS_TRANSFORM KS_TRANSFORM::GetWorld(bool ignorePosition, bool ignoreRotation, bool ignoreScale) const {
    KS_TRANSFORM world(*this);
    if (!parent) return world;
    // The ignore flags are not passed up; they affect only this last step. A cycle of parents
    // would recurse without end.
    const KS_TRANSFORM p = parent->GetWorld();
    if (!ignoreScale) {
        world.scale.x *= p.scale.x;
        world.scale.y *= p.scale.y;
        world.scale.z *= p.scale.z;
        // The order is scale, shift, turn. With a parent at (100, 0), scale 2 and a quarter turn,
        // a child at (10, 0) goes to 20, then 120, and ends near (100, 20). The z position takes
        // no part.
        world.position.x *= p.scale.x;
        world.position.y *= p.scale.y;
    }
    if (!ignorePosition) {
        world.position.x += p.position.x;
        world.position.y += p.position.y;
    }
    // Skips both the turn about the parent and the adding of its angles.
    if (ignoreRotation) return world;
    if (p.rotation.z != 0.0f)
        TurnAbout(world.position.x, world.position.y, p.position.x, p.position.y, p.rotation.z);
    world.rotation.x += p.rotation.x;
    world.rotation.y += p.rotation.y;
    world.rotation.z += p.rotation.z;
    return world;
}

void KS_TRANSFORM::WorldToLocal(float& x, float& y) const {
    float wx = position.x;
    float wy = position.y;
    float angle = rotation.z;
    if (parent) {
        const KS_TRANSFORM p = parent->GetWorld();
        // Repeats GetWorld's steps for just the x, y and z angle needed here.
        wx = position.x * p.scale.x + p.position.x;
        wy = position.y * p.scale.y + p.position.y;
        if (p.rotation.z != 0.0f) TurnAbout(wx, wy, p.position.x, p.position.y, p.rotation.z);
        angle = p.rotation.z + rotation.z;
    }
    // Undoes the turn about the transform's world position. A point at that position then maps to
    // the pivot: with no parent or rotation, position (50, 50) and pivot (10, 10), the point (60,
    // 50) becomes (20, 10).
    if (angle != 0.0f) TurnAbout(x, y, wx, wy, -angle);
    x = x - wx + pivot.x;
    y = y - wy + pivot.y;
}

// Uses the fields of t as given and does not consult its parent.
void KS_TRANSFORM::ToLocalScaled(float& x, float& y, const KS_TRANSFORM& t) {
    const float px = t.position.x;
    const float py = t.position.y;
    const float r = -t.rotation.z;
    if (r != 0.0f) {
        const float c = std::cos(r);
        const float s = std::sin(r);
        const float dx = x - px;
        const float dy = y - py;
        x = dx * c + px - s * dy;
        y = dy * c + py + dx * s;
    }
    x = (px - x + t.pivot.x) * t.scale.x;
    y = (py - y + t.pivot.y) * t.scale.y;
}

// ---------------------------------------------------------------- KS_TRANSFORM3_AUTO

namespace {

// Shared by every KS_TRANSFORM3_AUTO.
int32_t gReferenceWidth = 1024;
int32_t gReferenceHeight = 768;

}  // namespace

void KS_TRANSFORM3_AUTO::SetRelative(float rx, float ry) {
    relativeX = rx;
    relativeY = ry;
    // Computed once, at the call: 0.5 of the initial 1024 gives 512. A later SetReferenceSize does
    // not move positions already set.
    position.x = static_cast<float>(gReferenceWidth) * rx;
    position.y = static_cast<float>(gReferenceHeight) * ry;
}

void KS_TRANSFORM3_AUTO::SetReferenceSize(int32_t width, int32_t height) {
    gReferenceWidth = width;
    gReferenceHeight = height;
}

int32_t KS_TRANSFORM3_AUTO::GetReferenceWidth() { return gReferenceWidth; }
int32_t KS_TRANSFORM3_AUTO::GetReferenceHeight() { return gReferenceHeight; }

// ---------------------------------------------------------------- hot spots

int32_t hotSpotFromName(const std::string& name) {
    // The index in this table is the value returned, so reordering the names changes the results.
    static const char* const kNames[] = {"HS_UL", "HS_MU", "HS_UR", "HS_ML", "HS_MID",
                                         "HS_MR", "HS_DL", "HS_MD", "HS_DR"};
    for (int32_t i = 0; i < 9; ++i)
        if (name == kNames[i]) return i;
    // Unknown names, including ones in different case, fall back to HS_MID.
    return HS_MID;
}

}  // namespace KSM
