/*
 * Turns mouse input into press and click events for two strip-drawn buttons and shows their state
 * as a frame of the strip. The five-frame button is driven by the move, down and up handlers, each
 * acting on the state the one before it left; the two-frame button polls the left button in
 * Update. Both test m_pointer, the position recorded by the move walk of the widget tree. The quad
 * is made at the first resource load, and until then the handlers return null.
 */
#include "button.h"

#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/render/mesh.h"
#include "widget_support.h"

namespace KSM {

namespace {

// The state values double as frame indexes: kDisabled is 4, the last of the five cells.
constexpr int32_t kButton5Frames = 5;
constexpr int32_t kButton2Frames = 2;

}  // namespace

// --- KC_GUI_BUTTON5 ------------------------------------------------------------

KC_GUI_BUTTON5::KC_GUI_BUTTON5(int32_t id, const std::string& textureName)
    : KC_GUI_OBJECT(id), m_textureName(textureName) {
    m_type = KS_GUI_TYPE_BUTTON;
}

KC_GUI_BUTTON5::~KC_GUI_BUTTON5() { delete m_quad; }

void KC_GUI_BUTTON5::SetState(int32_t state) {
    m_state = state;
    // Before the first load there is no quad to change; the state is kept and OnLoadResources
    // shows it later.
    if (m_quad) m_quad->SetGridCell(kButton5Frames, 1, state, false);
}

void KC_GUI_BUTTON5::Disable() { SetState(kDisabled); }
void KC_GUI_BUTTON5::Enable() { SetState(kNormal); }

bool KC_GUI_BUTTON5::IsPointerInside() const {
    if (!m_quad) return false;
    float x = m_pointer.x;
    float y = m_pointer.y;
    m_transform->WorldToLocal(x, y);
    return 0.0f < x && x < m_quad->GetWidth() && 0.0f < y && y < m_quad->GetHeight();
}

void KC_GUI_BUTTON5::Draw() {
    if (m_quad && m_visible) m_quad->DrawWorld();
}

KS_GUI_EVENT* KC_GUI_BUTTON5::OnMouseMove() {
    if (!m_quad) return nullptr;
    m_event.code = KS_GUI_NOTHING;
    const bool inside = IsPointerInside();
    if (inside && m_state == kNormal) {
        SetState(kHover);
        InvokeEnter();
        m_event.code = KS_GUI_ENTER;
        m_focused = true;
    } else if (inside && m_state == kHover) {
        // A sibling's press or click took the focus while the pointer stayed
        // here (or the window was away meanwhile): the hovered button takes
        // it back, or it would look pressable and ignore every press.
        m_focused = true;
    } else if (!inside && (m_state == kHover || m_state == kPressed)) {
        // A pressed button also drops to kNormal here, so the release finds nothing to click.
        // Coming back with the mouse button still held gives kHover, and a click then needs a new
        // press.
        SetState(kNormal);
        InvokeLeave();
        m_event.code = KS_GUI_LEAVE;
        m_focused = false;
    }
    return Reported();
}

KS_GUI_EVENT* KC_GUI_BUTTON5::OnButtonDown() {
    if (!m_quad) return nullptr;
    m_event.code = KS_GUI_NOTHING;
    if (m_focused && m_state == kHover && LeftJustDown()) {
        SetState(kPressed);
        InvokePress();
        m_event.code = KS_GUI_PRESS;
    }
    return Reported();
}

KS_GUI_EVENT* KC_GUI_BUTTON5::OnButtonUp() {
    if (!m_quad) return nullptr;
    m_event.code = KS_GUI_NOTHING;
    if (m_focused && m_state == kPressed && LeftJustUp()) {
        // The test uses the pointer of the last move walk. The state changes before InvokeClick,
        // so the click function finds the button already released.
        SetState(IsPointerInside() ? kHover : kNormal);
        InvokeClick();
        m_event.code = KS_GUI_CLICK;
    }
    return Reported();
}

void KC_GUI_BUTTON5::SetEnable(bool enable) {
    KC_GUI_OBJECT::SetEnable(enable);
    // kDisabled matches no branch in the handlers, so a disabled button keeps its look. Enabling
    // starts from kNormal even under the pointer; the next move brings the hover.
    SetState(enable ? kNormal : kDisabled);
}

void KC_GUI_BUTTON5::OnLoadResources() {
    if (!gResourceRepository) return;
    // Later loads keep the quad and its state. The texture is fetched again only if an unload has
    // replaced it, so repeated loads do not pile up references.
    if (m_quad) {
        if (!IsRealTexture(m_quad->GetTexture()))
            m_quad->KC_MESH::SetTexture(gResourceRepository->GetTexture(m_textureName));
        return;
    }
    KS_TEXTURE* texture = gResourceRepository->GetTexture(m_textureName);
    if (!texture) return;  // no renderer to make textures: stay without a quad
    m_quad = new KS_QUAD(texture, m_transform);
    // One fifth of the strip: 500 wide gives a frame of 100.
    m_quad->SetSize(static_cast<float>(texture->width) * 0.2f, static_cast<float>(texture->height));
    m_quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    SetState(m_state);
}

void KC_GUI_BUTTON5::OnUnloadResources() {
    // A second unload in a row stops here, so one reference is not released twice.
    if (!m_quad || !IsRealTexture(m_quad->GetTexture())) return;
    if (gResourceRepository) gResourceRepository->ReleaseTexture(m_quad->GetTexture());
    m_quad->KC_MESH::SetTexture(DefaultTexture());
}

// --- KC_GUI_BUTTON2 ------------------------------------------------------------

KC_GUI_BUTTON2::KC_GUI_BUTTON2(int32_t id, const std::string& textureName)
    : KC_GUI_OBJECT(id), m_textureName(textureName) {
    m_type = KS_GUI_TYPE_BUTTON;
}

KC_GUI_BUTTON2::~KC_GUI_BUTTON2() { delete m_quad; }

KS_GUI_EVENT* KC_GUI_BUTTON2::Update() {
    m_event.code = KS_GUI_NOTHING;
    if (!m_quad) return nullptr;
    const bool inside = m_hitArea.Contains(m_pointer.x, m_pointer.y);
    if (m_state == kIdle) {
        // No focus is asked for, unlike the five-frame button.
        if (inside && LeftJustDown()) {
            m_state = kPressed;
            InvokePress();
            m_quad->SetGridCell(kButton2Frames, 1, 1, false);
            m_event.code = KS_GUI_PRESS;
        }
    } else if (m_state == kPressed) {
        if (!inside || LeftJustUp()) {
            // Sliding off a pressed button clicks it too.
            m_state = kIdle;
            InvokeClick();
            m_quad->SetGridCell(kButton2Frames, 1, 0, false);
            m_event.code = KS_GUI_CLICK;
        }
    }
    return Reported();
}

void KC_GUI_BUTTON2::Draw() {
    if (m_quad && m_visible) m_quad->DrawWorld();
}

void KC_GUI_BUTTON2::OnLoadResources() {
    if (!gResourceRepository) return;
    if (m_loaded && m_quad) {
        // A second load without an unload between keeps the one reference.
        if (!IsRealTexture(m_quad->GetTexture()))
            m_quad->KC_MESH::SetTexture(gResourceRepository->GetTexture(m_textureName));
        return;
    }
    KS_TEXTURE* texture = gResourceRepository->GetTexture(m_textureName);
    if (!texture) return;  // no renderer to make textures: stay without a quad
    m_loaded = true;
    m_quad = new KS_QUAD(texture, m_transform);
    m_quad->SetSize(static_cast<float>(texture->width / 2), static_cast<float>(texture->height));
    m_quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    m_quad->SetGridCell(kButton2Frames, 1, 0, false);
    // Sized from the quad after SetSize, so the area covers one frame and not the whole strip.
    m_hitArea.Init(KCHitArea::kRectangle, m_transform, m_quad->GetWidth(), m_quad->GetHeight());
}

// m_loaded stays true, so the next load can reuse the quad.
void KC_GUI_BUTTON2::OnUnloadResources() { GiveBack(m_quad); }

}  // namespace KSM
