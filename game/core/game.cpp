/*
 * Loads the game's data, then passes frames and input on to the level, the windows and the
 * tutorial, and carries out player, level and trophy changes. The managers come from gcApp and may
 * be null, in which case most steps are skipped. Init creates the level in play, so frames and
 * input before its end reach no level. SelectPlayer sets the app's current player and then sends
 * option events; the option handlers read that player back to set volumes, card sheet, window mode
 * and cursor. The last two wait in m_queued when asked for off the main thread.
 */
#include "game.h"

#include <cstring>

#include "engine/base/fatal_exit.h"
#include "engine/base/text.h"
#include "engine/base/xml_check.h"
#include "engine/data/localization.h"
#include "engine/files/resource_repository.h"
#include "engine/fx/particles_registry.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/platform_window.h"
#include "engine/render/font_manager.h"
#include "engine/services/igp_manager.h"
#include "engine/services/leaderboard.h"
#include "engine/services/trophy.h"
#include "engine/sound/sound_bank.h"
#include "game/core/app.h"
#include "game/core/packs.h"
#include "game/core/settings_values.h"

namespace {

// The slot is a local static, so it is set up on first use. That lets a maker be registered from
// another file's static initialiser before main, whatever order those run in.
KIGameplay::Maker& GameplayMakerSlot() {
    static KIGameplay::Maker maker = nullptr;
    return maker;
}

// The windows of the title, whose resources are loaded before it shows.
const char* const kTitleWindows[] = {"window_background", "title", "title_top", "title_logo",
                                     "options", "title_exit", "player_list"};

// A required document: one that is missing or broken ends the program.
pugi::xml_document* TakeRequired(const std::string& name) {
    // Without a repository the document stays null and goes through the same check as a broken
    // file. Callers read what they need first and then call GiveBack with the same name.
    pugi::xml_document* document = KSM::gResourceRepository ? KSM::gResourceRepository->GetXml(name) : nullptr;
    KSM::checkXmlLoad(document, name);
    return document;
}

void GiveBack(const std::string& name) {
    if (KSM::gResourceRepository)
        KSM::gResourceRepository->Release(name);
}

// Init tests the "ad" and "leaderboard" texts and skips their steps when they are empty. The names
// for "inapp", "trophies", "player" and "tutorial" go straight to TakeRequired, so an edition that
// reaches those steps has to supply them.
std::string EditionText(const char* key) { return settings_values::Text(*gcApp::Instance()->GetEdition(), key); }

}  // namespace

void gcGame::SetGameplayMaker(KIGameplay::Maker maker) { GameplayMakerSlot() = maker; }

KIGameplay::Maker gcGame::GetGameplayMaker() { return GameplayMakerSlot(); }

// The window, font and text managers are read from the app once, here, and kept as plain pointers.
// The app must therefore have them before it builds the controller; one that is null now stays
// null, and Init then returns false for fonts or windows.
gcGame::gcGame() : m_atlas(std::make_unique<gcCardAtlas>()) {
    gcApp* app = gcApp::Instance();
    m_windows = app->GetWindows();
    m_fonts = app->GetFonts();
    m_strings = app->GetStrings();
    if (KSM::gEventBus* bus = app->GetEventBus())
        bus->Subscribe(this);
    KSM::KC_IGP_MANAGER::Instance().SetDelegate(this);
}

gcGame::~gcGame() {
    // The level's cards draw from the atlas.
    m_gameplay.reset();
    m_atlas.reset();
    // The delegate is cleared only while it is still this object, so one that was set later by
    // somebody else stays in place.
    if (KSM::KCAdManager::Instance().GetDelegate() == this)
        KSM::KCAdManager::Instance().SetDelegate(nullptr);
    if (KSM::KC_IGP_MANAGER::Instance().GetDelegate() == this)
        KSM::KC_IGP_MANAGER::Instance().SetDelegate(nullptr);
    KSM::KCStoreItem::FreeList(m_storeItems);
}

// ---- start-up ---------------------------------------------------------------

