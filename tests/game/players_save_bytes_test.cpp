// "players.save" byte for byte, and the damage it survives: a broken counter
// list inside a record, bytes after the last record, a record without a
// counter, a player count that cannot be right, a save killed half way and a
// save on a full disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/binary_file.h"
#include "engine/data/plist.h"
#include "game/core/player.h"
#include "support/file_size_limit.h"
#include "support/table_names.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The layout's pieces, little-endian.
struct Writer {
    Bytes bytes;
    void U8(unsigned value) { bytes.push_back(static_cast<unsigned char>(value)); }
    void I32(int32_t value) {
        const uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            U8((v >> (8 * i)) & 0xff);
    }
    void F32(float value) {
        int32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        I32(bits);
    }
    void Str(const std::string& text) {
        I32(static_cast<int32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
};

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Where the n-th counter list ("bplist00") begins, after its length.
size_t FindList(const Bytes& bytes, int n) {
    const std::string magic = "bplist00";
    size_t at = 0;
    for (int found = 0;; ++at) {
        if (at + magic.size() > bytes.size())
            return std::string::npos;
        if (std::memcmp(&bytes[at], magic.data(), magic.size()) == 0 && found++ == n)
            return at;
    }
}

uint32_t U32At(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

class PlayersSaveBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ksm_save_bytes_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root + "/user/";
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(root, error);
    }

    static gPlayer_Solitaire* Player(const wchar_t* name, int money) {
        auto* player = new gPlayer_Solitaire;
        player->SetName(name);
        player->SetCounter("player_money", money);
        return player;
    }
    // Two players saved, the second current.
    void SaveTwo() {
        KCPlayerList list;
        list.Add(Player(L"first", 1));
        list.Add(Player(L"second", 2));
        list.SelectByName(L"second");
        ASSERT_TRUE(list.Save(folder));
    }
    fs::path File() const { return folder + "players.save"; }

    std::string root;
    std::string folder;
};

TEST_F(PlayersSaveBytesTest, TheFileIsWrittenByteForByteToTheLayout) {
    {
        KCPlayerList list;
        gPlayer_Solitaire* ann = Player(L"Аня", 7);
        ann->SetSoundVolume(0.5f);
        ann->SetMusicVolume(0.25f);
        ann->SetPassedTutorial(false);
        ann->SetGameCursor(true);
        ann->GetItems()["b"] = -3;
        ann->GetItems()["a"] = 2;
        ann->OpenPack("pack_01", gPlayer_Solitaire::kNormal);
        ann->GetLevelInfo("pack_01", 0, gPlayer_Solitaire::kNormal)->GetValues() = {3, 4};
        ann->SetDifficulty(1);
        list.Add(ann);
        ASSERT_TRUE(list.Save(folder));
    }
    const Bytes file = ReadBytes(File());

    Writer head;
    head.U8(1);
    head.Str("Аня");  // UTF-8
    head.I32(1);
    head.Str("Аня");
    head.F32(0.5f);
    head.F32(0.25f);
    head.U8(0);
    head.U8(1);
    head.I32(2);  // items in the order of their names
    head.Str("a");
    head.I32(2);
    head.Str("b");
    head.I32(-3);
    ASSERT_GT(file.size(), head.bytes.size() + 4);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + long(head.bytes.size())), head.bytes);

    // The counters: their length, then a binary property list.
    const size_t lengthAt = head.bytes.size();
    const uint32_t length = U32At(file, lengthAt);
    ASSERT_LE(lengthAt + 4 + length, file.size());
    EXPECT_EQ(std::string(file.begin() + long(lengthAt) + 4, file.begin() + long(lengthAt) + 12), "bplist00");
    KSM::gPlist counters;
    ASSERT_TRUE(counters.loadBuffer(&file[lengthAt + 4], length));
    EXPECT_EQ(counters.getInt("player_money"), 7);
    EXPECT_EQ(counters.getInt("player_money_counter"), 0);
    EXPECT_EQ(counters.getInt("player_slots_amount"), 2);

    Writer tail;
    tail.I32(1);  // difficulty
    tail.I32(1);  // the normal list
    tail.Str("pack_01");
    tail.I32(-1);  // no level played yet
    tail.I32(1);
    tail.U8(1);
    tail.I32(2);
    tail.I32(3);
    tail.I32(4);
    tail.I32(0);  // the hard list
    tail.U8(0x0A);
    EXPECT_EQ(Bytes(file.begin() + long(lengthAt + 4 + length), file.end()), tail.bytes);

    // And it reads back as it was.
    KCPlayerList list;
    ASSERT_TRUE(list.Load(folder));
    auto* ann = static_cast<gPlayer_Solitaire*>(list.GetCurrent());
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetWideName(), L"Аня");
    EXPECT_EQ(ann->GetItems().at("b"), -3);
    EXPECT_EQ(ann->GetDifficulty(), 1);
    EXPECT_EQ(ann->FindPackProgress("pack_01", gPlayer_Solitaire::kNormal)->GetTotalScore(), 7);
}

