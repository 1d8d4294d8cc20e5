/*
 * Gives the engine its file access: it settles the working and Resources folders, tests and lists
 * paths, and reads the bytes of resource items. The constructor fixes the paths once and moves the
 * process into Resources, while the loaders build full paths from m_resourcePath. LoadFile takes
 * the folder or the zip route by what the pack path is on disk; both routes fill the item only
 * after the whole read has succeeded. The item then owns the buffer until FreeFile or the item's
 * own clean-up hands it to std::free.
 */
#include "file_system.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/base/text.h"
#include "lzo_file.h"
#include "resource_repository.h"
#include "zip_entry.h"

namespace KSM {

namespace fs = std::filesystem;

namespace {

std::string Slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Keeps a lone "/", so the root does not turn into an empty path: "/a//" gives "/a", "/" stays
// "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Closes an archive on every way out.
struct ZipCloser {
  unzFile zip;
  ~ZipCloser() {
    if (zip) unzClose(zip);
  }
};

// The full name of the archive's current entry; false when it cannot be read.
bool CurrentEntryName(unzFile zip, std::string& name, unz_file_info64* infoOut = nullptr) {
  unz_file_info64 info;
  // The first call asks only for the entry's data, whose size_filename sizes the string for the
  // second call, so no fixed buffer cuts a long name short.
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  name.assign(info.size_filename, '\0');
  if (info.size_filename > 0 &&
      unzGetCurrentFileInfo64(zip, nullptr, &name[0], info.size_filename, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  if (infoOut) *infoOut = info;
  return true;
}

}  // namespace

KCFileSystem& KCFileSystem::Instance() {
  // The folder is chosen once, before the constructor changes the current directory; choosing
  // again afterwards would start from inside Resources.
  static KCFileSystem instance(ChooseWorkingFolder());
  return instance;
}

std::string KCFileSystem::ChooseWorkingFolder() {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  if (!error && fs::is_directory(current / "Resources", error)) return current.string();
  // On Linux this link names the running program, so "/opt/game/run" gives "/opt/game" whatever
  // directory the program was started from.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error && executable.has_parent_path()) return executable.parent_path().string();
  return current.string();
}

KCFileSystem::KCFileSystem(const std::string& startFolder) {
  const std::string start = WithoutTrailingSlash(Slashes(startFolder));
  // For the root the base becomes empty, so the paths come out as "/" and "/Resources/" rather
  // than starting with two slashes.
  const std::string base = start == "/" ? std::string() : start;
  m_workingPath = base + "/";
  m_resourcePath = base + "/Resources/";
  if (Exists(m_resourcePath) == 0 && !CreateDirectories(m_resourcePath))
    ReportError("Cant create \"Resources\"directory");
  // Should the folder not be enterable, relative paths stay relative to the
  // start folder; every load uses full paths anyway.
  if (Exists(m_resourcePath) == 2) {
    const int entered = chdir(m_resourcePath.c_str());
    (void)entered;
  }
  m_currentDir = m_resourcePath;
}

std::string KCFileSystem::GetCurrentDir() {
  std::error_code error;
  std::string current = Slashes(fs::current_path(error).string());
  // Guards only the cached member; the returned copy is made before the guard lets go. When the
  // directory cannot be read, the result is empty.
  std::lock_guard<std::mutex> guard(m_currentDirLock);
  m_currentDir = current;
  return m_currentDir;
}

bool KCFileSystem::CreateDirectories(const std::string& path) {
  if (path.empty() || Exists(path) != 0) return true;
  std::string prefix;
  for (const std::string& piece : SplitString(Slashes(path), '/', false)) {
    prefix += piece;
    if (Exists(prefix) != 0) continue;
    // Another process may create the folder between the test and mkdir. EEXIST is therefore
    // accepted, but only when a folder is what now stands there.
    if (mkdir(prefix.c_str(), 0755) != 0 && !(errno == EEXIST && Exists(prefix) == 2)) return false;
  }
  return true;
}

std::string KCFileSystem::GetAppDataFolder() const {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome) return WithoutTrailingSlash(dataHome);
  const char* home = std::getenv("HOME");
  if (home && *home) {
    std::string folder = WithoutTrailingSlash(home);
    // With HOME set to "/", dropping the slash gives "/.local/share" instead of "//.local/share".
    if (folder == "/") folder.clear();
    return folder + "/.local/share";
  }
  return std::string();
}

int KCFileSystem::Exists(const std::string& path) const {
  struct stat info;
  // stat follows symbolic links, so a link counts as its target and a dangling one as nothing. A
  // path that cannot be examined also gives 0.
  if (path.empty() || stat(path.c_str(), &info) != 0) return 0;
  return S_ISDIR(info.st_mode) ? 2 : 1;
}

int KCFileSystem::GetFileType(const std::string& path) const {
  if (Exists(path) != 1) return -1;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  unsigned char head[3] = {0, 0, 0};
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  (void)got;  // missing bytes count as zero
  // Puts the bytes together lowest first: 'P' 0x50, 'K' 0x4B and 3 give 0x50 + 0x4B00 + 0x30000 =
  // 0x34B50, which is kZipFileType.
  const int code = head[0] | head[1] << 8 | head[2] << 16;
  return code == kZipFileType ? kZipFileType : 0;
}

void KCFileSystem::ListZip(const std::string& path, std::vector<std::string>& list) const {
  if (GetFileType(path) != kZipFileType) return;
  ZipCloser zip{unzOpen64(path.c_str())};
  if (!zip.zip || unzGoToFirstFile(zip.zip) != UNZ_OK) return;
  std::string name;
  do {
    // An entry that cannot be read ends the listing, but the names already appended stay in the
    // list.
    if (!CurrentEntryName(zip.zip, name)) return;
    list.push_back(name);
  } while (unzGoToNextFile(zip.zip) == UNZ_OK);
}

void KCFileSystem::ListDirectory(const std::string& folder, std::vector<std::string>& list, int mode,
                                 const std::string& extension) const {
  if (mode != 0 && mode != 1) return;
  // "*" needs its own case because the pattern "*.*" would miss names without a dot, such as
  // "README".
  const bool all = extension == "*";
  const std::string pattern = "*." + extension;
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads keep a missing or unreadable folder from throwing; the loop just ends
  // with the names found so far.
  for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code statusError;
    const fs::file_status status = it->status(statusError);
    if (statusError || !fs::exists(status)) continue;
    const bool isFolder = fs::is_directory(status);
    if (isFolder != (mode == 1)) continue;
    std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    if (!all && fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    names.push_back(std::move(name));
  }
  // Directory order is unspecified, so the names are sorted here. Only this call's names are
  // sorted, and entries already in the list keep their places.
  std::sort(names.begin(), names.end());
  list.insert(list.end(), names.begin(), names.end());
}

int KCFileSystem::LoadFile(KCResourceItem& item) const {
  // An item with an empty pack path resolves to the Resources folder itself and so takes the
  // folder route.
  const std::string path = m_resourcePath + item.packPath;
  switch (Exists(path)) {
    case 2:
      return LoadFromFolder(item, path);
    case 1:
      return LoadFromZip(item, path);
    default:
      return KS_FAILURE;
  }
}

int KCFileSystem::LoadFromFolder(KCResourceItem& item, const std::string& folder) const {
  KCLzoFile file;
  if (!file.Open(folder + "/" + item.name)) return KS_NO_RECORD;
  const size_t size = file.GetSize();
  // A stated size that the stream cannot hold fails before it is allocated.
  if (size > kMaxFileSize || !file.CanHoldStatedSize()) return KS_STOP;
  // The extra byte holds the closing zero, so text can be read as a C string; it is not counted in
  // item.size.
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size + 1));
  if (!buffer) return KS_STOP;
  if (!file.Read(buffer)) {
    std::free(buffer);
    return KS_STOP;
  }
  buffer[size] = 0;
  file.Close();
  // The cast cannot lose bits, as size has passed the kMaxFileSize test of 256 MiB.
  item.size = static_cast<uint32_t>(size);
  item.data = buffer;
  item.kind = KCResourceItem::KIND_RAW;
  return KS_SUCCESS;
}

