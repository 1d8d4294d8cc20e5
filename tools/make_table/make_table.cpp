// make_table: draws the table's felt and the letterbox side art.
//
//   make_table <Resources folder>
//
// Writes data/share/image/table/table_bg.png (1024 x 768 felt),
// ear_tile.png (128 x 128, seamless both ways) and ear_line.png (16 x 64, a
// border strip that repeats downwards and is the same mirrored, since it is
// drawn on both sides of the design area).

#include <cmath>
#include <cstdio>
#include <string>

#include "image.h"
#include "shapes.h"
#include "tool.h"

using namespace art;

namespace {

Image TableBackground() {
    const int w = 1024, h = 768;
    Image out(w, h);
    const Rgba dark = Hex(0x0c3f20), light = Hex(0x2b8a4b);
    out.Fill([=](float x, float y) {
        const float u = (x - w / 2.0f) / (w * 0.62f), v = (y - h / 2.0f) / (h * 0.62f);
        const float light01 = 1.0f - std::min(1.0f, u * u + v * v);  // a lamp over the middle
        const float mottle = Fbm(x / 40.0f, y / 40.0f, 11, 4) - 0.5f;
        const float fibre = Hash01(int(x), int(y), 7) - 0.5f;
        const float streak = ValueNoise(x / 1.5f, y / 9.0f, 5) - 0.5f;  // nap of the cloth
        const float t = Clamp01(0.22f + 0.62f * light01 + 0.18f * mottle + 0.07f * fibre + 0.05f * streak);
        return Mix(dark, light, t);
    });
    // A faint printed line round the playing area.
    const Sdf outer = RoundRect(22, 22, w - 22, h - 22, 26);
    Mask lines = Rasterize(Outline(outer, 1.0f), w, h).Union(Rasterize(Outline(Grow(outer, -6.0f), 0.5f), w, h));
    out.Draw(lines, Hex(0xe8d28a, 0.16f));
    return out;
}

// Repeats a shape across the tile's edges so the tile joins seamlessly.
Sdf Wrapped(const Sdf& shape, float period) {
    return [shape, period](float x, float y) {
        float d = 1e9f;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) d = std::min(d, shape(x + float(i) * period, y + float(j) * period));
        return d;
    };
}

Image EarTile() {
    const int n = 128;
    Image out(n, n);
    out.Fill([](float x, float y) {
        const float t = Fbm(x / 32.0f, y / 32.0f, 3, 3, 4);  // period 4 cells of 32 = the tile
        return Mix(Hex(0x0c2e21), Hex(0x133b2b), t);
    });
    // Suits on a lattice, with small diamonds between them.
    const float q = n / 4.0f;
    Sdf motif = Union(Union(Suit(0, q, q, 22), Suit(2, 3 * q, 3 * q, 22)),
                      Union(Suit(1, 3 * q, q, 22), Suit(3, q, 3 * q, 22)));
    const Sdf dots = Union(Diamond(0, 0, 9), Diamond(n / 2.0f, n / 2.0f, 9));
    motif = Wrapped(Union(motif, Union(dots, Union(Diamond(n / 2.0f, 0, 6), Diamond(0, n / 2.0f, 6)))), float(n));
    const Mask shape = Rasterize(motif, n, n);
    out.Draw(Rasterize(Outline(motif, 0.6f), n, n), Hex(0xd9bd6a, 0.22f));
    out.Draw(shape, Hex(0x1f5a40, 0.55f));
    return out;
}

Image EarLine() {
    constexpr int w = 16, h = 64;
    Image out(w, h);
    // Dark edges, a gold rule in the middle, beads along it.
    out.Fill([=](float x, float) {
        const float d = std::fabs(x - w / 2.0f) / (w / 2.0f);
        if (d < 0.22f) return Mix(Hex(0xf2d98a), Hex(0xb08a34), d / 0.22f);
        if (d < 0.32f) return Hex(0x3a2a0c);
        return Mix(Hex(0x0d2219), Hex(0x050d09), (d - 0.32f) / 0.68f);
    });
    const Sdf bead = Diamond(w / 2.0f, 0.0f, 12.0f);
    const Sdf beads = [bead](float x, float y) {
        return std::min({bead(x, y), bead(x, y - float(h) / 2), bead(x, y - float(h))});
    };
    out.Draw(Rasterize(beads, w, h), Hex(0xfbe7a0));
    out.Draw(Rasterize(Outline(beads, 0.5f), w, h), Hex(0x5a3e0a));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = ResourcesFolder(argc, argv, "make_table") + "/data/share/image/table";
    MakeFolders(dir);
    SaveOrDie(TableBackground(), dir + "/table_bg.png");
    SaveOrDie(EarTile(), dir + "/ear_tile.png");
    SaveOrDie(EarLine(), dir + "/ear_line.png");
    return 0;
}
