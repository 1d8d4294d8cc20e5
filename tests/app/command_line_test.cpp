// The command line as a property map, and what main returns.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/command_line.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/base/property_map.h"

namespace KSM {
namespace {

// Key -> text view; booleans read "1".
using Table = std::map<std::string, std::string>;

// Flattens the parsed map into plain strings so that a case can be compared with one equality. The
// map belongs to the caller, so it is deleted once its entries are copied.
Table Parse(const std::vector<const char*>& args) {
    KCPropertyMap* map = ParseCommandLine(static_cast<int>(args.size()), args.data());
    Table table;
    for (const auto& entry : *map) table[entry.first] = entry.second.GetString();
    delete map;
    return table;
}

TEST(CommandLine, KeysValuesAndBooleans) {
    struct Case {
        const char* what;
        std::vector<const char*> args;
        Table expected;
    };
    // A leading dash opens a key and the next argument becomes its value unless it starts with a
    // dash too. In "-a -b x" the key a is therefore closed as "1" and b takes x. In "-a one two"
    // the key is already filled by one, so two has no key to go to.
    const Case cases[] = {
        {"no arguments but the program", {"/usr/bin/game"}, {}},
        {"nothing at all", {}, {}},
        {"key value, then a key at the end", {"game", "-level", "pack1/level03.xml", "-debug"},
         {{"level", "pack1/level03.xml"}, {"debug", "1"}}},
        {"key followed by a key", {"game", "-a", "-b", "x"}, {{"a", "1"}, {"b", "x"}}},
        {"two values: the second is ignored", {"game", "-a", "one", "two"}, {{"a", "one"}}},
        {"value before any key is ignored", {"game", "stray", "-a", "v"}, {{"a", "v"}}},
        {"a key given twice keeps its last value", {"game", "-a", "one", "-a", "two"}, {{"a", "two"}}},
        {"a later boolean replaces a value", {"game", "-a", "one", "-a"}, {{"a", "1"}}},
        {"keys are case-sensitive", {"game", "-Level", "x", "-level", "y"}, {{"Level", "x"}, {"level", "y"}}},
        {"only the leading dash goes", {"game", "--long", "v"}, {{"-long", "v"}}},
        {"a program path with a dash is a key", {"-game", "v"}, {{"game", "v"}}},
    };
    // Whole tables are compared, so an unexpected extra key fails a case just as a missing one
    // does.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.args), c.expected) << c.what;
}

// One stored text answers several typed reads: "12.5" gives 12 as an integer and 12.5 as a float.
TEST(CommandLine, ValuesKeepEveryView) {
    const char* args[] = {"game", "-scale", "12.5", "-debug"};
    KCPropertyMap* map = ParseCommandLine(4, args);
    EXPECT_EQ(map->Get("scale").GetInt(), 12);
    EXPECT_FLOAT_EQ(map->Get("scale").GetFloat(), 12.5f);
    EXPECT_TRUE(map->Get("debug").GetBool());
    EXPECT_FALSE(map->Has("game"));
    delete map;
}

int gEntryCalls = 0;
// The result depends on the parsed "level" key, so the exit code also shows whether parsing came
// before the call.
int32_t Entry(uintptr_t) {
    ++gEntryCalls;
    // The command line is ready when the entry runs.
    return gCommandLine != nullptr && gCommandLine->Has("level") ? KS_EXIT_NORMAL : 1;
}

TEST(CommandLine, MainReturnsTheEntryResult) {
    // The slot is global to the test program, so its earlier content is put aside and restored at
    // the end.
    KCCallback* saved = OnEntry;
    OnEntry = nullptr;
    const char* none[] = {"game"};
    // Without an entry the call reports KS_NO_RECORD, yet the command line is still parsed, here
    // into an empty map.
    EXPECT_EQ(RunMain(1, none), KS_NO_RECORD);
    ASSERT_NE(gCommandLine, nullptr);
    EXPECT_EQ(gCommandLine->Size(), 0u);

    OnEntry = KCCallback::Create(&Entry);
    const char* args[] = {"game", "-level", "a/b.xml"};
    // The map of the first run is still in gCommandLine at this point; the checks below need it
    // replaced by the new arguments.
    EXPECT_EQ(RunMain(3, args), 100500);
    EXPECT_EQ(gEntryCalls, 1);
    EXPECT_EQ(gCommandLine->Get("level").GetString(), "a/b.xml");

    delete OnEntry;
    OnEntry = saved;
    // The map outlives RunMain, so it is freed here, and the slot is cleared to leave no dangling
    // pointer for later tests.
    delete gCommandLine;
    gCommandLine = nullptr;
}

}  // namespace
}  // namespace KSM
