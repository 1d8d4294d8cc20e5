// What the in-game shop sells for in-game money: a tree of items read from
// the shop file, searched by name and by the player's current amount.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/property_map.h"

namespace pugi {
class xml_node;
}

namespace KSM {

class KCStoreItem;

// The shop's list: owned items, freed with KCStoreItem::FreeList.
using KCStoreItemList = std::vector<KCStoreItem*>;

// One item: its attributes as properties ("name", "price", "annotation",
// "image", "inapp" from "InAppKey", "value", "endless") and its nested items.
class KCStoreItem : public KCPropertyMap {
public:
    // The shop file of the game.
    static constexpr const char* kShopItemsFile = "data/share/main/other shop_items.xml";

    // Product kinds of ParseType.
    static constexpr int32_t kConsumable = 0;
    static constexpr int32_t kNonConsumable = 1;
    static constexpr int32_t kOtherType = 2;

    // Reads the attributes (a missing one gives the empty text, "endless"
    // false) and builds a child from the first "item" element and from every
    // element after it.
    explicit KCStoreItem(const pugi::xml_node& element);
    ~KCStoreItem() override;
    // Items own their children.
    KCStoreItem(const KCStoreItem&) = delete;
    KCStoreItem& operator=(const KCStoreItem&) = delete;

    const std::string& GetName() const;
    const std::string& GetAnnotation() const;
    const std::string& GetImage() const;
    const std::string& GetInAppKey() const;
    int32_t GetPrice() const;
    int32_t GetValue() const;
    bool IsEndless() const;
    const std::vector<KCStoreItem*>& GetChildren() const { return m_children; }

    // This item when its name is the given one and it is endless or its value
    // exceeds the amount; otherwise the first such item among the children,
    // depth first; null when there is none. So the steps of one booster,
    // nested with rising values, give the step after the current amount.
    KCStoreItem* Find(const std::string& name, int32_t amount);

    // Appends one item per element from the first "item" child on; false for
    // an empty element.
    static bool LoadList(KCStoreItemList& list, const pugi::xml_node& element);
    // Takes the document from the resource repository (a file that does not
    // load ends the program through the required-file check), reads its root
    // element into the list and gives the document back. LoadList's result.
    static bool LoadListFromFile(KCStoreItemList& list, const std::string& fileName = kShopItemsFile);
    // The result of Find on the first item of the list that gives one.
    static KCStoreItem* FindInList(const KCStoreItemList& list, const std::string& name,
                                   int32_t amount);
    // fields[0] names the item (found with the amount -1), fields[1] the
    // property key; the value stored under it. Null when no item is found or
    // fewer than two fields are given.
    static const KCPropertyValue* GetListField(const KCStoreItemList& list,
                                               const std::vector<std::string>& fields);
    // Deletes every item and empties the list.
    static void FreeList(KCStoreItemList& list);

    // "C"/"c..." 0 (consumable), "N"/"n..." 1 (non-consumable), anything else
    // (also the empty text) 2; only the first character counts.
    static int32_t ParseType(const std::string& text);
    static int32_t ParseType(const char* text);

private:
    std::vector<KCStoreItem*> m_children;
};

}  // namespace KSM
