/*
 * Shows store items as tiles, sends purchases to the game as text commands and keeps prices and
 * buttons in step with the player's money. The shop window fills two page sets with tiles through
 * its own CreateItem, and each tile looks its item up again on every refresh. A click travels from
 * the tile's handlers through the page set to OnItemClick, while money changes and finished
 * purchases come back as game events. Showing a window over a level pauses it and hiding resumes
 * it, so the two hooks must stay paired. The offer wall keeps its own stack of offers.
 */
#include "shop_window.h"

#include <cstring>

#include "engine/base/text.h"
#include "engine/gui/button.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/services/ads.h"
#include "engine/services/igp_manager.h"
#include "engine/services/store_item.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/game_events.h"
#include "game/core/player.h"
#include "game/screens/screen_support.h"

namespace {

// The tile's button handlers return this when they take the input, and 0 otherwise.
constexpr int32_t kClicked = -109;
const char* const kMoneyShopWindow = "shop_money";
const char* const kOfferwallWindow = "offerwall";

// Registers the offer wall's type during static initialisation; the comma expression discards the
// returned creator and yields true.
const bool kOfferwallRegistered = (gcWindow_Offerwall::Register(), true);

bool LevelOpen() {
    gcGame* game = screen_support::Game();
    return game && game->GetGameplayController() && game->GetGameplayController()->IsLevelLoaded();
}

void SendCommand(const char* command) {
    if (gcGame* game = screen_support::Game())
        game->OnCommand(command);
}

int32_t PlayerMoney() {
    const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    // Without a player the money counts as 0, so any item with a price above 0 is out of reach.
    return player ? player->GetCounter("player_money") : 0;
}

// The digits are plain ASCII, so the UTF-8 conversion keeps them as they are: 1200 becomes "1200",
// with no grouping.
std::wstring Decimal(int32_t value) { return KSM::Utf8ToWide(std::to_string(value)); }

KSM::KC_GUI_BUTTON5* ButtonOf(KSM::KCGuiRoot* gui, int32_t id) {
    return gui ? dynamic_cast<KSM::KC_GUI_BUTTON5*>(gui->FindById(id)) : nullptr;
}

KSM::KC_GUI_IMAGE* ImageOf(KSM::KCGuiRoot* gui, int32_t id) {
    return gui ? dynamic_cast<KSM::KC_GUI_IMAGE*>(gui->FindById(id)) : nullptr;
}

void SetVisible(KSM::KCGuiRoot* gui, int32_t id, bool visible) {
    if (KSM::KC_GUI_OBJECT* widget = gui ? gui->FindById(id) : nullptr)
        widget->SetVisible(visible);
}

void SetButtonEnabled(KSM::KCGuiRoot* gui, int32_t id, bool enabled) {
    if (KSM::KC_GUI_BUTTON5* button = ButtonOf(gui, id))
        button->SetEnable(enabled);
}

}  // namespace

// ---- gPages_Shop_Item -----------------------------------------------------------

gPages_Shop_Item::gPages_Shop_Item(const pugi::xml_node& node, int32_t index)
    : KSM::KCPagesItem(node, index, gcApp::Instance()->GetStrings()), m_type(node.attribute("type").as_string()) {
    // The defaults must be read here, before a refresh writes store data over the same label and
    // picture.
    SaveDefaults();
}

gPages_Shop_Item::~gPages_Shop_Item() {
    // Inside a destructor this call resolves to this class's own version, which also runs the
    // base's unloading.
    if (m_loaded)
        UnloadResources();
}

void gPages_Shop_Item::SaveDefaults() {
    if (auto* label = m_gui ? dynamic_cast<KSM::KC_GUI_WLABEL*>(m_gui->FindById(kAnnotation)) : nullptr)
        m_defaultAnnotation = label->GetText();
    if (KSM::KC_GUI_IMAGE* image = ImageOf(m_gui, kPicture))
        m_defaultImage = image->GetFileName();
}

void gPages_Shop_Item::LoadResources() {
    if (m_loaded)
        return;
    KSM::KCPagesItem::LoadResources();
    // The labels and the picture are set again after the base has loaded, from the values the last
    // refresh stored.
    UpdateLabels();
    m_loaded = true;
}

void gPages_Shop_Item::UnloadResources() {
    KSM::KCPagesItem::UnloadResources();
    m_loaded = false;
}

int32_t gPages_Shop_Item::OnButtonDown(int32_t) {
    // A press counts on whatever widget the tree accepts; the release handler narrows the click to
    // the buy button.
    return m_gui && m_gui->OnButtonDown() ? kClicked : 0;
}

int32_t gPages_Shop_Item::OnButtonUp(int32_t) {
    if (!m_gui)
        return 0;
    const KSM::KS_GUI_EVENT* event = m_gui->OnButtonUp();
    return event && event->id == kBuy ? kClicked : 0;
}