bool gcGame::Init() {
    // The order carries dependencies. Step 13 may copy the template read in step 12, and it
    // evaluates the trophies of step 10 against the packs of step 9. The music of step 19 needs
    // the bank filled in step 4. Moving a step up can make it work on empty data without any
    // error.
    gcApp* app = gcApp::Instance();

    // 1. Players.
    const std::string userFolder = app->GetUserDataPath();
    if (!userFolder.empty())
        LoadPlayers(userFolder);

    // 2. Fonts.
    {
        pugi::xml_document* fonts = TakeRequired(kFontsFile);
        // A null font manager counts as a refusal, just like a failed load. The result is kept in
        // a variable so that the document is given back before either way out.
        const bool read = m_fonts && m_fonts->Load(fonts->child("fonts"));
        GiveBack(kFontsFile);
        if (!read)
            return false;
    }

    // 3. Texts.
    {
        // The strings file is required even when there is no text manager to take it, because the
        // check comes before the null test.
        pugi::xml_document* strings = TakeRequired(kStringsFile);
        if (m_strings)
            m_strings->Load(*strings, 0, 0);
        GiveBack(kStringsFile);
    }

    // 4. Sounds, and the two groups the game plays.
    {
        pugi::xml_document* sound = TakeRequired(kSoundFile);
        if (KCSoundBank* bank = app->GetSoundBank()) {
            bank->load(sound->child("sound"));
            bank->loadGroup("music");
            bank->loadGroup("sounds");
        }
        GiveBack(kSoundFile);
    }

    // 5. Particle systems, when the game has any.
    if (KCParticlesRegistry* registry = app->GetEffects())
        registry->LoadFromRepository(kEffectsFile);

    // 6. Shop items.
    KSM::KCStoreItem::LoadListFromFile(m_storeItems, KSM::KCStoreItem::kShopItemsFile);

    // 7. Ad providers: the mobile kinds only.
    const std::string adFile = EditionText("ad");
    // Both conditions are needed: on other platforms the providers are not loaded even if the
    // edition names an ad file.
    if (app->IsMobilePlatform() && !adFile.empty()) {
        pugi::xml_document* ads = TakeRequired(adFile);
        KSM::KCAdManager& manager = KSM::KCAdManager::Instance();
        manager.SetDelegate(this);
        const bool read = manager.Load(ads->document_element());
        GiveBack(adFile);
        if (!read)
            return false;
        ShowNextInterstitial();
        manager.Refresh(KSM::KS_AD_TAPJOY);
        manager.Refresh(KSM::KS_AD_ADCOLONY);
    }

    // 8. Store products, when the edition has a store.
    if (app->HasInApp()) {
        const std::string storeFile = EditionText("inapp");
        pugi::xml_document* store = TakeRequired(storeFile);
        const pugi::xml_node root = store->document_element();
        if (app->GetPlatform() == 3)
            KSM::KC_IGP_MANAGER::Instance().Load(root, root.child("google_play").attribute("app_key").as_string(),
                                                 nullptr);
        else
            KSM::KC_IGP_MANAGER::Instance().Load(root, std::string(), KSM::gPlatformWindow);
        GiveBack(storeFile);
    }

    // 9. Packs.
    if (gcPacks* packs = app->GetPacks())
        packs->Load();

    // 10. Trophies.
    {
        const std::string trophiesFile = EditionText("trophies");
        pugi::xml_document* trophies = TakeRequired(trophiesFile);
        // A missing trophy manager makes Init fail here, whereas a missing leaderboard manager in
        // the next step only skips the load.
        const bool read = app->GetTrophies() && app->GetTrophies()->Load(trophies->document_element());
        GiveBack(trophiesFile);
        if (!read)
            return false;
    }

    // 11. Leaderboards, when the edition names them.
    const std::string leaderboardFile = EditionText("leaderboard");
    if (!leaderboardFile.empty() && app->GetLeaderboards())
        app->GetLeaderboards()->Load(leaderboardFile);

    // 12. The template of new players.
    {
        const std::string playerFile = EditionText("player");
        pugi::xml_document* player = TakeRequired(playerFile);
        m_template.LoadXml(player->document_element());
        GiveBack(playerFile);
    }

    // 13. The current player.
    KCPlayerList* players = app->GetPlayers();
    // With an empty list, the edition's "default_player" flag decides whether a first player is
    // made. Without it SelectPlayer still runs, with null, so that the option events go out and
    // the handlers that fall back to the template, such as the volumes, take its values.
    if (!players || players->Count() == 0) {
        gPlayer_Solitaire* first = nullptr;
        if (settings_values::Flag(*app->GetEdition(), "default_player"))
            first = CreatePlayer(L"player");
        SelectPlayer(first);
    } else {
        SelectPlayer(static_cast<gPlayer_Solitaire*>(players->GetCurrent()));
    }

    // 14. The tutorial.
    {
        const std::string tutorialFile = EditionText("tutorial");
        pugi::xml_document* tutorial = TakeRequired(tutorialFile);
        if (KCTutorial* steps = app->GetTutorial()) {
            steps->Load(tutorial->document_element(), m_strings);
            steps->SetDelegate(&m_tutorialObject);
        }
        GiveBack(tutorialFile);
    }

    // 15. Ad callbacks, on every platform.
    KSM::KCAdManager::Instance().SetDelegate(this);

    // 16. The game cursor.
    if (!m_cursor.Load(kCursorFile))
        return false;

    // 17. The windows of the edition's scenes list.
    if (!m_windows || !m_windows->LoadScenes(EditionText("scenes")))
        return false;

    // 18. The level in play.
    if (KIGameplay::Maker maker = GetGameplayMaker())
        m_gameplay.reset(maker());

    // 19. Music.
    PlayMusic();
    return true;
}

