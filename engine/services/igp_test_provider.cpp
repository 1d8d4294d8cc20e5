// The test store provider: products are confirmed at once and a purchase
// completes after two seconds of frame time.
#include "engine/fx/engine_bots.h"
#include "igp_manager.h"

namespace KSM {

KC_IGP_WRAPPER_TEST::KC_IGP_WRAPPER_TEST() {
    m_completion.user = reinterpret_cast<uintptr_t>(this);
    m_completion.name = "igp_test_purchase";
    m_completion.function = &KC_IGP_WRAPPER_TEST::OnWaitOver;
}

KC_IGP_WRAPPER_TEST::~KC_IGP_WRAPPER_TEST() { m_bots.Clear(); }

void KC_IGP_WRAPPER_TEST::RefreshProducts() {
    if (!m_manager) return;
    for (KS_IGP_PRODUCT& product : m_manager->GetProducts()) {
        product.state = KS_IGP_PRODUCT::kAvailable;
        product.price = 0.0;
        product.priceText = "TEST";
    }
    if (KC_IGP_DELEGATE* delegate = m_manager->GetDelegate()) delegate->OnProductsUpdated();
}

bool KC_IGP_WRAPPER_TEST::Purchase(const std::string& productId) {
    if (!m_manager) return false;
    // One purchase at a time: the running one would otherwise be replaced
    // and credited as the second product, and the game's purchase window
    // would be opened twice but closed once.
    if (m_pending) return false;

    m_product = kNone;
    std::vector<KS_IGP_PRODUCT>& products = m_manager->GetProducts();
    for (size_t i = 0; i < products.size(); ++i) {
        if (products[i].productId == productId) {
            m_product = i;
            break;
        }
    }
    if (m_product == kNone) return false;

    KC_IGP_DELEGATE* delegate = m_manager->GetDelegate();
    if (!delegate) return true;

    KC_BOT_SLEEP* wait = KC_BOT_SLEEP::Create(nullptr, &m_completion, kPurchaseTime, 0);
    if (!wait) return false;
    m_pending = true;
    delegate->OnPurchaseStarted();
    m_bots.Add(wait);
    return true;
}

void KC_IGP_WRAPPER_TEST::Update() { m_bots.Update(); }

void KC_IGP_WRAPPER_TEST::DropPurchase() {
    m_bots.Clear();
    m_product = kNone;
    m_pending = false;
}

KS_IGP_PRODUCT* KC_IGP_WRAPPER_TEST::GetProductBeingBought() const {
    if (!m_manager || m_product == kNone) return nullptr;
    std::vector<KS_IGP_PRODUCT>& products = m_manager->GetProducts();
    return m_product < products.size() ? &products[m_product] : nullptr;
}

void KC_IGP_WRAPPER_TEST::CompletePurchase() {
    KS_IGP_PRODUCT* product = GetProductBeingBought();
    // Cleared before the delegate runs, so that a purchase it starts from its
    // callbacks is neither refused nor wiped out afterwards.
    m_product = kNone;
    m_pending = false;
    if (!product || !m_manager) return;
    KC_IGP_DELEGATE* delegate = m_manager->GetDelegate();
    if (!delegate) return;
    delegate->OnProductBought(product);
    delegate->OnPurchaseFinished(0, 1);
}

int32_t KC_IGP_WRAPPER_TEST::OnWaitOver(uintptr_t self) {
    reinterpret_cast<KC_IGP_WRAPPER_TEST*>(self)->CompletePurchase();
    return 0;
}

}  // namespace KSM
