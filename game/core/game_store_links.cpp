// The controller's store look-ups: the item a player would buy next, and the
// "store.<item>.<field>" links that HUD labels show.
#include <cstring>

#include "engine/base/text.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"

KSM::KCStoreItem* gcGame::FindStoreItem(const std::string& name) {
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (!player)
        return nullptr;
    // A booster nested in price steps offers the step after what the player
    // holds; anything that is no counter is looked up from nothing.
    int32_t amount = 0;
    if (name.compare(0, 7, "player_") == 0)
        amount = player->GetProperties()->getInt(name.c_str());
    return KSM::KCStoreItem::FindInList(m_storeItems, name, amount);
}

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
