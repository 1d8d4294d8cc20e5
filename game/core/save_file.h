// Saves that survive an interruption: the file is written beside its old
// copy under a temporary name, pushed to the disk, then renamed over it.
#pragma once

#include <string>

namespace save_file {

// The name a save is written under before it replaces the old file.
std::string TemporaryPath(const std::string& path);
// Syncs the temporary file and renames it over the path; on failure the
// temporary file is removed and the old file stays. True when replaced.
bool Commit(const std::string& temporary, const std::string& path);
// Keeps a copy of a file the game could not read beside it (".damaged"),
// before the next save overwrites it.
void KeepDamaged(const std::string& path);

}  // namespace save_file
