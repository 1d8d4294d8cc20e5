/*
 * Builds HUD windows from XML: the constructor hands the manager a factory that matches an
 * element's type string against a table and loads the window it makes. A layer also enters itself
 * in a list on construction and leaves it on destruction, so a plain manager pointer can be traced
 * back to its layer. The bulk operations walk the manager's own window list.
 */
#include "hud_layer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "game/core/app.h"
#include "hud_base.h"
#include "hud_progress.h"

namespace {

template <typename T>
KSM::KCWindow* Make() {
    return new (std::nothrow) T;
}

struct HudType {
    const char* typeName;
    KSM::KCWindow* (*create)();
};

// The match is exact and case-sensitive; a type without a row here makes the factory return null.
const HudType kHudTypes[] = {
    {"SG_HUD_BASE", &Make<gcHUD_Base>},
    {"SG_HUD_LEVEL_PROGRESS", &Make<gcHUD_LevelProgress>},
    {"HUD_MULTIPLER", &Make<gcHUD_Multipler>},
    {"SG_HUD_LEVEL_PROGRESS_BOWLING", &Make<gcHUD_LevelProgress_Bowling>},
    {"HUD_LEVEL_PROGRESS_BONUS", &Make<gcHUD_LevelProgress_Bonus>},
    {"HUD_COUNTER", &Make<gcHUD_Counter>},
};

// The window manager has no virtual operations to ask a manager what it is,
// so the layers alive are kept here.
std::vector<gcHUD_Layer*>& LiveLayers() {
    static std::vector<gcHUD_Layer*> layers;
    return layers;
}

}  // namespace

// CreateHUD is overloaded, so the cast picks the overload whose signature WindowFactory names.
gcHUD_Layer::gcHUD_Layer()
    : KSM::KCWindowManager(static_cast<WindowFactory>(&gcHUD_Layer::CreateHUD), gcApp::Instance()->GetStrings()) {
    SetSoundCallback(nullptr, &gcApp::PlayWindowSound);
    LiveLayers().push_back(this);
}

gcHUD_Layer::~gcHUD_Layer() {
    // The layer leaves the list only after closing and unloading, so FromManager still finds it
    // while its windows shut down.
    CloseAll(true);
    UnloadAll(true);
    std::vector<gcHUD_Layer*>& layers = LiveLayers();
    layers.erase(std::remove(layers.begin(), layers.end(), this), layers.end());
}

gcHUD_Layer* gcHUD_Layer::FromManager(const KSM::KCWindowManager* manager) {
    // Only addresses are compared; the pointer is not dereferenced, and null matches no layer.
    for (gcHUD_Layer* layer : LiveLayers())
        if (layer == manager)
            return layer;
    return nullptr;
}

KSM::KCWindow* gcHUD_Layer::CreateHUD(const pugi::xml_document& document) {
    return CreateHUD(document.document_element());
}

KSM::KCWindow* gcHUD_Layer::CreateHUD(const pugi::xml_node& window) {
    const pugi::xml_attribute type = window.attribute("_type");
    if (!type || !window.attribute("_name"))
        return nullptr;
    for (const HudType& hud : kHudTypes) {
        if (std::strcmp(hud.typeName, type.value()) != 0)
            continue;
        // Null when the allocation fails, because Make uses the non-throwing new.
        KSM::KCWindow* made = hud.create();
        if (made)
            made->Load(window);
        return made;
    }
    return nullptr;
}

void gcHUD_Layer::SetWindowsFlag(bool locked, const char* name) {
    for (KSM::KCWindow* window : GetWindows())
        if (!name || window->GetName() == name)
            window->SetInputLocked(locked);
}

void gcHUD_Layer::PrepareAll() {
    for (KSM::KCWindow* window : GetWindows())
        Prepare(window->GetName());
}

void gcHUD_Layer::OpenAll() {
    for (KSM::KCWindow* window : GetWindows())
        Open(window->GetName());
}
