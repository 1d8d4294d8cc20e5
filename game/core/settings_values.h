// Tolerant reads of the settings and edition lists: a key that is absent, or
// holds a value of another type, reads as false or empty instead of throwing
// at the reader, and a list the codec refuses is reported, not thrown.
#pragma once

#include <string>

#include "engine/data/plist.h"

namespace settings_values {

bool Flag(const KSM::gPlist& list, const char* key);
std::string Text(const KSM::gPlist& list, const char* key);
// Decodes a property list in memory (binary or XML by its first bytes) into
// the list; false, and the list unchanged, when there is nothing to decode or
// the codec refuses it.
bool LoadList(KSM::gPlist& list, const void* data, unsigned size);

}  // namespace settings_values
