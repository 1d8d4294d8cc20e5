/*
 * Paints coverage masks onto float images, combines images, moves them to and from PNG through
 * SDL_image, and makes repeatable noise. Draw and DrawPattern ask a Paint for a straight colour at
 * each covered pixel and hand it to Blend, which premultiplies it into the canvas. Images already
 * hold premultiplied pixels, so Compose and ComposeTransformed go through Over instead. LoadPng
 * multiplies colour by alpha on the way in, and SavePng divides it out again.
 */
#include "image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace art {

// ---- colours and paints ----------------------------------------------------

Rgba Hex(uint32_t rgb, float alpha) {
    return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
            alpha};
}

// t is not limited here, so values outside 0..1 extrapolate past a or b; the gradients clamp it
// before calling.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(const Rgba& c, float alpha) { return {c.r, c.g, c.b, alpha}; }

// Channels saturate instead of running past 1: 0.8 times 1.5 gives 1.0, not 1.2. Alpha is left
// alone.
Rgba Shade(const Rgba& c, float t) {
    return {Clamp01(c.r * t), Clamp01(c.g * t), Clamp01(c.b * t), c.a};
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// e0 and e1 must differ, since their difference is the divisor. With e0 above e1 the curve falls
// instead of rising: edges 1 and 0 at x = 0.25 give t = 0.75 and a result of about 0.84.
float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

Paint Solid(const Rgba& c) {
    return [c](float, float) { return c; };
}

Paint LinearGradient(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1) {
    const float dx = x1 - x0, dy = y1 - y0;
    // The projection onto the axis is divided by its squared length: from (0,0) to (10,0), x = 2.5
    // gives 25 / 100 = 0.25. The floor avoids dividing by zero when both ends coincide; the
    // numerator is then 0 and c0 fills everything.
    const float len2 = std::max(1e-6f, dx * dx + dy * dy);
    return [=](float x, float y) { return Mix(c0, c1, Clamp01(((x - x0) * dx + (y - y0) * dy) / len2)); };
}

Paint RadialGradient(float cx, float cy, float radius, const Rgba& inner, const Rgba& outer) {
    return [=](float x, float y) {
        return Mix(inner, outer, Clamp01(std::hypot(x - cx, y - cy) / std::max(1e-6f, radius)));
    };
}

// ---- masks ------------------------------------------------------------------

Mask::Mask(int width, int height) : width_(width), height_(height), v_(size_t(width) * size_t(height), 0.0f) {}

// Reading outside yields 0 rather than failing, and the filters below lean on that: they sample
// past the border without checks of their own. Ref has no such test, so its coordinates must be
// inside.
float Mask::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
    return v_[size_t(y) * size_t(width_) + size_t(x)];
}

// Keeps the larger coverage, so overlapping strokes do not add up beyond either one.
void Mask::Max(int x, int y, float value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float& v = Ref(x, y);
    v = std::max(v, value);
}

// The Gaussian is separable, so a pass along rows followed by one down columns gives the
// two-dimensional blur for far fewer samples. The result keeps the mask's size, and whatever
// spreads past the border is lost; callers that need the full halo must pad first.
Mask Mask::Blurred(float sigma) const {
    if (sigma <= 0.0f) return *this;
    // Three sigmas hold nearly all of the curve: sigma 1.5 gives r = 5 and 11 weights.
    const int r = int(std::ceil(sigma * 3.0f));
    std::vector<float> kernel(size_t(2 * r + 1));
    float sum = 0.0f;
    for (int i = -r; i <= r; ++i) sum += kernel[size_t(i + r)] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
    // Weights that sum to 1 keep flat areas at their old coverage; the cut-off tails would
    // otherwise change it.
    for (float& k : kernel) k /= sum;
    Mask across(width_, height_), out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float acc = 0.0f;
            for (int i = -r; i <= r; ++i) acc += At(x + i, y) * kernel[size_t(i + r)];
            across.Ref(x, y) = acc;
        }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float acc = 0.0f;
            for (int i = -r; i <= r; ++i) acc += across.At(x, y + i) * kernel[size_t(i + r)];
            out.Ref(x, y) = acc;
        }
    return out;
}

