// Variant values and property lists: typed access, the change observer, the
// to-text functions, loading and saving.
#include "data_test_util.h"

#include "engine/base/binary_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace KSM;
using data_test::As;

namespace {

struct ObserverLog {
    std::vector<std::string> keys;
    std::vector<const char*> keyPointers;
    const gPlist* list = nullptr;

    static void Record(void* object, const char* key, const gPlist* list) {
        auto* log = static_cast<ObserverLog*>(object);
        log->keys.push_back(key);
        log->keyPointers.push_back(key);
        log->list = list;
    }
};

const char kSimpleXml[] =
    "<plist version=\"1.0\"><dict>"
    "<key>s</key><string>text</string>"
    "<key>i</key><integer>7</integer>"
    "<key>u</key><uinteger>4000000000</uinteger>"
    "<key>r</key><real>2.5</real>"
    "<key>b</key><true/>"
    "<key>d</key><dict><key>x</key><integer>1</integer></dict>"
    "</dict></plist>";

gPlist LoadedSimple() {
    gPlist list;
    list.loadBuffer(kSimpleXml, sizeof kSimpleXml - 1);
    return list;
}

}  // namespace

TEST(gPlist, ObserverIsCalledAfterEverySetWithTheCallersKey) {
    gPlist list;
    ObserverLog log;
    list.setObserver(&log, &ObserverLog::Record);
    const char* key = "a";
    list.setInt(key, 5);
    ASSERT_EQ(log.keys.size(), 1u);
    EXPECT_EQ(log.keys[0], "a");
    EXPECT_EQ(log.keyPointers[0], key);
    EXPECT_EQ(log.list, &list);
    EXPECT_EQ(list.getInt("a"), 5);  // the value is stored before the call

    list.setInt("a", 5);  // unchanged value: called again
    list.setBool("b", true);
    list.setFloat("c", 1.5f);
    list.setString("d", "x");
    EXPECT_EQ(log.keys, (std::vector<std::string>{"a", "a", "b", "c", "d"}));

    // Loading, copying, nested copies and reads never call it.
    list.getInt("a");
    gPlist copy = list;
    list.getPlist("missing");
    list.loadBuffer(kSimpleXml, sizeof kSimpleXml - 1);
    EXPECT_EQ(log.keys.size(), 5u);
    // The observer stays set across a load and an assignment.
    list.setInt("z", 1);
    EXPECT_EQ(log.keys.size(), 6u);
    list = gPlist();
    list.setInt("z", 2);
    EXPECT_EQ(log.keys.size(), 7u);
    // A copy has none of its own.
    copy.setInt("a", 6);
    gPlist moved(std::move(list));
    moved.setInt("a", 7);
    EXPECT_EQ(log.keys.size(), 7u);
}

TEST(gPlist, ReadsNeedTheExactStoredType) {
    gPlist list;
    list.setString("a", "x");
    EXPECT_THROW(list.getInt("a"), boost::bad_any_cast);
    list.setInt("a", 1);  // replaces a value of another type
    EXPECT_EQ(list.getInt("a"), 1);
    EXPECT_THROW(list.getFloat("a"), boost::bad_any_cast);
    EXPECT_THROW(list.getBool("a"), boost::bad_any_cast);
    EXPECT_THROW(list.getString("a"), boost::bad_any_cast);
    EXPECT_THROW(list.getPlist("a"), boost::bad_any_cast);

    // No widening of what a file holds: a real is a double, "uinteger" unsigned.
    gPlist loaded = LoadedSimple();
    EXPECT_THROW(loaded.getFloat("r"), boost::bad_any_cast);
    EXPECT_EQ(As<double>(*loaded.getValue("r")), 2.5);
    EXPECT_THROW(loaded.getInt("u"), boost::bad_any_cast);
    EXPECT_EQ(As<unsigned>(*loaded.getValue("u")), 4000000000u);
    EXPECT_EQ(loaded.getString("s"), "text");
    EXPECT_EQ(loaded.getInt("i"), 7);
    EXPECT_TRUE(loaded.getBool("b"));
}

TEST(gPlist, MissingKeysReadAsEmptyValues) {
    gPlist list;
    EXPECT_FALSE(list.hasKey("k"));
    EXPECT_FALSE(list.getBool("k"));
    EXPECT_EQ(list.getInt("k"), 0);
    EXPECT_EQ(list.getFloat("k"), 0.0f);
    EXPECT_EQ(list.getString("k"), "");
    EXPECT_TRUE(list.getPlist("k").getEntries().empty());
    EXPECT_EQ(list.getValue("k"), nullptr);
    EXPECT_FALSE(list.hasKey("k"));  // reading inserted nothing
    list.setBool("k", false);
    EXPECT_TRUE(list.hasKey("k"));
}

