// The controller's shop side: boosters bought with in-game money through the
// "buy" commands, the platform store's callbacks, the score reports, and the
// ad requests and callbacks (ad providers exist only on the mobile platform
// kinds; elsewhere every request fails, the queues empty themselves and no
// ad callback arrives).
#include <cstdlib>
#include <utility>

#include "engine/base/text.h"
#include "engine/gui/window_manager.h"
#include "engine/services/igp_manager.h"
#include "engine/services/leaderboard.h"
#include "engine/services/score_service.h"
#include "game/core/offerwall_interface.h"
#include "game/core/app.h"
#include "game/core/game.h"

namespace {

// The standard library's generator, as the card shuffle uses it.
void Shuffle(std::vector<int32_t>& queue) {
    // Works from the back, swapping each slot with a random one at or below it: with three entries
    // the first draw is 0 to 2, the next 0 or 1. Empty and single-entry lists stay as they are.
    for (size_t i = queue.size(); i > 1; --i)
        std::swap(queue[i - 1], queue[static_cast<size_t>(std::rand()) % i]);
}

// Asks the queue's last provider for an ad of the kind, dropping the ones
// that refuse, then drops the one that was asked.
void RequestFromQueue(std::vector<int32_t>& queue, int32_t kind) {
    KSM::KCAdManager& ads = KSM::KCAdManager::Instance();
    // The empty test comes first because back() needs an entry. With {A, B, C}, if C refuses and B
    // accepts, C is dropped here, B just below, and A waits for the next call.
    while (!queue.empty() && !ads.RequestAd(queue.back(), kind))
        queue.pop_back();
    if (!queue.empty())
        queue.pop_back();
}

// The provider that a failed interstitial passes the turn to.
void RequestNextInterstitial(std::vector<int32_t>& queue) {
    if (queue.empty())
        return;
    // One request only: the answer is ignored and the entry is dropped either way, so a refusal
    // does not move on to the next provider here.
    KSM::KCAdManager::Instance().RequestAd(queue.back(), 0);
    queue.pop_back();
}

void HideBanners() {
    KSM::KCAdManager& ads = KSM::KCAdManager::Instance();
    for (int32_t provider : {KSM::KS_AD_FLURRY, KSM::KS_AD_TAPJOY, KSM::KS_AD_IAD})
        ads.ShowBanner(provider, 0);
}

}  // namespace

void gcGame::Buy(const char* command) {
    std::vector<std::string> pieces;
    // A null command reads as empty text, and empty pieces are skipped, so doubled spaces do not
    // shift the item name out of pieces[1].
    for (std::string& piece : KSM::SplitString(command ? command : "", ' '))
        if (!piece.empty())
            pieces.push_back(std::move(piece));
    if (pieces.size() < 2)
        return;
    KSM::KCStoreItem* item = FindStoreItem(pieces[1]);
    gcApp* app = gcApp::Instance();
    gPlayer_Solitaire* player = app->GetPlayer();
    if (!item || !player)
        return;
    // An item with a store key is not paid from player_money. This call only starts the purchase;
    // the credit comes later through OnProductBought.
    if (app->HasInApp() && !item->GetInAppKey().empty()) {
        KSM::KC_IGP_MANAGER::Instance().Buy(item->GetInAppKey());
        return;
    }
    const std::string& word = pieces[0];
    // Money equal to the price is enough: 50 buys an item priced 50, while 49 ends here with
    // nothing changed. Command words other than the two below are refused without a window.
    if (player->GetCounter("player_money") < item->GetPrice()) {
        if (!m_windows)
            return;
        if (word == "buy_force")
            m_windows->Open("shop_money");
        else if (word == "buy_fail")
            m_windows->Open("money_not_enough");
        return;
    }
    if (item->GetName() == "player_undo_amount")
        player->AddCounter("player_undo_bought", 1);
    // The item's name is also the counter's name. The item is not looked up again after this, so
    // the price taken is the one checked above, even where a higher count would select another
    // price step.
    player->AddCounter(item->GetName().c_str(), 1);
    player->SubCounter("player_money", item->GetPrice());
    if (word == "buy_thanks" && m_windows)
        m_windows->Queue("purchase_success");
    SaveAll();
}

void gcGame::UpdateScoreCounters() {
    gcApp* app = gcApp::Instance();
    const gPlayer_Solitaire* player = app->GetPlayer();
    const KCLeaderboardTable* boards = app->GetLeaderboards();
    if (!player || !boards)
        return;
    KSM::KCScoreService& service = KSM::KCScoreService::Instance();
    service.ReportScore(boards->GetId("money"), player->GetCounter("player_money_counter"));
    // The first total is widened before the addition, so the sum is made in long long.
    service.ReportScore(boards->GetId("score"),
                        static_cast<long long>(player->TotalScoreNormal()) + player->TotalScoreHard());
}

