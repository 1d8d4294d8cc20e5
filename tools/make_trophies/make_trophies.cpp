// make_trophies: draws the trophy pictures, open and closed, into one
// texture.
//
//   make_trophies <Resources folder>
//
// Writes data/share/image/gui/trophies.png: 8 x 8 cells of 96 x 96 pixels.
// Cell i (0-27, the order of the trophies file) holds the open picture of
// trophy i at column i % 8, row i / 8; the closed picture of the same trophy
// lies four rows lower. The trophies file names each picture by its cell's
// texel rectangle: (column / 8, row / 8) to (column / 8 + 1 / 8, row / 8 +
// 1 / 8). Every picture keeps a transparent margin so that filtering at the
// cell's edge reads nothing of its neighbours.
//
// An open picture is a medal on a ribbon: bronze, silver or gold for the
// three steps of a series (gold for a single trophy), the ribbon blue for
// the normal difficulty and red for the hard one, green otherwise; on the
// medal the series' sign, and under it one to three small stars for the
// step. A closed picture is the same medal in dull grey with the sign faint
// and a padlock over it.

#include <cmath>
#include <string>
#include <vector>

#include "image.h"
#include "shapes.h"
#include "tool.h"

using namespace art;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCell = 96;
constexpr int kColumns = 8;
constexpr int kOpenRows = 4;

enum Sign { kShuffle, kJoker, kSlots, kUndo, kStrike, kCoin, kCrown, kPack, kPerfect };
enum Ribbon { kGreenRibbon, kBlueRibbon, kRedRibbon };

struct Trophy {
    Sign sign;
    int step;  // 1-3; 0 for a trophy without a series (drawn gold)
    Ribbon ribbon;
};

// In the order of the trophies file.
const Trophy kTrophies[] = {
    {kShuffle, 1, kGreenRibbon}, {kShuffle, 2, kGreenRibbon}, {kShuffle, 3, kGreenRibbon},
    {kJoker, 1, kGreenRibbon},   {kJoker, 2, kGreenRibbon},   {kJoker, 3, kGreenRibbon},
    {kSlots, 0, kGreenRibbon},   {kUndo, 0, kGreenRibbon},
    {kStrike, 1, kGreenRibbon},  {kStrike, 2, kGreenRibbon},  {kStrike, 3, kGreenRibbon},
    {kCoin, 1, kGreenRibbon},    {kCoin, 2, kGreenRibbon},    {kCoin, 3, kGreenRibbon},
    {kCrown, 0, kBlueRibbon},    {kCrown, 0, kRedRibbon},
    {kPack, 1, kBlueRibbon},     {kPack, 2, kBlueRibbon},     {kPack, 3, kBlueRibbon},
    {kPack, 1, kRedRibbon},      {kPack, 2, kRedRibbon},      {kPack, 3, kRedRibbon},
    {kPerfect, 1, kBlueRibbon},  {kPerfect, 2, kBlueRibbon},  {kPerfect, 3, kBlueRibbon},
    {kPerfect, 1, kRedRibbon},   {kPerfect, 2, kRedRibbon},   {kPerfect, 3, kRedRibbon},
};

struct Metal {
    Rgba light, dark, rim;
};

const Metal kBronze = {Hex(0xf3b27a), Hex(0x9a5424), Hex(0x4e2608)};
const Metal kSilver = {Hex(0xffffff), Hex(0x9aa4b0), Hex(0x3c4450)};
const Metal kGold = {Hex(0xfff08a), Hex(0xd08a10), Hex(0x6a3c00)};
const Metal kDull = {Hex(0x9c9c9c), Hex(0x5c5c5c), Hex(0x2e2e2e)};

Metal MetalOf(int step) {
    switch (step) {
        case 1: return kBronze;
        case 2: return kSilver;
        default: return kGold;
    }
}

Rgba RibbonColour(Ribbon ribbon) {
    switch (ribbon) {
        case kBlueRibbon: return Hex(0x2f6fd8);
        case kRedRibbon: return Hex(0xd0343a);
        default: return Hex(0x2f9e4a);
    }
}

Mask MaskOf(const Sdf& shape) { return Rasterize(shape, kCell, kCell); }

// The medal's centre and radius within a cell.
constexpr float kCx = 48.0f, kCy = 54.0f, kRadius = 30.0f;

