// Texts from data reach the wide formatter as formats and the value readers
// as text forms; neither may read past its input or write past its buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/property_map.h"
#include "engine/base/text.h"
#include "engine/base/types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::wstring format = KSM::Utf8ToWide(text);

    wchar_t small[7];
    KSM::FormatW(small, sizeof(small) / sizeof(small[0]), format.c_str());
    KSM::FormatW(small, sizeof(small) / sizeof(small[0]), format.c_str(), L"text", -12, 7u, 2.5);
    std::wstring grown;
    KSM::FormatWString(grown, format, 1, L"two", 3.0);

    KSM::KS_TRANSFORM t;
    t.Parse(text);
    KSM::KS_COLOR c;
    c.Parse(text);
    KSM::KS_COLOR::FromHex(text);
    KSM::KCPropertyValue v(text);
    (void)KSM::WideToUtf8(format);
    return 0;
}
