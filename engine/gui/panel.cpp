/*
 * Implements two draggable textured panels, one drawn as a single quad and one assembled from nine
 * pieces, and the readers that build them from XML elements. Pointer moves, presses and releases
 * of both classes pass through one shared template, which keeps the hover, focus and drag state in
 * the panel itself. A move sets the hover flag that later presses and releases test, so input
 * depends on moves being delivered first. Quads and hit areas are set up by the first successful
 * load; a nine-piece panel then recomputes its geometry in one layout step whenever its size
 * changes or its resources are loaded again.
 */
#include "panel.h"

#include <algorithm>

#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/render/mesh.h"
#include "gui_reader.h"
#include "widget_support.h"

namespace KSM {

namespace {

// Address modes of the render-state key: bit 0 wraps u, bit 1 wraps v.
constexpr uint32_t kClamp = 0;
constexpr uint32_t kWrapU = 1;
constexpr uint32_t kWrapV = 2;
constexpr uint32_t kWrapBoth = 3;

// These initialisers run during static initialisation and register the readers under their element
// names. Nothing refers to the constants afterwards, hence maybe_unused.
[[maybe_unused]] const bool kPanelRegistered = RegisterGuiElement("PANEL", &ReadGuiPanel);
[[maybe_unused]] const bool kPanel9Registered = RegisterGuiElement("PANEL9", &ReadGuiPanel9);

}  // namespace

// The three input operations, shared by both panel classes through this
// small template (their fields have the same names and meanings).
template <typename Panel>
struct KCPanelInput {
    // Hover is tested against the panel's place before this step moves it. Enter and leave fire
    // only when the hover flag flips, not on every move inside or outside.
    static KS_GUI_EVENT* Move(Panel& p, const KCHitArea& area) {
        p.m_event.code = KS_GUI_NOTHING;
        const bool inside = area.Contains(p.m_pointer.x, p.m_pointer.y);
        if (inside && !p.m_hovered) {
            p.InvokeEnter();
            p.m_event.code = KS_GUI_ENTER;
            p.m_hovered = true;
        } else if (!inside && p.m_hovered) {
            p.InvokeLeave();
            p.m_event.code = KS_GUI_LEAVE;
            p.m_hovered = false;
        }
        // The drag code replaces an enter or leave code from the same move, though those callbacks
        // have already run. The position is set before the grab record is invoked, so the callback
        // sees the panel where it now stands.
        if (p.m_dragging && p.m_movable) {
            p.SetPosition(p.m_pointer.x - static_cast<float>(p.m_grabX), p.m_pointer.y - static_cast<float>(p.m_grabY),
                          0.0f);
            InvokeWith(p.m_grab, &p);
            p.m_event.code = KS_GUI_DRAG;
        }
        return p.Reported();
    }

    static KS_GUI_EVENT* Down(Panel& p) {
        p.m_event.code = KS_GUI_NOTHING;
        if (!LeftJustDown()) return nullptr;
        // A left press elsewhere drops the focus, so pressing outside and releasing over the panel
        // makes no click.
        if (!p.m_hovered) {
            p.m_focused = false;
            return nullptr;
        }
        const KS_VECTOR3& position = p.m_transform->position;
        // The grab offset is cut to whole pixels: with the pointer at x 150.7 and the panel at
        // 100, it is 50, and the next drag step puts the panel at 100.7 even if the pointer has
        // not moved. The shift stays below one pixel per axis.
        p.m_grabX = TruncToInt32(p.m_pointer.x - position.x);
        p.m_grabY = TruncToInt32(p.m_pointer.y - position.y);
        // Set for panels that cannot move too; the move step checks the movable flag separately.
        // Drag and focus are in place before the press callback runs.
        p.m_dragging = true;
        p.m_focused = true;
        p.InvokePress();
        p.m_event.code = KS_GUI_PRESS;
        return p.Reported();
    }