TEST(gPlist, KeysAreOrderedByBytes) {
    gPlist list;
    for (const char* key : {"b", "B", "a", "\xC3\xA9", "A", ""})
        list.setInt(key, 1);
    std::vector<std::string> keys;
    for (const auto& entry : list.getEntries())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "A", "B", "a", "b", "\xC3\xA9"}));
}

TEST(gPlist, GetPlistIsAnIndependentCopyWithoutObserver) {
    gPlist list = LoadedSimple();
    ObserverLog log;
    list.setObserver(&log, &ObserverLog::Record);
    gPlist nested = list.getPlist("d");
    EXPECT_EQ(nested.getInt("x"), 1);
    nested.setInt("x", 2);
    nested.setInt("y", 3);
    EXPECT_TRUE(log.keys.empty());
    EXPECT_EQ(As<gDictionary>(*list.getValue("d")).size(), 1u);
    EXPECT_EQ(list.getPlist("d").getInt("x"), 1);
}

TEST(gPlist, GetValuePointsAtTheStoredValue) {
    gPlist list;
    list.setInt("a", 1);
    gAny* value = list.getValue("a");
    ASSERT_NE(value, nullptr);
    list.setString("a", "now text");
    EXPECT_EQ(As<std::string>(*value), "now text");
    EXPECT_EQ(value->ToText(), "now text");
}

TEST(gAny, ToTextComesFromWhereTheValueWasMade) {
    gPlist list;
    list.setBool("t", true);
    list.setBool("f", false);
    list.setInt("i", -7);
    list.setFloat("half", 0.5f);
    list.setFloat("third", 1.0f / 3.0f);
    list.setFloat("big", 1234567.0f);
    list.setString("s", "x y");
    EXPECT_EQ(list.getValue("t")->ToText(), "1");
    EXPECT_EQ(list.getValue("f")->ToText(), "0");
    EXPECT_EQ(list.getValue("i")->ToText(), "-7");
    EXPECT_EQ(list.getValue("half")->ToText(), "0.5");
    EXPECT_EQ(list.getValue("third")->ToText(), "0.333333");
    EXPECT_EQ(list.getValue("big")->ToText(), "1.23457e+06");
    EXPECT_EQ(list.getValue("s")->ToText(), "x y");

    // Only integers carry a to-text function when a codec reads them.
    gPlist loaded = LoadedSimple();
    EXPECT_EQ(loaded.getValue("i")->ToText(), "7");
    EXPECT_EQ(loaded.getValue("u")->ToText(), "4000000000");
    EXPECT_EQ(loaded.getValue("s")->ToText(), "");
    EXPECT_EQ(loaded.getValue("r")->ToText(), "");
    EXPECT_EQ(loaded.getValue("b")->ToText(), "");
    EXPECT_EQ(loaded.getValue("d")->ToText(), "");

    gPlist binary;
    std::vector<unsigned char> file = data_test::EncodeBinary(
        data_test::Dict({{"i", gAny(12)}, {"s", gAny(std::string("t"))}, {"r", gAny(2.0)}}));
    binary.loadBuffer(file.data(), static_cast<unsigned>(file.size()));
    EXPECT_EQ(binary.getValue("i")->ToText(), "12");
    EXPECT_EQ(binary.getValue("s")->ToText(), "");
    EXPECT_EQ(binary.getValue("r")->ToText(), "");

    EXPECT_EQ(gAny().ToText(), "");
}

