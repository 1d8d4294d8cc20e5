// The profiles file "players.save": what goes in comes back, and a damaged
// file is read as far as it is sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/binary_file.h"
#include "game/core/player.h"
#include "support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// Sends player profiles through a real file and checks what a fresh KCPlayerList makes of it. The
// fixture gives each test its own temporary directory and removes it afterwards. Files come from
// KCPlayerList::Save, from records written field by field through KCBinaryFile, or from a stored
// sample, and Load then reads them into a list that shares no memory with the writer. One further
// test outside the fixture fills a player from XML instead.
class PlayersFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place with a unique ending, so it needs a writable
        // buffer, and pattern holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "ksm_players_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Only the root exists at this point. A test that writes the file without Save must create
        // this folder first, and the closing slash lets file names be appended directly.
        folder = m_root + "/user/folder/";
    }
    void TearDown() override {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    // The two volumes differ, as do the two flags, so fields swapped between writing and reading
    // would show. 0.25 and 0.75 are exact in binary, which allows comparing them with EXPECT_EQ.
    // The player is a plain new: a test that never adds it to a list deletes it itself.
    static gPlayer_Solitaire* MakePlayer(const wchar_t* name, int money) {
        auto* player = new gPlayer_Solitaire;
        player->SetName(name);
        player->SetCounter("player_money", money);
        player->SetSoundVolume(0.25f);
        player->SetMusicVolume(0.75f);
        player->SetPassedTutorial(true);
        player->SetGameCursor(false);
        player->GetItems()["joker_pack"] = 3;
        return player;
    }

    // Two players saved, the file then cut inside the second record.
    std::string SaveACutFile() {
        KCPlayerList list;
        list.Add(MakePlayer(L"whole", 5));
        list.Add(MakePlayer(L"cut", 6));
        EXPECT_TRUE(list.Save(folder));
        const std::string path = folder + "players.save";
        // With no packs a record ends in the difficulty and two empty pack lists, 12 bytes, and
        // the file in one line feed. Cutting 20 bytes therefore also takes the last 7 bytes of the
        // second player's counter list, while the first record stays complete.
        fs::resize_file(path, fs::file_size(path) - 20);
        return path;
    }

    std::string folder;

private:
    std::string m_root;
};

TEST_F(PlayersFileTest, WhatIsSavedComesBack) {
    {
        KCPlayerList list;
        ASSERT_TRUE(list.Add(MakePlayer(L"Анна", 10)));
        gPlayer_Solitaire* second = MakePlayer(L"bob", 20);
        ASSERT_TRUE(list.Add(second));
        second->SetDifficulty(1);
        second->OpenPack("pack_01", 1);
        // The pack starts with level 0 alone; this adds level 1, which the next line fills, so the
        // order matters.
        second->OpenNextLevel("pack_01", 1);
        second->GetLevelInfo("pack_01", 1, 1)->GetValues() = {7, 3};
        second->SetLastLevel("pack_01", 1);
        second->OpenPack("pack_02", 0);
        // The second player is selected because the first would also become current without a
        // stored name, and the test could not tell the difference.
        ASSERT_TRUE(list.SelectByName(L"bob"));
        // The folder is made when missing; no temporary file stays behind.
        ASSERT_TRUE(list.Save(folder));
        EXPECT_FALSE(fs::exists(folder + "players.save.tmp"));
    }
    KCPlayerList list;
    ASSERT_TRUE(list.Load(folder));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetNames(), (std::vector<std::wstring>{L"Анна", L"bob"}));
    ASSERT_NE(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.GetCurrent()->GetWideName(), L"bob");
    auto* bob = static_cast<gPlayer_Solitaire*>(list.GetCurrent());
    EXPECT_EQ(bob->GetCounter("player_money"), 20);
    EXPECT_EQ(bob->GetCounter("player_slots_amount"), 2);
    EXPECT_EQ(bob->GetSoundVolume(), 0.25f);
    EXPECT_EQ(bob->GetMusicVolume(), 0.75f);
    EXPECT_TRUE(bob->HasPassedTutorial());
    EXPECT_FALSE(bob->HasGameCursor());
    EXPECT_EQ(bob->GetItems().at("joker_pack"), 3);
    // Saved in the hard difficulty, read back with the hard list current.
    EXPECT_EQ(bob->GetDifficulty(), 1);
    const gPackProgress* hard = bob->FindPackProgress("pack_01", gPlayer_Solitaire::kCurrent);
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(hard->GetLastLevel(), 1);
    ASSERT_EQ(hard->GetLevels().size(), 2u);
    EXPECT_TRUE(hard->GetLevels()[1].IsOpen());
    EXPECT_EQ(hard->GetLevels()[1].GetValues(), (std::vector<int32_t>{7, 3}));
    // The pack was opened in list 0 only, so finding it in the hard list as well would mean that
    // the two lists were mixed up.
    EXPECT_NE(bob->FindPackProgress("pack_02", gPlayer_Solitaire::kNormal), nullptr);
    EXPECT_EQ(bob->FindPackProgress("pack_02", gPlayer_Solitaire::kHard), nullptr);
}