int KCFileSystem::LoadFromZip(KCResourceItem& item, const std::string& archive) const {
  ZipCloser zip{unzOpen64(archive.c_str())};
  if (!zip.zip || unzGoToFirstFile(zip.zip) != UNZ_OK) return KS_FAILURE;

  // Entry names are compared byte for byte: letter case counts.
  unz_file_info64 info;
  std::string name;
  for (;;) {
    if (!CurrentEntryName(zip.zip, name, &info)) return KS_FAILURE;
    // The first match in directory order wins, and the archive stays positioned on that entry for
    // ReadZipEntry.
    if (name == item.name) break;
    const int next = unzGoToNextFile(zip.zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) return KS_NO_RECORD;
    if (next != UNZ_OK) return KS_FAILURE;
  }

  // The archive's length bounds what its directory may claim.
  struct stat archiveInfo;
  if (stat(archive.c_str(), &archiveInfo) != 0 || archiveInfo.st_size < 0) return KS_FAILURE;
  unsigned char* buffer = nullptr;
  size_t size = 0;
  const int result = ReadZipEntry(zip.zip, info, item.password, kMaxFileSize,
                                  static_cast<uint64_t>(archiveInfo.st_size), buffer, size);
  if (result != KS_SUCCESS) return result;
  item.size = static_cast<uint32_t>(size);
  // The item takes the buffer over here. It must have come from malloc, since FreeFile and
  // FreeData pass it to std::free.
  item.data = buffer;
  item.kind = KCResourceItem::KIND_RAW;
  return KS_SUCCESS;
}

void KCFileSystem::FreeFile(KCResourceItem& item) const {
  // For the other kinds, data points to a texture, sound or XML document, which std::free must not
  // be given.
  if (item.kind != KCResourceItem::KIND_RAW && item.kind != KCResourceItem::KIND_DATA) return;
  std::free(item.data);
  item.data = nullptr;
  item.size = 0;
  item.kind = KCResourceItem::KIND_NONE;
}

}  // namespace KSM
