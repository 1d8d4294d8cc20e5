/*
 * Keeps the table of mounted resources and turns them into data, textures, sounds or XML on
 * demand. Load only records names; the first Get for an item reads its bytes through KCFileSystem,
 * converts them and marks the item loaded, and later Gets share that object and raise refCount.
 * The release calls lower the count without freeing, and CollectGarbage frees what has no holder
 * left. Public methods lock m_lock and call one another while holding it, so the lock has to be
 * recursive. An item holds one form at a time, and its kind tells what data points to.
 */
#include "resource_repository.h"

#include <pugixml.hpp>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/base/text.h"
#include "file_system.h"

namespace KSM {

KCResourceRepository* gResourceRepository = nullptr;

// ---------------------------------------------------------------------------
// Factory registration

namespace {

// Atomic because factories register without taking the repository's lock, while a Get on another
// thread may be reading the pointer.
std::atomic<KITextureFactory*> gTextureFactory{nullptr};
std::atomic<KISoundFactory*> gSoundFactory{nullptr};

const char kCantLoad[] = "Cant load res ";

}  // namespace

void SetTextureFactory(KITextureFactory* factory) { gTextureFactory.store(factory); }
KITextureFactory* GetTextureFactory() { return gTextureFactory.load(); }
void SetSoundFactory(KISoundFactory* factory) { gSoundFactory.store(factory); }
KISoundFactory* GetSoundFactory() { return gSoundFactory.load(); }

// ---------------------------------------------------------------------------
// KCResourceItem

KCResourceItem::KCResourceItem(std::string itemName, std::string itemPackPath, std::string itemPassword)
    : name(std::move(itemName)), packPath(std::move(itemPackPath)), password(std::move(itemPassword)) {}

// Frees the data whatever refCount says, so a handle still held elsewhere dangles once its item is
// destroyed.
KCResourceItem::~KCResourceItem() { FreeData(); }

// Frees the data unless somebody still holds it. True means that there was no holder, so an item
// that never loaded anything also gives true.
bool KCResourceItem::Release() {
  if (refCount > 0) return false;
  FreeData();
  return true;
}

// The kind selects the matching way to destroy data. Afterwards every field describes an unloaded
// item, so a second call does nothing and a later Get can load the item afresh.
void KCResourceItem::FreeData() {
  switch (kind) {
    case KIND_TEXTURE:
      // A texture whose renderer has gone was freed with its table.
      if (KITextureFactory* factory = GetTextureFactory(); factory && factory == textureMaker)
        factory->ReleaseTexture(static_cast<KS_TEXTURE*>(data));
      break;
    case KIND_SOUND:
      // The sound reads its bytes until it is destroyed; free them after.
      if (KISoundFactory* factory = GetSoundFactory(); factory && factory == soundMaker)
        factory->ReleaseSound(static_cast<KCSound*>(data));
      std::free(soundBytes);
      break;
    case KIND_XML:
      // The cast back to the real type is needed for the document's destructor to run; data itself
      // is an untyped pointer.
      delete static_cast<pugi::xml_document*>(data);
      break;
    case KIND_RAW:
    case KIND_DATA:
      std::free(data);
      break;
    default:
      break;
  }
  soundBytes = nullptr;
  soundSize = 0;
  textureMaker = nullptr;
  soundMaker = nullptr;
  size = 0;
  data = nullptr;
  refCount = 0;
  kind = KIND_NONE;
  loaded = false;
}

// ---------------------------------------------------------------------------
// KCResourceGroup

KCResourceGroup::KCResourceGroup(std::string groupName, std::string groupPassword)
    : name(std::move(groupName)), password(std::move(groupPassword)) {}

KCResourceGroup::~KCResourceGroup() = default;

KCResourceItem* KCResourceGroup::FindByName(const std::string& fileName) const {
  auto it = items.find(fileName);
  return it == items.end() ? nullptr : it->second.get();
}

// Marks every item, then empties the group only if none is loaded; true tells the caller that the
// group may be erased. The test looks at loaded, not at refCount: an item with count 0 that has
// not been collected yet still keeps the group mounted.
bool KCResourceGroup::Unmount() {
  unmounted = true;
  bool anyLoaded = false;
  for (auto& entry : items) {
    entry.second->markedForRemoval = true;
    anyLoaded = anyLoaded || entry.second->loaded;
  }
  if (anyLoaded) return false;
  items.clear();
  return true;
}

// Frees the data of items without holders but leaves the items in the map, so their names can
// still be found and loaded again.
int KCResourceGroup::ReleaseAll() {
  int released = 0;
  for (auto& entry : items)
    if (entry.second->Release()) ++released;
  return released;
}

// ---------------------------------------------------------------------------
// KCResourceRepository: mounting

KCResourceRepository::KCResourceRepository() {
  // Fixes the working and Resources folders now, on the creating (main) thread.
  KCFileSystem::Instance();
}

KCResourceRepository::~KCResourceRepository() {
  // The tables are cleared here rather than left to the members' own destructors, so that the
  // items, and the factory calls they make, go while the lock is held.
  std::lock_guard<KCMutex> guard(m_lock);
  m_lastFound = nullptr;
  m_groups.clear();
  m_main.clear();
}

int KCResourceRepository::Load(const char* groupPath, const char* password) {
  if (!groupPath) return KS_FAILURE;
  // The explicit std::string arguments select the other overload; passing the pointers on would
  // call this one again without end. A null password means an empty one, whereas a null path fails
  // and an empty path mounts the main files.
  return Load(std::string(groupPath), std::string(password ? password : ""));
}

int KCResourceRepository::Load(const std::string& groupPath, const std::string& password) {
  if (groupPath.empty()) return LoadMain();
  return LoadGroup(groupPath, password);
}

int KCResourceRepository::LoadMain() {
  std::lock_guard<KCMutex> guard(m_lock);
  KCFileSystem& files = KCFileSystem::Instance();
  std::vector<std::string> names;
  // Mode 0 lists plain files only, so sub-folders of Resources are left to be mounted as groups.
  files.ListDirectory(files.GetResourcePath(), names, 0, "*");
  if (names.empty()) return KS_NOTHING;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    // The search covers the groups as well, so a name that a mounted group already serves gets no
    // main item. Existing items are kept, and with them their loaded data and counts.
    if (FindByNameLocked(*it)) continue;
    m_main.emplace(*it, std::make_unique<KCResourceItem>(*it, std::string(), std::string()));
  }
  if (m_main.empty()) ReportError("Main repository is empty");
  return KS_SUCCESS;
}

