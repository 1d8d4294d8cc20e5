/*
 * Reads the chars of a BMFont element into a map and draws text glyph by glyph, handing position,
 * texture coordinates and size to a single reused quad. The constructor sizes the buffers and then
 * calls LoadXml, which can also be called again to replace the glyphs. DrawText takes its offsets
 * from the alignment methods, which rest on MeasureLine and the line count.
 */
#include "font.h"

#include <algorithm>
#include <cstdint>

namespace KSM {

namespace {

constexpr int32_t kMinCapacity = 600;
constexpr wchar_t kQuestionMark = 63;

int32_t AttrInt(pugi::xml_node node, const char* name) { return StringToInt(node.attribute(name).value()); }

// Lines of the whole text: one plus its line breaks.
int64_t LineCount(const wchar_t* text) {
  int64_t lines = 1;
  for (const wchar_t* p = text; p && *p; ++p)
    if (*p == L'\n') ++lines;
  return lines;
}

int32_t Saturate(int64_t v) {
  // Clamps instead of wrapping, so extreme numbers from a font file stop at the edge of the 32-bit
  // range.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

KCFont::KCFont(pugi::xml_node fontNode, KS_TEXTURE* tex, int32_t capacity) {
  // The minimum is applied before the cast, since a negative capacity would become a huge size_t.
  const size_t cap = static_cast<size_t>(std::max(capacity, kMinCapacity));
  narrowBuffer.assign(cap, 0);
  wideBuffer.assign(cap, 0);
  LoadXml(fontNode, tex);
  letterSpacing = 0;
  lineSpacing = 0;
}

KCFont::~KCFont() = default;

int KCFont::LoadXml(pugi::xml_node fontNode, KS_TEXTURE* tex) {
  lineHeight = AttrInt(fontNode.child("common"), "lineHeight");
  // The page file is part of the format but the texture comes from the font list.
  (void)fontNode.child("pages").first_child().attribute("file").value();

  glyphQuad.SetTexture(tex);
  // Coordinates are divided by the size of the real texture, not by a scale from the file. Without
  // a texture the size is 0 and the glyphs keep coordinates of 0.
  textureWidth = tex ? static_cast<float>(tex->width) : 0.0f;
  textureHeight = tex ? static_cast<float>(tex->height) : 0.0f;

  glyphs.clear();
  glyphCount = 0;
  textMargin = 0;
  for (pugi::xml_node ch : fontNode.child("chars").children()) {
    if (ch.type() != pugi::node_element) continue;
    KS_FONT_GLYPH g;
    g.id = AttrInt(ch, "id");
    const int32_t x = AttrInt(ch, "x");
    const int32_t y = AttrInt(ch, "y");
    g.width = AttrInt(ch, "width");
    g.height = AttrInt(ch, "height");
    g.xoffset = AttrInt(ch, "xoffset");
    g.yoffset = AttrInt(ch, "yoffset");
    g.xadvance = AttrInt(ch, "xadvance");
    if (textureWidth > 0.0f) {
      g.left = static_cast<float>(x) / textureWidth;
      g.right = (static_cast<float>(x) + static_cast<float>(g.width)) / textureWidth;
    }
    if (textureHeight > 0.0f) {
      g.top = static_cast<float>(y) / textureHeight;
      g.bottom = (static_cast<float>(y) + static_cast<float>(g.height)) / textureHeight;
    }
    // A later entry with the same id replaces the earlier one.
    glyphs[static_cast<uint32_t>(g.id)] = g;
    ++glyphCount;
  }
  // Line height, texture and glyph map have been replaced by now, so -1 leaves an empty font, not
  // the previous one.
  if (glyphs.empty()) return -1;

  textMargin = 20;
  // The qualified name calls KC_MESH's own version even if KS_QUAD has one of the same name.
  glyphQuad.KC_MESH::SetHotSpot(4, 0, 0);
  alignment = 0;
  return 1;
}

void KCFont::SetTexture(KS_TEXTURE* tex) { glyphQuad.KC_MESH::SetTexture(tex); }

void KCFont::SetColor(uint32_t color) { glyphQuad.SetVertexColors(color); }

const KS_FONT_GLYPH* KCFont::FindGlyph(wchar_t c) const {
  auto it = glyphs.find(static_cast<uint32_t>(c));
  if (it != glyphs.end()) return &it->second;
  it = glyphs.find(static_cast<uint32_t>(kQuestionMark));
  return it != glyphs.end() ? &it->second : nullptr;
}

int32_t KCFont::GetCharAdvance(wchar_t c) const {
  auto it = glyphs.find(static_cast<uint32_t>(c));
  // No question mark stands in here, unlike in FindGlyph: an unknown character has advance 0.
  return it != glyphs.end() ? it->second.xadvance : 0;
}

int32_t KCFont::MeasureLine(const std::wstring& text) const { return MeasureLine(text.c_str()); }

int32_t KCFont::MeasureLine(const wchar_t* text) const {
  if (!text || !*text || *text == L'\n') return 0;
  const float scaleX = glyphQuad.GetTransform() ? glyphQuad.GetTransform()->scale.x : 1.0f;
  int32_t width = 0;
  for (const wchar_t* p = text; *p && *p != L'\n'; ++p) {
    auto it = glyphs.find(static_cast<uint32_t>(*p));
    if (it == glyphs.end() || it->second.xadvance <= 0) continue;
    // The sum is cut to whole pixels after each character: at scale 1.5, two advances of 5 give 7
    // and then 14. Letter spacing is added before scaling, in 64 bits so that it cannot overflow.
    width = TruncToInt32(static_cast<float>(letterSpacing + int64_t(it->second.xadvance)) * scaleX +
                         static_cast<float>(width));
  }
  return width;
}

int32_t KCFont::GetAlignOffsetX(const wchar_t* text) const {
  const int32_t w = MeasureLine(text);
  switch (alignment) {
    // Integer halving drops the odd pixel: a width of 15 gives -7.
    case 1: case 4: case 7: return -(w / 2);
    // Negated in 64 bits, because -INT32_MIN does not fit in 32.
    case 2: case 5: case 8: return Saturate(-int64_t(w));
    default: return 0;
  }
}

int32_t KCFont::GetAlignOffsetY(const wchar_t* text) const {
  const int32_t h = Saturate(int64_t(lineHeight) * LineCount(text));
  switch (alignment) {
    case 1: return h / 2;
    case 3: case 4: case 5: return -(h / 2);
    case 6: case 7: case 8: return h / 2 - 1;
    default: return 0;
  }
}

void KCFont::DrawText(int32_t x, int32_t y, const std::wstring& text) { DrawText(x, y, text.c_str()); }

void KCFont::DrawText(int32_t x, int32_t y, const wchar_t* text) {
  if (!text) return;
  const float scaleX = glyphQuad.GetTransform() ? glyphQuad.GetTransform()->scale.x : 1.0f;
  const float scaleY = glyphQuad.GetTransform() ? glyphQuad.GetTransform()->scale.y : 1.0f;
  int32_t xo = GetAlignOffsetX(text);
  const int32_t yo = GetAlignOffsetY(text);
  int32_t line = 0;
  float pen = 0;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p == L'\n') {
      ++line;
      pen = 0;
      xo = GetAlignOffsetX(p + 1);
      continue;
    }
    const KS_FONT_GLYPH* g = FindGlyph(*p);
    if (!g) continue;
    // The pen keeps its fraction and only the glyph's position is truncated: at scale 1.5 with
    // advances of 5, glyphs start at 0, 7 and 15 before their xoffset.
    const int32_t gx = Saturate(int64_t(TruncToInt32(static_cast<float>(x) + pen + static_cast<float>(xo))) + g->xoffset);
    // Line breaks move down by line height plus line spacing: with 20 and 4, the third line starts
    // 48 below the first.
    const float fy = static_cast<float>(int64_t(lineHeight) + lineSpacing) * static_cast<float>(line) +
                     static_cast<float>(yo) + static_cast<float>(y) + static_cast<float>(g->yoffset) * scaleY;
    glyphQuad.DrawFrame(gx, TruncToInt32(fy), g->left, g->top, g->right, g->bottom, g->width, g->height);
    if (g->xadvance != 0) pen = static_cast<float>(letterSpacing + int64_t(g->xadvance)) * scaleX + pen;
  }
}

int32_t KCFont::DrawChar(wchar_t c, int32_t x, int32_t y) {
  const KS_FONT_GLYPH* g = FindGlyph(c);
  if (!g) return 0;
  const float scaleY = glyphQuad.GetTransform() ? glyphQuad.GetTransform()->scale.y : 1.0f;
  const int32_t gx = Saturate(int64_t(x) + g->xoffset);
  const int32_t gy = TruncToInt32(static_cast<float>(y) + static_cast<float>(g->yoffset) * scaleY);
  glyphQuad.DrawFrame(gx, gy, g->left, g->top, g->right, g->bottom, g->width, g->height);
  // This is the advance from the file, without scale or letter spacing; a caller placing several
  // characters has to apply those.
  return g->xadvance;
}

}  // namespace KSM
