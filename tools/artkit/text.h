// artkit: text from TrueType faces through FreeType.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image.h"

namespace art {

// The DejaVu faces the tools use.
std::string DejaVu(const std::string& fileName);  // e.g. "DejaVuSans-Bold.ttf"

struct Glyph {
    int width = 0, rows = 0;  // bitmap size
    int left = 0, top = 0;    // bitmap origin from the pen: right, and up from the baseline
    int advance = 0;          // pixels
    std::vector<unsigned char> coverage;
};

class Face {
public:
    // Stops the program with a message when the file cannot be opened.
    Face(const std::string& path, int pixelSize);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool Has(char32_t c) const;
    Glyph Render(char32_t c) const;
    int Kerning(char32_t left, char32_t right) const;  // pixels, 0 without a kerning table
    bool HasKerning() const;
    int Ascender() const;  // pixels above the baseline
    int Descender() const; // pixels below the baseline (positive)
    int LineHeight() const;
    // Height of the capital letters and the advance width of a text.
    int CapHeight() const;
    int Measure(const std::u32string& text) const;

    // Draws the text into the mask with its baseline at y, starting at x.
    void Draw(Mask& mask, int x, int baseline, const std::u32string& text) const;
    // Draws the text centred on cx, with the capital letters centred on cy;
    // squeeze below 1 narrows it about its centre.
    void DrawCentred(Mask& mask, float cx, float cy, const std::u32string& text, float squeeze = 1.0f) const;
    // Width of the ink (what is drawn), not of the advances.
    int InkWidth(const std::u32string& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::u32string U32(const std::string& utf8);
std::string Utf8(char32_t c);

}  // namespace art
