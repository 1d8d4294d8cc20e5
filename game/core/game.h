// The game controller: loads every data file of the game in a fixed order on
// the loader thread, owns the level in play, the player template, the game
// cursor, the store items and the tutorial bridge (the bus's first
// listener), and is the one place through which the engine's frame, input
// and the screens' command strings reach the game once loading has
// finished. It reacts to the option events, selects and creates players,
// starts levels and advances pack progress, feeds the trophies and plays
// sounds by name.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/data/plist.h"
#include "engine/render/cursor.h"
#include "engine/services/ads.h"
#include "engine/services/igp_manager.h"
#include "engine/services/store_item.h"
#include "game/core/card_atlas.h"
#include "game/core/game_events.h"
#include "game/core/gameplay_interface.h"
#include "game/core/player.h"
#include "game/core/tutorial.h"

namespace KSM {
class G_TROPHY;
class KCFontManager;
class KCLocalization;
class KCWindowManager;
}  // namespace KSM

// What the controller asks of the trophy popup window ("trophy_get"); the
// popup's window class implements it.
class KITrophyPopup {
public:
    virtual ~KITrophyPopup() = default;
    virtual void PushTrophy(KSM::G_TROPHY* trophy) = 0;
};

class gcGame : public gOptionsListener, public KSM::KC_IGP_DELEGATE, public KSM::KIAdDelegate {
public:
    static constexpr const char* kFontsFile = "data/share/font fonts.xml";
    static constexpr const char* kStringsFile = "strings.xml";
    static constexpr const char* kSoundFile = "data/share/main/other sound.xml";
    static constexpr const char* kEffectsFile = "data/share/fx fx.xml";
    static constexpr const char* kCursorFile = "data/share/main/other gCursor.xml";

    // The maker of the level in play, asked at the end of Init. The gameplay
    // registers it before main; null leaves the game without a level.
    static void SetGameplayMaker(KIGameplay::Maker maker);
    static KIGameplay::Maker GetGameplayMaker();

    // The tutorial bridge is built (and subscribed) before the controller
    // subscribes itself, so that it is the bus's first listener.
    gcGame();
    ~gcGame() override;
    gcGame(const gcGame&) = delete;
    gcGame& operator=(const gcGame&) = delete;

    // ---- start-up (loader thread) ----
    // Every data file in its fixed order. A required file that is missing or
    // broken ends the program; false when the fonts, trophies, cursor or
    // window list are refused.
    bool Init();
    // The particle systems' and the cursor's resources, then the title
    // windows' (every window unloaded first). True.
    bool PreloadTitle();
    // The level's resources, every tutorial step's and the packs window's.
    void PreloadGameplay();
    // "window_background", then "title"; with the ad flag the next ad.
    void ShowTitle(bool ad);
    // "folder/file" opened as a level ("/" becomes a blank); on success
    // every window closed and unloaded and no background. False without a
    // level in play or when it does not open.
    bool OpenLevelFile(const std::string& text);

    // ---- every frame (main thread) ----
    int Update();
    void Render();
    // The tutorial's current step, then the windows, then the level. 1.
    int OnPress(int code);
    int OnRelease(int code);
    int OnMouseMove();
    // Runs the option changes that other threads asked for (window mode and
    // cursor belong to the main thread).
    void ApplyQueuedOptions();

    // ---- shutdown (main thread) ----
    void UnloadGameplay();
    // Cursor, card faces, particles and windows unloaded, font textures
    // released; "players.save" and the settings saved.
    void Shutdown();

    // "level_..." goes to the level in play, "buy..." to the shop; anything
    // else is ignored. 1.
    int OnCommand(const char* command);
    // Hears every command before it is served (tests record them); null
    // removes it.
    using CommandObserver = void (*)(void* context, const char* command);
    void SetCommandObserver(void* context, CommandObserver observer) {
        m_commandObserverContext = context;
        m_commandObserver = observer;
    }
    // Routes the "level_" commands somewhere else than the level in play
    // (null gives them back to it).
    void SetGameplay(KIGameplayCommands* gameplay) { m_commands = gameplay; }
    KIGameplayCommands* GetGameplay() const { return m_commands ? m_commands : m_gameplay.get(); }
    // The level in play; null before Init's end or without a maker.
    KIGameplay* GetGameplayController() const { return m_gameplay.get(); }

    // A sound of the sound bank's group "sounds"; nothing without a bank.
    void PlaySound(const char* name);
    // The playlist of the group "music", 2.5 seconds between pieces.
    void PlayMusic();

    // The players from the user's folder; false when there is no file.
    bool LoadPlayers(const std::string& folder);
    // Null for an empty name or one the list already has.
    gPlayer_Solitaire* CreatePlayer(const std::wstring& name);
    void SelectPlayer(gPlayer_Solitaire* player);
    // "players.save", then the user's settings file.
    void SaveAll();

