/*
 * Checks a string-keyed property map and the values it holds. Setters on the map lead to a change
 * callback, and a recorder registered as that callback's context collects what it is told, so the
 * tests can compare the number, order and text of notifications after each step. Other tests cover
 * the several readings of one value, what copies inherit, and the round trip through XML.
 */
#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/base/property_map.h"

using namespace KSM;

namespace {

// One notification as it arrived. The text is taken during the call, so a later change to the same
// key does not alter earlier entries.
struct Change {
    void* context;
    std::string key;
    std::string text;
};

struct Recorder {
    std::vector<Change> changes;
    // Static, so that it fits a plain function pointer; the recorder itself travels as the context
    // and must outlive the maps that report to it.
    static void Callback(void* context, const std::string& key, const KCPropertyValue& value) {
        static_cast<Recorder*>(context)->changes.push_back({context, key, value.GetString()});
    }
};

}  // namespace

TEST(PropertyValue, SettersKeepTheViewsInStep) {
    KCPropertyValue v;
    // The integer readings stop at the dot, so "12.5" gives 12 while the float reading keeps 12.5.
    v.SetString("12.5");
    EXPECT_EQ(v.GetInt(), 12);
    EXPECT_EQ(v.GetUInt(), 12u);
    EXPECT_FLOAT_EQ(v.GetFloat(), 12.5f);
    EXPECT_EQ(v.GetString(), "12.5");

    v.SetString("3 4");
    EXPECT_EQ(v.GetVec2(), KS_VECTOR2(3, 4));
    // One number is too few for a vector, and the earlier (3, 4) must not linger: the reading
    // falls back to (0, 0).
    v.SetString("9");
    EXPECT_EQ(v.GetVec2(), KS_VECTOR2(0, 0));

    v.SetInt(-1);
    EXPECT_EQ(v.GetInt(), -1);
    EXPECT_EQ(v.GetUInt(), 4294967295u);
    EXPECT_EQ(v.GetFloat(), -1.0f);  // the integer itself, not its unsigned reading
    EXPECT_EQ(v.GetString(), "-1");
    EXPECT_TRUE(v.GetBool());

    // A vector zeroes the number readings, although its text "1.000 2.000" would read as 1 if it
    // were parsed.
    v.SetVec2(KS_VECTOR2(1, 2));
    EXPECT_EQ(v.GetInt(), 0);
    EXPECT_EQ(v.GetUInt(), 0u);
    EXPECT_EQ(v.GetFloat(), 0.0f);
    EXPECT_EQ(v.GetString(), "1.000 2.000");
    EXPECT_FALSE(v.GetBool());

    v.SetBool(true);
    EXPECT_EQ(v.GetInt(), 1);
    EXPECT_EQ(v.GetFloat(), 1.0f);
    EXPECT_EQ(v.GetString(), "1");
    EXPECT_EQ(v.GetVec2(), KS_VECTOR2(0, 0));
}

TEST(PropertyMap, NotificationRules) {
    Recorder rec;
    KCPropertyMap map;
    map.SetChangeCallback(&rec, &Recorder::Callback);

    map.SetString("a", "1");
    map.SetInt("b", 2);
    map.SetVec2("c", KS_VECTOR2(1, 1));
    map.SetBool("d", true);
    EXPECT_TRUE(rec.changes.empty());  // new keys never notify

    map.SetString("a", "12.5");
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].key, "a");
    EXPECT_EQ(rec.changes[0].text, "12.5");
    EXPECT_EQ(map.Get("a").GetInt(), 12);
    EXPECT_FLOAT_EQ(map.Get("a").GetFloat(), 12.5f);

    // The key exists, so only the boolean type explains the silence. The count stays at 1, which
    // is why "b" and "c" land at indexes 1 and 2 below.
    map.SetBool("a", false);  // booleans never notify
    EXPECT_EQ(rec.changes.size(), 1u);
    map.SetInt("b", 3);
    map.SetVec2("c", KS_VECTOR2(2, 2));
    ASSERT_EQ(rec.changes.size(), 3u);
    EXPECT_EQ(rec.changes[1].key, "b");
    EXPECT_EQ(rec.changes[2].key, "c");
}

TEST(PropertyMap, MissingKeyReadsEmptyAndDoesNotInsert) {
    KCPropertyMap map;
    // The reference stays readable for an absent key, and the size check at the end shows that
    // reading created no entry.
    const KCPropertyValue& v = map.Get("missing");
    EXPECT_EQ(v.GetInt(), 0);
    EXPECT_EQ(v.GetUInt(), 0u);
    EXPECT_EQ(v.GetFloat(), 0.0f);
    EXPECT_EQ(v.GetString(), "");
    EXPECT_EQ(v.GetVec2(), KS_VECTOR2(0, 0));
    EXPECT_FALSE(map.Has("missing"));
    EXPECT_EQ(map.Size(), 0u);
}

