// Check boxes.
//
// KC_GUI_CHECKBOX5 is drawn from the five-frame strip of the push buttons
// (normal, hover, pressed, check mark, unused); the check mark is drawn over
// the frame of the box beneath it. A press with any button while hovered
// arms it, and the next release (of any button, wherever the pointer is)
// checks or unchecks it.
//
// KC_GUI_CHECKBOX_IOS is a switch: a panel with a knob that slides to the
// left end (checked) or the right end (unchecked) in 0.3 s. A press on the
// panel reports a click at once and turns the switch; presses during a
// slide are reported but change nothing.
#pragma once

#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/base/types.h"
#include "engine/fx/bot_list.h"
#include "engine/render/quad.h"
#include "gui_object.h"
#include "hit_area.h"

namespace KSM {

// What the screens need of any check box.
class KC_GUI_CHECKBOX_INTERFACE : public KC_GUI_OBJECT {
public:
    using KC_GUI_OBJECT::KC_GUI_OBJECT;

    virtual bool IsChecked() = 0;
    // Changes the look only: no callback, no event.
    virtual void SetChecked(bool checked, bool immediate) = 0;
};

class KC_GUI_CHECKBOX5 : public KC_GUI_CHECKBOX_INTERFACE {
public:
    enum : int32_t { kNormal = 0, kHover = 1, kPressed = 2, kChecked = 3 };

    KC_GUI_CHECKBOX5(int32_t id, const std::string& textureName);
    // Deletes the quad; the four callback records belong to whoever set them.
    ~KC_GUI_CHECKBOX5() override;

    void Draw() override;
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    // Once loaded: the frame's size (centred) and the hit area's.
    void SetSize(int32_t width, int32_t height) override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

    bool IsChecked() override { return m_state == kChecked; }
    void SetChecked(bool checked, bool immediate) override;

    int32_t GetState() const { return m_state; }
    bool IsPressed() const { return m_pressed; }
    bool IsHoveredWhileChecked() const { return m_hoveredChecked; }
    bool IsLoaded() const { return m_loaded; }
    KS_QUAD* GetQuad() const { return m_quad; }
    const KCHitArea& GetHitArea() const { return m_hitArea; }
    const std::string& GetTextureName() const { return m_textureName; }

private:
    void ShowFrame(int32_t frame);

    bool m_hoveredChecked = false;
    bool m_pressed = false;
    KCHitArea m_hitArea;
    std::string m_textureName;
    int32_t m_state = kNormal;
    KS_QUAD* m_quad = nullptr;  // owned, made at the first load
    bool m_loaded = false;
};

class KC_GUI_CHECKBOX_IOS : public KC_GUI_CHECKBOX_INTERFACE {
public:
    // Seconds the knob takes from one end to the other.
    static constexpr float kSlideTime = 0.3f;

    KC_GUI_CHECKBOX_IOS(int32_t id, const std::string& panelTexture, const std::string& knobTexture);
    ~KC_GUI_CHECKBOX_IOS() override;

    // Runs the knob's slide; reports nothing.
    KS_GUI_EVENT* Update() override;
    void Draw() override;
    KS_GUI_EVENT* OnButtonDown() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

    bool IsChecked() override { return m_checked; }
    // Nothing before the first load, while the knob slides, or when the
    // switch already shows that state. Immediate jumps; otherwise slides.
    void SetChecked(bool checked, bool immediate) override;

    bool IsReady() const { return m_ready; }
    bool IsLoaded() const { return m_loaded; }
    int32_t GetLeftEnd() const { return m_leftEnd; }
    int32_t GetRightEnd() const { return m_rightEnd; }
    const KS_TRANSFORM& GetKnobTransform() const { return m_knobTransform; }
    KS_QUAD* GetPanelQuad() const { return m_panelQuad; }
    KS_QUAD* GetKnobQuad() const { return m_knobQuad; }
    const KCHitArea& GetHitArea() const { return m_hitArea; }

private:
    static int32_t OnSlideFinished(uintptr_t self);

    KCHitArea m_hitArea;
    bool m_ready = true;
    bool m_checked = true;
    int32_t m_leftEnd = 0;
    int32_t m_rightEnd = 0;
    KS_QUAD* m_panelQuad = nullptr;  // owned, on the widget's transform
    KS_QUAD* m_knobQuad = nullptr;   // owned, on the knob's transform
    KS_TRANSFORM m_knobTransform;    // hangs on the widget's transform
    std::string m_panelTexture;
    std::string m_knobTexture;
    KCBotList m_slides;
    KCCallback m_slideFinished;
    bool m_loaded = false;
};

// Readers of the CHECKBOX and CHECKBOX_IOS elements.
KC_GUI_OBJECT* ReadGuiCheckbox(const pugi::xml_node& element);
KC_GUI_OBJECT* ReadGuiCheckboxIos(const pugi::xml_node& element);

}  // namespace KSM
