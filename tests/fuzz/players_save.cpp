// The profiles file from untrusted bytes: whatever it holds is read as far as
// it is sound, and what was read saves into a file that reads back whole.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "game/core/player.h"

namespace {

const std::string& Folder(const char* name) {
    static const std::string root = fuzz::EnterTempRoot("fuzz_players_");
    static std::string folders[2] = {root + "/in/", root + "/out/"};
    return folders[name[0] == 'o' ? 1 : 0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& in = Folder("in");
    const std::string& out = Folder("out");
    std::filesystem::create_directories(in);
    std::ofstream(in + KCPlayerList::kFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    KCPlayerList list;
    if (!list.Load(in))
        std::abort();
    if (list.Count() > 0 && !list.GetCurrent())
        std::abort();
    if (!list.Save(out))
        std::abort();
    KCPlayerList again;
    if (!again.Load(out) || again.Count() != list.Count() || again.GetNames() != list.GetNames())
        std::abort();
    if (std::filesystem::exists(out + KCPlayerList::kFileName + std::string(".damaged")))
        std::abort();
    return 0;
}