void gPages_Shop_Item::Refresh() {
    RefreshFromStore();
    // Reloading brings in a changed picture file. A tile that is not loaded skips this, since its
    // next LoadResources applies the stored values.
    if (m_loaded) {
        UnloadResources();
        LoadResources();
    }
}

void gPages_Shop_Item::RefreshFromStore() {
    // Hidden first and shown again just in the branch without an item, so the mark disappears once
    // the item is listed.
    SetVisible(m_gui, kNoItem, false);
    gcGame* game = screen_support::Game();
    m_item = game ? game->FindStoreItem(m_type) : nullptr;
    if (!m_item) {
        // Without an item the tile falls back to the window file's annotation and picture, and the
        // empty price text clears any earlier price.
        m_annotation = m_defaultAnnotation;
        m_price = 0;
        m_priceText.clear();
        m_image = m_defaultImage;
        SetButtonEnabled(m_gui, kBuy, false);
        SetVisible(m_gui, kNoItem, true);
        UpdateLabels();
        return;
    }
    m_annotation = screen_support::Text(m_item->GetAnnotation());
    m_price = m_item->GetPrice();
    m_priceText = Decimal(m_price);
    m_image = m_item->GetImage();
    // Two kinds of item part here. One without an in-app key is bought with the player's money;
    // one with a key takes its price and state from the store product, provided the edition has
    // in-app purchases.
    if (!gcApp::Instance()->HasInApp() || m_item->GetInAppKey().empty()) {
        UpdateMoneyButton();
    } else {
        const KSM::KS_IGP_PRODUCT* product = KSM::KC_IGP_MANAGER::Instance().FindByName(m_item->GetInAppKey());
        // Until the store has confirmed the product there is no price to show, so the tile reads
        // as loading and cannot be bought. A later refresh picks up the confirmed state.
        if (!product || product->state == KSM::KS_IGP_PRODUCT::kUnconfirmed) {
            m_priceText = screen_support::Text("button_loading");
            SetBuyEnabled(false);
        } else {
            m_priceText = product->GetPriceText();
            SetBuyEnabled(true);
        }
    }
    UpdateLabels();
}

void gPages_Shop_Item::UpdateMoneyButton() {
    // An in-app item in an edition without a store keeps the button the
    // window file gives it.
    if (!m_item || !m_item->GetInAppKey().empty())
        return;
    // Exact money is enough: a price of 300 is enabled at 300 and disabled at 299.
    SetButtonEnabled(m_gui, kBuy, m_price <= PlayerMoney());
}

void gPages_Shop_Item::SetBuyEnabled(bool enabled) { SetButtonEnabled(m_gui, kBuy, enabled && m_item); }

void gPages_Shop_Item::UpdateLabels() {
    if (!m_type.empty())
        KSM::SetWLabelText(m_gui, kName, screen_support::Text(m_type));
    if (!m_annotation.empty()) {
        std::wstring text = m_annotation;
        // An in-app item's annotation is a pattern for its value, so a value of 500 puts "500"
        // into the text. The result goes to a separate string, which leaves m_annotation usable as
        // the pattern next time.
        if (m_item && !m_item->GetInAppKey().empty())
            KSM::FormatWString(text, m_annotation.c_str(), Decimal(m_item->GetValue()));
        KSM::SetWLabelText(m_gui, kAnnotation, text);
    }
    KSM::SetWLabelText(m_gui, kPrice, m_priceText);
    // An empty name leaves the current picture in place.
    if (!m_image.empty())
        if (KSM::KC_GUI_IMAGE* image = ImageOf(m_gui, kPicture))
            image->SetFile(m_image);
}

// ---- SG_WINDOW_SHOP -------------------------------------------------------------

SG_WINDOW_SHOP::SG_WINDOW_SHOP() {
    BindGameEvent<GameEvent::VariableChanged, &SG_WINDOW_SHOP::OnVariableChanged>(this);
    BindGameEvent<GameEvent::PurchaseCompleted, &SG_WINDOW_SHOP::OnPurchaseCompleted>(this);
    if (KSM::gEventBus* bus = gcApp::Instance()->GetEventBus())
        bus->Subscribe(this);
    // Set in the constructor so that CreateItem can be reached by the time LoadPages reads the
    // tiles.
    m_items.SetDelegate(this);
    m_inApp.SetDelegate(this);
}

SG_WINDOW_SHOP::~SG_WINDOW_SHOP() {
    RemoveBot(&m_items);
    RemoveBot(&m_inApp);
}

