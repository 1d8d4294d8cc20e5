#include "command_line.h"

#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

namespace {

// The C library's allocator as the game's load wants it. Each thread (the
// loader, the sound thread, the rasteriser's) would otherwise get an arena of
// its own that keeps what was freed in it, and a decoded image freed on the
// main thread goes back to the loader's arena; one arena lets every thread
// reuse what another gave back. And a fixed threshold keeps big blocks (the
// decoded images, the files read) mapped on their own and returned when
// freed: the default threshold rises to the largest block freed, after which
// such blocks stay in the arenas.
void TuneAllocator() {
#if defined(__GLIBC__)
    static const bool tuned = [] {
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
        return true;
    }();
    (void)tuned;
#endif
}

}  // namespace

int RunMain(int argc, const char* const* argv) {
    TuneAllocator();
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
