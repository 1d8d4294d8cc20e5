// The controller's store links: the "store.<item>.<field>" texts that HUD
// labels show.
#include <cstring>

#include "engine/base/text.h"
#include "game/core/app.h"
#include "game/core/game.h"

const KSM::KCPropertyValue* gcGame::ResolveStoreLink(const std::string& text) {
    std::vector<std::string> pieces;
    for (std::string& piece : KSM::SplitString(text, '.'))
        if (!piece.empty())
            pieces.push_back(std::move(piece));
    // "store" alone or "store.<item>" names no field.
    if (pieces.size() < 3 || pieces[0] != "store")
        return nullptr;
    return KSM::KCStoreItem::GetListField(m_storeItems, {pieces[1], pieces[2]});
}
