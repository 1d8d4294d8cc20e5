// The shop ("shop", and "shop_money" for the money offers): tiles of the
// shop items on two page sets, the player's money and the page controls. A
// tile's buy button sends "buy " and the item's name to the controller, which
// does the purchase. Inside a level the shop pauses it while shown.
//
// Also here: the overlay shown while a store purchase runs ("shop_freeze")
// and the offer-wall window ("offerwall").
//
// Shop GUI ids: 1 close, 2 the money label, 3 restore store purchases,
// 4 "offerwall", 5 "shop_money", 6 and 7 the previous and next page (desktop).
// Tile ids: 1 buy, 2 the item's name, 3 its annotation, 4 its price, 5 its
// picture, 6 shown only when the shop lists no such item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/pages.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/services/event_bus.h"
#include "game/core/offerwall_interface.h"

namespace KSM {
class KCPageDots;
class KCStoreItem;
class gPlist;
}  // namespace KSM

// One tile of the shop.
class gPages_Shop_Item : public KSM::KCPagesItem {
public:
    enum : int32_t { kBuy = 1, kName = 2, kAnnotation = 3, kPrice = 4, kPicture = 5, kNoItem = 6 };

    gPages_Shop_Item(const pugi::xml_node& node, int32_t index);
    ~gPages_Shop_Item() override;

    void LoadResources() override;
    void UnloadResources() override;
    // Only a click of the buy button counts as a click on the tile.
    int32_t OnButtonUp(int32_t code) override;
    int32_t OnButtonDown(int32_t code) override;
    // The texts and the button again from the store item; a changed picture
    // is read at once.
    void Refresh() override;

    // The annotation and picture the window file gives the tile.
    void SaveDefaults();
    // The buy button of an item bought with money follows the player's money.
    void UpdateMoneyButton();
    // Enabled only when the shop lists the item.
    void SetBuyEnabled(bool enabled);
    void UpdateLabels();

    const std::string& GetItemType() const { return m_type; }
    const std::wstring& GetPriceText() const { return m_priceText; }
    KSM::KCStoreItem* GetStoreItem() const { return m_item; }

private:
    void RefreshFromStore();

    std::wstring m_defaultAnnotation;
    std::string m_defaultImage;
    std::string m_type;
    std::wstring m_annotation;
    std::string m_image;
    int32_t m_price = 0;
    std::wstring m_priceText;
    KSM::KCStoreItem* m_item = nullptr;  // not owned
    bool m_loaded = false;
};

class SG_WINDOW_SHOP : public KSM::KCWindow, public KSM::gListener, public KSM::KIPagesDelegate {
public:
    enum : int32_t { kClose = 1, kMoney = 2, kRestore = 3, kOfferwall = 4, kMoneyShop = 5, kPrevious = 6, kNext = 7 };
    using CloseFunc = void (*)(void* context);

    SG_WINDOW_SHOP();
    // The page sets are embedded: out of the bots before the base deletes those.
    ~SG_WINDOW_SHOP() override;

    void Draw() override;
    void OnLoadXml(const pugi::xml_node& window) override;
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    void ReadSettings(const pugi::xml_node& settings) override;
    void OnShowBegin() override;
    void OnHidden() override;
    void Refresh() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;
    void OnGuiEvent(int32_t guiId) override;

    KSM::KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) override;
    void OnItemClick(KSM::KCPagesItem* item) override;
    void OnPageChanged(int32_t page) override;

    // The last listener added runs (once) when the window next finishes
    // hiding; with none, nothing runs.
    void AddCloseListener(void* context, CloseFunc function);
    // The window that a completed store purchase brings back.
    void SetReturnWindow(const std::string& name) { m_returnWindow = name; }
    const std::string& GetReturnWindow() const { return m_returnWindow; }

    // Every tile, the in-app ones first.
    void RefreshItems();
    void UpdateMoneyLabel();
    void UpdatePageButtons();

    void OnVariableChanged(const char* key, const KSM::gPlist* list);
    void OnPurchaseCompleted();

    KSM::KCPages& GetItemPages() { return m_items; }
    KSM::KCPages& GetInAppPages() { return m_inApp; }
    KSM::KCPageDots* GetPageDots() const { return m_dots.get(); }
    size_t GetCloseListenerCount() const { return m_closeListeners.size(); }

private:
    void LoadPages(KSM::KCPages& pages, const pugi::xml_node& node);

    KSM::KCPages m_items;
    KSM::KCPages m_inApp;
    std::unique_ptr<KSM::KCPageDots> m_dots;
    std::string m_returnWindow;
    std::vector<std::pair<void*, CloseFunc>> m_closeListeners;
};

// The overlay of a store purchase in progress: its image 0 turns while it
// shows, and the level waits.
class SG_WINDOW_SHOP_FREEZE : public KSM::KCWindow {
public:
    void OnShowBegin() override;
    void OnHidden() override;
    void OnGuiEvent(int32_t) override {}
};

// The offer walls of the ad providers and the offers they report: 2 asks
// providers 6 and 7 in turn for their wall, 3 shows the latest offer
// (enabled only while offers wait). Any click closes the window.
class gcWindow_Offerwall : public KSM::KCWindow, public KIOfferwall {
public:
    enum : int32_t { kWall = 2, kOffer = 3 };

    static KSM::KCWindowManager::WindowCreator Register();
    static KSM::KCWindow* Create();

    gcWindow_Offerwall();
    ~gcWindow_Offerwall() override = default;

    void OnShowBegin() override;
    void OnGuiEvent(int32_t guiId) override;
    void AddOffer(int32_t provider) override;

    const std::vector<int32_t>& GetOffers() const { return m_offers; }
    // The providers asked for an offer wall, in order (the ad manager keeps
    // no record of its own).
    const std::vector<int32_t>& GetWallRequests() const { return m_wallRequests; }

private:
    void UpdateOfferButton();

    bool m_toggle = false;
    std::vector<int32_t> m_offers;
    std::vector<int32_t> m_wallRequests;
};
