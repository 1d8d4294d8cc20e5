// The game's facade: the one road from every game class to the game's
// singletons, the current player, the settings ("game.plist") and the
// selected edition. It makes the singletons in a fixed order at start-up and
// frees them in a fixed order at shutdown, keeps the user's copy of the
// settings, sets the window mode, draws the letterbox side art and mounts the
// language resources.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/plist.h"
#include "engine/gui/window_manager.h"

namespace KSM {
class G_SPRITE;
class KCFontManager;
class KCLeaderboardTable;
class KCLocalization;
class KCParticlesRegistry;
class KCSoundBank;
class KCTrophyManager;
class gEventBus;
struct KS_TROPHY_VALUE;
}  // namespace KSM

class gPlayer_Solitaire;
class gcGame;
class gcPacks;
class KCPlayerList;
class KCTutorial;

using KSM::KCFontManager;
using KSM::KCLeaderboardTable;
using KSM::KCLocalization;
using KSM::KCParticlesRegistry;
using KSM::KCSoundBank;
using KSM::KCTrophyManager;
using KSM::KCWindowManager;

// All editions of "editions.plist" (edition name to its dictionary) and a
// copy of the selected one.
class KCEditions {
public:
    // Reads the edition settings from a property list in memory; missing
    // data reads as an empty list. False (the list left empty) when the codec
    // refuses the data.
    bool Load(const void* data, unsigned size);
    // Copies the named edition into the selection; false when no edition has
    // that name.
    bool Select(const std::string& name);

    KSM::gPlist* GetAll() { return &m_all; }
    KSM::gPlist* GetSelected() { return &m_selected; }

private:
    KSM::gPlist m_all;
    KSM::gPlist m_selected;
};

class gcApp {
public:
    static constexpr int kDesignWidth = 1024;
    static constexpr int kDesignHeight = 768;
    static constexpr const char* kSettingsFile = "game.plist";
    static constexpr const char* kEditionsFile = "data/share/main/other editions.plist";
    static constexpr const char* kEarsFile = "data/share/main/other ears.xml";
    static constexpr const char* kCardFacesFile = "data/share/main/other cards_faces.xml";

    static gcApp* Instance();

    // The game's window factory, handed to the main window manager at init.
    // The screens register it before main runs.
    static void SetWindowFactory(KCWindowManager::WindowFactory factory);
    static KCWindowManager::WindowFactory GetWindowFactory();

    // Makes the singletons, reads the settings, selects the edition, sets the
    // window mode and reads the letterbox art and the card-face table.
    bool Init(const char* settingsFile);
    // Frees the singletons in their fixed order.
    void Shutdown();

    gPlayer_Solitaire* GetPlayer() { return m_player; }
    void SetPlayer(gPlayer_Solitaire* player) { m_player = player; }
    int GetChainMode() { return m_chainMode; }
    KCLeaderboardTable* GetLeaderboards() { return m_leaderboards; }
    gcPacks* GetPacks() { return m_packs; }
    KCSoundBank* GetSoundBank() { return m_soundBank; }
    KSM::gEventBus* GetEventBus() { return m_eventBus; }
    KCTrophyManager* GetTrophies() { return m_trophies; }
    KCLocalization* GetStrings() { return m_strings; }
    KCPlayerList* GetPlayers() { return m_players; }
    KCWindowManager* GetWindows() { return m_windows; }
    KCFontManager* GetFonts() { return m_fonts; }
    KCTutorial* GetTutorial() { return m_tutorial; }
    gcGame* GetGame() { return m_game; }
    KCParticlesRegistry* GetEffects() { return m_effects; }
    // The selected edition's dictionary.
    KSM::gPlist* GetEdition() { return m_editions.GetSelected(); }
    KCEditions* GetEditions() { return &m_editions; }
    // The content of "game.plist".
    KSM::gPlist* GetSettings() { return &m_settings; }

