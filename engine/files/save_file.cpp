#include "save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/binary_file.h"

namespace fs = std::filesystem;

namespace KSM {
namespace save_file {

namespace {

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// Pushes what a file or a folder holds to the disk: 0, or the errno.
int Sync(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return ErrnoOr(EIO);
    int error = ::fsync(fd) == 0 ? 0 : ErrnoOr(EIO);
    if (::close(fd) != 0 && error == 0)
        error = ErrnoOr(EIO);
    return error;
}

// The whole temporary file, on the disk: 0, or the errno of the first failure.
int WriteTemporary(const std::string& temporary, const std::function<void(KCBinaryFile&)>& fill) {
    KCBinaryFile file;
    errno = 0;
    if (!file.Open(temporary))
        return ErrnoOr(EIO);
    fill(file);
    if (!file.Close())
        return file.WriteError();
    return Sync(temporary, O_RDONLY);
}

}  // namespace

bool Write(const std::string& path, const std::function<void(KCBinaryFile&)>& fill) {
    const fs::path parent = fs::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const std::string temporary = path + ".tmp";
    fs::remove(temporary, ignored);  // left by a save that was killed

    int failure = WriteTemporary(temporary, fill);
    if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        failure = ErrnoOr(EIO);
    if (failure != 0) {
        fs::remove(temporary, ignored);
        std::fprintf(stderr, "Could not save %s (%s); the file is left as it was\n", path.c_str(),
                     std::generic_category().message(failure).c_str());
        return false;
    }
    // Until the folder is synced a power cut could bring back the old file,
    // or neither.
    failure = Sync(folder, O_RDONLY | O_DIRECTORY);
    if (failure != 0) {
        std::fprintf(stderr, "Saved %s, but its folder could not be synced (%s)\n", path.c_str(),
                     std::generic_category().message(failure).c_str());
        return false;
    }
    return true;
}

bool WriteBytes(const std::string& path, const void* bytes, size_t size) {
    return Write(path, [bytes, size](KCBinaryFile& file) { file.WriteBytes(bytes, size); });
}

bool KeepDamaged(const std::string& path) {
    // The copy is a save like any other: a full disk must not leave half of it.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    return WriteBytes(path + ".damaged", bytes.data(), bytes.size());
}

}  // namespace save_file
}  // namespace KSM
