#pragma once
// The command line as a property map, and the program's entry.

#include <string>

namespace KSM {

class KCPropertyMap;

// Stores a text value under the key: a new entry silently, an existing one
// through its setter (which notifies).
void setCommandLineValue(KCPropertyMap& map, const std::string& key, const std::string& value);

// Parses the arguments (argument 0 included) into a new map: "-key value"
// stores the text, a key followed by another key or ending the line stores
// true, a value with no key before it is ignored, a later value of a key
// replaces the earlier one. Keys are stored without their dash.
KCPropertyMap* ParseCommandLine(int argc, const char* const* argv);

// What main does: replaces gCommandLine by the parsed command line, then
// returns the result of invoking OnEntry with 0 (-108 when there is none).
int RunMain(int argc, const char* const* argv);

}  // namespace KSM
