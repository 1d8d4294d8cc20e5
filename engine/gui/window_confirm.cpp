// The yes / no / cancel dialog.
#include <new>

#include "label.h"
#include "window.h"
#include "window_manager.h"

namespace KSM {

namespace {

// Made before main, so every window file may name the type.
const KCWindow_Confirm::Creator kConfirmRegistered = KCWindow_Confirm::Register("G_WINDOW_CONFIRM");

}  // namespace

// Gives null when memory runs out; CreateFromDocument then skips Load, and LoadWindow falls back
// on the manager's factory.
KCWindow* KCWindow_Confirm::Create() { return new (std::nothrow) KCWindow_Confirm(); }

KCWindow_Confirm::Creator KCWindow_Confirm::Register(const std::string& typeName) {
    // Handing the creator back lets a namespace-scope constant be initialised by this call, which
    // is what runs the registration.
    return KCWindowManager::RegisterType(typeName, &KCWindow_Confirm::Create);
}

void KCWindow_Confirm::OnGuiLoaded(const pugi::xml_node&) {
    // Null when id 2 is absent or is another class.
    m_message = dynamic_cast<KC_GUI_WLABEL*>(m_gui.FindById(2));
}

void KCWindow_Confirm::OnGuiEvent(int32_t guiId) {
    bool result = false;
    int32_t choice = 0;
    switch (guiId) {
        case 3: result = true; choice = 1; break;
        case 4: result = false; choice = -1; break;
        case 5: result = false; choice = 0; break;
        default: return;
    }
    // Both callbacks run while the window is still open, so opening it again by name from inside
    // one has no effect. The result cannot tell 4 from 5, as both give false; the choice can, with
    // -1 against 0.
    if (m_resultFunction) m_resultFunction(m_resultContext, result);
    if (m_choiceFunction) m_choiceFunction(m_choiceContext, choice);
    CloseSelf();
}

void KCWindow_Confirm::SetResultCallback(void* context, ResultFunc function) {
    m_resultContext = context;
    m_resultFunction = function;
}

void KCWindow_Confirm::SetChoiceCallback(void* context, ChoiceFunc function) {
    m_choiceContext = context;
    m_choiceFunction = function;
}

}  // namespace KSM