TEST_F(PlayersSaveBytesTest, ACounterARecordLacksKeepsItsDefault) {
    fs::create_directories(folder);
    {
        std::ofstream(File()).close();
        KSM::KCBinaryFile file;
        ASSERT_TRUE(file.Open(File().string()));
        file.WriteBool(false);
        file.WriteInt(1);
        file.WriteString("old");
        file.WriteFloat(0.8f);
        file.WriteFloat(0.8f);
        file.WriteBool(false);
        file.WriteBool(true);
        file.WriteInt(0);
        KSM::gPlist counters;  // from a version that knew only the money
        counters.setInt("player_money", 40);
        counters.saveBinary(file);
        file.WriteInt(0);
        file.WriteInt(0);
        file.WriteInt(0);
        file.WriteEndl();
    }
    KCPlayerList list;
    ASSERT_TRUE(list.Load(folder));
    auto* old = static_cast<gPlayer_Solitaire*>(list.Find(L"old"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetCounter("player_money"), 40);
    EXPECT_EQ(old->GetCounter("player_slots_amount"), 2);
    EXPECT_FALSE(fs::exists(File().string() + ".damaged"));
}

// Damage done to a saved file of two players.
struct DamageCase {
    const char* name;
    void (*damage)(Bytes& bytes);
    int players;  // the records kept
    bool damaged; // a copy of the file is kept beside it
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The player count of the saved file of two players.
void SetPlayerCount(Bytes& bytes, int32_t count) {
    const size_t at = 1 + 4 + 6;  // after the flag and the current name "second"
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(count) >> (8 * i));
}

class PlayersSaveDamageTest : public PlayersSaveBytesTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PlayersSaveDamageTest, KeepsTheWholeRecordsAndNeverFails) {
    const DamageCase& c = GetParam();
    SaveTwo();
    Bytes bytes = ReadBytes(File());
    c.damage(bytes);
    WriteBytes(File(), bytes);
    KCPlayerList list;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(list.Load(folder));
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(list.Count(), c.players);
    if (c.players > 0) {
        EXPECT_EQ(static_cast<gPlayer_Solitaire*>(list.Find(L"first"))->GetCounter("player_money"), 1);
        ASSERT_NE(list.GetCurrent(), nullptr);
    }
    if (c.players == 2) {
        EXPECT_EQ(list.GetCurrent()->GetWideName(), L"second");
    }
    ASSERT_EQ(fs::exists(File().string() + ".damaged"), c.damaged);
    if (c.damaged) {
        EXPECT_EQ(ReadBytes(File().string() + ".damaged"), bytes);
    }
    EXPECT_EQ(errors.find("damaged") != std::string::npos, c.damaged) << errors;
    // The next save writes a sound file again.
    ASSERT_TRUE(list.Save(folder));
    KCPlayerList again;
    ASSERT_TRUE(again.Load(folder));
    EXPECT_EQ(again.Count(), c.players);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayersSaveDamageTest,
    ::testing::Values(
        DamageCase{"BytesAfterTheLastRecordAreNotRead",
                   [](Bytes& b) { b.insert(b.end(), {'j', 'u', 'n', 'k', 0, 0xff}); }, 2, false},
        DamageCase{"ASecondListThatIsNoList", [](Bytes& b) { std::memcpy(&b[FindList(b, 1)], "xplist00", 8); }, 1,
                   true},
        DamageCase{"ASecondListWithABrokenTrailer",
                   [](Bytes& b) {
                       const size_t at = FindList(b, 1);
                       const uint32_t length = U32At(b, at - 4);
                       for (size_t i = at + length - 26; i < at + length; ++i)
                           b[i] = 0xff;
                   },
                   1, true},
        DamageCase{"ASecondListLongerThanTheFile",
                   [](Bytes& b) {
                       const size_t at = FindList(b, 1) - 4;
                       b[at] = b[at + 1] = b[at + 2] = 0xff;
                       b[at + 3] = 0x7f;
                   },
                   1, true},
        DamageCase{"AFirstListThatIsNoList", [](Bytes& b) { std::memcpy(&b[FindList(b, 0)], "bplist01", 8); }, 0,
                   true},
        DamageCase{"ANegativePlayerCount", [](Bytes& b) { SetPlayerCount(b, -1); }, 0, true},
        // Player counts that no save writes are damage; 0 is an empty list and
        // fewer than the records leaves the rest unread, as bytes after the end.
        DamageCase{"APlayerCountOfZero", [](Bytes& b) { SetPlayerCount(b, 0); }, 0, false},
        DamageCase{"APlayerCountOfOne", [](Bytes& b) { SetPlayerCount(b, 1); }, 1, false},
        DamageCase{"APlayerCountOfTheLowestInteger", [](Bytes& b) { SetPlayerCount(b, INT32_MIN); }, 0, true},
        DamageCase{"APlayerCountOneAboveTheRecords", [](Bytes& b) { SetPlayerCount(b, 3); }, 2, true},
        DamageCase{"APlayerCountOfTheHighestInteger", [](Bytes& b) { SetPlayerCount(b, INT32_MAX); }, 2, true}),
    table_names::ByPrint());

