// The game's window factory: the window manager asks it for every window
// type the engine's registry does not know.
#pragma once

#include <pugixml.hpp>

#include "engine/gui/window.h"

// One type name of the window files and how to make its window.
struct KS_GAME_WINDOW_TYPE {
    const char* typeName;
    KSM::KCWindow* (*create)();
};

// The types in the order they are compared.
const KS_GAME_WINDOW_TYPE* GetGameWindowTypes(size_t* count);

// Null when the root element lacks "_type" or "_name", or names a type the
// table does not hold; otherwise the new window, loaded from the root.
KSM::KCWindow* CreateGameWindow(const pugi::xml_document& document);
