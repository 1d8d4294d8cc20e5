/*
 * Draws a greeting for the current player and recolours it while the pointer is over a rectangle
 * computed from an anchor object and two fonts. Settings supply the font names, so they must be
 * read before OnLoadResources looks the fonts up and measures the change-player text. Refresh
 * picks the greeting and name, pointer moves choose the colour through UpdateHover, and Draw
 * combines them. A missing font or anchor switches the hover off without an error.
 */
#include "title_top.h"

#include "engine/base/text.h"
#include "engine/data/localization.h"
#include "engine/gui/gui_object.h"
#include "engine/platform/input.h"
#include "engine/render/font.h"
#include "engine/render/font_manager.h"
#include "game/core/app.h"
#include "game/core/player.h"
#include "title.h"

namespace {

// Where the change-player spot sits below the anchor, in hover half heights.
constexpr float kHoverDrop = 0.7f;

// Without a string table the key itself is shown, so the text is never empty for want of a table.
std::wstring Localized(const char* key) {
    KSM::KCLocalization* strings = gcApp::Instance()->GetStrings();
    return strings ? strings->GetTextW(key) : KSM::Utf8ToWide(key);
}

}  // namespace

// An absent attribute leaves its member at the default from the class, so each setting can be
// given on its own.
void SG_WINDOW_TITLE_TOP::ReadSettings(const pugi::xml_node& settings) {
    if (const pugi::xml_attribute a = settings.attribute("text_color"))
        m_textColor = KSM::KS_COLOR::FromHex(a.as_string());
    if (const pugi::xml_attribute a = settings.attribute("text_color_highlight"))
        m_highlightColor = KSM::KS_COLOR::FromHex(a.as_string());
    if (const pugi::xml_attribute a = settings.attribute("font_big")) m_bigFontName = a.as_string();
    if (const pugi::xml_attribute a = settings.attribute("font_med")) m_medFontName = a.as_string();
    if (const pugi::xml_attribute a = settings.attribute("shift_x")) m_shiftX = KSM::StringToInt(a.as_string());
    if (const pugi::xml_attribute a = settings.attribute("shift_y")) m_shiftY = KSM::StringToInt(a.as_string());
}

void SG_WINDOW_TITLE_TOP::OnGuiLoaded(const pugi::xml_node&) { m_anchor = m_gui.FindById(kAnchor); }

void SG_WINDOW_TITLE_TOP::OnLoadResources() {
    KSM::KCFontManager* fonts = gcApp::Instance()->GetFonts();
    m_bigFont = fonts ? fonts->Find(m_bigFontName) : nullptr;
    m_medFont = fonts ? fonts->Find(m_medFontName) : nullptr;
    m_changePlayer = Localized("label_change_player");
    // The spot is measured in the medium font: without it there is no spot.
    if (m_bigFont && m_medFont) {
        // Half sizes are kept because the rectangle is built around a centre: a text 200 wide with
        // a line height of 30 gives 100 and 15.
        m_hoverHalfWidth = static_cast<float>(m_medFont->MeasureLine(m_changePlayer)) * 0.5f;
        m_hoverHalfHeight = static_cast<float>(m_medFont->GetLineHeight()) * 0.5f;
    }
}

// The name is kept apart from the greeting, which serves as the format in Draw. Clearing it stops
// a former player's name from lingering.
void SG_WINDOW_TITLE_TOP::Refresh() {
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (!player) {
        m_greeting = Localized("label_hello_player");
        m_playerName.clear();
    } else {
        m_greeting = Localized("label_hello_player_with_name");
        m_playerName = player->GetWideName();
    }
}

void SG_WINDOW_TITLE_TOP::Draw() {
    // The base draws first so that the greeting lies on top of the window.
    KCWindow::Draw();
    if (!m_bigFont) return;
    m_bigFont->SetAlignment(KSM::HS_MID);
    m_bigFont->SetColor(m_currentColor.value);
    m_bigFont->DrawFormat(m_current.position.x + static_cast<float>(m_shiftX),
                          m_current.position.y + static_cast<float>(m_shiftY), m_greeting.c_str(), m_playerName);
}

KSM::KS_GUI_EVENT* SG_WINDOW_TITLE_TOP::OnMouseMove() {
    // The base result is dropped: this window reports no event for a pointer move.
    KCWindow::OnMouseMove();
    UpdateHover();
    return nullptr;
}

// On false the four outputs are left unwritten, so callers must test the result before using them.
bool SG_WINDOW_TITLE_TOP::GetHoverRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
    if (!m_bigFont || !m_medFont || !m_anchor) return false;
    const KSM::KS_TRANSFORM world = m_anchor->GetTransform()->GetWorld();
    const float x = world.position.x;
    const float h = m_hoverHalfHeight;
    const float w = m_hoverHalfWidth;
    const float lineHeight = static_cast<float>(m_bigFont->GetLineHeight());
    // With the anchor at (400, 100), half sizes 100 and 15 and a big line height of 40, y is 100 +
    // 0.7 * 15 = 110.5. The rectangle then runs from 300 to 500 across and from 135 to 165 down,
    // the fractions being cut off by the casts.
    const float y = world.position.y + kHoverDrop * h;
    *left = static_cast<int32_t>(x - w);
    *right = static_cast<int32_t>(x + w);
    *top = static_cast<int32_t>(lineHeight + y - h);
    *bottom = static_cast<int32_t>(lineHeight + y + h);
    return true;
}

void SG_WINDOW_TITLE_TOP::UpdateHover() {
    if (!m_bigFont) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // The order of the tests matters: the pointer position may be null and is dereferenced last,
    // after GetHoverRect has filled the four edges.
    const bool inside = KSM::gPointerPosition && GetHoverRect(&left, &top, &right, &bottom) &&
                        KSM::PointInRect(*KSM::gPointerPosition, left, top, right, bottom);
    m_currentColor = inside ? m_highlightColor : m_textColor;
}

// An inactive window may get no further pointer moves, so the highlight is dropped here instead of
// waiting for UpdateHover.
void SG_WINDOW_TITLE_TOP::OnDeactivate() { m_currentColor = m_textColor; }

void SG_WINDOW_TITLE_TOP::OnGuiEvent(int32_t guiId) {
    if (guiId == kExit) AskExit();
}

void SG_WINDOW_TITLE_TOP::AskExit() { AskExitOn(GetManager()); }
