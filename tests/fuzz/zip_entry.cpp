// Fuzzes archive loads: the input is taken as a zip archive group; every
// listed entry (and one name that is not there) is loaded without a
// password and with one. Loads either succeed with a zero byte after the
// data or fail leaving the item untouched.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "fuzz_support.h"

namespace {

std::string Setup() {
  const std::string root = fuzz::EnterTempRoot("ksm_fuzz_zip_");
  std::filesystem::create_directories(root + "/Resources");
  return KSM::KCFileSystem::Instance().GetResourcePath() + "archive";
}

void LoadOne(const std::string& name, const std::string& password) {
  KSM::KCResourceItem item(name, "archive", password);
  fuzz::LoadAndCheck(item);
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
