// Changes to the current player's counters as the level makes them: without
// a current player (a level run with no player) they are dropped. Reads go
// through play_env::PlayerCounter, which reads 0 then.
#pragma once

void AddPlayerCounter(const char* key, int n);
// Never below 0.
void SubPlayerCounter(const char* key, int n);
void SetPlayerCounter(const char* key, int value);
