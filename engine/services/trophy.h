// Trophies: achievements with a description, two pictures, a money bonus and
// one condition on a number of the player's; the manager finds them by name
// and tests values against them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/animation.h"

namespace pugi {
class xml_node;
}

namespace KSM {

// Value types of a condition.
enum KE_TROPHY_VALUE_TYPE : int32_t {
    KS_TROPHY_BOOL = 0,
    KS_TROPHY_FLOAT = 1,
    KS_TROPHY_INT = 2,
    KS_TROPHY_UINT = 3,
};

// Operators of a condition (the value on the left, the target on the right).
enum KE_TROPHY_OPERATOR : int32_t {
    KS_TROPHY_GREATER = 0,
    KS_TROPHY_LESS = 1,
    KS_TROPHY_EQUAL = 2,
    KS_TROPHY_NOT_EQUAL = 3,
    KS_TROPHY_GREATER_EQUAL = 4,
    KS_TROPHY_LESS_EQUAL = 5,
};

// A named value handed to a test; the condition's value type chooses which
// of the four values is meant.
struct KS_TROPHY_VALUE {
    std::string name;
    bool boolValue = false;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    uint32_t uintValue = 0;
    int32_t valueType = KS_TROPHY_BOOL;  // not read by the test
};

// The target of a condition and how a value is compared with it.
struct KS_TROPHY_CONDITION : KS_TROPHY_VALUE {
    int32_t op = KS_TROPHY_GREATER_EQUAL;
};

class G_TROPHY {
public:
    // Attributes "name", "gc_id", "desc", "image_open", "image_close" (the
    // pictures' texture files), "bonus"; child elements "image_open" and
    // "image_close" (the pictures' own description); the conditions from the
    // first "condition" element on (an element without "value_type", "value"
    // or "operator" is skipped).
    explicit G_TROPHY(const pugi::xml_node& element);

    // True only when this call made the trophy reached: it must not be
    // reached yet, have exactly one condition, and the condition must
    // evaluate to at least 1.
    bool Check(KS_TROPHY_VALUE value);
    // How far the value meets the condition. 0 when the names differ (byte
    // for byte). ">", "<", "!=", "<=": 1 or 0. "==" and ">=": for bool
    // equality (1 or 0); for numbers value / target (integer division for
    // int and uint), and for a target of 0 1 when the value is at least 0,
    // else 0.
    static double Evaluate(const KS_TROPHY_CONDITION& condition, const KS_TROPHY_VALUE& value);

    // "bool" 0, "float" 1, "int" 2, "uint" 3, any other text 0.
    static int32_t ParseValueType(const std::string& text);
    // ">" 0, "<" 1, "==" 2, "!=" 3, ">=" 4, "<=" 5, any other text 4.
    static int32_t ParseOperator(const std::string& text);

    const std::string& GetName() const { return m_name; }
    const std::string& GetPlatformId() const { return m_platformId; }
    const std::string& GetDesc() const { return m_desc; }
    G_ANIMATION& GetOpenImage() { return m_openImage; }
    const G_ANIMATION& GetOpenImage() const { return m_openImage; }
    G_ANIMATION& GetClosedImage() { return m_closedImage; }
    const G_ANIMATION& GetClosedImage() const { return m_closedImage; }
    int32_t GetBonus() const { return m_bonus; }
    bool IsAchieved() const { return m_achieved; }
    void ResetAchieved() { m_achieved = false; }
    const std::vector<KS_TROPHY_CONDITION>& GetConditions() const { return m_conditions; }

private:
    std::string m_name;
    std::string m_platformId;
    std::string m_desc;
    G_ANIMATION m_openImage;
    G_ANIMATION m_closedImage;
    int32_t m_bonus = 0;
    bool m_achieved = false;
    std::vector<KS_TROPHY_CONDITION> m_conditions;
};

class KCTrophyManager {
public:
    KCTrophyManager() = default;
    ~KCTrophyManager();
    KCTrophyManager(const KCTrophyManager&) = delete;
    KCTrophyManager& operator=(const KCTrophyManager&) = delete;

    // False for an empty element; otherwise one trophy per child element is
    // appended; true.
    bool Load(const pugi::xml_node& element);
    // The first trophy of that name (byte for byte), or null.
    G_TROPHY* Find(const std::string& name) const;
    // The trophy's Check of the value; false for an unknown name. The only
    // report of a newly reached trophy.
    bool SetProgress(const std::string& name, const KS_TROPHY_VALUE& value);
    // Clears the reached flag of every trophy.
    void ResetAll();

    // In file order.
    const std::vector<G_TROPHY*>& GetTrophies() const { return m_trophies; }

private:
    std::vector<G_TROPHY*> m_trophies;  // owned
};

}  // namespace KSM
