// The shop as a player meets it: from the title and from a level's HUD,
// boosters bought by clicking the tiles' buy buttons, the money shop, the
// store of the test edition with its two-second purchases, and the offer
// wall. The real game, driven frame by frame by pointer events.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/gui/window_manager.h"
#include "engine/services/igp_manager.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/gameplay_interface.h"
#include "game/core/player.h"
#include "game/screens/shop_window.h"
#include "game/screens/title.h"
#include "harness.h"
#include "shop_tiles.h"
#include "support/table_names.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

const char* const kEditions = "data/share/main/other/editions.plist";
// The HUD's shop button (hud_base.xml, placed in pixels).
const KSM::KS_POINT kHudShop(980, 31);
// The HUD's buy button of a joker, shown while the player has none.
const KSM::KS_POINT kHudBuyJoker(710, 22);

gcGame* Game() { return gcApp::Instance()->GetGame(); }
gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }

using shop_tiles::BuyEnabled;
using shop_tiles::Shop;
using shop_tiles::Tile;
using shop_tiles::TileWidget;

bool ButtonEnabled(KCGameHarness& game, const std::string& window, int32_t id) {
    auto* button = dynamic_cast<KSM::KC_GUI_BUTTON5*>(game.Widget(window, id));
    return button && button->GetState() != KSM::KC_GUI_BUTTON5::kDisabled;
}

std::wstring TileText(gPages_Shop_Item* tile, int32_t id) {
    auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(TileWidget(tile, id));
    return label ? label->GetText() : L"<none>";
}

std::wstring LabelText(KCGameHarness& game, const std::string& window, int32_t id) {
    auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(game.Widget(window, id));
    return label ? label->GetText() : L"<none>";
}

// A player's pointer comes to rest over a button in more than one move: a
// widget that the pointer leaves takes the first move for itself.
bool ClickSettled(KCGameHarness& game, const KSM::KS_POINT& at) {
    // A buy or a money change may reach a trophy, whose popup takes presses.
    if (!game.WaitForTrophiesClosed()) return false;
    game.MoveTo(KSM::KS_POINT(at.x - 2, at.y));
    return game.ClickAt(at);
}

bool Press(KCGameHarness& game, const std::string& window, int32_t id) {
    KSM::KS_POINT at;
    return game.WaitForShown(window) && game.WidgetCentre(window, id, &at) && ClickSettled(game, at);
}

// The tile's buy button, clicked where it is drawn.
bool ClickBuy(KCGameHarness& game, gPages_Shop_Item* tile) {
    KSM::KC_GUI_OBJECT* button = TileWidget(tile, gPages_Shop_Item::kBuy);
    if (!button) return false;
    const KSM::KS_TRANSFORM world = button->GetTransform()->GetWorld();
    return ClickSettled(game, KSM::KS_POINT(static_cast<int32_t>(world.position.x), static_cast<int32_t>(world.position.y)));
}

// The current player as "players.save" holds it.
int SavedCounter(const char* key) {
    KCPlayerList list;
    if (!list.Load(gcApp::Instance()->GetUserDataPath()) || !list.GetCurrent()) return -1;
    return static_cast<gPlayer_Solitaire*>(list.GetCurrent())->GetCounter(key);
}

size_t CountCommand(KCGameHarness& game, const std::string& command) {
    const std::vector<std::string> commands = game.GetCommands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), command));
}

class ShopFlow : public ::testing::Test {
protected:
    void SetUp() override { KCFlowFolders::Restore(); }

