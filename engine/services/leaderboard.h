// The game's leaderboard names mapped to the platform's leaderboard ids.
#pragma once

#include <map>
#include <string>

namespace pugi {
class xml_node;
}

namespace KSM {

class KCLeaderboardTable {
public:
    KCLeaderboardTable() = default;

    // Takes the document from the resource repository (a file that does not
    // load ends the program through the required-file check), reads its root
    // element and gives the document back. True.
    bool Load(const std::string& fileName);
    // Every child with both "name" and "leaderboard_id" adds name -> id; a
    // name already present keeps its first id.
    void Read(const pugi::xml_node& root);

    // The id of a name; the empty text for an unknown name.
    std::string GetId(const std::string& name) const;

    const std::map<std::string, std::string>& GetEntries() const { return m_ids; }

private:
    std::map<std::string, std::string> m_ids;
};

}  // namespace KSM