bool gcGame::PreloadTitle() {
    if (KCParticlesRegistry* effects = gcApp::Instance()->GetEffects())
        effects->LoadAll();
    m_cursor.LoadResources();
    if (m_windows) {
        // Unloading has to come before the loop; after it, it would drop the resources that
        // Prepare has just loaded for the title.
        m_windows->UnloadAll();
        for (const char* name : kTitleWindows)
            m_windows->Prepare(name);
    }
    return true;
}

void gcGame::PreloadGameplay() {
    // UnloadGameplay is the counterpart for the level and the tutorial. The "packs" window is not
    // part of it and goes with the next UnloadAll of the windows.
    if (m_gameplay)
        m_gameplay->LoadResources();
    if (KCTutorial* tutorial = gcApp::Instance()->GetTutorial())
        tutorial->LoadResources();
    if (m_windows)
        m_windows->Prepare("packs");
}

void gcGame::ShowTitle(bool ad) {
    if (m_windows) {
        m_windows->Open("window_background");
        m_windows->Open("title");
    }
    if (ad)
        ShowNextAd();
}

bool gcGame::OpenLevelFile(const std::string& text) {
    if (!m_gameplay)
        return false;
    // The level is named in the form StartLevel also uses, folder, blank, file: "forest/03.xml"
    // becomes "forest 03.xml". The windows are closed only after the level has opened, so a
    // refused name leaves the screen as it was.
    std::string name = text;
    KSM::ReplaceAll(name, "/", " ");
    if (!m_gameplay->OpenLevel(name))
        return false;
    if (m_windows) {
        m_windows->CloseAll();
        m_windows->UnloadAll();
    }
    m_gameplay->SetBackground(std::string());
    return true;
}

// ---- every frame --------------------------------------------------------------

int gcGame::Update() {
    // The bus is flushed after the level and the windows have updated, so events they queue during
    // this call need not wait for the next one.
    gcApp* app = gcApp::Instance();
    if (m_gameplay)
        m_gameplay->Update();
    if (m_windows)
        m_windows->Update();
    if (KSM::gEventBus* bus = app->GetEventBus())
        bus->Flush();
    if (KCParticlesRegistry* effects = app->GetEffects())
        effects->UpdateAll();
    KSM::KC_IGP_MANAGER::Instance().Update();
    return 1;
}

void gcGame::Render() {
    // What is drawn later lies on top: the level at the bottom, then windows, tutorial and
    // particles, and the cursor above all of them. The input methods ask in the opposite
    // direction, tutorial first and level last, so a click goes to what the player sees in front.
    // Keep the two orders in step.
    gcApp* app = gcApp::Instance();
    if (m_gameplay)
        m_gameplay->Render();
    if (m_windows)
        m_windows->DrawAll();
    if (KCTutorial* tutorial = app->GetTutorial())
        tutorial->Draw();
    if (KCParticlesRegistry* effects = app->GetEffects())
        effects->DrawAll();
    m_cursor.Draw();
}

