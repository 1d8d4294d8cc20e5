// make_gui: draws the GUI kit, the title art and the game cursor.
//
//   make_gui <Resources folder>
//
// Reads the card sheet and the table felt that make_cards and make_table
// wrote (the title scenes show them), and writes:
//   data/share/image/gui/   button strips (five frames side by side: normal,
//     hover, pressed, check mark overlay, disabled), the check box strip,
//     the slider strips (12 and 13 frames), the simple slider's track and
//     runner, the progress bar (empty half, full half), dialog panels, a
//     nine-piece panel, list rows, the edit line, the HUD top bar, a shade
//     and the cursor; the HUD pieces: the buy button, the multiplier gauge
//     (8 frames), the special-card badge and its burst, the bowling pins (11
//     frames) and ball box, the bonus bar, its gift (8 frames) and the plate
//     under the progress pieces; the shop's tile plate, item pictures, buy
//     button, "not on sale" sign and the purchase spinner (8 frames);
//   data/share/image/title/ the title background, the logo, the loading
//     splash and the studio logo.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "faces.h"
#include "image.h"
#include "shapes.h"
#include "tool.h"

using namespace art;

namespace {

constexpr float kPi = 3.14159265358979f;

FaceCache gFaces;

Mask MaskOf(const Sdf& shape, const Image& on) { return Rasterize(shape, on.Width(), on.Height()); }

void Shadow(Image& on, const Sdf& shape, float sigma, int drop, float alpha) {
    on.Draw(MaskOf(shape, on).Blurred(sigma).Shifted(0, drop), Hex(0x000000, alpha));
}

void Rim(Image& on, const Sdf& shape, float width, const Rgba& colour) {
    on.Draw(MaskOf(Outline(Grow(shape, -width * 0.5f), width * 0.5f), on), colour);
}

// A soft white sheen over the upper part of a shape.
void Gloss(Image& on, const Sdf& shape, float y0, float y1, float alpha) {
    on.Draw(MaskOf(Grow(shape, -2.0f), on), LinearGradient(0, y0, Hex(0xffffff, alpha), 0, y1, Hex(0xffffff, 0.0f)));
}

Rgba Greyed(const Rgba& c) {
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return Mix({l, l, l, c.a}, Hex(0x9a9a9a), 0.45f);
}

// ---- the look of a control in one state -------------------------------------

enum State { kNormal = 0, kHover = 1, kPressed = 2, kCheck = 3, kDisabled = 4 };

struct Palette {
    Rgba top, bottom, rim;
};

const Palette kAmber = {Hex(0xffd66e), Hex(0xe2820c), Hex(0x6e3600)};
const Palette kBlue = {Hex(0x6cbcff), Hex(0x1d5cc0), Hex(0x0c2656)};
const Palette kCream = {Hex(0xffffff), Hex(0xe4dccb), Hex(0x5a4526)};
const Palette kGreen = {Hex(0x8ef070), Hex(0x1e9a3c), Hex(0x0d4a1c)};

// The state's colours: hover lighter, pressed darker, disabled grey.
Palette InState(const Palette& p, int state) {
    switch (state) {
        case kHover: return {Shade(p.top, 1.10f), Shade(Mix(p.bottom, p.top, 0.25f), 1.12f), p.rim};
        case kPressed: return {Shade(p.bottom, 0.92f), Shade(p.top, 0.82f), p.rim};
        case kDisabled: return {Greyed(p.top), Greyed(p.bottom), Greyed(p.rim)};
        default: return p;
    }
}

// A lit body with its shadow, rim, sheen and a hover glow. `drop` moves a
// pressed body down towards its shadow.
void Body(Image& on, const Sdf& shape, float y0, float y1, const Palette& palette, int state) {
    const Palette p = InState(palette, state);
    if (state == kHover) on.Draw(MaskOf(Grow(shape, 2.5f), on).Blurred(2.0f), Hex(0xfff2b8, 0.85f));
    Shadow(on, shape, state == kPressed ? 1.0f : 1.8f, state == kPressed ? 1 : 3, state == kDisabled ? 0.25f : 0.5f);
    on.Draw(MaskOf(shape, on), LinearGradient(0, y0, p.top, 0, y1, p.bottom));
    if (state == kPressed) {
        // Pushed in: shade under the top edge instead of a sheen.
        on.Draw(MaskOf(shape, on), LinearGradient(0, y0, Hex(0x000000, 0.3f), 0, y0 + (y1 - y0) * 0.35f, Hex(0x000000, 0.0f)));
    } else {
        Gloss(on, shape, y0, y0 + (y1 - y0) * 0.55f, state == kDisabled ? 0.18f : 0.45f);
    }
    Rim(on, shape, 1.6f, p.rim);
}

// A glyph drawn on a control: white with a dark edge, grey when disabled.
void Icon(Image& on, const Sdf& icon, int state) {
    const bool off = state == kDisabled;
    on.Draw(MaskOf(Grow(icon, 1.2f), on).Blurred(0.6f).Shifted(0, 1), Hex(0x000000, off ? 0.25f : 0.55f));
    on.Draw(MaskOf(icon, on), off ? Hex(0xdadada, 0.8f) : Hex(0xffffff));
}

Sdf CheckMark(float cx, float cy, float size) {
    const float w = size * 0.11f;
    return Union(Segment(cx - size * 0.38f, cy, cx - size * 0.1f, cy + size * 0.3f, w),
                 Segment(cx - size * 0.1f, cy + size * 0.3f, cx + size * 0.42f, cy - size * 0.36f, w));
}

void DrawCheckMark(Image& on, float cx, float cy, float size) {
    const Sdf mark = CheckMark(cx, cy, size);
    Shadow(on, Grow(mark, 1.5f), 1.0f, 1, 0.5f);
    on.Draw(MaskOf(Grow(mark, 1.6f), on), Hex(0x0d3a16));
    on.Draw(MaskOf(mark, on), LinearGradient(0, cy - size / 2, Hex(0x9cff7a), 0, cy + size / 2, Hex(0x22b43f)));
}

// ---- icons for the small buttons --------------------------------------------

using IconShape = std::function<Sdf(float cx, float cy, float s)>;  // s: the icon's height

Sdf ArrowHead(float tipX, float tipY, float dirX, float dirY, float length, float halfWidth) {
    const float bx = tipX - dirX * length, by = tipY - dirY * length;
    return Polygon({{tipX, tipY}, {bx - dirY * halfWidth, by + dirX * halfWidth}, {bx + dirY * halfWidth, by - dirX * halfWidth}});
}

struct NamedIcon {
    const char* name;
    IconShape shape;
};

const NamedIcon kIcons[] = {
    {"pause", [](float cx, float cy, float s) {
         return Union(RoundRect(cx - s * 0.36f, cy - s / 2, cx - s * 0.08f, cy + s / 2, s * 0.06f),
                      RoundRect(cx + s * 0.08f, cy - s / 2, cx + s * 0.36f, cy + s / 2, s * 0.06f));
     }},
    {"undo", [](float cx, float cy, float s) {
         const float r = s * 0.34f, a0 = -kPi * 0.9f, a1 = kPi * 0.45f;
         const float ex = cx + std::cos(a0) * r, ey = cy + s * 0.06f + std::sin(a0) * r;
         return Union(Arc(cx, cy + s * 0.06f, r, s * 0.09f, a0, a1),
                      ArrowHead(ex - s * 0.02f, ey + s * 0.34f, 0.0f, 1.0f, s * 0.34f, s * 0.24f));
     }},
    {"joker", [](float cx, float cy, float s) { return Star(cx, cy + s * 0.04f, 5, s * 0.55f, s * 0.23f); }},
    {"shuffle", [](float cx, float cy, float s) {
         const float x0 = cx - s * 0.45f, x1 = cx + s * 0.28f, y0 = cy - s * 0.28f, y1 = cy + s * 0.28f, w = s * 0.075f;
         Sdf lines = Union(Segment(x0, y1, x1, y0, w), Segment(x0, y0, x1, y1, w));
         lines = Union(lines, ArrowHead(cx + s * 0.5f, y0, 1.0f, 0.0f, s * 0.26f, s * 0.2f));
         return Union(lines, ArrowHead(cx + s * 0.5f, y1, 1.0f, 0.0f, s * 0.26f, s * 0.2f));
     }},
    {"shop", [](float cx, float cy, float s) {
         // A shopping cart: basket, handle and two wheels.
         const Sdf basket = Polygon({{cx - s * 0.34f, cy - s * 0.24f}, {cx + s * 0.5f, cy - s * 0.24f},
                                     {cx + s * 0.36f, cy + s * 0.16f}, {cx - s * 0.22f, cy + s * 0.16f}});
         const Sdf handle = Union(Segment(cx - s * 0.22f, cy + s * 0.16f, cx - s * 0.4f, cy - s * 0.44f, s * 0.07f),
                                  Segment(cx - s * 0.4f, cy - s * 0.44f, cx - s * 0.56f, cy - s * 0.44f, s * 0.07f));
         const Sdf rail = Segment(cx - s * 0.22f, cy + s * 0.27f, cx + s * 0.36f, cy + s * 0.27f, s * 0.05f);
         const Sdf wheels = Union(Circle(cx - s * 0.14f, cy + s * 0.42f, s * 0.09f), Circle(cx + s * 0.3f, cy + s * 0.42f, s * 0.09f));
         return Union(Union(basket, handle), Union(rail, wheels));
     }},
    {"plus", [](float cx, float cy, float s) {
         return Union(Segment(cx - s * 0.42f, cy, cx + s * 0.42f, cy, s * 0.12f),
                      Segment(cx, cy - s * 0.42f, cx, cy + s * 0.42f, s * 0.12f));
     }},
    {"left", [](float cx, float cy, float s) {
         return Union(Segment(cx + s * 0.16f, cy - s * 0.4f, cx - s * 0.22f, cy, s * 0.12f),
                      Segment(cx - s * 0.22f, cy, cx + s * 0.16f, cy + s * 0.4f, s * 0.12f));
     }},
    {"right", [](float cx, float cy, float s) {
         return Union(Segment(cx - s * 0.16f, cy - s * 0.4f, cx + s * 0.22f, cy, s * 0.12f),
                      Segment(cx + s * 0.22f, cy, cx - s * 0.16f, cy + s * 0.4f, s * 0.12f));
     }},
    {"close", [](float cx, float cy, float s) {
         const float d = s * 0.34f;
         return Union(Segment(cx - d, cy - d, cx + d, cy + d, s * 0.12f), Segment(cx - d, cy + d, cx + d, cy - d, s * 0.12f));
     }},
};

// ---- buttons and check boxes ------------------------------------------------------

// One frame of a button strip.
Image ButtonFrame(int w, int h, const Palette& palette, int state, const IconShape* icon) {
    Image f(w, h);
    if (state == kCheck) {
        // An overlay: a check mark near the right end, the rest transparent.
        DrawCheckMark(f, float(w) - float(h) * 0.42f, float(h) * 0.47f, float(h) * 0.55f);
        return f;
    }
    const float drop = state == kPressed ? 2.0f : 0.0f;
    const float x0 = 3, x1 = float(w) - 3, y0 = 3 + drop, y1 = float(h) - 5 + drop;
    const Sdf shape = RoundRect(x0, y0, x1, y1, std::min(16.0f, (y1 - y0) * 0.32f));
    Body(f, shape, y0, y1, palette, state);
    if (icon) Icon(f, (*icon)(float(w) / 2, (y0 + y1) / 2, (y1 - y0) * 0.5f), state);
    return f;
}

Image Strip(int frameW, int frameH, const std::function<Image(int state)>& frame) {
    Image strip(frameW * 5, frameH);
    for (int state = 0; state < 5; ++state) strip.Compose(frame(state), state * frameW, 0);
    return strip;
}

Image ButtonStrip(int w, int h, const Palette& palette, const IconShape* icon = nullptr) {
    return Strip(w, h, [&](int state) { return ButtonFrame(w, h, palette, state, icon); });
}

Image CheckBoxFrame(int state) {
    const int n = 48;
    Image f(n, n);
    if (state == kCheck) {
        DrawCheckMark(f, 25, 22, 36);
        return f;
    }
    const Sdf box = RoundRect(7, 6, 41, 40, 8);
    Body(f, box, 6, 40, kCream, state);
    // A hollow in the box, where the mark sits.
    f.Draw(MaskOf(RoundRect(12, 11, 36, 35, 5), f), LinearGradient(0, 11, Hex(0x000000, 0.22f), 0, 35, Hex(0x000000, 0.04f)));
    return f;
}

// ---- sliders -------------------------------------------------------------------------

constexpr int kSliderFrame = 40;

// The groove across the frame's middle; `along` true draws it vertically (the
// body and fill frames, which the slider turns a quarter round).
Image TrackPiece(bool vertical, float from, float to, bool roundStart, bool roundEnd, bool filled) {
    const int n = kSliderFrame;
    Image f(n, n);
    const float half = filled ? 4.0f : 5.0f, c = float(n) / 2;
    const float r = half;
    Sdf shape = RoundRect(roundStart ? from : from - r - 1, c - half, roundEnd ? to : to + r + 1, c + half, r);
    if (vertical) shape = Rotate(shape, c, c, kPi / 2);
    // Dark at the edges, lighter in the middle, the same both ways across.
    const Rgba edge = filled ? Hex(0xd06a06) : Hex(0x0b1120), middle = filled ? Hex(0xffe08a) : Hex(0x33405a);
    f.Draw(MaskOf(shape, f), [=](float x, float y) {
        const float across = std::fabs((vertical ? x : y) - c) / half;
        return Mix(middle, edge, across * across);
    });
    if (!filled) Rim(f, shape, 1.0f, Hex(0x000000, 0.6f));
    return f;
}

Image RoundButton(int state, const Palette& palette, const IconShape* icon, float radius) {
    const int n = kSliderFrame;
    Image f(n, n);
    const float drop = state == kPressed ? 1.0f : 0.0f, c = float(n) / 2;
    const Sdf disc = Circle(c, c - 1 + drop, radius);
    Body(f, disc, c - 1 + drop - radius, c - 1 + drop + radius, palette, state);
    if (icon) Icon(f, (*icon)(c, c - 1 + drop, radius * 0.95f), state);
    return f;
}

Image SliderStrip(int frames) {
    const int n = kSliderFrame;
    Image strip(n * frames, n);
    const IconShape minus = [](float cx, float cy, float s) { return Segment(cx - s * 0.42f, cy, cx + s * 0.42f, cy, s * 0.12f); };
    const IconShape& plus = kIcons[5].shape;
    for (int s = 0; s < 3; ++s) {
        strip.Compose(RoundButton(s, kBlue, &minus, 15), (0 + s) * n, 0);
        strip.Compose(RoundButton(s, kBlue, &plus, 15), (3 + s) * n, 0);
        Image knob = RoundButton(s, kAmber, nullptr, 13);
        knob.Draw(MaskOf(Circle(20, 19 + (s == kPressed ? 1 : 0), 4), knob), Hex(0x7a3e00, 0.45f));
        strip.Compose(knob, (6 + s) * n, 0);
    }
    strip.Compose(TrackPiece(false, 10, float(n), true, false, false), 9 * n, 0);
    strip.Compose(TrackPiece(true, 0, float(n), false, false, false), 10 * n, 0);
    strip.Compose(TrackPiece(false, 0, float(n) - 10, false, true, false), 11 * n, 0);
    if (frames == 13) strip.Compose(TrackPiece(true, 0, float(n), false, false, true), 12 * n, 0);
    return strip;
}

// Two halves side by side: the empty groove, then the same groove filled.
Image TwoHalves(int halfW, int h, float inset, const Palette& fill) {
    Image out(halfW * 2, h);
    const float r = (float(h) - 2 * inset) / 2;
    for (int half = 0; half < 2; ++half) {
        const float x0 = float(half * halfW) + 2, x1 = float((half + 1) * halfW) - 2;
        const Sdf groove = RoundRect(x0, inset, x1, float(h) - inset, r);
        out.Draw(MaskOf(groove, out), LinearGradient(0, inset, Hex(0x070b14, 0.9f), 0, float(h) - inset, Hex(0x26324a, 0.9f)));
        if (half == 1) {
            const Sdf bar = Grow(groove, -2.0f);
            out.Draw(MaskOf(bar, out), LinearGradient(0, inset, fill.top, 0, float(h) - inset, fill.bottom));
            Gloss(out, bar, inset, float(h) / 2, 0.5f);
        }
        Rim(out, groove, 1.4f, Hex(0x000000, 0.7f));
    }
    return out;
}

Image SliderRunner() {
    Image f(36, 36);
    const Sdf disc = Circle(18, 17, 14);
    Body(f, disc, 3, 31, kAmber, kNormal);
    f.Draw(MaskOf(Circle(18, 17, 4.5f), f), Hex(0x7a3e00, 0.45f));
    return f;
}

// ---- panels ---------------------------------------------------------------------------

// A dark blue dialog with a gold frame; `margin` leaves room for the shadow.
Image Panel(int w, int h, float radius, float margin) {
    Image out(w, h);
    const Sdf body = RoundRect(margin, margin * 0.6f, float(w) - margin, float(h) - margin * 1.4f, radius);
    Shadow(out, body, margin * 0.45f, int(margin * 0.35f), 0.6f);
    out.Draw(MaskOf(body, out), [=](float x, float y) {
        const float t = y / float(h);
        const float grain = (Fbm(x / 60.0f, y / 60.0f, 17, 3) - 0.5f) * 0.06f;
        return Shade(Mix(Hex(0x25507e), Hex(0x142848), t), 1.0f + grain);
    });
    out.Draw(MaskOf(Intersect(Grow(body, -3.0f), RoundRect(0, 0, float(w), float(h) * 0.35f, 0)), out),
             LinearGradient(0, 0, Hex(0xffffff, 0.10f), 0, float(h) * 0.35f, Hex(0xffffff, 0.0f)));
    Rim(out, Grow(body, -5.0f), 2.0f, Hex(0xe9c46a, 0.9f));
    Rim(out, Grow(body, -8.0f), 1.0f, Hex(0xe9c46a, 0.35f));
    Rim(out, body, 2.0f, Hex(0x070f1e));
    return out;
}

// The same dialog as nine flat pieces of 32 x 32 (corners, edges, centre) for
// a panel of any size: the middle pieces stretch without showing it.
void Panel9(const std::string& dir) {
    const int piece = 32, n = piece * 3;
    Image out(n, n);
    const Sdf body = RoundRect(2, 2, float(n) - 2, float(n) - 2, 16);
    out.Draw(MaskOf(body, out), Hex(0x1c3b62));
    Rim(out, Grow(body, -5.0f), 2.0f, Hex(0xe9c46a, 0.9f));
    Rim(out, body, 2.0f, Hex(0x070f1e));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            SaveOrDie(out.Crop(c * piece, r * piece, piece, piece),
                      dir + "/panel9_" + std::to_string(r + 1) + "_" + std::to_string(c + 1) + ".png");
}

Image HudTopBar() {
    const int w = 1024, h = 72, bar = 62;
    Image out(w, h);
    // The shadow falls on the table below the bar.
    out.Draw(MaskOf(RoundRect(-20, -20, float(w) + 20, float(bar), 0), out).Blurred(3.0f).Shifted(0, 4), Hex(0x000000, 0.55f));
    out.Draw(MaskOf(RoundRect(-20, -20, float(w) + 20, float(bar), 0), out), [=](float x, float y) {
        const float grain = (Fbm(x / 30.0f, y / 8.0f, 23, 3) - 0.5f) * 0.08f;
        return Shade(Mix(Hex(0x0a1d14), Hex(0x17402c), y / float(bar)), 1.0f + grain);
    });
    out.Draw(MaskOf(RoundRect(-1, float(bar) - 4, float(w) + 1, float(bar) - 1, 0), out),
             LinearGradient(0, float(bar) - 4, Hex(0xffe9a0), 0, float(bar) - 1, Hex(0xb07a1c)));
    out.Draw(MaskOf(RoundRect(-1, 1, float(w) + 1, 2, 0), out), Hex(0xffffff, 0.08f));
    return out;
}

// ---- HUD pieces ---------------------------------------------------------------------

const Paint kGold = LinearGradient(0, 0, Hex(0xfff2c0), 0, 64, Hex(0xd88a18));

// The multiplier gauge: a dark disc whose gold ring fills by eighths, frame k
// showing k eighths (the multiplier's level is written in its middle).
Image MultiplierStrip() {
    const int n = 64, frames = 8;
    Image strip(n * frames, n);
    const float c = float(n) / 2;
    for (int k = 0; k < frames; ++k) {
        Image f(n, n);
        const Sdf disc = Circle(c, c, 28);
        Shadow(f, disc, 2.0f, 2, 0.5f);
        f.Draw(MaskOf(disc, f), RadialGradient(c, c - 8, 34, Hex(0x24583e), Hex(0x0a1d14)));
        f.Draw(MaskOf(Outline(Circle(c, c, 22), 4.0f), f), Hex(0x000000, 0.5f));
        if (k > 0) {
            const float a0 = -kPi / 2, a1 = a0 + 2 * kPi * float(k) / float(frames);
            f.Draw(MaskOf(Arc(c, c, 22, 4.0f, a0, a1), f), LinearGradient(0, 8, Hex(0xffe08a), 0, 56, Hex(0xf08a10)));
        }
        Rim(f, disc, 1.6f, Hex(0xe9c46a));
        strip.Compose(f, k * n, 0);
    }
    return strip;
}

// The count of special cards found: a gold star with a dark middle that
// holds the number.
Image SpecialBadge() {
    const int n = 64;
    Image f(n, n);
    const float c = float(n) / 2;
    const Sdf star = Star(c, c + 1, 5, 31, 17);
    Shadow(f, star, 2.0f, 2, 0.55f);
    f.Draw(MaskOf(star, f), kGold);
    Rim(f, star, 1.6f, Hex(0x6e3600));
    const Sdf hollow = Circle(c, c + 2, 14);
    f.Draw(MaskOf(hollow, f), RadialGradient(c, c - 4, 18, Hex(0x2a4f3c), Hex(0x0b1d14)));
    Rim(f, hollow, 1.2f, Hex(0x6e3600));
    return f;
}

// A gold ring and sparks flying out of the badge, frame by frame; the first
// and the last frame are empty, so the animation rests unseen.
Image SpecialBurstStrip() {
    const int n = 96, frames = 8;
    Image strip(n * frames, n);
    const float c = float(n) / 2;
    for (int k = 1; k < frames - 1; ++k) {
        Image f(n, n);
        const float t = float(k - 1) / float(frames - 3);
        const float radius = 22 + 22 * t, alpha = 1.0f - 0.8f * t;
        f.Draw(MaskOf(Outline(Circle(c, c, radius), 3.0f - 1.5f * t), f).Blurred(1.0f), Hex(0xffe08a, alpha));
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * kPi / 4 + 0.3f;
            const float r = radius + 4;
            f.Draw(MaskOf(Star(c + std::cos(a) * r, c + std::sin(a) * r, 4, 5, 1.6f, a), f), Hex(0xfff6d0, alpha));
        }
        strip.Compose(f, k * n, 0);
    }
    return strip;
}