TEST_F(PlayersFileTest, WithoutACurrentPlayerTheFirstOneBecomesCurrent) {
    {
        KCPlayerList list;
        list.Add(MakePlayer(L"a", 1));
        list.Add(MakePlayer(L"b", 2));
        ASSERT_TRUE(list.Remove(L"a"));  // the current one: nobody is current
        EXPECT_EQ(list.GetCurrent(), nullptr);
        // Adding to a list that still holds a player does not make the new one current, as the
        // flag byte checked below confirms.
        list.Add(MakePlayer(L"c", 3));
        ASSERT_TRUE(list.Save(folder));
    }
    std::ifstream in(folder + "players.save", std::ios::binary);
    // The file begins with a flag that says whether the current player's name follows; 0 means
    // there is none.
    EXPECT_EQ(in.get(), 0);
    KCPlayerList list;
    ASSERT_TRUE(list.Load(folder));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetCurrent()->GetWideName(), L"b");
}

TEST_F(PlayersFileTest, ARepeatedNameKeepsTheFirstRecordAndAnUnknownCurrentNameTheFirstPlayer) {
    fs::create_directories(folder);
    {
        std::ofstream(folder + "players.save").close();
        KSM::KCBinaryFile file;
        ASSERT_TRUE(file.Open(folder + "players.save"));
        // A file starts with the flag, the current name if the flag is set, and the number of
        // records. That number must match the records written below, since a larger one counts as
        // damage.
        file.WriteBool(true);
        file.WriteString("nobody");
        file.WriteInt(3);
        gPlayer_Solitaire* first = MakePlayer(L"same", 1);
        gPlayer_Solitaire* second = MakePlayer(L"same", 2);
        gPlayer_Solitaire* third = MakePlayer(L"other", 3);
        // The records are written directly rather than through a list, which puts two players of
        // the same name into one file.
        first->WriteBinary(file);
        second->WriteBinary(file);
        third->WriteBinary(file);
        file.WriteEndl();
        delete first;
        delete second;
        delete third;
    }
    KCPlayerList list;
    ASSERT_TRUE(list.Load(folder));
    ASSERT_EQ(list.Count(), 2);
    // The two records differ in their money, 1 and 2, so the value tells which of them was kept.
    EXPECT_EQ(static_cast<gPlayer_Solitaire*>(list.Find(L"same"))->GetCounter("player_money"), 1);
    EXPECT_EQ(list.GetCurrent()->GetWideName(), L"same");
    // A repeated name or an unknown current name is not damage, so no copy is made.
    EXPECT_FALSE(fs::exists(folder + "players.save.damaged"));
}