// Takes the strongest weighted neighbour within reach. The weight is 1 up to radius - 0.5 and
// drops to 0 at radius + 0.5, which keeps the grown edge soft: for radius 2, a neighbour 1 pixel
// away counts fully and one 2 pixels away counts half.
Mask Mask::Dilated(float radius) const {
    const int r = int(std::ceil(radius + 0.5f));
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float best = 0.0f;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i) {
                    const float weight = Clamp01(radius + 0.5f - std::sqrt(float(i * i + j * j)));
                    if (weight > 0.0f) best = std::max(best, At(x + i, y + j) * weight);
                }
            out.Ref(x, y) = best;
        }
    return out;
}

Mask Mask::Shifted(int dx, int dy) const {
    Mask out(width_, height_);
    // Each target pixel looks back to where it came from, so content pushed over the border is
    // dropped and the uncovered strip becomes 0.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.Ref(x, y) = At(x - dx, y - dy);
    return out;
}

Mask Mask::Rotated180() const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.Ref(x, y) = At(width_ - 1 - x, height_ - 1 - y);
    return out;
}

// The result has this mask's size. A smaller other reads as 0 beyond its border and removes
// nothing there. Soft edges stay soft: 1.0 minus a coverage of 0.25 leaves 0.75.
Mask Mask::Minus(const Mask& other) const {
    Mask out = *this;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.Ref(x, y) = At(x, y) * (1.0f - other.At(x, y));
    return out;
}

// Parts of other that lie beyond this mask's size are not kept.
Mask Mask::Union(const Mask& other) const {
    Mask out = *this;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.Ref(x, y) = std::max(At(x, y), other.At(x, y));
    return out;
}

// Where other does not reach, its 0 clears the result.
Mask Mask::Times(const Mask& other) const {
    Mask out = *this;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.Ref(x, y) = At(x, y) * other.At(x, y);
    return out;
}

// ---- images -----------------------------------------------------------------

namespace {

// Source over for premultiplied pixels.
void Over(Rgba& d, const Rgba& s, float opacity) {
    // Scaling all four premultiplied channels by opacity fades the source evenly. Half-transparent
    // red (0.5, 0, 0, 0.5) over opaque white keeps half of the white and gives (1, 0.5, 0.5, 1).
    const float keep = 1.0f - s.a * opacity;
    d.r = s.r * opacity + d.r * keep;
    d.g = s.g * opacity + d.g * keep;
    d.b = s.b * opacity + d.b * keep;
    d.a = s.a * opacity + d.a * keep;
}

}  // namespace

Image::Image(int width, int height) : width_(width), height_(height), px_(size_t(width) * size_t(height)) {}

// Pixels outside the image are ignored, so shapes may hang over the border.
void Image::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Clamping holds keep within 0..1 even when coverage or opacity is above 1.
    const float a = Clamp01(c.a * coverage);
    if (a <= 0.0f) return;
    Rgba& d = px_[size_t(y) * size_t(width_) + size_t(x)];
    const float keep = 1.0f - a;
    d.r = c.r * a + d.r * keep;
    d.g = c.g * a + d.g * keep;
    d.b = c.b * a + d.b * keep;
    d.a = a + d.a * keep;
}

// Replaces the pixels outright, transparency included; the Paint overload blends over what is
// already there.
void Image::Fill(const Rgba& c) {
    for (Rgba& p : px_) p = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Image::Fill(const Paint& paint, int supersample) {
    // A full mask lets DrawPattern do the sampling, so translucent parts of the paint leave the
    // old pixels showing through.
    Mask all(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) all.Ref(x, y) = 1.0f;
    DrawPattern(all, paint, supersample);
}

void Image::Draw(const Mask& mask, const Paint& paint, int dx, int dy, float opacity) {
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x) {
            const float m = mask.At(x, y) * opacity;
            if (m <= 0.0f) continue;
            const int tx = x + dx, ty = y + dy;
            // The paint is asked at image coordinates, not mask coordinates: moving the mask by
            // dx, dy slides it across a gradient that stays put.
            Blend(tx, ty, paint(float(tx) + 0.5f, float(ty) + 0.5f), m);
        }
}

