// The resource repository: mounting, names, conversions with reference
// counts, releases, garbage collection, unmounting, and its factories.

#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "engine/files/resource_repository.h"
#include "files_fixture.h"

using namespace ksm_test;
using KSM::KCResourceItem;
using KSM::KCResourceRepository;
using KSM::KCSound;
using KSM::KS_TEXTURE;

namespace {

// Textures are opaque to the repository: the fake hands out distinct
// addresses and decodes anything that starts with "IMG".
class FakeTextures : public KSM::KITextureFactory {
public:
  // Registers itself as the current factory. The repository is a fixture member and outlives a
  // fake declared in the test body, so a test has to release its textures and collect them before
  // the fake goes out of scope, or the leak check in the destructor fails.
  FakeTextures() { KSM::SetTextureFactory(this); }
  ~FakeTextures() override {
    KSM::SetTextureFactory(nullptr);
    EXPECT_TRUE(live.empty()) << "textures leaked";
  }
  // Counts every attempt, failed ones too. Bytes that do not decode give the default texture and
  // not null, so the repository has to recognise that handle in order to treat the load as failed.
  KS_TEXTURE* CreateTextureFromMemory(const void* data, size_t size, const char* name) override {
    ++created;
    EXPECT_STREQ(name, "unnamed");
    const char* bytes = static_cast<const char*>(data);
    // The length is tested first so that memcmp does not read past a buffer shorter than three
    // bytes.
    if (size < 3 || std::memcmp(bytes, "IMG", 3) != 0) return GetDefaultTexture();
    // A one-byte allocation gives an address that no other living texture has. It is used as a
    // handle and not read as a KS_TEXTURE.
    auto* texture = reinterpret_cast<KS_TEXTURE*>(new char(0));
    live[texture] = Bytes(bytes, size);
    return texture;
  }
  // Accepts just the handles that are in live. The default texture, a second release of the same
  // handle or one from another factory fails the test.
  void ReleaseTexture(KS_TEXTURE* texture) override {
    EXPECT_NE(texture, GetDefaultTexture());
    auto it = live.find(texture);
    ASSERT_NE(it, live.end()) << "released a texture not made here";
    live.erase(it);
    delete reinterpret_cast<char*>(texture);
    ++released;
  }
  // The address of a member, so each fake has its own default texture, and it does not appear in
  // live.
  KS_TEXTURE* GetDefaultTexture() override { return reinterpret_cast<KS_TEXTURE*>(&defaultStorage); }

  std::map<KS_TEXTURE*, Bytes> live;
  int created = 0;
  int released = 0;

private:
  char defaultStorage = 0;
};

// Opens anything that starts with "OggS", and checks at release that the
// bytes it was given are still there (the repository frees them after).
class FakeSounds : public KSM::KISoundFactory {
public:
  // Keeps both the pointer the repository passed in and a copy of the bytes behind it, so that the
  // release can compare the two.
  struct Made {
    const unsigned char* bytes;
    Bytes copy;
    int bufferCount;
    bool whole;
  };
  FakeSounds() { KSM::SetSoundFactory(this); }
  ~FakeSounds() override {
    KSM::SetSoundFactory(nullptr);
    EXPECT_TRUE(live.empty()) << "sounds leaked";
  }
  // Returns null for bytes it cannot open, unlike the texture fake with its default, so the
  // repository meets both ways of failing.
  KCSound* CreateSound(const unsigned char* data, uint32_t size, int bufferCount, bool whole) override {
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return nullptr;
    auto* sound = reinterpret_cast<KCSound*>(new char(0));
    live[sound] = Made{data, Bytes(reinterpret_cast<const char*>(data), size), bufferCount, whole};
    return sound;
  }
  void ReleaseSound(KCSound* sound) override {
    auto it = live.find(sound);
    ASSERT_NE(it, live.end());
    // Reads the repository's buffer once more. It still matches the copy only if the buffer is
    // freed after the sound has been released.
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(it->second.bytes), it->second.copy.size()), it->second.copy);
    live.erase(it);
    delete reinterpret_cast<char*>(sound);
  }
  std::map<KCSound*, Made> live;
};