TEST_F(PlayersFileTest, ACutFileKeepsTheWholeRecordsAndACopyOfItself) {
    const std::string path = SaveACutFile();
    const auto size = fs::file_size(path);
    KCPlayerList list;
    testing::internal::CaptureStderr();
    // Load still succeeds on a damaged file; the damage shows only in the copy and in the error
    // output.
    ASSERT_TRUE(list.Load(folder));
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetCurrent()->GetWideName(), L"whole");
    EXPECT_TRUE(fs::exists(path + ".damaged"));
    EXPECT_EQ(fs::file_size(path + ".damaged"), size);
    EXPECT_NE(errors.find("damaged"), std::string::npos);
}

// The copy of a damaged file is a save too: on a full disk the copy kept
// from before stays whole rather than half overwritten, and the line about
// the damage does not name a copy that was not made.
TEST_F(PlayersFileTest, ACutFileOnAFullDiskLeavesTheEarlierCopyWhole) {
    const std::string path = SaveACutFile();
    const std::string earlier = "the copy of an earlier damage";
    std::ofstream(path + ".damaged", std::ios::binary) << earlier;

    // The limit is half of the 29 bytes of the earlier copy, so 14, which is too little for a new
    // copy of the save. The lambda's return value comes back as the status, and loading itself
    // must still work under the limit.
    const file_size_limit::ChildRun run = file_size_limit::Run(earlier.size() / 2, [&] {
        KCPlayerList list;
        if (!list.Load(folder) || list.Count() != 1 || list.GetCurrent()->GetWideName() != L"whole")
            return 1;
        return 0;
    });
    EXPECT_EQ(run.status, 0) << "the first check that failed";
    std::ifstream in(path + ".damaged", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), earlier);
    EXPECT_FALSE(fs::exists(path + ".damaged.tmp"));
    const std::vector<std::string> lines = file_size_limit::Lines(run.errors);
    ASSERT_EQ(lines.size(), 2u) << run.errors;
    EXPECT_NE(lines[0].find(path + ".damaged"), std::string::npos) << lines[0];
    // This is the system's text for a write beyond the file size limit, which stands in for the
    // full disk here.
    EXPECT_NE(lines[0].find("File too large"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("damaged"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find("a copy"), std::string::npos) << lines[1];
}

TEST_F(PlayersFileTest, HugeCountsReadNothingBeyondTheFile) {
    fs::create_directories(folder);
    std::ofstream(folder + "players.save").close();
    {
        KSM::KCBinaryFile file;
        ASSERT_TRUE(file.Open(folder + "players.save"));
        file.WriteBool(false);
        // The count promises 2147483647 players, but the file holds only the start of one. Reading
        // has to stop at the end of the file and must not reserve room by the count.
        file.WriteInt(0x7fffffff);
        file.WriteString("p");
        file.WriteFloat(1.0f);
        file.WriteFloat(1.0f);
        file.WriteBool(false);
        file.WriteBool(true);
        // The file ends right after this second huge count, 24 bytes in all, so not even one item
        // can be read and the player is not kept.
        file.WriteInt(0x7fffffff);  // items
    }
    KCPlayerList list;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(list.Load(folder));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PlayersFileTest, NoFileIsNoPlayers) {
    KCPlayerList list;
    // A missing file gives false, unlike a damaged one, and loading must not create it.
    EXPECT_FALSE(list.Load(folder));
    EXPECT_FALSE(fs::exists(folder + "players.save"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(PlayerTemplateTest, TheTemplateXmlGivesANewPlayerItsStart) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<player name=\"t\" sound_volume=\"0.8\" music_volume=\"0.6\" game_cursor=\"true\" difficulty=\"1\">"
        "<playeritems><item name=\"a\" count=\"2\"/></playeritems>"
        "<plist version=\"1.0\"><dict><key>player_slots_amount</key><integer>3</integer>"
        "<key>player_money</key><string>lots</string></dict></plist>"
        "<packs><packs_easy><pack name=\"pack_01\" last_level=\"0\"><level is_open=\"true\">"
        "<progress val=\"4\"/><progress val=\"5\"/></level></pack></packs_easy><packs_hard/></packs>"
        "</player>"));
    gPlayer_Solitaire player;
    ASSERT_TRUE(player.LoadXml(document.document_element()));
    EXPECT_EQ(player.GetSoundVolume(), 0.8f);
    EXPECT_TRUE(player.HasGameCursor());
    EXPECT_FALSE(player.HasPassedTutorial());
    EXPECT_EQ(player.GetItems().at("a"), 2);
    EXPECT_EQ(player.GetCounter("player_slots_amount"), 3);
    // A counter that is no number gets its default instead of failing later.
    EXPECT_EQ(player.GetCounter("player_money"), 0);
    EXPECT_EQ(player.GetDifficulty(), 1);
    // The difficulty is 1, so kCurrent would look in the empty hard list; the pack stands under
    // packs_easy, which kNormal reads.
    const gPackProgress* record = player.FindPackProgress("pack_01", gPlayer_Solitaire::kNormal);
    ASSERT_NE(record, nullptr);
    // The score is the sum of the level's progress values, 4 + 5 = 9.
    EXPECT_EQ(record->GetTotalScore(), 9);

    // A player made from it takes all of that, and not its texture.
    gPlayer_Solitaire copy(player);
    EXPECT_EQ(copy.GetCounter("player_slots_amount"), 3);
    EXPECT_EQ(copy.GetFacesTexture(), player.GetFacesTexture());
    EXPECT_EQ(copy.FindPackProgress("pack_01", gPlayer_Solitaire::kNormal)->GetTotalScore(), 9);
}

}  // namespace