void Image::Draw(const Mask& mask, const Rgba& c, int dx, int dy, float opacity) {
    Draw(mask, Solid(c), dx, dy, opacity);
}

// The mask sits at the image's origin, and only the area common to both is painted.
void Image::DrawPattern(const Mask& mask, const Paint& pattern, int supersample) {
    const int n = std::max(1, supersample);
    for (int y = 0; y < std::min(height_, mask.Height()); ++y)
        for (int x = 0; x < std::min(width_, mask.Width()); ++x) {
            const float m = mask.At(x, y);
            if (m <= 0.0f) continue;
            Rgba acc;  // premultiplied average of the samples
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const Rgba c = pattern(float(x) + (float(i) + 0.5f) / float(n), float(y) + (float(j) + 0.5f) / float(n));
                    // Colours are weighted by alpha so that transparent samples cannot tint the
                    // average. With n = 2, two opaque red samples and two fully transparent ones
                    // sum to r = 2 and a = 2, which comes out as pure red at alpha 2 / 4 = 0.5.
                    acc.r += c.r * c.a;
                    acc.g += c.g * c.a;
                    acc.b += c.b * c.a;
                    acc.a += c.a;
                }
            const float count = float(n * n);
            // Also guards the division by acc.a below.
            if (acc.a <= 0.0f) continue;
            // Blend expects a straight colour and multiplies by alpha itself, so the premultiplied
            // sum is divided back first.
            const Rgba straight = {acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a / count};
            Blend(x, y, straight, m);
        }
}

void Image::Compose(const Image& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.height_; ++y)
        for (int x = 0; x < src.width_; ++x) {
            const int tx = x + dx, ty = y + dy;
            // px_ is indexed directly below, so the target must be tested here; the loops already
            // keep src.At in range.
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            const Rgba& s = src.At(x, y);
            if (s.a <= 0.0f) continue;
            Over(px_[size_t(ty) * size_t(width_) + size_t(tx)], s, opacity);
        }
}

void Image::ComposeWithShadow(const Image& src, int dx, int dy, float sigma, int offsetX, int offsetY,
                              const Rgba& shadow) {
    // Blurred cannot grow a mask, so the alpha gets a margin of at least the blur's reach on every
    // side. Sigma 4 with offsets 3 and 5 gives 12 + 5 = 17 pixels.
    const int pad = int(std::ceil(sigma * 3.0f)) + std::max(std::abs(offsetX), std::abs(offsetY));
    Mask alpha(src.width_ + 2 * pad, src.height_ + 2 * pad);
    for (int y = 0; y < src.height_; ++y)
        for (int x = 0; x < src.width_; ++x) alpha.Ref(x + pad, y + pad) = src.At(x, y).a;
    // Stepping back by pad lines the enlarged mask up with src before the offset is added. The
    // shadow has to go down first so that src covers it.
    Draw(alpha.Blurred(sigma), shadow, dx - pad + offsetX, dy - pad + offsetY);
    Compose(src, dx, dy);
}

