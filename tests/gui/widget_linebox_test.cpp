// The edit line typed into through real SDL key and text events: its
// limits, excluded characters, caret moves and deletions, alignment, caret
// blink, drawing, and what it ignores before its first load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/gui_reader.h"
#include "engine/gui/linebox.h"
#include "widget_fixture.h"
#include "support/table_names.h"

using namespace KSM;
using widget_test::Name;

namespace {

// The characters the edit-box window keeps out of names.
const wchar_t kNameExclusions[] = L" \\*/.-+=_?&^!@#$%(){}[]|><,`~;:";

// The line sits at (300, 200) on a 200 x 30 background; with the default
// margins its input area is 192 x 22: x 204..396, y 189..211.
class WidgetLineboxTest : public widget_test::WidgetFixture {
protected:
    // The line has id 5, the middle number in the reports checked below. Tests of this class pass
    // the bare pointer on to the gui and never delete it themselves.
    KC_GUI_LINEBOX* MakeLine() {
        auto* line = new KC_GUI_LINEBOX(5, Name("line.png"), Name("font.png"), Name("font.xml"));
        line->SetPosition(300, 200, 0);
        return line;
    }
    // Focus is gained as a user gains it, by a left click on the line's centre once Add has put
    // the line into the gui. The last Reports() throws away what the move and the click reported,
    // so a test that compares reports sees just its own input.
    KC_GUI_LINEBOX* AddFocusedLine() {
        KC_GUI_LINEBOX* line = Add(MakeLine(), false);
        MoveTo(300, 200);
        Click();
        EXPECT_TRUE(line->IsFocused());
        Reports();
        return line;
    }
    // Letters as keys; '<' left arrow, '>' right arrow, '#' backspace, '~' delete.
    void Edit(const std::string& keys) {
        // Every character becomes one key or text event, in order, so the four marks cannot be
        // typed as text here. For example "abc<<#" types abc, moves the caret from 3 to 1 and
        // removes the a before it, which leaves "bc" with the caret at 0.
        for (char k : keys) {
            if (k == '<') Type(SDLK_LEFT, SDL_SCANCODE_LEFT);
            else if (k == '>') Type(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
            else if (k == '#') Type(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
            else if (k == '~') Type(SDLK_DELETE, SDL_SCANCODE_DELETE);
            else TypeText(std::string(1, k));
        }
    }
};

// A row holds the limits to set, the text to type and the text that must remain. A 0 in maxLength
// or maxPixels lifts that limit, but the width of the input area still holds.
struct LimitCase {
    const char* name;
    int32_t maxLength;
    int32_t maxPixels;
    const wchar_t* excluded;
    std::string typed;
    std::wstring text;
};

// gtest finds this function through argument-dependent lookup, so it has to stay in the namespace
// of LimitCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class WidgetLineboxLimits : public WidgetLineboxTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(WidgetLineboxLimits, TypingNeverBreaksALimit) {
    const LimitCase& c = GetParam();
    KC_GUI_LINEBOX* line = AddFocusedLine();
    // The limits are set while the line is still empty, so they apply from the first typed
    // character on.
    line->SetMaxLength(c.maxLength);
    line->SetMaxPixelWidth(c.maxPixels);
    line->SetExcludedChars(c.excluded);
    TypeText(c.typed);
    EXPECT_EQ(line->GetText(), c.text) << c.name;
    // Each accepted character is inserted at the caret and moves it on by one, while a refused one
    // must not move it. The caret therefore ends behind the last accepted character.
    EXPECT_EQ(line->GetCaretIndex(), c.text.size()) << c.name;
    // Every character taken was reported as a change, nothing else was.
    const std::vector<std::string> reports = Reports();
    // The expected vector repeats one report as often as characters were accepted: "abcdef" with a
    // maximum of 5 gives five reports and none for the f.
    EXPECT_EQ(reports, std::vector<std::string>(c.text.size(), "down:5:10")) << c.name;
}

// A letter here is 10 pixels wide. The pixel limit is inclusive and looks at the width after the
// character: with a limit of 50 the fifth letter makes exactly 50 and is taken, the sixth would
// make 60 and is refused. A refused character is skipped without ending the input, so "a b.c/d%e"
// loses its space, dot, slash and percent sign and still yields all five letters.
INSTANTIATE_TEST_SUITE_P(
    Table, WidgetLineboxLimits,
    ::testing::Values(
        LimitCase{"five characters at most", 5, 0, L"", "abcdef", L"abcde"},
        // 192 > width + 2 x 10 holds up to a width of 170: the eighteenth
        // character is the last one.
        LimitCase{"no length limit: the width stops it", 0, 0, L"", std::string(25, 'a'), std::wstring(18, L'a')},
        LimitCase{"a pixel limit of 50", 0, 50, L"", "abcdefgh", L"abcde"},
        LimitCase{"the name exclusions", 0, 0, kNameExclusions, "a b.c/d%e", L"abcde"},
        LimitCase{"digits and capitals are never excluded", 0, 0, kNameExclusions, "Z09", L"Z09"},
        // 140 + 2 x 30 would reach the input width: W is refused though it
        // would fit, while a narrow letter still goes in.
        LimitCase{"a wide character needs twice its advance", 0, 0, L"", "abcdefghijklmnWa",
                  L"abcdefghijklmna"}),
    table_names::ByPrint());

// The caret is an index between characters, from 0 before the first to the text's length behind
// the last.
struct EditCase {
    std::string keys;
    std::wstring text;
    uint32_t caret;
};

// The keys in words: "<" left, ">" right, "#" backspace, "~" delete.
void PrintTo(const EditCase& c, std::ostream* os) {
    std::string words;
    bool typing = false;
    for (char k : c.keys) {
        const char* key = k == '<' ? "left" : k == '>' ? "right" : k == '#' ? "backspace" : k == '~' ? "delete" : nullptr;
        // A space goes before every key word, but before a letter only if a key came just ahead of
        // it, so letters typed in a row stay one word: "abc<<#" prints as "abc left left
        // backspace".
        if (!words.empty() && (key || !typing)) words += ' ';
        if (key) words += key;
        else words += k;
        typing = key == nullptr;
    }
    *os << words;
}

class WidgetLineboxEdits : public WidgetLineboxTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(WidgetLineboxEdits, CaretMovesAndDeletionsReportNothing) {
    const EditCase& c = GetParam();
    KC_GUI_LINEBOX* line = AddFocusedLine();
    Edit(c.keys);
    EXPECT_EQ(line->GetText(), c.text) << c.keys;
    EXPECT_EQ(line->GetCaretIndex(), c.caret) << c.keys;
    for (const std::string& r : Reports()) EXPECT_EQ(r, "down:5:10") << c.keys;
}

// The rows test both ends of the text. In "abc<<<<>y" the fourth left stops at 0, the right moves
// to 1 and y goes in there, giving "aybc" with the caret at 2. Backspace at 0 and delete at the
// end change nothing, and delete inside the text leaves the caret where it is.
INSTANTIATE_TEST_SUITE_P(Table, WidgetLineboxEdits,
                         ::testing::Values(EditCase{"abc", L"abc", 3}, EditCase{"#", L"", 0},
                                           EditCase{"abc<<#", L"bc", 0}, EditCase{"abc<<##", L"bc", 0},
                                           EditCase{"abc~", L"abc", 3}, EditCase{"abc>", L"abc", 3},
                                           EditCase{"abc<~", L"ab", 2}, EditCase{"abc<<<x", L"xabc", 1},
                                           EditCase{"abc<<<<>y", L"aybc", 2}, EditCase{"ab#c", L"ac", 2}),
    table_names::ByPrint());

TEST_F(WidgetLineboxTest, OnlyAFocusedLineTakesKeys) {
    KC_GUI_LINEBOX* line = AddFocusedLine();
    TypeText("ab");
    // The lower edge is exclusive: y 211 is outside, and y 210 further down is the last row
    // inside.
    MoveTo(300, 211);  // on the edge of the input area: outside
    Click();
    EXPECT_FALSE(line->IsFocused());
    TypeText("cd");
    EXPECT_EQ(line->GetText(), L"ab");
    Click(SDL_BUTTON_RIGHT);
    MoveTo(300, 210);
    Click(SDL_BUTTON_RIGHT);
    EXPECT_FALSE(line->IsFocused()) << "only the left button gives the focus";
    Click();
    EXPECT_TRUE(line->IsFocused());
    Click(SDL_BUTTON_RIGHT);
    EXPECT_EQ(line->GetText(), L"ab") << "a mouse button types nothing";
    // Two reports belong to the letters a and b, the third to the left click that gave the focus
    // back. The click outside, the right clicks and the letters typed without focus add none.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"down:5:10", "down:5:10", "down:5:7"}));
}

TEST_F(WidgetLineboxTest, BeforeItsFirstLoadItIgnoresTextsAlignmentsAndInput) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<LINEBOX ID='5' TEXTURE='" + Name("line.png") + "' FONT='" + Name("font.xml") +
                                 "' FONT_TEXTURE='" + Name("font.png") +
                                 "' TEXT='hello' MAXLEN='4' MAXLENPIX='0' ALIGNMENT='RIGHT' CARRY_BLINK_TIME='0.25' "
                                 "FONT_COLOR='255 10 20 30'><INPUT_AREA>10 2 6 4</INPUT_AREA>"
                                 "<POSITION>300 200</POSITION></LINEBOX>")
                                    .c_str()));
    auto* line = dynamic_cast<KC_GUI_LINEBOX*>(CreateGuiObject(doc.first_child()));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText(), L"") << "the description's text is read before the load and does not show";
    EXPECT_EQ(line->GetMaxLength(), 4);
    // A MAXLENPIX of 0 is turned into the constant for no limit, not kept as a limit of zero
    // pixels.
    EXPECT_EQ(line->GetMaxPixelWidth(), KC_GUI_LINEBOX::kUnlimitedPixels);
    EXPECT_FLOAT_EQ(line->GetBlinkPeriod(), 0.25f);
    EXPECT_EQ(line->GetFontColor(), KS_COLOR(255, 10, 20, 30));
    // The margins run left, top, right, bottom. After the load they give a width of 200 - 10 - 6 =
    // 184, a height of 30 - 2 - 4 = 24, and a shift of (10 - 6) / 2 = 2 across and (2 - 4) / 2 =
    // -1 down.
    EXPECT_FLOAT_EQ(line->GetMargin(0), 10.0f);
    EXPECT_FLOAT_EQ(line->GetMargin(3), 4.0f);

    // AddObject is called directly because the fixture's Add also loads the textures, and this
    // part needs a line that is in the gui but not yet loaded.
    gui->AddObject(line);
    MoveTo(300, 200);
    Click();
    TypeText("ab");
    EXPECT_FALSE(line->IsFocused());
    EXPECT_EQ(Reports(), std::vector<std::string>());

    gui->LoadResources();
    EXPECT_EQ(line->GetAlignment(), HS_ML) << "the alignment given before the load is gone";
    // Margins 10, 2, 6, 4: input 184 x 24, moved (2, -1) off the centre.
    EXPECT_FLOAT_EQ(line->GetInputWidth(), 184.0f);
    EXPECT_FLOAT_EQ(line->GetInputArea().height, 24.0f);
    EXPECT_FLOAT_EQ(line->GetInputTransform().position.x, 2.0f);
    EXPECT_FLOAT_EQ(line->GetInputTransform().position.y, -1.0f);
    MoveTo(212, 200);  // the area now spans x 210..394
    Click();
    EXPECT_TRUE(line->IsFocused());
    // The length limit of 4 from the description outlives the load, unlike the text and the
    // alignment, so the o is refused.
    TypeText("hello");
    EXPECT_EQ(line->GetText(), L"hell");
}

