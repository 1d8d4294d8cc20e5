// The file system: folders, tests, listings, and loading items from folders
// (plain files and "ksmlzo" containers) and from zip entries.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/files/file_system.h"
#include "engine/files/lzo_file.h"
#include "engine/files/zip_entry.h"
#include "engine/files/resource_repository.h"
#include "files_fixture.h"

using namespace ksm_test;
using KSM::KCFileSystem;
using KSM::KCResourceItem;

namespace {

// Root() has to run first: on first use it makes the temporary folder, enters it and hands it to
// the file system. Tests call Files() on its own for that effect before they save the current
// directory or make a second KCFileSystem.
KCFileSystem& Files() {
  Root();
  return KCFileSystem::Instance();
}

// Loads name from the group, checking the buffer's trailing zero byte.
int Load(const std::string& group, const std::string& name, Bytes* contents = nullptr,
         const std::string& password = "") {
  KCResourceItem item(name, group, password);
  const int result = Files().LoadFile(item);
  if (result == 1) {
    EXPECT_EQ(item.kind, KCResourceItem::KIND_RAW);
    EXPECT_NE(item.data, nullptr);
    const char* bytes = static_cast<const char*>(item.data);
    // Index size is one past the contents, so this read is valid only because the loader allocates
    // one extra byte. A 3-byte file must have its zero at index 3, and an empty file at index 0.
    EXPECT_EQ(bytes[item.size], '\0');
    if (contents) contents->assign(bytes, item.size);
    // The contents were copied out above, because the item's buffer is gone after this call.
    Files().FreeFile(item);
  } else {
    // The item started out empty, so a failed load must leave it with no buffer, no size and no
    // kind.
    EXPECT_EQ(item.data, nullptr);
    EXPECT_EQ(item.size, 0u);
    EXPECT_EQ(item.kind, KCResourceItem::KIND_NONE);
  }
  return result;
}

// A failed load must leave whatever the item held alone.
void ExpectFailureKeepsItem(const std::string& group, const std::string& name, int expected,
                            const std::string& password = "") {
  KCResourceItem item(name, group, password);
  // Only the address of this local matters. A loader that cleared, replaced or freed the item's
  // data on failure would no longer leave this pointer in place.
  int sentinel = 0;
  item.data = &sentinel;
  // An arbitrary non-zero size, so that a loader resetting it to 0 is noticed.
  item.size = 77;
  item.kind = KCResourceItem::KIND_NONE;
  EXPECT_EQ(Files().LoadFile(item), expected) << group << " / " << name;
  EXPECT_EQ(item.data, &sentinel);
  EXPECT_EQ(item.size, 77u);
  EXPECT_EQ(item.kind, KCResourceItem::KIND_NONE);
  // Drops the address of the local so that the item does not go out of scope pointing at the
  // stack.
  item.data = nullptr;
}

Bytes Pattern(size_t size) {
  Bytes data(size, '\0');
  // i * 7 alone would repeat every 256 bytes; adding i / 251 shifts the sequence by one every 251
  // bytes. Byte 1 is 7, and byte 256 is 1792 + 1, which is 1 after masking, where the plain
  // product would give 0 again. Misplaced blocks therefore show up in a comparison.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return data;
}

}  // namespace

TEST(FileSystem, FoldersAreTheWorkingFolderAndItsResources) {
  const std::string root = Root();
  // The working and resource paths end in a slash so that names can be appended directly, while
  // GetCurrentDir gives the folder without one.
  EXPECT_EQ(Files().GetWorkingPath(), root + "/");
  EXPECT_EQ(Files().GetResourcePath(), root + "/Resources/");
  EXPECT_EQ(Files().GetCurrentDir(), root + "/Resources");
  EXPECT_EQ(Files().Exists(Files().GetResourcePath()), 2);
}

