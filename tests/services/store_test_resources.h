// A temporary Resources folder for the services tests that read files through
// the resource repository: made once per test program, before the file
// system's first use, and entered as the working folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"

namespace services_test {

inline const std::string& WorkingFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ksm_services_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(pattern + "/Resources");
        if (chdir(pattern.c_str()) != 0) std::abort();
        KSM::KCFileSystem::Instance();
        // Removed at exit by the process that made it (a death test's child
        // exits too, while its parent still works in the folder).
        static const pid_t owner = getpid();
        static std::string made;
        made = pattern;
        std::atexit([] {
            if (getpid() != owner) return;
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

// Writes Resources/<group>/<file>.
inline void WriteResource(const std::string& group, const std::string& file, const std::string& text) {
    const std::filesystem::path folder =
        std::filesystem::path(KSM::KCFileSystem::Instance().GetResourcePath()) / group;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / file, std::ios::binary) << text;
}

// A repository published as the engine's for the life of the object.
class KCPublishedRepository {
public:
    KCPublishedRepository() {
        WorkingFolder();
        repository = new KSM::KCResourceRepository;
        KSM::gResourceRepository = repository;
    }
    ~KCPublishedRepository() {
        KSM::gResourceRepository = nullptr;
        delete repository;
    }
    KCPublishedRepository(const KCPublishedRepository&) = delete;
    KCPublishedRepository& operator=(const KCPublishedRepository&) = delete;

    KSM::KCResourceRepository* repository;
};

}  // namespace services_test