    // The title, with the sample's first player.
    void FromTitle() {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitForShown("title"));
        ASSERT_NE(Player(), nullptr);
    }
    void OpenFromTitle() {
        ASSERT_TRUE(Press(game, "title", SG_WINDOW_TITLE::kShop));
        ASSERT_TRUE(game.WaitForShown("shop"));
    }
    // The first level of the first pack, its tutorial passed.
    void InLevel() {
        flow::KSFlowOptions options;
        options.arguments = {"-level", "Pack01/level_01.xml"};
        ASSERT_TRUE(game.Start(options));
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_NE(Player(), nullptr);
        Player()->SetPassedTutorial(true);
        ASSERT_TRUE(game.WaitUntil([] { return Game()->GetGameplayController()->IsLevelLoaded(); }));
        ASSERT_TRUE(game.Frames(90));
    }
    void OpenFromLevel() {
        ASSERT_TRUE(ClickSettled(game, kHudShop));
        ASSERT_TRUE(game.WaitForShown("shop"));
    }
    // The pair edition with the test store.
    void WithStore() {
        KCFlowFolders::Write("data/share/main/other/store.xml",
                             KCFlowFolders::Read(std::string(KSM_SOURCE_ROOT) + "/tests/flow/data/store/store.xml"));
        std::string editions = KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + kEditions);
        const std::string pair = "<key>pair</key>\n\t<dict>\n";
        const size_t at = editions.find(pair);
        ASSERT_NE(at, std::string::npos);
        editions.insert(at + pair.size(), "\t\t<key>inapp</key>\n\t\t<string>data/share/main/other store.xml</string>\n");
        KCFlowFolders::Write(kEditions, editions);
        // The money tiles show the store's price.
        const std::string money = "data/share/main/other/window_shop_money.xml";
        std::string window = KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + money);
        window = std::regex_replace(
            window, std::regex("(\\s*<BUTTON5 ID=\"1\" TEXTURE=\"data/share/image/gui btn_buy_wide.png\")"),
            "\n        <WLABEL ID=\"4\" FONT=\"data/share/font font_med.xml\" FONT_TEXTURE=\"data/share/font "
            "font_med.png\" HOT_SPOT=\"4\" TEXT=\"\"><POSITION>0 52</POSITION></WLABEL>$1");
        KCFlowFolders::Write(money, window);
    }

    KCGameHarness game;
};

// --- the road from the title ------------------------------------------------------

TEST_F(ShopFlow, FromTheTitleAndBackWithoutTouchingALevel) {
    FromTitle();
    game.ClearRecords();
    OpenFromTitle();
    EXPECT_TRUE(game.WaitForGone("title"));
    EXPECT_EQ(Shop(game)->GetCloseListenerCount(), 1u);
    EXPECT_EQ(LabelText(game, "shop", SG_WINDOW_SHOP::kMoney), std::to_wstring(Player()->GetCounter("player_money")));
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kClose));
    ASSERT_TRUE(game.WaitForGone("shop"));
    ASSERT_TRUE(game.WaitForShown("title"));
    EXPECT_TRUE(game.WaitForShown("title_top"));
    EXPECT_EQ(Shop(game)->GetCloseListenerCount(), 0u);
    EXPECT_EQ(CountCommand(game, "level_pause"), 0u);
    EXPECT_EQ(CountCommand(game, "level_resume"), 0u);
}

// --- buying ------------------------------------------------------------------------

struct KSBuyCase {
    const char* name;
    const char* type;
    int page;       // the item pages' page the tile is on
    int amount;     // the player's counter before
    int price;      // what the step offered costs
    int undoBought;  // "player_undo_bought" after
    int moneyAfter;  // a trophy reached by the purchase pays its bonus
};
void PrintTo(const KSBuyCase& c, std::ostream* os) { *os << c.name; }

class ShopBuy : public ShopFlow, public ::testing::WithParamInterface<KSBuyCase> {
protected:
    void EachButtonFollowsTheMoney() {
        const int money = Player()->GetCounter("player_money");
        for (const char* type : {"player_joker_amount", "player_shuffle_amount", "player_undo_amount", "player_slots_amount"}) {
            gPages_Shop_Item* tile = Tile(game, "shop", type);
            ASSERT_NE(tile, nullptr);
            const KSM::KCStoreItem* item = Game()->FindStoreItem(type);
            EXPECT_EQ(BuyEnabled(tile), item && item->GetPrice() <= money) << type << " with " << money;
        }
    }
};

