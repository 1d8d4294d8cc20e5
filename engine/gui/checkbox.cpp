/*
 * Implements two check boxes and the readers that make them from XML. The first follows the
 * pointer: a move hovers it, a press arms it and the release flips it, with m_state holding the
 * frame and two flags carrying hover and press while it is checked. The second is a switch that
 * flips on the press and then runs a knob slide from Update, refusing further changes until the
 * slide's callback sets m_ready. Both readers are registered during static initialisation.
 */
#include "checkbox.h"

#include "engine/files/resource_repository.h"
#include "engine/fx/engine_bots.h"
#include "engine/platform/input.h"
#include "engine/render/mesh.h"
#include "gui_reader.h"
#include "widget_support.h"

namespace KSM {

namespace {

constexpr int32_t kStripFrames = 5;
constexpr int32_t kCheckMarkFrame = 3;

// The constant exists for its initializer, which registers the reader; nothing reads the value.
[[maybe_unused]] const bool kCheckboxRegistered = RegisterGuiElement("CHECKBOX", &ReadGuiCheckbox);
[[maybe_unused]] const bool kCheckboxIosRegistered = RegisterGuiElement("CHECKBOX_IOS", &ReadGuiCheckboxIos);

}  // namespace

// --- KC_GUI_CHECKBOX5 ----------------------------------------------------------

KC_GUI_CHECKBOX5::KC_GUI_CHECKBOX5(int32_t id, const std::string& textureName)
    : KC_GUI_CHECKBOX_INTERFACE(id), m_textureName(textureName) {
    m_type = KS_GUI_TYPE_CHECKBOX;
}

KC_GUI_CHECKBOX5::~KC_GUI_CHECKBOX5() { delete m_quad; }

void KC_GUI_CHECKBOX5::ShowFrame(int32_t frame) {
    if (m_quad) m_quad->SetGridCell(kStripFrames, 1, frame, false);
}

void KC_GUI_CHECKBOX5::Draw() {
    if (!m_quad || !m_visible) return;
    if (m_state == kChecked) {
        // The box beneath the mark shows whether the pointer is over it.
        const int32_t under = m_hoveredChecked ? (m_pressed ? kPressed : kHover) : kNormal;
        // One quad serves both passes, so each frame is set just before its draw. Checked, hovered
        // and pressed draws frame 2 and then frame 3 over it.
        ShowFrame(under);
        m_quad->DrawWorld();
        ShowFrame(kCheckMarkFrame);
        m_quad->DrawWorld();
        return;
    }
    ShowFrame(m_state);
    m_quad->DrawWorld();
}

KS_GUI_EVENT* KC_GUI_CHECKBOX5::OnMouseMove() {
    if (!m_loaded) return nullptr;
    m_event.code = KS_GUI_NOTHING;
    if (!m_hitArea.Contains(m_pointer.x, m_pointer.y)) {
        if (m_state == kChecked) {
            m_hoveredChecked = false;
            // A move outside disarms a checked box, so a release there does not uncheck it.
            m_pressed = false;
        } else if (m_state == kHover) {
            m_state = kNormal;
            m_pressed = false;
            InvokeLeave();
            m_event.code = KS_GUI_LEAVE;
            m_focused = false;
        }
        // A pressed box stays pressed: its release checks it wherever it happens.
    } else if (m_state == kChecked) {
        // Hover is kept in a flag here because m_state has to stay kChecked for IsChecked and
        // Draw.
        m_hoveredChecked = true;
        m_focused = true;
        InvokeEnter();
        m_event.code = KS_GUI_ENTER;
    } else if (m_state == kNormal) {
        m_state = kHover;
        InvokeEnter();
        m_event.code = KS_GUI_ENTER;
        m_focused = true;
    }
    ShowFrame(m_state);
    return Reported();
}

KS_GUI_EVENT* KC_GUI_CHECKBOX5::OnButtonDown() {
    if (!m_loaded) return nullptr;
    m_event.code = KS_GUI_NOTHING;
    // Any button presses a check box.
    if (m_state == kHover && m_focused) {
        m_state = kPressed;
    } else if (!(m_state == kChecked && m_hoveredChecked)) {
        return nullptr;
    }
    // A checked box gets here with m_state unchanged, so m_pressed is what arms it; OnButtonUp
    // reads m_state to tell checking from unchecking.
    m_pressed = true;
    InvokePress();
    m_event.code = KS_GUI_PRESS;
    return Reported();
}

KS_GUI_EVENT* KC_GUI_CHECKBOX5::OnButtonUp() {
    if (!m_loaded) return nullptr;
    m_event.code = KS_GUI_NOTHING;
    if (!m_pressed) return nullptr;
    if (m_state == kChecked) {
        // Unchecking goes to kHover, not kNormal, as a checked box is armed under the pointer. The
        // state is set before InvokeClick, so a click function that calls IsChecked gets the new
        // value.
        m_state = kHover;
        ShowFrame(kHover);
        InvokeClick();
        m_event.code = KS_GUI_CLICK;
    } else if (m_state == kPressed) {
        m_state = kChecked;
        ShowFrame(kCheckMarkFrame);
        InvokeClick();
        m_event.code = KS_GUI_CLICK;
    }
    m_pressed = false;
    return Reported();
}

void KC_GUI_CHECKBOX5::SetSize(int32_t width, int32_t height) {
    // A size given before the first load is dropped. Afterwards quad and hit area must change
    // together, or the box would react outside what it shows.
    if (!m_loaded || !m_quad) return;
    m_quad->SetSize(static_cast<float>(width), static_cast<float>(height));
    m_quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    m_hitArea.SetWidth(static_cast<float>(width));
    m_hitArea.SetHeight(static_cast<float>(height));
}

void KC_GUI_CHECKBOX5::OnLoadResources() {
    if (!LoadQuad(m_loaded, m_quad, m_textureName, m_transform)) return;
    // Both sizes are read before SetSize changes them: a quad 500 wide gives frames of 100.
    const float frameWidth = m_quad->GetWidth() * 0.2f;
    const float frameHeight = m_quad->GetHeight();
    m_hitArea.Init(KCHitArea::kRectangle, m_transform, frameWidth, frameHeight);
    m_quad->SetSize(frameWidth, frameHeight);
    m_quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    ShowFrame(m_state);
}

void KC_GUI_CHECKBOX5::OnUnloadResources() { GiveBack(m_quad); }

// The second argument is unused: this box has no slide, so the change is immediate either way.
void KC_GUI_CHECKBOX5::SetChecked(bool checked, bool) {
    m_state = checked ? kChecked : kNormal;
    ShowFrame(m_state);
}

// --- KC_GUI_CHECKBOX_IOS -------------------------------------------------------

KC_GUI_CHECKBOX_IOS::KC_GUI_CHECKBOX_IOS(int32_t id, const std::string& panelTexture,
                                         const std::string& knobTexture)
    : KC_GUI_CHECKBOX_INTERFACE(id), m_panelTexture(panelTexture), m_knobTexture(knobTexture) {
    m_type = KS_GUI_TYPE_CHECKBOX_IOS;
    // With the widget's transform as parent, the knob's positions are offsets from the panel and
    // follow it when it moves.
    m_knobTransform.parent = m_transform;
    m_slideFinished.function = &OnSlideFinished;
    m_slideFinished.name = "checkbox_ios_slide";
    // The record holds this object's address, so the object must stay where it is.
    m_slideFinished.user = reinterpret_cast<uintptr_t>(this);
}

KC_GUI_CHECKBOX_IOS::~KC_GUI_CHECKBOX_IOS() {
    // A running slide holds the knob's transform; it goes first.
    m_slides.Clear();
    delete m_knobQuad;
    delete m_panelQuad;
}

int32_t KC_GUI_CHECKBOX_IOS::OnSlideFinished(uintptr_t self) {
    // Reopens the switch: SetChecked refuses changes while m_ready is false.
    if (auto* box = reinterpret_cast<KC_GUI_CHECKBOX_IOS*>(self)) box->m_ready = true;
    return 0;
}

KS_GUI_EVENT* KC_GUI_CHECKBOX_IOS::Update() {
    // Slides advance as the update walk reaches this widget; while it is disabled the knob stands
    // still.
    m_slides.Update();
    return nullptr;
}

void KC_GUI_CHECKBOX_IOS::Draw() {
    if (!m_visible) return;
    if (m_panelQuad) m_panelQuad->DrawWorld();
    if (m_knobQuad) m_knobQuad->DrawWorld();
}

KS_GUI_EVENT* KC_GUI_CHECKBOX_IOS::OnButtonDown() {
    m_event.code = KS_GUI_NOTHING;
    // Any button, no focus needed; the pointer as the input state has it now.
    if (!gPointerPosition) return nullptr;
    if (!m_hitArea.Contains(static_cast<float>(gPointerPosition->x), static_cast<float>(gPointerPosition->y)))
        return nullptr;
    SetChecked(!m_checked, false);
    m_event.code = KS_GUI_CLICK;
    return Reported();
}

void KC_GUI_CHECKBOX_IOS::OnLoadResources() {
    if (m_loaded) {
        TakeBack(m_panelQuad, m_panelTexture);
        TakeBack(m_knobQuad, m_knobTexture);
        return;
    }
    KS_TEXTURE* panel = TakeTexture(m_panelTexture);
    KS_TEXTURE* knob = TakeTexture(m_knobTexture);
    if (!panel || !knob) return;  // no renderer to make textures
    m_panelQuad = new KS_QUAD(panel, m_transform);
    m_knobQuad = new KS_QUAD(knob, &m_knobTransform);
    m_hitArea.Init(KCHitArea::kRectangle, m_transform, m_panelQuad->GetWidth(), m_panelQuad->GetHeight());
    // The travel that brings the knob flush with the panel's edge: a panel of 100 and a knob of 40
    // give 50 - 20 = 30, so the ends are -30 and 30.
    const int32_t reach = TruncToInt32(m_panelQuad->GetWidth() * 0.5f - m_knobQuad->GetWidth() * 0.5f);
    m_leftEnd = -reach;
    m_rightEnd = reach;
    // m_checked is still true at the first load, as SetChecked does nothing until m_loaded is set;
    // the left end matches it.
    m_knobTransform.SetPosition(static_cast<float>(m_leftEnd), 0.0f, 0.0f);
    m_panelQuad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    m_knobQuad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    m_loaded = true;
}

void KC_GUI_CHECKBOX_IOS::OnUnloadResources() {
    GiveBack(m_panelQuad);
    GiveBack(m_knobQuad);
}

void KC_GUI_CHECKBOX_IOS::SetChecked(bool checked, bool immediate) {
    if (checked == m_checked || !m_ready || !m_loaded) return;
    m_checked = checked;
    const float end = static_cast<float>(checked ? m_leftEnd : m_rightEnd);
    if (immediate) {
        m_ready = true;
        m_knobTransform.SetPosition(end, 0.0f, 0.0f);
        return;
    }
    KC_BOT_MOVE* slide = KC_BOT_MOVE::Create(&m_knobTransform, kSlideTime, 0.0f, end, 0.0f, 0.0f, 0.0f);
    if (!slide) {
        // Without a bot the knob jumps, and m_ready stays true so that the switch does not lock.
        m_knobTransform.SetPosition(end, 0.0f, 0.0f);
        return;
    }
    // OnSlideFinished sets it back. The slide is given the address of m_slideFinished, so the
    // record must outlive it; the destructor clears the slides for that reason too.
    m_ready = false;
    slide->Message(KM_SET_FINISH_CALLBACK, 0.0f, 0.0f, 0.0f, reinterpret_cast<intptr_t>(&m_slideFinished));
    m_slides.Add(slide);
}

// --- readers -------------------------------------------------------------------

KC_GUI_OBJECT* ReadGuiCheckbox(const pugi::xml_node& element) {
    // The null pointer ends the list, which is passed without a length.
    static const char* const kRequired[] = {"ID", "TEXTURE", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* box = new KC_GUI_CHECKBOX5(element.attribute("ID").as_int(), element.attribute("TEXTURE").as_string());
    ReadGuiObjectCommon(box, element);
    return box;
}

KC_GUI_OBJECT* ReadGuiCheckboxIos(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID", "TX_PANEL", "TX_BTN", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* box = new KC_GUI_CHECKBOX_IOS(element.attribute("ID").as_int(), element.attribute("TX_PANEL").as_string(),
                                        element.attribute("TX_BTN").as_string());
    ReadGuiObjectCommon(box, element);
    return box;
}

}  // namespace KSM
