// Panels: textured rectangles that report enter, leave, press and click and
// that the left button can drag.
//
// KC_GUI_PANEL is one quad at its texture's size. KC_GUI_PANEL9 is drawn
// from nine pieces (four corners, four edges that repeat their texture along
// the side, a centre that repeats both ways) so that it can take any size
// from the two upper corners' width and the side edges' height upwards.
//
// A drag starts with a left press while hovered and ends with a left
// release while hovered and focused; a movable panel follows the pointer in
// between, keeping the offset at which it was grabbed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/base/types.h"
#include "engine/render/quad.h"
#include "gui_object.h"
#include "hit_area.h"

namespace KSM {

// The input rules both panels share (panel.cpp).
template <typename Panel>
struct KCPanelInput;

class KC_GUI_PANEL : public KC_GUI_OBJECT {
public:
    KC_GUI_PANEL(int32_t id, const std::string& textureName);
    // Deletes the quad and the grab record; the four callback records belong
    // to whoever set them.
    ~KC_GUI_PANEL() override;

    void Draw() override;
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void SetSize(int32_t width, int32_t height) override;
    // The first load sizes the panel to its texture, replacing a size set before.
    void OnLoadResources() override;
    void OnUnloadResources() override;

    void SetMovable(bool movable) { m_movable = movable; }
    bool IsMovable() const { return m_movable; }
    // Run with the panel at every step of a drag. Owned from then on (an
    // earlier record is deleted).
    void SetGrabCallback(KCCallback* record);
    KCCallback* GetGrabCallback() const { return m_grab; }

    const std::string& GetTextureName() const { return m_textureName; }
    float GetPanelWidth() const { return m_width; }
    float GetPanelHeight() const { return m_height; }
    KS_POINT GetGrabOffset() const { return KS_POINT(m_grabX, m_grabY); }
    KS_QUAD* GetQuad() const { return m_quad; }
    const KCHitArea& GetHitArea() const { return m_hitArea; }
    bool IsHovered() const { return m_hovered; }
    bool IsDragging() const { return m_dragging; }
    bool IsLoaded() const { return m_loaded; }

private:
    friend struct KCPanelInput<KC_GUI_PANEL>;

    bool m_movable = true;
    KCCallback* m_grab = nullptr;  // owned
    std::string m_textureName;
    float m_width = 0.0f;
    float m_height = 0.0f;
    int32_t m_grabX = 0;
    int32_t m_grabY = 0;
    KS_QUAD* m_quad = nullptr;  // owned, made at the first load
    KCHitArea m_hitArea;
    bool m_hovered = false;
    bool m_dragging = false;
    bool m_loaded = false;
};

class KC_GUI_PANEL9 : public KC_GUI_OBJECT {
public:
    // The nine pieces in reading order.
    enum : int32_t {
        kUpperLeft = 0,
        kTop,
        kUpperRight,
        kLeft,
        kCentre,
        kRight,
        kLowerLeft,
        kBottom,
        kLowerRight,
        kPieces
    };
    using KS_TEXTURE_NAMES = std::array<std::string, kPieces>;

    KC_GUI_PANEL9(int32_t id, const KS_TEXTURE_NAMES& textureNames);
    ~KC_GUI_PANEL9() override;  // deletes the quads and the grab record

    void Draw() override;
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    // Never below the minimum size; laid out again once loaded.
    void SetSize(int32_t width, int32_t height) override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

    void SetMovable(bool movable) { m_movable = movable; }
    bool IsMovable() const { return m_movable; }
    void SetGrabCallback(KCCallback* record);  // owned from then on
    KCCallback* GetGrabCallback() const { return m_grab; }

    const KS_TEXTURE_NAMES& GetTextureNames() const { return m_textureNames; }
    float GetPanelWidth() const { return m_width; }
    float GetPanelHeight() const { return m_height; }
    float GetMinimumWidth() const { return m_minWidth; }
    float GetMinimumHeight() const { return m_minHeight; }
    KS_POINT GetGrabOffset() const { return KS_POINT(m_grabX, m_grabY); }
    // Null before the first load.
    KS_QUAD* GetQuad(int32_t piece) const;
    const KCHitArea& GetHitArea() const { return m_hitArea; }
    bool IsHovered() const { return m_hovered; }
    bool IsDragging() const { return m_dragging; }
    bool IsLoaded() const { return m_loaded; }

private:
    friend struct KCPanelInput<KC_GUI_PANEL9>;

    void Layout();

    bool m_movable = false;
    KCCallback* m_grab = nullptr;  // owned
    bool m_hovered = false;
    bool m_dragging = false;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_minWidth = 0.0f;
    float m_minHeight = 0.0f;
    int32_t m_grabX = 0;
    int32_t m_grabY = 0;
    std::array<KS_QUAD*, kPieces> m_quads{};  // owned, made at the first load
    std::array<KS_VECTOR2, kPieces> m_pieceSizes;  // each piece's texture size
    std::array<KS_TRANSFORM, kPieces> m_pieceTransforms;  // hang on the panel's
    KS_TEXTURE_NAMES m_textureNames;
    // The hit area's frame: on the panel's position, its pivot at the centre
    // of the panel, so that the rectangle is centred there.
    KS_TRANSFORM m_hitTransform;
    KCHitArea m_hitArea;
    bool m_loaded = false;
};

// Readers of the PANEL and PANEL9 elements.
KC_GUI_OBJECT* ReadGuiPanel(const pugi::xml_node& element);
KC_GUI_OBJECT* ReadGuiPanel9(const pugi::xml_node& element);

}  // namespace KSM
