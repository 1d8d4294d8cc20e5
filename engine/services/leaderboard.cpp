/*
 * Reads name and id pairs from an XML document into a map and answers lookups from it. The
 * document is only borrowed: Read copies the texts into the map before Load releases it, so
 * lookups never touch the XML.
 */
#include "leaderboard.h"

#include <pugixml.hpp>

#include "engine/base/xml_check.h"
#include "engine/files/resource_repository.h"

namespace KSM {

bool KCLeaderboardTable::Load(const std::string& fileName) {
    pugi::xml_document* document = gResourceRepository ? gResourceRepository->GetXml(fileName) : nullptr;
    checkXmlLoad(document, fileName);
    if (!document) return true;  // only when the check's exit is intercepted
    Read(document->document_element());
    gResourceRepository->Release(fileName);
    return true;
}

void KCLeaderboardTable::Read(const pugi::xml_node& root) {
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        const pugi::xml_attribute name = child.attribute("name");
        const pugi::xml_attribute id = child.attribute("leaderboard_id");
        // An attribute that is present but empty passes this test; only a missing one skips the
        // child.
        if (!name || !id) continue;
        m_ids.emplace(name.value(), id.value());  // the first id of a name stays
    }
}

std::string KCLeaderboardTable::GetId(const std::string& name) const {
    const auto it = m_ids.find(name);
    return it == m_ids.end() ? std::string() : it->second;
}

}  // namespace KSM