// Walks the target pixels and maps each one back into src, so enlarging or turning leaves no
// holes. The scale must be above 0, as it is a divisor.
void Image::ComposeTransformed(const Image& src, float cx, float cy, float angle, float scale, float opacity) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float hw = float(src.width_) * 0.5f, hh = float(src.height_) * 0.5f;
    // Half the diagonal covers every angle, with 2 pixels spare for the soft edge: a 30 by 40
    // source at scale 2 reaches 25 * 2 + 2 = 52.
    const float reach = std::hypot(hw, hh) * scale + 2.0f;
    // Transparent texels beyond the border let the outer edge fade out smoothly.
    auto texel = [&src](int x, int y) {
        if (x < 0 || y < 0 || x >= src.width_ || y >= src.height_) return Rgba{};
        return src.At(x, y);
    };
    for (int y = int(cy - reach); y <= int(cy + reach); ++y)
        for (int x = int(cx - reach); x <= int(cx + reach); ++x) {
            if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
            // Back into the source: undo the turn, then the scale.
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            // The half pixels convert between pixel centres and texel indices. Without a turn, at
            // scale 1 and with cx equal to hw, u comes out as exactly x and the pixels are copied
            // unblurred.
            const float u = (dx * c + dy * s) / scale + hw - 0.5f, v = (-dx * s + dy * c) / scale + hh - 0.5f;
            const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
            const float fu = u - float(u0), fv = v - float(v0);
            Rgba p;
            const Rgba q[4] = {texel(u0, v0), texel(u0 + 1, v0), texel(u0, v0 + 1), texel(u0 + 1, v0 + 1)};
            // Bilinear weights sum to 1. Mixing premultiplied texels means a transparent neighbour
            // lowers the alpha without darkening the visible colour.
            const float w[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
            for (int k = 0; k < 4; ++k) {
                p.r += q[k].r * w[k];
                p.g += q[k].g * w[k];
                p.b += q[k].b * w[k];
                p.a += q[k].a * w[k];
            }
            if (p.a <= 0.0f) continue;
            Over(px_[size_t(y) * size_t(width_) + size_t(x)], p, opacity);
        }
}

Image Image::LoadPng(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    // Converting to one byte order, R, G, B, A, lets the loop below ignore how the file stored its
    // pixels. A null surface then stands for a failure of either the load or the conversion.
    SDL_Surface* surface = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (surface == nullptr) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), SDL_GetError());
        std::exit(1);
    }
    Image out(surface->w, surface->h);
    const auto* bytes = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            // Rows are stepped by pitch because SDL may pad them beyond four bytes per pixel.
            const unsigned char* p = bytes + size_t(y) * size_t(surface->pitch) + size_t(x) * 4;
            const float a = float(p[3]) / 255.0f;
            out.px_[size_t(y) * size_t(out.width_) + size_t(x)] = {float(p[0]) / 255.0f * a, float(p[1]) / 255.0f * a,
                                                                   float(p[2]) / 255.0f * a, a};
        }
    SDL_FreeSurface(surface);
    return out;
}

Image Image::Rotated180() const {
    Image out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.px_[size_t(y) * size_t(width_) + size_t(x)] = At(width_ - 1 - x, height_ - 1 - y);
    return out;
}

// Integer division repeats the source pixels: with factor 3, columns 0 to 2 read column 0 and
// columns 3 to 5 read column 1. The factor must be at least 1.
Image Image::Zoomed(int factor) const {
    Image out(width_ * factor, height_ * factor);
    for (int y = 0; y < out.height_; ++y)
        for (int x = 0; x < out.width_; ++x)
            out.px_[size_t(y) * size_t(out.width_) + size_t(x)] = At(x / factor, y / factor);
    return out;
}

Image Image::FlippedX() const {
    Image out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.px_[size_t(y) * size_t(width_) + size_t(x)] = At(width_ - 1 - x, y);
    return out;
}

// The rectangle may reach outside the image; those pixels stay transparent.
Image Image::Crop(int x0, int y0, int w, int h) const {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = x + x0, sy = y + y0;
            if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_) out.px_[size_t(y) * size_t(w) + size_t(x)] = At(sx, sy);
        }
    return out;
}

Mask Image::Alpha() const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.Ref(x, y) = At(x, y).a;
    return out;
}

