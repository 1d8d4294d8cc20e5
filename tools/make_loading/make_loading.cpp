// Draws the loading screen's spinner: a ring of eight dots in which a bright
// head runs clockwise with a fading tail, as a strip of eight 64 x 64 cells.
//   make_loading <Resources folder>
// writes data/share/image/title/loading_anim.png under it. The same run gives
// the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/image_io.h"

namespace {

constexpr int kFrames = 8;
constexpr int kCell = 64;
constexpr int kDots = 8;
constexpr float kRingRadius = 21.0f;
constexpr float kDotRadius = 5.5f;
constexpr float kPi = 3.14159265358979f;

// Warm white, the colour of the title's lettering.
constexpr uint32_t kRed = 0xFF, kGreen = 0xF0, kBlue = 0xC8;

// How bright a dot is that lies `behind` steps after the head.
float Brightness(int behind) {
    const float t = 1.0f - float(behind) / float(kDots);
    return std::max(0.15f, t * t);
}

void DrawFrame(std::vector<uint32_t>& pixels, int width, int frame) {
    const float cx = float(frame * kCell) + kCell * 0.5f, cy = kCell * 0.5f;
    for (int dot = 0; dot < kDots; ++dot) {
        // Dot 0 at the top; y grows downwards, so growing angles go clockwise.
        const float angle = -kPi * 0.5f + 2.0f * kPi * float(dot) / float(kDots);
        const float dx = cx + kRingRadius * std::cos(angle), dy = cy + kRingRadius * std::sin(angle);
        const int behind = ((frame - dot) % kDots + kDots) % kDots;
        // A dot shrinks a little along the tail.
        const float radius = kDotRadius * (0.7f + 0.3f * Brightness(behind));
        const float opacity = Brightness(behind);
        for (int y = int(dy - radius - 2); y <= int(dy + radius + 2); ++y)
            for (int x = int(dx - radius - 2); x <= int(dx + radius + 2); ++x) {
                if (x < frame * kCell || x >= (frame + 1) * kCell || y < 0 || y >= kCell) continue;
                const float d = std::hypot(float(x) + 0.5f - dx, float(y) + 0.5f - dy);
                const float cover = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                const uint32_t alpha = uint32_t(std::lround(255.0f * cover * opacity));
                uint32_t& p = pixels[size_t(y) * size_t(width) + size_t(x)];
                if (alpha > (p >> 24)) p = (alpha << 24) | (kRed << 16) | (kGreen << 8) | kBlue;
            }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_loading <Resources folder>\n");
        return 2;
    }
    const int width = kFrames * kCell;
    // Clear pixels carry the dot colour too, so filtering leaves no dark fringe.
    std::vector<uint32_t> pixels(size_t(width) * kCell, (kRed << 16) | (kGreen << 8) | kBlue);
    for (int frame = 0; frame < kFrames; ++frame) DrawFrame(pixels, width, frame);
    const std::string path = std::string(argv[1]) + "/data/share/image/title/loading_anim.png";
    if (!KSM::SavePng(path, width, kCell, pixels)) {
        std::fprintf(stderr, "make_loading: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("make_loading: %s\n", path.c_str());
    return 0;
}