TEST(FileSystem, WorkingFolderIsTheCurrentOneWithResourcesElseTheExecutables) {
  Files();
  // The current directory belongs to the whole process, and other tests use paths relative to
  // Resources, so it is saved here and put back at the end.
  const std::string saved = fs::current_path().string();
  const std::string withResources = Root() + "/start_with";
  const std::string without = Root() + "/start_without";
  fs::create_directories(withResources + "/Resources");
  fs::create_directories(without);

  // A failed chdir would make the next check judge some other folder, so the test stops there.
  ASSERT_EQ(chdir(withResources.c_str()), 0);
  EXPECT_EQ(KCFileSystem::ChooseWorkingFolder(), withResources);
  ASSERT_EQ(chdir(without.c_str()), 0);
  // This folder has no Resources inside, so the choice falls back to the folder of the running
  // test binary, which Linux exposes through the /proc/self/exe link.
  EXPECT_EQ(KCFileSystem::ChooseWorkingFolder(), fs::read_symlink("/proc/self/exe").parent_path().string());
  ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST(FileSystem, MakesAMissingResourcesFolderAndEntersIt) {
  Files();
  const std::string saved = fs::current_path().string();
  const std::string start = Root() + "/fresh_start";
  fs::create_directories(start);
  ErrorWatch errors;
  {
    // The constructor does all the work checked below: it makes Resources under the given folder
    // and changes into it. The folder is passed with its trailing slash, as GetWorkingPath later
    // returns it.
    KCFileSystem other(start + "/");
    EXPECT_EQ(other.GetWorkingPath(), start + "/");
    EXPECT_EQ(other.GetResourcePath(), start + "/Resources/");
    EXPECT_EQ(other.Exists(start + "/Resources"), 2);
    EXPECT_EQ(fs::current_path().string(), start + "/Resources");
  }
  EXPECT_EQ(errors.Calls(), 0);
  // Destroying the second file system is not relied on to restore the directory, so the test goes
  // back itself.
  ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST(FileSystem, ReportsAResourcesFolderThatCannotBeMade) {
  Files();
  const std::string saved = fs::current_path().string();
  const std::string blocker = Root() + "/not_a_folder";
  // A regular file is used as the working folder, so no Resources folder can be made beneath it.
  WriteFile(blocker, "x");
  ErrorWatch errors;
  KCFileSystem other(blocker);
  // ErrorWatch set this text to "untouched" when it was made, so finding the message proves that
  // the constructor wrote it.
  EXPECT_EQ(KSM::gLastError, "Cant create \"Resources\"directory");
  EXPECT_EQ(errors.Calls(), 1);
  // After the failure the process must still be where it was, since a half-done change of
  // directory would break relative paths for the tests that follow.
  EXPECT_EQ(fs::current_path().string(), saved);
}

TEST(FileSystem, ExistsTellsFilesFromFolders) {
  const std::string group = FreshGroup("exists");
  WriteFile(Resources() + group + "/file.txt", "abc");
  fs::create_directories(Resources() + group + "/sub");
  // Exists returns 1 for a file, 2 for a folder and 0 for nothing, so a caller that needs one kind
  // has to compare the number rather than test for non-zero.
  EXPECT_EQ(Files().Exists(Resources() + group + "/file.txt"), 1);
  EXPECT_EQ(Files().Exists(Resources() + group + "/sub"), 2);
  EXPECT_EQ(Files().Exists(Resources() + group + "/sub/"), 2);
  EXPECT_EQ(Files().Exists(Resources() + group + "/missing"), 0);
  // An empty path counts as nothing, not as the current directory.
  EXPECT_EQ(Files().Exists(""), 0);
  // Relative paths are relative to the Resources folder, the current directory.
  EXPECT_EQ(Files().Exists(group + "/file.txt"), 1);
}

TEST(FileSystem, FileTypeRecognisesZipArchivesOnly) {
  const std::string group = FreshGroup("filetype");
  // The first three bytes, "PK\x03", decide. Three bytes are enough, two are not, and the end
  // record that an empty archive consists of starts with "PK\x05" and so gives 0.
  const struct {
    const char* name;
    Bytes bytes;
    int type;
  } cases[] = {
      {"zip", Bytes("PK\x03\x04rest", 8), KCFileSystem::kZipFileType},
      {"zip3", Bytes("PK\x03", 3), KCFileSystem::kZipFileType},
      {"empty_zip_end", Bytes("PK\x05\x06", 4), 0},
      {"rar", "Rar!\x1a\x07", 0},
      {"png", "\x89PNG\r\n\x1a\n", 0},
      {"short", "PK", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    WriteFile(Resources() + group + "/" + c.name, c.bytes);
    EXPECT_EQ(Files().GetFileType(Resources() + group + "/" + c.name), c.type) << c.name;
  }
  // -1 means that there was no file to read, which covers a folder as well; 0 means a readable
  // file of another type, including an empty one.
  EXPECT_EQ(Files().GetFileType(Resources() + group + "/missing"), -1);
  EXPECT_EQ(Files().GetFileType(Resources() + group), -1);
}

TEST(FileSystem, CreateDirectoriesMakesEveryMissingFolder) {
  const std::string group = FreshGroup("mkdirs");
  const std::string base = Resources() + group;
  EXPECT_TRUE(Files().CreateDirectories(base + "/a/b/c"));
  EXPECT_EQ(Files().Exists(base + "/a/b/c"), 2);
  // Backslashes count as separators and a trailing slash adds nothing, so this makes x and then y
  // inside it, not one folder with backslashes in its name.
  EXPECT_TRUE(Files().CreateDirectories(base + "\\x\\y/"));
  EXPECT_EQ(Files().Exists(base + "/x/y"), 2);

  // An existing path: true, nothing made.
  const auto before = std::distance(fs::directory_iterator(base), fs::directory_iterator());
  // The base holds two entries at this point, a and x. The call must succeed and leave that count
  // at 2.
  EXPECT_TRUE(Files().CreateDirectories(base + "/a/b"));
  EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), before);

  // A file in the way cannot become a folder.
  WriteFile(base + "/blocker", "x");
  // The path needs a folder where a file already lies, so the call reports false.
  EXPECT_FALSE(Files().CreateDirectories(base + "/blocker/inner"));
  // Relative to the current directory (Resources).
  EXPECT_TRUE(Files().CreateDirectories(group + "/rel/one"));
  EXPECT_EQ(Files().Exists(base + "/rel/one"), 2);
}

TEST(FileSystem, AppDataFolderFollowsXdg) {
  Files();
  // Both values are copied into strings at once, because the pointer getenv returns may stop being
  // valid when the environment is changed below.
  const std::string home = getenv("HOME");
  const std::string dataHome = getenv("XDG_DATA_HOME");
  EXPECT_EQ(Files().GetAppDataFolder(), dataHome);

  // The trailing slash in the variable is dropped from the result, so callers get the same form
  // whichever way it was written.
  setenv("XDG_DATA_HOME", (Root() + "/xdg/").c_str(), 1);
  EXPECT_EQ(Files().GetAppDataFolder(), Root() + "/xdg");
  // An empty variable is treated like an unset one and gives the default below HOME.
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(Files().GetAppDataFolder(), home + "/.local/share");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Files().GetAppDataFolder(), home + "/.local/share");
  unsetenv("HOME");
  // With neither variable set there is no folder to name, and the answer is an empty string rather
  // than a path starting at the root.
  EXPECT_EQ(Files().GetAppDataFolder(), "");

  // The environment is shared by every test in the process, so both variables go back to the
  // temporary folders.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

TEST(FileSystem, ListDirectoryIsSortedAndFilteredByMode) {
  const std::string group = FreshGroup("listing");
  const std::string base = Resources() + group;
  for (const char* name : {"b.xml", "a.png", "c.xml", "noext", ".hidden"}) WriteFile(base + "/" + name, "x");
  fs::create_directories(base + "/zsub");
  // Made after zsub, so the expected order comes from sorting by name and not from the order of
  // creation.
  fs::create_directories(base + "/asub");

  using List = std::vector<std::string>;
  List files, folders, xml, other;
  Files().ListDirectory(base, files, 0, "*");
  // Mode 0 lists files, hidden ones and those with no extension included. The order is by byte
  // value, so the dot of ".hidden" comes before the letters.
  EXPECT_EQ(files, (List{".hidden", "a.png", "b.xml", "c.xml", "noext"}));
  Files().ListDirectory(base, folders, 1, "*");
  // Mode 1 lists folders, by bare name and without a trailing slash.
  EXPECT_EQ(folders, (List{"asub", "zsub"}));
  // The filter is the extension without its dot, so "noext" and "a.png" drop out.
  Files().ListDirectory(base, xml, 0, "xml");
  EXPECT_EQ(xml, (List{"b.xml", "c.xml"}));
  // A mode other than 0 or 1 selects nothing, even with the "*" filter.
  Files().ListDirectory(base, other, 2, "*");
  EXPECT_TRUE(other.empty());

  // Appends; a folder of files only has no sub-folders; a missing one lists nothing.
  List appended{"keep"};
  Files().ListDirectory(base + "/asub", appended, 0, "*");
  Files().ListDirectory(base + "/missing", appended, 0, "*");
  // The list is not cleared by a call. asub is still empty here and the other folder does not
  // exist, so the entry put in beforehand has to be the only one left.
  EXPECT_EQ(appended, List{"keep"});
  WriteFile(base + "/asub/only.txt", "x");
  List none;
  Files().ListDirectory(base + "/asub", none, 1, "*");
  EXPECT_TRUE(none.empty());
}

TEST(FileSystem, ListZipGivesEntriesInArchiveOrder) {
  const std::string group = FreshGroup("listzip");
  const std::string base = Resources() + group;
  WriteFile(base + "/stage/zeta.txt", "z");
  WriteFile(base + "/stage/dir/alpha.txt", "a");
  // The entries are added in an order that is not alphabetical, so a listing that sorted them
  // would fail. Naming "dir" itself stores a separate folder entry, which comes back as "dir/".
  ASSERT_TRUE(MakeZip(base + "/stage", {"zeta.txt", "dir", "dir/alpha.txt"}, base + "/archive"));

  std::vector<std::string> names;
  Files().ListZip(base + "/archive", names);
  EXPECT_EQ(names, (std::vector<std::string>{"zeta.txt", "dir/", "dir/alpha.txt"}));

  std::vector<std::string> none;
  // A text file and a missing path are both no archive; each adds no names.
  Files().ListZip(base + "/stage/zeta.txt", none);
  Files().ListZip(base + "/missing", none);
  EXPECT_TRUE(none.empty());
}

TEST(FileSystem, FolderFilesAreReadAsTheyAreWithAZeroAfter) {
  const std::string group = FreshGroup("plain");
  // Contents with embedded zeros are built with an explicit length, since the plain string
  // constructor would stop at the first zero. The near misses check that the six magic letters are
  // compared whole and by case: "ksmlzO", four size bytes and "hello" make 15 bytes that must come
  // back untouched.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"three", "abc"},
      {"empty", ""},
      {"magic_only_prefix", "ksmlz"},
      {"near_magic", Bytes("ksmlzO\x05\0\0\0hello", 15)},
      {"near_magic2", Bytes("Ksmlzo\x05\0\0\0hello", 15)},
      {"binary", Bytes("\0\x01\x02\xff", 4)},
  };
  for (const auto& c : cases) {
    WriteFile(Resources() + group + "/" + c.name, c.bytes);
    Bytes got;
    EXPECT_EQ(Load(group, c.name, &got), 1) << c.name;
    EXPECT_EQ(got, c.bytes) << c.name;
  }
}