TEST(gAny, ToTextRunsOnSeveralThreadsAtOnce) {
    // Each thread converts its own numbers; a shared stream would mix them.
    auto work = [](int base, bool* ok) {
        gAny i(base, &gAny::ToString<int>);
        gAny f(static_cast<float>(base) + 0.5f, &gAny::ToString<float>);
        for (int n = 0; n < 20000; ++n) {
            if (i.ToText() != std::to_string(base) || f.ToText() != std::to_string(base) + ".5") {
                *ok = false;
                return;
            }
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, 1000 * (t + 1), &ok[t]);
    for (auto& thread : threads)
        thread.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
}

TEST(gAny, CopiesAreDeep) {
    gArray inner{gAny(1, &gAny::ToString<int>), gAny(std::string("x"))};
    gAny original(gDictionary{{"list", gAny(inner)}, {"n", gAny(2)}});
    gAny copy = original;
    boost::any_cast<gArray&>(boost::any_cast<gDictionary&>(copy)["list"])[0] = gAny(99);
    const gArray& kept = As<gArray>(As<gDictionary>(original).at("list"));
    EXPECT_EQ(As<int>(kept[0]), 1);
    EXPECT_EQ(kept[0].ToText(), "1");  // the to-text function travels with the copy

    gAny assigned;
    assigned.Assign(original);
    EXPECT_EQ(As<gDictionary>(assigned).size(), 2u);
    gAny replaced(std::string("s"), &gAny::ToString<std::string>);
    replaced.Assign(gAny(3.0));
    EXPECT_EQ(replaced.ToText(), "");  // payload and function replaced together
    EXPECT_EQ(As<double>(replaced), 3.0);
}

TEST(gPlist, LoadReplacesEntriesAndAFailedLoadKeepsThem) {
    gPlist list;
    list.setInt("old", 1);
    EXPECT_TRUE(list.loadBuffer(kSimpleXml, sizeof kSimpleXml - 1));
    EXPECT_FALSE(list.hasKey("old"));
    EXPECT_EQ(list.getInt("i"), 7);

    const std::string rootArray = "<plist><array><integer>1</integer></array></plist>";
    EXPECT_THROW(list.loadBuffer(rootArray.data(), static_cast<unsigned>(rootArray.size())),
                 boost::bad_any_cast);
    const std::string broken = "<plist><dict><key>a</key></dict></plist>";
    EXPECT_THROW(list.loadBuffer(broken.data(), static_cast<unsigned>(broken.size())), std::runtime_error);
    EXPECT_THROW(list.loadBuffer(nullptr, 0), std::runtime_error);
    const std::vector<unsigned char> badBinary = data_test::Text("bplist00 too short");
    EXPECT_THROW(list.loadBuffer(badBinary.data(), static_cast<unsigned>(badBinary.size())),
                 std::runtime_error);
    EXPECT_EQ(list.getInt("i"), 7);
    EXPECT_EQ(list.getEntries().size(), 6u);
}

TEST(gPlist, XmlSaveAndLoad) {
    gPlist list;
    list.setInt("count", 3);
    list.setString("name", "Ann");
    list.setBool("flag", true);
    list.setFloat("volume", 0.75f);

    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    EXPECT_TRUE(list.saveXml(root));
    EXPECT_STREQ(root.attribute("version").value(), "1.0");
    EXPECT_EQ(std::distance(root.begin(), root.end()), 1);
    EXPECT_STREQ(root.first_child().name(), "dict");

    gPlist back;
    EXPECT_FALSE(back.loadXml(pugi::xml_node()));
    EXPECT_TRUE(back.loadXml(root));
    EXPECT_EQ(back.getInt("count"), 3);
    EXPECT_EQ(back.getString("name"), "Ann");
    EXPECT_TRUE(back.getBool("flag"));
    EXPECT_EQ(As<double>(*back.getValue("volume")), 0.75);  // floats come back as doubles
}

TEST(gPlist, BinarySaveAndLoadThroughTheFileStream) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ksm_plist_" + std::to_string(::getpid()) + ".bin"))
            .string();
    std::remove(path.c_str());
    gPlist list;
    list.setInt("player_money", 120);
    list.setString("name", "Bob");
    {
        KCBinaryFile file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_TRUE(list.saveBinary(file));
        file.WriteInt(0x12345678);  // whatever follows the block stays unread
    }
    std::vector<unsigned char> expected = data_test::EncodeBinary(gAny(list.getEntries()));
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(raw.size(), 4 + expected.size() + 4);
        const uint32_t length = raw[0] | raw[1] << 8 | raw[2] << 16 | uint32_t(raw[3]) << 24;
        EXPECT_EQ(length, expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), raw.begin() + 4));
    }
    {
        KCBinaryFile file;
        ASSERT_TRUE(file.Open(path));
        gPlist back;
        EXPECT_TRUE(back.loadBinary(file));
        EXPECT_EQ(back.getInt("player_money"), 120);
        EXPECT_EQ(back.getString("name"), "Bob");
        int32_t after = 0;
        EXPECT_TRUE(file.ReadInt(after));
        EXPECT_EQ(after, 0x12345678);
    }
    std::remove(path.c_str());
}

TEST(gPlist, DamagedLengthPrefixesAreRefused) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ksm_plist_len_" + std::to_string(::getpid()) + ".bin"))
            .string();
    struct Case {
        int32_t length;
        size_t bytesAfter;
        const char* error;
    };
    const Case cases[] = {
        {0, 0, "Plist: Empty plist data"},
        {-5, 16, "Plist: binary block longer than the file"},
        {0x7FFFFFFF, 16, "Plist: binary block longer than the file"},
        {64, 63, "Plist: binary block longer than the file"},
    };
    for (const Case& c : cases) {
        std::remove(path.c_str());
        {
            KCBinaryFile file;
            ASSERT_TRUE(file.Open(path));
            file.WriteInt(c.length);
            for (size_t i = 0; i < c.bytesAfter; ++i)
                file.WriteByte(0);
        }
        KCBinaryFile file;
        ASSERT_TRUE(file.Open(path));
        gPlist list;
        list.setInt("kept", 1);
        try {
            list.loadBinary(file);
            ADD_FAILURE() << "length " << c.length << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error) << "length " << c.length;
        }
        EXPECT_EQ(list.getInt("kept"), 1);
    }
    std::remove(path.c_str());
}