// Money equal to the price buys the item: nothing is left, the counter
// rises, the profiles file has it, and every tile's button follows the money
// while the shop stays open.
TEST_P(ShopBuy, ExactlyThePriceBuysAndEveryButtonFollows) {
    const KSBuyCase& c = GetParam();
    FromTitle();
    Player()->SetCounter("player_money", c.price);
    Player()->SetCounter(c.type, c.amount);
    Player()->SetCounter("player_undo_bought", 0);
    OpenFromTitle();
    gPages_Shop_Item* tile = Tile(game, "shop", c.type);
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->GetStoreItem(), nullptr);
    EXPECT_EQ(tile->GetStoreItem()->GetPrice(), c.price) << "the step after the player's amount";
    EXPECT_EQ(TileText(tile, gPages_Shop_Item::kPrice), std::to_wstring(c.price));
    EXPECT_TRUE(BuyEnabled(tile));
    for (int i = 0; i < c.page; ++i) {
        ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kNext));
        ASSERT_TRUE(game.WaitUntil([this, i] {
            return Shop(game)->GetItemPages().GetCurrentPage() == static_cast<uint32_t>(i + 1) &&
                   !Shop(game)->GetItemPages().GetSlideEffect().IsMoving();
        }, 120)) << "page " << i + 1;
    }
    ASSERT_TRUE(ClickBuy(game, tile));
    ASSERT_TRUE(game.Frames(2));
    EXPECT_EQ(Player()->GetCounter("player_money"), c.moneyAfter);
    EXPECT_EQ(Player()->GetCounter(c.type), c.amount + 1);
    EXPECT_EQ(Player()->GetCounter("player_undo_bought"), c.undoBought);
    EXPECT_EQ(SavedCounter(c.type), c.amount + 1);
    EXPECT_EQ(SavedCounter("player_money"), c.moneyAfter);
    EXPECT_EQ(LabelText(game, "shop", SG_WINDOW_SHOP::kMoney), std::to_wstring(c.moneyAfter));
    EXPECT_TRUE(game.IsOpen("shop"));
    EachButtonFollowsTheMoney();

    // Money won elsewhere reaches the open shop's buttons at once.
    Player()->AddCounter("player_money", 100);
    ASSERT_TRUE(game.Frames(1));
    EXPECT_EQ(LabelText(game, "shop", SG_WINDOW_SHOP::kMoney), std::to_wstring(c.moneyAfter + 100));
    EachButtonFollowsTheMoney();
}

INSTANTIATE_TEST_SUITE_P(
    Items, ShopBuy,
    ::testing::Values(KSBuyCase{"AJoker", "player_joker_amount", 0, 2, 150, 0, 0},
                      // The first bought undo reaches a trophy worth 50.
                      KSBuyCase{"AnUndoCountsAsBought", "player_undo_amount", 1, 3, 50, 1, 50},
                      KSBuyCase{"TheSlotStepAfterThePlayersAmount", "player_slots_amount", 1, 2, 500, 0, 0}),
    table_names::ByPrint());

TEST_F(ShopFlow, TooLittleMoneyLeavesTheButtonDisabledAndBuysNothing) {
    FromTitle();
    Player()->SetCounter("player_money", 149);
    Player()->SetCounter("player_joker_amount", 1);
    OpenFromTitle();
    gPages_Shop_Item* joker = Tile(game, "shop", "player_joker_amount");
    EXPECT_FALSE(BuyEnabled(joker));
    EXPECT_TRUE(BuyEnabled(Tile(game, "shop", "player_shuffle_amount")));
    game.ClearRecords();
    ASSERT_TRUE(ClickBuy(game, joker));
    ASSERT_TRUE(game.Frames(10));
    EXPECT_EQ(CountCommand(game, "buy player_joker_amount"), 0u);
    EXPECT_EQ(Player()->GetCounter("player_money"), 149);
    EXPECT_EQ(Player()->GetCounter("player_joker_amount"), 1);
}

