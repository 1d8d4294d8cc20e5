// The card-face table, the required descriptions and the language mounts.
#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/data/localization.h"
#include "engine/files/resource_repository.h"
#include "engine/base/text.h"
#include "game/core/app.h"
#include "game_fixture.h"
#include "support/locale_env.h"

namespace {

using game_test::EngineFixture;
using game_test::GameFolders;

// Checks the card-face table, the descriptions start-up cannot do without, and the choice of
// language folder. The fixtures shape the data folder in PrepareResources, so that StartGame
// already meets the changed files. The language tests then call MountLanguage, which records the
// mounted groups and the language folder, and WindowTitle reads a text back through the resource
// repository to show that the folder's strings are really the ones in use.
class CardFacesTest : public EngineFixture {};

TEST_F(CardFacesTest, EachIdNamesItsSheetAndAnUnknownIdGivesEmptyText) {
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(App()->GetCardFacesFile(0), "data/share/image/cards faces_0.png");
    EXPECT_EQ(App()->GetCardFacesFile(1), "data/share/image/cards faces_1.png");
    // This count must come before the lookup below, which itself adds the entry: 0 before it, 1
    // after it.
    EXPECT_EQ(App()->GetCardFaces().count(7), 0u);
    EXPECT_EQ(App()->GetCardFacesFile(7), "");
    // The unknown id is entered, with empty text.
    ASSERT_EQ(App()->GetCardFaces().count(7), 1u);
    // at() throws for a missing key, so the assertion above has to hold first.
    EXPECT_EQ(App()->GetCardFaces().at(7), "");
}

// Replaces the card-face list with one that holds three odd cases at once: id 3 given twice, a
// face without an id, and a face with id 9 under a second child of the root.
class CardFacesListTest : public EngineFixture {
    void PrepareResources() override {
        GameFolders::Write("data/share/main/other/cards_faces.xml",
                           "<cards><faces><face id=\"3\" file=\"first.png\"/><face id=\"3\" file=\"second.png\"/>"
                           "<face file=\"no_id.png\"/></faces><other><face id=\"9\" file=\"x.png\"/></other>"
                           "</cards>");
    }
};

TEST_F(CardFacesListTest, AnIdGivenTwiceKeepsItsFirstFileAndAMissingIdIsZero) {
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(App()->GetCardFacesFile(3), "first.png");
    // The face without an id is stored under 0, so "no_id.png" answers for id 0.
    EXPECT_EQ(App()->GetCardFacesFile(0), "no_id.png");
    // Only the first child of the root lists faces.
    EXPECT_EQ(App()->GetCardFacesFile(9), "");
}

// A description the start-up needs ends the program with the load error.
struct RequiredCase {
    const char* name;
    // Used twice: the fixture removes this file, and the death test looks for its name in the
    // error output.
    const char* file;
};

void PrintTo(const RequiredCase& c, std::ostream* out) { *out << c.name; }

class RequiredFileDeathTest : public EngineFixture, public ::testing::WithParamInterface<RequiredCase> {
    // The removal belongs here and not in the test body, since the death test's child process runs
    // the fixture's preparation again before it reaches StartGame.
    void PrepareResources() override { GameFolders::Remove(std::string("data/share/main/other/") + GetParam().file); }
};

TEST_P(RequiredFileDeathTest, AMissingDescriptionEndsTheProgram) {
    // The threadsafe style starts the test program afresh for the child process instead of going
    // on from a fork, which matters if threads are already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 255 and its error output must match the file name. The name is
    // used as a pattern, so its dot matches any character.
    EXPECT_EXIT(StartGame(), ::testing::ExitedWithCode(255), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, RequiredFileDeathTest,
                         ::testing::Values(RequiredCase{"Ears", "ears.xml"},
                                           RequiredCase{"CardFaces", "cards_faces.xml"}),
                         [](const ::testing::TestParamInfo<RequiredCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- languages --------------------------------------------------------------

class LanguageTest : public EngineFixture {
protected:
    // Fixes which of the listed groups exist, so that the expected mounts do not depend on what
    // else the sample data holds.
    void PrepareResources() override {
        // Two of the listed groups exist; the others are skipped.
        GameFolders::Write("data/share/font/fonts.xml", "<fonts/>");
        GameFolders::Write("data/share/sound/sound.xml", "<sound/>");
        GameFolders::Remove("data/share/image/cards");
        GameFolders::Remove("data/share/image/table");
        GameFolders::Remove("data/share/fx");
    }

    std::string WindowTitle() {
        pugi::xml_document* strings = KSM::gResourceRepository->GetXml("strings.xml");
        if (!strings)
            return "<none>";
        KSM::KCLocalization table;
        table.Load(*strings);
        // Pairs with GetXml above. The document is not touched after this; the title comes from
        // the local table.
        KSM::gResourceRepository->Release("strings.xml");
        return table.GetText("windowtitle");
    }
};

TEST_F(LanguageTest, TheListedGroupsAndTheLanguageFolderAreMountedAndUnmounted) {
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
    // Every listed group that the sample data holds is mounted, in list order;
    // a listed group with no folder fails to mount and is not recorded.
    std::vector<std::string> present;
    // The order of this list is the order expected of the mounts. With this fixture's folders it
    // leaves "data/share/font" and "data/share/sound".
    for (const char* group : {"data/share/font", "data/share/fx", "data/share/image/cards",
                              "data/share/image/table", "data/share/sound"})
        if (std::filesystem::is_directory(game_test::GameFolders::Resources() + "/" + group))
            present.push_back(group);
    // With nothing present, an empty mount list would match and the comparison below would prove
    // nothing.
    ASSERT_FALSE(present.empty());
    const std::vector<std::string>& mounts = App()->GetLanguageMounts();
    // The language folder is not among these mounts; it is kept apart and read with
    // GetLanguageFolder.
    EXPECT_EQ(mounts, present);
    EXPECT_EQ(App()->GetLanguageFolder(), "data/en");
    EXPECT_NE(KSM::gResourceRepository->FindGroup("data/en"), nullptr);
    EXPECT_NE(KSM::gResourceRepository->FindGroup("data/share/font"), nullptr);
    EXPECT_EQ(WindowTitle(), "Pair Patience");

    // Mounting again first takes the earlier mounts back.
    ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
    // Had the earlier mounts been kept, each group would be listed twice.
    EXPECT_EQ(App()->GetLanguageMounts(), present);

    App()->UnmountLanguage();
    EXPECT_TRUE(App()->GetLanguageMounts().empty());
    EXPECT_EQ(App()->GetLanguageFolder(), "");
    // The group is looked up only after a collection, as unmounting alone is not taken to drop it
    // from the repository.
    KSM::gResourceRepository->CollectGarbage();
    EXPECT_EQ(KSM::gResourceRepository->FindGroup("data/share/font"), nullptr);
}

TEST_F(LanguageTest, TheSettingsLanguageChoosesTheFolder) {
    // Has to be written before StartGame, which reads the settings.
    GameFolders::Write("game.plist", "<plist version=\"1.0\"><dict><key>edition</key><string>pair</string>"
                                     "<key>lang</key><string>ru</string></dict></plist>");
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
    EXPECT_EQ(App()->GetLanguageFolder(), "data/ru");
    // The folder name alone would not show which strings are found; the Russian title does. It is
    // converted because the table gives UTF-8 text.
    EXPECT_EQ(WindowTitle(), KSM::WideToUtf8(L"Пасьянс «Пары»"));
}

// The desktop's language replaces "lang" when the data ships it; otherwise
// the settings file's stands.
struct SystemLanguageCase {
    const char* name;
    const char* settingsLang;  // "lang" of "game.plist"
    // The three locale variables, strongest first: LC_ALL goes before LC_MESSAGES, and that before
    // LANG. nullptr means the case gives no value. In "AllCOverridesLang" the C in LC_ALL hides
    // the Russian LANG, so the settings' "en" stands.
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* folder;  // the language folder mounted
};

void PrintTo(const SystemLanguageCase& c, std::ostream* out) { *out << c.name; }

class SystemLanguageTest : public LanguageTest, public ::testing::WithParamInterface<SystemLanguageCase> {
protected:
    void PrepareResources() override {
        // The base lays out the group folders, which the mount in this test needs as well; only
        // game.plist is then replaced.
        LanguageTest::PrepareResources();
        GameFolders::Write("game.plist", std::string("<plist version=\"1.0\"><dict><key>edition</key><string>pair</string>"
                                                     "<key>lang</key><string>") +
                                             GetParam().settingsLang + "</string></dict></plist>");
    }
};

TEST_P(SystemLanguageTest, TheDesktopsLanguageWhenTheGameShipsIt) {
    const SystemLanguageCase& c = GetParam();
    // Made before StartGame so that start-up sees these variables, and named so that it lives
    // until the end of the test, past the mount.
    const test_support::KCLocaleEnvironment environment(c.lcAll, c.lcMessages, c.lang);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
    EXPECT_EQ(App()->GetLanguageFolder(), c.folder);
    // The folder is wrapped in std::string because comparing two char pointers would compare
    // addresses, not text.
    EXPECT_EQ(WindowTitle(), std::string(c.folder) == "data/ru" ? KSM::WideToUtf8(L"Пасьянс «Пары»") : "Pair Patience");
    // "lang" is the language in force; the settings language stays the
    // file's own, for the fallback of the language mount.
    EXPECT_EQ("data/" + App()->GetSettings()->getString("lang"), c.folder);
    // In the case "Russian" this is still "en" while "lang" has become "ru".
    EXPECT_EQ(App()->GetSettingsLanguage(), c.settingsLang);
}

// Only the language part of a locale picks the folder: "ru_RU.UTF-8" leads to "data/ru". C, POSIX
// and C.UTF-8 name no language, and "xx" and "de" have no folder in the sample, so in those cases
// the settings' language is mounted.
INSTANTIATE_TEST_SUITE_P(
    Locales, SystemLanguageTest,
    ::testing::Values(SystemLanguageCase{"Russian", "en", nullptr, nullptr, "ru_RU.UTF-8", "data/ru"},
                      SystemLanguageCase{"RussianOverRussianSettings", "ru", nullptr, nullptr, "ru_RU.UTF-8", "data/ru"},
                      SystemLanguageCase{"EnglishOverRussianSettings", "ru", nullptr, nullptr, "en_GB.UTF-8", "data/en"},
                      SystemLanguageCase{"UnknownLanguage", "en", nullptr, nullptr, "xx_YY.UTF-8", "data/en"},
                      SystemLanguageCase{"LanguageNotShipped", "ru", nullptr, nullptr, "de_DE.UTF-8", "data/ru"},
                      SystemLanguageCase{"C", "en", nullptr, nullptr, "C", "data/en"},
                      SystemLanguageCase{"POSIX", "ru", nullptr, nullptr, "POSIX", "data/ru"},
                      SystemLanguageCase{"CUtf8", "ru", nullptr, nullptr, "C.UTF-8", "data/ru"},
                      SystemLanguageCase{"NoLocaleSet", "ru", nullptr, nullptr, nullptr, "data/ru"},
                      SystemLanguageCase{"AllOverridesLang", "en", "ru_RU.UTF-8", nullptr, "en_US.UTF-8", "data/ru"},
                      SystemLanguageCase{"AllCOverridesLang", "en", "C", nullptr, "ru_RU.UTF-8", "data/en"},
                      SystemLanguageCase{"MessagesOverLang", "en", nullptr, "ru_RU.UTF-8", "en_US.UTF-8", "data/ru"}),
    [](const ::testing::TestParamInfo<SystemLanguageCase>& info) { return std::string(info.param.name); });

// A language the sample data lacks is taken once the data ships its folder.
class ShippedLanguageTest : public LanguageTest {
protected:
    void PrepareResources() override {
        LanguageTest::PrepareResources();
        std::string strings = GameFolders::Read(GameFolders::Resources() + "/data/en/strings.xml");
        const std::string from = "Pair Patience";
        // The English file must contain this title: if find came back with npos, replace would
        // throw std::out_of_range. Only the first occurrence is changed.
        strings.replace(strings.find(from), from.size(), "Paar-Patience");
        GameFolders::Write("data/de/strings.xml", strings);
    }
};

TEST_F(ShippedLanguageTest, AnyLanguageFolderOfTheDataCounts) {
    // The region differs from the usual one on purpose: "de_AT" still has to lead to "data/de".
    const test_support::KCLocaleEnvironment german(nullptr, nullptr, "de_AT.UTF-8");
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
    EXPECT_EQ(App()->GetLanguageFolder(), "data/de");
    EXPECT_EQ(WindowTitle(), "Paar-Patience");
}

// "lang" set to a language the data lacks (as the system's language is on
// other platform kinds) falls back to the settings file's.
TEST_F(LanguageTest, AMissingLanguageFallsBackToTheSettingsLanguage) {
    ASSERT_TRUE(StartGame());
    // Set after StartGame and before the mount, so only the language in force changes. The
    // settings language is still the file's "en", which the mount falls back to.
    App()->GetSettings()->setString("lang", "xx");
    ASSERT_TRUE(App()->MountLanguage("data/share/main/other resource_list.xml"));
    EXPECT_EQ(App()->GetLanguageFolder(), "data/en");
    EXPECT_EQ(WindowTitle(), "Pair Patience");
}

TEST_F(LanguageTest, NoLanguageFolderOrNoListFails) {
    // Here the settings file itself names the missing language, so the fallback leads to the same
    // absent folder and the mount has nothing left to try.
    GameFolders::Write("game.plist", "<plist version=\"1.0\"><dict><key>edition</key><string>pair</string>"
                                     "<key>lang</key><string>xx</string></dict></plist>");
    // Start-up still succeeds; the language folder is needed only by the mount.
    ASSERT_TRUE(StartGame());
    EXPECT_FALSE(App()->MountLanguage("data/share/main/other resource_list.xml"));
    // A failed mount leaves no language folder recorded.
    EXPECT_EQ(App()->GetLanguageFolder(), "");
    EXPECT_FALSE(App()->MountLanguage("data/share/main/other no_such_list.xml"));
}

}  // namespace
