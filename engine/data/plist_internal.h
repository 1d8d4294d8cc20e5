// Helpers shared by the XML and binary halves of the property-list codec.
#pragma once

#include <string>
#include <typeinfo>

namespace KSM {
namespace Plist {

// The payload type's name as the compiler's run-time type information gives
// it, demangled ("unsigned int", "void" for an empty value).
std::string TypeName(const std::type_info& type);

}  // namespace Plist
}  // namespace KSM
