// Both font classes (alignment tables, missing glyphs, kerning, the format
// rules of the bitmap font), the font list, font references and the cursor.
#include <gtest/gtest.h>

#include <memory>

#include <string>

#include <pugixml.hpp>

#include "engine/render/bitmap_font.h"
#include "engine/render/cursor.h"
#include "engine/render/font.h"
#include "engine/render/font_manager.h"
#include "sprite_fixture.h"

using namespace KSM;
using sprite_test::Name;
using sprite_test::RenderFixture;

namespace {

// A 128 x 64 page with a few glyphs: A, B, V, ?, %, 5, s; V is kerned -3
// after A; a kerning for a glyph that does not exist is in the file too.
std::string FontXml(bool withQuestionMark = true) {
  // Every glyph has its own advance and cell, so the positions expected below can be worked out by
  // hand: A advances 11 with xoffset 1, B advances 9, V advances 10, and all have yoffset 2 and
  // height 12.
  std::string chars =
      "<char id='65' x='0' y='0' width='10' height='12' xoffset='1' yoffset='2' xadvance='11'/>"
      "<char id='66' x='10' y='0' width='8' height='12' xoffset='0' yoffset='2' xadvance='9'/>"
      "<char id='86' x='20' y='0' width='10' height='12' xoffset='0' yoffset='2' xadvance='10'/>"
      "<char id='37' x='40' y='0' width='6' height='12' xoffset='0' yoffset='2' xadvance='7'/>"
      "<char id='53' x='50' y='0' width='6' height='12' xoffset='0' yoffset='2' xadvance='7'/>"
      "<char id='115' x='60' y='0' width='6' height='12' xoffset='0' yoffset='2' xadvance='7'/>";
  // Leaving out the question mark lets a test see what happens when the fallback glyph is missing
  // too.
  if (withQuestionMark) chars += "<char id='63' x='30' y='16' width='6' height='12' xoffset='0' yoffset='2' xadvance='7'/>";
  // The count of 99 does not match the char entries, yet the tests expect 7 glyphs, so a loader
  // has to count what it reads.
  return "<?xml version='1.0'?><font>"
         "<info face='Test Sans' size='16'/>"
         "<common lineHeight='20' base='16' scaleW='128' scaleH='64' pages='1'/>"
         "<pages><page id='0' file='font.png'/></pages>"
         "<chars count='99'>" +
         chars +
         "</chars>"
         "<kernings count='2'><kerning first='65' second='86' amount='-3'/>"
         "<kerning first='65' second='999' amount='5'/></kernings>"
         "</font>";
}

struct Doc {
  // Owns the parsed document. The nodes from font() are only handles into it, so a Doc must
  // outlive their use.
  pugi::xml_document doc;
  // A constructor cannot use the ASSERT macros, which return from the function, so a parse failure
  // is reported with EXPECT and the XML is printed.
  explicit Doc(const std::string& xml) { EXPECT_TRUE(doc.load_string(xml.c_str())) << xml; }
  pugi::xml_node font() const { return doc.child("font"); }
};

// Only the size is filled in, which is enough for loading and measuring: the glyph cells are
// divided by 128 and 64 to get texture coordinates.
KS_TEXTURE Page() {
  KS_TEXTURE t;
  t.width = 128;
  t.height = 64;
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// KCFont

TEST(FontGlyphs, LoadReadsCharsAndSetsTheMargin) {
  KS_TEXTURE page = Page();
  Doc d(FontXml());
  KCFont font(d.font(), &page, 10);
  EXPECT_EQ(font.GetCapacity(), 600u) << "never below 600 characters";
  EXPECT_EQ(font.GetGlyphCount(), 7);
  EXPECT_EQ(font.GetLineHeight(), 20);
  // The margin equals the line height here, and drops to 0 when a load finds no glyphs.
  EXPECT_EQ(font.GetTextMargin(), 20);
  EXPECT_EQ(font.GetAlignment(), 0);
  EXPECT_EQ(font.GetTexture(), &page);
  const KS_FONT_GLYPH* b = font.FindGlyph(L'B');
  ASSERT_NE(b, nullptr);
  // B's cell starts at pixel 10 and is 8 wide, so its edges are 10/128 and 18/128.
  EXPECT_FLOAT_EQ(b->left, 10.0f / 128);
  EXPECT_FLOAT_EQ(b->right, 18.0f / 128);
  EXPECT_FLOAT_EQ(b->bottom, 12.0f / 64);

  Doc empty("<font><common lineHeight='9'/><chars/></font>");
  // A load without chars returns -1 and still discards the previous glyphs, so a failed reload
  // does not keep the old font. The question mark is gone as well, which is why the lookup of A
  // gives null and not the fallback.
  EXPECT_EQ(font.LoadXml(empty.font(), &page), -1);
  EXPECT_EQ(font.GetGlyphCount(), 0);
  EXPECT_EQ(font.GetTextMargin(), 0);
  EXPECT_EQ(font.FindGlyph(L'A'), nullptr);

  // A later entry for an id replaces the earlier one.
  Doc twice("<font><chars><char id='65' xadvance='3'/><char id='65' xadvance='8'/></chars></font>");
  EXPECT_EQ(font.LoadXml(twice.font(), &page), 1);
  EXPECT_EQ(font.GetCharAdvance(L'A'), 8);
  // The count is of entries read, not of distinct ids, so the repeated id counts twice although
  // only its later entry can be found.
  EXPECT_EQ(font.GetGlyphCount(), 2);
}

TEST(FontGlyphs, AlignmentOffsetsOfEveryCode) {
  KS_TEXTURE page = Page();
  Doc d(FontXml());
  KCFont font(d.font(), &page, 0);
  // A advances 11 and B 9, so the first line is 20 wide, and two lines of 20 make a block 40 high.
  const wchar_t* text = L"AB\nA";  // first line 20 wide, two lines of 20
  struct Case {
    int alignment, x, y;
  };
  // For codes 0 to 8, code % 3 selects x: 0, minus half the width or minus the whole width. The y
  // values differ from those of KCBitmapFont, so the two tables cannot be swapped: codes 6 to 8
  // give 19 here and -40 there. Code 9 is out of range and gives no offset.
  const Case cases[] = {{0, 0, 0},    {1, -10, 20},  {2, -20, 0},   {3, 0, -20}, {4, -10, -20},
                        {5, -20, -20}, {6, 0, 19}, {7, -10, 19}, {8, -20, 19}, {9, 0, 0}};
  for (const Case& c : cases) {
    font.SetAlignment(c.alignment);
    EXPECT_EQ(font.GetAlignOffsetX(text), c.x) << c.alignment;
    EXPECT_EQ(font.GetAlignOffsetY(text), c.y) << c.alignment;
  }
  font.SetAlignment(7);
  // One line of 20 gives 9 and two lines give 19, in both cases half the block height less one.
  EXPECT_EQ(font.GetAlignOffsetY(L"A"), 9);
  font.SetAlignment(4);
  // The width of A is 11, and -5.5 becomes -5 in integer arithmetic.
  EXPECT_EQ(font.GetAlignOffsetX(L"A"), -5) << "halves round towards zero";
}

TEST(FontGlyphs, MeasuringCountsOnlyRealGlyphs) {
  KS_TEXTURE page = Page();
  Doc d(FontXml());
  KCFont font(d.font(), &page, 0);
  EXPECT_EQ(font.MeasureLine(L"AB"), 20);
  EXPECT_EQ(font.MeasureLine(L"AZB"), 20) << "no question mark while measuring";
  // Measuring stops at the first line break, so the wider second line does not count, and a text
  // that starts with a break measures 0.
  EXPECT_EQ(font.MeasureLine(L"AB\nBBBB"), 20);
  EXPECT_EQ(font.MeasureLine(L"\nAB"), 0);
  EXPECT_EQ(font.MeasureLine(L""), 0);
  EXPECT_EQ(font.GetCharAdvance(L'Z'), 0);
  font.SetLetterSpacing(2);
  // The spacing is added after each glyph, the last one included: 11 + 2 + 9 + 2 = 24.
  EXPECT_EQ(font.MeasureLine(L"AB"), 24);
  // Lookup falls back to the question mark while measuring and GetCharAdvance do not, so a text
  // with missing glyphs is drawn wider than it measures.
  EXPECT_EQ(font.FindGlyph(L'Z'), font.FindGlyph(L'?'));
}

class FontDraw : public RenderFixture {
 protected:
  KS_TEXTURE* page = nullptr;
  void SetUp() override {
    // The base set-up must run first, because the page is created through its render object.
    RenderFixture::SetUp();
    page = render->CreateTexture(128, 64);
  }
};

TEST_F(FontDraw, CentredTwoLineTextPlacesEveryGlyph) {
  Doc d(FontXml());
  KCFont font(d.font(), page, 0);
  font.SetAlignment(4);
  font.SetColor(0xFF00FF00u);
  // First line: 100 - 10 = 90, plus A's xoffset 1 gives 91; 200 - 20 = 180, plus yoffset 2 gives
  // 182. B follows at 90 + 11 = 101. Second line: A alone is 11 wide and moves by -5, so it starts
  // at 95 + 1 = 96, and at 180 + 20 + 2 = 202 vertically.
  font.DrawText(100, 200, L"AB\nA");
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u) << "one text, one batch";
  // Four vertices for each of the three glyphs; the line break adds none. Within a quad, vertex 0
  // is the top left and vertex 2 the bottom right.
  ASSERT_EQ(draws[0].vertices.size(), 12u);
  const auto& v = draws[0].vertices;
  // The block starts 20 above y; each line is centred by its own width.
  EXPECT_FLOAT_EQ(v[0].x, 91);
  EXPECT_FLOAT_EQ(v[0].y, 182);
  EXPECT_FLOAT_EQ(v[2].x, 101);
  EXPECT_FLOAT_EQ(v[2].y, 194);
  EXPECT_FLOAT_EQ(v[4].x, 101);
  EXPECT_FLOAT_EQ(v[4].y, 182);
  EXPECT_FLOAT_EQ(v[8].x, 96);
  EXPECT_FLOAT_EQ(v[8].y, 202);
  EXPECT_FLOAT_EQ(v[4].u, 10.0f / 128);
  EXPECT_EQ(v[0].color, 0xFF00FF00u);
}

TEST_F(FontDraw, MissingGlyphsDrawTheQuestionMark) {
  Doc d(FontXml());
  KCFont font(d.font(), page, 0);
  font.DrawText(0, 0, L"AZ");
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 8u);
  // The replacement starts where Z would have stood, after A's advance of 11.
  EXPECT_FLOAT_EQ(draws[0].vertices[4].x, 11);
  EXPECT_FLOAT_EQ(draws[0].vertices[4].v, 16.0f / 64) << "the question mark's cell";