void SG_WINDOW_SHOP::LoadPages(KSM::KCPages& pages, const pugi::xml_node& node) {
    // A window file may leave out either page set; that set then stays empty and never joins the
    // bots.
    if (!node)
        return;
    pages.LoadFromNode(node, gcApp::Instance()->GetStrings());
    pages.SetParentTransform(GetTransform());
    const pugi::xml_attribute x = node.attribute("pos_x");
    const pugi::xml_attribute y = node.attribute("pos_y");
    // The position is applied when both coordinates are given; one alone is ignored.
    if (x && y)
        pages.SetPosition(static_cast<float>(KSM::StringToInt(x.as_string())),
                          static_cast<float>(KSM::StringToInt(y.as_string())));
    AddBot(&pages);
}

void SG_WINDOW_SHOP::OnLoadXml(const pugi::xml_node& window) {
    LoadPages(m_items, window.child("gPages"));
    LoadPages(m_inApp, window.child("gPages_InApp"));
}

void SG_WINDOW_SHOP::ReadSettings(const pugi::xml_node& settings) {
    m_dots = KSM::KCPageDots::FromSettings(settings);
    if (!m_dots)
        return;
    m_dots->SetParent(GetTransform());
    // The count comes from the main page set, so OnLoadXml must have filled it before the settings
    // are read.
    m_dots->SetCount(m_items.GetPageCount());
}

void SG_WINDOW_SHOP::OnGuiLoaded(const pugi::xml_node&) {
    const bool mobile = gcApp::Instance()->IsMobilePlatform();
    // Mobile players turn pages by dragging and get no arrow buttons; on other platforms dragging
    // is off and the arrows are shown.
    m_items.SetDragEnabled(mobile);
    m_inApp.SetDragEnabled(mobile);
    for (int32_t id : {kPrevious, kNext}) {
        if (mobile) {
            KSM::HideGuiButton(&m_gui, id);
        } else {
            KSM::ShowGuiButton(&m_gui, id);
            KSM::EnableGuiButton(&m_gui, id);
        }
    }
}

void SG_WINDOW_SHOP::OnShowBegin() {
    // A return window is valid for one showing, so whoever opens the money shop must set the name
    // after Open, as OnGuiEvent does.
    m_returnWindow.clear();
    if (LevelOpen())
        SendCommand("level_pause");
    RefreshItems();
    UpdateMoneyLabel();
    UpdatePageButtons();
}

void SG_WINDOW_SHOP::OnHidden() {
    // A shop opened from a level or as the money shop has no listener.
    if (!m_closeListeners.empty()) {
        // The entry is copied and removed before its function runs, so a listener that registers
        // again from inside the call is kept for a later hide.
        const std::pair<void*, CloseFunc> last = m_closeListeners.back();
        m_closeListeners.pop_back();
        if (last.second)
            last.second(last.first);
    }
    if (LevelOpen())
        SendCommand("level_resume");
    // Unloading comes after the listener and the level check; nothing below it touches this
    // window's members.
    if (KSM::KCWindowManager* windows = GetManager())
        windows->Unload(GetName());
    KSM::KCAdManager::Instance().OnClosed(KSM::KS_AD_SPONSORPAY);
}

void SG_WINDOW_SHOP::Refresh() {
    m_items.Refresh();
    m_inApp.Refresh();
}

void SG_WINDOW_SHOP::OnLoadResources() {
    if (m_dots)
        m_dots->LoadResources();
}

void SG_WINDOW_SHOP::OnUnloadResources() {
    if (m_dots)
        m_dots->UnloadResources();
}

void SG_WINDOW_SHOP::Draw() {
    // The base draws first, so the page dots lie on top of the window.
    KSM::KCWindow::Draw();
    if (m_dots)
        m_dots->Draw();
}

void SG_WINDOW_SHOP::OnGuiEvent(int32_t guiId) {
    KSM::KCWindowManager* windows = GetManager();
    switch (guiId) {
        case kClose:
            CloseSelf();
            break;
        case kRestore:
            KSM::KC_IGP_MANAGER::Instance().Restore();
            break;
        case kOfferwall:
            if (windows)
                windows->Open(kOfferwallWindow);
            break;
        case kMoneyShop:
            // This shop closes before the money shop opens. Its name travels along, so a purchase
            // completed there can lead back here.
            CloseSelf();
            if (windows)
                if (auto* money = dynamic_cast<SG_WINDOW_SHOP*>(windows->Open(kMoneyShopWindow)))
                    money->SetReturnWindow(GetName());
            break;
        case kPrevious:
            m_items.PreviousPage();
            break;
        case kNext:
            m_items.NextPage();
            break;
        default:
            break;
    }
}

KSM::KCPagesItem* SG_WINDOW_SHOP::CreateItem(const pugi::xml_node& node, int32_t index) {
    return new gPages_Shop_Item(node, index);
}

