// The relaunch tool is started by its argument vector: a bundle path full of
// shell characters reaches it as one argument, unchanged; a missing tool is
// an error and starts nothing.

#include "app/Relaunch.h"

#include "CoreServices/FileErrors.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Polls up to 200 times at 10 ms, about two seconds in all, then waits another 50 ms and reads the
// whole file. A file that never appears gives an empty string, so the caller's comparison fails
// instead of the test hanging.
std::string ReadWhenThere(const fs::path& path) {
    for (int i = 0; i < 200 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TEST(Relaunch, TheToolGetsItsArgumentsAsTheyAreWithoutAShell) {
    const fs::path folder = fs::temp_directory_path() / ("relaunch-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path tool = folder / "bouncer";
    const fs::path written = folder / "arguments";
    {
        std::ofstream script(tool);
        // The arguments go to a ".part" file, one per line, and the finished file is then renamed,
        // so the polled name never shows up with only some of them.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << written.string() << ".part'\n"
               << "mv '" << written.string() << ".part' '" << written.string() << "'\n";
    }
    fs::permissions(tool, fs::perms::owner_all);
    // If a shell expanded this path, the $(touch ...) in it would create "pwned", whose absence is
    // checked below.
    const std::string bundle = "/Apps/Q $(touch " + (folder / "pwned").string() + "); `id`.app";
    ASSERT_EQ(noErr, StartRelaunchTool(tool.string(), bundle));
    EXPECT_EQ("-pid\n" + std::to_string(getpid()) + "\n-appPath\n" + bundle + "\n", ReadWhenThere(written));
    EXPECT_FALSE(fs::exists(folder / "pwned"));

    // A missing tool and an empty bundle path are told apart by their error codes.
    EXPECT_EQ(fnfErr, StartRelaunchTool((folder / "missing").string(), bundle));
    EXPECT_EQ(coreFoundationUnknownErr, StartRelaunchTool(tool.string(), ""));
    fs::remove_all(folder);
}

TEST(Relaunch, WithoutTheToolInTheBundleNothingStarts) { EXPECT_EQ(fnfErr, RelaunchThroughTool()); }