  Doc bare(FontXml(false));
  KCFont noMark(bare.font(), page, 0);
  // With neither the glyph nor a question mark, the character is skipped: only A's four vertices
  // remain, and DrawChar returns an advance of 0.
  noMark.DrawText(0, 0, L"AZ");
  draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertices.size(), 4u);
  EXPECT_EQ(noMark.DrawChar(L'Z', 0, 0), 0);
}

TEST_F(FontDraw, FormatAndCharDrawing) {
  Doc d(FontXml());
  KCFont font(d.font(), page, 0);
  font.DrawFormat(10.9f, 0.0f, L"%s%%", L"AB");  // "AB%"
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 12u);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 11);  // truncated 10 plus xoffset 1
  // Vertex 8 opens the third quad, and u = 40/128 is the cell of the percent sign, so "%%" came
  // out as one character.
  EXPECT_FLOAT_EQ(draws[0].vertices[8].u, 40.0f / 128);

  font.DrawFormat(0, 0, L"%5s");  // no argument: drawn as it stands
  draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  // Three quads, for "%", "5" and "s", all of which the page has.
  EXPECT_EQ(draws[0].vertices.size(), 12u);

  // DrawChar returns the advance, so a caller can place the next character at 30 + 11.
  EXPECT_EQ(font.DrawChar(L'A', 30, 40), 11);
  draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 31);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 42);
}

