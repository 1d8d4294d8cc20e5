/*
 * Shared steps for command-line tools that end the process on failure, so callers need no error
 * handling: status 2 for wrong usage, 1 for a folder or file that cannot be made.
 */
#include "tool.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace art {

std::string ResourcesFolder(int argc, char** argv, const char* tool) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Resources folder>\n", tool);
        std::exit(2);
    }
    return argv[1];
}

void MakeFolders(const std::string& dir) {
    std::error_code error;
    // With an error code nothing is thrown, and folders that already exist are no error.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", dir.c_str(), error.message().c_str());
        std::exit(1);
    }
}

void WriteTextOrDie(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing flushes the buffer, so a late write failure still shows in the check below.
    file.close();
    if (!file.good()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace art
