/*
 * Makes the bots that show or hide a widget and picks the factory for a window's bot description.
 * Showing and hiding are done in OnStart, so Step has no work left. The bots borrow the widget and
 * cope with null, but a widget they hold must outlive them.
 */
#include "gui_bots.h"

#include <new>
#include <string>

#include "engine/fx/bot_factories.h"
#include "image.h"

namespace KSM {

KCBot_GuiShow::KCBot_GuiShow(KC_GUI_OBJECT* object, float delay) : KCBot(delay), m_object(object) {}

void KCBot_GuiShow::OnStart() {
    if (m_object) m_object->SetVisible(true);
}

int32_t KCBot_GuiShow::Step(float) { return -113; }

// Repeats OnStart for a bot finished before its delay has run out; setting the flag twice changes
// nothing more.
void KCBot_GuiShow::Finish() {
    if (m_object) m_object->SetVisible(true);
}

KCBot_GuiHide::KCBot_GuiHide(KC_GUI_OBJECT* object, float delay) : KCBot(delay), m_object(object) {}

void KCBot_GuiHide::OnStart() {
    if (m_object) m_object->SetVisible(false);
}

int32_t KCBot_GuiHide::Step(float) { return -113; }

void KCBot_GuiHide::Finish() {
    if (m_object) m_object->SetVisible(false);
}

KCBot_GuiShow* CreateBotGuiShow(const KCPropertyMap& description, KC_GUI_OBJECT* object) {
    return new (std::nothrow) KCBot_GuiShow(object, description.Get("delay").GetFloat());
}

KCBot_GuiHide* CreateBotGuiHide(const KCPropertyMap& description, KC_GUI_OBJECT* object) {
    return new (std::nothrow) KCBot_GuiHide(object, description.Get("delay").GetFloat());
}

KCBot* CreateWindowBot(const KCPropertyMap& description, KC_GUI_OBJECT* object) {
    // Checked first, as the move types call GetTransform on the object.
    if (!object) return nullptr;
    const std::string& type = description.Get("type").GetString();
    if (type == "move") return CreateBotMove(description, object->GetTransform());
    if (type == "move_loop") return CreateBotMoveLoop(description, object->GetTransform());
    if (type == "animation") {
        // The cast gives null for other widgets, and the factory is then handed a null animation.
        auto* image = dynamic_cast<KC_GUI_IMAGE*>(object);
        return CreateBotAnimation(description, image ? image->GetAnimation() : nullptr);
    }
    if (type == "show") return CreateBotGuiShow(description, object);
    if (type == "hide") return CreateBotGuiHide(description, object);
    return nullptr;
}

}  // namespace KSM
