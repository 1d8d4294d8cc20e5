#pragma once
// The three locale variables the game reads, set for the life of one object
// and put back as they were when it goes (the test environment leaves LANG=C
// and the other two unset). A null value unsets the variable.
//
//   const test_support::KCLocaleEnvironment russian(nullptr, nullptr, "ru_RU.UTF-8");

#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class KCLocaleEnvironment {
public:
    KCLocaleEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
        Set(0, lcAll);
        Set(1, lcMessages);
        Set(2, lang);
    }
    ~KCLocaleEnvironment() {
        for (int i = 0; i < 3; ++i) {
            if (m_saved[i])
                setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    KCLocaleEnvironment(const KCLocaleEnvironment&) = delete;
    KCLocaleEnvironment& operator=(const KCLocaleEnvironment&) = delete;

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void Set(int i, const char* value) {
        if (const char* old = std::getenv(kNames[i])) m_saved[i] = old;
        if (value)
            setenv(kNames[i], value, 1);
        else
            unsetenv(kNames[i]);
    }

    std::optional<std::string> m_saved[3];
};

}  // namespace test_support