TEST(FileSystem, ContainersUnpackThroughLzo) {
  const std::string group = FreshGroup("containers");
  // The sizes run from an empty container, whose load must still give a zero-terminated buffer, up
  // to 1 MiB, so the unpacked data goes well past 64 KiB.
  for (size_t size : {size_t(0), size_t(1), size_t(100), size_t(65536), size_t(1) << 20}) {
    const Bytes data = Pattern(size);
    const std::string name = "packed_" + std::to_string(size);
    WriteFile(Resources() + group + "/" + name, Container(data));
    Bytes got;
    EXPECT_EQ(Load(group, name, &got), 1) << size;
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to a megabyte of bytes.
    EXPECT_TRUE(got == data) << size;
  }
  // The main repository's files (empty pack path) load the same way.
  WriteFile(Resources() + "main_container.bin", Container("main text"));
  Bytes got;
  EXPECT_EQ(Load("", "main_container.bin", &got), 1);
  EXPECT_EQ(got, "main text");
  // Files directly in Resources are seen by every test that lists that folder, so this one is
  // removed again.
  fs::remove(Resources() + "main_container.bin");
}

TEST(FileSystem, LzopackToolMakesContainers) {
  // The tool sits in the build tree beside the tests' folder.
  const char* binary = getenv("KSM_BINARY_DIR");
  // Without the variable the build folder is found from the test binary, two levels up: the first
  // parent is the tests' folder, the second the build tree.
  const std::string build =
      binary && *binary ? std::string(binary) : fs::read_symlink("/proc/self/exe").parent_path().parent_path().string();
  const std::string tool = build + "/tools/lzopack/lzopack";
  // The tool may not be part of the build, in which case the test is skipped and not failed.
  if (!fs::exists(tool)) GTEST_SKIP() << "lzopack not built";
  const std::string group = FreshGroup("lzopack");
  // 300000 pattern bytes plus 15 of markup make 300015, or 0x493EF, so the size field in the
  // packed file must read EF 93 04 00.
  const Bytes data = Pattern(300000) + "<xml>text</xml>";
  WriteFile(Resources() + group + "/source", data);
  ASSERT_TRUE(RunIn(Resources() + group, "'" + tool + "' source packed"));
  const Bytes packed = ReadFile(Resources() + group + "/packed");
  // Ten bytes are the whole header: six for the magic and four for the size.
  ASSERT_GE(packed.size(), 10u);
  EXPECT_EQ(packed.substr(0, 10), "ksmlzo" + Le32(static_cast<uint32_t>(data.size())));
  EXPECT_LT(packed.size(), data.size());
  Bytes got;
  EXPECT_EQ(Load(group, "packed", &got), 1);
  EXPECT_TRUE(got == data);
}