TEST_F(ShopFlow, PageButtonsStopAtTheEndsAndTheDotsFollow) {
    FromTitle();
    OpenFromTitle();
    SG_WINDOW_SHOP* shop = Shop(game);
    ASSERT_EQ(shop->GetItemPages().GetPageCount(), 2u);
    ASSERT_NE(shop->GetPageDots(), nullptr);
    EXPECT_EQ(shop->GetPageDots()->GetCount(), 2u);
    EXPECT_FALSE(ButtonEnabled(game, "shop", SG_WINDOW_SHOP::kPrevious));
    EXPECT_TRUE(ButtonEnabled(game, "shop", SG_WINDOW_SHOP::kNext));
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kNext));
    ASSERT_TRUE(game.WaitUntil([shop] { return shop->GetItemPages().GetCurrentPage() == 1; }));
    EXPECT_TRUE(ButtonEnabled(game, "shop", SG_WINDOW_SHOP::kPrevious));
    EXPECT_FALSE(ButtonEnabled(game, "shop", SG_WINDOW_SHOP::kNext));
    EXPECT_EQ(shop->GetPageDots()->GetCurrent(), 1);
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kPrevious));
    ASSERT_TRUE(game.WaitUntil([shop] {
        return shop->GetItemPages().GetCurrentPage() == 0 && !shop->GetItemPages().GetSlideEffect().IsMoving();
    }));
    EXPECT_FALSE(ButtonEnabled(game, "shop", SG_WINDOW_SHOP::kPrevious));
    EXPECT_EQ(shop->GetPageDots()->GetCurrent(), 0);
}

// A tile whose item the shop does not list keeps the window file's texts,
// shows its "not on sale" sign and cannot be bought.
TEST_F(ShopFlow, ATileTheShopDoesNotListCannotBeBought) {
    const std::string file = "data/share/main/other/window_shop.xml";
    std::string window = KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + file);
    const size_t first = window.find("    <item type=");
    const size_t end = window.find("    </item>\n", first);
    ASSERT_NE(end, std::string::npos);
    std::string extra = window.substr(first, end + 12 - first);
    extra = std::regex_replace(extra, std::regex("player_joker_amount"), "player_gold_amount");
    extra = std::regex_replace(extra, std::regex("TEXT=\"shop_joker\""), "TEXT=\"shop_no_item\"");
    window.insert(window.find("  </gPages>"), extra);
    KCFlowFolders::Write(file, window);
    FromTitle();
    Player()->SetCounter("player_money", 10000);
    OpenFromTitle();
    gPages_Shop_Item* tile = Tile(game, "shop", "player_gold_amount");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(Shop(game)->GetItemPages().GetPageCount(), 3u);
    EXPECT_EQ(tile->GetStoreItem(), nullptr);
    EXPECT_FALSE(BuyEnabled(tile));
    ASSERT_NE(TileWidget(tile, gPages_Shop_Item::kNoItem), nullptr);
    EXPECT_TRUE(TileWidget(tile, gPages_Shop_Item::kNoItem)->IsVisible());
    EXPECT_FALSE(TileWidget(Tile(game, "shop", "player_joker_amount"), gPages_Shop_Item::kNoItem)->IsVisible());
    EXPECT_EQ(TileText(tile, gPages_Shop_Item::kAnnotation), L"Not on sale");
    EXPECT_EQ(TileText(tile, gPages_Shop_Item::kPrice), L"");
}

// --- the road from a level --------------------------------------------------------

