#pragma once
// Shared helpers of the file-system and repository tests: one temporary
// working folder per test process (with HOME and XDG_DATA_HOME inside it),
// fixture writers, real-peer archive makers (Info-ZIP) and the container
// packer (liblzo2's LZO1X-999).

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/files/file_system.h"
#include "support/working_root.h"

namespace ksm_test {

namespace fs = std::filesystem;

using Bytes = std::string;

// The process's temporary working folder; made, entered and handed to the
// file system on first use.
inline const std::string& Root() {
  static const std::string root = MakeWorkingRoot("ksm_files_", [](const std::string& folder) {
    const std::string home = folder + "/home";
    fs::create_directories(home + "/.local/share");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  });
  return root;
}

inline std::string Resources() { return Root() + "/Resources/"; }

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh, empty folder under Resources for one test; returns its group path.
inline std::string FreshGroup(const std::string& name) {
  const std::string group = "t_" + name;
  std::error_code error;
  fs::remove_all(Resources() + group, error);
  fs::create_directories(Resources() + group);
  return group;
}

// Removes every file lying directly in the Resources folder.
inline void ClearMainFiles() {
  for (const auto& entry : fs::directory_iterator(Resources()))
    if (!entry.is_directory()) fs::remove(entry.path());
}

inline Bytes Le32(uint32_t value) {
  Bytes out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i));
  return out;
}

// The raw LZO1X-999 stream of the bytes.
inline Bytes Lzo999(const Bytes& data) {
  EXPECT_EQ(lzo_init(), LZO_E_OK);
  Bytes packed(data.size() + data.size() / 16 + 64 + 3, '\0');
  std::vector<unsigned char> work(LZO1X_999_MEM_COMPRESS);
  lzo_uint packedSize = packed.size();
  EXPECT_EQ(lzo1x_999_compress(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                               reinterpret_cast<unsigned char*>(&packed[0]), &packedSize, work.data()),
            LZO_E_OK);
  packed.resize(packedSize);
  return packed;
}

// A "ksmlzo" container of the bytes, stating statedSize (default: the real size).
inline Bytes Container(const Bytes& data, int64_t statedSize = -1) {
  const uint32_t stated = statedSize < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(statedSize);
  return "ksmlzo" + Le32(stated) + Lzo999(data);
}

// Runs a shell command in a folder; true on exit status 0.
inline bool RunIn(const std::string& folder, const std::string& command) {
  const std::string line = "cd '" + folder + "' && " + command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// Zips the given files of a staging folder (paths relative to it) with
// Info-ZIP into archivePath (no ".zip" added). password empty: no
// encryption. extra: more zip options (for example "-0" to store).
inline bool MakeZip(const std::string& staging, const std::vector<std::string>& files,
                    const std::string& archivePath, const std::string& password = "",
                    const std::string& extra = "") {
  std::string command = "rm -f _out.zip && zip -q -X " + extra;
  if (!password.empty()) command += " -P '" + password + "'";
  command += " _out.zip";
  for (const std::string& file : files) command += " '" + file + "'";
  command += " && mv _out.zip '" + archivePath + "'";
  return RunIn(staging, command);
}

// Counts OnError invocations while alive.
class ErrorWatch {
public:
  ErrorWatch() {
    Count() = 0;
    m_previous = KSM::OnError;
    m_record = KSM::KCCallback::Create(&ErrorWatch::Hit, "test error");
    KSM::OnError = m_record;
    KSM::gLastError = "untouched";
  }
  ~ErrorWatch() {
    KSM::OnError = m_previous;
    delete m_record;
  }
  int Calls() const { return Count(); }

private:
  static std::atomic<int>& Count() {
    static std::atomic<int> count{0};
    return count;
  }
  static int32_t Hit(uintptr_t) {
    ++Count();
    return 0;
  }
  KSM::KCCallback* m_previous = nullptr;
  KSM::KCCallback* m_record = nullptr;
};

}  // namespace ksm_test