TEST(FileSystem, BrokenFolderFilesFailWithTheirStatus) {
  const std::string group = FreshGroup("broken");
  const Bytes data = Pattern(5000);
  const Bytes good = Container(data);
  // Dropping the ten header bytes leaves the bare stream, which the cases below join to false
  // sizes.
  const Bytes stream = good.substr(10);
  // The status tells how far the load got. A header that is cut short, at 6 or 9 of its 10 bytes,
  // gives -108; once the header is whole, trouble in the size or the stream gives -109. The stated
  // size must match exactly, so both 5001 and 4999 fail for 5000 bytes, and bytes after the end of
  // the stream fail as well.
  const struct {
    const char* name;
    Bytes bytes;
    int status;
  } cases[] = {
      {"magic_only", "ksmlzo", -108},
      {"size_cut", Bytes("ksmlzo\x10\x00\x00", 9), -108},
      {"no_stream", "ksmlzo" + Le32(10), -109},
      {"stream_cut", good.substr(0, good.size() - 20), -109},
      {"stated_larger", "ksmlzo" + Le32(static_cast<uint32_t>(data.size() + 1)) + stream, -109},
      {"stated_smaller", "ksmlzo" + Le32(static_cast<uint32_t>(data.size() - 1)) + stream, -109},
      {"trailing_bytes", good + "extra", -109},
      {"garbage_stream", "ksmlzo" + Le32(100) + Bytes(40, '\xff'), -109},
      {"oversized_stream", "ksmlzo" + Le32(1) + Bytes(200, '\0'), -109},
      {"stated_huge", "ksmlzo" + Le32(0xFFFFFFFFu) + stream, -109},
      {"stated_over_limit", "ksmlzo" + Le32(256u * 1024 * 1024 + 1) + stream, -109},
  };
  for (const auto& c : cases) {
    WriteFile(Resources() + group + "/" + c.name, c.bytes);
    ExpectFailureKeepsItem(group, c.name, c.status);
  }
  fs::create_directories(Resources() + group + "/a_folder");
  // A folder in place of the file and a missing file both count as not opened, -108. When the
  // group itself does not exist the status is -1.
  ExpectFailureKeepsItem(group, "a_folder", -108);
  ExpectFailureKeepsItem(group, "missing", -108);
  ExpectFailureKeepsItem("no/such/group", "file", -1);
}