// The sign of a series, centred on the medal, about `s` pixels high.
Sdf SignShape(Sign sign, float cx, float cy, float s) {
    switch (sign) {
        case kShuffle: {
            // Two arrows chasing each other round a circle.
            const float r = s * 0.36f, w = s * 0.075f;
            Sdf arcs = Union(Arc(cx, cy, r, w, -kPi * 0.95f, -kPi * 0.15f), Arc(cx, cy, r, w, kPi * 0.05f, kPi * 0.85f));
            auto head = [&](float a, float dir) {
                const float tx = cx + std::cos(a) * r, ty = cy + std::sin(a) * r;
                const float dx = -std::sin(a) * dir, dy = std::cos(a) * dir;
                const float l = s * 0.24f, h = s * 0.17f;
                const float bx = tx - dx * l, by = ty - dy * l;
                return Polygon({{tx, ty}, {bx - dy * h, by + dx * h}, {bx + dy * h, by - dx * h}});
            };
            return Union(arcs, Union(head(-kPi * 0.08f, 1.0f), head(kPi * 0.92f, 1.0f)));
        }
        case kJoker: return Star(cx, cy, 5, s * 0.5f, s * 0.22f);
        case kSlots: {
            // Four stock slots, two by two.
            Sdf slots;
            for (int i = 0; i < 4; ++i) {
                const float x = cx + (i % 2 == 0 ? -s * 0.25f : s * 0.04f);
                const float y = cy + (i < 2 ? -s * 0.46f : s * 0.04f);
                const Sdf slot = RoundRect(x, y, x + s * 0.21f, y + s * 0.42f, s * 0.04f);
                slots = slots ? Union(slots, slot) : slot;
            }
            return slots;
        }
        case kUndo: {
            const float r = s * 0.32f, a0 = -kPi * 0.9f, a1 = kPi * 0.45f;
            const float ex = cx + std::cos(a0) * r, ey = cy + std::sin(a0) * r;
            return Union(Arc(cx, cy, r, s * 0.08f, a0, a1),
                         Polygon({{ex - s * 0.2f, ey}, {ex + s * 0.16f, ey - s * 0.14f}, {ex + s * 0.12f, ey + s * 0.22f}}));
        }
        case kStrike: {
            // A bowling mark for a strike: a bold cross.
            const float d = s * 0.34f, w = s * 0.1f;
            return Union(Segment(cx - d, cy - d, cx + d, cy + d, w), Segment(cx - d, cy + d, cx + d, cy - d, w));
        }
        case kCoin: {
            Sdf coin = Subtract(Circle(cx, cy, s * 0.42f), Outline(Circle(cx, cy, s * 0.32f), s * 0.035f));
            return Subtract(coin, RoundRect(cx - s * 0.05f, cy - s * 0.2f, cx + s * 0.05f, cy + s * 0.2f, s * 0.03f));
        }
        case kCrown: {
            const float w = s * 0.46f, top = cy - s * 0.34f, base = cy + s * 0.26f;
            return Union(Polygon({{cx - w, base}, {cx - w, top}, {cx - w * 0.45f, cy - s * 0.02f}, {cx, top - s * 0.06f},
                                  {cx + w * 0.45f, cy - s * 0.02f}, {cx + w, top}, {cx + w, base}}),
                         RoundRect(cx - w, base + s * 0.04f, cx + w, base + s * 0.16f, s * 0.03f));
        }
        case kPack: {
            // A card with a spade on it: a pack won.
            const Sdf card = RoundRect(cx - s * 0.3f, cy - s * 0.42f, cx + s * 0.3f, cy + s * 0.42f, s * 0.07f);
            return Subtract(card, Suit(0, cx, cy, s * 0.42f));
        }
        case kPerfect: {
            const Sdf card = RoundRect(cx - s * 0.3f, cy - s * 0.42f, cx + s * 0.3f, cy + s * 0.42f, s * 0.07f);
            return Subtract(card, Star(cx, cy + s * 0.02f, 5, s * 0.24f, s * 0.1f));
        }
    }
    return Circle(cx, cy, 0.0f);
}

// The ribbon behind the medal: two tails hanging down and a band above.
void DrawRibbon(Image& on, const Rgba& colour) {
    const Sdf left = Polygon({{kCx - 22, 6}, {kCx - 6, 6}, {kCx + 4, kCy - 14}, {kCx - 12, kCy - 10}});
    const Sdf right = Polygon({{kCx + 6, 6}, {kCx + 22, 6}, {kCx + 12, kCy - 10}, {kCx - 4, kCy - 14}});
    const Sdf band = Union(left, right);
    on.Draw(MaskOf(Grow(band, 1.0f)), Shade(colour, 0.45f));
    on.Draw(MaskOf(band), LinearGradient(0, 6, Shade(colour, 1.25f), 0, kCy, Shade(colour, 0.8f)));
    // A pale stripe down each tail.
    on.Draw(MaskOf(Union(Segment(kCx - 14, 7, kCx - 3, kCy - 12, 1.4f), Segment(kCx + 14, 7, kCx + 3, kCy - 12, 1.4f))),
            Hex(0xffffff, 0.35f));
}

