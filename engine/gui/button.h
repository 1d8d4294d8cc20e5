// Push buttons drawn from a horizontal strip of frames.
//
// KC_GUI_BUTTON5: five frames (normal, hover, pressed, unused, disabled). It
// hovers on a pointer move that finds the pointer on its frame, presses only
// while hovered and focused when the left button goes down, and clicks when
// the left button comes up while pressed. Leaving the frame while pressed
// cancels the press.
//
// KC_GUI_BUTTON2: two frames (up, down), driven by its update: the left
// button going down on its hit area presses it; the button coming up, or
// the pointer leaving the hit area, clicks it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/quad.h"
#include "gui_object.h"
#include "hit_area.h"

namespace KSM {

class KC_GUI_BUTTON5 : public KC_GUI_OBJECT {
public:
    enum : int32_t { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 4 };

    KC_GUI_BUTTON5(int32_t id, const std::string& textureName);
    ~KC_GUI_BUTTON5() override;  // deletes the quad; the callback records are not its own

    // The disabled look (state and frame 4) or the normal one (0); the
    // enabled flag is left as it is.
    void Disable();
    void Enable();

    int32_t GetState() const { return m_state; }
    KS_QUAD* GetQuad() const { return m_quad; }
    const std::string& GetTextureName() const { return m_textureName; }
    // The pointer's last recorded position lies strictly inside the frame
    // (in the button's unscaled local frame).
    bool IsPointerInside() const;

    void Draw() override;
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void SetEnable(bool enable) override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

private:
    void SetState(int32_t state);

    int32_t m_state = kNormal;
    KS_QUAD* m_quad = nullptr;  // owned, made at the first load
    std::string m_textureName;
};

class KC_GUI_BUTTON2 : public KC_GUI_OBJECT {
public:
    enum : int32_t { kIdle = 0, kPressed = 2 };

    KC_GUI_BUTTON2(int32_t id, const std::string& textureName);
    ~KC_GUI_BUTTON2() override;

    int32_t GetState() const { return m_state; }
    KS_QUAD* GetQuad() const { return m_quad; }
    const KCHitArea& GetHitArea() const { return m_hitArea; }
    const std::string& GetTextureName() const { return m_textureName; }
    bool IsLoaded() const { return m_loaded; }

    KS_GUI_EVENT* Update() override;
    void Draw() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

private:
    std::string m_textureName;
    KS_QUAD* m_quad = nullptr;  // owned, made at the first load
    KCHitArea m_hitArea;
    int32_t m_state = kIdle;
    bool m_loaded = false;
};

}  // namespace KSM
