// Helpers shared by the XML and binary halves of the property-list codec.
#pragma once

#include "plist.h"

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace KSM {
namespace Plist {

// The payload type's name as the compiler's run-time type information gives
// it, demangled ("unsigned int", "void" for an empty value).
std::string TypeName(const std::type_info& type);

// A dictionary entry as a reader meets it, the key still in the input.
struct KS_PLIST_ENTRY {
    std::string_view key;
    gAny value;
};

// The dictionary of the entries in file order; a repeated key keeps the
// later value. The entries are moved out.
gDictionary MakeDictionary(std::vector<KS_PLIST_ENTRY>& entries);

}  // namespace Plist
}  // namespace KSM
