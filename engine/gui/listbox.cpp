/*
 * Shows a column of text rows on a panel and keeps one of them selected. Draw spaces the rows by
 * the pixel pitch in m_rowPitch and OnButtonDown divides by the same pitch to turn a pointer
 * position back into a row, so the two must agree. OnMouseMove sets the focus that clicks and key
 * releases require. Drawing starts at item 0, so items past the row count are held but not shown.
 * The font and quads are made once, at the first load that finds everything they need.
 */
#include "listbox.h"

#include <algorithm>
#include <climits>

#include "engine/base/text.h"
#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/render/mesh.h"
#include "gui_reader.h"
#include "widget_support.h"

namespace KSM {

namespace {

constexpr int32_t kFontCapacity = 600;
// Stands for a draw count of 0; Draw takes the smaller of this and the item count.
constexpr int32_t kAllRows = 99999;

[[maybe_unused]] const bool kListboxRegistered = RegisterGuiElement("LISTBOX", &ReadGuiListbox);

}  // namespace

KC_GUI_LISTBOX::KC_GUI_LISTBOX(int32_t id, const std::string& highlightTexture, const std::string& panelTexture,
                               const std::string& scrollTexture, const std::string& fontTexture,
                               const std::string& fontName, float scrollButtonDistance)
    : KC_GUI_OBJECT(id),
      m_highlightTextureName(highlightTexture),
      m_fontTextureName(fontTexture),
      m_scrollTextureName(scrollTexture),
      m_panelTextureName(panelTexture),
      m_fontName(fontName),
      m_panel(new KC_GUI_PANEL(1, panelTexture)),
      m_scrollButtonDistance(scrollButtonDistance) {
    m_type = KS_GUI_TYPE_LISTBOX;
    // The list drives its panel; the panel is no node of the tree.
    m_panel->SetMovable(false);
    m_panel->GetTransform()->parent = m_transform;
    m_highlightTransform.parent = m_transform;
    m_rowTransform.parent = m_transform;
}

KC_GUI_LISTBOX::~KC_GUI_LISTBOX() = default;

void KC_GUI_LISTBOX::AddItem(const std::string& utf8) { AddItemW(Utf8ToWide(utf8)); }

void KC_GUI_LISTBOX::AddItemW(const std::wstring& text) {
    // A full list drops the new text without a sign to the caller.
    if (m_items.size() < m_maxRows) m_items.push_back(text);
}

void KC_GUI_LISTBOX::Clear() {
    m_items.clear();
    m_selected = -1;
}

std::wstring KC_GUI_LISTBOX::GetItemText(int32_t index) const {
    if (index < 0 || index >= GetItemCount()) return std::wstring();
    return m_items[static_cast<size_t>(index)];
}

const std::wstring* KC_GUI_LISTBOX::GetSelectedText() const {
    // The pointer returned below refers into m_items and is lost when the list is cleared; copy
    // the text to keep it.
    if (m_selected < 0 || m_selected >= GetItemCount()) return nullptr;
    return &m_items[static_cast<size_t>(m_selected)];
}

void KC_GUI_LISTBOX::SelectByText(const std::wstring& text) {
    // Searching from the end makes the last of several equal texts win. Without a match the
    // selection stays as it was.
    for (int32_t i = GetItemCount() - 1; i >= 0; --i) {
        if (m_items[static_cast<size_t>(i)] == text) {
            m_selected = i;
            return;
        }
    }
}

// Whole pixels only: a height of 205 with 10 rows gives a pitch of 20, and the 5 left over stay at
// the bottom.
void KC_GUI_LISTBOX::UpdateRowPitch(float panelHeight) {
    // No rows to draw gives no pitch rather than a division by zero.
    m_rowPitch = m_rowsDrawn > 0 ? TruncToInt32(panelHeight) / m_rowsDrawn : 0;
}

void KC_GUI_LISTBOX::SetVisibleCount(int32_t count) {
    m_rowsDrawn = count;
    // Without a quad the panel has no height to divide yet; CreateParts computes the pitch at
    // loading.
    if (m_panel->GetQuad()) UpdateRowPitch(m_panel->GetPanelHeight());
}

void KC_GUI_LISTBOX::SetFontColor(uint32_t color) {
    m_fontColor = color;
    // Resets the selected colour as well, so a distinct one has to be set afterwards.
    m_selectedColor = color;
}

void KC_GUI_LISTBOX::SetSelectedColor(uint32_t color) { m_selectedColor = color; }

// The name takes effect at the first load, where CreateParts makes the row quad if it is not
// empty. The count shares m_rowsDrawn with SetVisibleCount, so the later call wins.
void KC_GUI_LISTBOX::SetRowTexture(const std::string& name, int32_t count) {
    m_rowTextureName = name;
    m_rowsDrawn = count == 0 ? kAllRows : count;
}

void KC_GUI_LISTBOX::SetSize(int32_t width, int32_t height) {
    if (!m_loaded) return;
    m_hitArea.SetWidth(static_cast<float>(width));
    m_hitArea.SetHeight(static_cast<float>(height));
    UpdateRowPitch(static_cast<float>(height));
    m_panel->SetSize(width, height);
    if (!m_font) return;
    const float lineHeight = static_cast<float>(m_font->GetLineHeight());
    for (KS_QUAD* quad : {m_highlightQuad.get(), m_rowQuad.get()}) {
        if (!quad) continue;
        quad->SetSize(static_cast<float>(width), lineHeight);
        quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    }
}

void KC_GUI_LISTBOX::OnLoadResources() {
    if (!gResourceRepository) return;
    Acquire(m_highlightTexture, m_highlightTextureName);
    if (!m_rowTextureName.empty()) Acquire(m_rowTexture, m_rowTextureName);
    Acquire(m_fontTexture, m_fontTextureName);
    m_panel->OnLoadResources();
    if (m_loaded) {
        if (m_highlightQuad) m_highlightQuad->KC_MESH::SetTexture(m_highlightTexture);
        if (m_rowQuad) m_rowQuad->KC_MESH::SetTexture(m_rowTexture);
        if (m_font) m_font->SetTexture(m_fontTexture);
        return;
    }
    // The parts need real textures from a renderer and the font description.
    if (!m_highlightTexture || !m_fontTexture || !m_panel->GetQuad()) return;
    if (!m_rowTextureName.empty() && !m_rowTexture) return;
    pugi::xml_document* description = gResourceRepository->GetXml(m_fontName);
    if (!description) return;  // a later load tries again
    CreateParts(description->child("font"));
    gResourceRepository->Release(m_fontName);
}

void KC_GUI_LISTBOX::CreateParts(const pugi::xml_node& fontNode) {
    m_loaded = true;
    UpdateRowPitch(m_panel->GetPanelHeight());
    m_font = std::make_unique<KCFont>(fontNode, m_fontTexture, kFontCapacity);
    m_font->SetColor(m_fontColor);
    if (!m_rowTextureName.empty()) {
        m_rowQuad = std::make_unique<KS_QUAD>(m_rowTexture, &m_rowTransform);
        m_rowQuad->SetHotSpot(HS_MID, 0.0f, 0.0f);
        // With a row texture its height decides the spacing and replaces the pitch just derived
        // from the panel: a strip 24 high puts the rows 24 apart.
        m_rowPitch = TruncToInt32(m_rowQuad->GetHeight());
    }
    m_highlightQuad = std::make_unique<KS_QUAD>(m_highlightTexture, &m_highlightTransform);
    m_highlightQuad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    KS_QUAD* panel = m_panel->GetQuad();
    m_hitArea.Init(KCHitArea::kRectangle, m_panel->GetTransform(), panel->GetWidth(), panel->GetHeight());
}

void KC_GUI_LISTBOX::OnUnloadResources() {
    GiveBack(m_highlightTexture);
    GiveBack(m_rowTexture);
    GiveBack(m_fontTexture);
    if (m_highlightQuad) m_highlightQuad->KC_MESH::SetTexture(m_highlightTexture);
    if (m_rowQuad) m_rowQuad->KC_MESH::SetTexture(m_rowTexture);
    if (m_font) m_font->SetTexture(m_fontTexture);
    m_panel->OnUnloadResources();
}

void KC_GUI_LISTBOX::Draw() {
    if (!m_loaded || !m_visible) return;
    m_panel->Draw();
    // With no pitch the rows would all fall on one line, so just the panel is shown.
    if (!m_font || m_rowPitch <= 0) return;

    // Text is placed in world coordinates, whereas the quads below use offsets from the list's
    // frame; hence two sets of positions for the same row.
    const KS_TRANSFORM world = m_panel->GetTransform()->GetWorld();
    const int32_t panelWidth = TruncToInt32(m_panel->GetQuad()->GetWidth());
    const int32_t panelHeight = TruncToInt32(m_panel->GetQuad()->GetHeight());
    const int32_t lineHeight = m_font->GetLineHeight();
    // The text starts a twentieth of the panel's width in from its left edge,
    // each line centred on its row.
    const float x0 = world.position.x - static_cast<float>(panelWidth / 2 - panelWidth / m_textInsetDivisor);
    // For a panel 200 high, a pitch of 20 and a line height of 16 the offset is 100 - 10 + 8 = 98:
    // the text begins 98 above the centre, 8 above the middle of row 0 at -90.
    const float y0 = world.position.y - static_cast<float>(panelHeight / 2 - m_rowPitch / 2 + lineHeight / 2);

    const int32_t rows = std::min(m_rowsDrawn, GetItemCount());
    for (int32_t i = 0; i < rows; ++i) {
        const float y = static_cast<float>(m_rowPitch * i - panelHeight / 2 + m_rowPitch / 2);
        if (m_rowQuad) {
            m_rowTransform.SetPosition(0.0f, y, 0.0f);
            m_rowQuad->DrawWorld();
        }
        uint32_t color = m_fontColor;
        if (i == m_selected) {
            m_highlightTransform.SetPosition(0.0f, y, 0.0f);
            m_highlightQuad->DrawWorld();
            color = m_selectedColor;
        }
        // Set for every row because the font keeps the colour of the row before.
        m_font->SetColor(color);
        m_font->DrawText(TruncToInt32(static_cast<float>(m_leftMargin) + x0),
                         TruncToInt32(static_cast<float>(m_rowPitch * i) + y0) + m_upperMargin,
                         m_items[static_cast<size_t>(i)]);
    }
}

KS_GUI_EVENT* KC_GUI_LISTBOX::OnMouseMove() {
    if (!m_loaded) return nullptr;
    // Both button handlers give up without this flag, so a move over the list must come before a
    // click or key counts.
    m_focused = m_hitArea.Contains(m_pointer.x, m_pointer.y);
    return nullptr;
}

KS_GUI_EVENT* KC_GUI_LISTBOX::OnButtonDown() {
    m_event.code = KS_GUI_NOTHING;
    if (!m_loaded || !m_focused || !gInput || !gInput->IsPressed(KS_VK_LBUTTON)) return nullptr;
    if (!m_hitArea.Contains(m_pointer.x, m_pointer.y)) return nullptr;
    // Without rows there is nothing to select.
    if (m_rowPitch <= 0 || m_rowsDrawn <= 0) return nullptr;
    const float top = m_transform->GetWorld().position.y - m_panel->GetPanelHeight() / 2.0f;
    // With the top edge at 100 and a pitch of 20, a pointer at 145 gives 45 / 20 = 2.25, which is
    // row 2.
    const int32_t row = TruncToInt32((m_pointer.y - top) / static_cast<float>(m_rowPitch));
    // A click below the last item selects the last one; in an empty list the result is -1, no
    // selection.
    m_selected = std::min(row, GetItemCount() - 1);
    m_event.code = KS_GUI_PRESS;
    return Reported();
}

KS_GUI_EVENT* KC_GUI_LISTBOX::OnButtonUp() {
    if (!m_loaded || !m_focused || !gInput) return nullptr;
    if (gInput->IsReleased(KS_VK_DOWN)) {
        // From no selection (-1) this goes to item 0, and at the last item it stays there. Neither
        // key reports an event; the change shows only in the selection itself.
        m_selected = std::min(m_selected + 1, GetItemCount() - 1);
    } else if (gInput->IsReleased(KS_VK_UP)) {
        m_selected = std::max(m_selected - 1, 0);
    }
    return nullptr;
}

// --- reader --------------------------------------------------------------------

KC_GUI_OBJECT* ReadGuiListbox(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID",   "LIST_TEXTURE", "PANEL_TEXTURE", "SLIDER12_TEXTURE",
                                            "FONT", "FONT_TEXTURE", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* list = new KC_GUI_LISTBOX(element.attribute("ID").as_int(), element.attribute("LIST_TEXTURE").as_string(),
                                    element.attribute("PANEL_TEXTURE").as_string(),
                                    element.attribute("SLIDER12_TEXTURE").as_string(),
                                    element.attribute("FONT_TEXTURE").as_string(), element.attribute("FONT").as_string(),
                                    element.attribute("SLIDER_BTN_DIST").as_float(1.5f));
    // The row limit first, so that it holds for the items of the description too.
    if (pugi::xml_attribute a = element.attribute("MAX_ROW")) list->SetMaxRows(a.as_uint());
    // Only the first ITEMS element counts, because the loop ends once its children are added.
    for (pugi::xml_node items = element.first_child(); items; items = items.next_sibling()) {
        if (items.type() != pugi::node_element || !EqualsNoCase(items.name(), "ITEMS")) continue;
        for (pugi::xml_node item = items.first_child(); item; item = item.next_sibling())
            if (item.type() == pugi::node_element) list->AddItem(item.text().as_string());
        break;
    }
    // Larger counts are cut to INT32_MAX so that the cast cannot turn them negative.
    if (pugi::xml_attribute a = element.attribute("VISIBLE_COUNT"))
        list->SetVisibleCount(static_cast<int32_t>(std::min<unsigned>(a.as_uint(), INT32_MAX)));
    if (pugi::xml_attribute a = element.attribute("LEFT_MARGIN")) list->SetLeftMargin(a.as_int());
    if (pugi::xml_attribute a = element.attribute("UPPER_MARGIN")) list->SetUpperMargin(a.as_int());
    if (pugi::xml_attribute a = element.attribute("FONT_COLOR")) {
        KS_COLOR color(list->GetFontColor());
        color.Parse(a.as_string());
        list->SetFontColor(color.ToU32());
    }
    // Read after FONT_COLOR, whose setter would overwrite it; with FONT_COLOR alone the selected
    // row is drawn in that same colour.
    if (pugi::xml_attribute a = element.attribute("FONT_SELECTED_COLOR")) {
        KS_COLOR color(list->GetSelectedColor());
        color.Parse(a.as_string());
        list->SetSelectedColor(color.ToU32());
    }
    pugi::xml_attribute rowTexture = element.attribute("ROW_TEXTURE");
    pugi::xml_attribute drawCount = element.attribute("DRAW_COUNT");
    // Neither attribute works alone. Coming after VISIBLE_COUNT, this replaces its row count, and
    // a DRAW_COUNT of 0 means all items.
    if (rowTexture && drawCount) list->SetRowTexture(rowTexture.as_string(), drawCount.as_int());
    ReadGuiObjectCommon(list, element);
    return list;
}

}  // namespace KSM
