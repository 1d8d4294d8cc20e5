/*
 * Opens font faces through FreeType, renders characters to coverage bitmaps and places them along
 * a whole-pixel pen in a mask. Measure, Draw and InkSpan walk a text in the same order (kerning
 * against the previous character, the glyph, then its advance), so a change to one belongs in all
 * three. DrawCentred takes its column from InkSpan and its baseline from CapHeight, then goes
 * through Draw, and through Squeezed when the text is to be narrowed. A face has one glyph slot
 * that each load overwrites, which is why Render copies the bitmap out.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace art {

namespace {

// Starts FreeType on first use and shares the one instance between faces. It is not shut down
// here, so a Face held by a global can still be released while the program exits.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            std::fprintf(stderr, "FreeType does not start\n");
            std::exit(1);
        }
        return made;
    }();
    return library;
}

// FreeType's 26.6 values hold 64 units a pixel; adding 32 before the shift rounds to the nearest.
// 95 gives 127 >> 6 = 1, while 96 (one and a half pixels) gives 2.
int Pixels(FT_Pos v26_6) { return int((v26_6 + 32) >> 6); }

}  // namespace

std::string DejaVu(const std::string& fileName) { return "/usr/share/fonts/truetype/dejavu/" + fileName; }

struct Face::Impl {
    FT_Face face = nullptr;
    int pixelSize = 0;
};

Face::Face(const std::string& path, int pixelSize) : impl_(std::make_unique<Impl>()) {
    if (FT_New_Face(Library(), path.c_str(), 0, &impl_->face) != 0) {
        std::fprintf(stderr, "cannot open the font %s (install fonts-dejavu-core)\n", path.c_str());
        std::exit(1);
    }
    impl_->pixelSize = pixelSize;
    // A width of 0 means the same as the height. The size is that of the em square, so capitals
    // come out smaller than pixelSize; CapHeight gives their real height.
    FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(pixelSize));
}

Face::~Face() {
    if (impl_->face) FT_Done_Face(impl_->face);
}

// Index 0 is the font's "missing glyph" box.
bool Face::Has(char32_t c) const { return FT_Get_Char_Index(impl_->face, FT_ULong(c)) != 0; }

// A character that fails to load gives an empty glyph with no advance, so a text carries on as if
// it were not there.
Glyph Face::Render(char32_t c) const {
    Glyph g;
    if (FT_Load_Char(impl_->face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
    const FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = Pixels(slot->advance.x);
    g.coverage.resize(size_t(g.width) * size_t(g.rows));
    // Source rows are pitch bytes apart and may be padded, while coverage is packed at exactly
    // width bytes a row.
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[size_t(y) * size_t(g.width) + size_t(x)] = bm.buffer[y * bm.pitch + x];
    return g;
}

bool Face::HasKerning() const { return FT_HAS_KERNING(impl_->face); }

// A character the font lacks takes no part in kerning, and neither does a failed lookup: both give
// 0.
int Face::Kerning(char32_t left, char32_t right) const {
    if (!HasKerning()) return 0;
    FT_Vector k{};
    const FT_UInt a = FT_Get_Char_Index(impl_->face, FT_ULong(left));
    const FT_UInt b = FT_Get_Char_Index(impl_->face, FT_ULong(right));
    if (a == 0 || b == 0 || FT_Get_Kerning(impl_->face, a, b, FT_KERNING_DEFAULT, &k) != 0) return 0;
    return Pixels(k.x);
}

int Face::Ascender() const { return Pixels(impl_->face->size->metrics.ascender); }
// FreeType counts the descender as negative below the baseline, hence the sign change.
int Face::Descender() const { return -Pixels(impl_->face->size->metrics.descender); }
int Face::LineHeight() const { return Pixels(impl_->face->size->metrics.height); }

// H stands on the baseline, so the top of its bitmap is the capital height. The glyph is rendered
// anew at each call.
int Face::CapHeight() const {
    const Glyph h = Render(U'H');
    return h.top;
}

int Face::Measure(const std::u32string& text) const {
    int pen = 0;
    char32_t previous = 0;
    for (char32_t c : text) {
        if (previous) pen += Kerning(previous, c);
        // Needs just the advance, so nothing is rendered. The light target must match Render's, as
        // hinting can change advances.
        if (FT_Load_Char(impl_->face, FT_ULong(c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0)
            pen += Pixels(impl_->face->glyph->advance.x);
        previous = c;
    }
    return pen;
}

void Face::Draw(Mask& mask, int x, int baseline, const std::u32string& text) const {
    int pen = x;
    char32_t previous = 0;
    for (char32_t c : text) {
        if (previous) pen += Kerning(previous, c);
        const Glyph g = Render(c);
        // Mask rows grow downwards but top counts up from the baseline: with baseline 50 and top
        // 20, row 0 lands on y 30.
        for (int j = 0; j < g.rows; ++j)
            for (int i = 0; i < g.width; ++i)
                mask.Max(pen + g.left + i, baseline - g.top + j,
                         float(g.coverage[size_t(j) * size_t(g.width) + size_t(i)]) / 255.0f);
        pen += g.advance;
        previous = c;
    }
}

namespace {

// Columns relative to the starting pen; right is one past the last inked column.
struct Ink {
    int left = 0, right = 0;
};

Ink InkSpan(const Face& face, const std::u32string& text) {
    // The limits start crossed over, so the first glyph with ink replaces both. Spaces have no
    // bitmap and just move the pen.
    int left = 1 << 20, right = -(1 << 20), pen = 0;
    char32_t previous = 0;
    for (char32_t c : text) {
        if (previous) pen += face.Kerning(previous, c);
        const Glyph g = face.Render(c);
        if (g.width > 0) {
            left = std::min(left, pen + g.left);
            right = std::max(right, pen + g.left + g.width);
        }
        pen += g.advance;
        previous = c;
    }
    // Still crossed over means no ink at all; the advance width then stands in for the span.
    if (right < left) return {0, face.Measure(text)};
    return {left, right};
}

// Narrows a mask about the column cx, averaging the covered source span.
Mask Squeezed(const Mask& source, float cx, float squeeze) {
    Mask out(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            // Maps each output pixel back to the source span it covers. With cx 40 and squeeze
            // 0.5, pixel 50 covers source columns 60 to 62; their weighted sum times 0.5 is the
            // average, since the span is 1 / squeeze wide. Squeeze must be above 0.
            const float s0 = cx + (float(x) - cx) / squeeze, s1 = cx + (float(x + 1) - cx) / squeeze;
            float sum = 0.0f;
            for (int sx = int(std::floor(s0)); sx < int(std::ceil(s1)); ++sx) {
                const float overlap = std::min(s1, float(sx + 1)) - std::max(s0, float(sx));
                if (overlap > 0.0f) sum += source.At(sx, y) * overlap;
            }
            out.Ref(x, y) = Clamp01(sum * squeeze);
        }
    return out;
}

}  // namespace

int Face::InkWidth(const std::u32string& text) const {
    const Ink ink = InkSpan(*this, text);
    return ink.right - ink.left;
}

void Face::DrawCentred(Mask& mask, float cx, float cy, const std::u32string& text, float squeeze) const {
    const Ink ink = InkSpan(*this, text);
    // Puts the middle of the ink on cx: ink from 2 to 12 with cx 40 starts the pen at 33, so the
    // ink covers 35 to 45.
    const int x = int(std::lround(cx - float(ink.left + ink.right) * 0.5f));
    const int baseline = int(std::lround(cy + float(CapHeight()) * 0.5f));
    if (squeeze >= 1.0f) {
        Draw(mask, x, baseline, text);
        return;
    }
    // The text is squeezed in a mask of its own, so what the target already holds keeps its shape.
    Mask wide(mask.Width(), mask.Height());
    Draw(wide, x, baseline, text);
    const Mask narrow = Squeezed(wide, cx, squeeze);
    for (int y = 0; y < mask.Height(); ++y)
        for (int i = 0; i < mask.Width(); ++i) mask.Max(i, y, narrow.At(i, y));
}

std::u32string U32(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The leading byte tells how many bytes follow, and its remaining low bits start the code.
        // For C3 A9, C3 >> 5 is 6, so one byte follows: 3 << 6 | 0x29 = 0xE9. The loop below also
        // stops at the end of the string.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        char32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
        ++i;
        for (; extra > 0 && i < utf8.size(); --extra, ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3f);
        out.push_back(code);
    }
    return out;
}

// Picks the shortest form by range and spreads the code over it six bits at a time from the low
// end: 0x20AC becomes E2 82 AC.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
    return out;
}

}  // namespace art
