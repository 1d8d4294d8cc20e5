/*
 * Turns a BMFont XML document into a glyph table and draws formatted text from it as textured
 * quads. Loading reads the metrics first, because the chars need the scale size, then the chars,
 * then the kernings, which attach to glyphs already in the table. Drawing lays a text out around
 * the origin, one quad per glyph found, and leaves the screen position to the transform. Fonts
 * loaded by name share one read-only table through a mutex-guarded map.
 */
#include "bitmap_font.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace KSM {

namespace {

constexpr uint32_t kFontState = 0x2432;
// One draw call may bring at most this many glyph quads (the renderer's
// vertex buffer holds 8192 vertices); longer texts go in several calls.
constexpr int32_t kQuadsPerCall = KCRender::kVertexCapacity / 4;

int32_t AttrInt(pugi::xml_node node, const char* name) { return StringToInt(node.attribute(name).value()); }

// Unsigned sizes from the file, kept within the signed fields.
int32_t AttrUInt(pugi::xml_node node, const char* name) {
  // A value above INT32_MAX could turn negative in the cast, so it is clamped: 3000000000 becomes
  // 2147483647.
  const uint32_t v = StringToUInt(node.attribute(name).value());
  return v > uint32_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v);
}

}  // namespace

void KS_GLYPH::Read(pugi::xml_node ch, float scaleW, float scaleH) {
  const int32_t x = AttrUInt(ch, "x");
  const int32_t y = AttrUInt(ch, "y");
  width = AttrUInt(ch, "width");
  height = AttrUInt(ch, "height");
  xadvance = AttrUInt(ch, "xadvance");
  xoffset = AttrInt(ch, "xoffset");
  yoffset = AttrInt(ch, "yoffset");
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float fw = static_cast<float>(width), fh = static_cast<float>(height);
  // Texture coordinates are fractions of the file's scale size: x 64 and width 16 at scaleW 256
  // give left 0.25 and right 0.3125. A scale of zero or less cannot be divided by, so the
  // coordinates become 0.
  if (scaleW > 0.0f) {
    left = fx / scaleW;
    right = (fx + fw) / scaleW;
  } else {
    left = right = 0.0f;
  }
  if (scaleH > 0.0f) {
    top = fy / scaleH;
    bottom = (fy + fh) / scaleH;
  } else {
    top = bottom = 0.0f;
  }
}

// The corners run left-top, right-top, right-bottom, left-bottom, the order the indices from
// ReserveGlyphs rely on. With penX 100, a kerning of -2, xoffset 1 and width 10, x0 is 99 and x1
// is 109. The colour is left to DrawFormatted.
void KS_GLYPH::BuildQuad(KS_VERTEX* slot, float penX, float penY, uint32_t previous) const {
  float x = penX;
  auto k = kerning.find(previous);
  if (k != kerning.end()) x += static_cast<float>(k->second);
  const float x0 = x + static_cast<float>(xoffset);
  const float x1 = x0 + static_cast<float>(width);
  const float y0 = penY + static_cast<float>(yoffset);
  const float y1 = y0 + static_cast<float>(height);
  slot[0].SetPosition(x0, y0, 0);
  slot[0].SetUV(left, top);
  slot[1].SetPosition(x1, y0, 0);
  slot[1].SetUV(right, top);
  slot[2].SetPosition(x1, y1, 0);
  slot[2].SetUV(right, bottom);
  slot[3].SetPosition(x0, y1, 0);
  slot[3].SetUV(left, bottom);
}

KCBitmapFont::KCBitmapFont() : renderState(kFontState) {}

KCBitmapFont::~KCBitmapFont() { Clear(); }

bool KCBitmapFont::Load(const pugi::xml_document* doc, KS_TEXTURE* tex, int32_t maxGlyphs) {
  if (!doc || !tex) return false;
  // This also resets colour and alignment, so a caller sets those after loading. A call refused
  // above leaves the font as it was.
  Clear();
  texture = tex;
  const pugi::xml_node root = doc->document_element();
  ReadInfo(root);
  auto table = std::make_shared<KSGlyphTable>();
  ReadChars(root, *table, this);
  ReadKernings(root, *table);
  glyphs = std::move(table);
  ReserveGlyphs(maxGlyphs);
  loaded = true;
  return true;
}

