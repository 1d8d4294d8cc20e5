#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "engine/services/ads.h"
#include "engine/services/leaderboard.h"
#include "engine/services/score_service.h"
#include "store_test_resources.h"

using namespace KSM;

namespace {

// Near misses share the answer 8 with unknown names: a capital letter, a trailing space, a prefix
// and the empty string are not matched to a provider.
TEST(AdProviders, NamesAreComparedWholeAndCaseSensitive) {
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {
        {"iad", 0},       {"chartboost", 1}, {"adbuddiz", 2}, {"adcolony", 3}, {"marlotide", 4},
        {"flurry", 5},    {"sponsorpay", 6}, {"tapjoy", 7},   {"Tapjoy", 8},   {"", 8},
        {"iad ", 8},      {"chart", 8},
    };
    for (const auto& c : cases) EXPECT_EQ(KCAdManager::GetProviderId(c.name), c.id) << '"' << c.name << '"';
}

// Covers the cases Load has to sort out: a provider named twice, a name that is not known, and an
// entry without an app_id.
const char* const kAdsXml = R"(<ads>
  <provider><param key="name" value="chartboost"/><param key="app_id" value="first"/></provider>
  <provider><param key="name" value="chartboost"/><param key="app_id" value="second"/></provider>
  <provider><param key="name" value="unknown"/></provider>
  <provider><param key="name" value="tapjoy"/></provider>
</ads>)";

// Load still returns true when no wrapper starts. The calls after it must cope with a provider
// that has no wrapper, and RequestAd is the one that reports this, by returning false.
TEST(AdManager, TheTestWrapperNeverStartsSoEveryCallDoesNothing) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kAdsXml));
    KCAdManager manager;
    EXPECT_TRUE(manager.Load(document.child("ads")));
    EXPECT_TRUE(manager.GetWrappers().empty());
    for (int32_t id = 0; id <= 8; ++id) EXPECT_FALSE(manager.HasWrapper(id)) << id;
    EXPECT_FALSE(manager.RequestAd(1, 0));
    manager.ShowAd(1, 0);
    manager.ShowBanner(5, 1);
    manager.OnClosed(6);
    manager.Refresh(7);
    manager.ShowOfferwall(6);
    manager.ShowOffer(7);

    // The wrapper is made for the eight providers only, and refuses to start.
    for (int32_t id = 0; id < 8; ++id) {
        // The caller owns what CreateWrapper returns, hence the delete.
        KIAdWrapper* wrapper = manager.CreateWrapper(id);
        ASSERT_NE(wrapper, nullptr) << id;
        EXPECT_FALSE(wrapper->Init(KCPropertyMap()));
        delete wrapper;
    }
    EXPECT_EQ(manager.CreateWrapper(8), nullptr);
    EXPECT_EQ(manager.CreateWrapper(-1), nullptr);
}

// A wrapper that starts and records what reaches it.
class KCRecordingWrapper : public KIAdWrapper {
public:
    // The log is borrowed and must outlive the wrapper. Keeping it outside lets a test read it
    // whoever owns the wrapper.
    explicit KCRecordingWrapper(std::vector<std::string>* log) : m_log(log) {}
    // A setting that is absent reads as an empty string, so an entry without app_id logs "init
    // tapjoy " with the space at its end.
    bool Init(const KCPropertyMap& settings) override {
        m_log->push_back("init " + settings.Get("name").GetString() + " " + settings.Get("app_id").GetString());
        return true;
    }
    void ShowOfferwall() override { m_log->push_back("offerwall"); }
    void RequestAd(int32_t kind) override { m_log->push_back("request " + std::to_string(kind)); }
    void ShowAd(int32_t kind) override { m_log->push_back("show " + std::to_string(kind)); }
    void ShowBanner(int32_t show) override { m_log->push_back("banner " + std::to_string(show)); }
    void OnClosed() override { m_log->push_back("closed"); }
    void Refresh() override { m_log->push_back("refresh"); }
    void ShowOffer() override { m_log->push_back("offer"); }

private:
    std::vector<std::string>* m_log;
};

