#pragma once
// The store of everything read from the Resources folder: raw bytes,
// textures, sounds and XML documents. Files are mounted in groups (a folder
// or a zip archive under Resources, named by its path) or as the main
// repository (the files lying directly in Resources); nothing is read before
// its first get. Names are "group/path file.ext" or a bare "file.ext" (main
// repository first, then the groups in mounting order).
//
// Gets count references; releases take them back (never below zero); a
// garbage collection frees what nobody holds. The repository is shared by
// the main thread and the loader thread: every public operation takes one
// recursive lock (order: repository, then the renderer's texture table).

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/app/core/thread.h"
#include "resource_factories.h"

namespace pugi {
class xml_document;
}

namespace KSM {

class KCResourceItem {
public:
  // Kinds of what data holds.
  static constexpr int KIND_NONE = 0;     // nothing
  static constexpr int KIND_RAW = 1;      // raw bytes just read by the file system
  static constexpr int KIND_TEXTURE = 2;  // KS_TEXTURE*
  static constexpr int KIND_SOUND = 3;    // KCSound* (its bytes in soundBytes)
  static constexpr int KIND_XML = 4;      // pugi::xml_document*
  static constexpr int KIND_DATA = 5;     // raw bytes handed out by the repository

  KCResourceItem() = default;
  KCResourceItem(std::string name, std::string packPath, std::string password);
  ~KCResourceItem();
  KCResourceItem(const KCResourceItem&) = delete;
  KCResourceItem& operator=(const KCResourceItem&) = delete;

  // False while referenced; otherwise frees the converted resource by kind
  // and clears size, data, reference count, kind and loaded; true.
  bool Release();

  std::string name;      // file name, or the entry's full name in an archive
  std::string packPath;  // group path under Resources; empty for the main repository
  std::string password;  // archive password; empty for none
  uint32_t size = 0;     // byte count of the raw data
  void* data = nullptr;  // raw bytes (malloc'd, zero byte after them) or the handle, by kind
  int32_t refCount = 0;
  int32_t kind = KIND_NONE;
  bool loaded = false;
  bool markedForRemoval = false;
  unsigned char* soundBytes = nullptr;  // the Ogg bytes a sound plays from
  uint32_t soundSize = 0;
  // Which factory made the handle; a handle outlived by its factory is dropped.
  KITextureFactory* textureMaker = nullptr;
  KISoundFactory* soundMaker = nullptr;

private:
  void FreeData();
};

using KCResourceItems = std::map<std::string, std::unique_ptr<KCResourceItem>>;

class KCResourceGroup {
public:
  KCResourceGroup(std::string name, std::string password);
  ~KCResourceGroup();

  KCResourceItem* FindByName(const std::string& fileName) const;

  // Flags the group unmounted and marks every item for removal; when no
  // item is loaded, deletes them all and returns true (also when empty);
  // false while an item is still loaded.
  bool Unmount();

  // KCResourceItem::Release on every item in key order; the number that
  // returned true. Deletes nothing.
  int ReleaseAll();

  std::string name;
  std::string password;
  KCResourceItems items;
  bool unmounted = false;
};

class KCResourceRepository {
public:
  KCResourceRepository();
  ~KCResourceRepository();
  KCResourceRepository(const KCResourceRepository&) = delete;
  KCResourceRepository& operator=(const KCResourceRepository&) = delete;

  // Mounts a group: nullptr -1; "" the main repository; otherwise the
  // folder or zip archive Resources + groupPath. 1 mounted; -1 nothing there
  // or nothing listed; -110 already mounted with the same number of files.
  int Load(const char* groupPath, const char* password = nullptr);
  int Load(const std::string& groupPath, const std::string& password = std::string());
  int LoadMain();
  int LoadGroup(const std::string& groupPath, const std::string& password);

  // Unmounts: nullptr true; "" marks every main item for removal and
  // returns whether the main repository was already empty; a group is
  // deleted at once when none of its items is loaded, else it stays mounted
  // (flagged) until a later unmount finds none loaded; true.
  bool Unload(const char* groupPath);
  bool Unload(const std::string& groupPath);

  // "group file" or a bare file name; nullptr when not found.
  KCResourceItem* Find(const std::string& name);
  KCResourceItem* FindByName(const std::string& fileName);
  KCResourceItem* FindById(const void* handle);

  // Each get converts the item on first use and adds one reference.
  // Raw bytes (a zero byte follows them); size (optional) receives their
  // count. nullptr on failure, with gLastError "Cant load res " and OnError.
  unsigned char* GetData(const std::string& name, uint32_t* size = nullptr);
  // Never nullptr once a texture factory is registered: a missing or
  // unreadable texture gives the default texture, counting no reference.
  KS_TEXTURE* GetTexture(const std::string& name);
  KCSound* GetSound(const std::string& name, int bufferCount, bool whole);
  pugi::xml_document* GetXml(const std::string& name);
  // A request for another kind than the item already holds gives nullptr
  // (the default texture for textures) and leaves the item alone.

  // One reference less (never below zero) on the named resource.
  void Release(const std::string& name);
  // False for the default texture and unknown handles; otherwise one
  // reference less, true when the count is now below 1.
  bool ReleaseTexture(KS_TEXTURE* texture);
  bool ReleaseHandle(const void* handle);

  // Frees every unreferenced resource; the number of items freed or found
  // already free. Deletes main items marked for removal and unmounted groups
  // left without items.
  int CollectGarbage();

  // Walks every group and item; changes nothing.
  void VisitAll();

  // Counts for tests and tools.
  size_t GetMainCount();
  size_t GetGroupCount();
  KCResourceGroup* FindGroup(const std::string& groupPath);

private:
  KCResourceItem* FindByNameLocked(const std::string& fileName);
  bool ReadRaw(KCResourceItem& item);
  bool ReleaseItemHandle(const void* handle);

  KCMutex m_lock;
  KCResourceItems m_main;
  std::list<std::unique_ptr<KCResourceGroup>> m_groups;
  KCResourceItem* m_lastFound = nullptr;
};

// The engine's repository, made by KCApplication::init.
extern KCResourceRepository* gResourceRepository;

}  // namespace KSM
