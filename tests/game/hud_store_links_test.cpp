// The controller's store look-ups: the item a player would buy next, and the
// "store.<item>.<field>" links of HUD labels.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "hud_fixture.h"
#include "support/table_names.h"

namespace {

// Checks how the controller finds a store item for the player's current amount and how it reads an
// item's field through a dotted link. SetUp starts the game and fills its store list from the shop
// XML, so both tests look into the same items. The first test creates a player and changes the
// counters between look-ups; the link cases run without a player.
class StoreLinkTest : public game_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(StartGame());
        game = App()->GetGame();
        ASSERT_TRUE(shop.load_string(hud_test::kShopXml));
        ASSERT_TRUE(KSM::KCStoreItem::LoadList(game->GetStoreItems(), shop.document_element()));
    }

    gcGame* game = nullptr;
    pugi::xml_document shop;
};

TEST_F(StoreLinkTest, TheItemFollowsTheCurrentPlayersAmount) {
    EXPECT_EQ(game->FindStoreItem("player_joker_amount"), nullptr) << "no player";
    gPlayer_Solitaire* player = game->CreatePlayer(L"Ann");
    ASSERT_NE(player, nullptr);
    App()->SetPlayer(player);
    player->SetCounter("player_slots_amount", 2);
    ASSERT_NE(game->FindStoreItem("player_slots_amount"), nullptr);
    // The slots item is sold in steps chosen by the amount owned: 2 gives the step at 500, 3 the
    // one at 1000, and 4 leaves nothing to buy.
    EXPECT_EQ(game->FindStoreItem("player_slots_amount")->GetPrice(), 500);
    player->SetCounter("player_slots_amount", 3);
    ASSERT_NE(game->FindStoreItem("player_slots_amount"), nullptr);
    EXPECT_EQ(game->FindStoreItem("player_slots_amount")->GetPrice(), 1000);
    player->SetCounter("player_slots_amount", 4);
    EXPECT_EQ(game->FindStoreItem("player_slots_amount"), nullptr) << "every step bought";
    // The joker item has no last step, so even 99 owned still finds it at 150.
    player->SetCounter("player_joker_amount", 99);
    ASSERT_NE(game->FindStoreItem("player_joker_amount"), nullptr) << "endless";
    EXPECT_EQ(game->FindStoreItem("player_joker_amount")->GetPrice(), 150);
    EXPECT_EQ(game->FindStoreItem("no_such_item"), nullptr);
}

struct LinkCase {
    const char* name;
    const char* link;
    const char* shown;  // null: the link resolves to nothing
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class StoreLinkCaseTest : public StoreLinkTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(StoreLinkCaseTest, ALinkNamesAnItemsField) {
    // The links need no current player.
    ASSERT_EQ(App()->GetPlayer(), nullptr);
    // Null and empty text are different answers. A field the item lacks gives a value with empty
    // text, while a link that cannot be resolved gives null.
    const KSM::KCPropertyValue* value = game->ResolveStoreLink(GetParam().link);
    if (!GetParam().shown) {
        EXPECT_EQ(value, nullptr);
        return;
    }
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetString(), GetParam().shown);
}

// Empty pieces between dots are skipped, so "store..player_shuffle_amount..price." reads as store,
// player_shuffle_amount, price and gives 100. Fewer than three pieces, another first piece or an
// unknown item resolve to nothing.
INSTANTIATE_TEST_SUITE_P(
    Links, StoreLinkCaseTest,
    ::testing::Values(LinkCase{"APrice", "store.player_joker_amount.price", "150"},
                      LinkCase{"EmptyPiecesAreDropped", "store..player_shuffle_amount..price.", "100"},
                      LinkCase{"TheFirstStepOfANestedItem", "store.player_slots_amount.price", "500"},
                      LinkCase{"AFieldTheItemLacksIsEmpty", "store.player_joker_amount.annotation", ""},
                      LinkCase{"StoreAlone", "store", nullptr},
                      LinkCase{"StoreAndAnItemOnly", "store.player_joker_amount", nullptr},
                      LinkCase{"AnUnknownItem", "store.no_such_item.price", nullptr},
                      LinkCase{"AnotherFirstPiece", "shop.player_joker_amount.price", nullptr},
                      LinkCase{"ACounterName", "player_money", nullptr},
                      LinkCase{"Empty", "", nullptr}),
    table_names::ByPrint());

}  // namespace
