/*
 * Turns the root element of a window's XML document into a window object. A constant table pairs
 * type names with instances of one creator template. CreateGameWindow scans that table for the
 * root's type, makes the window and has it load itself from the same root element.
 */
#include "window_factory.h"

#include <cstring>
#include <new>

#include "game/core/app.h"
#include "game/screens/help_window.h"
#include "game/screens/level_panels.h"
#include "game/screens/options_window.h"
#include "game/screens/pack_screens.h"
#include "game/screens/players_window.h"
#include "game/screens/shop_window.h"
#include "game/screens/title.h"
#include "game/screens/title_top.h"
#include "game/screens/trophy_window.h"

namespace {

template <typename T>
KSM::KCWindow* Make() {
    // A failed allocation gives null instead of throwing, which is why CreateGameWindow tests the
    // pointer before it calls Load.
    return new (std::nothrow) T;
}

// The scan stops at the first match and strcmp compares case, so a second row with the same name
// would never be reached.
const KS_GAME_WINDOW_TYPE kGameWindowTypes[] = {
    {"SG_WINDOW_TITLE_TOP", &Make<SG_WINDOW_TITLE_TOP>},
    {"SG_WINDOW_TITLE", &Make<SG_WINDOW_TITLE>},
    {"SG_WINDOW_OPTIONS", &Make<SG_WINDOW_OPTIONS>},
    {"SG_WINDOW_HELP", &Make<SG_WINDOW_HELP>},
    {"SG_WINDOW_PLAYERS", &Make<SG_WINDOW_PLAYERS>},
    {"G_WINDOW_EDITBOX", &Make<KSM::KCWindow_Editbox>},
    {"SG_WINDOW_LEVEL", &Make<SG_WINDOW_LEVEL>},
    {"G_WINDOW_SIMPLE", &Make<KSM::KCWindow_Simple>},
    {"SG_WINDOW_CONFIRM_EX", &Make<SG_WINDOW_CONFIRM_EX>},
    {"SG_WINDOW_GAME_MODE", &Make<SG_WINDOW_GAME_MODE>},
    {"SG_WINDOW_PAUSE", &Make<SG_WINDOW_PAUSE>},
    {"SG_WINDOW_CREDITS", &Make<SG_WINDOW_CREDITS>},
    {"SG_FINISH_PANEL", &Make<SG_FINISH_PANEL>},
    {"SG_WINDOW_LEVEL_SCORE", &Make<SG_WINDOW_LEVEL_SCORE>},
    {"SG_WINDOW_SHOP", &Make<SG_WINDOW_SHOP>},
    {"gcWindow_TrophyGet", &Make<gcWindow_TrophyGet>},
    {"SG_WINDOW_SHOP_FREEZE", &Make<SG_WINDOW_SHOP_FREEZE>},
};

// The facade hands the factory to the main window manager; registered
// before main, so the facade needs no header of this folder.
const bool kFactoryRegistered = (gcApp::SetWindowFactory(&CreateGameWindow), true);

}  // namespace

// Hands out the static table itself, so the caller must not free it. The count is optional: a null
// pointer skips it.
const KS_GAME_WINDOW_TYPE* GetGameWindowTypes(size_t* count) {
    (void)kFactoryRegistered;
    if (count)
        *count = sizeof kGameWindowTypes / sizeof kGameWindowTypes[0];
    return kGameWindowTypes;
}

KSM::KCWindow* CreateGameWindow(const pugi::xml_document& document) {
    const pugi::xml_node root = document.document_element();
    const pugi::xml_attribute type = root.attribute("_type");
    // Only presence is tested, so an empty "_name" passes. A document without a root element also
    // ends here, because a null pugixml node yields null attributes.
    if (!type || !root.attribute("_name"))
        return nullptr;
    size_t count = 0;
    const KS_GAME_WINDOW_TYPE* types = GetGameWindowTypes(&count);
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(types[i].typeName, type.value()) != 0)
            continue;
        KSM::KCWindow* window = types[i].create();
        if (window)
            window->Load(root);
        // Null here means the type was known but its allocation failed; the caller cannot tell
        // that from an unknown type.
        return window;
    }
    return nullptr;
}
