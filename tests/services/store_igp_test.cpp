/*
 * Drives the store manager from loading its XML to the end of a purchase. Load fills the product
 * list and starts the provider; the test provider confirms the products at once and completes a
 * purchase after two seconds of frame time, reporting each step to the delegate. The delegate here
 * logs those reports, so the tests compare their exact order. Time is the global gFrameTime, set
 * by the tests and consumed by manager.Update, so nothing really waits. The last tests put in a
 * recording provider, or none, to see what the manager itself checks and forwards.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/services/igp_manager.h"

using namespace KSM;

namespace {

// The three products cover the type letters in either case and a missing type: "c" becomes 0, "N"
// becomes 1 and no attribute becomes 2. The app_key here takes precedence over the default passed
// to Load.
const char* const kStoreXml = R"(<store app_key="file-key">
  <product name="money_small" product_id="com.example.money_small" type="c"/>
  <product name="unlock_all" product_id="com.example.unlock" type="N"/>
  <product name="odd" product_id="com.example.odd"/>
</store>)";

// Records what the provider reports, in order.
class KCRecordingDelegate : public KC_IGP_DELEGATE {
public:
    void OnProductsUpdated() override { calls.push_back("updated"); }
    void OnPurchaseStarted() override { calls.push_back("started"); }
    void OnPurchaseFinished(int32_t first, int32_t second) override {
        // The entry is logged before the hook runs, so a purchase started from the hook shows its
        // "started" after this "finished".
        calls.push_back("finished " + std::to_string(first) + " " + std::to_string(second));
        if (onFinished) onFinished();
    }
    void OnProductBought(KS_IGP_PRODUCT* product) override {
        calls.push_back("bought " + (product ? product->productId : std::string("null")));
    }

    std::vector<std::string> calls;
    std::function<void()> onFinished;
};

using Calls = std::vector<std::string>;

class TestStore : public ::testing::Test {
protected:
    // With frames of 0.5 seconds the two-second wait is exactly four updates, with no rounding.
    // The delegate is set before Load and its log cleared afterwards, so each test starts without
    // the "updated" report.
    void SetUp() override {
        gFrameTime = 0.5f;
        ASSERT_TRUE(document.load_string(kStoreXml));
        manager.SetDelegate(&delegate);
        ASSERT_TRUE(manager.Load(document.child("store"), "default-key", nullptr));
        delegate.calls.clear();
    }
    // The frame time is global and would otherwise carry over into tests outside this fixture.
    void TearDown() override { gFrameTime = 0.0f; }

    // Frames of the driven frame time.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) manager.Update();
    }
    // The cast is unchecked and holds because tests of this fixture keep the provider a new
    // manager comes with.
    KC_IGP_WRAPPER_TEST& Provider() { return *static_cast<KC_IGP_WRAPPER_TEST*>(manager.GetProvider()); }

    pugi::xml_document document;
    KCRecordingDelegate delegate;
    // Declared last and so destroyed first, while the delegate it points to still exists.
    KC_IGP_MANAGER manager;
};

// Loading alone brings the three products to state 1, the state in which they can be bought, and
// the delegate hears one "updated" for the whole list, not one per product.
TEST(TestStoreLoad, EveryProductIsConfirmedAtOnce) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kStoreXml));
    KCRecordingDelegate delegate;
    KC_IGP_MANAGER manager;
    manager.SetDelegate(&delegate);
    ASSERT_TRUE(manager.Load(document.child("store"), "default-key", nullptr));

    const std::vector<KS_IGP_PRODUCT>& products = manager.GetProducts();
    ASSERT_EQ(products.size(), 3u);
    const int32_t types[] = {0, 1, 2};
    for (size_t i = 0; i < products.size(); ++i) {
        EXPECT_EQ(products[i].state, 1);
        EXPECT_EQ(products[i].type, types[i]);
        EXPECT_EQ(products[i].priceText, "TEST");
        EXPECT_EQ(products[i].GetPriceText(), L"TEST");
        EXPECT_EQ(products[i].price, 0.0);
    }
    EXPECT_EQ(products[1].name, "unlock_all");
    EXPECT_EQ(products[1].productId, "com.example.unlock");
    EXPECT_EQ(delegate.calls, Calls{"updated"});
    EXPECT_EQ(manager.GetProvider()->GetAppKey(), "file-key");
    EXPECT_EQ(manager.GetProvider()->GetManager(), &manager);
}

// A store without app_key falls back to the key given to Load. An empty node, as from a missing
// element, makes Load fail.
TEST(TestStoreLoad, TheDefaultKeyStandsInForAMissingAttribute) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<store><product name='a' product_id='b'/></store>"));
    KC_IGP_MANAGER manager;
    ASSERT_TRUE(manager.Load(document.child("store"), "default-key", nullptr));
    EXPECT_EQ(manager.GetProvider()->GetAppKey(), "default-key");
    EXPECT_FALSE(manager.Load(pugi::xml_node(), "default-key", nullptr));
}

TEST_F(TestStore, APurchaseCompletesAfterTwoSecondsOfFrameTime) {
    EXPECT_TRUE(manager.Buy("money_small"));
    EXPECT_EQ(delegate.calls, Calls{"started"});
    EXPECT_TRUE(Provider().IsPurchasePending());
    ASSERT_NE(Provider().GetProductBeingBought(), nullptr);
    EXPECT_EQ(Provider().GetProductBeingBought()->name, "money_small");

    gFrameTime = 0.0f;  // frames that take no time do not bring it closer
    Frames(10);
    gFrameTime = 0.5f;
    Frames(3);
    EXPECT_EQ(delegate.calls, Calls{"started"});
    Frames(1);
    EXPECT_EQ(delegate.calls, (Calls{"started", "bought com.example.money_small", "finished 0 1"}));
    EXPECT_FALSE(Provider().IsPurchasePending());
    EXPECT_EQ(Provider().GetProductBeingBought(), nullptr);

    Frames(10);
    EXPECT_EQ(delegate.calls.size(), 3u);
}

// The refused calls come after one second. They report nothing and do not restart the wait: two
// more frames complete the first purchase. Once it is done, the next one is accepted.
TEST_F(TestStore, ASecondPurchaseIsRefusedWhileOneRuns) {
    EXPECT_TRUE(manager.Buy("money_small"));
    Frames(2);
    EXPECT_FALSE(manager.Buy("unlock_all"));
    EXPECT_FALSE(manager.Buy("money_small"));
    EXPECT_EQ(delegate.calls, Calls{"started"});
    Frames(2);
    EXPECT_EQ(delegate.calls, (Calls{"started", "bought com.example.money_small", "finished 0 1"}));

    delegate.calls.clear();
    EXPECT_TRUE(manager.Buy("unlock_all"));
    Frames(4);
    EXPECT_EQ(delegate.calls, (Calls{"started", "bought com.example.unlock", "finished 0 1"}));
}

// The second purchase begins while the first is still reporting its end. Were the provider to
// clear its pending state after that report, it would wipe out the new purchase and the last two
// entries would be missing.
TEST_F(TestStore, APurchaseStartedFromTheFinishRunsToItsOwnEnd) {
    delegate.onFinished = [this] {
        delegate.onFinished = nullptr;
        EXPECT_TRUE(manager.Buy("unlock_all"));
    };
    ASSERT_TRUE(manager.Buy("money_small"));
    Frames(4);
    Frames(4);
    EXPECT_EQ(delegate.calls, (Calls{"started", "bought com.example.money_small", "finished 0 1", "started",
                                     "bought com.example.unlock", "finished 0 1"}));
}

// Buy returns true, yet nothing becomes pending, so a delegate set afterwards hears nothing of
// this purchase.
TEST_F(TestStore, WithoutADelegateNoWaitStarts) {
    manager.SetDelegate(nullptr);
    EXPECT_TRUE(manager.Buy("money_small"));
    EXPECT_FALSE(Provider().IsPurchasePending());
    manager.SetDelegate(&delegate);
    Frames(10);
    EXPECT_TRUE(delegate.calls.empty());
    // Nothing is left pending to block the next purchase.
    EXPECT_TRUE(manager.Buy("unlock_all"));
    Frames(4);
    EXPECT_EQ(delegate.calls, (Calls{"started", "bought com.example.unlock", "finished 0 1"}));
}

// A purchase belongs to the delegate it was started for: when that one goes
// (its game has ended) and another comes, the wait is dropped, reports to
// no one and blocks nothing.
TEST_F(TestStore, APurchaseEndsWithTheDelegateThatStartedIt) {
    ASSERT_TRUE(manager.Buy("money_small"));
    Frames(2);
    KCRecordingDelegate next;
    // Removing the delegate already drops the wait, which was half over. Setting the next one
    // shows that it does not inherit anything from the old purchase.
    for (KC_IGP_DELEGATE* after : {static_cast<KC_IGP_DELEGATE*>(nullptr), static_cast<KC_IGP_DELEGATE*>(&next)}) {
        manager.SetDelegate(after);
        EXPECT_FALSE(Provider().IsPurchasePending());
        EXPECT_EQ(Provider().GetProductBeingBought(), nullptr);
    }
    Frames(10);
    EXPECT_EQ(delegate.calls, Calls{"started"});
    EXPECT_TRUE(next.calls.empty());
    EXPECT_TRUE(manager.Buy("unlock_all"));
    Frames(4);
    EXPECT_EQ(next.calls, (Calls{"started", "bought com.example.unlock", "finished 0 1"}));
}

// Completing with no purchase running must not report a null product or a finish.
TEST_F(TestStore, ACompletionWithoutAProductCallsNothing) {
    Provider().CompletePurchase();
    EXPECT_TRUE(delegate.calls.empty());
}

// A prefix of a name and a product id are refused just like an unknown name, without a "started"
// report.
TEST_F(TestStore, UnknownNamesBuyNothing) {
    EXPECT_FALSE(manager.Buy("nothing"));
    EXPECT_FALSE(manager.Buy("money"));
    EXPECT_FALSE(manager.Buy("com.example.money_small"));  // an id, not a name
    Frames(10);
    EXPECT_TRUE(delegate.calls.empty());
}

// The results point into the manager's own list, so addresses are compared. Names and product ids
// are separate keys: each lookup ignores the other. A null C string finds nothing.
TEST_F(TestStore, LookupsCompareTheWholeText) {
    EXPECT_EQ(manager.FindByName("money_small"), &manager.GetProducts()[0]);
    EXPECT_EQ(manager.FindByName(std::string("odd")), &manager.GetProducts()[2]);
    EXPECT_EQ(manager.FindByName("money"), nullptr);
    EXPECT_EQ(manager.FindByName("money_small "), nullptr);
    EXPECT_EQ(manager.FindByName(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(manager.FindByProductId("com.example.unlock"), &manager.GetProducts()[1]);
    EXPECT_EQ(manager.FindByProductId("unlock_all"), nullptr);
    EXPECT_EQ(manager.FindByProductId(static_cast<const char*>(nullptr)), nullptr);
}

// A provider that records the manager's calls and confirms nothing.
class KCRecordingProvider : public KC_IGP_WRAPPER_I {
public:
    // `accept` is what Init will answer, which lets a test play a store that refuses to start. The
    // log is borrowed and must outlive the provider.
    explicit KCRecordingProvider(bool accept, std::vector<std::string>* log) : m_accept(accept), m_log(log) {}
    bool Init(const std::string& appKey, void* extra, KC_IGP_MANAGER* manager) override {
        KC_IGP_WRAPPER_I::Init(appKey, extra, manager);
        m_log->push_back("init " + appKey);
        return m_accept;
    }
    void RefreshProducts() override { m_log->push_back("refresh"); }
    void Restore() override { m_log->push_back("restore"); }
    bool Purchase(const std::string& productId) override {
        m_log->push_back("purchase " + productId);
        return true;
    }
    void Reserved() override {}
    void Update() override { m_log->push_back("update"); }

private:
    bool m_accept;
    std::vector<std::string>* m_log;
};

TEST(StoreManager, ProductsStayUnconfirmedUntilTheStoreReportsThem) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kStoreXml));
    std::vector<std::string> log;
    KC_IGP_MANAGER manager;
    // The manager takes the provider over; the test does not delete it. The log is declared before
    // the manager and so outlives both.
    manager.SetProvider(new KCRecordingProvider(false, &log));

    // A provider that does not start gets no refresh, and Load reports it.
    EXPECT_FALSE(manager.Load(document.child("store"), "", nullptr));
    EXPECT_EQ(log, Calls{"init file-key"});
    // The products are read even though the provider refused, but they stay in state 0 without a
    // price, and Buy turns them down. The refused Buy never reaches the provider: the final log
    // holds a single purchase.
    EXPECT_EQ(manager.GetProducts()[0].state, 0);
    EXPECT_EQ(manager.GetProducts()[0].priceText, "");
    EXPECT_FALSE(manager.Buy("money_small"));

    // Stands in for the store's confirmation. The name given to Buy then reaches the provider as
    // the product id.
    manager.GetProducts()[0].state = 1;
    EXPECT_TRUE(manager.Buy("money_small"));
    manager.Restore();
    manager.Update();
    EXPECT_EQ(log, (Calls{"init file-key", "purchase com.example.money_small", "restore", "update"}));
}

TEST(StoreManager, WithoutAProviderLoadingSucceedsAndNothingIsForwarded) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kStoreXml));
    KC_IGP_MANAGER manager;
    // A new manager already has the test provider, so it must be removed explicitly.
    manager.SetProvider(nullptr);
    EXPECT_TRUE(manager.Load(document.child("store"), "", nullptr));
    EXPECT_EQ(manager.GetProducts().size(), 3u);
    manager.GetProducts()[0].state = 1;
    // The product is confirmed by hand, so the missing provider is the only reason left for the
    // refusal. Restore and Update must accept its absence too.
    EXPECT_FALSE(manager.Buy("money_small"));
    manager.Restore();
    manager.Update();
}

TEST(StoreManager, TheSharedManagerUsesTheTestProvider) {
    EXPECT_EQ(&KC_IGP_MANAGER::Instance(), &KC_IGP_MANAGER::Instance());
    // The cast to the concrete type gives null for any other provider, and also when there is
    // none.
    EXPECT_NE(dynamic_cast<KC_IGP_WRAPPER_TEST*>(KC_IGP_MANAGER::Instance().GetProvider()), nullptr);
}

}  // namespace