// Ten pins in their triangle, frame k with the first k knocked down (faint).
Image PinsStrip() {
    const int w = 88, h = 76, frames = 11;
    Image strip(w * frames, h);
    // Front pin first, then the rows behind it, left to right.
    std::vector<Vec2> spots;
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i <= row; ++i)
            spots.push_back({float(w) / 2 + (float(i) - float(row) / 2) * 19.0f, 62.0f - float(row) * 15.0f});
    for (int k = 0; k < frames; ++k) {
        Image f(w, h);
        for (int i = 9; i >= 0; --i) {
            const Vec2 p = spots[size_t(i)];
            const Sdf pin = Union(Ellipse(p.x, p.y + 1, 5.4f, 8.0f), Circle(p.x, p.y - 8.0f, 3.6f));
            if (i < k) {
                f.Draw(MaskOf(pin, f), Hex(0xffffff, 0.18f));
                continue;
            }
            Shadow(f, pin, 1.0f, 1, 0.5f);
            f.Draw(MaskOf(pin, f), LinearGradient(p.x - 5, 0, Hex(0xffffff), p.x + 5, 0, Hex(0xc8c2b4)));
            f.Draw(MaskOf(Intersect(pin, RoundRect(p.x - 7, p.y - 5, p.x + 7, p.y - 3, 0)), f), Hex(0xd0302a));
            Rim(f, pin, 1.0f, Hex(0x3a2a1a, 0.8f));
        }
        strip.Compose(f, k * w, 0);
    }
    return strip;
}

