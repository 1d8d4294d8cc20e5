#include "app.h"

#include <utility>

#include "engine/app/application.h"
#include "engine/base/types.h"
#include "engine/base/xml_check.h"
#include "engine/files/resource_repository.h"
#include "engine/fx/particles_registry.h"
#include "engine/data/localization.h"
#include "engine/platform/message_box.h"
#include "engine/platform/platform_window.h"
#include "engine/render/font_manager.h"
#include "engine/render/sprite.h"
#include "engine/services/event_bus.h"
#include "engine/services/leaderboard.h"
#include "engine/services/score_service.h"
#include "engine/services/trophy.h"
#include "engine/sound/sound_bank.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/settings_values.h"
#include "game/core/tutorial.h"

namespace {

KCWindowManager::WindowFactory& WindowFactorySlot() {
    static KCWindowManager::WindowFactory factory = nullptr;
    return factory;
}

}  // namespace

gcApp* gcApp::Instance() {
    static gcApp app;
    return &app;
}

void gcApp::SetWindowFactory(KCWindowManager::WindowFactory factory) { WindowFactorySlot() = factory; }

KCWindowManager::WindowFactory gcApp::GetWindowFactory() { return WindowFactorySlot(); }

bool gcApp::Init(const char* settingsFile) {
    // A second init (tests make several) starts from nothing, as the first.
    FreeSingletons();
    m_player = nullptr;
    m_chainMode = 0;
    m_sideBars = m_topBottomBars = false;
    m_cardFaces.clear();
    m_noUserFolderReported = false;

    // The singletons, in this order: the tutorial bridge inside gcGame must
    // find the bus and the window manager, and be the bus's first listener.
    // The leaderboard table lives to the end of the program.
    if (!m_leaderboards)
        m_leaderboards = new KCLeaderboardTable;
    m_packs = new gcPacks;
    m_soundBank = new KCSoundBank;
    m_eventBus = new KSM::gEventBus;
    m_trophies = new KCTrophyManager;
    m_strings = new KCLocalization;
    m_players = new KCPlayerList;
    m_windows = new KCWindowManager(GetWindowFactory(), m_strings);
    m_fonts = new KCFontManager;
    m_tutorial = new KCTutorial;
    m_game = new gcGame;
    m_effects = new KCParticlesRegistry;

    m_windows->SetSoundCallback(nullptr, &gcApp::PlayWindowSound);
    KSM::KCApplication::instance()->letterbox = true;

    // The settings file. One that is missing, or that the codec refuses,
    // stops the start-up without a message.
    if (!KSM::gResourceRepository)
        return false;
    uint32_t size = 0;
    unsigned char* data = KSM::gResourceRepository->GetData(settingsFile, &size);
    if (!data)
        return false;
    const bool settingsRead = settings_values::LoadList(m_settings, data, size);
    KSM::gResourceRepository->Release(settingsFile);
    if (!settingsRead)
        return false;
    m_settingsLanguage = settings_values::Text(m_settings, "lang");
    TakeSystemLanguage();

    // The editions, then the one the settings name.
    uint32_t editionsSize = 0;
    unsigned char* editions = KSM::gResourceRepository->GetData(kEditionsFile, &editionsSize);
    m_editions.Load(editions, editions ? editionsSize : 0);
    if (editions)
        KSM::gResourceRepository->Release(kEditionsFile);
    const std::string edition = settings_values::Text(m_settings, "edition");
    if (!m_editions.Select(edition)) {
        const std::string text = "EDITION with name \"" + edition + "\" not found";
        if (KSM::gPlatformWindow)
            KSM::gPlatformWindow->MessageBox("Error", text);
        else
            KSM::ShowMessageBox("Error", text);
        return false;
    }
    m_chainMode = settings_values::Flag(*GetEdition(), "chain") ? 1 : 0;

    m_designWidth = kDesignWidth;
    m_designHeight = kDesignHeight;

    LoadEars();
    LoadUserSettings(settingsFile);
    ApplyWindowMode();
    LoadCardFaces();

    KSM::KCScoreService::Instance().SignIn();
    return true;
}

void gcApp::TakeSystemLanguage() {
    const std::string system = KSM::GetDeviceLocale();
    // On the desktop a player whose locale names a language we do not ship
    // keeps the one the settings name; "lang" is saved with the settings,
    // but only "fullscreen" is read back, so the next start asks again.
    if (GetPlatform() == 0 && (system == KSM::kNoDeviceLocale || !ShipsLanguage(system)))
        return;
    m_settings.setString("lang", system.c_str());
}

void gcApp::Shutdown() {
    if (m_earTile) {
        m_earTile->Release();
        m_earTile.reset();
    }
    if (m_earLine) {
        m_earLine->Release();
        m_earLine.reset();
    }
    if (m_soundBank) {
        m_soundBank->unloadGroup("music");
        m_soundBank->unloadGroup("sounds");
    }
    FreeSingletons();
}

void gcApp::FreeSingletons() {
    m_earTile.reset();
    m_earLine.reset();
    delete std::exchange(m_soundBank, nullptr);
    delete std::exchange(m_trophies, nullptr);
    delete std::exchange(m_strings, nullptr);
    // The players go with their list; nobody is current any more.
    m_player = nullptr;
    delete std::exchange(m_players, nullptr);
    delete std::exchange(m_windows, nullptr);
    delete std::exchange(m_packs, nullptr);
    delete std::exchange(m_fonts, nullptr);
    delete std::exchange(m_game, nullptr);
    delete std::exchange(m_eventBus, nullptr);
    delete std::exchange(m_tutorial, nullptr);
    delete std::exchange(m_effects, nullptr);
}

bool gcApp::HasInApp() { return !settings_values::Text(*GetEdition(), "inapp").empty(); }

int gcApp::GetPlatform() { return KSM::GetPlatform(); }

bool gcApp::IsMobilePlatform() {
    const int platform = GetPlatform();
    return platform != 0 && platform != 1;
}

void gcApp::PlayWindowSound(void* /*context*/, const std::string& soundName) {
    if (KCSoundBank* bank = Instance()->GetSoundBank())
        bank->play("sounds", soundName);
}

int gcApp::CloseWindowThroughBlack(const char* windowName, void* context, KSM::KCWindow::TransitionFunc function) {
    if (!m_windows)
        return 0;
    if (KSM::KCWindow* black = m_windows->Open("window_black_screen"))
        black->SetCallback(KSM::KW_SHOWN, context, function);
    return m_windows->Close(windowName) ? 1 : 0;
}

void gcApp::OnTrophyEarned(const char* trophyId, const KSM::KS_TROPHY_VALUE& value) {
    if (!m_trophies || !m_trophies->SetProgress(trophyId, value))
        return;
    KSM::G_TROPHY* trophy = m_trophies->Find(trophyId);
    if (m_game)
        m_game->ShowTrophyGet(trophy);
    if (m_player) {
        m_player->AddCounter("player_money", trophy ? trophy->GetBonus() : 0);
        if (m_game)
            m_game->SaveAll();
    }
}