TEST_F(FontDraw, ParentOfTheGlyphQuadPlacesTheText) {
  Doc d(FontXml());
  KCFont font(d.font(), page, 0);
  KS_TRANSFORM parent;
  parent.SetPosition(300, 400, 0);
  // The transform keeps the address of the parent, so the parent must live as long as the font
  // draws with it. A lands at 300 + 1 and 400 + 2.
  font.GetTransform()->parent = &parent;
  font.DrawText(0, 0, L"A");
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 301);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 402);
}

// ---------------------------------------------------------------------------
// KCBitmapFont

TEST(FontBitmap, LoadReadsInfoCommonCharsAndKernings) {
  KS_TEXTURE page = Page();
  Doc d(FontXml());
  KCBitmapFont font;
  // A missing document or page is refused and leaves the font unloaded; the same object can then
  // be loaded properly.
  EXPECT_FALSE(font.Load(nullptr, &page, 10));
  EXPECT_FALSE(font.Load(&d.doc, nullptr, 10));
  EXPECT_FALSE(font.IsLoaded());
  ASSERT_TRUE(font.Load(&d.doc, &page, 10));
  EXPECT_TRUE(font.IsLoaded());
  EXPECT_EQ(font.GetFaceName(), "Test Sans");
  EXPECT_EQ(font.GetLineHeight(), 20);
  EXPECT_EQ(font.GetBase(), 16);
  EXPECT_EQ(font.GetScaleWidth(), 128);
  EXPECT_EQ(font.GetGlyphCount(), 7u);
  // The requested capacity is kept as given, whereas KCFont raises it to at least 600.
  EXPECT_EQ(font.GetCapacity(), 10u);
  // A freshly loaded bitmap font is centred, unlike KCFont, which starts with 0; tests that want
  // plain coordinates must set 0 themselves.
  EXPECT_EQ(font.GetAlignment(), 4);
  EXPECT_EQ(font.GetRenderState().ToU32(), 0x2432u);
  const KS_GLYPH* v = font.FindGlyph('V');
  ASSERT_NE(v, nullptr);
  // A glyph points back to its font only when the font loaded its own table; in a shared table
  // this pointer is null.
  EXPECT_EQ(v->font, &font);
  // Kerning is stored with the second glyph of the pair and keyed by the first, so drawing V looks
  // up the character before it. The file's pair with id 999 adds no glyph.
  ASSERT_EQ(v->kerning.count('A'), 1u);
  EXPECT_EQ(v->kerning.at('A'), -3);
  EXPECT_FLOAT_EQ(v->left, 20.0f / 128);
  EXPECT_FLOAT_EQ(v->bottom, 12.0f / 64);

  // The first entry for an id stays.
  Doc twice("<font><common scaleW='10' scaleH='10'/><chars><char id='65' xadvance='3'/>"
            "<char id='65' xadvance='8'/></chars></font>");
  ASSERT_TRUE(font.Load(&twice.doc, &page, 10));
  // This is the reverse of KCFont, where the second entry would win and give 8.
  EXPECT_EQ(font.FindGlyph('A')->xadvance, 3);
  EXPECT_EQ(font.FindGlyph('V'), nullptr) << "a load clears the old glyphs";
}