// The box of one ball's count in the bowling frame.
Image BallBox() {
    const int n = 48;
    Image f(n, n);
    const Sdf box = RoundRect(4, 3, 44, 43, 8);
    Shadow(f, box, 1.8f, 2, 0.5f);
    f.Draw(MaskOf(box, f), LinearGradient(0, 3, Hex(0xfffaf0), 0, 43, Hex(0xe4dccb)));
    f.Draw(MaskOf(RoundRect(9, 8, 39, 38, 5), f), LinearGradient(0, 8, Hex(0x000000, 0.16f), 0, 38, Hex(0x000000, 0.02f)));
    Rim(f, box, 1.6f, Hex(0x5a4526));
    return f;
}

// The gift shown when the bonus bar is full: it bobs and its glow swells.
Image BonusGiftStrip() {
    const int n = 64, frames = 8;
    Image strip(n * frames, n);
    for (int k = 0; k < frames; ++k) {
        Image f(n, n);
        const float phase = std::sin(float(k) / float(frames) * 2 * kPi);
        const float cx = 32, dy = -2.0f * phase;
        f.Draw(MaskOf(Circle(cx, 34, 24 + 3 * phase), f).Blurred(4.0f), Hex(0xfff2b8, 0.55f + 0.2f * phase));
        const Sdf box = RoundRect(cx - 17, 28 + dy, cx + 17, 54 + dy, 3);
        const Sdf lid = RoundRect(cx - 20, 21 + dy, cx + 20, 30 + dy, 3);
        Shadow(f, Union(box, lid), 1.5f, 2, 0.5f);
        f.Draw(MaskOf(box, f), LinearGradient(0, 28, Hex(0xe8402e), 0, 54, Hex(0x9a1c14)));
        f.Draw(MaskOf(lid, f), LinearGradient(0, 21, Hex(0xff6a50), 0, 30, Hex(0xc02a1c)));
        const Sdf ribbon = Union(RoundRect(cx - 3.5f, 21 + dy, cx + 3.5f, 54 + dy, 0),
                                 Union(Ellipse(cx - 8, 16 + dy, 8, 5), Ellipse(cx + 8, 16 + dy, 8, 5)));
        f.Draw(MaskOf(ribbon, f), kGold);
        Rim(f, Union(box, lid), 1.2f, Hex(0x4a0a06));
        strip.Compose(f, k * n, 0);
    }
    return strip;
}