// The HUD opens the shop over the level, which waits; the shop has no close
// listener there, nor does the money shop it leads to.
TEST_F(ShopFlow, FromALevelThePauseAndResumeFrameTheShopWithoutAListener) {
    InLevel();
    game.ClearRecords();
    OpenFromLevel();
    EXPECT_EQ(CountCommand(game, "level_open shop"), 1u);
    EXPECT_EQ(CountCommand(game, "level_pause"), 1u);
    EXPECT_EQ(CountCommand(game, "level_resume"), 0u);
    EXPECT_EQ(Shop(game)->GetCloseListenerCount(), 0u);
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kMoneyShop));
    ASSERT_TRUE(game.WaitForShown("shop_money"));
    ASSERT_TRUE(game.WaitForGone("shop"));
    EXPECT_EQ(Shop(game, "shop_money")->GetReturnWindow(), "shop");
    // Offers only: this edition has no store.
    for (const char* type : {"money_small", "money_big"}) {
        gPages_Shop_Item* tile = Tile(game, "shop_money", type);
        ASSERT_NE(tile, nullptr) << type;
        EXPECT_FALSE(BuyEnabled(tile)) << type;
        EXPECT_EQ(TileText(tile, gPages_Shop_Item::kAnnotation), type == std::string("money_small") ? L"500 coins" : L"2000 coins");
    }
    ASSERT_TRUE(Press(game, "shop_money", SG_WINDOW_SHOP::kClose));
    ASSERT_TRUE(game.WaitForGone("shop_money"));
    ASSERT_TRUE(game.Frames(30));
    EXPECT_TRUE(game.IsRunning());
    EXPECT_FALSE(game.IsOpen("title")) << "nobody brings the title back over a level";
    // Shop and money shop each paused once and resumed once.
    EXPECT_EQ(CountCommand(game, "level_pause"), 2u);
    EXPECT_EQ(CountCommand(game, "level_resume"), 2u);
}

// A booster bought in the level through the shop can be used at once.
TEST_F(ShopFlow, ABoosterBoughtInALevelIsThereToUse) {
    InLevel();
    Player()->SetCounter("player_money", 50);
    Player()->SetCounter("player_undo_amount", 0);
    OpenFromLevel();
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kNext));
    ASSERT_TRUE(game.WaitUntil([this] {
        return Shop(game)->GetItemPages().GetCurrentPage() == 1 && !Shop(game)->GetItemPages().GetSlideEffect().IsMoving();
    }));
    ASSERT_TRUE(ClickBuy(game, Tile(game, "shop", "player_undo_amount")));
    ASSERT_TRUE(game.Frames(2));
    EXPECT_EQ(Player()->GetCounter("player_undo_amount"), 1);
    EXPECT_EQ(Player()->GetCounter("player_undo_bought"), 1);
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kClose));
    ASSERT_TRUE(game.WaitForGone("shop"));
    EXPECT_EQ(SavedCounter("player_undo_amount"), 1);
}

// Short of a joker's price, the HUD's buy button offers the money shop.
TEST_F(ShopFlow, TheHudsForcedBuyShortOfMoneyOpensTheMoneyShop) {
    InLevel();
    Player()->SetCounter("player_money", 10);
    Player()->SetCounter("player_joker_amount", 0);
    ASSERT_TRUE(game.Frames(2));
    game.ClearRecords();
    ASSERT_TRUE(ClickSettled(game, kHudBuyJoker));
    ASSERT_TRUE(game.WaitForShown("shop_money"));
    EXPECT_EQ(CountCommand(game, "buy_force player_joker_amount"), 1u);
    EXPECT_EQ(Player()->GetCounter("player_money"), 10);
    EXPECT_EQ(Player()->GetCounter("player_joker_amount"), 0);
}

// --- the store of the test edition ----------------------------------------------

