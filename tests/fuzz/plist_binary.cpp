// Binary property lists from untrusted bytes (the header is supplied): the
// codec's error or a dictionary, never a crash, hang or huge allocation;
// whatever reads must write and read again.
#include "engine/data/plist.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> file(8 + size);
    std::memcpy(file.data(), "bplist00", 8);
    if (size)
        std::memcpy(file.data() + 8, data, size);
    KSM::gDictionary root;
    try {
        KSM::Plist::read(file.data(), static_cast<int64_t>(file.size()), root);
    } catch (const std::runtime_error&) {
        return 0;
    } catch (const boost::bad_any_cast&) {
        return 0;
    }
    KSM::Plist::PlistBinaryContext context;
    KSM::Plist::writeBinary(context, KSM::gAny(root));
    KSM::gDictionary back;
    KSM::Plist::read(context.bytes.data(), static_cast<int64_t>(context.bytes.size()), back);
    if (back.size() != root.size())
        std::abort();
    return 0;
}