// A dark plate under the progress pieces at the table's lower left, so they
// read over the felt.
Image HudPlate(int w, int h) {
    Image out(w, h);
    const Sdf plate = RoundRect(4, 3, float(w) - 4, float(h) - 5, 14);
    Shadow(out, plate, 3.0f, 3, 0.5f);
    out.Draw(MaskOf(plate, out), LinearGradient(0, 3, Hex(0x17402c, 0.88f), 0, float(h) - 5, Hex(0x0a1d14, 0.88f)));
    Rim(out, Grow(plate, -3.0f), 1.4f, Hex(0xe9c46a, 0.7f));
    return out;
}

Image EditLine() {
    const int w = 360, h = 48;
    Image out(w, h);
    const Sdf field = RoundRect(2, 2, float(w) - 2, float(h) - 3, 10);
    out.Draw(MaskOf(field, out), Hex(0x0c1626, 0.92f));
    out.Draw(MaskOf(field, out), LinearGradient(0, 2, Hex(0x000000, 0.5f), 0, 14, Hex(0x000000, 0.0f)));
    Rim(out, field, 1.6f, Hex(0xe9c46a, 0.8f));
    return out;
}

// The list box's own panel: its texture's size is the list's size (the rows'
// area and where they take clicks), in the colour of the frame's centre.
Image ListPanel() {
    Image out(400, 240);
    out.Draw(MaskOf(RoundRect(0, 0, 400, 240, 0), out), Hex(0x1c3b62));
    return out;
}