TEST_F(ShopFlow, TheStoreCreditsAfterTwoSecondsAndReturnsToTheShop) {
    WithStore();
    InLevel();
    ASSERT_TRUE(gcApp::Instance()->HasInApp());
    const int money = Player()->GetCounter("player_money");
    OpenFromLevel();
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kMoneyShop));
    ASSERT_TRUE(game.WaitForShown("shop_money"));
    gPages_Shop_Item* small = Tile(game, "shop_money", "money_small");
    gPages_Shop_Item* big = Tile(game, "shop_money", "money_big");
    EXPECT_EQ(TileText(small, gPages_Shop_Item::kPrice), L"TEST");
    EXPECT_TRUE(BuyEnabled(small));
    // The store file does not list the big pack: it waits for its product.
    EXPECT_EQ(TileText(big, gPages_Shop_Item::kPrice), L"Wait…");
    EXPECT_FALSE(BuyEnabled(big));

    game.ClearRecords();
    ASSERT_TRUE(ClickBuy(game, small));
    const int start = game.GetFrame();
    ASSERT_TRUE(game.WaitForShown("shop_freeze", 30));
    EXPECT_GE(CountCommand(game, "level_pause"), 1u);
    EXPECT_EQ(Player()->GetCounter("player_money"), money) << "nothing before the store answers";
    ASSERT_TRUE(game.WaitUntil([money] { return Player()->GetCounter("player_money") == money + 500; }, 200));
    EXPECT_NEAR(game.GetFrame() - start, 120, 4) << "two seconds of frames";
    EXPECT_EQ(SavedCounter("player_money"), money + 500);
    ASSERT_TRUE(game.WaitForShown("purchase_success"));
    // The completed purchase takes the money shop away and brings back the
    // shop that opened it.
    ASSERT_TRUE(game.WaitForGone("shop_money"));
    ASSERT_TRUE(game.WaitForGone("shop_freeze"));
    ASSERT_TRUE(game.WaitForShown("shop"));
    ASSERT_TRUE(Press(game, "purchase_success", 3));
    ASSERT_TRUE(game.WaitForGone("purchase_success"));
    EXPECT_EQ(LabelText(game, "shop", SG_WINDOW_SHOP::kMoney), std::to_wstring(money + 500));
}

TEST_F(ShopFlow, APurchaseEndingWithoutAProductSaysItFailed) {
    WithStore();
    FromTitle();
    const int money = Player()->GetCounter("player_money");
    Game()->OnPurchaseStarted();
    ASSERT_TRUE(game.WaitForShown("shop_freeze"));
    Game()->OnPurchaseFinished(0, 1);
    ASSERT_TRUE(game.WaitForShown("purchase_fail"));
    ASSERT_TRUE(game.WaitForGone("shop_freeze"));
    EXPECT_FALSE(game.IsOpen("purchase_success"));
    EXPECT_EQ(Player()->GetCounter("player_money"), money);
}

// The store outlives the game in its process: a purchase still waiting for it
// when the game that bought ends is gone with that game, and the next game
// is neither credited for it nor shown its windows.
TEST_F(ShopFlow, APurchaseLeftWaitingByAnEndedGameNeverReachesTheNextOne) {
    WithStore();
    FromTitle();
    OpenFromTitle();
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kMoneyShop));
    ASSERT_TRUE(game.WaitForShown("shop_money"));
    ASSERT_TRUE(ClickBuy(game, Tile(game, "shop_money", "money_small")));
    ASSERT_TRUE(game.WaitForShown("shop_freeze", 30));
    game.CloseWindow();
    ASSERT_TRUE(game.WaitForExit());

    KCGameHarness next;
    ASSERT_TRUE(next.Start());
    ASSERT_TRUE(next.WaitForLoading());
    ASSERT_TRUE(next.WaitForShown("title"));
    const int money = Player()->GetCounter("player_money");
    // Longer than the store takes.
    ASSERT_TRUE(next.Frames(static_cast<int>(KSM::KC_IGP_WRAPPER_TEST::kPurchaseTime * 60) + 60));
    EXPECT_EQ(Player()->GetCounter("player_money"), money);
    EXPECT_FALSE(next.Reported("open.purchase_success"));
    EXPECT_FALSE(next.Reported("open.purchase_fail"));
    EXPECT_FALSE(next.IsOpen("shop_freeze"));
}

// A product that is not money is thanked for and saved, the money untouched.
TEST_F(ShopFlow, AProductThatIsNotMoneyIsThankedForAndSaved) {
    FromTitle();
    const int money = Player()->GetCounter("player_money");
    KSM::KS_IGP_PRODUCT product;
    product.name = product.productId = "player_joker_amount";
    Game()->OnPurchaseStarted();
    Game()->OnProductBought(&product);
    Game()->OnProductBought(nullptr);
    EXPECT_TRUE(Game()->IsPurchased());
    Game()->OnPurchaseFinished(0, 1);
    ASSERT_TRUE(game.WaitForShown("purchase_success"));
    EXPECT_FALSE(game.IsOpen("purchase_fail"));
    EXPECT_EQ(Player()->GetCounter("player_money"), money);
    EXPECT_EQ(SavedCounter("player_money"), money);
}

