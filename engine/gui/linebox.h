// An edit line: one line of text with a blinking caret.
//
// A left click inside its input area gives it the focus (code 7); while
// focused, typed characters are inserted at the caret (code 10), backspace
// and delete remove one, and the left and right arrows move the caret.
// Typing never breaks a limit: a maximum number of characters, a maximum
// width in pixels, the width of the input area, and a list of excluded
// characters. Its font and quads are made at the first resource load; until
// then it takes no input, and texts and alignments given to it are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/base/types.h"
#include "engine/render/font.h"
#include "engine/render/quad.h"
#include "gui_object.h"
#include "hit_area.h"

namespace KSM {

class KC_GUI_LINEBOX : public KC_GUI_OBJECT {
public:
    static constexpr int32_t kUnlimitedLength = -1;
    static constexpr int32_t kUnlimitedPixels = 0x7fffffff;
    // The caret's character, drawn 2 pixels left of the caret position.
    static constexpr wchar_t kCaret = L'|';

    KC_GUI_LINEBOX(int32_t id, const std::string& textureName, const std::string& fontTextureName,
                   const std::string& fontName);
    ~KC_GUI_LINEBOX() override;

    // Blinks the caret while focused; reports nothing.
    KS_GUI_EVENT* Update() override;
    void Draw() override;
    // Mouse presses and key presses alike.
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

    const std::wstring& GetText() const { return m_text; }
    // Once loaded: taken only when it fits every limit; the caret goes to 0.
    void SetText(const std::wstring& text);
    // 0 (or less) means unlimited.
    void SetMaxLength(int32_t count);
    void SetMaxPixelWidth(int32_t pixels);
    // The blink period; the caret shows and its timer restarts.
    void SetCaretBlinkTime(float seconds);
    void SetExcludedChars(const std::wstring& chars) { m_excluded = chars; }
    // Of the input area inside the background.
    void SetMargins(float left, float top, float right, float bottom);
    // Hot-spot code; only its column counts (left, centre, right). Once loaded.
    void SetAlignment(int32_t code);
    void SetFontColor(const KS_COLOR& color);

    int32_t GetMaxLength() const { return m_maxLength; }
    int32_t GetMaxPixelWidth() const { return m_maxPixelWidth; }
    const std::wstring& GetExcludedChars() const { return m_excluded; }
    // 3 left, 4 centre, 5 right.
    int32_t GetAlignment() const { return m_alignment; }
    uint32_t GetCaretIndex() const { return m_caret; }
    bool IsCaretVisible() const { return m_caretVisible; }
    float GetBlinkPeriod() const { return m_blinkPeriod; }
    float GetBlinkTimer() const { return m_blinkTimer; }
    const KS_COLOR& GetFontColor() const { return m_fontColor; }
    float GetMargin(int32_t side) const { return m_margins[side & 3]; }  // left, top, right, bottom
    bool IsLoaded() const { return m_loaded; }
    KCFont* GetFont() const { return m_font.get(); }
    KS_QUAD* GetBackground() const { return m_background.get(); }
    const KCHitArea& GetInputArea() const { return m_inputArea; }
    const KS_TRANSFORM& GetInputTransform() const { return m_inputTransform; }
    const KS_TRANSFORM& GetTextTransform() const { return m_textTransform; }
    // The input area's width (0 before the first load).
    float GetInputWidth() const { return m_inputArea.width; }

private:
    void Reset();
    void CreateFontAndBox(const pugi::xml_node& fontNode);
    void ApplyMargins();
    void ApplyAlignment(int32_t code);
    bool MayInsert(wchar_t c, int lastKey) const;

    float m_margins[4] = {4.0f, 4.0f, 4.0f, 4.0f};
    std::wstring m_text;
    std::wstring m_excluded;
    KCHitArea m_inputArea;
    KS_TRANSFORM m_inputTransform;  // hangs on the line box's transform
    std::unique_ptr<KCFont> m_font;
    std::unique_ptr<KS_QUAD> m_background;
    std::string m_textureName;
    std::string m_fontTextureName;
    std::string m_fontName;
    KS_COLOR m_fontColor;
    KS_TRANSFORM m_textTransform;  // hangs on the input area's transform
    int32_t m_alignment = 3;
    uint32_t m_caret = 0;
    int32_t m_maxLength = kUnlimitedLength;
    int32_t m_maxPixelWidth = kUnlimitedPixels;
    bool m_caretVisible = true;
    float m_blinkPeriod = 0.5f;
    float m_blinkTimer = 0.5f;
    bool m_loaded = false;
    KS_TEXTURE* m_texture = nullptr;      // the background's
    KS_TEXTURE* m_fontTexture = nullptr;  // the font's
};

KC_GUI_OBJECT* ReadGuiLinebox(const pugi::xml_node& element);

}  // namespace KSM