Image ListRow(bool highlight) {
    const int w = 400, h = 40;
    Image out(w, h);
    if (highlight) {
        const Sdf row = RoundRect(2, 2, float(w) - 2, float(h) - 2, 8);
        out.Draw(MaskOf(row, out), LinearGradient(0, 2, Hex(0xffcf5a, 0.7f), 0, float(h) - 2, Hex(0xd97a06, 0.7f)));
        Rim(out, row, 1.5f, Hex(0xfff0b8, 0.9f));
    } else {
        out.Draw(MaskOf(RoundRect(8, float(h) - 2, float(w) - 8, float(h) - 1, 0.5f), out), Hex(0xffffff, 0.16f));
    }
    return out;
}

Image Cursor() {
    Image out(32, 32);
    // The tip is the upper-left pixel, where the pointer is.
    const Sdf arrow = Polygon({{1, 1}, {1, 23}, {6.5f, 18}, {10.5f, 27}, {14.5f, 25.2f}, {10.5f, 16.5f}, {18, 16.5f}});
    const Sdf body = Grow(arrow, -0.2f);
    out.Draw(MaskOf(Grow(arrow, 1.0f), out).Blurred(1.2f).Shifted(2, 2), Hex(0x000000, 0.45f));
    out.Draw(MaskOf(Grow(arrow, 1.0f), out), Hex(0x2a1600));
    out.Draw(MaskOf(body, out), LinearGradient(0, 1, Hex(0xfff6c8), 0, 27, Hex(0xf0a020)));
    out.Draw(MaskOf(Outline(Grow(body, -1.8f), 0.4f), out), Hex(0xffffff, 0.5f));
    return out;
}