TEST_F(WidgetLineboxTest, SetTextTakesOnlyTextsWithinTheLimits) {
    KC_GUI_LINEBOX* line = Add(MakeLine(), false);
    line->SetMaxLength(6);
    line->SetText(L"abcdef");
    EXPECT_EQ(line->GetText(), L"abcdef");
    // SetText puts the caret at the start, while typing leaves it behind the last character.
    EXPECT_EQ(line->GetCaretIndex(), 0u);
    // A text that breaks a limit is refused whole: it is not cut, and the old text stays.
    line->SetText(L"abcdefg");
    EXPECT_EQ(line->GetText(), L"abcdef") << "too long";
    line->SetMaxLength(0);
    line->SetText(std::wstring(20, L'a'));
    EXPECT_EQ(line->GetText(), L"abcdef") << "200 pixels do not fit into 192";
    // SetText asks only that the text fits, so 19 letters of 190 pixels pass here although typing
    // stops at 18.
    line->SetText(std::wstring(19, L'a'));
    EXPECT_EQ(line->GetText(), std::wstring(19, L'a'));
    // Lowering the pixel limit does not trim the text already held, which stays at 190 pixels;
    // only the next SetText is measured against it.
    line->SetMaxPixelWidth(100);
    line->SetText(L"abcdefghijk");
    EXPECT_EQ(line->GetText(), std::wstring(19, L'a')) << "wider than 100 pixels";
    line->SetText(L"");
    EXPECT_EQ(line->GetText(), L"");
}

