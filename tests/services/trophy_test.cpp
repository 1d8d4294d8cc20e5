/*
 * Builds trophies from short XML texts, feeds them player values and checks when they count as
 * reached. A condition and a value go through Evaluate, which gives a degree; Check turns a degree
 * of 1 or more into the achieved flag and answers true only at the moment the flag is set. The
 * manager tests do the same through names, with SetProgress passing on the answer. Because the
 * flag stays set until it is reset, a test that needs a fresh answer builds a new trophy or calls
 * ResetAll.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <climits>
#include <string>

#include "engine/services/trophy.h"

using namespace KSM;

namespace {

// A trophy of one condition, read the way the trophy file gives it.
std::string TrophyXml(const std::string& type, const std::string& op, const std::string& target,
                      const std::string& conditionName = "") {
    // The operator goes in unescaped: pugixml takes a bare "<" inside an attribute value, though
    // strict XML does not.
    std::string xml = "<trophy name='t'><condition value_type='" + type + "' value='" + target + "' operator='" +
                      op + "'";
    // Without the attribute the condition has the empty name, which matches the name of a value
    // that was given none.
    if (!conditionName.empty()) xml += " name='" + conditionName + "'";
    return xml + "/></trophy>";
}

// A player value of the type's field; the other fields stay 0.
KS_TROPHY_VALUE ValueOf(const std::string& type, double number) {
    // The last branch takes whatever is not one of the three number types, just as ParseValueType
    // reads an unknown type text as bool. So "double" and "Int" in the table below fill boolValue.
    KS_TROPHY_VALUE value;
    if (type == "float")
        value.floatValue = static_cast<float>(number);
    else if (type == "int")
        value.intValue = static_cast<int32_t>(number);
    else if (type == "uint")
        value.uintValue = static_cast<uint32_t>(number);
    else
        value.boolValue = number != 0.0;
    return value;
}

struct ConditionCase {
    const char* type;
    const char* op;
    const char* target;
    // A double holds both INT_MIN and 4294967295 exactly, so one column serves the signed and the
    // unsigned cases.
    double value;
    double degree;  // what Evaluate gives; the trophy is reached at 1 or more
};

// The degree is a quotient for "==" and ">=" on numbers and 0 or 1 for the other operators. With
// target 10 a value of 25 gives 2, and "==" with 19 gives 1, so it is reached above the target
// too. INT_MIN against -1 expects 2147483648, one more than an int32_t can hold, so that quotient
// needs a wider type.
TEST(TrophyCondition, EveryTypeAndOperator) {
    const ConditionCase cases[] = {
        // Integers: "==" and ">=" measure value / target in integer division.
        {"int", ">=", "10", 9, 0},
        {"int", ">=", "10", 10, 1},
        {"int", ">=", "10", 25, 2},
        {"int", "==", "10", 11, 1},
        {"int", "==", "10", 19, 1},
        {"int", "==", "10", 9, 0},
        {"int", "==", "3", 5, 1},
        {"int", ">=", "10", -15, -1},  // rounds toward zero
        {"int", ">=", "-1", INT_MIN, 2147483648.0},
        {"int", ">", "10", 10, 0},
        {"int", ">", "10", 11, 1},
        {"int", "<", "10", 9, 1},
        {"int", "<", "10", 10, 0},
        {"int", "!=", "10", 10, 0},
        {"int", "!=", "10", 3, 1},
        {"int", "<=", "0", 0, 1},
        {"int", "<=", "0", 1, 0},
        {"int", "=<", "10", 10, 1},  // an unknown operator means ">="
        {"int", "=<", "10", 9, 0},
        // A target of 0 is met by any value of at least 0.
        {"int", ">=", "0", 0, 1},
        {"int", ">=", "0", 5, 1},
        {"int", ">=", "0", -1, 0},
        {"int", "==", "0", -5, 0},
        {"uint", ">=", "10", 25, 2},
        {"uint", ">=", "10", 9, 0},
        {"uint", "==", "2", 4294967295.0, 2147483647},
        {"uint", "==", "0", 0, 1},
        {"uint", ">=", "0", 4000000000.0, 1},
        {"uint", ">", "3", 4, 1},
        {"uint", "<", "3", 2, 1},
        {"uint", "<=", "3", 4, 0},
        {"uint", "!=", "3", 3, 0},
        // Floats: value / target in float division.
        {"float", ">=", "2", 1, 0.5},
        {"float", ">=", "2", 3, 1.5},
        {"float", "==", "4", 1, 0.25},
        {"float", "==", "0", 0, 1},
        {"float", "==", "0", 0.5, 1},
        {"float", ">=", "0", -0.5, 0},
        {"float", ">", "1.5", 1.5, 0},
        {"float", ">", "1.5", 2, 1},
        {"float", "<", "1.5", 1, 1},
        {"float", "<=", "1.5", 1.5, 1},
        {"float", "!=", "1.5", 1.5, 0},
        // Booleans: "==" and ">=" mean equality; the others compare false < true.
        {"bool", "==", "yes", 1, 1},
        {"bool", "==", "yes", 0, 0},
        {"bool", ">=", "0", 0, 1},
        {"bool", ">=", "0", 1, 0},
        {"bool", "==", "T", 1, 1},
        {"bool", "==", "no", 0, 1},
        {"bool", "!=", "true", 0, 1},
        {"bool", ">", "false", 1, 1},
        {"bool", ">", "false", 0, 0},
        {"bool", "<", "true", 0, 1},
        {"bool", "<=", "false", 1, 0},
        // Any other type text reads as bool.
        {"double", "==", "1", 1, 1},
        {"Int", "==", "1", 0, 0},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.op + " " + c.target + " with " + std::to_string(c.value));
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(TrophyXml(c.type, c.op, c.target).c_str()));
        // Each case needs its own trophy: one that was already reached would answer false to
        // Check.
        G_TROPHY trophy(document.child("trophy"));
        ASSERT_EQ(trophy.GetConditions().size(), 1u);
        const KS_TROPHY_VALUE value = ValueOf(c.type, c.value);
        // Evaluate is static and takes the condition alone, so it leaves the achieved flag as it
        // was for the Check that follows. For a float target of 2 and a value of 1 it gives 0.5,
        // which Check answers with false.
        EXPECT_DOUBLE_EQ(G_TROPHY::Evaluate(trophy.GetConditions()[0], value), c.degree);
        EXPECT_EQ(trophy.Check(value), c.degree >= 1.0);
        EXPECT_EQ(trophy.IsAchieved(), c.degree >= 1.0);
    }
}

// The texts are compared whole, with case and blanks: "Float" and "int " fall back to 0, the code
// of bool, and " ==" falls back to 4, the code of ">=".
TEST(TrophyCondition, ParsedTexts) {
    const struct {
        const char* text;
        int32_t code;
    } types[] = {{"bool", 0}, {"float", 1}, {"int", 2}, {"uint", 3}, {"Float", 0}, {"", 0}, {"int ", 0}};
    for (const auto& t : types) EXPECT_EQ(G_TROPHY::ParseValueType(t.text), t.code) << '"' << t.text << '"';
    const struct {
        const char* text;
        int32_t code;
    } operators[] = {{">", 0},  {"<", 1},  {"==", 2}, {"!=", 3}, {">=", 4}, {"<=", 5},
                     {"=<", 4}, {"=", 4},  {"", 4},   {" ==", 4}, {"=>", 4}};
    for (const auto& o : operators) EXPECT_EQ(G_TROPHY::ParseOperator(o.text), o.code) << '"' << o.text << '"';
}

// Check reports the change, not the state. 9 / 10 is 0 and not reached, 10 / 10 is 1 and reached,
// and 25 gives a degree of 2 but false, because the flag is already set.
TEST(Trophy, ReachedOnceThenNeverAgain) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(TrophyXml("int", ">=", "10").c_str()));
    G_TROPHY trophy(document.child("trophy"));
    EXPECT_FALSE(trophy.Check(ValueOf("int", 9)));
    EXPECT_FALSE(trophy.IsAchieved());
    EXPECT_TRUE(trophy.Check(ValueOf("int", 10)));
    EXPECT_TRUE(trophy.IsAchieved());
    EXPECT_FALSE(trophy.Check(ValueOf("int", 25)));
    EXPECT_TRUE(trophy.IsAchieved());
}

TEST(Trophy, NamesMustMatchByteForByte) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(TrophyXml("int", ">=", "1", "a").c_str()));
    G_TROPHY trophy(document.child("trophy"));
    // A reference into the trophy's own list, so the trophy has to outlive it.
    const KS_TROPHY_CONDITION& condition = trophy.GetConditions()[0];
    KS_TROPHY_VALUE value = ValueOf("int", 5);
    EXPECT_EQ(G_TROPHY::Evaluate(condition, value), 0.0);  // the empty name
    // The length is given so that the zero byte becomes part of the name. A comparison that stops
    // at the first zero would take this for "a".
    value.name = std::string("a\0", 2);
    EXPECT_EQ(G_TROPHY::Evaluate(condition, value), 0.0);
    value.name = "A";
    EXPECT_EQ(G_TROPHY::Evaluate(condition, value), 0.0);
    value.name = "a";
    EXPECT_EQ(G_TROPHY::Evaluate(condition, value), 5.0);
}

// The value 100 is above each target in these texts, so it is the number of conditions that keeps
// the trophy from being reached: none in the first two cases, two in the last. In the second case
// one condition lacks its operator and the other its type.
TEST(Trophy, OnlyASingleConditionCanBeReached) {
    const char* const cases[] = {
        "<trophy name='none'/>",
        // Only incomplete conditions: none is kept.
        "<trophy><condition value_type='int' value='1'/><condition operator='>=' value='1'/></trophy>",
        ("<trophy><condition value_type='int' value='1' operator='>='/>"
         "<condition value_type='int' value='2' operator='>='/></trophy>"),
    };
    for (const char* xml : cases) {
        SCOPED_TRACE(xml);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml));
        G_TROPHY trophy(document.child("trophy"));
        EXPECT_NE(trophy.GetConditions().size(), 1u);
        EXPECT_FALSE(trophy.Check(ValueOf("int", 100)));
        EXPECT_FALSE(trophy.IsAchieved());
    }
}

TEST(Trophy, ReadsItsAttributesPicturesAndConditions) {
    pugi::xml_document document;
    // The file name comes from the attribute image_open and the frame count from the child element
    // of the same name. Of the four condition elements two are kept: the first rule stands before
    // the first "condition", and the one with value 1 has no operator.
    ASSERT_TRUE(document.load_string(R"(<trophy name="trophy_money" gc_id="gc.money" desc="trophy_money_desc"
            image_open="open.png" image_close="closed.png" bonus="250">
        <image_open><ANIMATION grid="4 1" frames="4" fps="8"/></image_open>
        <rule value_type="int" value="7" operator="&lt;"/>
        <condition value_type="uint" value="3" operator="&gt;" name="first"/>
        <condition value_type="int" value="1"/>
        <rule value_type="float" value="2.5" operator="!=" name="second"/>
      </trophy>)"));
    G_TROPHY trophy(document.child("trophy"));
    EXPECT_EQ(trophy.GetName(), "trophy_money");
    EXPECT_EQ(trophy.GetPlatformId(), "gc.money");
    EXPECT_EQ(trophy.GetDesc(), "trophy_money_desc");
    EXPECT_EQ(trophy.GetBonus(), 250);
    EXPECT_FALSE(trophy.IsAchieved());
    EXPECT_EQ(trophy.GetOpenImage().GetFileName(), "open.png");
    EXPECT_EQ(trophy.GetOpenImage().GetFrameCount(), 4);
    EXPECT_EQ(trophy.GetClosedImage().GetFileName(), "closed.png");

    // From the first "condition" on, every element with the three attributes.
    const std::vector<KS_TROPHY_CONDITION>& conditions = trophy.GetConditions();
    ASSERT_EQ(conditions.size(), 2u);
    EXPECT_EQ(conditions[0].name, "first");
    EXPECT_EQ(conditions[0].valueType, KS_TROPHY_UINT);
    EXPECT_EQ(conditions[0].uintValue, 3u);
    EXPECT_EQ(conditions[0].op, KS_TROPHY_GREATER);
    EXPECT_EQ(conditions[1].name, "second");
    EXPECT_EQ(conditions[1].valueType, KS_TROPHY_FLOAT);
    EXPECT_FLOAT_EQ(conditions[1].floatValue, 2.5f);
    // The target is stored only in the field of its type; the others keep 0.
    EXPECT_EQ(conditions[1].intValue, 0);
    EXPECT_EQ(conditions[1].op, KS_TROPHY_NOT_EQUAL);
}

TEST(Trophy, MissingAttributesGiveEmptyTextsAndZero) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<trophy/>"));
    G_TROPHY trophy(document.child("trophy"));
    EXPECT_EQ(trophy.GetName(), "");
    EXPECT_EQ(trophy.GetDesc(), "");
    EXPECT_EQ(trophy.GetBonus(), 0);
    // The picture object is there even without an attribute or element for it, so its getter can
    // be called and gives the empty text.
    EXPECT_EQ(trophy.GetOpenImage().GetFileName(), "");
    EXPECT_TRUE(trophy.GetConditions().empty());
}

// Two trophies share a name but differ in bonus and target, which shows which of them a lookup or
// a progress report reached.
const char* const kTrophiesXml = R"(<trophies>
  <trophy name="trophy_a" bonus="10"><condition value_type="int" value="3" operator="=="/></trophy>
  <trophy name="trophy_b" bonus="20"><condition value_type="bool" value="1" operator="=="/></trophy>
  <trophy name="trophy_a" bonus="30"><condition value_type="int" value="1" operator="=="/></trophy>
</trophies>)";

TEST(TrophyManager, FindsByNameAndReportsOnlyNewlyReachedTrophies) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kTrophiesXml));
    KCTrophyManager manager;
    EXPECT_FALSE(manager.Load(pugi::xml_node()));
    ASSERT_TRUE(manager.Load(document.child("trophies")));
    ASSERT_EQ(manager.GetTrophies().size(), 3u);

    ASSERT_NE(manager.Find("trophy_a"), nullptr);
    EXPECT_EQ(manager.Find("trophy_a")->GetBonus(), 10);  // the first of that name
    EXPECT_EQ(manager.Find("trophy_A"), nullptr);
    EXPECT_EQ(manager.Find("trophy"), nullptr);

    EXPECT_FALSE(manager.SetProgress("unknown", ValueOf("int", 100)));
    // 2 / 3 is 0 in integer division, so this is not reached; 4 / 3 in the next line is 1 and is,
    // although the operator is "==". The same report once more gives false, since nothing new was
    // reached.
    EXPECT_FALSE(manager.SetProgress("trophy_a", ValueOf("int", 2)));
    EXPECT_TRUE(manager.SetProgress("trophy_a", ValueOf("int", 4)));
    EXPECT_FALSE(manager.SetProgress("trophy_a", ValueOf("int", 4)));
    EXPECT_TRUE(manager.SetProgress("trophy_b", ValueOf("bool", 1)));
    EXPECT_TRUE(manager.Find("trophy_a")->IsAchieved());
    // Its target is 1, which the reported 4 would have met. It is still open because SetProgress
    // goes to the first trophy of the name only.
    EXPECT_FALSE(manager.GetTrophies()[2]->IsAchieved());

    // Reset, then report again: the flags follow the current values.
    manager.ResetAll();
    for (const G_TROPHY* trophy : manager.GetTrophies()) EXPECT_FALSE(trophy->IsAchieved());
    manager.SetProgress("trophy_a", ValueOf("int", 3));
    // Trophy_b was reached before the reset; a value of false does not equal its target of true,
    // so it stays open now.
    manager.SetProgress("trophy_b", ValueOf("bool", 0));
    EXPECT_TRUE(manager.Find("trophy_a")->IsAchieved());
    EXPECT_FALSE(manager.Find("trophy_b")->IsAchieved());
}

}  // namespace