int gcGame::OnPress(int code) {
    // The first one to take the press ends the search, so a tutorial step can keep it from the
    // windows, and a window from the level. The result is 1 in every case and does not tell
    // whether anyone took it.
    KCTutorial* tutorial = gcApp::Instance()->GetTutorial();
    if (tutorial && tutorial->OnPress())
        return 1;
    if (m_windows && m_windows->OnPress(code))
        return 1;
    if (m_gameplay)
        m_gameplay->OnPointerDown(code);
    return 1;
}

int gcGame::OnRelease(int code) {
    // Nobody notes who took the press. Each release is offered afresh in the same order, so the
    // level can get a release whose press went to a window, and has to cope with that.
    KCTutorial* tutorial = gcApp::Instance()->GetTutorial();
    if (tutorial && tutorial->OnRelease())
        return 1;
    if (m_windows && m_windows->OnRelease(code))
        return 1;
    if (m_gameplay)
        m_gameplay->OnPointerUp(code);
    return 1;
}

int gcGame::OnMouseMove() {
    KCTutorial* tutorial = gcApp::Instance()->GetTutorial();
    if (tutorial && tutorial->OnMouseMove())
        return 1;
    if (m_windows && m_windows->OnMouseMove())
        return 1;
    if (m_gameplay)
        m_gameplay->OnPointerMove();
    return 1;
}

// ---- shutdown -------------------------------------------------------------------

void gcGame::UnloadGameplay() {
    if (m_gameplay)
        m_gameplay->UnloadResources();
    if (KCTutorial* tutorial = gcApp::Instance()->GetTutorial())
        tutorial->UnloadResources();
}

void gcGame::Shutdown() {
    // The level in play is not touched here: its resources go in UnloadGameplay and the object
    // itself in the destructor.
    gcApp* app = gcApp::Instance();
    if (!app->IsMobilePlatform())
        m_cursor.UnloadResources();
    if (gPlayer_Solitaire* player = app->GetPlayer())
        player->ReleaseFacesTexture();
    if (KCParticlesRegistry* effects = app->GetEffects())
        effects->UnloadAll();
    // Nothing is drawn any more: the hides end now and the textures go.
    if (m_windows) {
        m_windows->CloseAll(true);
        m_windows->UnloadAll(true);
    }
    if (m_fonts)
        m_fonts->ReleaseTextures();
    SaveAll();
}

// ---- commands, sounds, players ------------------------------------------------

int gcGame::OnCommand(const char* command) {
    // A null command is dropped before the observer, which therefore never sees one. Commands that
    // match no prefix below are still observed.
    if (!command)
        return 1;
    if (m_commandObserver)
        m_commandObserver(m_commandObserverContext, command);
    const size_t length = std::strlen(command);
    // The prefix is only tested, not cut off: "level_undo" arrives at the gameplay as the whole
    // string. The second test needs just "buy", so "buy_force" and "buy_thanks" take that branch
    // as well.
    if (length >= 6 && std::strncmp(command, "level_", 6) == 0) {
        if (KIGameplayCommands* gameplay = GetGameplay())
            gameplay->OnCommand(command);
    } else if (length >= 3 && std::strncmp(command, "buy", 3) == 0) {
        Buy(command);
    }
    return 1;
}

void gcGame::PlaySound(const char* name) {
    // A null name becomes an empty string, so the bank is never handed a null pointer.
    if (KCSoundBank* bank = gcApp::Instance()->GetSoundBank())
        bank->play("sounds", name ? name : "");
}

void gcGame::PlayMusic() {
    if (KCSoundBank* bank = gcApp::Instance()->GetSoundBank())
        bank->playPlaylist("music", 2.5f);
}

bool gcGame::LoadPlayers(const std::string& folder) {
    KCPlayerList* players = gcApp::Instance()->GetPlayers();
    return players && players->Load(folder);
}

gPlayer_Solitaire* gcGame::CreatePlayer(const std::wstring& name) {
    KCPlayerList* players = gcApp::Instance()->GetPlayers();
    if (name.empty() || !players)
        return nullptr;
    // The new player starts as a copy of the template, so the template must be loaded before this
    // call. The copy belongs to this method until Add accepts it; a refused one is deleted here,
    // an accepted one must not be.
    auto* player = new gPlayer_Solitaire(m_template);
    player->SetName(name);
    if (!players->Add(player)) {
        delete player;
        return nullptr;
    }
    return player;
}

