/*
 * Holds a wide string and draws it at its own transform once a shared font description has been
 * read. Loading has two stages: the first successful load sets the font up and latches m_loaded,
 * while later loads only take back the texture that an unload returned. The default texture marks
 * that nothing is held from the repository, so taking and releasing stay paired.
 */
#include "label.h"

#include <pugixml.hpp>

#include "engine/base/text.h"
#include "engine/files/resource_repository.h"
#include "engine/render/mesh.h"

namespace KSM {

KC_GUI_WLABEL::KC_GUI_WLABEL(int32_t id, const std::string& fontName, const std::string& fontTextureName,
                             const std::wstring& text)
    : KC_GUI_OBJECT(id), m_text(text), m_fontName(fontName), m_fontTextureName(fontTextureName) {
    m_type = KS_GUI_TYPE_WLABEL;
    m_font.SetParent(m_transform);
    m_font.SetTexture(DefaultTexture());
}

KC_GUI_WLABEL::~KC_GUI_WLABEL() = default;

void KC_GUI_WLABEL::SetText(const std::string& utf8) {
    m_text = Utf8ToWide(utf8);
    // UTF-8 never needs fewer bytes than the wide text has characters, so the byte count is a
    // sufficient upper bound: a two-byte letter reserves 2 glyphs and uses 1.
    m_font.ReserveGlyphs(static_cast<int32_t>(utf8.size()));
}

void KC_GUI_WLABEL::SetTextW(const std::wstring& text) {
    m_text = text;
    m_font.ReserveGlyphs(static_cast<int32_t>(text.size()));
}

void KC_GUI_WLABEL::Draw() {
    if (!m_visible || !m_loaded || m_text.empty()) return;
    m_font.DrawText(0.0f, 0.0f, m_text.c_str());
}

void KC_GUI_WLABEL::OnLoadResources() {
    if (!gResourceRepository) return;
    if (m_loaded) {
        // Unloaded since: take the texture again.
        KS_TEXTURE* current = m_font.GetTexture();
        if (!current || current == DefaultTexture()) m_font.SetTexture(gResourceRepository->GetTexture(m_fontTextureName));
        return;
    }
    KS_TEXTURE* texture = gResourceRepository->GetTexture(m_fontTextureName);
    pugi::xml_document* document = gResourceRepository->GetXml(m_fontName);
    if (!document) {
        // Without its description the label stays unloaded and keeps no texture.
        if (texture && texture != DefaultTexture()) gResourceRepository->ReleaseTexture(texture);
        return;
    }
    m_loaded = true;
    // Reading the description resets the font's colour and alignment, which
    // the label was given before (by its description or by a screen).
    const uint32_t color = m_font.GetColor();
    const int32_t alignment = m_font.GetAlignment();
    // The extra one keeps the requested glyph count above zero for an empty text.
    m_font.LoadShared(m_fontName, document, texture, static_cast<int32_t>(m_text.size()) + 1);
    m_font.SetColor(color);
    m_font.SetAlignment(alignment);
    // Comes after LoadShared so that the label's own height replaces the one from the description.
    if (m_lineHeight != 0) m_font.SetLineHeight(static_cast<int32_t>(m_lineHeight));
    gResourceRepository->ReleaseHandle(document);
}

void KC_GUI_WLABEL::OnUnloadResources() {
    KS_TEXTURE* texture = m_font.GetTexture();
    if (!texture || texture == DefaultTexture()) return;
    if (gResourceRepository) gResourceRepository->ReleaseTexture(texture);
    // Putting the default back makes a second unload return early instead of releasing twice, and
    // lets the next load see that the texture is due.
    m_font.SetTexture(DefaultTexture());
}

KC_GUI_WLABEL* FindWLabel(KC_GUI_OBJECT* node, int32_t id) {
    return node ? dynamic_cast<KC_GUI_WLABEL*>(node->FindById(id)) : nullptr;
}

KC_GUI_WLABEL* FindWLabel(KCGuiRoot* root, int32_t id) { return root ? FindWLabel(root->GetRoot(), id) : nullptr; }

bool SetWLabelText(KCGuiRoot* root, int32_t id, const std::wstring& text) {
    KC_GUI_WLABEL* label = FindWLabel(root, id);
    if (label) label->SetTextW(text);
    return label != nullptr;
}

}  // namespace KSM
