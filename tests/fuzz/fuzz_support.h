#pragma once
// Shared by the file-system fuzz targets: a fresh working folder, and one
// load with the invariant every load must keep.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"

namespace fuzz {

// Makes a temporary folder named after `prefix` (six random characters
// follow) and works in it.
inline std::string EnterTempRoot(const char* prefix) {
  std::string root = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!mkdtemp(root.data()) || chdir(root.c_str()) != 0) std::abort();
  return root;
}

// Loads the item: either it succeeds with a zero byte after the data, or it
// fails leaving the item untouched; anything else aborts.
inline void LoadAndCheck(KSM::KCResourceItem& item) {
  const int result = KSM::KCFileSystem::Instance().LoadFile(item);
  if (result == 1) {
    if (!item.data || static_cast<const char*>(item.data)[item.size] != 0) std::abort();
    KSM::KCFileSystem::Instance().FreeFile(item);
  } else if (item.data || item.size || item.kind) {
    std::abort();
  }
}

}  // namespace fuzz