// Gives each test a new repository and a folder prefix named after the test, so that groups of
// different tests do not meet in the shared Resources folder.
class Repository : public ::testing::Test {
protected:
  void SetUp() override {
    Root();
    prefix = std::string("r_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Resources() + prefix);
    repository = std::make_unique<KCResourceRepository>();
  }
  void TearDown() override {
    // The repository goes before its files. Fakes declared in the test body are already gone by
    // now, so handles still held here have no factory to go back to.
    repository.reset();
    fs::remove_all(Resources() + prefix);
  }

  // Writes files into Resources/<prefix>/<sub> and returns its group path.
  std::string Folder(const std::string& sub, const std::map<std::string, Bytes>& files) {
    const std::string group = prefix + "/" + sub;
    fs::create_directories(Resources() + group);
    for (const auto& file : files) WriteFile(Resources() + group + "/" + file.first, file.second);
    return group;
  }

  const KCResourceItem& Item(const std::string& name) {
    // Returned when the name is not found, so that the failed check is reported and the caller can
    // still read fields instead of following a null pointer.
    static const KCResourceItem none;
    KCResourceItem* item = repository->Find(name);
    EXPECT_NE(item, nullptr) << name;
    return item ? *item : none;
  }

  std::string prefix;
  std::unique_ptr<KCResourceRepository> repository;
};

}  // namespace