bool Image::SavePng(const std::string& path) const {
    // Straight colour, 8 bits; the colour of invisible pixels spreads in from
    // their visible neighbours (a few rings are enough for filtering).
    std::vector<Rgba> straight(px_.size());
    std::vector<bool> known(px_.size());
    for (size_t i = 0; i < px_.size(); ++i) {
        const Rgba& p = px_[i];
        // Half of one 8-bit step: fainter alpha would round to 0 anyway, and dividing by it would
        // give unreliable colour. Such pixels count as invisible and are coloured by the rings
        // below.
        if (p.a > 0.5f / 255.0f) {
            straight[i] = {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
            known[i] = true;
        }
    }
    for (int ring = 0; ring < 3; ++ring) {
        // Neighbours are tested in known while new pixels are marked in next, so each pass grows
        // by exactly one ring whatever the scan order. Marking known directly would smear colour
        // along the scan direction.
        std::vector<bool> next = known;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const size_t i = size_t(y) * size_t(width_) + size_t(x);
                if (known[i]) continue;
                Rgba sum;
                int n = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int k = -1; k <= 1; ++k) {
                        const int sx = x + k, sy = y + j;
                        if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
                        const size_t s = size_t(sy) * size_t(width_) + size_t(sx);
                        if (!known[s]) continue;
                        sum.r += straight[s].r;
                        sum.g += straight[s].g;
                        sum.b += straight[s].b;
                        ++n;
                    }
                if (n == 0) continue;
                // Alpha stays 0, so only the hidden colour changes. Pixels more than three rings
                // from visible ones remain transparent black.
                straight[i] = {sum.r / float(n), sum.g / float(n), sum.b / float(n), 0.0f};
                next[i] = true;
            }
        known = next;
    }

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    auto* bytes = static_cast<unsigned char*>(surface->pixels);
    // Rounds to the nearest step rather than cutting off: 0.5 becomes 127.5 and is stored as 128.
    auto byte = [](float v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f)); };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = straight[size_t(y) * size_t(width_) + size_t(x)];
            unsigned char* o = bytes + size_t(y) * size_t(surface->pitch) + size_t(x) * 4;
            const unsigned char a = byte(p.a);
            o[0] = byte(p.r);
            o[1] = byte(p.g);
            o[2] = byte(p.b);
            o[3] = a;
        }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

void SaveOrDie(const Image& image, const std::string& path) {
    if (!image.SavePng(path)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), SDL_GetError());
        std::exit(1);
    }
}

// ---- noise ------------------------------------------------------------------

float Hash01(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products still
    // hash the same way everywhere.
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ uint32_t(seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // 24 bits are what a float holds exactly, so both 0 and 1 can be reached.
    return float(h & 0xffffffu) / float(0xffffff);
}

float ValueNoise(float x, float y, int seed, int period) {
    // floor rather than a cast keeps cells even below zero: x = -0.25 lies in cell -1 at fraction
    // 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    int x0 = int(fx), y0 = int(fy), x1 = x0 + 1, y1 = y0 + 1;
    if (period > 0) {
        // In C++ the remainder of a negative number is negative, hence the second step: with
        // period 4, -1 becomes 3. The right corner of cell 3 wraps to 0, which joins the tiles
        // without a seam.
        auto wrap = [period](int v) { return ((v % period) + period) % period; };
        x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
    }
    // SmoothStep has zero slope at both ends, so neighbouring cells meet without a visible crease.
    const float tx = SmoothStep(0.0f, 1.0f, x - fx), ty = SmoothStep(0.0f, 1.0f, y - fy);
    const float a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed);
    const float c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(float x, float y, int seed, int octaves, int period) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // A different seed for each octave keeps them from sharing lattice values, which would
        // line up near the origin.
        sum += ValueNoise(x, y, seed + i * 101, period) * amplitude;
        total += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        // The coordinates double each time, so the period must too: 4 units at the first octave
        // are 8 at the second, and the sum still repeats every 4 input units.
        if (period > 0) period *= 2;
        amplitude *= 0.5f;
    }
    // Dividing by the weights used brings the sum back to 0..1; three octaves total 0.875. At
    // least one octave is needed, or this is 0 / 0.
    return sum / total;
}

}  // namespace art
