// Ads: one wrapper per ad provider, the manager that forwards the game's ad
// requests to them and the delegate they report back to. On this platform
// every provider gets the test wrapper, which refuses to start, so the
// manager stays empty and every ad call does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/property_map.h"

namespace pugi {
class xml_node;
}

namespace KSM {

// Provider ids, from the "name" of a provider entry.
enum KE_AD_PROVIDER : int32_t {
    KS_AD_IAD = 0,         // "iad"
    KS_AD_CHARTBOOST = 1,  // "chartboost"
    KS_AD_ADBUDDIZ = 2,    // "adbuddiz"
    KS_AD_ADCOLONY = 3,    // "adcolony"
    KS_AD_MARLOTIDE = 4,   // "marlotide"
    KS_AD_FLURRY = 5,      // "flurry"
    KS_AD_SPONSORPAY = 6,  // "sponsorpay"
    KS_AD_TAPJOY = 7,      // "tapjoy"
    KS_AD_NONE = 8,        // any other name
};

// One ad provider. The meaning of the kinds and of the banner argument is
// the provider's own.
class KIAdWrapper {
public:
    virtual ~KIAdWrapper();
    // The provider's entry of the ad list; false when the provider cannot start.
    virtual bool Init(const KCPropertyMap& settings) = 0;
    virtual void ShowOfferwall() = 0;
    virtual void RequestAd(int32_t kind) = 0;
    virtual void ShowAd(int32_t kind) = 0;
    virtual void ShowBanner(int32_t show) = 0;
    virtual void OnClosed() = 0;
    virtual void Refresh() = 0;
    virtual void ShowOffer() = 0;
};

class KCAdManager;

// The wrapper of every provider here: it does not start and does nothing.
class KCAdWrapperTest : public KIAdWrapper {
public:
    explicit KCAdWrapperTest(KCAdManager* manager) : m_manager(manager) {}

    bool Init(const KCPropertyMap& settings) override;
    void ShowOfferwall() override {}
    void RequestAd(int32_t) override {}
    void ShowAd(int32_t) override {}
    void ShowBanner(int32_t) override {}
    void OnClosed() override {}
    void Refresh() override {}
    void ShowOffer() override {}

    KCAdManager* GetManager() const { return m_manager; }

private:
    KCAdManager* m_manager;
};

// What providers report to the game; every operation does nothing here.
class KIAdDelegate {
public:
    virtual ~KIAdDelegate();
    virtual void OnReward(int32_t amount, int32_t provider);
    virtual void OnAdShown(int32_t provider);
    virtual void OnAdOpened(int32_t provider);
    virtual void OnAdClosed(int32_t provider);
    virtual void OnAdLoaded(int32_t provider, int32_t kind);
    virtual void OnAdFailed(int32_t provider, int32_t kind);
    virtual void OnOfferAvailable(int32_t provider);
    virtual void Reserved(intptr_t value);
};

// One instance through Instance(), living to the end of the program with
// every wrapper it holds.
class KCAdManager {
public:
    static KCAdManager& Instance();

    KCAdManager() = default;
    virtual ~KCAdManager();
    KCAdManager(const KCAdManager&) = delete;
    KCAdManager& operator=(const KCAdManager&) = delete;

    // The id of a provider name (whole, case-sensitive); 8 for any other name.
    static int32_t GetProviderId(const std::string& name);

    void SetDelegate(KIAdDelegate* delegate) { m_delegate = delegate; }
    KIAdDelegate* GetDelegate() const { return m_delegate; }

    // Each child element's key/value children become one settings map for
    // AddWrapper. True.
    bool Load(const pugi::xml_node& element);
    // False when the settings' provider already has a wrapper, when no
    // wrapper can be made for it or when the wrapper's Init refuses (the
    // wrapper is deleted then); otherwise the wrapper is kept under its id.
    bool AddWrapper(const KCPropertyMap& settings);
    // A new test wrapper for the ids 0 to 7, null otherwise.
    virtual KIAdWrapper* CreateWrapper(int32_t id);
    // Keeps a wrapper that has already started under the id; the manager
    // owns it from then on. False, the wrapper staying the caller's, when the
    // id names no provider or already has a wrapper. (A provider made
    // elsewhere than the ad list, such as a test's, comes in this way.)
    bool PutWrapper(int32_t id, KIAdWrapper* wrapper);
    // Gives the wrapper of the id back to the caller; null when there is none.
    KIAdWrapper* TakeWrapper(int32_t id);
    KIAdWrapper* FindWrapper(int32_t id) const;
    bool HasWrapper(int32_t id) const { return FindWrapper(id) != nullptr; }

    // Forwarders; each does nothing when the provider has no wrapper.
    // RequestAd: false without a wrapper, else true after the request.
    bool RequestAd(int32_t id, int32_t kind);
    void ShowAd(int32_t id, int32_t kind);
    void ShowBanner(int32_t id, int32_t show);
    void OnClosed(int32_t id);
    void Refresh(int32_t id);
    void ShowOfferwall(int32_t id);
    void ShowOffer(int32_t id);

    const std::map<int32_t, KIAdWrapper*>& GetWrappers() const { return m_wrappers; }

private:
    std::map<int32_t, KIAdWrapper*> m_wrappers;  // owned
    KIAdDelegate* m_delegate = nullptr;         // not owned
};

}  // namespace KSM