// A container may state no more than its stream can unpack to: a few bytes
// that claim hundreds of megabytes fail before anything is allocated for
// them, while the most compressible real stream stays within the bound.
TEST(FileSystem, AContainerStatingMoreThanItsStreamCanHoldFailsUnread) {
  const std::string group = FreshGroup("stated_beyond");
  // 8 MiB of zeros packs about as tightly as the format allows, which puts the bound to its
  // hardest test from the honest side.
  const Bytes zeros(size_t(8) << 20, '\0');
  const Bytes packed = Container(zeros);
  WriteFile(Resources() + group + "/zeros", packed);
  // 200 MiB stays below the 256 MiB limit, so it has to be the comparison with the stream length
  // that refuses it. This file is nothing but the 10-byte header.
  WriteFile(Resources() + group + "/claims", "ksmlzo" + Le32(200u * 1024 * 1024));
  WriteFile(Resources() + group + "/claims_with_stream", Container("abc", 200 * 1024 * 1024));

  KSM::KCLzoFile reader;
  ASSERT_TRUE(reader.Open(Resources() + group + "/zeros"));
  EXPECT_TRUE(reader.CanHoldStatedSize());
  // The bound is taken from the stream alone, so the ten header bytes are subtracted.
  EXPECT_LE(zeros.size(), KSM::KCLzoFile::MaxUnpackedSize(packed.size() - 10));
  reader.Close();
  for (const char* name : {"claims", "claims_with_stream"}) {
    SCOPED_TRACE(name);
    // Opening succeeds because the header is complete. The size is judged in a separate call,
    // which a caller has to make before allocating.
    ASSERT_TRUE(reader.Open(Resources() + group + "/" + name));
    EXPECT_FALSE(reader.CanHoldStatedSize());
    reader.Close();
    ExpectFailureKeepsItem(group, name, -109);
  }
  Bytes got;
  EXPECT_EQ(Load(group, "zeros", &got), 1);
  EXPECT_TRUE(got == zeros);
}

TEST(FileSystem, LzoReaderReportsSizeAndRefusesASecondOpen) {
  const std::string group = FreshGroup("reader");
  WriteFile(Resources() + group + "/packed", Container("twelve bytes"));
  WriteFile(Resources() + group + "/plain", "seven b");
  KSM::KCLzoFile reader;
  ASSERT_TRUE(reader.Open(Resources() + group + "/packed"));
  EXPECT_TRUE(reader.IsCompressed());
  EXPECT_EQ(reader.GetSize(), 12u);
  // Opening while a file is open is refused and must not disturb that file: the read below still
  // delivers the first file's bytes.
  EXPECT_FALSE(reader.Open(Resources() + group + "/plain"));
  // Exactly the 12 bytes GetSize reported; the reader adds no closing zero, hence the explicit
  // length in the comparison.
  char buffer[12];
  EXPECT_TRUE(reader.Read(buffer));
  EXPECT_EQ(Bytes(buffer, 12), "twelve bytes");
  reader.Close();
  // After Close the same reader can be used again. For a plain file GetSize is the file's own
  // length, here 7.
  ASSERT_TRUE(reader.Open(Resources() + group + "/plain"));
  EXPECT_FALSE(reader.IsCompressed());
  EXPECT_EQ(reader.GetSize(), 7u);
  EXPECT_FALSE(reader.Open(Resources() + group + "/missing"));
}

