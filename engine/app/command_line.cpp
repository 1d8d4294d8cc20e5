#include "command_line.h"

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/base/property_map.h"

namespace KSM {

void setCommandLineValue(KCPropertyMap& map, const std::string& key, const std::string& value) {
    map.SetString(key, value);
}

KCPropertyMap* ParseCommandLine(int argc, const char* const* argv) {
    KCPropertyMap* map = new KCPropertyMap;
    std::string pendingKey;
    bool pending = false;
    for (int i = 0; i < argc && argv != nullptr; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) continue;
        if (argument[0] == '-') {
            if (pending) map->SetBool(pendingKey, true);
            pendingKey = argument + 1;
            pending = true;
        } else if (pending) {
            setCommandLineValue(*map, pendingKey, argument);
            pending = false;
        }
    }
    if (pending) map->SetBool(pendingKey, true);
    return map;
}

int RunMain(int argc, const char* const* argv) {
    delete gCommandLine;
    gCommandLine = ParseCommandLine(argc, argv);
    return KCCallback::Invoke(OnEntry, 0);
}

}  // namespace KSM
