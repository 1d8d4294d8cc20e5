// The level's scoring settings from the gameplay settings file's element
// "gameprocess": the multiplier, the score table and the bonuses (the board
// and the cards read its "transform" and "shake_card" themselves).
#pragma once

#include "engine/data/plist.h"
#include "game/play/random_table.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace KSM {
class KCLocalization;
}

struct gcMultiplierSettings {
    uint32_t actionsPerLevel = 0;  // "action_to_multipler"; a negative count reads 0
    float timeDecrease = 0.0f;     // seconds a move adds at level 1
    float timeReduction = 0.0f;    // how much less each higher level adds
};

struct gcGameprocessSettings {
    gcMultiplierSettings multiplier;
    // "no_special", "special_one", "special_two".
    KSM::gPlist score;
    KCRandomTable bonusTable;
    std::map<std::string, int32_t> bonusValues;
    std::map<std::string, std::wstring> bonusTexts;

    // Missing sections or attributes read 0 (score, multiplier) or empty
    // (bonuses). Bonus texts
    // are localised through the table when there is one, else the key.
    void Load(const pugi::xml_node& gameprocess, const KSM::KCLocalization* strings);

    // The score-table key for a move whose cards hold that many specials.
    static const char* ScoreKey(int specials);
};
