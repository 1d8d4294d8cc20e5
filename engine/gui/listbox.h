// A list box: text rows on a panel. A left click selects the row under the
// pointer, the up and down arrow keys move the selection while the pointer
// is over the list. The first rows are always the ones shown: the list does
// not scroll (a scroll texture and distance are kept but not used).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/render/font.h"
#include "engine/render/quad.h"
#include "gui_object.h"
#include "hit_area.h"
#include "panel.h"

namespace KSM {

class KC_GUI_LISTBOX : public KC_GUI_OBJECT {
public:
    static constexpr uint32_t kUnlimitedRows = 0xFFFFFFFFu;

    KC_GUI_LISTBOX(int32_t id, const std::string& highlightTexture, const std::string& panelTexture,
                   const std::string& scrollTexture, const std::string& fontTexture,
                   const std::string& fontName, float scrollButtonDistance);
    ~KC_GUI_LISTBOX() override;

    void Draw() override;
    // While the pointer is over the list: the arrow keys coming up move the
    // selection. Reports nothing.
    KS_GUI_EVENT* OnButtonUp() override;
    // A left click inside selects a row (code 7).
    KS_GUI_EVENT* OnButtonDown() override;
    // The focused flag follows the pointer; reports nothing.
    KS_GUI_EVENT* OnMouseMove() override;
    // Once loaded.
    void SetSize(int32_t width, int32_t height) override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

    // Appended unless the list already holds the maximum rows.
    void AddItem(const std::string& utf8);
    void AddItemW(const std::wstring& text);
    // No items and no selection.
    void Clear();
    // Empty for an index that is not an item.
    std::wstring GetItemText(int32_t index) const;
    // Null when no item is selected.
    const std::wstring* GetSelectedText() const;
    // The last item equal to the text becomes selected; nothing when none is.
    void SelectByText(const std::wstring& text);

    // Rows drawn; once loaded also the row pitch (panel height / n).
    void SetVisibleCount(int32_t count);
    void SetFontColor(uint32_t color);  // normal and selected colours alike
    void SetSelectedColor(uint32_t color);
    void SetLeftMargin(int32_t x) { m_leftMargin = x; }
    void SetUpperMargin(int32_t y) { m_upperMargin = y; }
    // The texture behind every row and the rows drawn (0 draws them all).
    void SetRowTexture(const std::string& name, int32_t count);
    void SetMaxRows(uint32_t count) { m_maxRows = count; }

    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    const std::vector<std::wstring>& GetItems() const { return m_items; }
    uint32_t GetMaxRows() const { return m_maxRows; }
    int32_t GetSelectedIndex() const { return m_selected; }
    int32_t GetVisibleCount() const { return m_rowsDrawn; }
    int32_t GetRowPitch() const { return m_rowPitch; }
    int32_t GetLeftMargin() const { return m_leftMargin; }
    int32_t GetUpperMargin() const { return m_upperMargin; }
    uint32_t GetFontColor() const { return m_fontColor; }
    uint32_t GetSelectedColor() const { return m_selectedColor; }
    const std::string& GetRowTextureName() const { return m_rowTextureName; }
    const std::string& GetScrollTextureName() const { return m_scrollTextureName; }
    float GetScrollButtonDistance() const { return m_scrollButtonDistance; }
    bool IsLoaded() const { return m_loaded; }
    KC_GUI_PANEL& GetPanel() { return *m_panel; }
    KCFont* GetFont() const { return m_font.get(); }
    const KCHitArea& GetHitArea() const { return m_hitArea; }

private:
    void CreateParts(const pugi::xml_node& fontNode);
    void UpdateRowPitch(float panelHeight);

    std::string m_rowTextureName;
    std::string m_highlightTextureName;
    std::string m_fontTextureName;
    std::string m_scrollTextureName;
    std::string m_panelTextureName;
    std::string m_fontName;
    KCHitArea m_hitArea;
    bool m_loaded = false;
    uint32_t m_maxRows = kUnlimitedRows;
    int32_t m_rowsDrawn = 3;
    int32_t m_selected = 0;
    int32_t m_textInsetDivisor = 20;
    int32_t m_rowPitch = 0;
    std::unique_ptr<KC_GUI_PANEL> m_panel;
    std::unique_ptr<KCFont> m_font;
    uint32_t m_fontColor = 0xFF000000u;
    uint32_t m_selectedColor = 0xFF000000u;
    // The textures the list holds itself (the panel holds its own).
    KS_TEXTURE* m_highlightTexture = nullptr;
    KS_TEXTURE* m_rowTexture = nullptr;
    KS_TEXTURE* m_fontTexture = nullptr;
    std::unique_ptr<KS_QUAD> m_highlightQuad;
    std::unique_ptr<KS_QUAD> m_rowQuad;
    KS_TRANSFORM m_highlightTransform;  // hang on the list's transform
    KS_TRANSFORM m_rowTransform;
    float m_scrollButtonDistance = 1.5f;
    std::vector<std::wstring> m_items;
    int32_t m_leftMargin = 0;
    int32_t m_upperMargin = 0;
};

KC_GUI_OBJECT* ReadGuiListbox(const pugi::xml_node& element);

}  // namespace KSM