// A save killed at any moment leaves the old file or the new one, whole.
TEST_F(PlayersSaveBytesTest, ASaveKilledMidwayNeverLeavesADamagedFile) {
    fs::create_directories(folder);
    // Big enough that a save takes a while.
    auto make = [](int players) {
        auto* list = new KCPlayerList;
        for (int i = 0; i < players; ++i) {
            gPlayer_Solitaire* player = Player((L"p" + std::to_wstring(i)).c_str(), i);
            for (int p = 0; p < 20; ++p)
                player->OpenPack("pack_" + std::to_string(p), gPlayer_Solitaire::kNormal);
            list->Add(player);
        }
        return list;
    };
    {
        std::unique_ptr<KCPlayerList> first(make(5));
        ASSERT_TRUE(first->Save(folder));
    }
    srand(12345);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves of 5 and 50 players, one after another, until killed.
            KCPlayerList* small = make(5);
            KCPlayerList* large = make(50);
            for (int i = 0;; ++i)
                (i % 2 ? small : large)->Save(folder);
        }
        usleep(static_cast<useconds_t>(2000 + rand() % 30000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        KCPlayerList list;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(list.Load(folder));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(list.Count() == 5 || list.Count() == 50) << list.Count();
        EXPECT_EQ(errors, "") << "round " << round;
        EXPECT_FALSE(fs::exists(File().string() + ".damaged")) << "round " << round;
    }
}

// A save on a full disk leaves the old file whole, says so in one line and
// the game goes on. The limit cuts the new file at its first byte, half way,
// or at its last byte (the line feed, pushed out only by the end-of-line's
// flush); the large list is more than the stream buffers, so its writes fail
// themselves.
struct FullDiskCase {
    const char* name;
    int players;
    int packs;  // each player's opened packs
    uint64_t (*limit)(uint64_t newSize);
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class PlayersSaveFullDiskTest : public PlayersSaveBytesTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(PlayersSaveFullDiskTest, KeepsTheOldFileByteForByte) {
    const FullDiskCase& c = GetParam();
    SaveTwo();
    const Bytes before = ReadBytes(File());
    KCPlayerList next;
    for (int i = 0; i < c.players; ++i) {
        gPlayer_Solitaire* player = Player((L"next" + std::to_wstring(i)).c_str(), 100 + i);
        for (int p = 0; p < c.packs; ++p)
            player->OpenPack("pack_" + std::to_string(p), gPlayer_Solitaire::kNormal);
        next.Add(player);
    }
    ASSERT_TRUE(next.Save(root + "/unlimited/"));
    const uint64_t newSize = fs::file_size(root + "/unlimited/players.save");

    const file_size_limit::ChildRun run = file_size_limit::Run(c.limit(newSize), [&] {
        if (next.Save(folder))
            return 1;
        if (next.Count() != c.players)
            return 2;
        if (!file_size_limit::Lift())
            return 3;
        // What a restart reads is the old file, whole.
        KCPlayerList old;
        if (!old.Load(folder) || old.Count() != 2 || old.GetCurrent()->GetWideName() != L"second")
            return 4;
        // And once there is room again the game saves as before.
        KCPlayerList again;
        if (!next.Save(root + "/later/") || !again.Load(root + "/later/") || again.Count() != c.players)
            return 5;
        return 0;
    });
    EXPECT_EQ(run.status, 0) << "the first check that failed";
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
    EXPECT_FALSE(fs::exists(File().string() + ".damaged"));
    EXPECT_TRUE(file_size_limit::SaysOnceThatItFailed(run.errors, File().string()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayersSaveFullDiskTest,
    ::testing::Values(FullDiskCase{"NoRoomAtAll", 3, 1, [](uint64_t) { return uint64_t(0); }},
                      FullDiskCase{"RoomForHalf", 3, 1, [](uint64_t size) { return size / 2; }},
                      FullDiskCase{"AllButTheLineFeed", 3, 1, [](uint64_t size) { return size - 1; }},
                      FullDiskCase{"HalfOfALargeList", 60, 20, [](uint64_t size) { return size / 2; }}),
    table_names::ByPrint());

}  // namespace
