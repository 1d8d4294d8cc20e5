// Fuzzes folder loads: the input as a file of its own, and the input behind
// the "ksmlzo" magic, so that the fuzzer drives the size field and the LZO1X
// stream. A load either succeeds with a zero byte after exactly the stated
// size, or fails leaving the item untouched.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"

namespace {

std::string Setup() {
  std::string root = (std::filesystem::temp_directory_path() / "ksm_fuzz_lzo_XXXXXX").string();
  if (!mkdtemp(root.data()) || chdir(root.c_str()) != 0) std::abort();
  std::filesystem::create_directories(root + "/Resources/fuzz");
  KSM::KCFileSystem::Instance();
  return KSM::KCFileSystem::Instance().GetResourcePath() + "fuzz/";
}

void LoadOne(const std::string& folder, const std::string& bytes) {
  {
    std::ofstream out(folder + "input", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  KSM::KCResourceItem item("input", "fuzz", "");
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
  static const std::string folder = Setup();
  const std::string input(reinterpret_cast<const char*>(data), size);
  LoadOne(folder, input);
  LoadOne(folder, "ksmlzo" + input);
  return 0;
}
