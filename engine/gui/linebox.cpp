/*
 * Edits one line of text in memory and draws it glyph by glyph with a caret between the glyphs.
 * Three frames are chained, the widget's, the input area's and the text's, so margins move the
 * second and alignment the third without touching the stored text. OnButtonDown sets the focus
 * that later key presses and the blinking in Update depend on. The geometry is computed only once
 * CreateFontAndBox has made the background, because it starts from the background's size.
 */
#include "linebox.h"

#include <vector>

#include "engine/app/core/globals.h"
#include "engine/base/text.h"
#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/render/mesh.h"
#include "gui_reader.h"
#include "widget_support.h"

namespace KSM {

namespace {

constexpr int32_t kFontCapacity = 600;

// Returns the first element whose name matches in any letter case, skipping text and comments
// between elements; the empty node returned otherwise tests as false.
pugi::xml_node ChildNoCase(const pugi::xml_node& element, const char* name) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && EqualsNoCase(child.name(), name)) return child;
    return pugi::xml_node();
}

// The variable exists for its initializer, which registers the reader under its tag during static
// initialization.
[[maybe_unused]] const bool kLineboxRegistered = RegisterGuiElement("LINEBOX", &ReadGuiLinebox);

}  // namespace

KC_GUI_LINEBOX::KC_GUI_LINEBOX(int32_t id, const std::string& textureName, const std::string& fontTextureName,
                               const std::string& fontName)
    : KC_GUI_OBJECT(id), m_textureName(textureName), m_fontTextureName(fontTextureName), m_fontName(fontName) {
    Reset();
}

KC_GUI_LINEBOX::~KC_GUI_LINEBOX() = default;

void KC_GUI_LINEBOX::Reset() {
    m_type = KS_GUI_TYPE_LINEBOX;
    // Assigning a fresh transform wipes the parent as well, so each link of the chain is set after
    // its assignment.
    m_inputTransform = KS_TRANSFORM();
    m_inputTransform.parent = m_transform;
    m_textTransform = KS_TRANSFORM();
    m_textTransform.parent = &m_inputTransform;
    m_blinkPeriod = 0.5f;
    m_blinkTimer = 0.5f;
    m_caretVisible = true;
    for (float& margin : m_margins) margin = 4.0f;
    m_maxLength = kUnlimitedLength;
    m_maxPixelWidth = kUnlimitedPixels;
    m_text.clear();
    m_caret = 0;
}

// Zero and negative counts become -1, which the length tests skip because they ask for m_maxLength
// >= 0 first.
void KC_GUI_LINEBOX::SetMaxLength(int32_t count) { m_maxLength = count > 0 ? count : kUnlimitedLength; }

void KC_GUI_LINEBOX::SetMaxPixelWidth(int32_t pixels) { m_maxPixelWidth = pixels > 0 ? pixels : kUnlimitedPixels; }

void KC_GUI_LINEBOX::SetCaretBlinkTime(float seconds) {
    m_blinkPeriod = seconds;
    m_blinkTimer = seconds;
    m_caretVisible = true;
}

void KC_GUI_LINEBOX::SetMargins(float left, float top, float right, float bottom) {
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
    // Before the first load the values are only stored; CreateFontAndBox applies them later.
    if (m_loaded) ApplyMargins();
}

void KC_GUI_LINEBOX::SetAlignment(int32_t code) {
    if (m_loaded) ApplyAlignment(code);
}

void KC_GUI_LINEBOX::SetFontColor(const KS_COLOR& color) {
    m_fontColor = color;
    if (m_font) m_font->SetColor(color.ToU32());
}

void KC_GUI_LINEBOX::SetText(const std::wstring& text) {
    if (!m_loaded) return;
    // A text that is too long or too wide is refused whole, never cut, and the old text stays. The
    // widths are inclusive here: 100 pixels of text fit an input area of 100.
    if (m_maxLength >= 0 && text.size() > static_cast<size_t>(m_maxLength)) return;
    const int32_t width = m_font->MeasureLine(text);
    if (static_cast<float>(width) > GetInputWidth() || width > m_maxPixelWidth) return;
    m_text = text;
    m_caret = 0;
}

void KC_GUI_LINEBOX::OnLoadResources() {
    if (!gResourceRepository) return;
    Acquire(m_texture, m_textureName);
    Acquire(m_fontTexture, m_fontTextureName);
    // The font and background outlive an unload, so a repeated load just hands them the textures
    // again.
    if (m_loaded) {
        m_background->KC_MESH::SetTexture(m_texture);
        m_font->SetTexture(m_fontTexture);
        return;
    }
    if (!m_texture || !m_fontTexture) return;  // no renderer to make textures
    pugi::xml_document* description = gResourceRepository->GetXml(m_fontName);
    if (!description) return;  // a later load tries again
    CreateFontAndBox(description->child("font"));
    gResourceRepository->Release(m_fontName);
}