// Fonts loaded under one name read its glyphs once while one of them holds
// them; another name, or a load after every holder has gone, reads its own.
TEST(FontBitmap, FontsOfOneNameShareTheirGlyphTable) {
  KS_TEXTURE page = Page();
  Doc d(FontXml());
  Doc other("<font><common scaleW='10' scaleH='10'/><chars><char id='65' xadvance='9'/></chars></font>");
  // Held by pointer so that this font can be destroyed in the middle of the test.
  auto first = std::make_unique<KCBitmapFont>();
  KCBitmapFont second, elsewhere;
  // A failed load must not leave a table under the name, or the next call would pick it up instead
  // of reading the document.
  EXPECT_FALSE(first->LoadShared("data/test font_shared.xml", nullptr, &page, 10));
  ASSERT_TRUE(first->LoadShared("data/test font_shared.xml", &d.doc, &page, 10));
  // The document passed here has a single glyph, but the name is already in use, so the seven
  // glyphs of the first font are taken and this document's glyphs are ignored.
  ASSERT_TRUE(second.LoadShared("data/test font_shared.xml", &other.doc, &page, 4));
  ASSERT_TRUE(elsewhere.LoadShared("data/test font_other.xml", &other.doc, &page, 4));
  ASSERT_NE(first->GetGlyphTable(), nullptr);
  EXPECT_EQ(second.GetGlyphTable(), first->GetGlyphTable());
  EXPECT_EQ(second.GetGlyphCount(), 7u);
  EXPECT_EQ(second.GetCapacity(), 4u) << "each font keeps its own text buffer";
  EXPECT_EQ(second.FindGlyph('V')->kerning.at('A'), -3);
  EXPECT_EQ(second.FindGlyph('V')->font, nullptr);
  EXPECT_NE(elsewhere.GetGlyphTable(), first->GetGlyphTable());
  EXPECT_EQ(elsewhere.FindGlyph('A')->xadvance, 9);

  // Both holders let go, one by destruction and one by Clear. Whatever finds tables by name must
  // not keep them alive itself, otherwise the load below would return the seven old glyphs.
  first.reset();
  second.Clear();
  KCBitmapFont later;
  ASSERT_TRUE(later.LoadShared("data/test font_shared.xml", &other.doc, &page, 4));
  EXPECT_EQ(later.GetGlyphCount(), 1u) << "read again once nobody held the table";
  EXPECT_EQ(later.FindGlyph('A')->xadvance, 9);
}

