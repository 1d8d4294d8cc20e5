/*
 * Builds trophies from XML and tests named values of the player against their conditions. The
 * manager makes one trophy per child element and owns them all. A reported value passes from the
 * manager's lookup by name to the trophy's check, which turns its single condition into a number
 * and counts 1 or more as met. A met condition sets the trophy's reached flag, and that flag
 * blocks further success until it is reset.
 */
#include "trophy.h"

#include <pugixml.hpp>

namespace KSM {

namespace {

// ">", "<", "!=" and "<=": 1 when the value stands in that relation to the
// target. False for "==", ">=" and unknown codes, which measure a ratio.
template <typename T>
bool Relation(T value, T target, int32_t op, double* result) {
    // The result is written only in the four handled cases, so the caller must test the return
    // value before reading it.
    switch (op) {
        case KS_TROPHY_GREATER: *result = value > target ? 1.0 : 0.0; return true;
        case KS_TROPHY_LESS: *result = value < target ? 1.0 : 0.0; return true;
        case KS_TROPHY_NOT_EQUAL: *result = value != target ? 1.0 : 0.0; return true;
        case KS_TROPHY_LESS_EQUAL: *result = value <= target ? 1.0 : 0.0; return true;
        default: return false;
    }
}

// "==" and ">=" on numbers: value / target. A target of 0 would divide by
// zero; it is met by any value of at least 0.
double Ratio(float value, float target) {
    if (target == 0.0f) return value >= 0.0f ? 1.0 : 0.0;
    return static_cast<double>(value / target);
}

// Integer division drops the fraction, so there is no partial progress here: against a target of
// 10, a value of 7 gives 0, 10 gives 1 and 25 gives 2. The float overload gives 0.7 for the first.
double Ratio(int32_t value, int32_t target) {
    if (target == 0) return value >= 0 ? 1.0 : 0.0;
    // In 64 bits: the lowest int divided by -1 does not fit in 32.
    return static_cast<double>(static_cast<int64_t>(value) / static_cast<int64_t>(target));
}

double Ratio(uint32_t value, uint32_t target) {
    // An unsigned value cannot be below 0, so a target of 0 is met without looking at the value.
    if (target == 0) return 1.0;
    return static_cast<double>(value / target);
}

// The type of the value picks the Ratio overload, so value and target must share one type.
template <typename T>
double Measure(T value, T target, int32_t op) {
    double result = 0.0;
    if (Relation(value, target, op, &result)) return result;
    return Ratio(value, target);
}

// One name serves for both the child element and the attribute. When neither exists, the image
// stays as constructed.
void ReadImage(G_ANIMATION& image, const pugi::xml_node& element, const char* name) {
    if (pugi::xml_node description = element.child(name)) image.LoadFromXml(description);
    // The attribute names the texture, also over a description without one.
    if (pugi::xml_attribute file = element.attribute(name)) image.SetFile(file.value());
}

}  // namespace

// pugixml yields an empty string for a missing attribute, so absent texts become empty and an
// absent bonus becomes 0.
G_TROPHY::G_TROPHY(const pugi::xml_node& element)
    : m_name(element.attribute("name").value()),
      m_platformId(element.attribute("gc_id").value()),
      m_desc(element.attribute("desc").value()),
      m_bonus(element.attribute("bonus").as_int(0)) {
    ReadImage(m_openImage, element, "image_open");
    ReadImage(m_closedImage, element, "image_close");

    for (pugi::xml_node node = element.child("condition"); node; node = node.next_sibling()) {
        const pugi::xml_attribute type = node.attribute("value_type");
        const pugi::xml_attribute value = node.attribute("value");
        const pugi::xml_attribute op = node.attribute("operator");
        // The walk visits later siblings whatever their name, so this test alone decides which of
        // them become conditions.
        if (!type || !value || !op) continue;

        KS_TROPHY_CONDITION condition;
        condition.name = node.attribute("name").value();
        condition.valueType = ParseValueType(type.value());
        condition.op = ParseOperator(op.value());
        // Only the field of the parsed type is filled; Evaluate picks its field by the same type,
        // so both switches must agree.
        switch (condition.valueType) {
            case KS_TROPHY_FLOAT: condition.floatValue = value.as_float(); break;
            case KS_TROPHY_INT: condition.intValue = value.as_int(); break;
            case KS_TROPHY_UINT: condition.uintValue = value.as_uint(); break;
            default: condition.boolValue = value.as_bool(); break;
        }
        m_conditions.push_back(condition);
    }
}

bool G_TROPHY::Check(KS_TROPHY_VALUE value) {
    // With an int target of 100 and ">=", 99 gives 0 and fails, 100 succeeds once, and a later 150
    // returns false because the flag is already set.
    if (m_achieved || m_conditions.size() != 1) return false;
    if (Evaluate(m_conditions.front(), value) < 1.0) return false;
    m_achieved = true;
    return true;
}

double G_TROPHY::Evaluate(const KS_TROPHY_CONDITION& condition, const KS_TROPHY_VALUE& value) {
    if (condition.name != value.name) return 0.0;
    switch (condition.valueType) {
        case KS_TROPHY_FLOAT: return Measure(value.floatValue, condition.floatValue, condition.op);
        case KS_TROPHY_INT: return Measure(value.intValue, condition.intValue, condition.op);
        case KS_TROPHY_UINT: return Measure(value.uintValue, condition.uintValue, condition.op);
        // Bools stay out of Measure: they would promote to the int Ratio, where a target of false
        // counts as 0 and a value of true would meet it.
        default: {
            double result = 0.0;
            if (Relation(value.boolValue, condition.boolValue, condition.op, &result)) return result;
            return value.boolValue == condition.boolValue ? 1.0 : 0.0;
        }
    }
}

// The match is case-sensitive: "Int" ends up as bool, and the constructor then reads the target as
// a bool too.
int32_t G_TROPHY::ParseValueType(const std::string& text) {
    if (text == "float") return KS_TROPHY_FLOAT;
    if (text == "int") return KS_TROPHY_INT;
    if (text == "uint") return KS_TROPHY_UINT;
    return KS_TROPHY_BOOL;
}

int32_t G_TROPHY::ParseOperator(const std::string& text) {
    if (text == ">") return KS_TROPHY_GREATER;
    if (text == "<") return KS_TROPHY_LESS;
    if (text == "==") return KS_TROPHY_EQUAL;
    if (text == "!=") return KS_TROPHY_NOT_EQUAL;
    if (text == "<=") return KS_TROPHY_LESS_EQUAL;
    // ">=" has no test of its own and arrives here together with unknown texts.
    return KS_TROPHY_GREATER_EQUAL;
}

KCTrophyManager::~KCTrophyManager() {
    for (G_TROPHY* trophy : m_trophies) delete trophy;
    std::vector<G_TROPHY*>().swap(m_trophies);
}

// Trophies are appended, so a second call adds to the first; with equal names, Find keeps
// returning the earlier one.
bool KCTrophyManager::Load(const pugi::xml_node& element) {
    if (element.empty()) return false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Comments and text between the elements are nodes too and must not become trophies.
        if (child.type() == pugi::node_element) m_trophies.push_back(new G_TROPHY(child));
    }
    return true;
}

G_TROPHY* KCTrophyManager::Find(const std::string& name) const {
    for (G_TROPHY* trophy : m_trophies) {
        if (trophy->GetName() == name) return trophy;
    }
    return nullptr;
}

// Two names are at work: this one picks the trophy, while the name inside the value must equal the
// condition's. False can therefore mean an unknown trophy, an unmet condition or one reached
// before.
bool KCTrophyManager::SetProgress(const std::string& name, const KS_TROPHY_VALUE& value) {
    G_TROPHY* trophy = Find(name);
    return trophy ? trophy->Check(value) : false;
}

void KCTrophyManager::ResetAll() {
    for (G_TROPHY* trophy : m_trophies) trophy->ResetAchieved();
}

}  // namespace KSM
