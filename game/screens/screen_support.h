// Small reads the game screens share: the main window manager, the selected
// edition's flags and the command line's "level" key.
#pragma once

#include <string>

namespace KSM {
class KCWindowManager;
}
class gcGame;

namespace screen_support {

KSM::KCWindowManager* Windows();
gcGame* Game();
// The selected edition's flag; false when it is absent.
bool EditionFlag(const char* key);
// The game was started in one level ("-level" on the command line).
bool SingleLevelMode();
// The localised text of a key (the key itself when the table lacks it).
std::wstring Text(const std::string& key);

}  // namespace screen_support
