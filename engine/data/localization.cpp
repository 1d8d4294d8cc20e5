/*
 * Flattens a spreadsheet table into key and text pairs in row order and answers lookups by
 * scanning them from the front, so a lookup slows as the table grows. Before Load has run, a key
 * simply comes back as its own text. The wide lookups convert the narrow one's UTF-8 result and so
 * share that fallback.
 */
#include "localization.h"

#include "engine/base/text.h"

#include <cstring>

namespace KSM {

namespace {

const char kNotLoaded[] = "Value not loaded";

// A cell's text: the character data of its first child element (the
// spreadsheet's data element).
std::string CellText(const pugi::xml_node& cell) {
    for (pugi::xml_node child = cell.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            return child.child_value();
    }
    return std::string();
}

}  // namespace

KCLocalization::KCLocalization() = default;

KCLocalization::~KCLocalization() = default;

void KCLocalization::Load(const pugi::xml_node& document, int keyColumn, int valueColumn) {
    // Frees the old entries, so pointers that GetText gave out from them are invalid after a
    // reload.
    m_entries.clear();
    m_keyColumn = keyColumn > 0 ? keyColumn : 1;
    m_valueColumn = valueColumn > 0 ? valueColumn : 2;

    const pugi::xml_node firstRow =
        document.child("Workbook").child("Worksheet").child("Table").child("Row");
    // The first row and every node after it count as rows, whatever their name.
    int number = 0;
    for (pugi::xml_node row = firstRow; row; row = row.next_sibling()) {
        auto entry = std::make_unique<Entry>();
        entry->row = ++number;
        // The placeholders stay when a row is too short: with columns 1 and 2, a row holding the
        // single cell "A" maps "A" to "Value not loaded".
        entry->key = kNotLoaded;
        entry->value = kNotLoaded;
        int column = 0;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            ++column;
            if (column == m_keyColumn)
                entry->key = CellText(cell);
            if (column == m_valueColumn)
                entry->value = CellText(cell);
        }
        m_entries.push_back(std::move(entry));
    }
    m_count = static_cast<int>(m_entries.size());
}

const char* KCLocalization::GetText(const char* key) const {
    // Keeps null away from strlen; GetTextW turns the null result into an empty string.
    if (key == nullptr)
        return key;
    const size_t length = std::strlen(key);
    for (const auto& entry : m_entries) {
        if (entry->key.size() == length && std::memcmp(entry->key.data(), key, length) == 0)
            return entry->value.c_str();
    }
    return key;
}

std::wstring KCLocalization::GetTextW(const char* key) const {
    const char* text = GetText(key);
    return text ? Utf8ToWide(text) : std::wstring();
}

std::wstring KCLocalization::GetTextW(const std::string& key) const {
    return GetTextW(key.c_str());
}

}  // namespace KSM
