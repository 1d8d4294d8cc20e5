#include "live_object.h"

namespace KSM {

KC_BASE::~KC_BASE() = default;

}  // namespace KSM