TEST_F(WidgetLineboxTest, AlignmentByColumnAndTheCaretWhereItStands) {
    KC_GUI_LINEBOX* line = AddFocusedLine();
    struct Case {
        int32_t code;
        int32_t alignment;
        float x;  // of the text's frame: the font indents by half its margin of 20
    };
    // Only the column of the code counts, and an unknown code such as 42 falls back to left. Half
    // the input width is 96, so left stands at -96 + 10 = -86 and right at 96 + 10 = 106. The last
    // case leaves the line left aligned, which the drawing checks below rely on.
    for (const Case& c : {Case{HS_MR, HS_MR, 106.0f}, Case{HS_DR, HS_MR, 106.0f}, Case{HS_MU, HS_MID, 0.0f},
                          Case{HS_UL, HS_ML, -86.0f}, Case{42, HS_ML, -86.0f}}) {
        line->SetAlignment(c.code);
        EXPECT_EQ(line->GetAlignment(), c.alignment) << c.code;
        EXPECT_FLOAT_EQ(line->GetTextTransform().position.x, c.x) << c.code;
    }

    TypeText("ab");
    Edit("<");
    // Draws recorded so far are dropped, so the vertices counted below come from one Draw. They
    // lie four to a quad: a at 0, b at 4 and the caret at 8.
    TakeDraws();
    gui->Draw();
    const std::vector<KS_VERTEX> v = VerticesOf("font.png");
    ASSERT_EQ(v.size(), 12u) << "two letters and the caret";
    // Left aligned: the text starts at 300 - 86 and hangs 4 pixels (the
    // bottom margin) above the line's middle.
    EXPECT_FLOAT_EQ(v[0].x, 214.0f);
    EXPECT_FLOAT_EQ(v[0].y, 196.0f);
    EXPECT_FLOAT_EQ(v[4].x, 224.0f);
    EXPECT_FLOAT_EQ(v[8].x, 222.0f) << "the caret 2 pixels left of the second letter";
}