// Replaces only the creation step, so Load, AddWrapper and the forwarding under test remain those
// of the base class. The log is destroyed before the base part of the manager, so a wrapper's
// destructor must not write to it.
class KCStartingAdManager : public KCAdManager {
public:
    KIAdWrapper* CreateWrapper(int32_t id) override {
        if (id < 0 || id >= KS_AD_NONE) return nullptr;
        return new KCRecordingWrapper(&log);
    }
    std::vector<std::string> log;
};

TEST(AdManager, OneWrapperPerProviderAndCallsReachOnlyIt) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kAdsXml));
    KCStartingAdManager manager;
    EXPECT_TRUE(manager.Load(document.child("ads")));
    // The second chartboost entry is refused; the settings are emptied
    // between entries, so tapjoy sees no app id.
    EXPECT_EQ(manager.log, (std::vector<std::string>{"init chartboost first", "init tapjoy "}));
    EXPECT_TRUE(manager.HasWrapper(KS_AD_CHARTBOOST));
    EXPECT_TRUE(manager.HasWrapper(KS_AD_TAPJOY));
    EXPECT_EQ(manager.GetWrappers().size(), 2u);

    KCPropertyMap again;
    again.SetString("name", "chartboost");
    EXPECT_FALSE(manager.AddWrapper(again));

    manager.log.clear();
    // The first argument picks the provider and the second is passed on, so RequestAd(1, 2) logs
    // "request 2". Provider 3 has no wrapper: its request returns false and its calls leave no
    // trace in the log.
    EXPECT_TRUE(manager.RequestAd(1, 2));
    manager.ShowAd(1, 0);
    manager.ShowBanner(1, 1);
    manager.OnClosed(1);
    manager.Refresh(1);
    manager.ShowOfferwall(1);
    manager.ShowOffer(1);
    EXPECT_FALSE(manager.RequestAd(3, 2));
    manager.ShowAd(3, 0);
    manager.ShowOffer(3);
    EXPECT_EQ(manager.log, (std::vector<std::string>{"request 2", "show 0", "banner 1", "closed", "refresh",
                                                     "offerwall", "offer"}));
}

// A refused PutWrapper leaves ownership with the caller: the same wrapper is offered again after
// two refusals, and `second` lives on the stack. TakeWrapper hands ownership back, so the test
// deletes the wrapper itself.
TEST(AdManager, AWrapperPutInServesItsProviderUntilItIsTakenBack) {
    std::vector<std::string> log;
    KCAdManager manager;
    auto* wrapper = new KCRecordingWrapper(&log);
    EXPECT_FALSE(manager.PutWrapper(KS_AD_NONE, wrapper));
    EXPECT_FALSE(manager.PutWrapper(-1, wrapper));
    EXPECT_FALSE(manager.PutWrapper(KS_AD_TAPJOY, nullptr));
    ASSERT_TRUE(manager.PutWrapper(KS_AD_TAPJOY, wrapper));
    KCRecordingWrapper second(&log);
    EXPECT_FALSE(manager.PutWrapper(KS_AD_TAPJOY, &second)) << "one wrapper a provider";
    EXPECT_TRUE(manager.RequestAd(KS_AD_TAPJOY, 0));
    EXPECT_EQ(manager.TakeWrapper(KS_AD_TAPJOY), wrapper);
    EXPECT_EQ(manager.TakeWrapper(KS_AD_TAPJOY), nullptr);
    EXPECT_FALSE(manager.HasWrapper(KS_AD_TAPJOY));
    EXPECT_FALSE(manager.RequestAd(KS_AD_TAPJOY, 0));
    // No "init" entry: a wrapper put in by hand is used as it is, without Init being called.
    EXPECT_EQ(log, std::vector<std::string>{"request 0"});
    delete wrapper;
}

TEST(AdManager, TheSharedManagerStaysEmpty) {
    EXPECT_EQ(&KCAdManager::Instance(), &KCAdManager::Instance());
    EXPECT_TRUE(KCAdManager::Instance().GetWrappers().empty());
}

