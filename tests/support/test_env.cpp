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
    }
};
const TestEnvironment environment;
}  // namespace