TEST(FontBitmap, AlignmentOffsetsOfEveryCode) {
  KS_TEXTURE page = Page();
  Doc d(FontXml());
  KCBitmapFont font;
  // Measuring an unloaded font is allowed and gives 0.
  EXPECT_FLOAT_EQ(font.GetLineWidth(L"AB"), 0) << "not loaded";
  EXPECT_FLOAT_EQ(font.GetAlignOffsetY(L"AB"), 0) << "not loaded";
  ASSERT_TRUE(font.Load(&d.doc, &page, 10));
  const wchar_t* text = L"AB\nA";
  struct Case {
    int alignment;
    float x, y;
  };
  // The codes form a 3 by 3 grid: code % 3 takes 0, half or all of the width of 20, and code / 3
  // takes 0, half or all of the height of 40. Code 9 lies outside the grid and shifts nothing.
  const Case cases[] = {{0, 0, 0},     {1, -10, 0},   {2, -20, 0},   {3, 0, -20}, {4, -10, -20},
                        {5, -20, -20}, {6, 0, -40}, {7, -10, -40}, {8, -20, -40}, {9, 0, 0}};
  for (const Case& c : cases) {
    font.SetAlignment(c.alignment);
    EXPECT_FLOAT_EQ(font.GetAlignOffsetX(text), c.x) << c.alignment;
    EXPECT_FLOAT_EQ(font.GetAlignOffsetY(text), c.y) << c.alignment;
  }
  font.SetAlignment(4);
  EXPECT_FLOAT_EQ(font.GetAlignOffsetX(L"A"), -5.5f) << "floats, not integer halves";
  // 11 + 10 = 21: the -3 between A and V is left out, and Z has no width.
  EXPECT_FLOAT_EQ(font.GetLineWidth(L"AVZ"), 21) << "no kerning, no missing glyph";
}

class FontBitmapDraw : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    page = render->CreateTexture(128, 64);
    ASSERT_TRUE(doc.load_string(FontXml().c_str()));
    // The capacity of 40 is the limit that the buffer test relies on.
    ASSERT_TRUE(font.Load(&doc, page, 40));
    // Code 0 replaces the centring that follows a load, so the given position is the top left of
    // the text.
    font.SetAlignment(0);
  }
  KS_TEXTURE* page = nullptr;
  pugi::xml_document doc;
  KCBitmapFont font;
};

TEST_F(FontBitmapDraw, KerningShiftsOnlyTheKernedGlyph) {
  font.DrawText(0, 0, L"AVB");
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 12u);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 1);   // A: xoffset 1
  EXPECT_FLOAT_EQ(draws[0].vertices[4].x, 8);   // V: 11 - 3
  // Kerning moves the quad but not the pen. If the pen moved too, B would start at 18 instead of
  // 21.
  EXPECT_FLOAT_EQ(draws[0].vertices[8].x, 21);  // B: 11 + 10, as without kerning
  EXPECT_FLOAT_EQ(draws[0].vertices[6].y, 14);  // yoffset 2 + height 12

  font.DrawText(0, 0, L"BV");  // V after B: no kerning
  draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].vertices[4].x, 9);
}

