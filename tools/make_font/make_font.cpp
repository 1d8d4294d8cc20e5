// make_font: renders the game's bitmap fonts from DejaVu Sans with FreeType.
//
//   make_font <Resources folder>
//
// Writes, in data/share/font, one BMFont XML description and one PNG page per
// font, and the font list fonts.xml. Glyphs are white (the game tints them
// when it draws) with a dark outline and a soft shadow, so they read on any
// background. Every font covers ASCII, Latin-1, Cyrillic (U+0400-U+045F) and
// the typographic marks the texts use (dashes, quotes, ellipsis, numero sign).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "image.h"
#include "text.h"
#include "tool.h"

using namespace art;

namespace {

struct FontSpec {
    const char* name;
    const char* file;     // DejaVu face
    int pixelSize;
    float outline;        // radius of the dark outline, pixels
    float shadowSigma;    // blur of the drop shadow
    int shadowDrop;       // how far the shadow falls, pixels
    float shadowAlpha;
};

const FontSpec kFonts[] = {
    {"font_big", "DejaVuSans-Bold.ttf", 44, 2.6f, 1.6f, 2, 0.55f},
    {"font_med", "DejaVuSans-Bold.ttf", 28, 1.9f, 1.2f, 2, 0.5f},
    {"font_small", "DejaVuSans.ttf", 20, 1.6f, 1.0f, 1, 0.5f},
    {"font_hud", "DejaVuSans-Bold.ttf", 32, 2.2f, 1.3f, 2, 0.55f},
};

const char* const kFolder = "data/share/font";

std::vector<char32_t> CharacterSet() {
    std::vector<char32_t> set;
    for (char32_t c = 0x20; c <= 0x7e; ++c) set.push_back(c);
    for (char32_t c = 0xa0; c <= 0xff; ++c) set.push_back(c);
    for (char32_t c = 0x400; c <= 0x45f; ++c) set.push_back(c);
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201a, 0x201c, 0x201d, 0x201e, 0x2022, 0x2026, 0x20ac,
                       0x2116, 0x2122, 0x2190, 0x2192, 0x2605, 0x2606})
        set.push_back(c);
    return set;
}

struct BakedGlyph {
    char32_t id = 0;
    Image image;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;  // place on the page
};

// The glyph, white over its outline and shadow, padded so nothing is cut.
BakedGlyph Bake(const Face& face, const FontSpec& spec, char32_t c) {
    const Glyph g = face.Render(c);
    BakedGlyph out;
    out.id = c;
    out.xadvance = std::max(0, g.advance);
    if (g.width == 0 || g.rows == 0) return out;  // a space: no quad to draw

    const int pad = int(std::ceil(spec.outline + spec.shadowSigma * 2.5f)) + spec.shadowDrop;
    const int w = g.width + 2 * pad, h = g.rows + 2 * pad;
    Mask ink(w, h);
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            ink.Ref(x + pad, y + pad) = float(g.coverage[size_t(y) * size_t(g.width) + size_t(x)]) / 255.0f;
    // Thin strokes dilate to a faint edge; the outline is firmed up so even
    // the small font keeps a dark rim.
    Mask outline = ink.Dilated(spec.outline);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) outline.Ref(x, y) = Clamp01(outline.At(x, y) * 1.5f);
    const Mask shadow = outline.Blurred(spec.shadowSigma).Shifted(0, spec.shadowDrop);

    out.image = Image(w, h);
    out.image.Draw(shadow, Hex(0x000000, spec.shadowAlpha));
    out.image.Draw(outline, Hex(0x0b0b10, 0.95f));
    out.image.Draw(ink, Hex(0xffffff));
    out.xoffset = g.left - pad;
    out.yoffset = face.Ascender() - g.top - pad;
    return out;
}

