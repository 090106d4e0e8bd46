// Test main of every suite: a temporary HOME with the XDG folders inside it,
// the platform runtime on Qt's offscreen platform, then GoogleTest.

#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace testsupport {
// Defined in TestSupport.cpp; the suites read it through TemporaryHome(), so it has to be filled
// in before the first test runs.
extern std::filesystem::path gTemporaryHome;
}

namespace {

void MakeTemporaryHome() {
    char pattern[] = "/tmp/quillet-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        perror("mkdtemp");
        std::exit(2);
    }
    testsupport::gTemporaryHome = made;
    const auto& home = testsupport::gTemporaryHome;
    for (const char* sub : {".config", ".local/share", ".cache", "runtime"})
        std::filesystem::create_directories(home / sub);
    // The XDG rules want the runtime folder open to its owner only, so mode 0700 replaces whatever
    // the umask left.
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment. Qt reads the variable at
    // start-up, so it is set before the runtime exists.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MakeTemporaryHome();
    ::testing::InitGoogleTest(&argc, argv);
    int result;
    {
        // The inner scope ends the runtime before its home folder is deleted.
        StPlatformRuntime runtime(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // With an error code remove_all reports a failure instead of throwing, so clean-up cannot
    // change the test result.
    std::error_code ignored;
    std::filesystem::remove_all(testsupport::gTemporaryHome, ignored);
    return result;
}
