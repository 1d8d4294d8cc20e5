// A bitmap font (BMFont XML) drawn glyph by glyph through one quad, with
// letter and line spacing and nine alignments. Fonts of the font list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/text.h"
#include "quad.h"

namespace KSM {

struct KS_FONT_GLYPH {
  int32_t id = 0;
  float left = 0, top = 0, right = 0, bottom = 0;  // texture coordinates
  int32_t width = 0, height = 0;
  int32_t xoffset = 0, yoffset = 0, xadvance = 0;
};

class KCFont {
 public:
  // Buffers of max(capacity, 600) characters; then LoadXml.
  KCFont(pugi::xml_node fontNode, KS_TEXTURE* tex, int32_t capacity);
  KCFont(const KCFont&) = delete;
  KCFont& operator=(const KCFont&) = delete;
  ~KCFont();

  // The BMFont "font" element: common, pages (read, unused), chars. No
  // kernings. 1, or -1 when no glyph was read.
  int LoadXml(pugi::xml_node fontNode, KS_TEXTURE* tex);

  void DrawText(int32_t x, int32_t y, const std::wstring& text);
  void DrawText(int32_t x, int32_t y, const wchar_t* text);
  // Formats with the engine's formatter (bounded by the buffer) and draws
  // at the truncated position unless the result is 0.
  template <typename... Args>
  void DrawFormat(float x, float y, const wchar_t* format, const Args&... args) {
    if (wideBuffer.empty()) return;
    wideBuffer[0] = 0;
    int n = FormatW(wideBuffer.data(), wideBuffer.size(), format, args...);
    if (n != 0) DrawText(TruncToInt32(x), TruncToInt32(y), wideBuffer.data());
  }
  // Draws one glyph (the question mark stands in for a missing one); its
  // advance, 0 when there is none.
  int32_t DrawChar(wchar_t c, int32_t x, int32_t y);

  int32_t MeasureLine(const std::wstring& text) const;
  int32_t MeasureLine(const wchar_t* text) const;
  int32_t GetCharAdvance(wchar_t c) const;
  // Offsets of the current alignment: x for the line starting at `text`,
  // y for the whole text.
  int32_t GetAlignOffsetX(const wchar_t* text) const;
  int32_t GetAlignOffsetY(const wchar_t* text) const;
  int32_t GetAlignOffsetX(const std::wstring& text) const { return GetAlignOffsetX(text.c_str()); }
  int32_t GetAlignOffsetY(const std::wstring& text) const { return GetAlignOffsetY(text.c_str()); }
  // The glyph of c, else of '?', else null.
  const KS_FONT_GLYPH* FindGlyph(wchar_t c) const;

  void SetColor(uint32_t color);
  KS_TEXTURE* GetTexture() const { return glyphQuad.GetTexture(); }
  // A new texture for the glyph quad (the glyph layout stays).
  void SetTexture(KS_TEXTURE* tex);

  void SetAlignment(int32_t code) { alignment = code; }
  int32_t GetAlignment() const { return alignment; }
  void SetLetterSpacing(int32_t px) { letterSpacing = px; }
  int32_t GetLetterSpacing() const { return letterSpacing; }
  void SetLineSpacing(int32_t px) { lineSpacing = px; }
  int32_t GetLineSpacing() const { return lineSpacing; }
  void SetLineHeight(int32_t px) { lineHeight = px; }
  int32_t GetLineHeight() const { return lineHeight; }
  int32_t GetTextMargin() const { return textMargin; }
  int32_t GetGlyphCount() const { return glyphCount; }
  size_t GetCapacity() const { return wideBuffer.size(); }
  // The quad that draws the glyphs; its transform's parent places the text.
  KS_QUAD& GetGlyphQuad() { return glyphQuad; }
  KS_TRANSFORM* GetTransform() const { return glyphQuad.GetTransform(); }

 private:
  KS_QUAD glyphQuad;
  int32_t glyphCount = 0;
  int32_t letterSpacing = 0;
  int32_t lineSpacing = 0;
  int32_t lineHeight = 0;
  int32_t textMargin = 0;
  std::map<uint32_t, KS_FONT_GLYPH> glyphs;
  std::vector<char> narrowBuffer;
  std::vector<wchar_t> wideBuffer;
  float textureWidth = 0, textureHeight = 0;
  int32_t alignment = 0;
};

}  // namespace KSM