void gcGame::SelectPlayer(gPlayer_Solitaire* player) {
    gcApp* app = gcApp::Instance();
    // The old player has to be fetched before SetPlayer replaces it, or its face texture could no
    // longer be released. Choosing the same player again skips the release.
    gPlayer_Solitaire* current = app->GetPlayer();
    if (current && current != player)
        current->ReleaseFacesTexture();
    app->SetPlayer(player);
    if (KCPlayerList* players = app->GetPlayers())
        players->SelectPlayer(player);
    // The faces are loaded before the events below, because OnFacesChanged passes the player's
    // texture on to the card atlas. The observer makes later counter changes arrive as
    // VariableChanged events.
    if (player) {
        player->LoadFacesTexture();
        player->SetObserver(this, &gcGame::ChangeCallback);
    }
    // No player, no tutorial: it counts as passed until one is chosen.
    if (KCTutorial* tutorial = app->GetTutorial())
        tutorial->SetPlayer(player);
    // These events carry no values. The handlers ask the app for its current player, so sending
    // them before SetPlayer would apply the options of the previous one.
    KSM::gEventBus* bus = app->GetEventBus();
    SendGameEvent<GameEvent::OptionSoundsChanged>(bus);
    SendGameEvent<GameEvent::OptionMusicChanged>(bus);
    SendGameEvent<GameEvent::OptionCardBackChanged>(bus);
    SendGameEvent<GameEvent::OptionCardFacesChanged>(bus);
    SendGameEvent<GameEvent::OptionFullscreenChanged>(bus);
    SendGameEvent<GameEvent::OptionCursorChanged>(bus);
    EvaluateTrophies();
    if (m_windows)
        m_windows->Refresh("title_top");
    SaveAll();
}

void gcGame::SaveAll() {
    gcApp* app = gcApp::Instance();
    // Only the player list depends on the folder; the settings are saved even when the path is
    // empty or there is no list.
    const std::string folder = app->GetUserDataPath();
    if (KCPlayerList* players = app->GetPlayers(); players && !folder.empty())
        players->Save(folder);
    app->SaveSettings();
}

// ---- levels and progress -------------------------------------------------------

bool gcGame::StartLevel(int levelIndex, const std::string& packName) {
    if (!m_gameplay)
        return false;
    gcApp* app = gcApp::Instance();
    gcPacks* packs = app->GetPacks();
    if (!packs)
        return false;
    // The level and the pack are set before they are looked up, because GetCurrentPack and
    // GetCurrentLevelEntry work on the current choice. When one of the later checks returns false,
    // the new choice remains.
    packs->SetCurrentLevel(levelIndex);
    if (!packName.empty())
        packs->SetCurrentPackName(packName);
    const gcPack* pack = packs->GetCurrentPack();
    const gcPackLevel* entry = packs->GetCurrentLevelEntry();
    if (!pack || !entry)
        return false;
    // Everything that changes the screen comes after this test, so a level that does not open
    // leaves the windows standing.
    if (!m_gameplay->OpenLevel(pack->GetFolder() + " " + entry->GetFile()))
        return false;
    if (m_windows) {
        m_windows->CloseAll();
        m_windows->UnloadAll();
    }
    // The HUD shows the boosters and the money from the first frame.
    if (gPlayer_Solitaire* player = app->GetPlayer()) {
        // The values are announced through the same event that later changes use, so a listener
        // needs no separate path for its starting values.
        for (const char* key : {"player_joker_amount", "player_shuffle_amount", "player_undo_amount", "player_money"})
            SendGameEvent<GameEvent::VariableChanged>(app->GetEventBus(), key,
                                                      static_cast<const KSM::gPlist*>(player->GetProperties()));
    }
    m_gameplay->SetBackground(pack->GetBackground());
    return true;
}