// ---- title art ---------------------------------------------------------------------------

struct Sheet {
    Image faces;
    Image Card(int base, int value) const {
        Image card(80, 112);
        card.Compose(faces.Crop((base % 13) * 80, (base / 13) * 112, 80, 112), 0, 0);
        if (value >= 0) card.Compose(faces.Crop((value % 13) * 80, (value / 13) * 112, 80, 112), 0, 0);
        return card;
    }
};

// A fan of cards turned about a point below them.
void Fan(Image& on, const Sheet& sheet, float cx, float cy, float spread, float tilt, float scale,
         const std::vector<int>& values) {
    const int n = int(values.size());
    for (int i = 0; i < n; ++i) {
        const float a = tilt + spread * (float(i) - float(n - 1) / 2.0f);
        const float reach = 70.0f * scale;
        const Image card = values[size_t(i)] < 0 ? sheet.Card(52 + (-values[size_t(i)] - 1), -1)
                                                 : sheet.Card(65, values[size_t(i)]);
        on.ComposeTransformed(card, cx + std::sin(a) * reach, cy - std::cos(a) * reach, a, scale);
    }
}

// The word in gold with a dark edge and a shadow, centred on (cx, cy).
void GoldTitle(Image& on, const std::u32string& word, float cx, float cy, int maxWidth, int maxCap) {
    const FaceCache::Fitted fit = gFaces.Fit(DejaVu("DejaVuSans-Bold.ttf"), DejaVu("DejaVuSansCondensed-Bold.ttf"),
                                             word, 200, maxCap, maxWidth);
    Mask ink(on.Width(), on.Height());
    fit.face->DrawCentred(ink, cx, cy, word, fit.squeeze);
    const float cap = float(fit.face->CapHeight());
    const Mask edge = ink.Dilated(cap * 0.07f);
    on.Draw(edge.Dilated(2.0f).Blurred(cap * 0.06f).Shifted(0, int(cap * 0.07f)), Hex(0x000000, 0.6f));
    on.Draw(edge, Hex(0x3a1a00));
    on.Draw(ink.Dilated(1.2f), Hex(0xfff2c0));
    const float top = cy - cap / 2, bottom = cy + cap / 2;
    on.Draw(ink, [=](float, float y) {
        const float t = Clamp01((y - top) / (bottom - top));
        return t < 0.5f ? Mix(Hex(0xfff8d0), Hex(0xffc21e), t * 2.0f) : Mix(Hex(0xffc21e), Hex(0xd2650a), t * 2.0f - 1.0f);
    });
    // A sheen over the upper half of the letters.
    on.Draw(ink, LinearGradient(0, cy - cap / 2, Hex(0xffffff, 0.55f), 0, cy, Hex(0xffffff, 0.0f)));
}

// The four suits in a row under the title, each on a white disc.
void SuitRow(Image& on, float cx, float cy, float size) {
    for (int s = 0; s < 4; ++s) {
        const float x = cx + (float(s) - 1.5f) * size * 1.5f;
        const Sdf disc = Circle(x, cy, size * 0.62f);
        Shadow(on, disc, 2.0f, 2, 0.5f);
        on.Draw(MaskOf(disc, on), LinearGradient(0, cy - size, Hex(0xffffff), 0, cy + size, Hex(0xe6dfcf)));
        Rim(on, disc, 1.5f, Hex(0x6e5020));
        const int suit = s == 0 ? 0 : s == 1 ? 2 : s == 2 ? 1 : 3;
        on.Draw(MaskOf(Suit(suit, x, cy, size * 0.72f), on), suit < 2 ? Hex(0x17171f) : Hex(0xc4142c));
    }
}

Image Logo() {
    Image out(600, 200);
    GoldTitle(out, U"Solitaire", 300, 78, 560, 96);
    SuitRow(out, 300, 163, 30);
    return out;
}

void Vignette(Image& on, float strength) {
    Image dark(on.Width(), on.Height());
    const float w = float(on.Width()), h = float(on.Height());
    dark.Fill([=](float x, float y) {
        const float u = (x - w / 2) / (w * 0.55f), v = (y - h / 2) / (h * 0.55f);
        return Hex(0x000000, Clamp01((u * u + v * v - 0.35f) * strength));
    });
    on.Compose(dark, 0, 0);
}

