#include "command_line.h"

#include <thread>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/base/fatal_exit.h"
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
    // Whatever thread runs the entry is the main one while it runs: the
    // window, GL and the requests queued for the main thread live there.
    const std::thread::id before = SetMainThread(std::this_thread::get_id());
    const int result = KCCallback::Invoke(OnEntry, 0);
    SetMainThread(before);
    return result;
}

}  // namespace KSM