bool KCBitmapFont::LoadShared(const std::string& name, const pugi::xml_document* doc, KS_TEXTURE* tex,
                              int32_t maxGlyphs) {
  if (!doc || !tex) return false;
  // Fonts are loaded on the main thread and on the loader thread.
  static std::mutex lock;
  // Weak pointers let a table go with the last font that holds it.
  static std::map<std::string, std::weak_ptr<const KSGlyphTable>> tables;
  Clear();
  texture = tex;
  const pugi::xml_node root = doc->document_element();
  ReadInfo(root);
  {
    // Held while the table is read as well, so two threads asking for the same name cannot both
    // build it.
    std::lock_guard<std::mutex> guard(lock);
    std::weak_ptr<const KSGlyphTable>& shared = tables[name];
    // Null both for a new name and for one whose table is gone. On a hit the chars and kernings of
    // this document are not read.
    glyphs = shared.lock();
    if (!glyphs) {
      auto table = std::make_shared<KSGlyphTable>();
      ReadChars(root, *table, nullptr);
      ReadKernings(root, *table);
      glyphs = table;
      shared = table;
    }
    // Names whose fonts are all gone leave the map.
    for (auto it = tables.begin(); it != tables.end();) it = it->second.expired() ? tables.erase(it) : std::next(it);
  }
  ReserveGlyphs(maxGlyphs);
  loaded = true;
  return true;
}

void KCBitmapFont::ReadInfo(pugi::xml_node root) {
  faceName = root.child("info").attribute("face").value();
  const pugi::xml_node common = root.child("common");
  lineHeight = AttrInt(common, "lineHeight");
  base = AttrInt(common, "base");
  scaleWidth = AttrInt(common, "scaleW");
  scaleHeight = AttrInt(common, "scaleH");
}

void KCBitmapFont::ReadChars(pugi::xml_node root, KSGlyphTable& table, KCBitmapFont* owner) const {
  for (pugi::xml_node ch : root.child("chars").children()) {
    if (ch.type() != pugi::node_element) continue;
    const uint32_t id = StringToUInt(ch.attribute("id").value());
    if (table.count(id)) continue;  // the first entry for an id stays
    KS_GLYPH g;
    g.font = owner;
    g.Read(ch, static_cast<float>(scaleWidth), static_cast<float>(scaleHeight));
    table.emplace(id, std::move(g));
  }
}

void KCBitmapFont::ReadKernings(pugi::xml_node root, KSGlyphTable& table) {
  for (pugi::xml_node k : root.child("kernings").children()) {
    if (k.type() != pugi::node_element) continue;
    const uint32_t first = StringToUInt(k.attribute("first").value());
    const uint32_t second = StringToUInt(k.attribute("second").value());
    // A pair is stored at its second glyph, keyed by the first, because BuildQuad looks it up when
    // it places the second. A repeated pair keeps the last amount.
    auto it = table.find(second);
    if (it == table.end()) continue;
    it->second.AddKerning(first, AttrInt(k, "amount"));
  }
}

void KCBitmapFont::ReserveGlyphs(int32_t n) {
  if (n < 0) n = 0;
  // The extra entry makes room for the text's terminator: n 3 gives a text buffer of 4 characters,
  // and GetCapacity reports 3.
  const size_t quads = static_cast<size_t>(n) + 1;
  vertices.assign(quads * 4, KS_VERTEX());
  // Every call draws from the start of its own run of quads, so one run's
  // worth of indices serves all of them.
  const size_t indexed = std::min(quads, static_cast<size_t>(kQuadsPerCall));
  indexArray.assign(indexed * 6, 0);
  for (size_t k = 0; k < indexed; ++k) {
    // Quad k owns vertices 4k to 4k + 3 and is split along one diagonal: k 1 gives 4, 5, 6 and 4,
    // 6, 7. With 2048 quads the highest index is 8191, which fits 16 bits.
    const uint16_t b = static_cast<uint16_t>(4 * k);
    uint16_t* q = &indexArray[6 * k];
    q[0] = b;
    q[1] = static_cast<uint16_t>(b + 1);
    q[2] = static_cast<uint16_t>(b + 2);
    q[3] = b;
    q[4] = static_cast<uint16_t>(b + 2);
    q[5] = static_cast<uint16_t>(b + 3);
  }
  textBuffer.assign(quads, 0);
}