// Gives each test a staging folder holding one text and one binary file, and a group path at which
// the test writes its archive as a file. The archive carries no extension, because the group path
// is the archive's file name.
class ZipEntries : public ::testing::Test {
protected:
  void SetUp() override {
    group = FreshGroup(std::string("zip_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stage = Resources() + group + "_stage";
    fs::create_directories(stage);
    WriteFile(stage + "/text.txt", text);
    WriteFile(stage + "/Dir/Image.png", image);
    // FreshGroup made a folder at this path. The archive has to be a file of the same name, so the
    // folder must go first.
    fs::remove_all(Resources() + group);
  }
  void TearDown() override { fs::remove_all(stage); }

  std::string group, stage;
  // 25 letters and a run of 200 equal ones, 225 bytes in all, which deflate shrinks well.
  const Bytes text = "Some text that deflates: " + Bytes(200, 'a');
  // 3008 bytes: the 8-byte PNG signature, given with its length, and 3000 pattern bytes.
  const Bytes image = Bytes("\x89PNG\r\n\x1a\n", 8) + Pattern(3000);
};

TEST_F(ZipEntries, PlainEntriesLoadByExactName) {
  ASSERT_TRUE(MakeZip(stage, {"text.txt", "Dir/Image.png"}, Resources() + group));
  Bytes got;
  EXPECT_EQ(Load(group, "text.txt", &got), 1);
  EXPECT_EQ(got, text);
  EXPECT_EQ(Load(group, "Dir/Image.png", &got), 1);
  EXPECT_TRUE(got == image);
  // A password on an entry that has none does no harm.
  EXPECT_EQ(Load(group, "text.txt", &got, "secret"), 1);
  EXPECT_EQ(got, text);

  // Names are matched by case and with their full path inside the archive, so neither a change of
  // case nor the bare file name finds an entry.
  ExpectFailureKeepsItem(group, "TEXT.TXT", -108);
  ExpectFailureKeepsItem(group, "dir/image.png", -108);
  ExpectFailureKeepsItem(group, "Image.png", -108);
  ExpectFailureKeepsItem(group, "missing.txt", -108);
}

TEST_F(ZipEntries, EncryptedEntriesNeedTheirPassword) {
  // The empty option lets zip deflate the entries and "-0" stores them, so decryption is tried
  // with and without inflating afterwards.
  for (const char* method : {"", "-0"}) {
    ASSERT_TRUE(MakeZip(stage, {"text.txt", "Dir/Image.png"}, Resources() + group, "Pass-Word", method));
    Bytes got;
    EXPECT_EQ(Load(group, "text.txt", &got, "Pass-Word"), 1) << method;
    EXPECT_EQ(got, text);
    EXPECT_EQ(Load(group, "Dir/Image.png", &got, "Pass-Word"), 1) << method;
    EXPECT_TRUE(got == image);

    // Without the password the entry does not open. A wrong one fails the
    // header check (-108), or, one time in 256, passes it and then fails
    // to inflate or its checksum (-109).
    ExpectFailureKeepsItem(group, "text.txt", -108);
    ExpectFailureKeepsItem(group, "Dir/Image.png", -108);
    // Near misses of the password: another case, a trailing blank and only its first letter.
    for (const char* wrong : {"wrong", "pass-word", "Pass-Word ", "P"}) {
      for (const char* name : {"text.txt", "Dir/Image.png"}) {
        // ExpectFailureKeepsItem demands one exact status, and here two are possible, so the load
        // is checked by hand.
        KCResourceItem item(name, group, wrong);
        const int result = Files().LoadFile(item);
        EXPECT_TRUE(result == -108 || result == -109) << name << " " << wrong << " " << result;
        EXPECT_EQ(item.data, nullptr);
        EXPECT_EQ(item.kind, KCResourceItem::KIND_NONE);
      }
    }
  }
}

TEST_F(ZipEntries, EncryptedEntriesAreCheckedWhole) {
  // Stored, so that file bytes stay at predictable places, and written into the staging folder, so
  // that only altered copies ever lie at the group path.
  ASSERT_TRUE(MakeZip(stage, {"Dir/Image.png"}, stage + "/enc", "pw", "-0"));
  const Bytes good = ReadFile(stage + "/enc");
  const size_t local = good.find(Bytes("PK\x03\x04", 4));
  const size_t central = good.rfind(Bytes("PK\x01\x02", 4));
  ASSERT_EQ(local, 0u);
  ASSERT_NE(central, Bytes::npos);
  // 30 + 13 + 12 = 55. "Dir/Image.png" has 13 letters, and zip was run with -X, so no extra fields
  // come between the name and the data.
  const size_t body = 30 + 13 + 12;  // header, name, encryption header

  // One flipped data byte: the checksum catches it.
  Bytes flipped = good;
  flipped[body + 100] ^= 0x01;
  WriteFile(Resources() + group, flipped);
  ExpectFailureKeepsItem(group, "Dir/Image.png", -109, "pw");

  // Sizes that lie in both headers: too large, or beyond the limit.
  for (uint32_t lie : {static_cast<uint32_t>(image.size() + 1), 256u * 1024 * 1024 + 1}) {
    Bytes patched = good;
    // The unpacked size lies at offset 22 of the local header and at 24 of the directory record.
    // Both get the same value, since a mismatch between them is refused earlier with another
    // status.
    patched.replace(local + 22, 4, Le32(lie));
    patched.replace(central + 24, 4, Le32(lie));
    WriteFile(Resources() + group, patched);
    ExpectFailureKeepsItem(group, "Dir/Image.png", -109, "pw");
  }
  // A compressed size too small to hold the encryption header.
  Bytes tiny = good;
  // The packed size, at offsets 18 and 20, counts the 12-byte encryption header, so a value of 4
  // must not be allowed to wrap when 12 is subtracted.
  tiny.replace(local + 18, 4, Le32(4));
  tiny.replace(central + 20, 4, Le32(4));
  WriteFile(Resources() + group, tiny);
  ExpectFailureKeepsItem(group, "Dir/Image.png", -109, "pw");
}

// Sizes in the directory that the archive cannot hold fail before anything
// is allocated for them: a stored entry unpacks to its own length, deflate to
// at most about 1032 times it, and no entry is longer than the archive.
TEST_F(ZipEntries, StatedSizesBeyondTheArchiveFailUnread) {
  // The first argument is the zip method: 0 is stored, 8 is deflate. For 100 packed bytes deflate
  // gives at least 100 * 1032 = 103200, and the second limit keeps the bound from being too loose.
  EXPECT_EQ(KSM::MaxUnpackedSize(0, 100), 100u);
  EXPECT_GE(KSM::MaxUnpackedSize(8, 100), 103200u);
  EXPECT_LT(KSM::MaxUnpackedSize(8, 100), 200000u);
  // The product would overflow 64 bits, so the result stays at the largest value instead of
  // wrapping to a small one.
  EXPECT_EQ(KSM::MaxUnpackedSize(8, ~uint64_t(0)), ~uint64_t(0));
  // For a method with no known ratio the bound is the largest value, which rules nothing out.
  EXPECT_EQ(KSM::MaxUnpackedSize(12, 100), ~uint64_t(0));

  for (const char* method : {"-0", ""}) {
    SCOPED_TRACE(*method ? "stored" : "deflated");
    for (const char* password : {"", "pw"}) {
      SCOPED_TRACE(*password ? "encrypted" : "plain");
      ASSERT_TRUE(MakeZip(stage, {"text.txt"}, stage + "/good", password, method));
      const Bytes good = ReadFile(stage + "/good");
      const size_t local = good.find(Bytes("PK\x03\x04", 4));
      const size_t central = good.rfind(Bytes("PK\x01\x02", 4));
      ASSERT_EQ(local, 0u);
      ASSERT_NE(central, Bytes::npos);
      // 200 MiB unpacked, from the bytes the entry has.
      Bytes large = good;
      // The entry has at most a few hundred packed bytes. Even 225 of them could inflate to only
      // about 232200, far from 200 MiB.
      large.replace(local + 22, 4, Le32(200u * 1024 * 1024));
      large.replace(central + 24, 4, Le32(200u * 1024 * 1024));
      WriteFile(Resources() + group, large);
      ExpectFailureKeepsItem(group, "text.txt", -109, password);
      // Compressed bytes that would run far past the end of the archive.
      Bytes longer = good;
      // Packed and unpacked size are raised together, so for a plain entry they agree with each
      // other and only the comparison with the archive's length can refuse them.
      longer.replace(local + 18, 4, Le32(100u * 1024 * 1024));
      longer.replace(local + 22, 4, Le32(100u * 1024 * 1024));
      longer.replace(central + 20, 4, Le32(100u * 1024 * 1024));
      longer.replace(central + 24, 4, Le32(100u * 1024 * 1024));
      WriteFile(Resources() + group, longer);
      ExpectFailureKeepsItem(group, "text.txt", -109, password);
    }
  }
}

TEST_F(ZipEntries, DamagedArchivesFailWithoutCrashing) {
  ASSERT_TRUE(MakeZip(stage, {"text.txt", "Dir/Image.png"}, stage + "/good"));
  const Bytes good = ReadFile(stage + "/good");
  // The last directory record belongs to Dir/Image.png, which was added second; the changes to the
  // sizes below therefore hit that entry.
  const size_t central = good.rfind(Bytes("PK\x01\x02", 4));
  const size_t end = good.rfind(Bytes("PK\x05\x06", 4));
  ASSERT_NE(central, Bytes::npos);
  ASSERT_NE(end, Bytes::npos);

  // No end-of-directory record: the archive does not open.
  WriteFile(Resources() + group, good.substr(0, end));
  ExpectFailureKeepsItem(group, "text.txt", -1);
  // Only the local part survives.
  WriteFile(Resources() + group, good.substr(0, good.find(Bytes("PK\x01\x02", 4))));
  ExpectFailureKeepsItem(group, "text.txt", -1);
  // The directory points past the end of the file.
  Bytes badOffset = good;
  // Offset 16 of the end record says where the directory starts.
  badOffset.replace(end + 16, 4, Le32(0x7FFFFFF0));
  WriteFile(Resources() + group, badOffset);
  ExpectFailureKeepsItem(group, "text.txt", -1);

  // The directory's size differs from the entry's own header: it does not open.
  Bytes mismatch = good;
  // Only the directory record is changed here; the local header keeps the true size.
  mismatch.replace(central + 24, 4, Le32(static_cast<uint32_t>(image.size() + 1)));
  WriteFile(Resources() + group, mismatch);
  ExpectFailureKeepsItem(group, "Dir/Image.png", -108);

  // Both headers lie about the last entry's size: larger than the limit,
  // larger or smaller than the real data.
  const size_t local = good.rfind(Bytes("PK\x03\x04", 4));
  ASSERT_NE(local, Bytes::npos);
  // 3009 and 3007 sit on either side of the real 3008 bytes, so a size that is off by one in
  // either direction has to be noticed.
  for (uint32_t lie : {256u * 1024 * 1024 + 1, 0xFFFFFFFFu, static_cast<uint32_t>(image.size() + 1),
                       static_cast<uint32_t>(image.size() - 1)}) {
    Bytes patched = good;
    patched.replace(local + 22, 4, Le32(lie));
    patched.replace(central + 24, 4, Le32(lie));
    WriteFile(Resources() + group, patched);
    ExpectFailureKeepsItem(group, "Dir/Image.png", -109);
  }
  // A flipped byte inside the compressed data.
  Bytes corrupted = good;
  // The first match is the name in the local header. The name takes 8 bytes, so 20 bytes on is the
  // thirteenth byte of the deflated data.
  corrupted[good.find("text.txt") + 20] ^= 0x55;
  WriteFile(Resources() + group, corrupted);
  KCResourceItem item("text.txt", group, "");
  // The damage may surface while inflating or at the checksum, so the test only asks that the load
  // does not succeed.
  EXPECT_NE(Files().LoadFile(item), 1);
  EXPECT_EQ(item.data, nullptr);

  // Not an archive at all.
  WriteFile(Resources() + group, "just text");
  ExpectFailureKeepsItem(group, "text.txt", -1);
}

TEST(FileSystem, FreeFileFreesRawBytesOnly) {
  const std::string group = FreshGroup("freefile");
  WriteFile(Resources() + group + "/a", "abc");
  KCResourceItem item("a", group, "");
  ASSERT_EQ(Files().LoadFile(item), 1);
  // The same buffer under its other kind: FreeFile has to free KIND_DATA as it does KIND_RAW, and
  // then empty the item.
  item.kind = KCResourceItem::KIND_DATA;
  Files().FreeFile(item);
  EXPECT_EQ(item.kind, KCResourceItem::KIND_NONE);
  EXPECT_EQ(item.data, nullptr);

  int handle = 0;
  // A texture handle belongs to its factory. The address of a local stands for one, so a FreeFile
  // that tried to free it would hit memory that was not allocated.
  item.data = &handle;
  item.kind = KCResourceItem::KIND_TEXTURE;
  Files().FreeFile(item);
  EXPECT_EQ(item.kind, KCResourceItem::KIND_TEXTURE);
  EXPECT_EQ(item.data, &handle);
  // Emptied by hand so that the item does not keep the local's address.
  item.kind = KCResourceItem::KIND_NONE;
  item.data = nullptr;
}