TEST_F(Repository, NamesFindGroupFilesBareFilesAndNothingWithTwoBlanks) {
  // The main repository takes the files lying directly in Resources, so leftovers from other tests
  // would change what the names below find.
  ClearMainFiles();
  WriteFile(Resources() + "over.txt", "main over");
  WriteFile(Resources() + "my file.txt", "main blank");
  const std::string other = Folder("share/other", {{"sound.xml", "<a/>"}, {"over.txt", "group over"},
                                                    {"dup.txt", "first"}});
  const std::string later = Folder("later", {{"dup.txt", "second"}, {"only.txt", "later only"}});
  // The main repository is mounted first because its walk skips names that a mounted group already
  // has. After the groups, "over.txt" would not become a main item and the shadowing case could
  // not be tested.
  ASSERT_EQ(repository->Load(""), 1);
  ASSERT_EQ(repository->Load(other.c_str(), ""), 1);
  ASSERT_EQ(repository->Load(later), 1);

  // One blank separates group and file. If the part before it is no group, the whole text is tried
  // as a bare name, which is how "my file.txt" is found. A second blank makes the lookup fail, and
  // a name with a known group is not searched for in other groups.
  const struct {
    std::string name;
    const char* contents;  // nullptr: not found
  } cases[] = {
      {other + " sound.xml", "<a/>"},
      {"sound.xml", "<a/>"},
      {"over.txt", "main over"},  // the main repository shadows a group
      {other + " over.txt", "group over"},
      {"dup.txt", "first"},  // groups in mounting order
      {later + " dup.txt", "second"},
      {"only.txt", "later only"},
      {"my file.txt", "main blank"},  // "my" is no group: the whole name
      {other + "  sound.xml", nullptr},
      {other + " sound.xml extra", nullptr},
      {"no/such/group sound.xml", nullptr},
      {other + " missing.xml", nullptr},
      {later + " sound.xml", nullptr},
      {"missing.xml", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    KCResourceItem* item = repository->Find(c.name);
    if (!c.contents) {
      EXPECT_EQ(item, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(item, nullptr) << c.name;
    const unsigned char* data = repository->GetData(c.name);
    ASSERT_NE(data, nullptr) << c.name;
    // Comparing as a C string relies on the zero that the loader puts after the contents.
    EXPECT_STREQ(reinterpret_cast<const char*>(data), c.contents) << c.name;
    // Each GetData adds a reference, so each round gives its own back.
    repository->Release(c.name);
  }
  // Both ways must lead to the same item object and not to two items with equal contents.
  EXPECT_EQ(repository->FindByName("sound.xml"), repository->Find(other + " sound.xml"));
  ClearMainFiles();
}

TEST_F(Repository, MountingFoldersAndArchives) {
  const std::string folder = Folder("folder", {{"a.txt", "a"}, {"b.txt", "b"}});
  fs::create_directories(Resources() + folder + "/sub");
  EXPECT_EQ(repository->Load(folder, "pw"), 1);
  // -110 says that the group is mounted and its listing has not changed; 1 means that something
  // was added.
  EXPECT_EQ(repository->Load(folder, "pw"), -110);  // unchanged
  ASSERT_NE(repository->FindGroup(folder), nullptr);
  EXPECT_EQ(repository->FindGroup(folder)->items.size(), 2u);  // files only
  EXPECT_EQ(Item(folder + " a.txt").packPath, folder);
  EXPECT_EQ(Item(folder + " a.txt").password, "pw");
  EXPECT_EQ(repository->Find(folder + " sub"), nullptr);

  WriteFile(Resources() + folder + "/c.txt", "c");
  // Mounting compares the listing again, so a new file joins the existing group: three items, but
  // still one group.
  EXPECT_EQ(repository->Load(folder, "pw"), 1);  // a changed listing adds the new name
  EXPECT_EQ(repository->FindGroup(folder)->items.size(), 3u);
  EXPECT_EQ(repository->Load(folder, "pw"), -110);
  EXPECT_EQ(repository->GetGroupCount(), 1u);

  const std::string empty = Folder("empty", {});
  // A folder with no files cannot be mounted, and neither can a missing path, a null path or a
  // file that is not an archive. Each gives -1 and must leave no group behind, as the count shows.
  EXPECT_EQ(repository->Load(empty), -1);
  EXPECT_EQ(repository->Load(prefix + "/missing"), -1);
  EXPECT_EQ(repository->Load(nullptr, nullptr), -1);
  WriteFile(Resources() + prefix + "/not_a_zip", "text");
  EXPECT_EQ(repository->Load(prefix + "/not_a_zip"), -1);
  EXPECT_EQ(repository->GetGroupCount(), 1u);

  // An archive is the file named exactly like the group path.
  const std::string stage = Folder("stage", {{"x.xml", "<x/>"}, {"deep/y.txt", "y"}});
  const std::string archive = prefix + "/packs/archive";
  fs::create_directories(Resources() + prefix + "/packs");
  ASSERT_TRUE(MakeZip(Resources() + stage, {"x.xml", "deep/y.txt"}, Resources() + archive));
  EXPECT_EQ(repository->Load(archive, ""), 1);
  EXPECT_EQ(repository->Load(archive, ""), -110);
  // The item's name keeps the path inside the archive, so "deep/y.txt" follows the blank as a
  // whole.
  EXPECT_EQ(Item(archive + " deep/y.txt").password, "");
  const unsigned char* y = repository->GetData(archive + " deep/y.txt");
  ASSERT_NE(y, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(y), "y");
  repository->Release(archive + " deep/y.txt");
}

TEST_F(Repository, EncryptedArchiveGroupsUseTheirPassword) {
  const std::string stage = Folder("stage", {{"secret.txt", "hidden words " + Bytes(100, 'h')}});
  fs::create_directories(Resources() + prefix + "/z");
  ASSERT_TRUE(MakeZip(Resources() + stage, {"secret.txt"}, Resources() + prefix + "/z/right", "ArchivePassword"));
  ASSERT_TRUE(MakeZip(Resources() + stage, {"secret.txt"}, Resources() + prefix + "/z/wrong", "ArchivePassword"));
  ASSERT_EQ(repository->Load(prefix + "/z/right", "ArchivePassword"), 1);
  // Mounting succeeds even with the wrong password, because the names in a zip directory are not
  // encrypted. The password first matters when an item is read.
  ASSERT_EQ(repository->Load(prefix + "/z/wrong", "NotThePassword"), 1);

  uint32_t size = 0;
  const unsigned char* data = repository->GetData(prefix + "/z/right secret.txt", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(data), size), "hidden words " + Bytes(100, 'h'));

  ErrorWatch errors;
  EXPECT_EQ(repository->GetData(prefix + "/z/wrong secret.txt"), nullptr);
  // The text ends in a blank and does not name the item, so a test can compare it whole.
  EXPECT_EQ(KSM::gLastError, "Cant load res ");
  EXPECT_EQ(errors.Calls(), 1);
  // The failed read must leave the item unloaded and without data, so that a later get starts
  // afresh.
  EXPECT_FALSE(Item(prefix + "/z/wrong secret.txt").loaded);
  EXPECT_EQ(Item(prefix + "/z/wrong secret.txt").data, nullptr);
}

TEST_F(Repository, MainRepositoryWalksNewNamesAndReportsWhenEmpty) {
  ClearMainFiles();
  {
    ErrorWatch errors;
    // 0 means that there was nothing to list, and no error is raised for it. This differs from a
    // listing whose names are all taken already, tested next.
    EXPECT_EQ(repository->Load(""), 0);  // an empty listing fails quietly
    EXPECT_EQ(errors.Calls(), 0);
    EXPECT_EQ(KSM::gLastError, "untouched");
  }

  WriteFile(Resources() + "known.txt", "k");
  // The group takes "known.txt" before the main repository is mounted, so the walk below finds one
  // file and no new name.
  const std::string group = Folder("g", {{"known.txt", "g"}});
  ASSERT_EQ(repository->Load(group), 1);
  {
    ErrorWatch errors;
    // The call still returns 1 although nothing was added. The empty repository shows in the error
    // text, the callback and the count of 0.
    EXPECT_EQ(repository->Load(""), 1);
    EXPECT_EQ(KSM::gLastError, "Main repository is empty");
    EXPECT_EQ(errors.Calls(), 1);
    EXPECT_EQ(repository->GetMainCount(), 0u);
  }

  WriteFile(Resources() + "new.txt", "n");
  {
    ErrorWatch errors;
    EXPECT_EQ(repository->Load(""), 1);
    EXPECT_EQ(errors.Calls(), 0);
    // Two files lie in Resources, but "known.txt" stays with the group, so only "new.txt" is
    // counted.
    EXPECT_EQ(repository->GetMainCount(), 1u);
    EXPECT_EQ(Item("new.txt").packPath, "");
    EXPECT_EQ(Item("known.txt").packPath, group);
    // Mounting again adds nothing and, the repository not being empty, says nothing.
    EXPECT_EQ(repository->Load(""), 1);
    EXPECT_EQ(repository->GetMainCount(), 1u);
    EXPECT_EQ(errors.Calls(), 0);
  }
  ClearMainFiles();
}

TEST_F(Repository, TextureReferencesAcrossGetsReleasesAndCollections) {
  FakeTextures textures;
  const std::string group = Folder("tex", {{"card.png", "IMG card"}, {"other.png", "IMG other"}, {"x.txt", "x"}});
  ASSERT_EQ(repository->Load(group), 1);
  const std::string name = group + " card.png";

  KS_TEXTURE* first = repository->GetTexture(name);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, textures.GetDefaultTexture());
  // The second get returns the same handle and raises the count to 2 without asking the factory
  // again, so created stays at 1.
  EXPECT_EQ(repository->GetTexture(name), first);
  EXPECT_EQ(textures.created, 1);
  EXPECT_EQ(Item(name).refCount, 2);
  EXPECT_EQ(Item(name).kind, KCResourceItem::KIND_TEXTURE);
  EXPECT_EQ(textures.live[first], "IMG card");

  repository->Release(name);
  // The result counts the items without references, whether or not they were ever loaded. One
  // reference to card.png is left, so it is kept out of the 2.
  EXPECT_EQ(repository->CollectGarbage(), 2);  // other.png and x.txt are free
  EXPECT_TRUE(Item(name).loaded);
  EXPECT_EQ(textures.released, 0);

  repository->Release(name);
  // With the last reference gone all three items are free. The texture goes back to the factory at
  // this point, not at the release before it.
  EXPECT_EQ(repository->CollectGarbage(), 3);
  EXPECT_FALSE(Item(name).loaded);
  EXPECT_EQ(Item(name).data, nullptr);
  EXPECT_EQ(Item(name).kind, KCResourceItem::KIND_NONE);
  EXPECT_EQ(textures.released, 1);

  // Read again on the next get.
  KS_TEXTURE* again = repository->GetTexture(name);
  EXPECT_NE(again, textures.GetDefaultTexture());
  EXPECT_EQ(textures.created, 2);
  EXPECT_EQ(Item(name).refCount, 1);

  // Releases by handle: true once the count is below 1; never below zero.
  EXPECT_TRUE(repository->ReleaseTexture(again));
  // The count is already 0, so this extra release changes nothing and still answers true.
  EXPECT_TRUE(repository->ReleaseTexture(again));
  EXPECT_EQ(Item(name).refCount, 0);
  repository->Release(name);
  EXPECT_EQ(Item(name).refCount, 0);
  // A free item keeps its handle until the next collection, so it can still be found by it.
  EXPECT_EQ(repository->FindById(again), &Item(name));
  EXPECT_EQ(repository->CollectGarbage(), 3);
  // The texture no longer exists here; its address is only compared, not used.
  EXPECT_EQ(repository->FindById(again), nullptr);
}

TEST_F(Repository, StrayReleasesCannotFreeALaterHoldersTexture) {
  FakeTextures textures;
  const std::string group = Folder("stray", {{"a.png", "IMG a"}});
  ASSERT_EQ(repository->Load(group), 1);
  // If this took the count to -1, the get below would bring it to 0, and the collection would free
  // a texture that is in use. The count has to stay at 0 and then become 1.
  repository->Release(group + " a.png");  // nothing held yet
  KS_TEXTURE* texture = repository->GetTexture(group + " a.png");
  EXPECT_EQ(Item(group + " a.png").refCount, 1);
  repository->CollectGarbage();
  EXPECT_TRUE(Item(group + " a.png").loaded);
  EXPECT_EQ(textures.live.count(texture), 1u);
  EXPECT_TRUE(repository->ReleaseTexture(texture));
  repository->CollectGarbage();
}

TEST_F(Repository, DefaultTextureStandsInAndCountsNothing) {
  const std::string group = Folder("def", {{"broken.png", "not an image"}, {"good.png", "IMG g"}});
  ASSERT_EQ(repository->Load(group), 1);
  // No renderer yet: nothing to give and nothing read.
  EXPECT_EQ(repository->GetTexture(group + " good.png"), nullptr);
  EXPECT_FALSE(Item(group + " good.png").loaded);

  FakeTextures textures;
  KS_TEXTURE* fallback = textures.GetDefaultTexture();
  // An unknown name and an undecodable file both give the default texture, so a caller with a
  // factory has something to draw in either case.
  EXPECT_EQ(repository->GetTexture("missing.png"), fallback);
  EXPECT_EQ(repository->GetTexture(group + " broken.png"), fallback);
  EXPECT_EQ(repository->GetTexture(group + " broken.png"), fallback);
  const KCResourceItem& broken = Item(group + " broken.png");
  // The broken item is left as if it had not been asked for. It holds no reference, because the
  // caller's handle is the shared default and not the item's own.
  EXPECT_FALSE(broken.loaded);
  EXPECT_EQ(broken.kind, KCResourceItem::KIND_NONE);
  EXPECT_EQ(broken.data, nullptr);
  EXPECT_EQ(broken.refCount, 0);
  // The default texture belongs to no item. If the broken item kept it, releasing it by handle
  // would count against that item.
  EXPECT_EQ(repository->FindById(fallback), nullptr);

  KS_TEXTURE* good = repository->GetTexture(group + " good.png");
  // Releasing the default texture, null or an unknown address is refused, and the check below
  // shows that no other item's count moves.
  EXPECT_FALSE(repository->ReleaseTexture(fallback));
  EXPECT_FALSE(repository->ReleaseHandle(fallback));
  EXPECT_FALSE(repository->ReleaseTexture(nullptr));
  char unknown = 0;
  EXPECT_FALSE(repository->ReleaseHandle(&unknown));
  EXPECT_EQ(Item(group + " good.png").refCount, 1);
  EXPECT_TRUE(repository->ReleaseTexture(good));
  // Returns the good texture to the fake before the fake is destroyed and checks for leaks.
  repository->CollectGarbage();
}

TEST_F(Repository, AnotherKindThanTheItemHoldsLeavesItAlone) {
  FakeTextures textures;
  FakeSounds sounds;
  const std::string group = Folder("kinds", {{"raw.png", "IMG raw"}, {"pic.png", "IMG pic"}});
  ASSERT_EQ(repository->Load(group), 1);
  const std::string raw = group + " raw.png";
  const std::string pic = group + " pic.png";

  const unsigned char* bytes = repository->GetData(raw);
  ASSERT_NE(bytes, nullptr);
  // The item holds raw bytes now, so each other getter answers with its own failure value: the
  // default texture for textures, null for XML and sounds.
  EXPECT_EQ(repository->GetTexture(raw), textures.GetDefaultTexture());
  EXPECT_EQ(repository->GetXml(raw), nullptr);
  EXPECT_EQ(repository->GetSound(raw, 2, true), nullptr);
  EXPECT_EQ(Item(raw).data, bytes);
  EXPECT_EQ(Item(raw).kind, KCResourceItem::KIND_DATA);
  // Refused requests add no reference; otherwise the single release at the end would not free the
  // item.
  EXPECT_EQ(Item(raw).refCount, 1);
  // The bytes begin with "IMG" and would decode, so 0 shows that the factory was not asked.
  EXPECT_EQ(textures.created, 0);

  KS_TEXTURE* texture = repository->GetTexture(pic);
  ErrorWatch errors;
  // The same rule the other way round: raw bytes cannot be had from an item that holds a texture,
  // and this getter reports an error as well.
  EXPECT_EQ(repository->GetData(pic), nullptr);
  EXPECT_EQ(KSM::gLastError, "Cant load res ");
  EXPECT_EQ(Item(pic).data, texture);
  EXPECT_EQ(Item(pic).refCount, 1);

  repository->Release(raw);
  repository->ReleaseTexture(texture);
  EXPECT_EQ(repository->CollectGarbage(), 2);
}

TEST_F(Repository, RawDataEndsInZeroAndFailuresSetTheErrorText) {
  // "cut.bin" is a container that states 5 bytes but has a stream of two letters, so it mounts
  // normally and fails only when it is read.
  const std::string group = Folder("raw", {{"data.bin", Bytes("a\0b", 3)}, {"cut.bin", "ksmlzo" + Le32(5) + "xx"}});
  WriteFile(Resources() + group + "/packed.txt", Container("unpacked text"));
  ASSERT_EQ(repository->Load(group), 1);

  uint32_t size = 0;
  const unsigned char* data = repository->GetData(group + " data.bin", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 3u);
  // Compares four bytes although the size is 3. The fourth is the zero added after the contents,
  // and the zero in the middle must not end the data early.
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(data), 4), Bytes("a\0b\0", 4));
  EXPECT_EQ(repository->GetData(group + " data.bin"), data);
  EXPECT_EQ(Item(group + " data.bin").refCount, 2);
  // A container is unpacked on the way, so the caller sees the text and not the header.
  EXPECT_STREQ(reinterpret_cast<const char*>(repository->GetData("packed.txt")), "unpacked text");

  // Three ways to fail: an item that cannot be read, an unknown bare name, and a known group
  // without the file. The caller gets the same text and a single callback for each.
  for (const std::string& name : {group + " cut.bin", std::string("missing.bin"), group + " missing.bin"}) {
    // Made anew in each round, which sets the count back to 0 and the text back to "untouched".
    ErrorWatch errors;
    EXPECT_EQ(repository->GetData(name), nullptr) << name;
    EXPECT_EQ(KSM::gLastError, "Cant load res ") << name;
    EXPECT_EQ(errors.Calls(), 1) << name;
  }
  EXPECT_FALSE(Item(group + " cut.bin").loaded);
  EXPECT_EQ(Item(group + " cut.bin").data, nullptr);
}

