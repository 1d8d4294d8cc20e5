// The shop's tiles as a flow finds them: a tile by its item type, its parts,
// and whether its buy button takes a press.
#pragma once

#include <string>

#include "engine/gui/button.h"
#include "game/screens/shop_window.h"
#include "harness.h"

namespace shop_tiles {

inline SG_WINDOW_SHOP* Shop(flow::KCGameHarness& game, const std::string& name = "shop") {
    return dynamic_cast<SG_WINDOW_SHOP*>(game.Find(name));
}

// The tile of a shop item, on either page set.
inline gPages_Shop_Item* Tile(flow::KCGameHarness& game, const std::string& window, const std::string& type) {
    SG_WINDOW_SHOP* shop = Shop(game, window);
    if (!shop) return nullptr;
    for (KSM::KCPages* pages : {&shop->GetItemPages(), &shop->GetInAppPages()})
        for (KSM::KCPagesItem* item : pages->GetItems())
            if (auto* tile = dynamic_cast<gPages_Shop_Item*>(item); tile && tile->GetItemType() == type) return tile;
    return nullptr;
}

inline KSM::KC_GUI_OBJECT* TileWidget(gPages_Shop_Item* tile, int32_t id) {
    return tile && tile->GetGui() ? tile->GetGui()->FindById(id) : nullptr;
}

inline bool BuyEnabled(gPages_Shop_Item* tile) {
    auto* button = dynamic_cast<KSM::KC_GUI_BUTTON5*>(TileWidget(tile, gPages_Shop_Item::kBuy));
    return button && button->GetState() != KSM::KC_GUI_BUTTON5::kDisabled;
}

}  // namespace shop_tiles
