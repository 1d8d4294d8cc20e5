#pragma once
// The engine's one door to files: the working and Resources folders, file
// and folder tests, listings of folders and zip archives, and loading the
// bytes of a resource item from a folder (plain or compressed container) or
// from a zip entry.
//
// Where the working folder is: the start-up current directory when it holds
// a "Resources" folder; otherwise the folder of the running executable (the
// build copies the sample Resources next to the game), so the game finds its
// data wherever it is started from. The Resources folder under the working
// folder is created when missing and becomes the current directory.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace KSM {

class KCResourceItem;

class KCFileSystem {
public:
  // Made on the first call (main thread, before any other thread exists).
  static KCFileSystem& Instance();

  // Builds the two folders for the given start folder, creates the
  // Resources folder when missing (reporting "Cant create \"Resources\"directory"
  // through gLastError and OnError when it cannot) and makes it the current
  // directory. Instance() uses ChooseWorkingFolder(); tests may make their own.
  explicit KCFileSystem(const std::string& startFolder);

  // The start-up current directory when it holds "Resources", else the
  // executable's folder (else the current directory).
  static std::string ChooseWorkingFolder();

  const std::string& GetWorkingPath() const { return m_workingPath; }    // ends in "/"
  const std::string& GetResourcePath() const { return m_resourcePath; }  // ends in "/Resources/"
  std::string GetCurrentDir();

  // Creates every missing folder of the path; false when one could not be
  // made (true also when the path existed).
  bool CreateDirectories(const std::string& path);

  // $XDG_DATA_HOME, else $HOME/.local/share, without trailing separator;
  // empty when neither is set.
  std::string GetAppDataFolder() const;

  // 0 nothing there, 1 a file, 2 a folder.
  int Exists(const std::string& path) const;

  // -1 the file cannot be opened; kZipFileType when it starts "PK" 3; else 0.
  int GetFileType(const std::string& path) const;
  static constexpr int kZipFileType = 0x34B50;

  // Appends every entry name of a zip archive in directory order; nothing
  // when the path is no zip archive.
  void ListZip(const std::string& path, std::vector<std::string>& list) const;

  // Appends the bare names in folder matching "*." + extension ("*" for
  // all), sorted by name: mode 0 files only, mode 1 sub-folders only (never
  // "." or ".."), any other mode nothing.
  void ListDirectory(const std::string& folder, std::vector<std::string>& list, int mode,
                     const std::string& extension) const;

  // Loads the item's bytes from Resources + pack path: 1 loaded (data holds
  // size bytes and one zero byte after them, kind 1); -1 the pack path does
  // not exist or the archive cannot be opened or read; -108 the file or entry
  // cannot be found or opened; -109 it could not be read whole, or it is
  // larger than kMaxFileSize. A failure leaves the item unchanged.
  int LoadFile(KCResourceItem& item) const;

  // Frees the raw bytes of an item of kind 1 or 5 and sets its kind to 0.
  void FreeFile(KCResourceItem& item) const;

  // Largest unpacked size that is loaded.
  static constexpr size_t kMaxFileSize = size_t(256) * 1024 * 1024;

private:
  int LoadFromFolder(KCResourceItem& item, const std::string& folder) const;
  int LoadFromZip(KCResourceItem& item, const std::string& archive) const;

  std::string m_workingPath;
  std::string m_resourcePath;
  std::string m_currentDir;
  std::mutex m_currentDirLock;
};

}  // namespace KSM