    static KS_GUI_EVENT* Up(Panel& p) {
        p.m_event.code = KS_GUI_NOTHING;
        if (!(p.m_hovered && p.m_focused && LeftJustUp())) return nullptr;
        p.m_dragging = false;
        p.InvokeClick();
        p.m_event.code = KS_GUI_CLICK;
        return p.Reported();
    }
};

// --- KC_GUI_PANEL --------------------------------------------------------------

KC_GUI_PANEL::KC_GUI_PANEL(int32_t id, const std::string& textureName)
    : KC_GUI_OBJECT(id), m_textureName(textureName) {
    m_type = KS_GUI_TYPE_PANEL;
}

KC_GUI_PANEL::~KC_GUI_PANEL() {
    delete m_quad;
    delete m_grab;
}

void KC_GUI_PANEL::SetGrabCallback(KCCallback* record) {
    // Setting the record already held must do nothing, otherwise it would be deleted and then kept
    // as a dangling pointer. Null removes the current record.
    if (record == m_grab) return;
    delete m_grab;
    m_grab = record;
}

void KC_GUI_PANEL::Draw() {
    if (m_quad && m_visible) m_quad->DrawWorld();
}

KS_GUI_EVENT* KC_GUI_PANEL::OnMouseMove() { return KCPanelInput<KC_GUI_PANEL>::Move(*this, m_hitArea); }
KS_GUI_EVENT* KC_GUI_PANEL::OnButtonDown() { return KCPanelInput<KC_GUI_PANEL>::Down(*this); }
KS_GUI_EVENT* KC_GUI_PANEL::OnButtonUp() { return KCPanelInput<KC_GUI_PANEL>::Up(*this); }

void KC_GUI_PANEL::SetSize(int32_t width, int32_t height) {
    m_width = static_cast<float>(width);
    m_height = static_cast<float>(height);
    if (m_quad) {
        m_quad->SetSize(m_width, m_height);
        m_quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    }
    // The hit area is initialised only by the load, so before that the size is merely stored.
    if (m_loaded) {
        m_hitArea.SetWidth(m_width);
        m_hitArea.SetHeight(m_height);
    }
}

void KC_GUI_PANEL::OnLoadResources() {
    if (!LoadQuad(m_loaded, m_quad, m_textureName, m_transform)) return;
    m_quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    m_width = m_quad->GetWidth();
    m_height = m_quad->GetHeight();
    m_hitArea.Init(KCHitArea::kRectangle, m_transform, m_width, m_height);
}

void KC_GUI_PANEL::OnUnloadResources() { GiveBack(m_quad); }

// --- KC_GUI_PANEL9 -------------------------------------------------------------

KC_GUI_PANEL9::KC_GUI_PANEL9(int32_t id, const KS_TEXTURE_NAMES& textureNames)
    : KC_GUI_OBJECT(id), m_textureNames(textureNames) {
    m_type = KS_GUI_TYPE_PANEL9;
    // The pieces hang on the panel's transform, so moving the panel carries all nine along without
    // a new layout.
    for (KS_TRANSFORM& transform : m_pieceTransforms) transform.parent = m_transform;
    m_hitTransform.parent = m_transform;
}

KC_GUI_PANEL9::~KC_GUI_PANEL9() {
    for (KS_QUAD* quad : m_quads) delete quad;
    delete m_grab;
}

KS_QUAD* KC_GUI_PANEL9::GetQuad(int32_t piece) const {
    return piece >= 0 && piece < kPieces ? m_quads[static_cast<size_t>(piece)] : nullptr;
}

void KC_GUI_PANEL9::SetGrabCallback(KCCallback* record) {
    if (record == m_grab) return;
    delete m_grab;
    m_grab = record;
}

void KC_GUI_PANEL9::Draw() {
    // The quad pointers are null until the first load has succeeded, so this check guards the loop
    // below.
    if (!m_loaded || !m_visible) return;
    for (KS_QUAD* quad : m_quads) quad->DrawWorld();
}

KS_GUI_EVENT* KC_GUI_PANEL9::OnMouseMove() { return KCPanelInput<KC_GUI_PANEL9>::Move(*this, m_hitArea); }
KS_GUI_EVENT* KC_GUI_PANEL9::OnButtonDown() { return KCPanelInput<KC_GUI_PANEL9>::Down(*this); }
KS_GUI_EVENT* KC_GUI_PANEL9::OnButtonUp() { return KCPanelInput<KC_GUI_PANEL9>::Up(*this); }

void KC_GUI_PANEL9::SetSize(int32_t width, int32_t height) {
    // Both minimums are 0 until the first load works them out, so an earlier call only turns
    // negative sizes into 0.
    m_width = std::max(m_minWidth, static_cast<float>(width));
    m_height = std::max(m_minHeight, static_cast<float>(height));
    if (m_loaded) Layout();
}

void KC_GUI_PANEL9::OnLoadResources() {
    if (m_loaded) {
        for (int32_t i = 0; i < kPieces; ++i) TakeBack(m_quads[size_t(i)], m_textureNames[size_t(i)]);
        // Texture coordinates follow the real textures again.
        Layout();
        return;
    }
    std::array<KS_TEXTURE*, kPieces> textures{};
    // All nine textures must be obtained before the loaded flag is set or a quad is made. If one
    // is missing, the panel stays unloaded and a later call goes through the first-load path
    // again.
    for (int32_t i = 0; i < kPieces; ++i) {
        textures[size_t(i)] = TakeTexture(m_textureNames[size_t(i)]);
        if (!textures[size_t(i)]) return;  // no renderer to make textures
    }
    m_loaded = true;
    for (int32_t i = 0; i < kPieces; ++i) {
        KS_TEXTURE* texture = textures[size_t(i)];
        auto* quad = new KS_QUAD(texture, &m_pieceTransforms[size_t(i)]);
        // The quad still has its texture's size here. Layout resizes the quads but starts from
        // these stored sizes each time, so repeated resizing does not accumulate.
        m_pieceSizes[size_t(i)] = KS_VECTOR2(quad->GetWidth(), quad->GetHeight());
        m_quads[size_t(i)] = quad;
    }
    // Corners are drawn once; edges repeat along their side, the centre both ways.
    m_quads[kUpperLeft]->state.SetAddressMode(kClamp);
    m_quads[kUpperRight]->state.SetAddressMode(kClamp);
    m_quads[kLowerLeft]->state.SetAddressMode(kClamp);
    m_quads[kLowerRight]->state.SetAddressMode(kClamp);
    m_quads[kTop]->state.SetAddressMode(kWrapU);
    m_quads[kBottom]->state.SetAddressMode(kWrapU);
    m_quads[kLeft]->state.SetAddressMode(kWrapV);
    m_quads[kRight]->state.SetAddressMode(kWrapV);
    m_quads[kCentre]->state.SetAddressMode(kWrapBoth);

    m_minWidth = m_pieceSizes[kUpperLeft].x + m_pieceSizes[kUpperRight].x;
    m_minHeight = m_pieceSizes[kLeft].y + m_pieceSizes[kRight].y;
    // A size of 0 means none was set before loading, and the minimum takes its place, separately
    // for width and height.
    if (m_width == 0.0f) m_width = m_minWidth;
    if (m_height == 0.0f) m_height = m_minHeight;
    m_hitArea.Init(KCHitArea::kRectangle, &m_hitTransform, m_width, m_height);
    Layout();
}

void KC_GUI_PANEL9::OnUnloadResources() {
    for (KS_QUAD* quad : m_quads) GiveBack(quad);
}

void KC_GUI_PANEL9::Layout() {
    // A panel smaller than its corners gets no centre rather than a negative one.
    const float cw = std::max(0.0f, m_width - m_pieceSizes[kUpperLeft].x - m_pieceSizes[kUpperRight].x);
    const float ch = std::max(0.0f, m_height - m_pieceSizes[kUpperLeft].y - m_pieceSizes[kLowerLeft].y);
    const float hw = cw / 2.0f;
    const float hh = ch / 2.0f;

    // Corners keep their texture size. Edges stretch only along their side and keep their
    // texture's thickness.
    std::array<KS_VECTOR2, kPieces> sizes = m_pieceSizes;
    sizes[kCentre] = KS_VECTOR2(cw, ch);
    sizes[kTop].x = cw;
    sizes[kBottom].x = cw;
    sizes[kLeft].y = ch;
    sizes[kRight].y = ch;

    // Each border piece touches the matching side or corner of the centre.
    struct Anchor {
        int32_t hotSpot;
        float dx, dy;
    };
    // The rows follow the order of the piece enum, since the loop below indexes both alike. Each
    // offset is the negative of the contact point relative to the panel's centre: with halves 80
    // and 30, the upper left piece has its lower right corner at (-80, -30) and so gets (80, 30).
    const Anchor anchors[kPieces] = {
        {HS_DR, hw, hh},   {HS_MD, 0.0f, hh},  {HS_DL, -hw, hh},
        {HS_MR, hw, 0.0f}, {HS_MID, 0.0f, 0.0f}, {HS_ML, -hw, 0.0f},
        {HS_UR, hw, -hh},  {HS_MU, 0.0f, -hh}, {HS_UL, -hw, -hh},
    };
    for (int32_t i = 0; i < kPieces; ++i) {
        KS_QUAD* quad = m_quads[size_t(i)];
        quad->SetSize(sizes[size_t(i)]);
        // Has to follow the resize: the texture coordinates are derived from the new size, which
        // makes edges and centre repeat their texture instead of stretching it.
        quad->SetTexelFromSize();
        m_pieceTransforms[size_t(i)].SetPosition(0.0f, 0.0f, 0.0f);
        quad->SetHotSpot(anchors[i].hotSpot, anchors[i].dx, anchors[i].dy);
    }

    m_hitArea.SetWidth(m_width);
    m_hitArea.SetHeight(m_height);
    // The pivot is half the size, (100, 50) for a 200 x 100 panel, and must change with it to keep
    // the hit rectangle centred on the drawn pieces.
    m_hitTransform.SetPivot(m_width / 2.0f, m_height / 2.0f, 0.0f);
}

// --- readers -------------------------------------------------------------------

KC_GUI_OBJECT* ReadGuiPanel(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID", "TEXTURE", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* panel = new KC_GUI_PANEL(element.attribute("ID").as_int(), element.attribute("TEXTURE").as_string());
    // Without the attribute the class default stands: this panel is movable, the nine-piece one is
    // not.
    if (pugi::xml_attribute a = element.attribute("MOVABLE")) panel->SetMovable(a.as_bool());
    ReadGuiObjectCommon(panel, element);
    // The panel must exist before the script is read because its address is passed along. The
    // panel takes ownership of the resulting record.
    panel->SetGrabCallback(ReadGuiScript(element, "GRAB", true, reinterpret_cast<uintptr_t>(panel)));
    return panel;
}

KC_GUI_OBJECT* ReadGuiPanel9(const pugi::xml_node& element) {
    if (!element.attribute("ID")) return nullptr;
    // Names give row and column in the order of the piece enum, so TX_2_3 is index 5, the right
    // edge. Only ID is required; an absent texture attribute yields an empty name.
    static const char* const kNames[KC_GUI_PANEL9::kPieces] = {"TX_1_1", "TX_1_2", "TX_1_3", "TX_2_1", "TX_2_2",
                                                               "TX_2_3", "TX_3_1", "TX_3_2", "TX_3_3"};
    KC_GUI_PANEL9::KS_TEXTURE_NAMES names;
    for (size_t i = 0; i < names.size(); ++i) names[i] = element.attribute(kNames[i]).as_string();
    auto* panel = new KC_GUI_PANEL9(element.attribute("ID").as_int(), names);
    if (pugi::xml_attribute a = element.attribute("MOVABLE")) panel->SetMovable(a.as_bool());
    ReadGuiObjectCommon(panel, element);
    return panel;
}

}  // namespace KSM