TEST(ScoreService, SignInSucceeds) {
    KCScoreService service;
    EXPECT_TRUE(service.IsFirst());
    EXPECT_FALSE(service.IsSignedIn());
    EXPECT_TRUE(service.SignIn());
    EXPECT_TRUE(service.IsSignedIn());
    service.SetFirst(false);
    EXPECT_FALSE(service.IsFirst());
    // Without a provider the report goes nowhere and must do no harm. The value does not fit in 32
    // bits.
    service.ReportScore("lb.money", 1234567890123LL);
    EXPECT_EQ(&KCScoreService::Instance(), &KCScoreService::Instance());
}

class KCScoreLog : public KIScoreProvider {
public:
    void ReportScore(const std::string& leaderboardId, long long value) override {
        reports.push_back(leaderboardId + " " + std::to_string(value));
    }
    std::vector<std::string> reports;
};

// Reports made while no provider is set are dropped, not kept for the next one: the values 1 and 2
// never show up. An empty id and a negative value are passed on unchanged, which gives " -5".
TEST(ScoreService, ReportsReachTheProviderOnlyWhileThereIsOne) {
    KCScoreService service;
    EXPECT_EQ(service.GetProvider(), nullptr);
    service.ReportScore("lb.money", 1);
    KCScoreLog provider;
    service.SetProvider(&provider);
    service.ReportScore("lb.money", 1234567890123LL);
    service.ReportScore("", -5);
    // The provider is a local object that the service only points to, so it is detached here.
    service.SetProvider(nullptr);
    service.ReportScore("lb.money", 2);
    EXPECT_EQ(provider.reports, (std::vector<std::string>{"lb.money 1234567890123", " -5"}));
    EXPECT_EQ(KCScoreService::Instance().GetProvider(), nullptr) << "the shared service has none";
}

const char* const kLeaderboardXml = R"(<leaderboards>
  <board name="money" leaderboard_id="lb.money"/>
  <board name="score"/>
  <board leaderboard_id="lb.orphan"/>
  <board name="money" leaderboard_id="lb.money.second"/>
  <board name="score" leaderboard_id="lb.score"/>
</leaderboards>)";

void ExpectLeaderboardIds(const KCLeaderboardTable& table) {
    EXPECT_EQ(table.GetId("money"), "lb.money");
    EXPECT_EQ(table.GetId("score"), "lb.score");
    EXPECT_EQ(table.GetId("Money"), "");
    EXPECT_EQ(table.GetId(""), "");
    EXPECT_EQ(table.GetEntries().size(), 2u);
}

// "money" keeps lb.money and ignores its second entry. The first "score" has no id and does not
// claim the name, so the last entry supplies lb.score. The board without a name is left out, which
// makes two entries.
TEST(Leaderboards, TheFirstCompleteEntryOfANameWins) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kLeaderboardXml));
    KCLeaderboardTable table;
    EXPECT_EQ(table.GetId("money"), "");
    table.Read(document.document_element());
    ExpectLeaderboardIds(table);
}

TEST(Leaderboards, TheFileIsReadThroughTheRepositoryAndGivenBack) {
    services_test::KCPublishedRepository published;
    services_test::WriteResource("data/share/main/boards", "leaderboards.xml", kLeaderboardXml);
    ASSERT_EQ(published.repository->Load("data/share/main/boards"), 1);
    KCLeaderboardTable table;
    EXPECT_TRUE(table.Load("data/share/main/boards leaderboards.xml"));
    ExpectLeaderboardIds(table);
    // A count of 0 shows that Load released its handle; the resource itself can still be found.
    EXPECT_EQ(published.repository->Find("data/share/main/boards leaderboards.xml")->refCount, 0);
}

TEST(LeaderboardsDeathTest, AMissingFileEndsTheProgram) {
    // The statement runs in a child process, so the repository is published inside it and the exit
    // does not stop the other tests. The child's error output must mention the file name.
    EXPECT_EXIT(
        {
            services_test::KCPublishedRepository published;
            KCLeaderboardTable table;
            table.Load("data/share/main/boards no_boards.xml");
        },
        ::testing::ExitedWithCode(255), "no_boards.xml");
}

}  // namespace
