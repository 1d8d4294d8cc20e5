/*
 * Turns the provider list into wrappers held by id and passes each ad request to the wrapper of
 * its id. Load reads one settings map per element, AddWrapper resolves the name, creates the
 * wrapper and keeps it only if Init accepts. The manager deletes what it holds when it is
 * destroyed, unless TakeWrapper has handed it back first.
 */
#include "ads.h"

#include <pugixml.hpp>

namespace KSM {

KIAdWrapper::~KIAdWrapper() = default;

bool KCAdWrapperTest::Init(const KCPropertyMap&) { return false; }

KIAdDelegate::~KIAdDelegate() = default;
void KIAdDelegate::OnReward(int32_t, int32_t) {}
void KIAdDelegate::OnAdShown(int32_t) {}
void KIAdDelegate::OnAdOpened(int32_t) {}
void KIAdDelegate::OnAdClosed(int32_t) {}
void KIAdDelegate::OnAdLoaded(int32_t, int32_t) {}
void KIAdDelegate::OnAdFailed(int32_t, int32_t) {}
void KIAdDelegate::OnOfferAvailable(int32_t) {}
void KIAdDelegate::Reserved(intptr_t) {}

KCAdManager& KCAdManager::Instance() {
    // Built on the first call and destroyed at program exit.
    static KCAdManager manager;
    return manager;
}

KCAdManager::~KCAdManager() {
    for (auto& entry : m_wrappers) delete entry.second;
    m_wrappers.clear();
}

int32_t KCAdManager::GetProviderId(const std::string& name) {
    // The position in this table is the provider's id, so the order must match KE_AD_PROVIDER and
    // the table needs an entry for every id below KS_AD_NONE. "adcolony" is at index 3 and gives
    // KS_AD_ADCOLONY.
    static const char* const kNames[] = {"iad",    "chartboost", "adbuddiz",   "adcolony",
                                         "marlotide", "flurry", "sponsorpay", "tapjoy"};
    for (int32_t id = 0; id < KS_AD_NONE; ++id) {
        if (name == kNames[id]) return id;
    }
    return KS_AD_NONE;
}

bool KCAdManager::Load(const pugi::xml_node& element) {
    KCPropertyMap settings;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Text and comments between the entries are nodes too and are skipped.
        if (child.type() != pugi::node_element) continue;
        settings.LoadXml(child);
        // The result is ignored, so one refused provider does not stop those after it.
        AddWrapper(settings);
        // The same map serves every entry; without this, keys of one provider would carry over to
        // the next.
        settings.Clear();
    }
    return true;
}

bool KCAdManager::AddWrapper(const KCPropertyMap& settings) {
    const int32_t id = GetProviderId(settings.Get("name").GetString());
    // An unknown name has id 8, which passes this test and is then turned down by CreateWrapper's
    // range check.
    if (HasWrapper(id)) return false;
    KIAdWrapper* wrapper = CreateWrapper(id);
    if (!wrapper) return false;
    if (!wrapper->Init(settings)) {
        // The wrapper is not in the map yet, so the destructor would never reach it.
        delete wrapper;
        return false;
    }
    m_wrappers[id] = wrapper;
    return true;
}

bool KCAdManager::PutWrapper(int32_t id, KIAdWrapper* wrapper) {
    if (!wrapper || id < KS_AD_IAD || id >= KS_AD_NONE || HasWrapper(id)) return false;
    m_wrappers[id] = wrapper;
    return true;
}

KIAdWrapper* KCAdManager::TakeWrapper(int32_t id) {
    const auto it = m_wrappers.find(id);
    if (it == m_wrappers.end()) return nullptr;
    KIAdWrapper* wrapper = it->second;
    // Erasing the entry is what hands over ownership; left in the map, the wrapper would also be
    // deleted by the destructor.
    m_wrappers.erase(it);
    return wrapper;
}

KIAdWrapper* KCAdManager::CreateWrapper(int32_t id) {
    if (id < KS_AD_IAD || id >= KS_AD_NONE) return nullptr;
    return new KCAdWrapperTest(this);
}

KIAdWrapper* KCAdManager::FindWrapper(int32_t id) const {
    // A lookup with find adds nothing, whereas operator[] would insert a null wrapper that
    // HasWrapper's callers and the map's readers would see.
    const auto it = m_wrappers.find(id);
    return it == m_wrappers.end() ? nullptr : it->second;
}

bool KCAdManager::RequestAd(int32_t id, int32_t kind) {
    KIAdWrapper* wrapper = FindWrapper(id);
    if (!wrapper) return false;
    wrapper->RequestAd(kind);
    // Tells that a wrapper got the request, not that an ad is available.
    return true;
}

void KCAdManager::ShowAd(int32_t id, int32_t kind) {
    if (KIAdWrapper* wrapper = FindWrapper(id)) wrapper->ShowAd(kind);
}

void KCAdManager::ShowBanner(int32_t id, int32_t show) {
    if (KIAdWrapper* wrapper = FindWrapper(id)) wrapper->ShowBanner(show);
}

void KCAdManager::OnClosed(int32_t id) {
    if (KIAdWrapper* wrapper = FindWrapper(id)) wrapper->OnClosed();
}

void KCAdManager::Refresh(int32_t id) {
    if (KIAdWrapper* wrapper = FindWrapper(id)) wrapper->Refresh();
}

void KCAdManager::ShowOfferwall(int32_t id) {
    if (KIAdWrapper* wrapper = FindWrapper(id)) wrapper->ShowOfferwall();
}

void KCAdManager::ShowOffer(int32_t id) {
    if (KIAdWrapper* wrapper = FindWrapper(id)) wrapper->ShowOffer();
}

}  // namespace KSM
