// The bar above the title: greets the current player in the big font and
// lights the greeting up while the pointer rests on the change-player spot,
// one line of the big font below the anchor (GUI id 1), as wide as the
// change-player text in the medium font. GUI id 3 asks to exit.
//
// Settings (attributes of the window's settings node, each optional):
// "text_color", "text_color_highlight" (hexadecimal AARRGGBB), "font_big",
// "font_med" (font names of the font list), "shift_x", "shift_y" (where the
// greeting stands from the window's position).
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/types.h"
#include "engine/gui/window.h"

namespace KSM {
class KCFont;
class KC_GUI_OBJECT;
}  // namespace KSM

class SG_WINDOW_TITLE_TOP : public KSM::KCWindow {
public:
    enum : int32_t { kAnchor = 1, kExit = 3 };

    // The window, then the greeting with the player's name.
    void Draw() override;
    // The window's own pointer handling, then the hover test; no event.
    KSM::KS_GUI_EVENT* OnMouseMove() override;
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    void ReadSettings(const pugi::xml_node& settings) override;
    // The greeting goes back to the text colour.
    void OnDeactivate() override;
    // The greeting for the current player, or the one without a name.
    void Refresh() override;
    // The fonts, the change-player text and the hover's half sizes.
    void OnLoadResources() override;
    void OnGuiEvent(int32_t guiId) override;

    void UpdateHover();
    // Opens "title_exit".
    void AskExit();

    // The hover rectangle as the test uses it (left, top, right, bottom);
    // false while it is off.
    bool GetHoverRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;

    KSM::KS_COLOR GetTextColor() const { return m_textColor; }
    KSM::KS_COLOR GetHighlightColor() const { return m_highlightColor; }
    KSM::KS_COLOR GetCurrentColor() const { return m_currentColor; }
    const std::string& GetBigFontName() const { return m_bigFontName; }
    const std::string& GetMedFontName() const { return m_medFontName; }
    KSM::KCFont* GetBigFont() const { return m_bigFont; }
    KSM::KCFont* GetMedFont() const { return m_medFont; }
    KSM::KC_GUI_OBJECT* GetAnchor() const { return m_anchor; }
    const std::wstring& GetGreetingFormat() const { return m_greeting; }
    const std::wstring& GetPlayerName() const { return m_playerName; }
    const std::wstring& GetChangePlayerText() const { return m_changePlayer; }
    float GetHoverHalfWidth() const { return m_hoverHalfWidth; }
    float GetHoverHalfHeight() const { return m_hoverHalfHeight; }
    int32_t GetShiftX() const { return m_shiftX; }
    int32_t GetShiftY() const { return m_shiftY; }

private:
    KSM::KS_COLOR m_textColor{0xFFFFFFFFu};
    KSM::KS_COLOR m_highlightColor{0xFFFF0000u};
    std::string m_bigFontName;
    std::string m_medFontName;
    KSM::KCFont* m_bigFont = nullptr;  // not owned
    KSM::KCFont* m_medFont = nullptr;  // not owned
    KSM::KC_GUI_OBJECT* m_anchor = nullptr;  // not owned
    std::wstring m_greeting;
    std::wstring m_playerName;
    std::wstring m_changePlayer;
    KSM::KS_COLOR m_currentColor{0xFFFFFFFFu};
    float m_hoverHalfWidth = 0.0f;
    float m_hoverHalfHeight = 0.0f;
    int32_t m_shiftX = 0;
    int32_t m_shiftY = 0;
};
