#pragma once
// A fresh temporary folder with a Resources folder inside, made the process's
// working folder and handed to the file system; removed at exit.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/files/file_system.h"

namespace ksm_test {

// `prefix` names the folder (six random characters follow); `prepare`, when
// given, runs on the new folder before it is entered and the file system
// made (for environment it should read).
inline std::string MakeWorkingRoot(const char* prefix, void (*prepare)(const std::string&) = nullptr) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) std::abort();
  if (prepare) prepare(pattern);
  std::filesystem::create_directories(pattern + "/Resources");
  if (chdir(pattern.c_str()) != 0) std::abort();
  KSM::KCFileSystem::Instance();
  static std::vector<std::string> removeAtExit;
  if (removeAtExit.empty())
    std::atexit([] {
      std::error_code error;
      for (const std::string& folder : removeAtExit) std::filesystem::remove_all(folder, error);
    });
  removeAtExit.push_back(pattern);
  return pattern;
}

}  // namespace ksm_test