    // Opens a level of a pack (an empty pack name keeps the current pack).
    bool StartLevel(int levelIndex, const std::string& packName);
    // After a level's result is stored: the next level, the last played
    // level and the next pack.
    void AdvanceProgress();

    // Reports every counter and progress figure to the trophies, silently.
    void EvaluateTrophies();
    // Queues the popup of a trophy just reached.
    void ShowTrophyGet(KSM::G_TROPHY* trophy);

    // ---- shop and ads ----
    // The store item of that name for the current player's amount; null
    // without a player.
    KSM::KCStoreItem* FindStoreItem(const std::string& name);
    // "store.<item>.<field>": that item's field; null for any other text.
    const KSM::KCPropertyValue* ResolveStoreLink(const std::string& text);
    // "buy", "buy_force", "buy_fail" or "buy_thanks", a blank, an item name.
    void Buy(const char* command);
    // The player's money counter and total score to the score service.
    void UpdateScoreCounters();
    void ShowNextAd();
    void ShowNextInterstitial();
    const std::vector<int32_t>& GetAdQueue() const { return m_adQueue; }
    // How many times ShowNextAd was asked (the screen roads count ad requests by it).
    int GetAdRequestCount() const { return m_adRequests; }
    KSM::KCStoreItemList& GetStoreItems() { return m_storeItems; }
    // A product was credited since the running store purchase began.
    bool IsPurchased() const { return m_purchased; }

    // ---- store callbacks (main thread, from the store manager's update) ----
    void OnProductsUpdated() override {}
    // "shop_freeze" opens while the store works.
    void OnPurchaseStarted() override;
    // "shop_freeze" closes; PurchaseCompleted when a product was credited,
    // else "purchase_fail".
    void OnPurchaseFinished(int32_t first, int32_t second) override;
    // "money_" products add their item's value to the money; every product
    // is thanked for and saved.
    void OnProductBought(KSM::KS_IGP_PRODUCT* product) override;

    // ---- ad callbacks (only the mobile kinds have providers) ----
    // The reward goes to the current player's money, saved with the
    // profiles and the settings.
    void OnReward(int32_t amount, int32_t provider) override;
    void OnAdShown(int32_t provider) override;
    void OnAdOpened(int32_t provider) override;
    void OnAdClosed(int32_t provider) override;
    void OnAdLoaded(int32_t provider, int32_t kind) override;
    void OnAdFailed(int32_t provider, int32_t kind) override;
    // Handed to the "offerwall" window.
    void OnOfferAvailable(int32_t provider) override;

    // The card sheet every card draws from: the current player's faces and
    // back.
    gcCardAtlas* GetCardAtlas() { return m_atlas.get(); }
    gcTutorialObject* GetTutorialObject() { return &m_tutorialObject; }
    gPlayer_Solitaire* GetPlayerTemplate() { return &m_template; }
    KSM::gCursor* GetCursor() { return &m_cursor; }

    // The change callback of the player's counters and the level statistics:
    // VariableChanged with the key and the list.
    static void ChangeCallback(void* context, const char* key, const KSM::gPlist* list);
    void OnPlayerPropertyChanged(const char* key, const KSM::gPlist* list);

    void OnSoundsChanged() override;
    void OnMusicChanged() override;
    void OnFullscreenChanged() override;
    void OnCursorChanged() override;
    void OnFacesChanged() override;
    void OnBackChanged() override;

private:
    using Change = void (gcGame::*)();
    // Runs the change now on the main thread, else queues it for the next
    // ApplyQueuedOptions.
    void OnMainThread(Change change);
    void ApplyWindowMode();
    void ApplyCursor();

    gPlayer_Solitaire m_template;
    KSM::gCursor m_cursor;
    KSM::KCStoreItemList m_storeItems;  // owned
    gcTutorialObject m_tutorialObject;
    std::unique_ptr<gcCardAtlas> m_atlas;
    std::unique_ptr<KIGameplay> m_gameplay;
    void* m_commandObserverContext = nullptr;
    CommandObserver m_commandObserver = nullptr;
    KIGameplayCommands* m_commands = nullptr;  // not owned
    KSM::KCWindowManager* m_windows = nullptr;
    KSM::KCFontManager* m_fonts = nullptr;
    KSM::KCLocalization* m_strings = nullptr;
    std::vector<int32_t> m_adQueue;
    int m_adRequests = 0;
    std::vector<int32_t> m_interstitialQueue;
    bool m_purchased = false;
    std::mutex m_queueLock;
    std::vector<Change> m_queued;
};
