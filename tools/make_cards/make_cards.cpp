// make_cards: draws the card sprite sheets and the pile art.
//
//   make_cards <Resources folder> [--preview <out.png> [--zoom N]]
//
// Writes data/share/image/cards/faces_0.png (classic faces), faces_1.png
// (large single index), pile_slot.png and pile_stock.png. A sheet is 13 x 6
// cells of 80 x 112: 0-51 value overlays (suit * 13 + rank; suits spade, club,
// heart, diamond; ranks two .. ten, jack, queen, king, ace), 52-63 the twelve
// backs, 64 back 0 again, 65 face base, 66 special face base, 67 special-back
// mark, 68 highlight, 70 joker face, 71 bonus mark, the rest transparent.
// The preview shows a few cards layered as the table draws them.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "faces.h"
#include "image.h"
#include "shapes.h"
#include "tool.h"

using namespace art;

namespace {

constexpr int kCellW = 80, kCellH = 112, kColumns = 13, kRows = 6;
// The card body inside its cell; the margin shows the highlight ring.
constexpr float kBodyX0 = 4, kBodyY0 = 4, kBodyX1 = 76, kBodyY1 = 108, kBodyRadius = 7;
constexpr float kPi = 3.14159265358979f;

// Frames count along the rows of 13: the backs fill row 4 from column 0, frame 64 ends that row
// and 65 starts row 5. Preview and Sheet both rely on these numbers, and so does whatever reads
// the sheets.
constexpr int kFirstBack = 52, kBackCount = 12, kBackReference = 64, kFaceBase = 65, kSpecialBase = 66,
              kSpecialBackMark = 67, kHighlight = 68, kJokerFace = 70, kBonusMark = 71;

const char* const kRanks[13] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
// Indices into kRanks, so kJack up to but not including kAce (9 to 11) are the court cards.
constexpr int kJack = 9, kAce = 12;

// Shared by DrawRank and JokerFace, which take their fonts from here instead of opening the files
// themselves.
FaceCache gFaces;

const Rgba kWhite = Hex(0xffffff);

// ---- shared pieces ------------------------------------------------------------

Sdf Body() { return RoundRect(kBodyX0, kBodyY0, kBodyX1, kBodyY1, kBodyRadius); }
// Masks are the size of a whole cell, so shapes keep cell coordinates and their masks can be
// united without offsets.
Mask CellMask(const Sdf& shape) { return Rasterize(shape, kCellW, kCellH); }

// Uses floor, not truncation, so patterns run on evenly through negative coordinates: -0.25 gives
// 0.75.
float Fract(float v) { return v - std::floor(v); }

// Paints the whole blurred shape one pixel lower, not just the part that sticks out, so it must
// come before the shape itself.
void DropShadow(Image& cell, const Sdf& shape, float sigma, const Rgba& colour) {
    cell.Draw(CellMask(shape).Blurred(sigma).Shifted(0, 1), colour);
}

// A soft contact shadow under the body, so overlapping cards stay apart.
void BodyShadow(Image& cell) { DropShadow(cell, Body(), 1.0f, Hex(0x000000, 0.32f)); }

// A round badge lit from above, with a rim and a shadow.
void Badge(Image& cell, float cx, float cy, float radius, const Rgba& top, const Rgba& bottom, const Rgba& rim,
           float rimWidth) {
    const Sdf disc = Circle(cx, cy, radius);
    DropShadow(cell, disc, radius * 0.1f, Hex(0x000000, 0.55f));
    cell.Draw(CellMask(disc), LinearGradient(cx, cy - radius, top, cx, cy + radius, bottom));
    // Outline lays its band on both sides of an edge, so the disc is first shrunk by half the rim.
    // With radius 17 and rim 2 the edge moves to 16 and the band covers 15 to 17, ending flush
    // with the disc.
    cell.Draw(CellMask(Outline(Grow(disc, -rimWidth * 0.5f), rimWidth * 0.5f)), rim);
}

// Shrunk first like the badge rim, so the border stays inside the body and leaves the cell's
// margin free.
void BodyBorder(Image& cell, const Rgba& colour, float width) {
    cell.Draw(CellMask(Outline(Grow(Body(), -width * 0.5f), width * 0.5f)), colour);
}

// Ink with a faint light from above, as printed ink on a lit card.
Paint InkPaint(const Rgba& ink, float top, float bottom) {
    // top and bottom are cell rows; callers pass the extent of the shape so that the full gradient
    // falls on it.
    return LinearGradient(0, top, Mix(ink, kWhite, 0.18f), 0, bottom, ink);
}

// ---- face styles ----------------------------------------------------------------

struct FaceStyle {
    std::string rankFont, rankNarrowFont;
    Rgba black, red;
    // Suits 0 and 1 are spade and club, 2 and 3 heart and diamond.
    Rgba Ink(int suit) const { return suit < 2 ? black : red; }
    // The rank at its largest within the limits, centred on cx below capTop;
    // returns the height of its capitals.
    float DrawRank(Mask& mask, const std::u32string& text, int maxPixels, int maxCap, int maxWidth, float minSqueeze,
                   float cx, float capTop) const {
        const FaceCache::Fitted fit = gFaces.Fit(rankFont, rankNarrowFont, text, maxPixels, maxCap, maxWidth, minSqueeze);
        const float cap = float(fit.face->CapHeight());
        // DrawCentred wants the middle of the capitals: capTop 10 with capitals of 20 gives a
        // centre of 20 and a baseline of 30. The returned height lets the caller place a suit
        // below the rank, whatever size was fitted.
        fit.face->DrawCentred(mask, cx, capTop + cap * 0.5f, text, fit.squeeze);
        return cap;
    }
};

const FaceStyle kClassic = {DejaVu("DejaVuSerif-Bold.ttf"), DejaVu("DejaVuSerifCondensed-Bold.ttf"), Hex(0x17171f),
                            Hex(0xc4142c)};
const FaceStyle kLarge = {DejaVu("DejaVuSans-Bold.ttf"), DejaVu("DejaVuSansCondensed-Bold.ttf"), Hex(0x141821),
                          Hex(0xdb1f2a)};

// Classic: rank and suit in two opposite corners, a big pip in the middle,
// court cards in a frame.
Image ClassicValue(int suit, int rank) {
    // The overlay holds the value alone on a transparent cell; the card body comes from a separate
    // face base frame.
    Image cell(kCellW, kCellH);
    const Rgba ink = kClassic.Ink(suit);
    const std::u32string text = U32(kRanks[rank]);

    Mask index(kCellW, kCellH);
    const float cap = kClassic.DrawRank(index, text, 32, 20, 21, 0.7f, 16.0f, 10.0f);
    // The centre is the rank's top, its height, a gap of 4 and half the suit's 14. With capitals
    // of 20 that is 41, so the suit covers rows 34 to 48.
    index = index.Union(CellMask(Suit(suit, 16.0f, 10.0f + cap + 4.0f + 7.0f, 14.0f)));
    // Half a turn takes a point at (16, 20) to (64, 92), the opposite corner. Uniting both copies
    // first lets the ink go on in a single draw.
    const Mask corners = index.Union(index.Rotated180());
    cell.Draw(corners, ink);

    if (rank >= kJack && rank < kAce) {
        const Sdf frame = RoundRect(27, 24, 53, 88, 3);
        cell.Draw(CellMask(frame), LinearGradient(0, 24, Hex(0xfaefc8), 0, 88, Hex(0xefd99a)));
        // Two nested lines, the second 2 pixels further in, follow the frame because both come
        // from the same shrunk shape.
        cell.Draw(CellMask(Outline(Grow(frame, -0.6f), 0.55f)), WithAlpha(ink, 0.8f));
        cell.Draw(CellMask(Outline(Grow(frame, -2.6f), 0.35f)), Hex(0xb08a2a, 0.8f));
        Mask letter(kCellW, kCellH);
        // Capitals of at most 26 from row 35 end by row 61, inside the gradient's 34 to 62 and
        // clear of the suit below, which starts at 67.
        kClassic.DrawRank(letter, text, 44, 26, 21, 1.0f, 40.0f, 35.0f);
        cell.Draw(letter, InkPaint(ink, 34, 62));
        cell.Draw(CellMask(Suit(suit, 40.0f, 75.0f, 16.0f)), InkPaint(ink, 67, 83));
    } else {
        // The ace lands here too, as its index lies past the court cards, and gets the larger pip:
        // rows 31 to 81 instead of 36 to 76.
        const float size = rank == kAce ? 50.0f : 40.0f;
        cell.Draw(CellMask(Suit(suit, 40.0f, 56.0f, size)), InkPaint(ink, 56 - size / 2, 56 + size / 2));
    }
    return cell;
}

// Large single index: a big rank with its suit in the upper left, a big suit
// in the lower right.
Image LargeValue(int suit, int rank) {
    Image cell(kCellW, kCellH);
    const Rgba ink = kLarge.Ink(suit);
    const std::u32string text = U32(kRanks[rank]);

    Mask index(kCellW, kCellH);
    // A width limit of 36 about column 26 keeps the rank between columns 8 and 44, so even the
    // "10" stays on the body.
    const float capTop = 9.0f, cap = kLarge.DrawRank(index, text, 50, 32, 36, 0.72f, 26.0f, capTop);
    cell.Draw(index, InkPaint(ink, capTop, capTop + cap));
    // At the full capital height of 32 the centre is 9 + 32 + 6 + 10.5 = 57.5, so the suit covers
    // rows 47 to 68.
    const float suitSize = 21.0f, suitY = capTop + cap + 6.0f + suitSize * 0.5f;
    cell.Draw(CellMask(Suit(suit, 26.0f, suitY, suitSize)), ink);

    const float bigSize = 42.0f, bx = 52.0f, by = 80.0f;
    cell.Draw(CellMask(Suit(suit, bx, by, bigSize)), InkPaint(ink, by - bigSize / 2, by + bigSize / 2));
    if (rank >= kJack && rank < kAce) {
        // Court cards wear a small crown over the big suit.
        const float cx = bx, cy = by - bigSize / 2 - 4.0f;
        // Runs clockwise on screen from the lower left corner over three peaks, the middle one
        // highest. Here cy is 55, so the crown covers rows 48 to 58 and ends just above the suit's
        // top at 59.
        const Sdf crown = Polygon({{cx - 9, cy + 3}, {cx - 10, cy - 5}, {cx - 5, cy - 1}, {cx, cy - 7},
                                   {cx + 5, cy - 1}, {cx + 10, cy - 5}, {cx + 9, cy + 3}});
        cell.Draw(CellMask(crown), Hex(0xd9a521));
        cell.Draw(CellMask(Outline(crown, 0.5f)), Hex(0x7a5608));
    }
    return cell;
}

// Layers go from the bottom up: shadow, body, a thin inner frame 3.5 pixels inside the edge, and
// the border last so that it covers the body's rim.
Image ClassicFaceBase() {
    Image cell(kCellW, kCellH);
    BodyShadow(cell);
    cell.Draw(CellMask(Body()), LinearGradient(0, kBodyY0, Hex(0xfffdf6), 0, kBodyY1, Hex(0xf1ebdc)));
    cell.Draw(CellMask(Outline(RoundRect(7.5f, 7.5f, 72.5f, 104.5f, 4.5f), 0.4f)), Hex(0xd8cfba, 0.9f));
    BodyBorder(cell, Hex(0x9d937e), 1.1f);
    return cell;
}

Image LargeFaceBase() {
    Image cell(kCellW, kCellH);
    BodyShadow(cell);
    cell.Draw(CellMask(Body()), LinearGradient(0, kBodyY0, Hex(0xffffff), 0, kBodyY1, Hex(0xeef2f8)));
    BodyBorder(cell, Hex(0x3d5a80), 2.0f);
    return cell;
}

// Warm gold with a star in the lower left, so goal cards stand out.
Image SpecialFaceBase(float borderWidth) {
    Image cell(kCellW, kCellH);
    BodyShadow(cell);
    cell.Draw(CellMask(Body()), LinearGradient(20, kBodyY0, Hex(0xfff3c0), 60, kBodyY1, Hex(0xf0bf4c)));
    // With radius 12 about (21, 90) the star stays within columns 9 to 33 and rows 78 to 102,
    // inside the thin inner frame drawn below.
    const Sdf star = Star(21.0f, 90.0f, 5, 12.0f, 5.0f);
    cell.Draw(CellMask(star), Hex(0xffffff, 0.55f));
    cell.Draw(CellMask(Outline(star, 0.5f)), Hex(0xb7801a, 0.6f));
    cell.Draw(CellMask(Outline(RoundRect(7.5f, 7.5f, 72.5f, 104.5f, 4.5f), 0.5f)), Hex(0xc8902a, 0.8f));
    BodyBorder(cell, Hex(0x9a6a10), borderWidth);
    return cell;
}

// ---- backs ------------------------------------------------------------------------

struct Back {
    Rgba accent;  // the line round the pattern
    Paint pattern;
};

// Distance from the centre measured square to the nearest side of a regular hexagon, so points of
// equal value form a hexagon with flat top and bottom. 0.8660254 is cos 30 degrees; taking
// absolute values folds the six sides onto two. (0, 4) gives 4 and (4, 0) gives about 3.46.
float HexDistance(float x, float y) {
    x = std::fabs(x);
    y = std::fabs(y);
    return std::max(x * 0.8660254f + y * 0.5f, y);
}

// Pixel coordinates; the patterns are laid out from the card's centre.
Back MakeBack(int id) {
    const float cx = 40.0f, cy = 56.0f;
    // Turns a pattern in centre coordinates into a paint in cell coordinates. The pattern is
    // captured by value because the paint is used after MakeBack has returned.
    auto centred = [cx, cy](auto f) {
        return [cx, cy, f](float x, float y) {
            const float u = x - cx, v = y - cy;
            // A gentle vignette towards the edges.
            const float r2 = (u * u) / (32.0f * 32.0f) + (v * v) / (48.0f * 48.0f);
            // The scales 32 and 48 are half the pattern area in BackCell, so the factor goes from
            // 1.06 in the centre to 0.90 at the middle of a side and 0.74 at a corner.
            return Shade(f(u, v), 1.06f - 0.16f * r2);
        };
    };
    // BackCell passes 0 to 11; the last back, 11, is drawn by the default branch.
    switch (id) {
        case 0:
            return {Hex(0xf3d9a0), centred([](float u, float v) {
                        const bool line = Fract((u + v) / 9.0f) < 0.16f || Fract((u - v) / 9.0f) < 0.16f;
                        // The dot centres on 0.08 of the period, the middle of the stripe, so it
                        // sits on the crossings. Lines win over dots, which leaves just the dot's
                        // four corners showing beside each crossing.
                        const bool dot = std::fabs(Fract((u + v) / 9.0f + 0.5f) - 0.58f) < 0.12f &&
                                         std::fabs(Fract((u - v) / 9.0f + 0.5f) - 0.58f) < 0.12f;
                        return line ? Hex(0xe46a7c) : dot ? Hex(0xf6c2a0) : Hex(0xa0182e);
                    })};
        case 1:
            return {Hex(0xdfe8ff), centred([](float u, float v) {
                        const float a = Fract((u + v) / 11.0f), b = Fract((u - v) / 11.0f);
                        // Two stripes of equal width in each period, 0 to 0.09 and 0.175 to 0.265,
                        // make the lattice double-lined.
                        const bool line = (a < 0.09f || std::fabs(a - 0.22f) < 0.045f) ||
                                          (b < 0.09f || std::fabs(b - 0.22f) < 0.045f);
                        return line ? Hex(0x8fb4f2) : Hex(0x1c4a9c);
                    })};
        case 2:
            return {Hex(0xf0e2a8), centred([](float u, float v) {
                        const int a = int(std::floor((u + v) / 8.0f)), b = int(std::floor((u - v) / 8.0f));
                        // The lowest bit tells odd from even for negative sums too, so the diamond
                        // chequer goes on unbroken across the centre.
                        return ((a + b) & 1) ? Hex(0x1c7443) : Hex(0x2b9a5c);
                    })};
        case 3:
            return {Hex(0xe9d8ff), centred([](float u, float v) {
                        const float s = Fract((u - v) / 9.0f);
                        // Each period is 45% one colour, a 10% light line, then 45% the other.
                        return s < 0.45f ? Hex(0x6b36a6) : s < 0.55f ? Hex(0xb48ae0) : Hex(0x4a1f79);
                    })};
        case 4:
            return {Hex(0xd6ae4a), centred([](float u, float v) {
                        // The distance is negative inside, so its negation is the depth from the
                        // edge. Rings every 5.5 pixels of depth therefore follow the outline of
                        // the pattern area; the diamond in the middle is tested first and covers
                        // them.
                        const float d = -RoundRect(-30, -46, 30, 46, 4)(u, v);
                        const bool ring = Fract(d / 5.5f) < 0.24f;
                        const bool gem = std::fabs(u) / 7.0f + std::fabs(v) / 11.0f < 1.0f;
                        return gem ? Hex(0xe8c25c) : ring ? Hex(0xcfa646) : Hex(0x18295a);
                    })};
        case 5:
            return {Hex(0xfff0c8), centred([](float u, float v) {
                        const float r = std::hypot(u, v);
                        if (r < 8.0f) return Hex(0xffd166);
                        if (r < 10.0f) return Hex(0xb4470f);
                        // The angle is moved from -pi..pi to 0..28 sectors. The count must stay
                        // even, or two sectors of one colour would meet where the angle wraps
                        // round at the left.
                        const int sector = int(std::floor((std::atan2(v, u) + kPi) / (2.0f * kPi) * 28.0f));
                        return (sector & 1) ? Hex(0xdf6a22) : Hex(0xf39a45);
                    })};
        case 6:
            return {Hex(0xd8fffb), centred([](float u, float v) {
                        const float row = std::floor(v / 8.0f);
                        // Odd rows move by half a period, like bricks. fmod keeps the sign of its
                        // argument, so without fabs the odd rows above the centre would shift the
                        // other way.
                        const float shift = std::fmod(std::fabs(row), 2.0f) * 4.5f;
                        // Position relative to the centre of the 9 x 8 tile: lx runs from -4.5 to
                        // 4.5 and ly from -4 to 4.
                        const float lx = Fract((u + shift) / 9.0f) * 9.0f - 4.5f, ly = Fract(v / 8.0f) * 8.0f - 4.0f;
                        return std::hypot(lx, ly) < 2.4f ? Hex(0xa6ebe3) : Hex(0x0f7b7a);
                    })};
        case 7:
            return {Hex(0xf6d0d6), centred([](float u, float v) {
                        // Adding a sine of u to v bends level stripes into waves about 15 pixels
                        // long (2 pi / 0.42).
                        const float w = v + 2.6f * std::sin(u * 0.42f);
                        const float s = Fract(w / 7.0f);
                        return s < 0.3f ? Hex(0xd06478) : Hex(0x6c1b2c);
                    })};
        case 8:
            return {Hex(0xc9d1dc), centred([](float u, float v) {
                        // Honeycomb: two offset lattices, the nearer centre wins.
                        const float s = 8.0f, rx = s, ry = s * 1.7320508f;
                        // Each lattice repeats every 8 by 13.86 pixels, and the second is offset
                        // by half of both. Together their points are the centres of a honeycomb;
                        // each pair holds the offset from the nearest point of its own lattice.
                        const float ax = Fract(u / rx) * rx - rx / 2, ay = Fract(v / ry) * ry - ry / 2;
                        const float bx = Fract((u - rx / 2) / rx) * rx - rx / 2,
                                    by = Fract((v - ry / 2) / ry) * ry - ry / 2;
                        const bool useA = ax * ax + ay * ay < bx * bx + by * by;
                        // The arguments are swapped because neighbouring centres lie 8 apart along
                        // u, so the hexagon's flat sides have to face left and right.
                        const float d = HexDistance(useA ? ay : by, useA ? ax : bx);
                        // A cell's side is at distance 4, so the joint begins at 3.25 and, with
                        // the neighbour's share, is 1.5 pixels wide.
                        return d > s * 0.5f - 0.75f ? Hex(0x7d8796) : d < 1.6f ? Hex(0x4a525d) : Hex(0x2d3238);
                    })};
        case 9: {
            // Built once and captured, so the star is not constructed again for each sample.
            const Sdf star = Star(0, 0, 5, 3.4f, 1.4f);
            return {Hex(0xfff4c8), centred([star](float u, float v) {
                        const float row = std::floor(v / 11.0f);
                        const float shift = std::fmod(std::fabs(row), 2.0f) * 5.5f;
                        const float lx = Fract((u + shift) / 11.0f) * 11.0f - 5.5f,
                                    ly = Fract(v / 11.0f) * 11.0f - 5.5f;
                        return star(lx, ly) < 0.0f ? Hex(0xf6efd2) : Hex(0x1e3b96);
                    })};
        }
        case 10:
            return {Hex(0xd8f2c8), centred([](float u, float v) {
                        const float p = 7.0f;
                        // Circles of radius 7 stand on each point of a 7-pixel grid. A sample
                        // needs just the four corners of its square, since circles centred further
                        // away no more than touch that square at its edge.
                        bool line = false;
                        for (int j = 0; j <= 1 && !line; ++j)
                            for (int i = 0; i <= 1 && !line; ++i) {
                                const float gx = (std::floor(u / p) + float(i)) * p,
                                            gy = (std::floor(v / p) + float(j)) * p;
                                line = std::fabs(std::hypot(u - gx, v - gy) - p) < 0.6f;
                            }
                        return line ? Hex(0x6cbc83) : Hex(0x164a2a);
                    })};
        default:
            return {Hex(0xcfa650), centred([](float u, float v) {
                        // Fish scales, each with rings like an opened fan.
                        const float w = 10.0f, h = 5.0f, r = 5.0f;
                        const float row = std::floor(v / h);
                        // The row below is tested first and returns at once, so its scales lie
                        // over those of the row above.
                        for (int k = 1; k >= 0; --k) {
                            const float ry = row + float(k);
                            const float shift = std::fmod(std::fabs(ry), 2.0f) * (w / 2);
                            // Rounds to the nearest scale centre in the row; odd rows are shifted
                            // by half a scale, 5 pixels.
                            const float gx = std::floor((u - shift) / w + 0.5f) * w + shift, gy = ry * h;
                            const float d = std::hypot(u - gx, v - gy);
                            if (d < r) return Fract(d / 1.8f) < 0.35f ? Hex(0xd2aa55) : Hex(0x16130f);
                        }
                        return Hex(0x16130f);
                    })};
    }
}

Image BackCell(int id) {
    Image cell(kCellW, kCellH);
    BodyShadow(cell);
    cell.Draw(CellMask(Body()), Hex(0xfbf7ee));
    const Back back = MakeBack(id);
    // Starts 4 pixels inside the body, so the pale body drawn before it stays visible as a rim.
    const Sdf inner = RoundRect(8, 8, 72, 104, 4);
    cell.DrawPattern(CellMask(inner), back.pattern, 4);
    // The accent runs just inside the pattern's edge; the dark hairline after it lies on the edge
    // and separates pattern from rim.
    cell.Draw(CellMask(Outline(Grow(inner, -1.6f), 0.55f)), back.accent);
    cell.Draw(CellMask(Outline(inner, 0.45f)), Hex(0x000000, 0.35f));
    BodyBorder(cell, Hex(0x8d8472), 1.0f);
    return cell;
}

// ---- marks ---------------------------------------------------------------------

// A gold star badge in the middle of a back.
Image SpecialBackMark() {
    Image cell(kCellW, kCellH);
    const float cx = 40.0f, cy = 56.0f;
    Badge(cell, cx, cy, 17.0f, Hex(0xffe98a), Hex(0xd48e16), Hex(0x7a4d06), 2.0f);
    cell.Draw(CellMask(Outline(Circle(cx, cy, 13.5f), 0.45f)), Hex(0xfff3c0, 0.8f));
    // Centred half a pixel low because a five-pointed star reaches its full radius upwards but
    // only about 0.81 of it downwards: 11 against 8.9 pixels.
    const Sdf star = Star(cx, cy + 0.5f, 5, 11.0f, 4.6f);
    DropShadow(cell, star, 0.8f, Hex(0x6a4004, 0.6f));
    cell.Draw(CellMask(star), LinearGradient(cx, cy - 11, Hex(0xffffff), cx, cy + 9, Hex(0xfff0b0)));
    return cell;
}

// A glowing ring over the whole cell; only its margin shows round the body.
Image Highlight() {
    Image cell(kCellW, kCellH);
    const Sdf body = Body();
    const Mask cellShape = CellMask(RoundRect(0, 0, float(kCellW), float(kCellH), 10.0f));
    cell.Draw(cellShape, [body](float x, float y) {
        // Inside the body the distance is clamped to 0, which gives full alpha there as well. The
        // highlight must therefore be composed before the card base, as Preview does. Outside, the
        // glow fades between 2.2 and 5.2 pixels; the side margins are just 4 wide, so it is cut
        // off there while still faintly visible.
        const float d = std::max(0.0f, body(x, y));
        const float alpha = 1.0f - SmoothStep(2.2f, 5.2f, d);
        return WithAlpha(Mix(Hex(0xfff27a), Hex(0xff9800), Clamp01((d - 1.0f) / 3.5f)), alpha);
    });
    return cell;
}

Image JokerFace() {
    Image cell(kCellW, kCellH);
    const Rgba ink = Hex(0x7a1fc2);
    Mask letters(kCellW, kCellH);
    const Face& face = gFaces.Get(DejaVu("DejaVuSans-Bold.ttf"), 13);
    const std::u32string word = U"JOKER";
    // Each letter is centred by itself on column 14, as their widths differ; the centres go from
    // row 14 to row 62 in steps of 12.
    for (size_t i = 0; i < word.size(); ++i)
        face.DrawCentred(letters, 14.0f, 14.0f + float(i) * 12.0f, std::u32string(1, word[i]));
    cell.Draw(letters.Union(letters.Rotated180()), ink);

    const float cx = 42.0f, cy = 56.0f;
    const Sdf star = Star(cx, cy + 1.0f, 5, 23.0f, 10.0f);
    DropShadow(cell, star, 1.2f, Hex(0x2a0a40, 0.5f));
    cell.Draw(CellMask(star), LinearGradient(cx, cy - 22, Hex(0xc45cf0), cx, cy + 20, Hex(0x5c1596)));
    cell.Draw(CellMask(Outline(Grow(star, -0.8f), 0.9f)), Hex(0xf2c230));
    // A smiling face in the star.
    cell.Draw(CellMask(Circle(cx - 4, cy - 1, 1.8f)), Hex(0xfff4d0));
    cell.Draw(CellMask(Circle(cx + 4, cy - 1, 1.8f)), Hex(0xfff4d0));
    // Angles grow clockwise on screen, so the arc from 0.35 to pi - 0.35 passes through straight
    // down and curves as a smile.
    cell.Draw(CellMask(Arc(cx, cy + 1, 6.0f, 0.9f, 0.35f, kPi - 0.35f)), Hex(0xfff4d0));
    // Sparkles.
    for (const Vec2& p : {Vec2{24, 30}, Vec2{62, 34}, Vec2{60, 84}, Vec2{26, 80}})
        cell.Draw(CellMask(Star(p.x, p.y, 4, 4.0f, 1.2f)), Hex(0xf2b81e));
    return cell;
}

// A small gift in a white badge in the upper right corner.
Image BonusMark() {
    Image cell(kCellW, kCellH);
    const float cx = 61.0f, cy = 21.0f;
    Badge(cell, cx, cy, 11.5f, Hex(0xffffff), Hex(0xe6f1ff), Hex(0x2f7d32), 1.2f);
    const Sdf box = RoundRect(cx - 6.5f, cy - 2.0f, cx + 6.5f, cy + 8.0f, 1.0f);
    // The lid is a pixel wider than the box on each side and overlaps its top by one, so it is
    // drawn second. The ribbon comes after both to run across them.
    const Sdf lid = RoundRect(cx - 7.5f, cy - 5.5f, cx + 7.5f, cy - 1.0f, 1.0f);
    cell.Draw(CellMask(box), Hex(0xd7262e));
    cell.Draw(CellMask(lid), Hex(0xb21a22));
    cell.Draw(CellMask(RoundRect(cx - 1.3f, cy - 5.5f, cx + 1.3f, cy + 8.0f, 0.3f)), Hex(0xffc928));
    cell.Draw(CellMask(Outline(Ellipse(cx - 3.2f, cy - 8.0f, 3.0f, 2.0f), 0.9f)), Hex(0xffc928));
    cell.Draw(CellMask(Outline(Ellipse(cx + 3.2f, cy - 8.0f, 3.0f, 2.0f), 0.9f)), Hex(0xffc928));
    return cell;
}

// ---- pile art ------------------------------------------------------------------

Image PileSlot() {
    Image cell(kCellW, kCellH);
    cell.Draw(CellMask(Body()), Hex(0x000000, 0.18f));
    // A dashed outline, dashes by the angle around the centre so the corners are even.
    const Sdf edge = Outline(Grow(Body(), -1.5f), 1.0f);
    cell.Draw(CellMask(edge), [](float x, float y) {
        // Scaling x by 1.4 roughly evens out the body's half sizes of 36 and 52, which puts the
        // corners near 45 degrees and keeps the dashes on short and long sides alike.
        const float along = std::atan2(y - 56.0f, (x - 40.0f) * 1.4f);
        // 28 whole dashes to the turn make the pattern close without a cut dash at the left, where
        // the angle jumps; 60% of each is bright.
        return Fract(along / (2.0f * kPi) * 28.0f) < 0.6f ? Hex(0xffffff, 0.6f) : Hex(0xffffff, 0.12f);
    });
    return cell;
}

Image PileStock() {
    Image cell(kCellW, kCellH);
    cell.Draw(CellMask(Body()), Hex(0x000000, 0.28f));
    cell.Draw(CellMask(Outline(Grow(Body(), -1.0f), 0.8f)), Hex(0xffffff, 0.45f));
    // A round arrow: the deck comes round again.
    const float cx = 40, cy = 56, r = 15;
    // The arc runs from -63 to 225 degrees, leaving a gap of 72 degrees near the top for the arrow
    // head.
    const Mask ring = CellMask(Arc(cx, cy, r, 2.6f, -kPi * 0.35f, kPi * 1.25f));
    // The head at the arc's start, pointing on round the circle.
    const float a = -kPi * 0.35f;
    const float px = cx + std::cos(a) * r, py = cy + std::sin(a) * r;
    // (dx, dy) is the tangent towards smaller angles, out of the arc's start into the gap; (nx,
    // ny) points outwards from the centre. The head's tip is 8 pixels ahead, and its base, 14
    // wide, sits one pixel back so that it overlaps the ring.
    const float dx = std::sin(a), dy = -std::cos(a), nx = std::cos(a), ny = std::sin(a);
    const Mask head = CellMask(Polygon({{px + dx * 8, py + dy * 8}, {px + nx * 7 - dx, py + ny * 7 - dy},
                                        {px - nx * 7 - dx, py - ny * 7 - dy}}));
    // United first, because drawing two half-transparent shapes in turn would show a brighter
    // patch where they overlap.
    cell.Draw(ring.Union(head), Hex(0xffffff, 0.55f));
    return cell;
}

// ---- sheets -----------------------------------------------------------------------

void PutCell(Image& sheet, int frame, const Image& cell) {
    // Column is the remainder and row the quotient: frame 65 goes to column 0 of row 5, at (0,
    // 560). Cell reverses this and has to change with it.
    sheet.Compose(cell, (frame % kColumns) * kCellW, (frame / kColumns) * kCellH);
}

Image Sheet(bool classic) {
    Image sheet(kColumns * kCellW, kRows * kCellH);
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 13; ++rank)
            PutCell(sheet, suit * 13 + rank, classic ? ClassicValue(suit, rank) : LargeValue(suit, rank));
    for (int back = 0; back < kBackCount; ++back) PutCell(sheet, kFirstBack + back, BackCell(back));
    // Must stay equal to frame 52, so both come from the same call.
    PutCell(sheet, kBackReference, BackCell(0));
    PutCell(sheet, kFaceBase, classic ? ClassicFaceBase() : LargeFaceBase());
    // The border widths repeat those of the two plain face bases, so special cards match the
    // others in their sheet.
    PutCell(sheet, kSpecialBase, SpecialFaceBase(classic ? 1.1f : 2.0f));
    PutCell(sheet, kSpecialBackMark, SpecialBackMark());
    PutCell(sheet, kHighlight, Highlight());
    PutCell(sheet, kJokerFace, JokerFace());
    PutCell(sheet, kBonusMark, BonusMark());
    return sheet;
}

