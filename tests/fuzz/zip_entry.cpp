// Fuzzes archive loads: the input is taken as a zip archive group; every
// listed entry (and one name that is not there) is loaded without a
// password and with one. Loads either succeed with a zero byte after the
// data or fail leaving the item untouched.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"

namespace {

std::string Setup() {
  std::string root = (std::filesystem::temp_directory_path() / "ksm_fuzz_zip_XXXXXX").string();
  if (!mkdtemp(root.data()) || chdir(root.c_str()) != 0) std::abort();
  std::filesystem::create_directories(root + "/Resources");
  return KSM::KCFileSystem::Instance().GetResourcePath() + "archive";
}

void LoadOne(const std::string& name, const std::string& password) {
  KSM::KCResourceItem item(name, "archive", password);
  const int result = KSM::KCFileSystem::Instance().LoadFile(item);
  if (result == 1) {
    if (!item.data || static_cast<const char*>(item.data)[item.size] != 0) std::abort();
    KSM::KCFileSystem::Instance().FreeFile(item);
  } else if (item.data || item.size || item.kind) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string archive = Setup();
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<std::string> names;
  KSM::KCFileSystem::Instance().ListZip(archive, names);
  if (names.size() > 16) names.resize(16);
  names.push_back("not in the archive");
  for (const std::string& name : names) {
    LoadOne(name, "");
    LoadOne(name, "password");
  }
  return 0;
}
