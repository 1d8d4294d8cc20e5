// The localisation table: text keys to the texts shown to the player, read
// from "strings.xml" (a spreadsheet in the XML form of 2003 office suites).
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace KSM {

class KCLocalization {
public:
    KCLocalization();
    ~KCLocalization();
    KCLocalization(const KCLocalization&) = delete;
    KCLocalization& operator=(const KCLocalization&) = delete;

    // Reads the first worksheet's table: one entry per row, the key and the
    // text taken from the cells at the given 1-based positions (0 means the
    // defaults, 1 for the key and 2 for the text). Replaces earlier entries.
    void Load(const pugi::xml_node& document, int keyColumn = 0, int valueColumn = 0);

    // The text of the first row whose key equals `key` byte for byte, or
    // `key` itself when there is none. The text lives as long as the table.
    const char* GetText(const char* key) const;
    std::wstring GetTextW(const char* key) const;
    std::wstring GetTextW(const std::string& key) const;

    int GetCount() const { return m_count; }

private:
    struct Entry {
        int row = 0;
        std::string key;
        std::string value;
    };

    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_count = 0;
    int m_keyColumn = 1;
    int m_valueColumn = 2;
};

}  // namespace KSM