int KCResourceRepository::LoadGroup(const std::string& groupPath, const std::string& password) {
  std::lock_guard<KCMutex> guard(m_lock);
  KCFileSystem& files = KCFileSystem::Instance();
  const std::string fullPath = files.GetResourcePath() + groupPath;
  std::vector<std::string> names;
  switch (files.Exists(fullPath)) {
    case 1:
      // A file that is not a zip archive adds no names and so ends in KS_FAILURE below.
      files.ListZip(fullPath, names);
      break;
    case 2:
      files.ListDirectory(fullPath, names, 0, "*");
      break;
    default:
      return KS_FAILURE;
  }
  if (names.empty()) return KS_FAILURE;

  KCResourceGroup* group = FindGroup(groupPath);
  if (!group) {
    m_groups.push_back(std::make_unique<KCResourceGroup>(groupPath, password));
    group = m_groups.back().get();
  } else if (group->items.size() == names.size()) {
    // Equal counts are taken to mean that there is nothing new to mount. With 3 items and 4 names
    // the loop below runs instead, skips the 3 known names and adds the fourth.
    return KS_RESET;
  }
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (group->FindByName(*it)) continue;
    // The item keeps its own pack path and password, which is all KCFileSystem needs to load it
    // later without the group.
    group->items.emplace(*it, std::make_unique<KCResourceItem>(*it, groupPath, password));
  }
  return KS_SUCCESS;
}

