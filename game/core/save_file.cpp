/*
 * Swaps a finished temporary file for the old save, and copies unreadable files aside.
 */
#include "save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace save_file {

std::string TemporaryPath(const std::string& path) { return path + ".tmp"; }

bool Commit(const std::string& temporary, const std::string& path) {
    const int fd = ::open(temporary.c_str(), O_RDONLY);
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// A failed copy is ignored; an earlier copy is overwritten.
void KeepDamaged(const std::string& path) {
    std::error_code error;
    fs::copy_file(path, path + ".damaged", fs::copy_options::overwrite_existing, error);
}

}  // namespace save_file