void SG_WINDOW_SHOP::OnItemClick(KSM::KCPagesItem* item) {
    auto* tile = dynamic_cast<gPages_Shop_Item*>(item);
    if (!tile)
        return;
    // The item's type is the command's argument: a type of "undo" would send "buy undo". The tiles
    // are refreshed straight afterwards to show the new state.
    SendCommand(("buy " + tile->GetItemType()).c_str());
    RefreshItems();
}

void SG_WINDOW_SHOP::OnPageChanged(int32_t page) {
    UpdatePageButtons();
    if (m_dots)
        m_dots->SetCurrent(page);
}

void SG_WINDOW_SHOP::AddCloseListener(void* context, CloseFunc function) {
    m_closeListeners.emplace_back(context, function);
}

void SG_WINDOW_SHOP::RefreshItems() {
    for (KSM::KCPages* pages : {&m_inApp, &m_items})
        for (KSM::KCPagesItem* item : pages->GetItems())
            item->Message(KSM::KM_REFRESH, 0.0f, 0.0f, 0.0f, 0);
}

void SG_WINDOW_SHOP::UpdateMoneyLabel() {
    if (const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer())
        KSM::SetWLabelText(&m_gui, kMoney, Decimal(player->GetCounter("player_money")));
}

void SG_WINDOW_SHOP::UpdatePageButtons() {
    // The arrows are hidden on mobile, so their state needs no update there.
    if (gcApp::Instance()->IsMobilePlatform())
        return;
    SetButtonEnabled(&m_gui, kNext, m_items.HasNextPage());
    SetButtonEnabled(&m_gui, kPrevious, m_items.HasPreviousPage());
}

void SG_WINDOW_SHOP::OnVariableChanged(const char* key, const KSM::gPlist*) {
    // The event reports other variables too; a null key or any other name is ignored.
    if (!key || std::strcmp(key, "player_money") != 0)
        return;
    UpdateMoneyLabel();
    // A closed shop can skip its tiles because OnShowBegin refreshes them all before the next
    // showing.
    if (IsOpen())
        RefreshItems();
}

void SG_WINDOW_SHOP::OnPurchaseCompleted() {
    // Without a return window the shop stays open after a purchase.
    if (m_returnWindow.empty())
        return;
    const std::string back = m_returnWindow;
    CloseSelf();
    if (KSM::KCWindowManager* windows = GetManager())
        windows->Open(back);
}

// ---- SG_WINDOW_SHOP_FREEZE ------------------------------------------------------

void SG_WINDOW_SHOP_FREEZE::OnShowBegin() {
    if (KSM::KC_GUI_IMAGE* image = ImageOf(&m_gui, 0))
        image->GetAnimation()->Play();
    // Paired with the resume in OnHidden; without a game SendCommand drops both.
    SendCommand("level_pause");
}

void SG_WINDOW_SHOP_FREEZE::OnHidden() {
    if (KSM::KC_GUI_IMAGE* image = ImageOf(&m_gui, 0))
        image->GetAnimation()->Stop();
    SendCommand("level_resume");
}

// ---- gcWindow_Offerwall ---------------------------------------------------------

KSM::KCWindowManager::WindowCreator gcWindow_Offerwall::Register() {
    return KSM::KCWindowManager::RegisterType("GG_WINDOW_OFFERWALL", &gcWindow_Offerwall::Create);
}

KSM::KCWindow* gcWindow_Offerwall::Create() { return new gcWindow_Offerwall; }

gcWindow_Offerwall::gcWindow_Offerwall() { (void)kOfferwallRegistered; }

// Taking an offer closes the window without updating the button, so its state is brought up to
// date here.
void gcWindow_Offerwall::OnShowBegin() { UpdateOfferButton(); }

void gcWindow_Offerwall::OnGuiEvent(int32_t guiId) {
    KSM::KCAdManager& ads = KSM::KCAdManager::Instance();
    if (guiId == kWall) {
        // The flag starts false and flips before it is read, so the first click asks the provider
        // in the true branch, the second the other, and so on.
        m_toggle = !m_toggle;
        const int32_t provider = m_toggle ? KSM::KS_AD_SPONSORPAY : KSM::KS_AD_TAPJOY;
        m_wallRequests.push_back(provider);
        ads.ShowOfferwall(provider);
    } else if (guiId == kOffer && !m_offers.empty()) {
        // The last offer added is shown first: after 6 and then 7 arrive, this shows 7 and leaves
        // 6 for the next opening.
        ads.ShowOffer(m_offers.back());
        m_offers.pop_back();
    }
    CloseSelf();
}

void gcWindow_Offerwall::AddOffer(int32_t provider) {
    m_offers.push_back(provider);
    // An offer can arrive while the window is showing, so the button is enabled at once.
    UpdateOfferButton();
}

void gcWindow_Offerwall::UpdateOfferButton() { SetButtonEnabled(&m_gui, kOffer, !m_offers.empty()); }