TEST_F(FontBitmapDraw, OneDrawPerTextAndMissingGlyphsLeftOut) {
  // The counter is cumulative, so only the difference belongs to this text.
  const int before = render->GetDrawCalls();
  font.DrawText(0, 0, L"AZB\nA");
  EXPECT_EQ(render->GetDrawCalls() - before, 1);
  EXPECT_EQ(font.GetLastQuadCount(), 3);
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 12u);
  EXPECT_EQ(draws[0].indices.size(), 18u);
  // The line break moves down by the line height and back to the line start.
  EXPECT_FLOAT_EQ(draws[0].vertices[8].x, 1);
  EXPECT_FLOAT_EQ(draws[0].vertices[8].y, 22);
  // Each quad is two triangles sharing the diagonal from vertex 0 to vertex 2; the second quad's
  // indices are offset by the 4 vertices before it.
  const uint16_t quad1[] = {4, 5, 6, 4, 6, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(draws[0].indices[6 + i], quad1[i]);
}

TEST_F(FontBitmapDraw, TextIsAlwaysAFormat) {
  struct Case {
    const wchar_t* format;
    int quads;
  };
  // The quad count stands in for the expanded text, which works because every character that
  // should be drawn has a glyph on the page, except for those noted. Literal text with a percent
  // sign therefore has to double it.
  const Case cases[] = {
      {L"%%", 1},     // one percent sign
      {L"%5s", 3},    // a directive without an argument is drawn as it stands
      {L"%s%%", 3},   // "%s" then "%"
      {L"5%", 1},     // a format that ends inside a directive ends there
      {L"A%-5iB", 3}, // "-" ends the directive: "A-5iB", of which A, 5 and B have glyphs
  };
  for (const Case& c : cases) {
    font.DrawText(0, 0, c.format);
    EXPECT_EQ(font.GetLastQuadCount(), c.quads) << WideToUtf8(c.format);
  }
  // Throws away the draws of the table above so that they do not mix with the coloured ones.
  TakeDraws();
  font.DrawText(0, 0, L"%s", L"ABV");
  EXPECT_EQ(font.GetLastQuadCount(), 3);
  font.SetColorF(KS_COLORf(1, 0, 0, 1));
  font.DrawText(0, 0, L"%i%%", 5);
  EXPECT_EQ(font.GetLastQuadCount(), 2);
  auto draws = TakeDraws();
  ASSERT_FALSE(draws.empty());
  // The color applies to texts drawn after the call. It is packed with alpha in the top byte and
  // red in the next.
  EXPECT_EQ(draws.back().vertices.back().color, 0xFFFF0000u);
}

TEST_F(FontBitmapDraw, TextLongerThanTheBufferDrawsNothing) {
  // A text over the limit is dropped whole, not shortened: 41 characters draw nothing, and exactly
  // 40 still fit.
  font.DrawText(0, 0, std::wstring(41, L'A'));
  EXPECT_EQ(TakeDraws().size(), 0u);
  font.DrawText(0, 0, std::wstring(40, L'A'));
  EXPECT_EQ(font.GetLastQuadCount(), 40);
}

TEST_F(FontBitmapDraw, ParentAndPositionPlaceTheText) {
  KS_TRANSFORM parent;
  parent.SetPosition(100, 50, 0);
  font.SetParent(&parent);
  font.DrawText(10, 20, L"A");
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  // 100 + 10 + 1 = 111 across and 50 + 20 + 2 = 72 down: parent, text position and glyph offset
  // add up.
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 111);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 72);
  // DrawText stores its position in the font's own transform, and the parent's share is not
  // written into it.
  EXPECT_FLOAT_EQ(font.GetTransform()->position.x, 10);
}

