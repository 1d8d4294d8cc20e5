/*
 * Keeps the list of store products and passes the game's requests to the provider it owns. Load
 * fills the list from XML, then Init hands the provider this manager, through which it can reach
 * the products and the delegate, and RefreshProducts lets it confirm what was loaded. Buy turns a
 * game name into a store id and refuses products that are still unconfirmed, so Load has to come
 * first.
 */
#include "igp_manager.h"

#include <pugixml.hpp>

#include "engine/base/text.h"
#include "store_item.h"

namespace KSM {

std::wstring KS_IGP_PRODUCT::GetPriceText() const { return Utf8ToWide(priceText); }

KC_IGP_WRAPPER_I::~KC_IGP_WRAPPER_I() = default;

bool KC_IGP_WRAPPER_I::Init(const std::string& appKey, void*, KC_IGP_MANAGER* manager) {
    m_appKey = appKey;
    m_manager = manager;
    return true;
}

KC_IGP_MANAGER& KC_IGP_MANAGER::Instance() {
    static KC_IGP_MANAGER manager;
    return manager;
}

KC_IGP_MANAGER::KC_IGP_MANAGER() : m_provider(new KC_IGP_WRAPPER_TEST) {}

KC_IGP_MANAGER::~KC_IGP_MANAGER() {
    delete m_provider;
    m_provider = nullptr;
}

void KC_IGP_MANAGER::SetDelegate(KC_IGP_DELEGATE* delegate) {
    // Setting the same delegate again leaves a running purchase alone.
    if (delegate != m_delegate && m_provider) m_provider->DropPurchase();
    m_delegate = delegate;
}

void KC_IGP_MANAGER::SetProvider(KC_IGP_WRAPPER_I* provider) {
    // Without this check, passing the current provider would delete it and then keep the dangling
    // pointer.
    if (provider == m_provider) return;
    delete m_provider;
    m_provider = provider;
}

bool KC_IGP_MANAGER::Load(const pugi::xml_node& element, const std::string& defaultAppKey, void* extra) {
    if (element.empty()) return false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        KS_IGP_PRODUCT product;
        product.name = child.attribute("name").value();
        product.productId = child.attribute("product_id").value();
        product.type = KCStoreItem::ParseType(child.attribute("type").value());
        // Appends, so a second Load keeps the earlier products; growth may move them, which ends
        // pointers obtained from the Find methods.
        m_products.push_back(product);
    }
    if (!m_provider) return true;

    const pugi::xml_attribute key = element.attribute("app_key");
    // An app_key that is present but empty still wins; the default serves only when the attribute
    // is missing.
    const std::string appKey = key ? std::string(key.value()) : defaultAppKey;
    const bool started = m_provider->Init(appKey, extra, this);
    // When Init fails, the products read above stay listed but unconfirmed, so Buy refuses them.
    if (started) m_provider->RefreshProducts();
    return started;
}

KS_IGP_PRODUCT* KC_IGP_MANAGER::FindByName(const std::string& name) {
    for (KS_IGP_PRODUCT& product : m_products) {
        if (product.name == name) return &product;
    }
    return nullptr;
}

KS_IGP_PRODUCT* KC_IGP_MANAGER::FindByName(const char* name) {
    if (!name) return nullptr;
    return FindByName(std::string(name));
}

KS_IGP_PRODUCT* KC_IGP_MANAGER::FindByProductId(const std::string& productId) {
    for (KS_IGP_PRODUCT& product : m_products) {
        if (product.productId == productId) return &product;
    }
    return nullptr;
}

KS_IGP_PRODUCT* KC_IGP_MANAGER::FindByProductId(const char* productId) {
    if (!productId) return nullptr;
    return FindByProductId(std::string(productId));
}

bool KC_IGP_MANAGER::Buy(const std::string& name) {
    const KS_IGP_PRODUCT* product = FindByName(name);
    if (!product || product->state == KS_IGP_PRODUCT::kUnconfirmed) return false;
    if (!m_provider) return false;
    // A copy: the provider may look products up, and the text must outlive that.
    const std::string productId = product->productId;
    return m_provider->Purchase(productId);
}

void KC_IGP_MANAGER::Restore() {
    if (m_provider) m_provider->Restore();
}

void KC_IGP_MANAGER::Update() {
    if (m_provider) m_provider->Update();
}

}  // namespace KSM
