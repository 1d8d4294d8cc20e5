// The game controller: the one place through which the engine's frame, input
// and the screens' command strings reach the game. It owns the tutorial
// bridge (the bus's first listener), the player template and the game
// cursor, reacts to the option events, selects and creates players, feeds
// the trophies and plays sounds by name.
#pragma once

#include <string>

#include "engine/data/plist.h"
#include "engine/render/cursor.h"
#include "engine/services/store_item.h"
#include "game/core/game_events.h"
#include "game/core/player.h"
#include "game/core/tutorial.h"

namespace KSM {
class G_TROPHY;
}

// What the controller hands the gameplay: every command that begins with
// "level_". The gameplay implements it and installs itself.
class KIGameplayCommands {
public:
    virtual ~KIGameplayCommands() = default;
    virtual int OnCommand(const char* command) = 0;
};

// What the controller asks of the trophy popup window ("trophy_get"); the
// popup's window class implements it.
class KITrophyPopup {
public:
    virtual ~KITrophyPopup() = default;
    virtual void PushTrophy(KSM::G_TROPHY* trophy) = 0;
};

class gcGame : public gOptionsListener {
public:
    // Builds the tutorial bridge first (so that it is the bus's first
    // listener), then subscribes itself.
    gcGame();
    ~gcGame() override;
    gcGame(const gcGame&) = delete;
    gcGame& operator=(const gcGame&) = delete;

    // "level_..." goes to the gameplay; anything else is ignored here. 1.
    int OnCommand(const char* command);
    void SetGameplay(KIGameplayCommands* gameplay) { m_gameplay = gameplay; }
    KIGameplayCommands* GetGameplay() const { return m_gameplay; }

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

    // Reports every counter and progress figure to the trophies, silently.
    void EvaluateTrophies();
    // Queues the popup of a trophy just reached.
    void ShowTrophyGet(KSM::G_TROPHY* trophy);
    // The player's money counter and total score to the score service.
    void UpdateScoreCounters();

    // The shop's item of that name at the current player's amount; null
    // without a current player. "store.<item>.<field>": that item's field;
    // null for any other text.
    KSM::KCStoreItem* FindStoreItem(const std::string& name);
    const KSM::KCPropertyValue* ResolveStoreLink(const std::string& text);
    KSM::KCStoreItemList& GetStoreItems() { return m_storeItems; }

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

private:
    gPlayer_Solitaire m_template;
    KSM::gCursor m_cursor;
    KSM::KCStoreItemList m_storeItems;  // owned
    gcTutorialObject m_tutorialObject;
    KIGameplayCommands* m_gameplay = nullptr;  // not owned
};