TEST_F(Repository, XmlDocumentsParseOnceAndBrokenOnesStayUnloaded) {
  const std::string group = Folder("xml", {{"good.xml", "<?xml version=\"1.0\"?><root a=\"1\"><child/></root>"},
                                           {"broken.xml", "<root><child></root>"}});
  // "<r/>" in UTF-16: two bytes of byte-order mark and four letters of two bytes each make 10. The
  // length is given because every second byte of the text is zero.
  WriteFile(Resources() + group + "/utf16.xml", Bytes("\xff\xfe<\0r\0/\0>\0", 10));
  ASSERT_EQ(repository->Load(group), 1);

  pugi::xml_document* document = repository->GetXml(group + " good.xml");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->child("root").attribute("a").as_int(), 1);
  // The bare name leads to the same item, so the parsed document is shared and the count goes to
  // 2.
  EXPECT_EQ(repository->GetXml("good.xml"), document);
  EXPECT_EQ(Item("good.xml").refCount, 2);
  EXPECT_EQ(Item("good.xml").kind, KCResourceItem::KIND_XML);
  EXPECT_EQ(repository->FindById(document), &Item("good.xml"));

  pugi::xml_document* wide = repository->GetXml("utf16.xml");
  ASSERT_NE(wide, nullptr);
  EXPECT_TRUE(wide->child("r"));

  // The closing tags do not match. The document is thrown away and the item is left unloaded
  // instead of holding a partial tree.
  EXPECT_EQ(repository->GetXml("broken.xml"), nullptr);
  EXPECT_FALSE(Item("broken.xml").loaded);
  EXPECT_EQ(Item("broken.xml").data, nullptr);
  EXPECT_EQ(Item("broken.xml").kind, KCResourceItem::KIND_NONE);

  // ReleaseHandle answers whether the count has dropped below 1: from 2 to 1 is false, from 1 to 0
  // is true.
  EXPECT_FALSE(repository->ReleaseHandle(document));
  EXPECT_TRUE(repository->ReleaseHandle(document));
  EXPECT_TRUE(repository->ReleaseHandle(wide));
  repository->CollectGarbage();
  EXPECT_FALSE(Item("good.xml").loaded);
}