TEST_F(FontBitmapDraw, VeryLongTextsGoInSeveralCalls) {
  KCBitmapFont big;
  ASSERT_TRUE(big.Load(&doc, page, 3000));
  big.SetAlignment(0);
  big.DrawText(0, 0, std::wstring(3000, L'A'));
  EXPECT_EQ(big.GetLastQuadCount(), 3000);
  auto draws = TakeDraws();
  size_t vertices = 0;
  // Summed over all draws, because only the total matters and not where the text is split.
  for (const auto& d : draws) vertices += d.vertices.size();
  EXPECT_EQ(vertices, 12000u);
  ASSERT_FALSE(draws.empty());
  // The last vertex of a quad is on its left edge, so the last A ends the list at 2999 advances of
  // 11 plus its xoffset. This shows that the pen carries on across the split.
  EXPECT_FLOAT_EQ(draws.back().vertices.back().x, 2999 * 11 + 1);
}

// ---------------------------------------------------------------------------
// Font list, font references, cursor

class FontList : public RenderFixture {
 protected:
  void WriteFiles() override {
    sprite_test::WriteText("font.xml", FontXml());
    sprite_test::WriteText("other.xml", FontXml(false));
    sprite_test::WritePng("font.png", 128, 64, 0xFFFFFFFFu);
    sprite_test::WritePng("other.png", 128, 64, 0xFFFFFFFFu);
    sprite_test::WritePng("arrow.png", 16, 24, 0xFFFFFFFFu);
    sprite_test::WriteText("gCursor.xml", "<cursor><file>" + Name("arrow.png") + "</file></cursor>");
  }

  std::string List(const std::string& entries) { return "<fonts>" + entries + "</fonts>"; }
  std::string Entry(const std::string& name, const std::string& tex, const std::string& xml) {
    std::string e = "<font name='" + name + "'";
    // An empty argument leaves the attribute out entirely, which is how the incomplete entries are
    // made.
    if (!tex.empty()) e += " texture='" + Name(tex) + "'";
    if (!xml.empty()) e += " xml='" + Name(xml) + "'";
    return e + "/>";
  }
};

TEST_F(FontList, SkipsIncompleteEntriesAndKnownNames) {
  // Of five entries two survive: one lacks the xml, one lacks the texture, and the repeated "main"
  // is passed over before its files are touched.
  const std::string xml = List(Entry("main", "font.png", "font.xml") + Entry("noxml", "font.png", "") +
                               Entry("notexture", "", "font.xml") + Entry("main", "other.png", "other.xml") +
                               Entry("second", "font.png", "font.xml"));
  pugi::xml_document list;
  ASSERT_TRUE(list.load_string(xml.c_str()));
  KCFontManager manager;
  EXPECT_TRUE(manager.Load(list.child("fonts")));
  EXPECT_EQ(manager.GetCount(), 2u);
  ASSERT_NE(manager.Find("main"), nullptr);
  EXPECT_NE(manager.Find("second"), nullptr);
  EXPECT_EQ(manager.Find("noxml"), nullptr);
  EXPECT_EQ(manager.Find("other"), nullptr);
  EXPECT_EQ(manager.Find("main")->GetGlyphCount(), 7);
  EXPECT_FALSE(Item("other.xml")->loaded) << "a skipped entry loads nothing";
  EXPECT_FALSE(Item("other.png")->loaded);
  // One reference for each of the two fonts that use the page; the XML is needed only while the
  // glyphs are read.
  EXPECT_EQ(Item("font.png")->refCount, 2);
  EXPECT_EQ(Item("font.xml")->refCount, 0) << "the font XML is given back";

  manager.ReleaseTextures();
  EXPECT_FALSE(Item("font.png")->loaded);
  // After the release a font points to the default texture and not to the freed one, so drawing
  // with it still has a valid page.
  EXPECT_EQ(manager.Find("main")->GetTexture(), render->GetDefaultTexture());
  EXPECT_EQ(manager.Find("main")->GetGlyphCount(), 7) << "the glyphs stay";
}

TEST_F(FontList, AMissingFontFileEndsTheProgram) {
  // This style starts the test program anew for the child process instead of only forking, which
  // matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string xml = List(Entry("broken", "font.png", "missing.xml"));
  // The child must leave with code 255 and print the message on stderr. The pattern allows any
  // folder before the file name. If Load returned normally, the test would fail.
  EXPECT_EXIT(
      {
        pugi::xml_document list;
        list.load_string(xml.c_str());
        KCFontManager manager;
        manager.Load(list.child("fonts"));
      },
      ::testing::ExitedWithCode(255), "Ошибка загрузки \"[^\"]*missing.xml\"\\.");
}