void gcGame::ShowNextAd() {
    ++m_adRequests;
    // Refilled only once used up; providers left from earlier calls are reshuffled and asked
    // before the full list returns.
    if (m_adQueue.empty())
        m_adQueue = {KSM::KS_AD_FLURRY, KSM::KS_AD_MARLOTIDE, KSM::KS_AD_CHARTBOOST};
    Shuffle(m_adQueue);
    RequestFromQueue(m_adQueue, 2);
}

void gcGame::ShowNextInterstitial() {
    HideBanners();
    KSM::KCAdManager& ads = KSM::KCAdManager::Instance();
    if (m_interstitialQueue.empty()) {
        for (int32_t provider : {KSM::KS_AD_FLURRY, KSM::KS_AD_TAPJOY})
            if (ads.HasWrapper(provider))
                m_interstitialQueue.push_back(provider);
        Shuffle(m_interstitialQueue);
        // Added after the shuffle so that it sits at the back, which is the end RequestFromQueue
        // asks first.
        if (gcApp::Instance()->GetPlatform() == 2 && ads.HasWrapper(KSM::KS_AD_FLURRY))
            m_interstitialQueue.push_back(KSM::KS_AD_IAD);
    }
    RequestFromQueue(m_interstitialQueue, 0);
}

// ---- store callbacks ------------------------------------------------------------

void gcGame::OnPurchaseStarted() {
    if (m_windows)
        m_windows->Open("shop_freeze");
    // Cleared at the start, set by OnProductBought and read by OnPurchaseFinished, so an earlier
    // purchase cannot make this one look successful.
    m_purchased = false;
}

void gcGame::OnPurchaseFinished(int32_t, int32_t) {
    if (m_windows)
        m_windows->Close("shop_freeze");
    // No success window is opened here because OnProductBought has already opened it.
    if (m_purchased) {
        SendGameEvent<GameEvent::PurchaseCompleted>(gcApp::Instance()->GetEventBus());
    } else if (m_windows) {
        m_windows->Open("purchase_fail");
    }
}

void gcGame::OnProductBought(KSM::KS_IGP_PRODUCT* product) {
    if (!product)
        return;
    // Compares at most the first six characters; a shorter id simply fails to match.
    if (product->productId.compare(0, 6, "money_") == 0) {
        KSM::KCStoreItem* item = FindStoreItem(product->productId);
        gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
        if (item && player) {
            player->AddCounter("player_money", item->GetValue());
            UpdateScoreCounters();
        }
    }
    m_purchased = true;
    if (m_windows)
        m_windows->Open("purchase_success");
    SaveAll();
}

// ---- ad callbacks -----------------------------------------------------------------

void gcGame::OnReward(int32_t amount, int32_t) {
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (!player)
        return;
    player->AddCounter("player_money", amount);
    // The money lives in the profiles: the settings alone would lose it.
    SaveAll();
}

void gcGame::OnAdShown(int32_t) { HideBanners(); }

void gcGame::OnAdOpened(int32_t) { HideBanners(); }

void gcGame::OnAdClosed(int32_t provider) {
    OnCommand("level_resume");
    KSM::KCAdManager& ads = KSM::KCAdManager::Instance();
    ads.OnClosed(provider);
    ShowNextInterstitial();
    ads.Refresh(KSM::KS_AD_TAPJOY);
    ads.Refresh(KSM::KS_AD_ADCOLONY);
}

void gcGame::OnAdLoaded(int32_t provider, int32_t kind) {
    const bool inLevel = m_gameplay && m_gameplay->IsLevelLoaded();
    // Kind 0 is shown as soon as it loads, even during a level; kind 2 is shown only while no
    // level is loaded.
    if (kind == 0 || (kind == 2 && !inLevel))
        KSM::KCAdManager::Instance().ShowAd(provider, kind);
}

void gcGame::OnAdFailed(int32_t, int32_t kind) {
    if (kind != 0)
        return;
    // An empty queue starts a new round, which refills it and hides the banners; otherwise the
    // turn passes to the next provider left in this round.
    if (m_interstitialQueue.empty())
        ShowNextInterstitial();
    else
        RequestNextInterstitial(m_interstitialQueue);
}

void gcGame::OnOfferAvailable(int32_t provider) {
    if (!m_windows)
        return;
    // The cast gives null both when the window is not found and when it is of another type, and
    // the offer is then dropped.
    if (auto* offerwall = dynamic_cast<KIOfferwall*>(m_windows->Find("offerwall")))
        offerwall->AddOffer(provider);
}
