// Products bought from the platform's store: the product list, the provider
// that talks to the store and the delegate it reports to. On this platform
// the only provider is the test provider: every product is available at once
// and every purchase succeeds two seconds of frame time after it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/core/callback.h"
#include "engine/fx/bot_list.h"

namespace pugi {
class xml_node;
}

namespace KSM {

class KC_IGP_MANAGER;

// One platform-store product.
struct KS_IGP_PRODUCT {
    static constexpr uint8_t kUnconfirmed = 0;  // not yet reported by the store
    static constexpr uint8_t kAvailable = 1;

    uint8_t state = kUnconfirmed;
    int32_t type = 2;          // KCStoreItem::ParseType of the "type" attribute
    std::string name;          // the game's name ("money_..." adds in-game money)
    std::string productId;     // the store's identifier
    std::string priceText;     // empty until the store reports it
    double price = 0.0;        // 0.0 until the store reports it

    std::wstring GetPriceText() const;
};

// What the provider reports to the game.
class KC_IGP_DELEGATE {
public:
    virtual void OnProductsUpdated() = 0;
    virtual void OnPurchaseStarted() = 0;
    // The test provider passes (0, 1).
    virtual void OnPurchaseFinished(int32_t first, int32_t second) = 0;
    virtual void OnProductBought(KS_IGP_PRODUCT* product) = 0;

protected:
    // Never deleted through this interface.
    ~KC_IGP_DELEGATE() = default;
};

// The provider that talks to the platform's store.
class KC_IGP_WRAPPER_I {
public:
    virtual ~KC_IGP_WRAPPER_I();
    // Stores the app key and the manager; true. The extra value (the
    // platform window) is not used.
    virtual bool Init(const std::string& appKey, void* extra, KC_IGP_MANAGER* manager);
    virtual void RefreshProducts() = 0;
    virtual void Restore() = 0;
    // Starts buying the product of that id; false when the provider refuses
    // (an unknown id, or a purchase already running).
    virtual bool Purchase(const std::string& productId) = 0;
    virtual void Reserved() = 0;
    // Called every frame.
    virtual void Update() = 0;
    // The manager's delegate has changed: a purchase started for the old one
    // (a game that has ended) reports to no one. Nothing by default.
    virtual void DropPurchase() {}

    KC_IGP_MANAGER* GetManager() const { return m_manager; }
    const std::string& GetAppKey() const { return m_appKey; }

protected:
    KC_IGP_MANAGER* m_manager = nullptr;
    std::string m_appKey;
};

// Confirms every product at once with the price text "TEST" and completes a
// purchase 2.0 s of frame time after it starts, through a sleep bot in its
// own bot list. One purchase at a time: another one is refused until the
// running one has completed.
class KC_IGP_WRAPPER_TEST : public KC_IGP_WRAPPER_I {
public:
    static constexpr float kPurchaseTime = 2.0f;

    KC_IGP_WRAPPER_TEST();
    ~KC_IGP_WRAPPER_TEST() override;
    KC_IGP_WRAPPER_TEST(const KC_IGP_WRAPPER_TEST&) = delete;
    KC_IGP_WRAPPER_TEST& operator=(const KC_IGP_WRAPPER_TEST&) = delete;

    // Every product: state 1, price 0.0, price text "TEST"; then the
    // delegate's OnProductsUpdated (when there is a delegate).
    void RefreshProducts() override;
    void Restore() override {}
    // The product becomes the one being bought; with a delegate,
    // OnPurchaseStarted and the 2 s wait follow. Without a delegate nothing
    // else happens (no wait starts, so nothing stays pending).
    bool Purchase(const std::string& productId) override;
    void Reserved() override {}
    // Ticks the bot list: the wait counts frame time.
    void Update() override;
    // The running wait and the product being bought are dropped.
    void DropPurchase() override;

    // OnProductBought with the product being bought, then
    // OnPurchaseFinished(0, 1); nothing when no product is being bought.
    void CompletePurchase();

    // Null when none.
    KS_IGP_PRODUCT* GetProductBeingBought() const;
    // True from the start of the wait until its completion.
    bool IsPurchasePending() const { return m_pending; }

private:
    static int32_t OnWaitOver(uintptr_t self);

    static constexpr size_t kNone = static_cast<size_t>(-1);
    // Kept as an index into the manager's products: a later load that grows
    // the list cannot leave it dangling.
    size_t m_product = kNone;
    KCBotList m_bots;
    KCCallback m_completion;
    bool m_pending = false;
};

// The purchase manager: one instance through Instance(), living to the end
// of the program; its constructor makes the test provider.
class KC_IGP_MANAGER {
public:
    static KC_IGP_MANAGER& Instance();

    KC_IGP_MANAGER();
    ~KC_IGP_MANAGER();
    KC_IGP_MANAGER(const KC_IGP_MANAGER&) = delete;
    KC_IGP_MANAGER& operator=(const KC_IGP_MANAGER&) = delete;

    // False for an empty element. Appends one unconfirmed product per child
    // element ("name", "product_id", "type"); then, with a provider, calls
    // its Init with the root's "app_key" (else the default key), the extra
    // value and this manager, and on success RefreshProducts at once. The
    // result is Init's (true without a provider).
    bool Load(const pugi::xml_node& element, const std::string& defaultAppKey, void* extra);

    // The first product whose whole name (or id) equals the text; null when
    // none (also for a null text).
    KS_IGP_PRODUCT* FindByName(const std::string& name);
    KS_IGP_PRODUCT* FindByName(const char* name);
    KS_IGP_PRODUCT* FindByProductId(const std::string& productId);
    KS_IGP_PRODUCT* FindByProductId(const char* productId);

    // False for an unknown name, an unconfirmed product, no provider or a
    // purchase the provider refuses; otherwise the provider's Purchase has
    // started and the result is true.
    bool Buy(const std::string& name);
    // The provider's Restore / Update, when there is a provider.
    void Restore();
    void Update();

    // The manager lives to the end of the program, beyond the game that is
    // its delegate: a new delegate (or none) drops the provider's running
    // purchase, which was the old one's.
    void SetDelegate(KC_IGP_DELEGATE* delegate);
    KC_IGP_DELEGATE* GetDelegate() const { return m_delegate; }

    std::vector<KS_IGP_PRODUCT>& GetProducts() { return m_products; }
    const std::vector<KS_IGP_PRODUCT>& GetProducts() const { return m_products; }

    KC_IGP_WRAPPER_I* GetProvider() const { return m_provider; }
    // Takes ownership (null leaves the manager without a provider); the old
    // provider is deleted.
    void SetProvider(KC_IGP_WRAPPER_I* provider);

private:
    std::vector<KS_IGP_PRODUCT> m_products;
    KC_IGP_DELEGATE* m_delegate = nullptr;  // not owned
    KC_IGP_WRAPPER_I* m_provider = nullptr;  // owned
};

}  // namespace KSM