// Soft rays from above, as from a lamp over the table.
void Rays(Image& on, float cx, float cy, float alpha) {
    Image light(on.Width(), on.Height());
    light.Fill([=](float x, float y) {
        const float a = std::atan2(y - cy, x - cx);
        const float ray = std::pow(0.5f + 0.5f * std::cos(a * 14.0f), 6.0f);
        const float fade = Clamp01(1.0f - std::hypot(x - cx, y - cy) / 900.0f);
        return Hex(0xfff4c8, alpha * ray * fade);
    });
    on.Compose(light, 0, 0);
}

Image TitleBackground(const Image& table, const Sheet& sheet) {
    Image out = table;
    Rays(out, 512, -120, 0.10f);
    Vignette(out, 0.9f);
    // Fans of cards in the lower corners, aces and backs.
    Fan(out, sheet, 130, 760, 0.22f, 0.5f, 1.15f, {-1, 12, 25, 38, 51});
    Fan(out, sheet, 894, 760, 0.22f, -0.5f, 1.15f, {11, 24, 37, 50, -4});
    return out;
}

Image LoadingSplash(const Image& table, const Sheet& sheet, const Image& logo) {
    Image out = table;
    Vignette(out, 1.6f);
    Fan(out, sheet, 512, 600, 0.3f, 0.0f, 1.4f, {-1, 12, 25, 38, 51});
    out.ComposeWithShadow(logo, 512 - logo.Width() / 2, 150, 6.0f, 0, 6, Hex(0x000000, 0.4f));
    return out;
}

Image StudioLogo() {
    const int w = 512, h = 256;
    Image out(w, h);
    // A badge: a kestrel in flight over a ring.
    const float cx = 256, cy = 92;
    const Sdf ring = Outline(Circle(cx, cy, 64), 5);
    auto wing = [cx, cy](float side) {
        std::vector<Vec2> points = {{0, -4}, {26, -28}, {74, -44}, {52, -22}, {64, -18}, {42, -8}, {52, 0}, {30, 2}, {6, 12}};
        for (Vec2& p : points) p = {cx + p.x * side, cy + p.y};
        if (side < 0) std::reverse(points.begin(), points.end());
        return Polygon(points);
    };
    const Sdf body = Union(Ellipse(cx, cy + 6, 8, 22), Circle(cx, cy - 18, 9));
    const Sdf tail = Polygon({{cx - 5, cy + 20}, {cx + 5, cy + 20}, {cx + 13, cy + 46}, {cx - 13, cy + 46}});
    const Sdf bird = Union(Union(wing(-1), wing(1)), Union(body, tail));
    Shadow(out, Union(ring, bird), 3.0f, 3, 0.5f);
    const Paint gold = LinearGradient(0, cy - 70, Hex(0xfff2c0), 0, cy + 70, Hex(0xd88a18));
    out.Draw(MaskOf(ring, out), gold);
    Rim(out, ring, 1.5f, Hex(0x4a2a00));
    // A dark edge keeps the bird apart from the ring it crosses.
    out.Draw(MaskOf(Grow(bird, 2.5f), out), Hex(0x2a1600));
    out.Draw(MaskOf(bird, out), gold);
    Mask name(w, h);
    const Face& face = gFaces.Get(DejaVu("DejaVuSans-Bold.ttf"), 46);
    // Letter-spaced capitals.
    const std::u32string word = U"KESTRUM";
    const float spacing = 44.0f;
    for (size_t i = 0; i < word.size(); ++i)
        face.DrawCentred(name, cx + (float(i) - float(word.size() - 1) / 2.0f) * spacing, 200, std::u32string(1, word[i]));
    out.Draw(name.Dilated(2.5f).Blurred(1.5f).Shifted(0, 2), Hex(0x000000, 0.6f));
    out.Draw(name, Hex(0xffffff));
    return out;
}

Image Shade16() {
    Image out(16, 16);
    out.Fill(Hex(0x000000, 0.6f));
    return out;
}

// ---- the shop -----------------------------------------------------------------------

// A booster's picture: a blue disc with the booster's glyph on it.
Image ShopBadge(const IconShape& icon) {
    const int n = 80;
    Image f(n, n);
    const float c = float(n) / 2, r = 32;
    const Sdf disc = Circle(c, c - 1, r);
    Body(f, disc, c - 1 - r, c - 1 + r, kBlue, kNormal);
    Rim(f, Grow(disc, -3.0f), 1.4f, Hex(0xe9c46a, 0.9f));
    Icon(f, icon(c, c - 1, r * 0.9f), kNormal);
    return f;
}

// One gold coin seen at a slant.
void Coin(Image& on, float cx, float cy, float r) {
    const Sdf rim = Ellipse(cx, cy + r * 0.18f, r, r * 0.62f);
    const Sdf face = Ellipse(cx, cy, r, r * 0.62f);
    Shadow(on, Union(rim, face), 1.2f, 2, 0.45f);
    on.Draw(MaskOf(rim, on), LinearGradient(0, cy, Hex(0xc8780c), 0, cy + r, Hex(0x8a4a04)));
    on.Draw(MaskOf(face, on), LinearGradient(cx - r, cy - r, Hex(0xfff2b0), cx + r, cy + r, Hex(0xe0a020)));
    on.Draw(MaskOf(Outline(Ellipse(cx, cy, r * 0.7f, r * 0.42f), 1.0f), on), Hex(0xb86a08, 0.8f));
    Rim(on, face, 1.2f, Hex(0x7a3c00));
}

// The money packs: a few coins, or a heap of them.
Image CoinPile(bool big) {
    const int n = 80;
    Image f(n, n);
    const float r = 15;
    if (big) {
        const float spots[][2] = {{22, 60}, {40, 62}, {58, 60}, {31, 50}, {49, 50}, {40, 39}, {28, 30}, {53, 27}};
        for (const auto& p : spots) Coin(f, p[0], p[1], r);
    } else {
        for (int k = 0; k < 4; ++k) Coin(f, 40, 62 - float(k) * 9, r + 2);
    }
    return f;
}

