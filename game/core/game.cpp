#include "game.h"

#include <cstring>

#include "engine/platform/platform_window.h"
#include "engine/services/leaderboard.h"
#include "engine/services/score_service.h"
#include "engine/services/trophy.h"
#include "engine/sound/sound_bank.h"
#include "game/core/app.h"
#include "game/core/packs.h"

gcGame::gcGame() {
    if (KSM::gEventBus* bus = gcApp::Instance()->GetEventBus())
        bus->Subscribe(this);
}

gcGame::~gcGame() = default;

int gcGame::OnCommand(const char* command) {
    if (!command)
        return 1;
    if (std::strlen(command) >= 6 && std::strncmp(command, "level_", 6) == 0) {
        if (m_gameplay)
            m_gameplay->OnCommand(command);
    }
    // The shop's "buy" commands are not served yet; they are ignored like
    // any other text.
    return 1;
}

void gcGame::PlaySound(const char* name) {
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
    gPlayer_Solitaire* current = app->GetPlayer();
    if (current && current != player)
        current->ReleaseFacesTexture();
    app->SetPlayer(player);
    if (KCPlayerList* players = app->GetPlayers())
        players->SelectPlayer(player);
    if (player) {
        player->LoadFacesTexture();
        player->SetObserver(this, &gcGame::ChangeCallback);
    }
    // No player, no tutorial: it counts as passed until one is chosen.
    if (KCTutorial* tutorial = app->GetTutorial())
        tutorial->SetPlayer(player);
    KSM::gEventBus* bus = app->GetEventBus();
    SendGameEvent<GameEvent::OptionSoundsChanged>(bus);
    SendGameEvent<GameEvent::OptionMusicChanged>(bus);
    SendGameEvent<GameEvent::OptionCardBackChanged>(bus);
    SendGameEvent<GameEvent::OptionCardFacesChanged>(bus);
    SendGameEvent<GameEvent::OptionFullscreenChanged>(bus);
    SendGameEvent<GameEvent::OptionCursorChanged>(bus);
    EvaluateTrophies();
    if (KCWindowManager* windows = app->GetWindows())
        windows->Refresh("title_top");
    SaveAll();
}

void gcGame::SaveAll() {
    gcApp* app = gcApp::Instance();
    const std::string folder = app->GetUserDataPath();
    if (KCPlayerList* players = app->GetPlayers(); players && !folder.empty())
        players->Save(folder);
    app->SaveSettings();
}

void gcGame::EvaluateTrophies() {
    gcApp* app = gcApp::Instance();
    gPlayer_Solitaire* player = app->GetPlayer();
    KCTrophyManager* trophies = app->GetTrophies();
    if (!player || !trophies)
        return;
    trophies->ResetAll();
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
    UpdateScoreCounters();
    KCWindowManager* windows = gcApp::Instance()->GetWindows();
    if (!windows)
        return;
    if (auto* popup = dynamic_cast<KITrophyPopup*>(windows->Find("trophy_get"))) {
        popup->PushTrophy(trophy);
        windows->Queue("trophy_get");
    }
}

void gcGame::UpdateScoreCounters() {
    gcApp* app = gcApp::Instance();
    const gPlayer_Solitaire* player = app->GetPlayer();
    const KCLeaderboardTable* boards = app->GetLeaderboards();
    if (!player || !boards)
        return;
    KSM::KCScoreService& service = KSM::KCScoreService::Instance();
    service.ReportScore(boards->GetId("money"), player->GetCounter("player_money_counter"));
    service.ReportScore(boards->GetId("score"),
                        static_cast<long long>(player->TotalScoreNormal()) + player->TotalScoreHard());
}

void gcGame::ChangeCallback(void* context, const char* key, const KSM::gPlist* list) {
    static_cast<gcGame*>(context)->OnPlayerPropertyChanged(key, list);
}

void gcGame::OnPlayerPropertyChanged(const char* key, const KSM::gPlist* list) {
    SendGameEvent<GameEvent::VariableChanged>(gcApp::Instance()->GetEventBus(), key, list);
}

void gcGame::OnSoundsChanged() {
    const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (KCSoundBank* bank = gcApp::Instance()->GetSoundBank())
        bank->setGroupVolume("sounds", (player ? player : &m_template)->GetSoundVolume());
}

void gcGame::OnMusicChanged() {
    const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (KCSoundBank* bank = gcApp::Instance()->GetSoundBank())
        bank->setGroupVolume("music", (player ? player : &m_template)->GetMusicVolume());
}

void gcGame::OnFullscreenChanged() { gcApp::Instance()->ApplyWindowMode(); }

void gcGame::OnCursorChanged() {
    gcApp* app = gcApp::Instance();
    if (app->IsMobilePlatform()) {
        m_cursor.SetShown(false);
        return;
    }
    const gPlayer_Solitaire* player = app->GetPlayer();
    const bool gameCursor = !player || player->HasGameCursor();
    if (KSM::gPlatformWindow)
        KSM::gPlatformWindow->ShowCursor(!gameCursor);
    m_cursor.SetShown(gameCursor);
}