void KCBitmapFont::Clear() {
  // Drops only this font's hold; a shared table lives on while another font has it. Metrics,
  // texture and buffers stay.
  glyphs.reset();
  color_ = 0xFFFFFFFFu;
  alignment = 4;
  loaded = false;
}

const KS_GLYPH* KCBitmapFont::FindGlyph(uint32_t c) const {
  if (!glyphs) return nullptr;
  auto it = glyphs->find(c);
  return it != glyphs->end() ? &it->second : nullptr;
}

void KCBitmapFont::SetColorF(const KS_COLORf& c) { color_ = c.ToU32(); }

float KCBitmapFont::GetLineWidth(const wchar_t* text) const {
  if (!loaded || !text) return 0.0f;
  float w = 0.0f;
  for (const wchar_t* p = text; *p && *p != L'\n'; ++p) {
    // Characters without a glyph add no width, just as DrawFormatted skips them.
    if (const KS_GLYPH* g = FindGlyph(static_cast<uint32_t>(*p))) w += static_cast<float>(g->xadvance);
  }
  return w;
}

float KCBitmapFont::GetAlignOffsetX(const wchar_t* text) const {
  // Codes 0 to 8 form a grid: code % 3 picks the column here, code / 3 the row in GetAlignOffsetY.
  // Any other code acts like 0.
  switch (alignment) {
    case 1: case 4: case 7: return -GetLineWidth(text) / 2.0f;
    case 2: case 5: case 8: return -GetLineWidth(text);
    default: return 0.0f;
  }
}

float KCBitmapFont::GetAlignOffsetY(const wchar_t* text) const {
  if (!loaded) return 0.0f;
  float lines = 1.0f;
  for (const wchar_t* p = text; p && *p; ++p)
    if (*p == L'\n') lines += 1.0f;
  // Three lines of height 20 make 60, so codes 3 to 5 shift by -30 and codes 6 to 8 by -60.
  const float h = static_cast<float>(lineHeight) * lines;
  switch (alignment) {
    case 3: case 4: case 5: return -h / 2.0f;
    case 6: case 7: case 8: return -h;
    default: return 0.0f;
  }
}

void KCBitmapFont::DrawFormatted(float x, float y, const wchar_t* text) {
  float penX = GetAlignOffsetX(text);
  float penY = GetAlignOffsetY(text);
  uint32_t previous = 0;
  const size_t capacity = vertices.size() / 4;
  size_t quads = 0;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p == L'\n') {
      penY += static_cast<float>(lineHeight);
      // Each line is aligned by its own width, measured from just after the break.
      penX = GetAlignOffsetX(p + 1);
      continue;
    }
    const uint32_t c = static_cast<uint32_t>(*p);
    const KS_GLYPH* g = FindGlyph(c);
    // Pen and previous stay unchanged, so the next glyph is kerned against the last one placed.
    if (!g) continue;
    if (quads >= capacity) break;
    g->BuildQuad(&vertices[quads * 4], penX, penY, previous);
    ++quads;
    previous = c;
    penX += static_cast<float>(g->xadvance);
  }
  // Stored before the renderer check, so the count is right even when nothing can be drawn.
  lastQuadCount = static_cast<int32_t>(quads);
  for (size_t i = 0; i < quads * 4; ++i) vertices[i].color = color_;
  transform.SetPosition(x, y, 0.0f);
  if (quads == 0 || !gRender) return;

  gRender->SetTransform(transform.GetWorld());
  for (size_t first = 0; first < quads; first += kQuadsPerCall) {
    // 5000 quads go out as 2048, 2048 and 904.
    const int n = static_cast<int>(std::min(quads - first, static_cast<size_t>(kQuadsPerCall)));
    gRender->DrawTriangles(&vertices[first * 4], texture, &renderState, 4 * n, indexArray.data(), 6 * n);
  }
}

}  // namespace KSM
