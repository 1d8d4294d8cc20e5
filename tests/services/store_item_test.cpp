/*
 * Loads one small shop document into a list of store items and checks what can be read and found
 * there: properties, nested purchase steps, single fields and type texts. The fixture parses the
 * same text before each of its tests and frees the list afterwards, so those tests share no
 * objects. The tests without the fixture build their own list, and the ones that read a file first
 * publish a repository, because LoadListFromFile finds its file through it.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <climits>
#include <string>
#include <vector>

#include "engine/services/store_item.h"
#include "store_test_resources.h"

using namespace KSM;

namespace {

// Items are told apart by their prices. The element before the first item is
// not read; the one after the items is.
const char* const kShopXml = R"(<shop>
  <note name="player_slots_amount" value="99" price="1"/>
  <item name="player_slots_amount" value="4" price="100">
    <item name="player_slots_amount" value="5" price="200"/>
  </item>
  <item name="player_joker_amount" endless="true" price="50">
    <item name="player_shuffle_amount" value="3" price="70"/>
  </item>
  <item name="money_small" value="500" price="10" annotation="shop_money_small"
        image="money.png" InAppKey="com.example.money_small"/>
  <other name="after_items" value="1" price="300"/>
</shop>)";

class StoreItems : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the bodies can index the list
    // without checking that loading worked.
    void SetUp() override {
        ASSERT_TRUE(document.load_string(kShopXml));
        ASSERT_TRUE(KCStoreItem::LoadList(list, document.child("shop")));
    }
    // gtest runs this after a failed assertion in the body too, so the items are given back on
    // that path as well.
    void TearDown() override { KCStoreItem::FreeList(list); }

    pugi::xml_document document;
    KCStoreItemList list;
};

// Four names for six elements from the first item on: the two nested items belong to their parents
// and stay out of the top list.
TEST_F(StoreItems, ListHoldsTheFirstItemAndEveryElementAfterIt) {
    std::vector<std::string> names;
    for (const KCStoreItem* item : list) names.push_back(item->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"player_slots_amount", "player_joker_amount", "money_small",
                                               "after_items"}));
    ASSERT_EQ(list[0]->GetChildren().size(), 1u);
    EXPECT_EQ(list[0]->GetChildren()[0]->GetPrice(), 200);
}

TEST_F(StoreItems, PropertiesComeFromTheAttributes) {
    const KCStoreItem& money = *list[2];
    EXPECT_EQ(money.GetName(), "money_small");
    EXPECT_EQ(money.GetPrice(), 10);
    EXPECT_EQ(money.GetValue(), 500);
    EXPECT_EQ(money.GetAnnotation(), "shop_money_small");
    EXPECT_EQ(money.GetImage(), "money.png");
    EXPECT_EQ(money.GetInAppKey(), "com.example.money_small");
    // The attribute InAppKey is stored under the property name "inapp", and the getter and the
    // generic Get read the same text.
    EXPECT_EQ(money.Get("inapp").GetString(), "com.example.money_small");
    EXPECT_FALSE(money.IsEndless());
    EXPECT_TRUE(list[1]->IsEndless());

    // A missing attribute is stored as the empty text.
    const KCStoreItem& slots = *list[0];
    EXPECT_TRUE(slots.Has("inapp"));
    EXPECT_EQ(slots.GetInAppKey(), "");
    EXPECT_EQ(slots.GetAnnotation(), "");
}

// One search and its result. An item fits when its value is above the amount, so amount 4 passes
// over the slots item of value 4 and finds the nested one of value 5, at price 200.
struct FindCase {
    const char* name;
    int32_t amount;
    int32_t price;  // of the item found; -1 for none
};

TEST_F(StoreItems, FindMatchesTheNameAndThenEndlessOrAValueAboveTheAmount) {
    const FindCase cases[] = {
        // Purchase steps of one booster, nested with rising values.
        {"player_slots_amount", -1, 100},
        {"player_slots_amount", 3, 100},
        {"player_slots_amount", 4, 200},
        {"player_slots_amount", 5, -1},
        // Endless: whatever the amount.
        {"player_joker_amount", -1, 50},
        {"player_joker_amount", 1000, 50},
        {"player_joker_amount", INT_MAX, 50},
        // Nested under an endless item of another name.
        {"player_shuffle_amount", 2, 70},
        {"player_shuffle_amount", 3, -1},
        // The name must match even where an item's value exceeds the amount.
        {"money_small", 0, 10},
        {"money_small", 500, -1},
        {"after_items", 0, 300},
        {"unknown", 0, -1},
        {"", -1, -1},
        {"player_slots", 0, -1},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.amount));
        const KCStoreItem* found = KCStoreItem::FindInList(list, c.name, c.amount);
        if (c.price < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            // Fatal, because the next two lines dereference the pointer; a failure here also ends
            // the cases that follow.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->GetName(), c.name);
            EXPECT_EQ(found->GetPrice(), c.price);
        }
    }
}

// A search starts at the item itself and goes down into its children, but does not reach its
// neighbours in the list: the joker item is list[1] and is not found from list[0].
TEST_F(StoreItems, FindOnOneItemSearchesOnlyItsOwnTree) {
    EXPECT_EQ(list[0]->Find("player_slots_amount", 4)->GetPrice(), 200);
    EXPECT_EQ(list[0]->Find("player_joker_amount", 0), nullptr);
    EXPECT_EQ(list[1]->Find("player_shuffle_amount", 0)->GetPrice(), 70);
}

// The path is an item name followed by a property name. Two steps are called player_slots_amount,
// and the outer one answers with 100, not the nested one with 200. An unknown name, a path of one
// part and an empty path give null.
TEST_F(StoreItems, ListFieldIsThePropertyOfTheFirstStep) {
    const KCPropertyValue* price = KCStoreItem::GetListField(list, {"player_slots_amount", "price"});
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->GetInt(), 100);
    const KCPropertyValue* key = KCStoreItem::GetListField(list, {"money_small", "inapp"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetString(), "com.example.money_small");

    EXPECT_EQ(KCStoreItem::GetListField(list, {"nothing", "price"}), nullptr);
    EXPECT_EQ(KCStoreItem::GetListField(list, {"money_small"}), nullptr);
    EXPECT_EQ(KCStoreItem::GetListField(list, {}), nullptr);
}

// The result tells whether there was an element to read, not whether items were found: a null node
// gives false, while a shop without an item gives true and an empty list.
TEST(StoreItemList, AnEmptyElementLoadsNothing) {
    KCStoreItemList list;
    EXPECT_FALSE(KCStoreItem::LoadList(list, pugi::xml_node()));
    EXPECT_TRUE(list.empty());

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<shop><product name='a'/></shop>"));
    EXPECT_TRUE(KCStoreItem::LoadList(list, document.child("shop")));
    EXPECT_TRUE(list.empty());
}

TEST(StoreItemType, OnlyTheFirstCharacterCounts) {
    const struct {
        const char* text;
        int32_t type;
    } cases[] = {
        {"C", 0}, {"c", 0}, {"consumable", 0}, {"N", 1}, {"n", 1}, {"NonConsumable", 1},
        {"", 2},  {"x", 2}, {" c", 2},         {"1", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KCStoreItem::ParseType(c.text), c.type) << '"' << c.text << '"';
        EXPECT_EQ(KCStoreItem::ParseType(std::string(c.text)), c.type) << '"' << c.text << '"';
    }
    // The cast picks the overload for character pointers; null is answered with 2, like the empty
    // text.
    EXPECT_EQ(KCStoreItem::ParseType(static_cast<const char*>(nullptr)), 2);
}

TEST(StoreItemFile, TheShopFileIsReadAndGivenBack) {
    // Must come first: its constructor enters the temporary folder, where WriteResource then puts
    // the file that Load is to pick up.
    services_test::KCPublishedRepository published;
    services_test::WriteResource("data/share/main/other", "shop_items.xml", kShopXml);
    ASSERT_EQ(published.repository->Load("data/share/main/other"), 1);

    KCStoreItemList list;
    EXPECT_TRUE(KCStoreItem::LoadListFromFile(list));
    EXPECT_EQ(list.size(), 4u);
    const KCResourceItem* item = published.repository->Find(KCStoreItem::kShopItemsFile);
    ASSERT_NE(item, nullptr);
    // Reading the list leaves no reference on the file's resource, so the repository is free to
    // collect it.
    EXPECT_EQ(item->refCount, 0);
    KCStoreItem::FreeList(list);
}

// The statement runs in a child process, which must exit with code 255 and name the file in its
// error output. The repository is built inside the statement, so it exists in the child alone.
TEST(StoreItemFileDeathTest, AMissingShopFileEndsTheProgram) {
    EXPECT_EXIT(
        {
            services_test::KCPublishedRepository published;
            KCStoreItemList list;
            KCStoreItem::LoadListFromFile(list, "data/share/main/other missing_items.xml");
        },
        ::testing::ExitedWithCode(255), "missing_items.xml");
}

}  // namespace