void DrawMedal(Image& on, const Metal& metal) {
    const Sdf disc = Circle(kCx, kCy, kRadius);
    on.Draw(MaskOf(disc).Blurred(2.0f).Shifted(0, 3), Hex(0x000000, 0.45f));
    on.Draw(MaskOf(disc), RadialGradient(kCx - 10, kCy - 12, kRadius * 1.7f, metal.light, metal.dark));
    // A raised inner ring.
    on.Draw(MaskOf(Outline(Circle(kCx, kCy, kRadius - 5.0f), 1.2f)), WithAlpha(metal.rim, 0.55f));
    on.Draw(MaskOf(Outline(Circle(kCx, kCy + 0.8f, kRadius - 5.0f), 0.7f)), Hex(0xffffff, 0.35f));
    on.Draw(MaskOf(Outline(Grow(disc, -0.8f), 0.8f)), metal.rim);
    // Sheen over the upper left.
    on.Draw(MaskOf(Intersect(Grow(disc, -2.0f), Circle(kCx - 9, kCy - 12, kRadius * 0.75f))),
            RadialGradient(kCx - 9, kCy - 14, kRadius * 0.8f, Hex(0xffffff, 0.45f), Hex(0xffffff, 0.0f)));
}

// The sign embossed on the medal: a dark edge below, the face in the
// medal's rim colour, a light edge above.
void DrawSign(Image& on, Sign sign, const Metal& metal, float opacity) {
    const Sdf shape = SignShape(sign, kCx, kCy - 3.0f, 30.0f);
    on.Draw(MaskOf(shape).Shifted(0, 1), Hex(0xffffff, 0.4f * opacity));
    on.Draw(MaskOf(Grow(shape, 0.6f)).Shifted(0, -1), Hex(0x000000, 0.25f * opacity));
    on.Draw(MaskOf(shape), WithAlpha(Shade(metal.rim, 1.2f), opacity));
}

void DrawSteps(Image& on, int step, const Metal& metal) {
    const int count = step < 1 ? 0 : step;
    const float spacing = 9.0f;
    const float x0 = kCx - spacing * static_cast<float>(count - 1) / 2.0f;
    for (int i = 0; i < count; ++i) {
        const Sdf star = Star(x0 + spacing * static_cast<float>(i), kCy + 18.0f, 5, 4.6f, 2.0f);
        on.Draw(MaskOf(Grow(star, 0.8f)), WithAlpha(metal.rim, 0.9f));
        on.Draw(MaskOf(star), Hex(0xfff6c8));
    }
}

void DrawPadlock(Image& on) {
    const float cx = kCx + 17.0f, cy = kCy + 17.0f;
    const Sdf shackle = Arc(cx, cy - 5.0f, 5.5f, 1.6f, kPi, 2.0f * kPi);
    const Sdf body = RoundRect(cx - 8.0f, cy - 4.0f, cx + 8.0f, cy + 8.0f, 2.0f);
    const Sdf lock = Union(shackle, body);
    on.Draw(MaskOf(Grow(lock, 1.6f)).Blurred(0.8f), Hex(0x000000, 0.6f));
    on.Draw(MaskOf(shackle), Hex(0xc8c8c8));
    on.Draw(MaskOf(body), LinearGradient(0, cy - 4, Hex(0xe2b14a), 0, cy + 8, Hex(0x8a5a10)));
    on.Draw(MaskOf(Union(Circle(cx, cy + 1.0f, 1.6f), Segment(cx, cy + 1.0f, cx, cy + 4.5f, 0.8f))), Hex(0x3a2400));
}

Image OpenPicture(const Trophy& trophy) {
    Image cell(kCell, kCell);
    const Metal metal = MetalOf(trophy.step);
    DrawRibbon(cell, RibbonColour(trophy.ribbon));
    DrawMedal(cell, metal);
    DrawSign(cell, trophy.sign, metal, 1.0f);
    DrawSteps(cell, trophy.step, metal);
    return cell;
}

Image ClosedPicture(const Trophy& trophy) {
    Image cell(kCell, kCell);
    DrawRibbon(cell, Hex(0x6a6a6a));
    DrawMedal(cell, kDull);
    DrawSign(cell, trophy.sign, kDull, 0.45f);
    DrawPadlock(cell);
    return cell;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = ResourcesFolder(argc, argv, "make_trophies");
    const std::string gui = root + "/data/share/image/gui";
    MakeFolders(gui);

    Image sheet(kCell * kColumns, kCell * kColumns);
    int index = 0;
    for (const Trophy& trophy : kTrophies) {
        const int x = (index % kColumns) * kCell, y = (index / kColumns) * kCell;
        sheet.Compose(OpenPicture(trophy), x, y);
        sheet.Compose(ClosedPicture(trophy), x, y + kOpenRows * kCell);
        ++index;
    }
    SaveOrDie(sheet, gui + "/trophies.png");
    return 0;
}