TEST_F(Repository, SoundsKeepTheirBytesUntilTheyAreGone) {
  const std::string group = Folder("snd", {{"music.ogg", "OggS music"}, {"bad.ogg", "RIFF"}});
  ASSERT_EQ(repository->Load(group), 1);
  // As with textures, a missing factory means that the item is not read at all.
  EXPECT_EQ(repository->GetSound("music.ogg", 2, false), nullptr);  // no sound device
  EXPECT_FALSE(Item("music.ogg").loaded);

  FakeSounds sounds;
  KCSound* sound = repository->GetSound("music.ogg", 3, true);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sounds.live[sound].bufferCount, 3);
  EXPECT_TRUE(sounds.live[sound].whole);
  EXPECT_EQ(sounds.live[sound].copy, "OggS music");
  // The sound already exists, so the other arguments of this call have no effect; it just adds a
  // reference.
  EXPECT_EQ(repository->GetSound("music.ogg", 1, false), sound);
  EXPECT_EQ(Item("music.ogg").refCount, 2);

  // The file was read before the factory refused it, so the bytes have to be dropped again and the
  // item left empty.
  EXPECT_EQ(repository->GetSound("bad.ogg", 2, true), nullptr);
  EXPECT_FALSE(Item("bad.ogg").loaded);
  EXPECT_EQ(Item("bad.ogg").data, nullptr);

  EXPECT_FALSE(repository->ReleaseHandle(sound));
  EXPECT_TRUE(repository->ReleaseHandle(sound));
  // The sound is released here, and the fake then checks that the bytes it was given are still
  // there.
  repository->CollectGarbage();
  EXPECT_TRUE(sounds.live.empty());
}

