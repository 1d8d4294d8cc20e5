// The sample bitmap fonts, read through the font list and the label font the
// way the game reads them, and drawn in English and Russian on the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/render/bitmap_font.h"
#include "engine/render/font.h"
#include "engine/render/font_manager.h"
#include "engine/render/mesh.h"
#include "sample_data_fixture.h"

using namespace KSM;

namespace {

const char* const kFontNames[] = {"font_big", "font_med", "font_small", "font_hud"};

const std::wstring kEnglish = L"Score: 12,450  Level 7 \u2014 \u201cJoker!\u201d";
const std::wstring kRussian = L"\u0421\u0447\u0451\u0442: \u2116 7 \u00ab\u0415\u0449\u0451 \u0440\u0430\u0437\u2026\u00bb";
// Every letter of both alphabets, as the texts may use any of them.
std::wstring Alphabets() {
    std::wstring all;
    for (wchar_t c = 0x20; c < 0x7f; ++c) all += c;
    for (wchar_t c = 0x410; c <= 0x44f; ++c) all += c;
    return all + L"\u0401\u0451\u2116\u2026\u00ab\u00bb\u2014";
}

class SampleFonts : public sample_data::SampleDataFixture {
protected:
    void SetUp() override {
        SampleDataFixture::SetUp();
        Mount("data/share/font");
        Mount("data/share/image/table");
        list = repository->GetXml("data/share/font fonts.xml");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(fonts.Load(list->child("fonts")));
    }
    void TearDown() override {
        if (list) repository->ReleaseHandle(list);
        SampleDataFixture::TearDown();
    }

    pugi::xml_document* list = nullptr;
    KCFontManager fonts;
};

TEST_F(SampleFonts, TheListNamesEveryFontWithItsOwnPageAndBothAlphabets) {
    for (const char* name : kFontNames) {
        SCOPED_TRACE(name);
        KCFont* font = fonts.Find(name);
        ASSERT_NE(font, nullptr);
        EXPECT_NE(font->GetTexture(), DefaultTexture());
        EXPECT_GT(font->GetLineHeight(), 0);
        for (wchar_t c : Alphabets()) {
            const KS_FONT_GLYPH* glyph = font->FindGlyph(c);
            ASSERT_NE(glyph, nullptr) << "U+" << std::hex << int(c);
            EXPECT_EQ(glyph->id, int32_t(c)) << "U+" << std::hex << int(c) << " falls back to another glyph";
        }
    }
    // Sizes go down from the title font to the small one.
    EXPECT_GT(fonts.Find("font_big")->GetLineHeight(), fonts.Find("font_hud")->GetLineHeight());
    EXPECT_GT(fonts.Find("font_hud")->GetLineHeight(), fonts.Find("font_med")->GetLineHeight());
    EXPECT_GT(fonts.Find("font_med")->GetLineHeight(), fonts.Find("font_small")->GetLineHeight());
}

// Both font classes draw both languages: white glyphs take the tint, a dark
// outline keeps them apart from the felt, and nothing spills past the text.
TEST_F(SampleFonts, EnglishAndRussianReadOnTheTable) {
    ASSERT_EQ(render->BeginFrame(), 1);
    DrawImage("data/share/image/table table_bg.png", 0, 0);

    struct Row {
        const char* font;
        uint32_t colour;
        int y;
    };
    const Row rows[] = {{"font_big", 0xFFFFFFFFu, 40},  {"font_hud", 0xFFFFD84Au, 180},
                        {"font_med", 0xFFFFFFFFu, 300}, {"font_small", 0xFFBFE8FFu, 400}};
    for (const Row& row : rows) {
        KCFont* font = fonts.Find(row.font);
        ASSERT_NE(font, nullptr);
        font->SetAlignment(0);
        font->SetColor(row.colour);
        font->DrawText(40, row.y, kEnglish);
        font->DrawText(40, row.y + font->GetLineHeight(), kRussian);
    }
    render->Flush();

    // A label's font: one draw of the whole text, centred, with kerning.
    pugi::xml_document* labelXml = repository->GetXml("data/share/font font_med.xml");
    ASSERT_NE(labelXml, nullptr);
    KCBitmapFont label;
    ASSERT_TRUE(label.Load(labelXml, repository->GetTexture("data/share/font font_med.png"), 64));
    label.SetColor(0xFFFFFFFFu);
    label.DrawText(512.0f, 620.0f, L"\u041d\u043e\u0432\u0430\u044f \u0438\u0433\u0440\u0430 \u2014 New game");
    render->Flush();
    const KS_IMAGE shot = Shot("sample_fonts.png");
    render->EndFrame();
    repository->ReleaseHandle(labelXml);
    ASSERT_EQ(shot.width, 1024);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.font);
        KCFont* font = fonts.Find(row.font);
        const int height = font->GetLineHeight() * 2;
        const int width = std::max(font->MeasureLine(kEnglish), font->MeasureLine(kRussian));
        // The felt beside the text is the reference: fill is much lighter,
        // the outline much darker.
        long feltSum = 0, feltCount = 0;
        for (int y = row.y; y < row.y + height; ++y)
            for (int x = 40 + width + 8; x < 990; ++x, ++feltCount) feltSum += Luma(At(shot, x, y));
        ASSERT_GT(feltCount, 0);
        const int felt = int(feltSum / feltCount);
        int bright = 0, dark = 0, outside = 0;
        for (int y = row.y; y < row.y + height; ++y)
            for (int x = 30; x < 990; ++x) {
                const int luma = Luma(At(shot, x, y));
                const bool isBright = luma > felt + 80, isDark = luma < felt / 2;
                if (x > 40 + width + 8) {
                    outside += isBright || isDark;
                    continue;
                }
                bright += isBright;
                dark += isDark;
            }
        EXPECT_GT(bright, width * height / 40) << "glyph fill";
        EXPECT_GT(dark, width * height / 60) << "outline";
        EXPECT_EQ(outside, 0) << "past the measured text";
    }
    int labelInk = 0;
    for (int y = 600; y < 640; ++y)
        for (int x = 300; x < 724; ++x) labelInk += Luma(At(shot, x, y)) > 200;
    EXPECT_GT(labelInk, 300);
    EXPECT_LT(Luma(At(shot, 200, 620)), 200) << "the centred label stays near the middle";
}

}  // namespace