// --- ads ------------------------------------------------------------------------

// No ad arrives on this platform; the delegate is called as a provider would.
TEST_F(ShopFlow, AnAdRewardIsSavedWithTheProfiles) {
    FromTitle();
    const int money = Player()->GetCounter("player_money");
    Game()->OnReward(250, 6);
    EXPECT_EQ(Player()->GetCounter("player_money"), money + 250);
    EXPECT_EQ(SavedCounter("player_money"), money + 250);
}

TEST_F(ShopFlow, TheOfferWallAsksBothProvidersInTurnAndShowsQueuedOffers) {
    FromTitle();
    OpenFromTitle();
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kOfferwall));
    ASSERT_TRUE(game.WaitForShown("offerwall"));
    auto* offerwall = dynamic_cast<gcWindow_Offerwall*>(game.Find("offerwall"));
    ASSERT_NE(offerwall, nullptr) << "the registered type";
    EXPECT_FALSE(ButtonEnabled(game, "offerwall", gcWindow_Offerwall::kOffer)) << "no offer yet";
    ASSERT_TRUE(Press(game, "offerwall", gcWindow_Offerwall::kWall));
    ASSERT_TRUE(game.WaitForGone("offerwall"));
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kOfferwall));
    ASSERT_TRUE(Press(game, "offerwall", gcWindow_Offerwall::kWall));
    ASSERT_TRUE(game.WaitForGone("offerwall"));
    EXPECT_EQ(offerwall->GetWallRequests(), (std::vector<int32_t>{6, 7}));

    // Offers reported while the window is closed wait for it.
    Game()->OnOfferAvailable(7);
    Game()->OnOfferAvailable(3);
    ASSERT_EQ(offerwall->GetOffers(), (std::vector<int32_t>{7, 3}));
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kOfferwall));
    ASSERT_TRUE(game.WaitForShown("offerwall"));
    EXPECT_TRUE(ButtonEnabled(game, "offerwall", gcWindow_Offerwall::kOffer));
    ASSERT_TRUE(Press(game, "offerwall", gcWindow_Offerwall::kOffer));
    ASSERT_TRUE(game.WaitForGone("offerwall"));
    EXPECT_EQ(offerwall->GetOffers(), (std::vector<int32_t>{7})) << "the latest shown first";
    EXPECT_TRUE(game.IsShown("shop"));
}

// --- pictures --------------------------------------------------------------------

TEST_F(ShopFlow, Screenshots) {
    WithStore();
    FromTitle();
    Player()->SetCounter("player_money", 120);
    OpenFromTitle();
    for (const char* name : {"title", "title_top", "title_logo"}) ASSERT_TRUE(game.WaitForGone(name)) << name;
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Flush());
    ASSERT_TRUE(game.Screenshot("shop.png"));
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kOfferwall));
    ASSERT_TRUE(game.WaitForShown("offerwall"));
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Flush());
    ASSERT_TRUE(game.Screenshot("offerwall.png"));
    ASSERT_TRUE(Press(game, "offerwall", 1));
    ASSERT_TRUE(game.WaitForGone("offerwall"));
    ASSERT_TRUE(Press(game, "shop", SG_WINDOW_SHOP::kMoneyShop));
    ASSERT_TRUE(game.WaitForShown("shop_money"));
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Flush());
    ASSERT_TRUE(game.Screenshot("shop_money.png"));
    ASSERT_TRUE(ClickBuy(game, Tile(game, "shop_money", "money_small")));
    ASSERT_TRUE(game.WaitForShown("shop_freeze", 30));
    ASSERT_TRUE(game.Frames(10));
    ASSERT_TRUE(game.Screenshot("shop_freeze.png"));
}

}  // namespace
