// The settings file, the edition list and the user's copy of the settings:
// missing and broken files, absent keys, the edition box, and the save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "game/core/app.h"
#include "game_fixture.h"
#include "support/file_size_limit.h"

namespace {

using game_test::EngineFixture;
using game_test::GameFolders;

// Wraps ready-made key and value elements in the outer plist and dict tags. The body goes in
// unescaped, so callers pass well-formed XML.
std::string Plist(const std::string& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody +
           "</dict></plist>\n";
}

// A boolean in this format is an empty element whose tag name is the value, so fullscreen = true
// gives <key>fullscreen</key><true/>.
std::string Settings(const std::string& edition, bool fullscreen) {
    return Plist("<key>edition</key><string>" + edition + "</string><key>lang</key><string>en</string>" +
                 "<key>fullscreen</key><" + (fullscreen ? "true" : "false") + "/>");
}

// ---- start-up faults --------------------------------------------------------

struct StartCase {
    // Doubles as the suffix of the generated test name, so it must be unique in the table and made
    // of letters and digits.
    const char* name;
    // Changes the files before the start; an empty lambda keeps the sample data as it is.
    std::function<void()> prepare;
    // The answer expected from StartGame().
    bool initialised;
    // The edition box's text; empty when no box may show.
    std::string box;
};

// gtest finds this overload by argument lookup and prints the case's name. Without it a failure
// would show the struct as raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

// The base class supplies the hook and the parameter supplies its work, so one test body serves
// all the start-up faults.
class StartFaultTest : public EngineFixture, public ::testing::WithParamInterface<StartCase> {
    void PrepareResources() override { GetParam().prepare(); }
};

// Compares both the answer of the start and what it wrote to stderr, since a failed start may be
// silent or may show the box.
TEST_P(StartFaultTest, InitAnswersAndShowsOnlyTheEditionBox) {
    const StartCase& c = GetParam();
    // The capture must open before the start and be fetched right after it, so that it holds the
    // start's output alone.
    testing::internal::CaptureStderr();
    const bool initialised = StartGame();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(initialised, c.initialised);
    // The expected text includes the line end, so a longer message that merely begins the same way
    // does not pass. For the edition solo the search is for: Error: EDITION with name "solo" not
    // found, then a newline.
    if (c.box.empty())
        EXPECT_EQ(errors.find("Error:"), std::string::npos) << errors;
    else
        EXPECT_NE(errors.find("Error: " + c.box + "\n"), std::string::npos) << errors;
}

const char kNotAList[] = "this is not a property list";

// A missing or unreadable game.plist fails without a box, while a missing or unreadable edition
// list ends like an unknown name: the box names the edition that game.plist asked for, "pair" in
// the sample data.
INSTANTIATE_TEST_SUITE_P(
    Files, StartFaultTest,
    ::testing::Values(
        StartCase{"SampleData", [] {}, true, ""},
        StartCase{"NoSettingsFile", [] { GameFolders::Remove("game.plist"); }, false, ""},
        StartCase{"SettingsTheCodecRefuses", [] { GameFolders::Write("game.plist", kNotAList); }, false, ""},
        StartCase{"SettingsBinaryGarbage", [] { GameFolders::Write("game.plist", "bplist00\x01\x02"); }, false,
                  ""},
        StartCase{"NoEditionsFile", [] { GameFolders::Remove("data/share/main/other/editions.plist"); }, false,
                  "EDITION with name \"pair\" not found"},
        StartCase{"EditionsTheCodecRefuses",
                  [] { GameFolders::Write("data/share/main/other/editions.plist", kNotAList); }, false,
                  "EDITION with name \"pair\" not found"},
        StartCase{"UnknownEdition", [] { GameFolders::Write("game.plist", Settings("solo", false)); }, false,
                  "EDITION with name \"solo\" not found"},
        StartCase{"SettingsWithoutEdition",
                  [] { GameFolders::Write("game.plist", Plist("<key>lang</key><string>en</string>")); }, false,
                  "EDITION with name \"\" not found"},
        StartCase{"EditionThatIsNoDictionary",
                  [] {
                      // The key "pair" is present but holds a string, which must count as not
                      // found just as a missing key does.
                      GameFolders::Write("data/share/main/other/editions.plist",
                                         Plist("<key>pair</key><string>pair</string>"));
                  },
                  false, "EDITION with name \"pair\" not found"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// ---- absent edition keys ----------------------------------------------------

class BareEditionTest : public EngineFixture {
    // The edition has a product and a company but none of the optional switches, and its "chain"
    // is a string where a boolean belongs.
    void PrepareResources() override {
        GameFolders::Write("data/share/main/other/editions.plist",
                           Plist("<key>pair</key><dict><key>product</key><string>Bare</string>"
                                 "<key>company</key><string>Nobody</string>"
                                 "<key>chain</key><string>yes</string></dict>"));
    }
};

// Reading an absent key must be harmless: strings come back empty and booleans false, so an
// edition need list only what it turns on.
TEST_F(BareEditionTest, AbsentKeysReadFalseOrEmpty) {
    // Fatal on failure, because the lines below use the edition that a successful start has
    // chosen.
    ASSERT_TRUE(StartGame());
    KSM::gPlist* edition = App()->GetEdition();
    EXPECT_FALSE(App()->HasInApp());
    EXPECT_EQ(edition->getString("leaderboard"), "");
    EXPECT_EQ(edition->getString("url_file"), "");
    EXPECT_FALSE(edition->getBool("bowling"));
    EXPECT_FALSE(edition->getBool("default_player"));
    // A "chain" that is no boolean does not turn the chain rules on.
    EXPECT_EQ(App()->GetChainMode(), 0);
    // The user folder is the application-data folder, then company, then product, with a closing
    // slash. Callers append file names directly, so that slash has to stay.
    EXPECT_EQ(App()->GetUserDataPath(), GameFolders::AppData() + "/Nobody/Bare/");
}

// ---- the user's copy --------------------------------------------------------

struct CopyCase {
    const char* name;
    // The value written to game.plist, which is what counts when no copy can be read.
    bool gameFullscreen;
    // With nullopt no file is written at all, which differs from a file with bad content.
    std::optional<std::string> copy;
    // The mode expected once game.plist and the copy have been weighed against each other.
    bool fullscreen;
    // The expected answer of LoadUserSettings(): false both for a missing copy and for a broken
    // one.
    bool read;
    // Tells those two apart: a broken copy leaves a file with the suffix .damaged, a missing one
    // leaves nothing.
    bool keptDamaged;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class UserCopyTest : public EngineFixture, public ::testing::WithParamInterface<CopyCase> {
    // Both files must be in place before the test body starts the game, because the start itself
    // reads them.
    void PrepareResources() override {
        const CopyCase& c = GetParam();
        GameFolders::Write("game.plist", Settings("pair", c.gameFullscreen));
        if (c.copy) {
            // An ofstream does not create folders; without this it would fail to open and the case
            // would run as if there were no copy. The temporary stream closes at the end of its
            // statement, so the bytes are on file before the start.
            game_test::fs::create_directories(GameFolders::UserFolder());
            std::ofstream(GameFolders::UserFolder() + "game.plist", std::ios::binary) << *c.copy;
        }
    }
};

// Runs one start per case and checks the mode, the answer of an explicit load, and what is left on
// disk.
TEST_P(UserCopyTest, OnlyFullscreenComesBackFromTheCopy) {
    const CopyCase& c = GetParam();
    // A desktop larger than the design size forces nothing.
    ASSERT_TRUE(StartGame(1600, 1200));
    // Checked ahead of the explicit load below, so the value comes from the start itself.
    EXPECT_EQ(App()->IsFullscreen(), c.fullscreen);
    // The application object keeps its own flag, which must agree with the game's.
    EXPECT_EQ(KSM::KCApplication::instance()->fullscreen, c.fullscreen);
    EXPECT_EQ(App()->LoadUserSettings(gcApp::kSettingsFile), c.read);
    EXPECT_EQ(game_test::fs::exists(GameFolders::UserFolder() + "game.plist.damaged"), c.keptDamaged);
    // Nothing but "fullscreen" is taken from it.
    EXPECT_EQ(App()->GetSettings()->getString("edition"), "pair");
}

// Names the edition solo on purpose: taking it over would show up in the edition check of the
// test.
const std::string kCopyFullscreen =
    "<?xml version=\"1.0\"?><root version=\"1.0\"><dict><key>edition</key><string>solo</string>"
    "<key>fullscreen</key><true/></dict></root>";
// A readable copy with no "fullscreen" key. It counts as windowed even when game.plist says
// fullscreen, so the game's value is no fallback for a copy that was read.
const std::string kCopyWithoutKey =
    "<?xml version=\"1.0\"?><root version=\"1.0\"><dict><key>lang</key><string>ru</string></dict></root>";
// Well-formed XML whose root holds an array instead of a dictionary, so it gets past the XML
// parser and is refused afterwards.
const std::string kCopyNoList = "<?xml version=\"1.0\"?><root version=\"1.0\"><array/></root>";

// With game.plist at fullscreen, the last three cases differ only in the copy: a readable one
// without the key gives windowed, while the two broken ones leave fullscreen on.
INSTANTIATE_TEST_SUITE_P(
    Copies, UserCopyTest,
    ::testing::Values(CopyCase{"NoCopyWindowed", false, std::nullopt, false, false, false},
                      CopyCase{"NoCopyFullscreen", true, std::nullopt, true, false, false},
                      CopyCase{"CopySaysFullscreen", false, kCopyFullscreen, true, true, false},
                      CopyCase{"CopyWithoutTheKeyIsWindowed", true, kCopyWithoutKey, false, true, false},
                      CopyCase{"CopyThatIsNoXml", true, std::string("\x01\x02 not xml <"), true, false, true},
                      CopyCase{"CopyTheCodecRefuses", true, kCopyNoList, true, false, true}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// ---- saving -----------------------------------------------------------------

class SaveSettingsTest : public EngineFixture {};

// Pins the exact bytes at the head and the indentation, so a change in the writer's layout shows
// here.
TEST_F(SaveSettingsTest, TheCopyIsAnXmlListUnderRootWrittenInOneStep) {
    ASSERT_TRUE(StartGame());
    App()->SetFullscreen(true);
    ASSERT_TRUE(App()->SaveSettings());
    const std::string path = GameFolders::UserFolder() + "game.plist";
    const std::string text = GameFolders::Read(path);
    // Guards the substr calls below: substr throws when its start lies past the end of the text.
    ASSERT_GE(text.size(), 3u);
    // The UTF-8 byte order mark takes the first three bytes, so the XML declaration, 21 characters
    // long, begins at offset 3.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(text.substr(3, 21), "<?xml version=\"1.0\"?>") << text;
    EXPECT_NE(text.find("<root version=\"1.0\">\n\t<dict>\n\t\t<key>"), std::string::npos) << text;
    EXPECT_NE(text.find("<key>fullscreen</key>\n\t\t<true />"), std::string::npos) << text;
    // The temporary file beside the copy must be gone once the save has succeeded.
    EXPECT_FALSE(game_test::fs::exists(path + ".tmp"));

    // What was saved is what the next start reads back.
    App()->SetFullscreen(false);
    // The mode was just set to false in memory, so the true found next can have come only from the
    // file.
    EXPECT_TRUE(App()->LoadUserSettings(gcApp::kSettingsFile));
    EXPECT_TRUE(App()->IsFullscreen());
}

// On a full disk the user's copy stays as it was, one line says why, and the
// game goes on with its settings. The copy is small enough that the stream
// holds all of it until it is closed, where alone the failure shows.
TEST_F(SaveSettingsTest, AFullDiskKeepsTheOldCopyByteForByte) {
    ASSERT_TRUE(StartGame());
    App()->SetFullscreen(true);
    ASSERT_TRUE(App()->SaveSettings());
    const std::string path = GameFolders::UserFolder() + "game.plist";
    const std::string before = GameFolders::Read(path);
    // Memory now says windowed while the file says fullscreen, which lets the checks below tell
    // the two apart.
    App()->SetFullscreen(false);
    // Nothing at all, half the old copy, and one byte short of it: for 400 bytes the limits are 0,
    // 200 and 399. The subtraction is unsigned, so the old copy must not be empty.
    for (const size_t limit : {size_t(0), before.size() / 2, before.size() - 1}) {
        SCOPED_TRACE(limit);
        // The lambda reports through its return code, which arrives as run.status: 1 to 4 name the
        // check that failed and 0 means that all held.
        const file_size_limit::ChildRun run = file_size_limit::Run(limit, [&] {
            if (App()->SaveSettings())
                return 1;
            // A failed save must not alter the mode in memory, which is still windowed.
            if (App()->IsFullscreen())
                return 2;
            // Lifted before the reload, so that the load is not tried under the limit.
            if (!file_size_limit::Lift())
                return 3;
            // What the next start reads back is the old copy.
            if (!App()->LoadUserSettings(gcApp::kSettingsFile) || !App()->IsFullscreen())
                return 4;
            return 0;
        });
        EXPECT_EQ(run.status, 0) << "the first check that failed";
        // Compared with the very first copy on each pass, so damage done under one limit is
        // reported under that limit.
        EXPECT_EQ(GameFolders::Read(path), before);
        EXPECT_FALSE(game_test::fs::exists(path + ".tmp"));
        EXPECT_TRUE(file_size_limit::SaysOnceThatItFailed(run.errors, path));
    }
}

TEST_F(SaveSettingsTest, WithoutAnApplicationDataFolderNothingIsSavedAndOneLineSaysSo) {
    // Copied into strings because unsetenv may invalidate the pointers from getenv. Both variables
    // must be set on entry, since a string cannot be built from null.
    const std::string home = std::getenv("HOME");
    const std::string data = std::getenv("XDG_DATA_HOME");
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    testing::internal::CaptureStderr();
    const bool initialised = StartGame();
    // The second save runs only if the first returned false, so a false result proves that both
    // were tried and both failed. Two attempts are needed to show that the message is not
    // repeated.
    const bool saved = App()->SaveSettings() || App()->SaveSettings();
    const std::string userPath = App()->GetUserDataPath();
    const std::string errors = testing::internal::GetCapturedStderr();
    // Restored ahead of the expectations, so the checks below and later tests see the usual
    // environment.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_TRUE(initialised);
    EXPECT_FALSE(saved);
    EXPECT_EQ(userPath, "");
    size_t lines = 0;
    // Counts the mentions across the start and both saves; resuming at at + 1 keeps find from
    // returning the same hit for ever.
    for (size_t at = errors.find("application-data"); at != std::string::npos;
         at = errors.find("application-data", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << errors;
    EXPECT_TRUE(game_test::fs::is_empty(GameFolders::AppData()));
}

}  // namespace