void gcGame::AdvanceProgress() {
    gcApp* app = gcApp::Instance();
    gPlayer_Solitaire* player = app->GetPlayer();
    gcPacks* packs = app->GetPacks();
    const gcPack* pack = packs ? packs->GetCurrentPack() : nullptr;
    if (!player || !pack)
        return;
    const std::string& name = pack->GetName();
    const int level = packs->GetCurrentLevel();
    // Levels count from 0. In a pack of 10, level 9 is the last and has no successor to open;
    // after level 4, level 5 is opened unless the player's record already holds it.
    if (level != pack->GetLevelCount() - 1) {
        const gPackProgress* record = player->FindPackProgress(name, gPlayer_Solitaire::kCurrent);
        if (record && !record->GetLevel(level + 1))
            player->OpenNextLevel(name, gPlayer_Solitaire::kCurrent);
    }
    player->SetLastLevel(name, level);
    // The next pack depends on the score and not on the last level: with a target of 500, a total
    // of 500 opens it even in the middle of the pack, while 499 does not. A pack that already has
    // progress is not opened again. Past the last pack, the null test on the result ends the
    // matter.
    const gcPack* next = packs->GetPack(pack->GetIndex() + 1);
    const gPackProgress* record = player->FindPackProgress(name, gPlayer_Solitaire::kCurrent);
    if (next && record && record->GetTotalScore() >= pack->GetTargetScore() &&
        !player->FindPackProgress(next->GetName(), gPlayer_Solitaire::kCurrent))
        player->OpenPack(next->GetName(), gPlayer_Solitaire::kCurrent);
}

// ---- trophies ------------------------------------------------------------------

void gcGame::EvaluateTrophies() {
    gcApp* app = gcApp::Instance();
    gPlayer_Solitaire* player = app->GetPlayer();
    KCTrophyManager* trophies = app->GetTrophies();
    if (!player || !trophies)
        return;
    // Progress is rebuilt from nothing each time, so what was reported for a previously selected
    // player does not linger after a change.
    trophies->ResetAll();
    // One figure is reported to every id of a group. A trophy in several stages, such as the three
    // for reshuffles, thus gets the same count each time, and this code holds no thresholds.
    auto reportInt = [&](int value, std::initializer_list<const char*> ids) {
        KSM::KS_TROPHY_VALUE stat;
        stat.intValue = value;
        for (const char* id : ids)
            trophies->SetProgress(id, stat);
    };
    auto reportBool = [&](bool value, const char* id) {
        KSM::KS_TROPHY_VALUE stat;
        stat.boolValue = value;
        trophies->SetProgress(id, stat);
    };
    reportInt(player->GetCounter("player_shuffle_counter"),
              {"trophy_reshuffle_01", "trophy_reshuffle_02", "trophy_reshuffle_03"});
    reportInt(player->GetCounter("player_joker_counter"), {"trophy_joker_01", "trophy_joker_02", "trophy_joker_03"});
    reportInt(player->GetCounter("player_slots_amount"), {"trophy_slots"});
    reportInt(player->GetCounter("player_undo_bought"), {"trophy_mulligan"});
    reportInt(player->GetCounter("player_strike_counter_max"),
              {"trophy_scores_max_01", "trophy_scores_max_02", "trophy_scores_max_03"});
    reportInt(player->GetCounter("player_money"), {"trophy_scores_01", "trophy_scores_02", "trophy_scores_03"});
    // Without packs both trophies for completed levels are reported as false instead of being left
    // out.
    const gcPacks* packs = app->GetPacks();
    reportBool(packs && packs->AllComplete(gPlayer_Solitaire::kNormal), "trophy_levels_all_normalmode");
    reportBool(packs && packs->AllComplete(gPlayer_Solitaire::kHard), "trophy_levels_all_hardmode");
    reportInt(player->CountPacksAbove(300, gPlayer_Solitaire::kNormal),
              {"trophy_packs_normalmode_01", "trophy_packs_normalmode_02", "trophy_packs_normalmode_03"});
    reportInt(player->CountPacksAbove(300, gPlayer_Solitaire::kHard),
              {"trophy_packs_hardmode_01", "trophy_packs_hardmode_02", "trophy_packs_hardmode_03"});
    reportInt(player->CountPerfectPacks(gPlayer_Solitaire::kNormal),
              {"trophy_packs_max_normalmode_01", "trophy_packs_max_normalmode_02", "trophy_packs_max_normalmode_03"});
    reportInt(player->CountPerfectPacks(gPlayer_Solitaire::kHard),
              {"trophy_packs_max_hardmode_01", "trophy_packs_max_hardmode_02", "trophy_packs_max_hardmode_03"});
}