TEST(PropertyMap, CopiesNotifyTheirOwnCallback) {
    Recorder first, second;
    // Held by pointer so that it can be destroyed halfway through the test while its copy lives
    // on.
    auto original = std::make_unique<KCPropertyMap>();
    original->SetChangeCallback(&first, &Recorder::Callback);
    original->SetInt("x", 1);

    KCPropertyMap copy(*original);
    // The key came over with the copy, so this is a change and not an insertion, and it notifies.
    copy.SetInt("x", 2);
    ASSERT_EQ(first.changes.size(), 1u);  // the copy took over context and callback
    EXPECT_EQ(first.changes[0].key, "x");
    EXPECT_EQ(original->Get("x").GetInt(), 1);

    copy.SetChangeCallback(&second, &Recorder::Callback);
    copy.SetInt("x", 3);
    EXPECT_EQ(second.changes.size(), 1u);
    EXPECT_EQ(first.changes.size(), 1u);

    // The copy's values report to the copy even after the original is gone.
    original.reset();
    // A value that still pointed at the original map would reach freed memory here.
    copy.SetString("x", "4");
    ASSERT_EQ(second.changes.size(), 2u);
    EXPECT_EQ(second.changes[1].text, "4");

    KCPropertyMap assigned;
    // Assignment brings the callback along with the entries: this map had neither before, yet its
    // next change reaches the second recorder.
    assigned = copy;
    assigned.SetInt("x", 5);
    ASSERT_EQ(second.changes.size(), 3u);
    EXPECT_EQ(second.changes[2].text, "5");
    EXPECT_EQ(copy.Get("x").GetInt(), 4);

    // A value copied out of a map belongs to no map.
    KCPropertyValue loose = copy.Get("x");
    loose.SetInt(6);
    EXPECT_EQ(second.changes.size(), 3u);
    EXPECT_EQ(copy.Get("x").GetInt(), 4);
}

TEST(PropertyMap, XmlReadAndWrite) {
    pugi::xml_document doc;
    // The element names differ on purpose: only the key and value attributes count, and the
    // comment node adds no entry.
    ASSERT_TRUE(doc.load_string(
        "<props>"
        "<p key='flag' value='true'/>"
        "<q key='off' value='false'/>"
        "<r key='caps' value='True'/>"
        "<s key='num' value='42'/>"
        "<t key='novalue'/>"
        "<!-- comment -->"
        "</props>"));
    KCPropertyMap map;
    map.SetString("keep", "me");
    // Already present, so loading must overwrite it with 42, while "keep" is absent from the XML
    // and must survive: loading merges and does not clear.
    map.SetString("num", "1");
    map.LoadXml(doc.child("props"));

    // Exactly "true" and "false" become booleans with the texts "1" and "0". "True" stays plain
    // text and therefore reads as the integer 0.
    EXPECT_TRUE(map.Get("flag").GetBool());
    EXPECT_EQ(map.Get("flag").GetString(), "1");
    EXPECT_EQ(map.Get("off").GetString(), "0");
    EXPECT_EQ(map.Get("caps").GetString(), "True");
    EXPECT_EQ(map.Get("caps").GetInt(), 0);
    EXPECT_EQ(map.Get("num").GetInt(), 42);
    EXPECT_TRUE(map.Has("novalue"));
    EXPECT_EQ(map.Get("novalue").GetString(), "");
    EXPECT_EQ(map.Get("keep").GetString(), "me");

    pugi::xml_document out;
    pugi::xml_node root = out.append_child("root");
    map.SaveXml(root);
    std::vector<std::string> keys;
    for (pugi::xml_node n : root.children()) {
        EXPECT_STREQ(n.name(), "param");
        EXPECT_STREQ(n.first_attribute().name(), "key");
        EXPECT_STREQ(n.first_attribute().next_attribute().name(), "value");
        keys.push_back(n.attribute("key").value());
    }
    // Entries come out sorted by key, not in insertion order: "keep" went in first and is written
    // third.
    EXPECT_EQ(keys, (std::vector<std::string>{"caps", "flag", "keep", "novalue", "num", "off"}));

    KCPropertyMap back;
    back.LoadXml(root);
    ASSERT_EQ(back.Size(), map.Size());
    for (const auto& entry : map) EXPECT_EQ(back.Get(entry.first).GetString(), entry.second.GetString());

    KCPropertyMap untouched;
    untouched.SetInt("a", 1);
    // An empty node handle leaves the existing entries alone.
    untouched.LoadXml(pugi::xml_node());
    EXPECT_EQ(untouched.Size(), 1u);
}
