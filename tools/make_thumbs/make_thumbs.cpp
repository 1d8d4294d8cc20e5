// Draws the choice boxes of the options screen from the card sheets: for each
// face set a fanned pair of its cards, for each of the twelve backs that
// back, as five-frame check-box strips (normal, hover, pressed, chosen,
// disabled).
//   make_thumbs <Resources folder>
// reads data/share/image/cards/faces_<n>.png and writes
// data/share/image/gui/choice_faces_<n>.png, choice_back_<nn>.png and the
// help's page_dots.png. The same run
// gives the same bytes.
#include <cstdio>
#include <string>

#include "image.h"
#include "shapes.h"
#include "tool.h"

namespace {

constexpr int kFrames = 5;
constexpr int kCellW = 80, kCellH = 112;  // one card of the sheet
constexpr int kColumns = 13;
constexpr int kBacks = 12;
constexpr int kFaceSets = 2;
// A face set shows two cards, a back one smaller card.
struct Box {
    int w, h;
    float scale;
};
constexpr Box kFaceBox{112, 112, 0.7f};
constexpr Box kBackBox{72, 96, 0.72f};

constexpr int kFaceBase = 65;

art::Image Cell(const art::Image& sheet, int cell) {
    return sheet.Crop((cell % kColumns) * kCellW, (cell / kColumns) * kCellH, kCellW, kCellH);
}

// A value as the table shows it: its overlay on the face base.
art::Image Face(const art::Image& sheet, int value) {
    art::Image card = Cell(sheet, kFaceBase);
    card.Compose(Cell(sheet, value), 0, 0);
    return card;
}

// The tile behind the cards: its ring tells the state.
art::Image Tile(const Box& size, int frame) {
    const int kBoxW = size.w, kBoxH = size.h;
    art::Image tile(kBoxW, kBoxH);
    const art::Mask body = art::RasterizeFine(art::RoundRect(3, 3, kBoxW - 3, kBoxH - 3, 12), kBoxW, kBoxH);
    const art::Mask ring = art::RasterizeFine(art::Outline(art::RoundRect(4, 4, kBoxW - 4, kBoxH - 4, 11), 2.0f),
                                              kBoxW, kBoxH);
    const art::Rgba fills[kFrames] = {art::Hex(0x1f4a33, 0.85f), art::Hex(0x2c6648, 0.9f), art::Hex(0x153624, 0.9f),
                                      art::Hex(0x2c6648, 0.95f), art::Hex(0x404040, 0.7f)};
    const art::Rgba rings[kFrames] = {art::Hex(0x7fa88f), art::Hex(0xd8f0e0), art::Hex(0x5d7f6b),
                                      art::Hex(0xffd25a), art::Hex(0x7a7a7a)};
    tile.Draw(body, fills[frame]);
    tile.Draw(frame == 3 ? ring.Dilated(1.5f) : ring, rings[frame]);
    return tile;
}

void Finish(art::Image& box, int frame) {
    const int kBoxW = box.Width(), kBoxH = box.Height();
    if (frame == 3) {
        // A tick in a gold disc at the lower right corner.
        box.Draw(art::RasterizeFine(art::Circle(kBoxW - 18, kBoxH - 18, 12), kBoxW, kBoxH), art::Hex(0xffd25a));
        const art::Sdf tick = art::Union(art::Segment(kBoxW - 27, kBoxH - 20, kBoxW - 22, kBoxH - 14, 2.2f),
                                         art::Segment(kBoxW - 22, kBoxH - 14, kBoxW - 12, kBoxH - 27, 2.2f));
        box.Draw(art::RasterizeFine(tick, kBoxW, kBoxH), art::Hex(0x1f3a28));
    }
}

art::Image Strip(const Box& size, const art::Image& first, const art::Image* second) {
    const int kBoxW = size.w, kBoxH = size.h;
    art::Image strip(kBoxW * kFrames, kBoxH);
    for (int frame = 0; frame < kFrames; ++frame) {
        art::Image box = Tile(size, frame);
        const float opacity = frame == 4 ? 0.45f : 1.0f;
        const float dy = frame == 2 ? 2.0f : 0.0f;
        if (!second) {
            box.ComposeTransformed(first, kBoxW * 0.5f, kBoxH * 0.5f + dy, 0.0f, size.scale, opacity);
        } else {
            box.ComposeTransformed(first, kBoxW * 0.5f - 12, kBoxH * 0.5f + 2 + dy, -0.18f, size.scale,
                                   opacity);
            box.ComposeTransformed(*second, kBoxW * 0.5f + 12, kBoxH * 0.5f + dy, 0.18f, size.scale, opacity);
        }
        Finish(box, frame);
        strip.Compose(box, frame * kBoxW, 0);
    }
    return strip;
}

// The help's page dots: the current page (gold) and another (pale ring).
art::Image PageDots() {
    constexpr int kDot = 24;
    art::Image dots(kDot * 2, kDot);
    dots.Draw(art::RasterizeFine(art::Circle(kDot * 0.5f, kDot * 0.5f, 7.5f), kDot * 2, kDot), art::Hex(0xffd25a));
    dots.Draw(art::RasterizeFine(art::Outline(art::Circle(kDot * 1.5f, kDot * 0.5f, 6.5f), 1.5f), kDot * 2, kDot),
              art::Hex(0xe8f0ea, 0.85f));
    return dots;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = art::ResourcesFolder(argc, argv, "make_thumbs");
    const std::string cards = root + "/data/share/image/cards/";
    const std::string out = root + "/data/share/image/gui/";
    art::MakeFolders(out);
    for (int set = 0; set < kFaceSets; ++set) {
        const art::Image sheet = art::Image::LoadPng(cards + "faces_" + std::to_string(set) + ".png");
        // The ace of hearts under the king of spades: both colours at a glance.
        const art::Image ace = Face(sheet, 2 * 13 + 12), king = Face(sheet, 0 * 13 + 11);
        art::SaveOrDie(Strip(kFaceBox, ace, &king), out + "choice_faces_" + std::to_string(set) + ".png");
        if (set == 0) {
            for (int back = 0; back < kBacks; ++back) {
                char name[32];
                std::snprintf(name, sizeof name, "choice_back_%02d.png", back);
                art::SaveOrDie(Strip(kBackBox, Cell(sheet, 52 + back), nullptr), out + name);
            }
        }
    }
    art::SaveOrDie(PageDots(), out + "page_dots.png");
    return 0;
}