void KC_GUI_LINEBOX::CreateFontAndBox(const pugi::xml_node& fontNode) {
    m_loaded = true;
    m_font = std::make_unique<KCFont>(fontNode, m_fontTexture, kFontCapacity);
    m_font->SetColor(m_fontColor.ToU32());
    m_font->SetLetterSpacing(0);
    m_background = std::make_unique<KS_QUAD>(m_texture, m_transform);
    m_background->SetHotSpot(HS_MID, 0.0f, 0.0f);
    // The input area has a frame of its own on the line box's, so that the
    // margins can move it off the centre of the background.
    m_inputArea.Init(KCHitArea::kRectangle, &m_inputTransform, m_background->GetWidth(), m_background->GetHeight());
    m_alignment = HS_ML;
    ApplyMargins();
}

void KC_GUI_LINEBOX::ApplyMargins() {
    const float width = m_background->GetWidth() - m_margins[0] - m_margins[2];
    const float height = m_background->GetHeight() - m_margins[1] - m_margins[3];
    m_inputArea.SetWidth(width);
    m_inputArea.SetHeight(height);
    // Half the difference of opposite margins is the shift of the centre. A 200 by 30 background
    // with margins 10, 4, 4, 4 gives an area of 186 by 22, moved 3 to the right and 0 vertically.
    m_inputTransform.SetPosition((m_margins[0] - m_margins[2]) / 2.0f, (m_margins[1] - m_margins[3]) / 2.0f, 0.0f);
    // The hit test measures from the pivot: at the area's centre the
    // rectangle is centred on the area's position.
    m_inputTransform.SetPivot(width / 2.0f, height / 2.0f, 0.0f);
    // The text's place is derived from the input width, so it must be recomputed after that has
    // changed.
    ApplyAlignment(m_alignment);
}

void KC_GUI_LINEBOX::ApplyAlignment(int32_t code) {
    const float indent = static_cast<float>(m_font->GetTextMargin() / 2);
    const float width = GetInputWidth();
    // Codes run row by row in threes, so the remainder is the column: 8 gives 2, the right one.
    // Anything outside 0 to 8 falls back to the left column, which also keeps a negative remainder
    // out.
    const int32_t column = (code >= 0 && code <= 8) ? code % 3 : 0;
    if (column == 1) {
        m_textTransform.SetPosition(0.0f, 0.0f, 0.0f);
        m_alignment = HS_MID;
    } else if (column == 2) {
        m_textTransform.SetPosition(indent + width / 2.0f, 0.0f, 0.0f);
        m_alignment = HS_MR;
    } else {
        m_textTransform.SetPosition(indent - width / 2.0f, 0.0f, 0.0f);
        m_alignment = HS_ML;
    }
}

bool KC_GUI_LINEBOX::MayInsert(wchar_t c, int lastKey) const {
    if (c == 0 || c == L'\t') return false;
    if (m_maxLength >= 0 && m_text.size() >= static_cast<size_t>(m_maxLength)) return false;
    const int32_t width = m_font->MeasureLine(m_text);
    if (width >= m_maxPixelWidth) return false;
    if (KCInput::IsControlKey(lastKey)) return false;
    if (m_excluded.find(c) != std::wstring::npos) return false;
    // Room for the character twice over keeps the text clear of the right edge.
    const float needed =
        static_cast<float>(width) + 2.0f * static_cast<float>(m_font->GetCharAdvance(c) + m_font->GetLetterSpacing());
    // With 80 pixels of text, an advance of 8 and no letter spacing, the area must be wider than
    // 96; at exactly 96 the character is refused.
    return GetInputWidth() > needed;
}

KS_GUI_EVENT* KC_GUI_LINEBOX::OnButtonDown() {
    m_event.code = KS_GUI_NOTHING;
    if (!m_loaded || !gInput) return nullptr;
    // A mouse press is settled here and never reaches the key handling. One outside the input area
    // takes the focus away and leaves the code at KS_GUI_NOTHING.
    if (gInput->IsPressed(KS_VK_LBUTTON)) {
        m_focused = m_inputArea.Contains(m_pointer.x, m_pointer.y);
        if (m_focused) m_event.code = KS_GUI_PRESS;
        return Reported();
    }
    if (!m_focused) return nullptr;
    const int lastKey = gInput->GetLastKey();
    // Each key holds the caret visible for a full period, so it does not vanish while someone
    // types or moves it.
    if (lastKey != 0) {
        m_caretVisible = true;
        m_blinkTimer = m_blinkPeriod;
    }
    // The editing keys return before the character path, so a character that comes with them is
    // not inserted. They report nothing: KS_GUI_CHANGE is set only for an insertion.
    switch (lastKey) {
        case KS_VK_BACK:
            if (m_caret > 0) {
                m_text.erase(m_caret - 1, 1);
                --m_caret;
            }
            return nullptr;
        case KS_VK_LEFT:
            if (m_caret > 0) --m_caret;
            return nullptr;
        case KS_VK_RIGHT:
            if (m_caret < m_text.size()) ++m_caret;
            return nullptr;
        case KS_VK_DELETE:
            if (m_caret < m_text.size()) m_text.erase(m_caret, 1);
            return nullptr;
        default:
            break;
    }
    // Takes just the first character of the input's buffer, so one call inserts at most one.
    const wchar_t c = gInput->GetChars()[0];
    if (!MayInsert(c, lastKey)) return nullptr;
    m_text.insert(m_text.begin() + static_cast<std::ptrdiff_t>(m_caret), c);
    ++m_caret;
    m_event.code = KS_GUI_CHANGE;
    return Reported();
}