    // The application-data folder, "/", the edition's company, "/", its
    // product and "/"; empty when there is no application-data folder.
    std::string GetUserDataPath();
    // Writes "game.plist" into the user's folder (made when missing) through
    // a temporary file renamed over the old one. False when nothing was
    // written.
    bool SaveSettings();
    // Takes "fullscreen" from the user's copy of the settings. False, and
    // nothing changes, when the copy is missing or unreadable.
    bool LoadUserSettings(const char* fileName);

    bool IsFullscreen();
    void SetFullscreen(bool fullscreen);
    // A desktop smaller than the design size forces fullscreen; then the
    // window mode, which letterbox bars to draw, and the reference size.
    void ApplyWindowMode();
    bool HasSideBars() const { return m_sideBars; }
    bool HasTopBottomBars() const { return m_topBottomBars; }
    // Draws the letterbox side art (fullscreen only on the desktop).
    void LayoutEars();
    void LoadEars();
    KSM::G_SPRITE* GetEarTile() { return m_earTile.get(); }
    KSM::G_SPRITE* GetEarLine() { return m_earLine.get(); }

    void LoadCardFaces();
    // The texture file of a card-face set; an unknown id gives empty text
    // (and is entered in the table with it).
    std::string GetCardFacesFile(int id);
    const std::map<int, std::string>& GetCardFaces() const { return m_cardFaces; }

    // The groups of the list and the language folder of "lang"; when that
    // folder is missing (a system language the data lacks), the settings
    // language's.
    bool MountLanguage(const char* listFile);
    void UnmountLanguage();
    // The data holds the language folder "data/" + language (a folder or an
    // archive of that name in the Resources).
    static bool ShipsLanguage(const std::string& language);
    const std::vector<std::string>& GetLanguageMounts() const { return m_languageMounts; }
    const std::string& GetLanguageFolder() const { return m_languageFolder; }
    const std::string& GetSettingsLanguage() const { return m_settingsLanguage; }

    bool HasInApp();
    int GetPlatform();
    bool IsMobilePlatform();

    // The sound callback of the window managers: a sound of the group
    // "sounds".
    static void PlayWindowSound(void* context, const std::string& soundName);
    // Opens the black screen with the callback as its "shown" callback, then
    // closes the named window; the close's result.
    int CloseWindowThroughBlack(const char* windowName, void* context, KSM::KCWindow::TransitionFunc function);
    // A stat value for a trophy: a trophy just reached shows its popup and
    // gives its money bonus.
    void OnTrophyEarned(const char* trophyId, const KSM::KS_TROPHY_VALUE& value);

private:
    gcApp() = default;
    void FreeSingletons();
    // Replaces the settings' "lang" with the system's language.
    void TakeSystemLanguage();

    gPlayer_Solitaire* m_player = nullptr;
    int m_chainMode = 0;
    KCLeaderboardTable* m_leaderboards = nullptr;
    gcPacks* m_packs = nullptr;
    KCSoundBank* m_soundBank = nullptr;
    KSM::gEventBus* m_eventBus = nullptr;
    KCTrophyManager* m_trophies = nullptr;
    KCLocalization* m_strings = nullptr;
    KCPlayerList* m_players = nullptr;
    KCWindowManager* m_windows = nullptr;
    KCFontManager* m_fonts = nullptr;
    KCTutorial* m_tutorial = nullptr;
    gcGame* m_game = nullptr;
    KCParticlesRegistry* m_effects = nullptr;
    std::unique_ptr<KSM::G_SPRITE> m_earTile;
    std::unique_ptr<KSM::G_SPRITE> m_earLine;
    bool m_sideBars = false;
    bool m_topBottomBars = false;
    int m_designWidth = 0;
    int m_designHeight = 0;
    KSM::gPlist m_settings;
    KCEditions m_editions;
    std::map<int, std::string> m_cardFaces;
    std::vector<std::string> m_languageMounts;
    std::string m_languageFolder;
    std::string m_settingsLanguage;
    bool m_noUserFolderReported = false;
};