// Shelf packing, tallest first, into the narrowest square-ish page that holds all.
void Pack(std::vector<BakedGlyph>& glyphs, int& pageW, int& pageH) {
    std::vector<BakedGlyph*> order;
    for (BakedGlyph& g : glyphs)
        if (g.image.Width() > 0) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const BakedGlyph* a, const BakedGlyph* b) {
        return a->image.Height() > b->image.Height();
    });
    for (pageW = 128;; pageW *= 2) {
        int x = 1, y = 1, shelf = 0;
        for (BakedGlyph* g : order) {
            if (x + g->image.Width() + 1 > pageW) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            g->x = x;
            g->y = y;
            x += g->image.Width() + 1;
            shelf = std::max(shelf, g->image.Height());
        }
        const int used = y + shelf + 1;
        for (pageH = 64; pageH < used; pageH *= 2) {
        }
        if (pageH <= pageW) return;
    }
}

std::string Attribute(const char* name, long value) {
    return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

void MakeFont(const FontSpec& spec, const std::string& dir) {
    const Face face(DejaVu(spec.file), spec.pixelSize);
    std::vector<BakedGlyph> glyphs;
    for (char32_t c : CharacterSet()) {
        if (!face.Has(c)) {
            std::fprintf(stderr, "make_font: %s has no glyph U+%04X\n", spec.file, unsigned(c));
            std::exit(1);
        }
        glyphs.push_back(Bake(face, spec, c));
    }
    int pageW = 0, pageH = 0;
    Pack(glyphs, pageW, pageH);
    Image page(pageW, pageH);
    for (const BakedGlyph& g : glyphs)
        if (g.image.Width() > 0) page.Compose(g.image, g.x, g.y);
    const std::string pageName = std::string(spec.name) + ".png";
    SaveOrDie(page, dir + "/" + pageName);

    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font>\n";
    xml << "  <info face=\"" << (std::string(spec.file).find("Bold") != std::string::npos ? "DejaVu Sans Bold" : "DejaVu Sans")
        << "\"" << Attribute("size", spec.pixelSize) << " bold=\"" << (std::string(spec.file).find("Bold") != std::string::npos ? 1 : 0)
        << "\" italic=\"0\" charset=\"\" unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\""
        << " padding=\"0,0,0,0\" spacing=\"1,1\"" << Attribute("outline", long(std::lround(spec.outline))) << "/>\n";
    xml << "  <common" << Attribute("lineHeight", face.LineHeight()) << Attribute("base", face.Ascender())
        << Attribute("scaleW", pageW) << Attribute("scaleH", pageH)
        << " pages=\"1\" packed=\"0\" alphaChnl=\"0\" redChnl=\"0\" greenChnl=\"0\" blueChnl=\"0\"/>\n";
    xml << "  <pages>\n    <page id=\"0\" file=\"" << pageName << "\"/>\n  </pages>\n";
    xml << "  <chars" << Attribute("count", long(glyphs.size())) << ">\n";
    for (const BakedGlyph& g : glyphs) {
        xml << "    <char" << Attribute("id", long(g.id)) << Attribute("x", g.x) << Attribute("y", g.y)
            << Attribute("width", g.image.Width()) << Attribute("height", g.image.Height())
            << Attribute("xoffset", g.xoffset) << Attribute("yoffset", g.yoffset) << Attribute("xadvance", g.xadvance)
            << " page=\"0\" chnl=\"15\"/>\n";
    }
    xml << "  </chars>\n";

    // No kerning pairs: the engine shifts the second glyph of a pair without
    // moving the pen, so the glyph after it keeps its unkerned place and a
    // pair like "Ta" leaves a visible gap before the next letter.
    xml << "</font>\n";
    WriteTextOrDie(dir + "/" + spec.name + ".xml", xml.str());
    std::printf("make_font: %s %dpx, %zu glyphs, page %dx%d\n", spec.name, spec.pixelSize,
                glyphs.size(), pageW, pageH);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = ResourcesFolder(argc, argv, "make_font") + "/" + kFolder;
    MakeFolders(dir);
    std::ostringstream list;
    list << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<fonts>\n";
    for (const FontSpec& spec : kFonts) {
        MakeFont(spec, dir);
        list << "  <font name=\"" << spec.name << "\" texture=\"" << kFolder << " " << spec.name << ".png\" xml=\""
             << kFolder << " " << spec.name << ".xml\"/>\n";
    }
    list << "</fonts>\n";
    WriteTextOrDie(dir + "/fonts.xml", list.str());
    return 0;
}