KS_GUI_EVENT* KC_GUI_LINEBOX::OnMouseMove() { return nullptr; }

KS_GUI_EVENT* KC_GUI_LINEBOX::Update() {
    // The timer runs only with the focus. With a period of 0.5 and frames of 0.25 it goes 0.5,
    // 0.25, 0, and the third update flips the caret and refills it.
    if (!m_focused) {
        m_caretVisible = false;
    } else if (!(m_blinkTimer > 0.0f)) {
        m_blinkTimer = m_blinkPeriod;
        m_caretVisible = !m_caretVisible;
    } else {
        m_blinkTimer -= gFrameTime;
    }
    return nullptr;
}

void KC_GUI_LINEBOX::Draw() {
    if (!m_visible) return;
    if (m_background) m_background->DrawWorld();
    if (!m_font) return;

    // The glyphs are placed in the text's frame for this drawing only.
    KS_TRANSFORM* glyphs = m_font->GetTransform();
    const KS_TRANSFORM* previousParent = glyphs ? glyphs->parent : nullptr;
    if (glyphs) glyphs->parent = &m_textTransform;
    m_font->SetAlignment(m_alignment);

    const int32_t x0 = m_font->GetAlignOffsetX(m_text);
    const int32_t y = TruncToInt32(-m_margins[3]);
    const int32_t spacing = m_font->GetLetterSpacing();
    int32_t pen = 0;
    int32_t caretX = x0 - 2;
    for (size_t i = 0; i < m_text.size(); ++i) {
        // The caret sits before the character with its index. With x0 at 0, no spacing and
        // DrawChar returning 10 and then 8, index 1 puts it at 8 and index 2, past the end, at 16.
        if (i == m_caret) caretX = x0 + pen - 2;
        pen += m_font->DrawChar(m_text[i], x0 + pen, y) + spacing;
    }
    if (m_caret >= m_text.size()) caretX = x0 + pen - 2;
    if (m_caretVisible) m_font->DrawChar(kCaret, caretX, y);

    if (glyphs) glyphs->parent = previousParent;
}

void KC_GUI_LINEBOX::OnUnloadResources() {
    GiveBack(m_texture);
    GiveBack(m_fontTexture);
    // Both objects stay alive between unload and reload; passing the fields on after GiveBack
    // stops them from using a texture already returned.
    if (m_background) m_background->KC_MESH::SetTexture(m_texture);
    if (m_font) m_font->SetTexture(m_fontTexture);
}

// --- reader --------------------------------------------------------------------

KC_GUI_OBJECT* ReadGuiLinebox(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID", "TEXTURE", "FONT", "FONT_TEXTURE", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* line = new KC_GUI_LINEBOX(element.attribute("ID").as_int(), element.attribute("TEXTURE").as_string(),
                                    element.attribute("FONT_TEXTURE").as_string(), element.attribute("FONT").as_string());
    if (pugi::xml_attribute a = element.attribute("MAXLEN")) line->SetMaxLength(a.as_int());
    if (pugi::xml_attribute a = element.attribute("MAXLENPIX")) line->SetMaxPixelWidth(a.as_int());
    if (pugi::xml_attribute a = element.attribute("TEXT")) {
        std::wstring text;
        // Each byte becomes one wide character with the same value, so this is no UTF-8 decoding.
        // The step through unsigned char keeps bytes above 127 positive: 0xE9 gives 233, not a
        // negative number.
        for (const char* p = a.value(); *p; ++p) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
        line->SetText(text);
    }
    if (pugi::xml_attribute a = element.attribute("CARRY_BLINK_TIME")) line->SetCaretBlinkTime(a.as_float());
    if (pugi::xml_attribute a = element.attribute("FONT_COLOR")) {
        KS_COLOR color = line->GetFontColor();
        color.Parse(a.as_string());
        line->SetFontColor(color);
    }
    if (pugi::xml_attribute a = element.attribute("ALIGNMENT")) {
        const std::string alignment = a.as_string();
        line->SetAlignment(alignment == "RIGHT" ? HS_MR : alignment == "CENTER" ? HS_MID : HS_ML);
    }
    if (pugi::xml_node area = ChildNoCase(element, "INPUT_AREA")) {
        const std::vector<std::string> numbers = SplitString(area.text().as_string(), ' ', true);
        // Fewer than four numbers leave the margins of 4 in place; extra ones are ignored.
        if (numbers.size() >= 4)
            line->SetMargins(StringToFloat(numbers[0]), StringToFloat(numbers[1]), StringToFloat(numbers[2]),
                             StringToFloat(numbers[3]));
    }
    ReadGuiObjectCommon(line, element);
    return line;
}

}  // namespace KSM
