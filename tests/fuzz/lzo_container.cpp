// Fuzzes folder loads: the input as a file of its own, and the input behind
// the "ksmlzo" magic, so that the fuzzer drives the size field and the LZO1X
// stream. A load either succeeds with a zero byte after exactly the stated
// size, or fails leaving the item untouched.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "fuzz_support.h"

namespace {

std::string Setup() {
  const std::string root = fuzz::EnterTempRoot("ksm_fuzz_lzo_");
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
  fuzz::LoadAndCheck(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = Setup();
  const std::string input(reinterpret_cast<const char*>(data), size);
  LoadOne(folder, input);
  LoadOne(folder, "ksmlzo" + input);
  return 0;
}
