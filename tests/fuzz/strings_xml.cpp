// The localisation table from untrusted "strings.xml" bytes: any document
// loads into some table, and every lookup answers.
#include "engine/data/localization.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pugi::xml_document document;
    document.load_buffer(data, size);
    KSM::KCLocalization table;
    table.Load(document, static_cast<int>(size % 4), static_cast<int>(size % 5));
    const char* keys[] = {"hello", "Value not loaded", ""};
    for (const char* key : keys)
        table.GetTextW(key);
    // The first row's own key, whatever bytes it holds.
    pugi::xml_node row = document.child("Workbook").child("Worksheet").child("Table").child("Row");
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling())
        table.GetTextW(std::string(cell.first_child().child_value()));
    return 0;
}
