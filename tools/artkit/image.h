// artkit: the raster canvas the art tools draw on.
//
// Colours are straight (not premultiplied) floats 0..1; an Image keeps its
// pixels premultiplied so that layers compose with one rule (source over).
// A Mask is a coverage map (0..1) that shapes and text are drawn into and that
// is then painted onto an image through a Paint.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB with a separate alpha.
Rgba Hex(uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba WithAlpha(const Rgba& c, float alpha);
// Multiplies the colour channels (t above 1 lightens, below 1 darkens).
Rgba Shade(const Rgba& c, float t);

float Clamp01(float v);
float SmoothStep(float e0, float e1, float x);

// A colour for every point (pixel centres are at +0.5).
using Paint = std::function<Rgba(float x, float y)>;
Paint Solid(const Rgba& c);
Paint LinearGradient(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1);
Paint RadialGradient(float cx, float cy, float radius, const Rgba& inner, const Rgba& outer);

class Mask {
public:
    Mask() = default;
    Mask(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    float At(int x, int y) const;  // 0 outside
    float& Ref(int x, int y) { return v_[size_t(y) * size_t(width_) + size_t(x)]; }
    void Max(int x, int y, float value);

    // Gaussian blur (sigma in pixels); Dilate grows the shape by radius pixels.
    Mask Blurred(float sigma) const;
    Mask Dilated(float radius) const;
    Mask Shifted(int dx, int dy) const;
    Mask Rotated180() const;
    // Pointwise: this AND NOT other, this OR other, this times other.
    Mask Minus(const Mask& other) const;
    Mask Union(const Mask& other) const;
    Mask Times(const Mask& other) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<float> v_;
};

class Image {
public:
    Image() = default;
    Image(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Premultiplied pixel.
    const Rgba& At(int x, int y) const { return px_[size_t(y) * size_t(width_) + size_t(x)]; }
    // Source-over of a straight colour with a coverage.
    void Blend(int x, int y, const Rgba& c, float coverage = 1.0f);
    void Fill(const Rgba& c);
    void Fill(const Paint& paint, int supersample = 1);

    // Paints the mask (placed at dx, dy) with the paint.
    void Draw(const Mask& mask, const Paint& paint, int dx = 0, int dy = 0, float opacity = 1.0f);
    void Draw(const Mask& mask, const Rgba& c, int dx = 0, int dy = 0, float opacity = 1.0f);
    // Paints a supersampled paint (hard-edged patterns) clipped to the mask.
    void DrawPattern(const Mask& mask, const Paint& pattern, int supersample);
    // Source-over of another image placed at dx, dy.
    void Compose(const Image& src, int dx, int dy, float opacity = 1.0f);
    // Drop shadow of everything opaque in src, then src itself.
    void ComposeWithShadow(const Image& src, int dx, int dy, float sigma, int offsetX, int offsetY,
                           const Rgba& shadow);

    // Draws src turned by angle (radians, clockwise on screen) and scaled,
    // its centre at (cx, cy), sampled smoothly.
    void ComposeTransformed(const Image& src, float cx, float cy, float angle, float scale, float opacity = 1.0f);
    // Reads a PNG; stops the program with a message when it cannot.
    static Image LoadPng(const std::string& path);

    Image Rotated180() const;
    // Each pixel repeated factor times both ways (for looking closely).
    Image Zoomed(int factor) const;
    Image FlippedX() const;
    Image Crop(int x, int y, int w, int h) const;
    Mask Alpha() const;

    // Straight 8-bit RGBA PNG. Fully transparent pixels take the colour of
    // their nearest visible neighbours so filtered edges keep no dark fringe.
    bool SavePng(const std::string& path) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba> px_;
};

// Stops the program with a message when a file cannot be written.
void SaveOrDie(const Image& image, const std::string& path);

// A value in 0..1 from integer coordinates, the same on every run.
float Hash01(int x, int y, int seed);
// Smooth value noise; with period > 0 it repeats every period units both ways.
float ValueNoise(float x, float y, int seed, int period = 0);
// Sum of octaves of value noise, 0..1.
float Fbm(float x, float y, int seed, int octaves, int period = 0);

}  // namespace art
