/*
 * Checks KCBinaryFile against real files in the temporary directory. The fixture gives each test
 * its own path and reads or writes the raw bytes with standard streams, so the format is compared
 * with something other than the class itself. Reads are checked for leaving their targets alone on
 * failure, and reopening for keeping old contents. The last test caps the file size to make writes
 * fail at a chosen step, and follows the error through Close to the next Open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/binary_file.h"
#include "support/file_size_limit.h"
#include "support/table_names.h"

using namespace KSM;
namespace fs = std::filesystem;

namespace {

class BinaryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        // A slash in a parameterised test's name would otherwise be taken as a directory that does
        // not exist.
        std::replace(name.begin(), name.end(), '/', '_');  // a table's row
        m_path = (fs::temp_directory_path() / ("ksm_binary_" + name + ".bin")).string();
        // Open keeps what a file already holds, so a leftover from an aborted run would change the
        // results.
        fs::remove(m_path);
    }
    void TearDown() override { fs::remove(m_path); }

    // Truncates, unlike KCBinaryFile::Open, so the file holds exactly these bytes. The stream
    // closes on return, before the test opens the path.
    void WriteRaw(const std::vector<uint8_t>& bytes) {
        std::ofstream f(m_path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Sees only what has reached the file, so a test closes its KCBinaryFile first.
    std::vector<uint8_t> ReadRaw() {
        std::ifstream f(m_path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }

    std::string m_path;
};

}  // namespace

TEST_F(BinaryFileTest, EncodingIsLittleEndian) {
    KCBinaryFile f;
    ASSERT_TRUE(f.Open(m_path));
    f.WriteInt(0x01020304);
    f.WriteInt(-2);
    f.WriteFloat(1.0f);
    f.WriteBool(true);
    f.WriteByte(0xAB);
    f.WriteString("hi");
    f.WriteEndl();
    f.Close();
    // 0x01020304 becomes 4, 3, 2, 1, and 1.0f (0x3F800000) becomes 0, 0, 0x80, 0x3F. A string is a
    // four-byte length and its bytes without a terminator, and the end of line is a single 10.
    EXPECT_EQ(ReadRaw(), (std::vector<uint8_t>{4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3F, 1, 0xAB,
                                               2, 0, 0, 0, 'h', 'i', 10}));
}

TEST_F(BinaryFileTest, RoundTrip) {
    {
        // No Close here: leaving the scope has to push the data out before the second object opens
        // the file.
        KCBinaryFile f;
        ASSERT_TRUE(f.Open(m_path));
        f.WriteInt(-123456);
        // Above the largest int32_t, so a detour through a signed value would show.
        f.WriteUInt(4000000000u);
        f.WriteFloat(-2.75f);
        f.WriteBool(false);
        f.WriteString("");
        f.WriteString("Игрок 1");
        const char raw[3] = {1, 2, 3};
        f.WriteBytes(raw, 3);
    }
    KCBinaryFile f;
    ASSERT_TRUE(f.Open(m_path));
    int32_t i = 0;
    uint32_t u = 0;
    float fl = 0;
    bool b = true;
    // Starts non-empty, so reading the empty string has to clear it rather than do nothing.
    std::string empty = "x", name;
    char raw[3] = {};
    EXPECT_TRUE(f.ReadInt(i));
    EXPECT_TRUE(f.ReadUInt(u));
    EXPECT_TRUE(f.ReadFloat(fl));
    EXPECT_TRUE(f.ReadBool(b));
    EXPECT_TRUE(f.ReadString(empty));
    EXPECT_TRUE(f.ReadString(name));
    EXPECT_TRUE(f.ReadBytes(raw, 3));
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(fl, -2.75f);
    EXPECT_FALSE(b);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(name, "Игрок 1");
    EXPECT_EQ(raw[2], 3);
    // Zero bytes left proves that the reads consumed exactly what the writes produced; one more
    // read then fails and keeps the old value.
    EXPECT_EQ(f.BytesLeft(), 0u);
    EXPECT_FALSE(f.ReadInt(i));
    EXPECT_EQ(i, -123456);
}

TEST_F(BinaryFileTest, TruncatedDataLeavesTargetsUnchanged) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The first row promises five characters and holds two; "cut length" has only two of the four
    // length bytes.
    const Case cases[] = {
        {"length beyond the end", {5, 0, 0, 0, 'a', 'b'}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"negative length", {0xFE, 0xFF, 0xFF, 0x7F}},
        {"cut length", {1, 0}},
        {"empty file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw(c.bytes);
        KCBinaryFile f;
        ASSERT_TRUE(f.Open(m_path));
        std::string s = "unchanged";
        EXPECT_FALSE(f.ReadString(s));
        EXPECT_EQ(s, "unchanged");
    }

    // One byte short of an int. After the failed read, ReadByte still gets the first byte, which
    // leaves two for a block of four; that read must not copy a part.
    WriteRaw({1, 2, 3});
    KCBinaryFile f;
    ASSERT_TRUE(f.Open(m_path));
    int32_t i = 77;
    EXPECT_FALSE(f.ReadInt(i));
    EXPECT_EQ(i, 77);
    uint8_t byte = 0;
    EXPECT_TRUE(f.ReadByte(byte));  // the failed read consumed nothing
    EXPECT_EQ(byte, 1);
    char block[4] = {'k', 'k', 'k', 'k'};
    EXPECT_FALSE(f.ReadBytes(block, 4));
    EXPECT_EQ(block[0], 'k');
}

TEST_F(BinaryFileTest, UnopenableFileDoesNothing) {
    KCBinaryFile f;
    // SetUp removed m_path, so the directories in this path do not exist and the file cannot be
    // created.
    EXPECT_FALSE(f.Open((fs::path(m_path) / "no" / "such" / "dir.bin").string()));
    EXPECT_FALSE(f.IsOpen());
    int32_t i = 5;
    float fl = 1.5f;
    bool b = true;
    std::string s = "keep";
    EXPECT_FALSE(f.ReadInt(i));
    EXPECT_FALSE(f.ReadFloat(fl));
    EXPECT_FALSE(f.ReadBool(b));
    EXPECT_FALSE(f.ReadString(s));
    // Writes return nothing to check; the point is that they can be called on a file that is not
    // open.
    f.WriteInt(1);
    f.WriteString("x");
    f.WriteEndl();
    EXPECT_EQ(i, 5);
    EXPECT_EQ(fl, 1.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "keep");
}

TEST_F(BinaryFileTest, OpenKeepsTheOldTail) {
    WriteRaw({9, 9, 9, 9, 9, 9});
    KCBinaryFile f;
    ASSERT_TRUE(f.Open(m_path));
    // Writing starts at position 0, so two bytes replace the first two nines and the other four
    // stay.
    f.WriteByte(1);
    f.WriteByte(2);
    f.Close();
    EXPECT_EQ(ReadRaw(), (std::vector<uint8_t>{1, 2, 9, 9, 9, 9}));

    // Reading then writing at the same position.
    ASSERT_TRUE(f.Open(m_path));
    uint8_t b = 0;
    EXPECT_TRUE(f.ReadByte(b));
    // Reads and writes share one position: the read moves it to 1, 7 lands there, and the next
    // read gets the 9 at 2. The test does not seek when it changes direction, so the class has to
    // handle that.
    f.WriteByte(7);
    EXPECT_TRUE(f.ReadByte(b));
    EXPECT_EQ(b, 9);
    f.Close();
    EXPECT_EQ(ReadRaw(), (std::vector<uint8_t>{1, 7, 9, 9, 9, 9}));
}

namespace {

// Where a full disk shows: the stream buffers, so a small write fails only
// when it is pushed out.
enum class FailsAt { kWrite, kFlush, kClose };

struct WriteFailureCase {
    const char* name;
    size_t bytes;  // written in one block into a file that stops at 16 bytes
    FailsAt failsAt;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct.
void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class BinaryFileWriteFailureTest : public BinaryFileTest,
                                   public ::testing::WithParamInterface<WriteFailureCase> {};

}  // namespace

TEST_P(BinaryFileWriteFailureTest, IsReportedAndSticksUntilTheNextOpen) {
    const WriteFailureCase& c = GetParam();
    const std::string path = m_path;
    // The checks are numbered rather than written as EXPECT because the outcome comes back only as
    // the run's status.
    const file_size_limit::ChildRun run = file_size_limit::Run(16, [&] {
        // The number of the first check that failed, 0 when all held.
        int failed = 0;
        // Keeps the first failure only, since later ones may merely follow from it.
        auto check = [&failed](bool held, int number) {
            if (!held && failed == 0)
                failed = number;
        };
        const std::vector<char> block(c.bytes, 'x');
        KCBinaryFile f;
        check(f.Open(path), 1);
        check(!f.HasWriteError(), 2);
        f.WriteBytes(block.data(), block.size());
        // Which step the case reaches the failure at.
        check(f.HasWriteError() == (c.failsAt == FailsAt::kWrite), 3);
        // Only the flush case ends the line here. In the close case the 100 bytes stay buffered,
        // and Close is the first to meet the limit.
        if (c.failsAt == FailsAt::kFlush) {
            f.WriteEndl();
            check(f.HasWriteError(), 4);
        }
        f.WriteInt(1);  // a later write does not clear it
        check(!f.Close(), 5);
        // The error outlives Close, and its code is the system's "file too large".
        check(f.HasWriteError() && f.WriteError() == EFBIG, 6);
        // The next Open starts clean, and a sound write closes clean.
        check(file_size_limit::Lift(), 7);
        // Reopens the same object, so a flag carried over from the failed file would show in the
        // next check.
        check(f.Open(path), 8);
        check(!f.HasWriteError(), 9);
        f.WriteInt(2);
        f.WriteEndl();
        check(f.Close() && !f.HasWriteError(), 10);
        return failed;
    });
    EXPECT_EQ(run.status, 0) << "the first check that failed";
    EXPECT_EQ(run.errors, "");
}

// All the sizes exceed the 16-byte limit. 1 << 16 is 65536 bytes, too many to be held back in the
// buffer, while 100 fit in it; the two rows of 100 differ only in the step that pushes them out.
INSTANTIATE_TEST_SUITE_P(Cases, BinaryFileWriteFailureTest,
                         ::testing::Values(WriteFailureCase{"ABlockPastTheBufferFailsAtTheWrite", 1 << 16,
                                                            FailsAt::kWrite},
                                           WriteFailureCase{"ABufferedBlockFailsAtTheEndOfLine", 100,
                                                            FailsAt::kFlush},
                                           WriteFailureCase{"ABufferedBlockFailsAtTheClose", 100,
                                                            FailsAt::kClose}),
                         table_names::ByPrint());
