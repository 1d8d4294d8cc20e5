/*
 * Builds a tree of shop items from XML and searches it for the step that follows the player's
 * current amount. The constructor stores an element's attributes as properties and then calls
 * itself for the nested elements, so one call builds a whole subtree. LoadList does the same for
 * the top level, FindInList runs Find over that level, and FreeList must end the list because it
 * holds owning raw pointers.
 */
#include "store_item.h"

#include <pugixml.hpp>

#include "engine/base/xml_check.h"
#include "engine/files/resource_repository.h"

namespace KSM {

namespace {

// Every element from the first "item" child on: the first item and all the
// elements after it, in document order.
template <typename Visit>
void ForEachItemElement(const pugi::xml_node& element, Visit visit) {
    for (pugi::xml_node node = element.child("item"); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) visit(node);
    }
}

void SetText(KCPropertyMap& map, const char* key, const pugi::xml_node& element, const char* attribute) {
    map.SetString(key, element.attribute(attribute).value());
}

}  // namespace

KCStoreItem::KCStoreItem(const pugi::xml_node& element) {
    SetText(*this, "name", element, "name");
    SetText(*this, "price", element, "price");
    SetText(*this, "annotation", element, "annotation");
    SetText(*this, "image", element, "image");
    SetText(*this, "inapp", element, "InAppKey");
    SetText(*this, "value", element, "value");
    SetBool("endless", element.attribute("endless").as_bool(false));
    ForEachItemElement(element, [this](const pugi::xml_node& child) {
        // Only the first element has to be called "item"; a later sibling with another tag name
        // becomes a child too.
        m_children.push_back(new KCStoreItem(child));
    });
}

KCStoreItem::~KCStoreItem() {
    // Deleting a child runs this destructor on it in turn, so the whole subtree goes.
    for (KCStoreItem* child : m_children) delete child;
    m_children.clear();
}

const std::string& KCStoreItem::GetName() const { return Get("name").GetString(); }
const std::string& KCStoreItem::GetAnnotation() const { return Get("annotation").GetString(); }
const std::string& KCStoreItem::GetImage() const { return Get("image").GetString(); }
const std::string& KCStoreItem::GetInAppKey() const { return Get("inapp").GetString(); }
int32_t KCStoreItem::GetPrice() const { return Get("price").GetInt(); }
int32_t KCStoreItem::GetValue() const { return Get("value").GetInt(); }
bool KCStoreItem::IsEndless() const { return Get("endless").GetBool(); }

// Checks this item before its children, so with nested steps the outermost fitting one wins. With
// values 1, 2 and 3 nested in that order, amount 1 fails on the first (1 > 1) and returns the
// second (2 > 1); amount 3 gives null.
KCStoreItem* KCStoreItem::Find(const std::string& name, int32_t amount) {
    // The name must match in every case: an endless item of another name, or
    // one whose value merely exceeds the amount, is not the item asked for.
    if (GetName() == name && (IsEndless() || GetValue() > amount)) return this;
    for (KCStoreItem* child : m_children) {
        if (KCStoreItem* found = child->Find(name, amount)) return found;
    }
    return nullptr;
}

bool KCStoreItem::LoadList(KCStoreItemList& list, const pugi::xml_node& element) {
    if (element.empty()) return false;
    ForEachItemElement(element, [&list](const pugi::xml_node& child) {
        list.push_back(new KCStoreItem(child));
    });
    // True even when no item was found; only an empty element counts as a failure.
    return true;
}

bool KCStoreItem::LoadListFromFile(KCStoreItemList& list, const std::string& fileName) {
    pugi::xml_document* document = gResourceRepository ? gResourceRepository->GetXml(fileName) : nullptr;
    checkXmlLoad(document, fileName);
    if (!document) return false;  // only when the check's exit is intercepted
    // Reading must finish before Release, because the root element belongs to the document.
    const bool loaded = LoadList(list, document->document_element());
    gResourceRepository->Release(fileName);
    return loaded;
}

KCStoreItem* KCStoreItem::FindInList(const KCStoreItemList& list, const std::string& name, int32_t amount) {
    for (KCStoreItem* item : list) {
        if (!item) continue;
        if (KCStoreItem* found = item->Find(name, amount)) return found;
    }
    return nullptr;
}

const KCPropertyValue* KCStoreItem::GetListField(const KCStoreItemList& list,
                                                 const std::vector<std::string>& fields) {
    if (fields.size() < 2) return nullptr;
    // The amount -1 lets a step of value 0 match as well (0 > -1), so the first item of that name
    // is found without regard to the player's progress.
    const KCStoreItem* item = FindInList(list, fields[0], -1);
    if (!item) return nullptr;
    // Points at the stored value, not at a copy, so it must not be used after FreeList.
    return &item->Get(fields[1]);
}

void KCStoreItem::FreeList(KCStoreItemList& list) {
    for (KCStoreItem* item : list) delete item;
    // Swapping with a temporary also gives up the vector's storage and leaves no stale pointers,
    // so freeing the list twice does no harm.
    KCStoreItemList().swap(list);
}

int32_t KCStoreItem::ParseType(const std::string& text) {
    if (text.empty()) return kOtherType;
    switch (text[0]) {
        case 'C':
        case 'c': return kConsumable;
        case 'N':
        case 'n': return kNonConsumable;
        default: return kOtherType;
    }
}

int32_t KCStoreItem::ParseType(const char* text) {
    // Building a std::string from null is undefined, so null becomes the empty text and yields
    // kOtherType.
    return ParseType(std::string(text ? text : ""));
}

}  // namespace KSM