bool KCResourceRepository::Unload(const char* groupPath) {
  if (!groupPath) return true;
  return Unload(std::string(groupPath));
}

bool KCResourceRepository::Unload(const std::string& groupPath) {
  std::lock_guard<KCMutex> guard(m_lock);
  if (groupPath.empty()) {
    const bool wasEmpty = m_main.empty();
    // Main items are only marked here; CollectGarbage erases each one once it has no holder. The
    // result says whether there was anything to mark.
    for (auto& entry : m_main) entry.second->markedForRemoval = true;
    return wasEmpty;
  }
  for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
    if ((*it)->name != groupPath) continue;
    // A group whose resources are still held stays mounted and serving.
    if ((*it)->Unmount()) {
      // m_lastFound may point at an item of this group, so it is cleared before the erase destroys
      // them. The erase also invalidates the iterator, which is why the loop has to stop right
      // after it.
      m_lastFound = nullptr;
      m_groups.erase(it);
    }
    break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Lookups

KCResourceGroup* KCResourceRepository::FindGroup(const std::string& groupPath) {
  std::lock_guard<KCMutex> guard(m_lock);
  for (auto& group : m_groups)
    if (group->name == groupPath) return group.get();
  return nullptr;
}

KCResourceItem* KCResourceRepository::Find(const std::string& name) {
  std::lock_guard<KCMutex> guard(m_lock);
  if (name.empty()) return nullptr;
  // A name may be "group file": "ui.zip logo.png" looks for logo.png in the group ui.zip alone,
  // and a miss there gives nullptr without trying elsewhere. A single piece is searched for
  // everywhere. Three or more pieces match nothing, so a file name with two inner spaces is
  // reached through FindByName instead.
  const std::vector<std::string> pieces = SplitString(name, ' ', true);
  if (pieces.size() == 2) {
    if (KCResourceGroup* group = FindGroup(pieces[0])) {
      KCResourceItem* item = group->FindByName(pieces[1]);
      if (item) m_lastFound = item;
      return item;
    }
    // No such group: only a file really named so matches.
    return FindByNameLocked(name);
  }
  if (pieces.size() == 1) return FindByNameLocked(pieces[0]);
  return nullptr;
}

KCResourceItem* KCResourceRepository::FindByName(const std::string& fileName) {
  std::lock_guard<KCMutex> guard(m_lock);
  return FindByNameLocked(fileName);
}

KCResourceItem* KCResourceRepository::FindByNameLocked(const std::string& fileName) {
  // The caller must hold m_lock. Main files hide group files of the same name, and among the
  // groups the one mounted first wins.
  auto it = m_main.find(fileName);
  KCResourceItem* item = it == m_main.end() ? nullptr : it->second.get();
  for (auto group = m_groups.begin(); !item && group != m_groups.end(); ++group)
    item = (*group)->FindByName(fileName);
  if (item) m_lastFound = item;
  return item;
}

KCResourceItem* KCResourceRepository::FindById(const void* handle) {
  std::lock_guard<KCMutex> guard(m_lock);
  // Unloaded items have null data, so without this test a null handle would match the first of
  // them.
  if (!handle) return nullptr;
  for (auto& entry : m_main)
    if (entry.second->data == handle) return entry.second.get();
  for (auto& group : m_groups)
    for (auto& entry : group->items)
      if (entry.second->data == handle) return entry.second.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Gets

bool KCResourceRepository::ReadRaw(KCResourceItem& item) {
  if (item.kind == KCResourceItem::KIND_RAW && item.data) return true;
  // Data of another kind is a live object; loading over it would lose the only pointer to it.
  if (item.kind != KCResourceItem::KIND_NONE) return false;
  return KCFileSystem::Instance().LoadFile(item) == KS_SUCCESS;
}

unsigned char* KCResourceRepository::GetData(const std::string& name, uint32_t* size) {
  std::lock_guard<KCMutex> guard(m_lock);
  KCResourceItem* item = Find(name);
  bool ready = false;
  if (item && item->loaded) {
    // An item already loaded as a texture, sound or document cannot be handed out as bytes until
    // it has been collected.
    ready = item->kind == KCResourceItem::KIND_DATA;
  } else if (item && ReadRaw(*item)) {
    item->kind = KCResourceItem::KIND_DATA;
    item->loaded = true;
    ready = true;
  }
  if (!ready) {
    ReportError(kCantLoad);
    return nullptr;
  }
  ++item->refCount;
  if (size) *size = item->size;
  return static_cast<unsigned char*>(item->data);
}

KS_TEXTURE* KCResourceRepository::GetTexture(const std::string& name) {
  std::lock_guard<KCMutex> guard(m_lock);
  KITextureFactory* factory = GetTextureFactory();
  if (!factory) return nullptr;
  // The default texture is returned without counting a holder, and ReleaseHandle refuses it in
  // turn, so callers may release whatever they were given.
  KS_TEXTURE* fallback = factory->GetDefaultTexture();
  KCResourceItem* item = Find(name);
  if (!item) return fallback;
  if (item->loaded) {
    if (item->kind != KCResourceItem::KIND_TEXTURE) return fallback;
    ++item->refCount;
    return static_cast<KS_TEXTURE*>(item->data);
  }
  if (!ReadRaw(*item)) return fallback;
  // FreeFile sets the item's size to 0, so the file size is saved first and put back once the
  // texture is in place.
  const uint32_t rawSize = item->size;
  KS_TEXTURE* texture = factory->CreateTextureFromMemory(item->data, rawSize, "unnamed");
  // The factory needs the bytes only during the call. They are freed before data is overwritten
  // with the texture, because data is the sole pointer to them.
  KCFileSystem::Instance().FreeFile(*item);
  // An undecodable image gives the default texture, which no item may own:
  // the item stays unloaded and a later get tries again.
  if (!texture || texture == fallback) return fallback;
  item->data = texture;
  item->size = rawSize;
  item->kind = KCResourceItem::KIND_TEXTURE;
  // FreeData compares this with the factory registered at that time, so a texture is never given
  // back to a different factory.
  item->textureMaker = factory;
  item->loaded = true;
  ++item->refCount;
  return texture;
}

KCSound* KCResourceRepository::GetSound(const std::string& name, int bufferCount, bool whole) {
  std::lock_guard<KCMutex> guard(m_lock);
  KCResourceItem* item = Find(name);
  if (!item) return nullptr;
  if (item->loaded) {
    if (item->kind != KCResourceItem::KIND_SOUND) return nullptr;
    // A sound that is already loaded is shared as it is; bufferCount and whole count only for the
    // Get that creates it.
    ++item->refCount;
    return static_cast<KCSound*>(item->data);
  }
  KISoundFactory* factory = GetSoundFactory();
  if (!factory || !ReadRaw(*item)) return nullptr;
  unsigned char* bytes = static_cast<unsigned char*>(item->data);
  KCSound* sound = factory->CreateSound(bytes, item->size, bufferCount, whole);
  if (!sound) {
    KCFileSystem::Instance().FreeFile(*item);
    return nullptr;
  }
  // The sound goes on reading the file bytes, so they move to soundBytes instead of being freed,
  // and data becomes the sound handle that FindById looks for.
  item->soundBytes = bytes;
  item->soundSize = item->size;
  item->data = sound;
  item->kind = KCResourceItem::KIND_SOUND;
  item->soundMaker = factory;
  item->loaded = true;
  ++item->refCount;
  return sound;
}

pugi::xml_document* KCResourceRepository::GetXml(const std::string& name) {
  std::lock_guard<KCMutex> guard(m_lock);
  KCResourceItem* item = Find(name);
  if (!item) return nullptr;
  if (item->loaded) {
    if (item->kind != KCResourceItem::KIND_XML) return nullptr;
    ++item->refCount;
    return static_cast<pugi::xml_document*>(item->data);
  }
  if (!ReadRaw(*item)) return nullptr;
  pugi::xml_document* document = new (std::nothrow) pugi::xml_document;
  // load_buffer makes its own copy of the text, so the raw bytes can be freed next whether or not
  // the parsing worked.
  const bool parsed =
      document && document->load_buffer(item->data, item->size, pugi::parse_default, pugi::encoding_auto);
  KCFileSystem::Instance().FreeFile(*item);
  if (!parsed) {
    delete document;
    return nullptr;
  }
  item->data = document;
  item->kind = KCResourceItem::KIND_XML;
  item->loaded = true;
  item->refCount = 1;
  return document;
}

// ---------------------------------------------------------------------------
// Releases and garbage collection

void KCResourceRepository::Release(const std::string& name) {
  // Reaching 0 frees nothing: until CollectGarbage runs, another Get returns the same object
  // without reading the file again.
  std::lock_guard<KCMutex> guard(m_lock);
  KCResourceItem* item = Find(name);
  // Never below zero: a stray release must not let a later holder's
  // resource be collected under it.
  if (item && item->loaded && item->refCount > 0) --item->refCount;
}

bool KCResourceRepository::ReleaseTexture(KS_TEXTURE* texture) { return ReleaseHandle(texture); }

bool KCResourceRepository::ReleaseHandle(const void* handle) {
  std::lock_guard<KCMutex> guard(m_lock);
  if (!handle) return false;
  // The default texture belongs to the factory and no item owns it, so it is turned away before
  // the item search.
  if (KITextureFactory* factory = GetTextureFactory(); factory && handle == factory->GetDefaultTexture())
    return false;
  return ReleaseItemHandle(handle);
}

bool KCResourceRepository::ReleaseItemHandle(const void* handle) {
  KCResourceItem* item = FindById(handle);
  if (!item) return false;
  // True means that nobody holds the resource now: a count of 2 drops to 1 and gives false, the
  // next call drops it to 0 and gives true. Further calls leave it at 0.
  if (item->refCount > 0) --item->refCount;
  return item->refCount < 1;
}

int KCResourceRepository::CollectGarbage() {
  std::lock_guard<KCMutex> guard(m_lock);
  int freed = 0;
  for (auto it = m_groups.begin(); it != m_groups.end();) {
    freed += (*it)->ReleaseAll();
    if ((*it)->unmounted && (*it)->items.empty()) {
      it = m_groups.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_main.begin(); it != m_main.end();) {
    // Held items are passed over. The others have lost their data by now but keep their entry,
    // unless Unload marked them for removal.
    if (!it->second->Release()) {
      ++it;
      continue;
    }
    ++freed;
    if (it->second->markedForRemoval) {
      // The last-found pointer must be cleared while the item still exists to compare with; erase
      // then yields the next entry to continue from.
      if (m_lastFound == it->second.get()) m_lastFound = nullptr;
      it = m_main.erase(it);
    } else {
      ++it;
    }
  }
  return freed;
}

void KCResourceRepository::VisitAll() {
  std::lock_guard<KCMutex> guard(m_lock);
  size_t visited = 0;
  for (auto& group : m_groups) visited += group->items.size();
  visited += m_main.size();
  (void)visited;
}

size_t KCResourceRepository::GetMainCount() {
  std::lock_guard<KCMutex> guard(m_lock);
  // Counts mounted names, whether or not their data is loaded.
  return m_main.size();
}

size_t KCResourceRepository::GetGroupCount() {
  std::lock_guard<KCMutex> guard(m_lock);
  return m_groups.size();
}

}  // namespace KSM