Image Cell(const Image& sheet, int frame) {
    return sheet.Crop((frame % kColumns) * kCellW, (frame / kColumns) * kCellH, kCellW, kCellH);
}

// Cards layered as the table draws them, on a plain felt.
Image Preview(const Image& classic, const Image& large) {
    // Cards are placed 88 by 124 apart, which leaves gaps of 8 and 12 between cells, with a border
    // of 8 at the left and top.
    Image out(8 * 88 + 16, 2 * 124 + 16);
    out.Fill(RadialGradient(float(out.Width()) / 2, float(out.Height()) / 2, float(out.Width()) * 0.6f,
                            Hex(0x2f8a4c), Hex(0x175c31)));
    struct Card {
        // Both are sheet frames; a value of -1 means no overlay, as for cards lying face down.
        int base, value;
        bool highlight, bonus, specialBack;
    };
    // Value frames are suit * 13 + rank, so 13 + 11 is the king of clubs and 26 + 10 the queen of
    // hearts.
    const Card row[8] = {{kFaceBase, 12, false, false, false},        {kFaceBase, 13 + 11, true, false, false},
                         {kSpecialBase, 26 + 10, false, false, false}, {kFaceBase, 39 + 8, false, true, false},
                         {kFaceBase, kJokerFace, false, false, false}, {kFirstBack + 3, -1, false, false, true},
                         {kFirstBack + 0, -1, false, false, false},    {kSpecialBase, 13 + 0, true, true, false}};
    for (int r = 0; r < 2; ++r) {
        const Image& sheet = r == 0 ? classic : large;
        for (int i = 0; i < 8; ++i) {
            const Card& c = row[i];
            const int x = 8 + i * 88, y = 8 + r * 124;
            // The order matters: the highlight lies under the base, the value over it, and the
            // marks on top.
            if (c.highlight) out.Compose(Cell(sheet, kHighlight), x, y);
            out.Compose(Cell(sheet, c.base), x, y);
            if (c.value >= 0) out.Compose(Cell(sheet, c.value), x, y);
            if (c.bonus) out.Compose(Cell(sheet, kBonusMark), x, y);
            if (c.specialBack) out.Compose(Cell(sheet, kSpecialBackMark), x, y);
        }
    }
    return out;
}

int Usage() {
    std::fprintf(stderr, "usage: make_cards <Resources folder> [--preview <out.png> [--zoom N]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string preview;
    int zoom = 1;
    // Options come in pairs after the folder, so one without its value ends in the usage text.
    // With no arguments the loop does not run and the check after it catches that.
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--preview") == 0) preview = argv[i + 1];
        else if (std::strcmp(argv[i], "--zoom") == 0) zoom = std::max(1, std::atoi(argv[i + 1]));
        else return Usage();
    }
    if (argc < 2) return Usage();
    const std::string dir = std::string(argv[1]) + "/data/share/image/cards";
    // Made before the drawing, so a bad path stops the tool before the slow part.
    MakeFolders(dir);

    const Image classic = Sheet(true);
    const Image large = Sheet(false);
    SaveOrDie(classic, dir + "/faces_0.png");
    SaveOrDie(large, dir + "/faces_1.png");
    SaveOrDie(PileSlot(), dir + "/pile_slot.png");
    SaveOrDie(PileStock(), dir + "/pile_stock.png");
    if (!preview.empty()) SaveOrDie(Preview(classic, large).Zoomed(zoom), preview);
    return 0;
}