void gcGame::ShowTrophyGet(KSM::G_TROPHY* trophy) {
    if (!trophy)
        return;
    // The score service is updated before the window test, so it hears of the trophy even when no
    // popup can be shown.
    UpdateScoreCounters();
    if (!m_windows)
        return;
    // The cast gives null both when the window is not found and when it does not implement
    // KITrophyPopup; the popup is then skipped. The trophy is pushed before the window is queued,
    // so that the popup has something to show when it opens.
    if (auto* popup = dynamic_cast<KITrophyPopup*>(m_windows->Find("trophy_get"))) {
        popup->PushTrophy(trophy);
        m_windows->Queue("trophy_get");
    }
}

// ---- counters and options -------------------------------------------------------

void gcGame::ChangeCallback(void* context, const char* key, const KSM::gPlist* list) {
    // The context must be a gcGame pointer turned into void*, as SelectPlayer passes it. The class
    // has several bases, so a pointer to one of them could hold a different address and this cast
    // would not correct it.
    static_cast<gcGame*>(context)->OnPlayerPropertyChanged(key, list);
}

void gcGame::OnPlayerPropertyChanged(const char* key, const KSM::gPlist* list) {
    SendGameEvent<GameEvent::VariableChanged>(gcApp::Instance()->GetEventBus(), key, list);
}

void gcGame::OnSoundsChanged() {
    // Without a current player the template supplies the volume, so the group gets a defined level
    // before anyone is chosen. OnMusicChanged does the same for its group.
    const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (KCSoundBank* bank = gcApp::Instance()->GetSoundBank())
        bank->setGroupVolume("sounds", (player ? player : &m_template)->GetSoundVolume());
}

void gcGame::OnMusicChanged() {
    const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (KCSoundBank* bank = gcApp::Instance()->GetSoundBank())
        bank->setGroupVolume("music", (player ? player : &m_template)->GetMusicVolume());
}

void gcGame::OnFacesChanged() {
    if (const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer())
        m_atlas->SetTexture(player->GetFacesTexture());
}

// There is no fallback to the template here: without a player the atlas keeps the back id it has.
void gcGame::OnBackChanged() {
    if (const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer())
        m_atlas->SetBackId(player->GetCounter("player_back_id"));
}

void gcGame::OnFullscreenChanged() { OnMainThread(&gcGame::ApplyWindowMode); }

void gcGame::OnCursorChanged() { OnMainThread(&gcGame::ApplyCursor); }

void gcGame::OnMainThread(Change change) {
    if (KSM::IsMainThread()) {
        (this->*change)();
        return;
    }
    // The loader thread announces the options when it selects the player:
    // the window mode (and the settings' "fullscreen", which the letterbox
    // reads every frame) and the cursor change on the main thread.
    std::lock_guard<std::mutex> hold(m_queueLock);
    // The same change may be queued more than once. Each one reads the current player when it
    // runs, not when it was queued, so repeats end in the same state.
    m_queued.push_back(change);
}

void gcGame::ApplyQueuedOptions() {
    if (!KSM::IsMainThread())
        return;
    // The list is swapped out under the lock and run without it, so a slow window change does not
    // hold up a thread that wants to queue another. Whatever is added meanwhile waits for the next
    // call.
    std::vector<Change> changes;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        changes.swap(m_queued);
    }
    for (Change change : changes)
        (this->*change)();
}

void gcGame::ApplyWindowMode() { gcApp::Instance()->ApplyWindowMode(); }

void gcGame::ApplyCursor() {
    gcApp* app = gcApp::Instance();
    if (app->IsMobilePlatform()) {
        m_cursor.SetShown(false);
        return;
    }
    // The system cursor and the game cursor are set to opposite states, so that just one is
    // visible. A player who turned the game cursor off gets ShowCursor(true) and SetShown(false);
    // without a player the game cursor is used.
    const gPlayer_Solitaire* player = app->GetPlayer();
    const bool gameCursor = !player || player->HasGameCursor();
    if (KSM::gPlatformWindow)
        KSM::gPlatformWindow->ShowCursor(!gameCursor);
    m_cursor.SetShown(gameCursor);
}
