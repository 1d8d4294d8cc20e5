/*
 * Reads the multiplier, score and bonus settings out of one XML element into plain tables that the
 * scoring looks up later. Load fills the score list under three fixed keys, and ScoreKey picks
 * among the same three, so a key renamed in one must be renamed in the other.
 */
#include "game/play/gameplay_settings.h"

#include "engine/base/text.h"
#include "engine/data/localization.h"

namespace {

int32_t IntAttribute(const pugi::xml_node& node, const char* name) {
    return KSM::StringToInt(node.attribute(name).value());
}

float FloatAttribute(const pugi::xml_node& node, const char* name) {
    return KSM::StringToFloat(node.attribute(name).value());
}

}  // namespace

void gcGameprocessSettings::Load(const pugi::xml_node& gameprocess, const KSM::KCLocalization* strings) {
    const pugi::xml_node multipler = gameprocess.child("multipler");
    const int32_t count = IntAttribute(multipler, "action_to_multipler");
    // Clamped before the cast, since -1 would otherwise become 4294967295 actions.
    multiplier.actionsPerLevel = count > 0 ? static_cast<uint32_t>(count) : 0u;
    multiplier.timeDecrease = FloatAttribute(multipler, "time_decrease");
    multiplier.timeReduction = FloatAttribute(multipler, "time_reduction");

    const pugi::xml_node table = gameprocess.child("score");
    for (const char* key : {"no_special", "special_one", "special_two"})
        score.setInt(key, IntAttribute(table, key));

    const pugi::xml_node bonuses = gameprocess.child("bonuses");
    bonusTable.LoadXml(bonuses);
    // Emptied first, so that a second load keeps no bonus of the earlier settings. If a type is
    // listed twice, the later entry's value and text win.
    bonusValues.clear();
    bonusTexts.clear();
    for (pugi::xml_node bonus = bonuses.first_child(); bonus; bonus = bonus.next_sibling()) {
        if (bonus.type() != pugi::node_element)
            continue;
        const std::string type = bonus.attribute("type").value();
        const char* key = bonus.attribute("text").value();
        bonusValues[type] = IntAttribute(bonus, "value");
        bonusTexts[type] = strings ? strings->GetTextW(key) : KSM::Utf8ToWide(key);
    }
}

const char* gcGameprocessSettings::ScoreKey(int specials) {
    // Counts above 2 score as two specials, and 0 or less as none.
    if (specials >= 2)
        return "special_two";
    return specials == 1 ? "special_one" : "no_special";
}
