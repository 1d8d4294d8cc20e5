/*
 * Passes each counter change to the player that is current at the moment of the call, so no
 * pointer is held across a change of player.
 */
#include "game/play/player_counters.h"

#include "game/core/app.h"
#include "game/core/player.h"

void AddPlayerCounter(const char* key, int n) {
    if (gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer())
        player->AddCounter(key, n);
}

void SubPlayerCounter(const char* key, int n) {
    if (gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer())
        player->SubCounter(key, n);
}

void SetPlayerCounter(const char* key, int value) {
    if (gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer())
        player->SetCounter(key, value);
}
