/*
 * Wraps one G_ANIMATION as a widget: updates, drawing, size, texture and resource calls are
 * forwarded to it, and it works on the widget's own transform.
 */
#include "image.h"

namespace KSM {

KC_GUI_IMAGE::KC_GUI_IMAGE(const pugi::xml_node& element)
    : KC_GUI_OBJECT(element.attribute("ID").as_int(0)), m_animation(new G_ANIMATION()) {
    m_type = KS_GUI_TYPE_IMAGE;
    m_animation->SetTransform(m_transform);
    // The hot spot is set after loading, and a HOT_SPOT child element wins over the attribute.
    m_animation->LoadFromXml(element);
    // The hot spot by name, as a child element (like the sprite's own key)
    // or as an attribute.
    if (pugi::xml_node hotSpot = element.child("HOT_SPOT"))
        m_animation->SetHotSpot(hotSpotFromName(hotSpot.text().as_string()), 0.0f, 0.0f);
    else if (pugi::xml_attribute hotSpotAttribute = element.attribute("HOT_SPOT"))
        m_animation->SetHotSpot(hotSpotFromName(hotSpotAttribute.as_string()), 0.0f, 0.0f);
}

// Runs before the base destructor frees the transform that the animation was given.
KC_GUI_IMAGE::~KC_GUI_IMAGE() { delete m_animation; }

// Visibility is not tested here, so a hidden image goes on advancing whenever it is updated.
KS_GUI_EVENT* KC_GUI_IMAGE::Update() {
    m_animation->Update();
    return nullptr;
}

void KC_GUI_IMAGE::Draw() {
    if (m_visible) m_animation->DrawWorld();
}

KS_GUI_EVENT* KC_GUI_IMAGE::OnButtonUp() { return Reported(); }
KS_GUI_EVENT* KC_GUI_IMAGE::OnButtonDown() { return Reported(); }
float KC_GUI_IMAGE::GetWidth() { return m_animation->GetWidth(); }
float KC_GUI_IMAGE::GetHeight() { return m_animation->GetHeight(); }
KS_TEXTURE* KC_GUI_IMAGE::GetTexture() { return m_animation->GetTexture(); }
void KC_GUI_IMAGE::OnLoadResources() { m_animation->Reload(); }
void KC_GUI_IMAGE::OnUnloadResources() { m_animation->Release(); }

}  // namespace KSM
