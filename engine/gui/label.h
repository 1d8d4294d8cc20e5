// A line (or lines) of wide text drawn with a bitmap font.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/bitmap_font.h"
#include "gui_object.h"

namespace KSM {

class KC_GUI_WLABEL : public KC_GUI_OBJECT {
public:
    // Nothing is loaded until OnLoadResources.
    KC_GUI_WLABEL(int32_t id, const std::string& fontName, const std::string& fontTextureName,
                  const std::wstring& text);
    ~KC_GUI_WLABEL() override;

    // UTF-8 text; the font reserves a glyph per byte.
    void SetText(const std::string& utf8);
    void SetTextW(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }

    void SetColor(uint32_t argb) { m_font.SetColor(argb); }
    uint32_t GetColor() const { return m_font.GetColor(); }
    // Alignment by hot-spot code (0-8).
    void SetHotSpot(int32_t code) { m_font.SetAlignment(code); }
    // 0 keeps the font description's own; applied when the font is loaded.
    void SetLineHeight(uint32_t height) { m_lineHeight = height; }
    uint32_t GetLineHeight() const { return m_lineHeight; }

    const std::string& GetFontName() const { return m_fontName; }
    const std::string& GetFontTextureName() const { return m_fontTextureName; }
    KCBitmapFont& GetFont() { return m_font; }
    bool IsLoaded() const { return m_loaded; }

    // The text passes through the font's formatter with no arguments: "%%"
    // draws one percent sign.
    void Draw() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

private:
    std::wstring m_text;
    KCBitmapFont m_font;
    std::string m_fontName;
    std::string m_fontTextureName;
    uint32_t m_lineHeight = 0;
    bool m_loaded = false;
};

// The wide-text label with that id in a tree; null when the id is missing
// or names another kind of widget.
KC_GUI_WLABEL* FindWLabel(KCGuiRoot* root, int32_t id);
KC_GUI_WLABEL* FindWLabel(KC_GUI_OBJECT* node, int32_t id);
// Sets the text of that label when there is one; false otherwise.
bool SetWLabelText(KCGuiRoot* root, int32_t id, const std::wstring& text);

}  // namespace KSM