TEST_F(FontList, FontReferences) {
  pugi::xml_document list;
  ASSERT_TRUE(list.load_string(List(Entry("main", "font.png", "font.xml")).c_str()));
  KCFontManager manager;
  manager.Load(list.child("fonts"));

  struct Case {
    const char* xml;
    bool found;
    uint32_t color;
    int hotSpot;
  };
  // Defaults are opaque white and hot spot 4. An unknown font name still lets the color be read,
  // but without fntName nothing is read and the color stays white.
  const Case cases[] = {
      {"<W fntName='main' fntColor='FF00FF00'/>", true, 0xFF00FF00u, 4},
      {"<W fntName='main' fntHotSpot='HS_UL'/>", true, 0xFFFFFFFFu, 0},
      {"<W fntName='main' fntColor='ff0000'/>", true, 0x00FF0000u, 4},  // six digits: transparent
      {"<W fntName='nope' fntColor='FF000000'/>", false, 0xFF000000u, 4},
      {"<W fntColor='FF000000'/>", false, 0xFFFFFFFFu, 4},
  };
  for (const Case& c : cases) {
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(c.xml));
    // A fresh description for each case, so the defaults are not hidden by values from the case
    // before.
    KS_FONT_DESC desc;
    EXPECT_EQ(desc.LoadXml(d.document_element(), &manager), c.found) << c.xml;
    EXPECT_EQ(desc.IsValid(), c.found) << c.xml;
    EXPECT_EQ(desc.font, c.found ? manager.Find("main") : nullptr) << c.xml;
    EXPECT_EQ(desc.color.ToU32(), c.color) << c.xml;
    EXPECT_EQ(desc.hotSpot, c.hotSpot) << c.xml;
  }
  KS_FONT_DESC desc;
  pugi::xml_document d;
  d.load_string("<W fntName='main'/>");
  // A null manager and an empty node are both answered with false.
  EXPECT_FALSE(desc.LoadXml(d.document_element(), nullptr));
  EXPECT_FALSE(desc.LoadXml(pugi::xml_node(), &manager));
}

TEST_F(FontList, CursorTipIsThePointer) {
  gCursor cursor;
  // A missing cursor file is reported through the result, unlike a missing font file, which ends
  // the program.
  EXPECT_FALSE(cursor.Load(Name("nothing.xml")));
  ASSERT_TRUE(cursor.Load(Name("gCursor.xml")));
  ASSERT_NE(cursor.GetSprite(), nullptr);
  EXPECT_EQ(cursor.GetSprite()->GetFileName(), Name("arrow.png"));
  EXPECT_EQ(cursor.GetSprite()->GetHotSpot(), 0);
  EXPECT_FALSE(cursor.GetSprite()->HasRealTexture()) << "loading the file name loads no texture";

  cursor.LoadResources();
  ASSERT_TRUE(cursor.GetSprite()->HasRealTexture());
  cursor.Draw(100, 50);
  auto draws = TakeDraws();
  ASSERT_EQ(draws.size(), 1u);
  // With hot spot 0 the top left corner sits on the pointer, and the 16 x 24 image reaches 100 +
  // 16 and 50 + 24.
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 100);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 50);
  EXPECT_FLOAT_EQ(draws[0].vertices[2].x, 116);
  EXPECT_FLOAT_EQ(draws[0].vertices[2].y, 74);

  cursor.SetShown(false);
  cursor.Draw(100, 50);
  EXPECT_TRUE(TakeDraws().empty());

  // Loading again keeps the sprite and swaps its file.
  G_SPRITE* sprite = cursor.GetSprite();
  ASSERT_TRUE(cursor.Load(Name("gCursor.xml")));
  EXPECT_EQ(cursor.GetSprite(), sprite);
  cursor.UnloadResources();
  EXPECT_FALSE(cursor.GetSprite()->HasRealTexture());
  // One unload brings the count to 0 after two loads of the cursor file, so loading again does not
  // leave a texture reference behind.
  EXPECT_EQ(Item("arrow.png")->refCount, 0);
}