TEST_F(WidgetLineboxTest, TheCaretBlinksOnlyWhileFocused) {
    KC_GUI_LINEBOX* line = AddFocusedLine();
    line->SetCaretBlinkTime(0.5f);
    EXPECT_TRUE(line->IsCaretVisible());
    // Counting down from 0.5, two frames of 0.3 bring the timer to -0.1, yet the caret still
    // shows: the flip comes in the frame that finds the timer already run out.
    Frame(0.3f);
    Frame(0.3f);
    EXPECT_TRUE(line->IsCaretVisible());
    Frame(0.3f);  // the timer has run out: it restarts and the caret flips
    EXPECT_FALSE(line->IsCaretVisible());
    EXPECT_FLOAT_EQ(line->GetBlinkTimer(), 0.5f);
    TypeText("a");
    EXPECT_TRUE(line->IsCaretVisible()) << "a key shows the caret";
    EXPECT_FLOAT_EQ(line->GetBlinkTimer(), 0.5f);

    MoveTo(600, 600);
    Click();
    // The click beside the line takes the focus away, and the frame after it hides the caret. A
    // line without focus must not go on blinking.
    Frame();
    EXPECT_FALSE(line->IsCaretVisible());
    gui->Draw();
    EXPECT_EQ(VerticesOf("font.png").size(), 4u) << "the letter without the caret";
}

TEST_F(WidgetLineboxTest, GivesBackBothTextures) {
    Add(MakeLine(), false);
    EXPECT_EQ(Refs("line.png"), 1);
    EXPECT_EQ(Refs("font.png"), 1);
    EXPECT_EQ(Refs("font.xml"), 0) << "the font description goes back once read";
    gui->UnloadResources();
    EXPECT_EQ(Refs("line.png"), 0);
    EXPECT_EQ(Refs("font.png"), 0);
    // A second load must bring each count back to 1, not 2, which shows that load and unload are
    // paired.
    gui->LoadResources();
    EXPECT_EQ(Refs("line.png"), 1);
    EXPECT_EQ(Refs("font.png"), 1);
}

}  // namespace
