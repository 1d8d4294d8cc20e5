// An image: an animated sprite on the widget's transform.
#pragma once

#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "engine/render/animation.h"
#include "gui_object.h"

namespace KSM {

class KC_GUI_IMAGE : public KC_GUI_OBJECT {
public:
    // Id from "ID" (0 when absent); the animation reads the sprite and
    // animation keys of the same element, then "HOT_SPOT" (a hot-spot name,
    // anything else centres it).
    explicit KC_GUI_IMAGE(const pugi::xml_node& element);
    ~KC_GUI_IMAGE() override;

    const std::string& GetFileName() const { return m_animation->GetFileName(); }
    G_ANIMATION* GetAnimation() const { return m_animation; }
    void SetFile(const std::string& name) { m_animation->SetFile(name); }

    // Advances the animation; reports nothing.
    KS_GUI_EVENT* Update() override;
    void Draw() override;
    // The record when its code is not 0 (the image never sets one itself).
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    float GetWidth() override;
    float GetHeight() override;
    KS_TEXTURE* GetTexture() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

private:
    G_ANIMATION* m_animation = nullptr;  // owned
};

}  // namespace KSM