TEST_F(Repository, UnmountWaitsForHeldItemsAndRemountIsRefused) {
  FakeTextures textures;
  const std::string group = Folder("held", {{"a.png", "IMG a"}, {"b.txt", "b"}});
  ASSERT_EQ(repository->Load(group), 1);
  KS_TEXTURE* texture = repository->GetTexture(group + " a.png");

  // True although an item is still held: the group is only flagged and goes away once its items
  // are free and it is unmounted again.
  EXPECT_TRUE(repository->Unload(group));
  ASSERT_NE(repository->FindGroup(group), nullptr);  // still mounted, flagged
  EXPECT_TRUE(repository->FindGroup(group)->unmounted);
  // A held item can still be found by name and by handle, so its owner is able to release it.
  EXPECT_EQ(repository->Find(group + " a.png"), repository->FindById(texture));
  EXPECT_TRUE(Item(group + " b.txt").markedForRemoval);
  // While the flagged group remains, mounting it again is refused with the same -110 as an
  // unchanged group.
  EXPECT_EQ(repository->Load(group), -110);

  // Collections free what becomes free but delete no item of the group.
  EXPECT_TRUE(repository->ReleaseTexture(texture));
  repository->CollectGarbage();
  EXPECT_EQ(textures.released, 1);
  ASSERT_NE(repository->FindGroup(group), nullptr);
  // The collection gave the texture back but kept both items, so the group is still complete until
  // the next unmount.
  EXPECT_EQ(repository->FindGroup(group)->items.size(), 2u);

  // The next unmount completes.
  EXPECT_TRUE(repository->Unload(group));
  EXPECT_EQ(repository->FindGroup(group), nullptr);
  EXPECT_EQ(repository->Find(group + " a.png"), nullptr);
  EXPECT_EQ(repository->Find("a.png"), nullptr);
  // Unmounting what is not mounted, or a null path, counts as done.
  EXPECT_TRUE(repository->Unload(prefix + "/never_mounted"));
  EXPECT_TRUE(repository->Unload(nullptr));

  // Mounted afresh afterwards.
  EXPECT_EQ(repository->Load(group), 1);
}