// Shown on a tile whose item the shop does not list: a red "no" sign.
Image NoItemSign() {
    const int n = 48;
    Image f(n, n);
    const Sdf ring = Outline(Circle(24, 24, 17), 3.5f);
    const Sdf bar = Segment(12, 36, 36, 12, 3.5f);
    Shadow(f, Union(ring, bar), 1.2f, 2, 0.5f);
    f.Draw(MaskOf(Union(ring, bar), f), Hex(0xe0402e));
    return f;
}

// The purchase-in-progress spinner: twelve dots, the bright one going round
// (8 frames).
Image SpinnerStrip() {
    const int n = 72, frames = 8, dots = 12;
    Image strip(n * frames, n);
    for (int k = 0; k < frames; ++k) {
        Image f(n, n);
        const float head = float(k) / float(frames) * float(dots);
        for (int d = 0; d < dots; ++d) {
            const float a = float(d) / float(dots) * 2 * kPi - kPi / 2;
            float behind = head - float(d);
            while (behind < 0) behind += float(dots);
            const float light = std::max(0.2f, 1.0f - behind / 6.0f);
            const float x = 36 + std::cos(a) * 26, y = 36 + std::sin(a) * 26;
            f.Draw(MaskOf(Circle(x, y, 4.5f), f), Mix(Hex(0x6e5a30), Hex(0xffe08a), light));
        }
        strip.Compose(f, k * n, 0);
    }
    return strip;
}

void ShopArt(const std::string& gui) {
    SaveOrDie(HudPlate(270, 260), gui + "/shop_tile.png");
    for (const char* name : {"joker", "shuffle", "undo", "plus"})
        for (const NamedIcon& icon : kIcons)
            if (std::string(icon.name) == name) SaveOrDie(ShopBadge(icon.shape), gui + "/shop_item_" + name + ".png");
    SaveOrDie(CoinPile(false), gui + "/shop_item_coins_small.png");
    SaveOrDie(CoinPile(true), gui + "/shop_item_coins_big.png");
    SaveOrDie(NoItemSign(), gui + "/shop_no_item.png");
    SaveOrDie(SpinnerStrip(), gui + "/spinner.png");
    SaveOrDie(ButtonStrip(150, 48, kGreen), gui + "/btn_buy_wide.png");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = ResourcesFolder(argc, argv, "make_gui");
    const std::string gui = root + "/data/share/image/gui", title = root + "/data/share/image/title";
    MakeFolders(gui);
    MakeFolders(title);

    SaveOrDie(ButtonStrip(260, 64, kAmber), gui + "/btn_wide.png");
    SaveOrDie(ButtonStrip(180, 56, kAmber), gui + "/btn_medium.png");
    SaveOrDie(ButtonStrip(180, 56, kBlue), gui + "/btn_medium_blue.png");
    SaveOrDie(ButtonStrip(64, 64, kBlue), gui + "/btn_small.png");
    for (const NamedIcon& icon : kIcons)
        SaveOrDie(ButtonStrip(64, 64, kBlue, &icon.shape), gui + "/btn_small_" + icon.name + ".png");
    SaveOrDie(Strip(48, 48, CheckBoxFrame), gui + "/checkbox.png");
    SaveOrDie(SliderStrip(12), gui + "/slider12.png");
    SaveOrDie(SliderStrip(13), gui + "/slider13.png");
    SaveOrDie(TwoHalves(300, 24, 3, kAmber), gui + "/slider_track.png");
    SaveOrDie(SliderRunner(), gui + "/slider_runner.png");
    SaveOrDie(TwoHalves(400, 32, 2, kGreen), gui + "/progress_bar.png");
    SaveOrDie(Panel(560, 360, 24, 14), gui + "/dialog_560x360.png");
    SaveOrDie(Panel(720, 520, 28, 16), gui + "/dialog_720x520.png");
    Panel9(gui);
    SaveOrDie(HudTopBar(), gui + "/hud_top.png");
    SaveOrDie(ButtonStrip(44, 44, kGreen, &kIcons[5].shape), gui + "/btn_buy.png");
    SaveOrDie(MultiplierStrip(), gui + "/hud_multiplier.png");
    SaveOrDie(SpecialBadge(), gui + "/hud_special.png");
    SaveOrDie(SpecialBurstStrip(), gui + "/hud_special_burst.png");
    SaveOrDie(PinsStrip(), gui + "/hud_pins.png");
    SaveOrDie(BallBox(), gui + "/hud_ball_box.png");
    SaveOrDie(TwoHalves(160, 26, 2, kAmber), gui + "/hud_bonus_bar.png");
    SaveOrDie(BonusGiftStrip(), gui + "/hud_bonus_gift.png");
    SaveOrDie(HudPlate(236, 80), gui + "/hud_plate.png");
    SaveOrDie(EditLine(), gui + "/edit_line.png");
    SaveOrDie(ListRow(false), gui + "/list_row.png");
    SaveOrDie(ListRow(true), gui + "/list_highlight.png");
    SaveOrDie(ListPanel(), gui + "/list_panel.png");
    SaveOrDie(Shade16(), gui + "/shade.png");
    SaveOrDie(Cursor(), gui + "/cursor.png");
    ShopArt(gui);

    const Image table = Image::LoadPng(root + "/data/share/image/table/table_bg.png");
    const Sheet sheet{Image::LoadPng(root + "/data/share/image/cards/faces_0.png")};
    const Image logo = Logo();
    SaveOrDie(logo, title + "/logo.png");
    SaveOrDie(TitleBackground(table, sheet), title + "/title_bg.png");
    SaveOrDie(LoadingSplash(table, sheet, logo), title + "/loading_bg.png");
    SaveOrDie(StudioLogo(), title + "/studio_logo.png");
    return 0;
}
