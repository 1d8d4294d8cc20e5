// A bitmap font (BMFont XML) that builds a whole text into one vertex array
// and draws it with one call; applies kerning pairs. Labels and font
// particles embed one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/text.h"
#include "engine/base/types.h"
#include "render.h"

namespace KSM {

class KCBitmapFont;

struct KS_GLYPH {
  KCBitmapFont* font = nullptr;
  int32_t width = 10, height = 10;
  int32_t xoffset = 0, yoffset = 0, xadvance = 0;
  float left = 0, top = 0, right = 1, bottom = 1;
  std::map<uint32_t, int32_t> kerning;  // preceding character -> amount

  // Reads one "char" element of the font with the given scale size.
  void Read(pugi::xml_node charNode, float scaleWidth, float scaleHeight);
  void AddKerning(uint32_t first, int32_t amount) { kerning[first] = amount; }
  // Writes four vertices at `slot`; the kerning for `previous` shifts them.
  void BuildQuad(KS_VERTEX* slot, float penX, float penY, uint32_t previous) const;
};

// Character code -> glyph.
using KSGlyphTable = std::map<uint32_t, KS_GLYPH>;

class KCBitmapFont {
 public:
  KCBitmapFont();
  KCBitmapFont(const KCBitmapFont&) = delete;
  KCBitmapFont& operator=(const KCBitmapFont&) = delete;
  ~KCBitmapFont();

  // false without a document or a texture; otherwise clears, reads info,
  // common, chars and kernings, reserves room for maxGlyphs; true.
  bool Load(const pugi::xml_document* doc, KS_TEXTURE* tex, int32_t maxGlyphs);
  // As Load, but the glyph table is read once per font name and shared by
  // every font loaded under that name while one of them holds it: the
  // labels of a screen mostly use the same few fonts. Its glyphs point back
  // to no font.
  bool LoadShared(const std::string& name, const pugi::xml_document* doc, KS_TEXTURE* tex, int32_t maxGlyphs);

  // The text is always a format for the engine's formatter ("%%" draws one
  // percent sign; a directive without an argument is drawn as it stands).
  template <typename... Args>
  void DrawText(float x, float y, const wchar_t* format, const Args&... args) {
    if (!loaded || textBuffer.empty()) return;
    textBuffer[0] = 0;
    int n = FormatW(textBuffer.data(), textBuffer.size(), format, args...);
    if (n == 0 || n == -1) return;
    DrawFormatted(x, y, textBuffer.data());
  }
  void DrawText(float x, float y, const std::wstring& format) { DrawText(x, y, format.c_str()); }

  float GetLineWidth(const wchar_t* text) const;
  float GetAlignOffsetX(const wchar_t* text) const;  // for the line starting at text
  float GetAlignOffsetY(const wchar_t* text) const;  // for the whole text

  void SetColor(uint32_t color) { color_ = color; }
  uint32_t GetColor() const { return color_; }
  void SetColorF(const KS_COLORf& c);
  void SetParent(const KS_TRANSFORM* parent) { transform.parent = parent; }
  void SetTexture(KS_TEXTURE* tex) { texture = tex; }
  KS_TEXTURE* GetTexture() const { return texture; }
  KS_TRANSFORM* GetTransform() { return &transform; }

  void SetAlignment(int32_t code) { alignment = code; }
  int32_t GetAlignment() const { return alignment; }
  void SetLineHeight(int32_t h) { lineHeight = h; }
  int32_t GetLineHeight() const { return lineHeight; }
  int32_t GetBase() const { return base; }
  int32_t GetScaleWidth() const { return scaleWidth; }
  int32_t GetScaleHeight() const { return scaleHeight; }
  const std::string& GetFaceName() const { return faceName; }
  bool IsLoaded() const { return loaded; }
  KS_RENDER_STATE& GetRenderState() { return renderState; }
  const KS_GLYPH* FindGlyph(uint32_t c) const;
  size_t GetGlyphCount() const { return glyphs ? glyphs->size() : 0; }
  // The table read by this font or shared with others.
  const KSGlyphTable* GetGlyphTable() const { return glyphs.get(); }
  size_t GetCapacity() const { return textBuffer.empty() ? 0 : textBuffer.size() - 1; }

  void ReserveGlyphs(int32_t n);
  void Clear();

  // Number of glyph quads the last text wrote (for tests and statistics).
  int32_t GetLastQuadCount() const { return lastQuadCount; }
  const KS_VERTEX* GetVertices() const { return vertices.data(); }

 private:
  void ReadInfo(pugi::xml_node root);
  void ReadChars(pugi::xml_node root, KSGlyphTable& table, KCBitmapFont* owner) const;
  static void ReadKernings(pugi::xml_node root, KSGlyphTable& table);
  // Lays out and draws an already formatted text.
  void DrawFormatted(float x, float y, const wchar_t* text);

  std::string faceName;
  int32_t lineHeight = 0, base = 0, scaleWidth = 0, scaleHeight = 0;
  KS_TEXTURE* texture = nullptr;
  std::shared_ptr<const KSGlyphTable> glyphs;
  bool loaded = false;
  uint32_t color_ = 0xFFFFFFFFu;
  int32_t alignment = 4;
  KS_RENDER_STATE renderState{};
  KS_TRANSFORM transform;
  std::vector<KS_VERTEX> vertices;
  std::vector<uint16_t> indexArray;
  std::vector<wchar_t> textBuffer;
  int32_t lastQuadCount = 0;
};

}  // namespace KSM
