// Property lists in XML form from untrusted bytes: the codec's error or a
// dictionary, never a crash; whatever reads must write and read again.
#include "engine/data/plist.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KSM::gPlist list;
    try {
        list.loadBuffer(data, static_cast<unsigned>(size));
    } catch (const std::runtime_error&) {
        return 0;
    } catch (const boost::bad_any_cast&) {
        return 0;
    }
    pugi::xml_document document;
    list.saveXml(document.append_child("plist"));
    KSM::gPlist back;
    if (!back.loadXml(document.child("plist")))
        std::abort();
    return 0;
}