TEST_F(Repository, UnloadingTheMainRepositoryDeletesItsItemsAsTheyGoFree) {
  ClearMainFiles();
  EXPECT_TRUE(repository->Unload(""));  // already empty
  WriteFile(Resources() + "held.txt", "h");
  WriteFile(Resources() + "free.txt", "f");
  ASSERT_EQ(repository->Load(""), 1);
  ASSERT_NE(repository->GetData("held.txt"), nullptr);
  // Unlike a group, the main repository answers false while an item is held.
  EXPECT_FALSE(repository->Unload(""));
  // Only "free.txt" is free. After the unload a collection deletes such items and does not just
  // empty them, so the name is gone.
  EXPECT_EQ(repository->CollectGarbage(), 1);
  EXPECT_EQ(repository->Find("free.txt"), nullptr);
  ASSERT_NE(repository->Find("held.txt"), nullptr);
  repository->Release("held.txt");
  // Once the last reference is released, the next collection removes the held item too, and no
  // second unload is needed.
  EXPECT_EQ(repository->CollectGarbage(), 1);
  EXPECT_EQ(repository->GetMainCount(), 0u);
  ClearMainFiles();
}

TEST_F(Repository, ReleaseAllCountsWithoutDeleting) {
  const std::string group = Folder("all", {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
  ASSERT_EQ(repository->Load(group), 1);
  ASSERT_NE(repository->GetData("a.txt"), nullptr);
  // ReleaseAll frees the two items without references and returns their number, but all three stay
  // in the group.
  EXPECT_EQ(repository->FindGroup(group)->ReleaseAll(), 2);
  EXPECT_EQ(repository->FindGroup(group)->items.size(), 3u);
  // Unmount refuses while "a.txt" is held; after its release the same call empties the group.
  EXPECT_FALSE(repository->FindGroup(group)->Unmount());
  repository->Release("a.txt");
  EXPECT_EQ(repository->FindGroup(group)->ReleaseAll(), 3);
  EXPECT_TRUE(repository->FindGroup(group)->Unmount());
  EXPECT_TRUE(repository->FindGroup(group)->items.empty());
}

TEST_F(Repository, HandlesOutlivedByTheirFactoryAreDroppedQuietly) {
  const std::string group = Folder("outlived", {{"a.png", "IMG a"}, {"s.ogg", "OggS s"}});
  ASSERT_EQ(repository->Load(group), 1);
  FakeTextures textures;
  FakeSounds sounds;
  std::set<void*> leftovers;
  leftovers.insert(repository->GetTexture("a.png"));
  leftovers.insert(repository->GetSound("s.ogg", 2, true));
  // The handles are the factories' own objects, still held.
  std::set<void*> made;
  for (auto& live : textures.live) made.insert(live.first);
  for (auto& live : sounds.live) made.insert(live.first);
  // The set would shrink to one if texture and sound were the same address, so 2 confirms two
  // separate handles.
  EXPECT_EQ(leftovers.size(), 2u);
  EXPECT_EQ(leftovers, made);
  // The device goes first (as at shutdown): it leaves and frees its own
  // objects.
  KSM::SetTextureFactory(nullptr);
  // The factories are taken away while the repository still holds one object of each, so nobody is
  // left to give them back to.
  KSM::SetSoundFactory(nullptr);
  // The test frees the fakes' objects itself and clears their maps; otherwise the leak checks in
  // the destructors would fail.
  for (auto& live : textures.live) delete reinterpret_cast<char*>(live.first);
  for (auto& live : sounds.live) delete reinterpret_cast<char*>(live.first);
  textures.live.clear();
  sounds.live.clear();
  // The devices that come after them never see the leftovers: each would
  // fail on a handle it did not make.
  FakeTextures laterTextures;
  FakeSounds laterSounds;
  // The item still remembers the old handle. The lookup compares addresses only, so it works
  // although the object is gone.
  EXPECT_NE(repository->FindById(*leftovers.begin()), nullptr);
  // New factories are registered at this moment. The repository has to notice that its handles
  // come from earlier ones and drop them without a call.
  repository.reset();
  EXPECT_EQ(textures.released, 0);
  EXPECT_EQ(laterTextures.released, 0);
}

TEST_F(Repository, LoaderAndMainThreadShareTheRepository) {
  FakeTextures textures;
  std::map<std::string, Bytes> files;
  for (int i = 0; i < 8; ++i) files["f" + std::to_string(i) + ".png"] = "IMG " + std::to_string(i);
  const std::string group = Folder("threads", files);
  ASSERT_EQ(repository->Load(group), 1);

  // Run by both threads at once. The fake has no lock of its own, so the test relies on the
  // repository letting one thread at a time into the factory.
  auto work = [&](int seed) {
    for (int round = 0; round < 300; ++round) {
      // The seed sets the threads three files apart: in round 10 seed 0 takes f2.png, and seed 3
      // takes f5.png since 13 % 8 is 5. As neither waits for the other, they still meet on the
      // same items.
      const std::string name = group + " f" + std::to_string((round + seed) % 8) + ".png";
      KS_TEXTURE* texture = repository->GetTexture(name);
      EXPECT_NE(texture, textures.GetDefaultTexture());
      // Collects while this thread holds its texture, which must survive both this collection and
      // those of the other thread.
      if (round % 5 == 0) repository->CollectGarbage();
      repository->ReleaseTexture(texture);
      // Mounts the group again in between, so the listing is compared while items are being loaded
      // and freed.
      if (round % 7 == 0) repository->Load(group);
    }
  };
  std::thread loader(work, 3);
  work(0);
  // The items are read directly below, so the other thread has to be finished first.
  loader.join();
  // Every get was paired with a release, so a count other than 0 means that an update was lost
  // between the threads.
  for (const auto& entry : repository->FindGroup(group)->items) EXPECT_EQ(entry.second->refCount, 0);
  repository->CollectGarbage();
  EXPECT_TRUE(textures.live.empty());
}
