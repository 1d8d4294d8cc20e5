// Linked into every test program: a headless, silent environment and the
// folders the tests read from, set before any test (or SDL) starts. A value
// already in the environment is kept, so a run can override it.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("KSM_TEST_DATA", KSM_TEST_DATA_DIR, 0);
        setenv("KSM_SOURCE_DIR", KSM_SOURCE_ROOT, 0);
        setenv("KSM_BINARY_DIR", KSM_BINARY_ROOT, 0);
        // The game speaks the desktop's language when it ships it: tests run
        // in a locale that names none, whatever the developer's desktop
        // speaks, so that "game.plist" chooses. Tests of the locale set it.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "C", 1);
    }
};
const TestEnvironment environment;
}  // namespace