namespace {

// A file written by another program to the layout: flags, counters in a
// binary property list, progress in both difficulties.
TEST_F(PlayersFileTest, AFileWrittenElsewhereToTheLayoutReads) {
    fs::create_directories(folder);
    // The sample is found through KSM_SOURCE_DIR, so that variable must name the source tree when
    // the test runs.
    fs::copy_file(std::string(std::getenv("KSM_SOURCE_DIR")) + "/tests/fuzz/corpus/players_save/two_players.save",
                  folder + "players.save");
    KCPlayerList list;
    ASSERT_TRUE(list.Load(folder));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetCurrent()->GetWideName(), L"Борис");
    auto* boris = static_cast<gPlayer_Solitaire*>(list.GetCurrent());
    EXPECT_EQ(boris->GetCounter("player_money"), 12);
    // The money is 12 and the counter of money earned 30, so both must be read as stored and
    // neither derived from the other.
    EXPECT_EQ(boris->GetCounter("player_money_counter"), 30);
    EXPECT_EQ(boris->GetCounter("player_slots_amount"), 3);
    EXPECT_FLOAT_EQ(boris->GetSoundVolume(), 0.8f);
    EXPECT_TRUE(boris->HasPassedTutorial());
    EXPECT_FALSE(boris->HasGameCursor());
    EXPECT_EQ(boris->GetItems().at("joker_pack"), 2);
    EXPECT_EQ(boris->GetDifficulty(), 1);
    const gPackProgress* normal = boris->FindPackProgress("pack_01", gPlayer_Solitaire::kNormal);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetLastLevel(), 0);
    ASSERT_EQ(normal->GetLevels().size(), 2u);
    EXPECT_EQ(normal->GetLevels()[0].GetValues(), (std::vector<int32_t>{7, 3}));
    // An open level without values is read as a level with an empty list, not left out.
    EXPECT_TRUE(normal->GetLevels()[1].GetValues().empty());
    const gPackProgress* hard = boris->FindPackProgress("pack_02", gPlayer_Solitaire::kCurrent);
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(hard->GetLevels()[0].GetValues(), (std::vector<int32_t>{10}));
    EXPECT_FALSE(fs::exists(folder + "players.save.damaged"));
}

}  // namespace
