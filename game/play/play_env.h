// What the card table asks of the game facade, in one place and null-safe:
// before the facade is initialised (tools, fuzzing) there is no bus, no
// edition, no player and no game, and every call here quietly does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <pugixml.hpp>

namespace KSM {
class gEventBus;
class KCLocalization;
}  // namespace KSM

namespace play_env {

KSM::gEventBus* Bus();
// The selected edition's flag, read at the moment of use; false without one.
bool EditionFlag(const char* key);
std::string EditionText(const char* key);
// The facade's chain mode (0 pair rules, 1 chain rules).
int32_t ChainMode();
// A counter of the current player; 0 without a player.
int32_t PlayerCounter(const char* key);
// A command string to the game controller; 0 without one.
int32_t SendCommand(const char* command);
// A sound of the "sounds" group.
void PlaySound(const char* name);
const KSM::KCLocalization* Strings();
// Hands the document element of the edition's gameplay settings file to
// `read`; a file that cannot be loaded is the fatal load error.
void ReadGameplaySettings(const std::function<void(const pugi::xml_node& root)>& read);
// The application's window size: the design size the game runs at.
int32_t WindowWidth();
int32_t WindowHeight();

}  // namespace play_env
