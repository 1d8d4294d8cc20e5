// The level's HUD: a window manager of its own whose factory makes the HUD
// window classes, drawn over the table while a level runs.
#pragma once

#include <pugixml.hpp>

#include "engine/gui/window_manager.h"

namespace KSM {
class gPlist;
}

// Kept as itself (the level embeds one): the manager's destructor is not
// virtual, so a layer is never deleted through a manager pointer.
class gcHUD_Layer : public KSM::KCWindowManager {
public:
    // The HUD factory, the game's localisation table, and click sounds from
    // the sound bank's group "sounds".
    gcHUD_Layer();
    // Closes and unloads every HUD window before the manager deletes them.
    ~gcHUD_Layer();

    // By the window element's "_type"; null without "_type" or "_name", or
    // for a type that is no HUD window. The new window is loaded from the
    // element.
    static KSM::KCWindow* CreateHUD(const pugi::xml_document& document);
    static KSM::KCWindow* CreateHUD(const pugi::xml_node& window);

    // The input lock of the named HUD window, or of every one for null.
    void SetWindowsFlag(bool locked, const char* name = nullptr);
    // Every HUD window's resources, by name.
    void PrepareAll();
    // Every HUD window opened, by name.
    void OpenAll();

    // The level statistics: the HUD reads every variable whose name does not
    // begin with "player_" from them. Not owned; null while no level holds
    // any.
    void SetLevelStats(const KSM::gPlist* stats) { m_levelStats = stats; }
    const KSM::gPlist* GetLevelStats() const { return m_levelStats; }

    // The HUD layer that is this manager, or null for any other manager.
    static gcHUD_Layer* FromManager(const KSM::KCWindowManager* manager);

private:
    const KSM::gPlist* m_levelStats = nullptr;
};
