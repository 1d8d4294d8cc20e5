// Saves that survive an interruption or a full disk: the file is written
// beside its old copy under a temporary name, pushed to the disk, then
// renamed over it, and the folder is synced so that the rename stays.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace KSM {

class KCBinaryFile;

namespace save_file {

// Writes the file at `path` (its folder made when missing): `fill` writes the
// content into the open temporary file. Should any write, the close, the sync
// or the rename fail, the temporary file is removed, the old file stays as
// it was, one line on stderr names the file and the error, and the answer is
// false. True when the new file has replaced the old one for good.
bool Write(const std::string& path, const std::function<void(KCBinaryFile&)>& fill);
// The same for content that is already whole in memory.
bool WriteBytes(const std::string& path, const void* bytes, size_t size);
// Keeps a copy of a file the game could not read beside it (".damaged"),
// before the next save overwrites it; saved as above. True when kept.
bool KeepDamaged(const std::string& path);

}  // namespace save_file

}  // namespace KSM
