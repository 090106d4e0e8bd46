// The crash-watcher client: its names and argument vector, the preference
// that turns it off, the quit notice to a watcher's port (this test plays
// the watcher) and the start itself, run in child copies of this test
// program with and without a watcher installed (a script in its place).

#include "foundation/CrashWatcherClient.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "Posix/ChildProcess.h"
#include "Posix/StFileDescriptor.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Fills in a Linux abstract socket address and returns its length. The first byte of sun_path
// stays 0, which marks the abstract namespace, so no file is made and nothing has to be unlinked.
// The length must count exactly the family, the zero byte and the name, since trailing zeros would
// be part of the name and make it another address. The name has to fit in sun_path after the zero
// byte.
socklen_t Abstract(const std::string& name, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path + 1, name.data(), name.size());
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// A file that does not exist reads as an empty string, the same as an empty one.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// This test program again, running only the named child test.
ChildProcessResult RunChild(const std::string& test, const std::vector<std::string>& environment) {
    // The caller's variables go in front of the inherited ones, so a lookup that stops at the
    // first match finds the caller's value.
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    // The link in /proc resolves to the running binary, wherever it was started from. The
    // DISABLED_ prefix keeps the child test out of ordinary runs, so the flag is needed along with
    // the filter to make it run here.
    return ChildProcess({std::filesystem::read_symlink("/proc/self/exe").string(),
                         "--gtest_also_run_disabled_tests", "--gtest_filter=CrashWatcherChild.DISABLED_" + test})
        .SetEnvironment(variables)
        .Run();
}

}  // namespace

TEST(CrashWatcherClient, TheWatcherIsStartedWithThePidAndTheBundlePath) {
    EXPECT_EQ(CrashWatcherApplicationPortName(812), "com.orvane.crashwatch.application-port.812");
    EXPECT_EQ(CrashWatcherPortName(812), "com.orvane.crashwatch.crashwatch-port.812");
    EXPECT_EQ(CrashWatcherArguments("/h/crashwatch", 812, "/opt/quillet", true),
              (std::vector<std::string>{"/h/crashwatch", "-targetPID", "812", "-targetBundlePath", "/opt/quillet",
                                        "-showEmailAddressField", "1"}));
    // The flag for the address field is the last argument and is passed as the text 1 or 0.
    EXPECT_EQ(CrashWatcherArguments("w", 1, "b", false).back(), "0");
    EXPECT_TRUE(CrashWatcherPath().ends_with("/Contents/Helpers/crashwatch"));
}

TEST(CrashWatcherClient, OnlyAStoredFalseTurnsItOff) {
    const CFStringRef key = CFSTR("CrashReporterEnabled");
    // A null entry stands for no stored value, which leaves the watcher on. The string NO does not
    // count as false either; it takes a stored boolean.
    struct Case {
        CFPropertyListRef stored;
        bool enabled;
    } cases[] = {{nullptr, true}, {kCFBooleanTrue, true}, {kCFBooleanFalse, false}, {CFSTR("NO"), true}};
    for (const Case& c : cases) {
        // Setting a null value removes the key, which gives the first case its missing preference.
        CFPreferencesSetAppValue(key, c.stored, kCFPreferencesCurrentApplication);
        EXPECT_EQ(CrashWatcherEnabled(), c.enabled);
    }
    setenv("CrashReporterEnabled", "NO", 1);  // the environment does not count here
    // The stored value is removed first, so that the environment variable is the one thing left
    // that could turn the watcher off.
    CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
    EXPECT_TRUE(CrashWatcherEnabled());
    unsetenv("CrashReporterEnabled");
}

// One thread plays both sides. That works because a listening socket queues connections:
// connecting and sending finish before anybody accepts, so neither side waits for the other.
TEST(CrashWatcherClient, AQuitTellsTheWatcherThePidAndClosesTheApplicationsPort) {
    // The watcher's port, and the watcher's connection to the application's.
    StFileDescriptor watcherPort(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address;
    // Port names contain the process id, so copies of this test running at the same time do not
    // collide.
    socklen_t length = Abstract(CrashWatcherPortName(::getpid()), &address);
    ASSERT_EQ(::bind(watcherPort.Get(), reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(watcherPort.Get(), 1), 0);
    // The application's port has to be open before the watcher's side connects to it below.
    ASSERT_TRUE(OpenCrashWatcherApplicationPort());
    StFileDescriptor watching(::socket(AF_UNIX, SOCK_STREAM, 0));
    length = Abstract(CrashWatcherApplicationPortName(::getpid()), &address);
    ASSERT_EQ(::connect(watching.Get(), reinterpret_cast<sockaddr*>(&address), length), 0);

    NotifyCrashWatcherOfQuit();
    EXPECT_FALSE(CrashWatcherApplicationPortIsOpen());
    StFileDescriptor notice(::accept(watcherPort.Get(), nullptr, nullptr));
    ASSERT_TRUE(notice.IsOpen());
    // The notice is the bare process id as a 32-bit integer in the machine's own byte order.
    // MSG_WAITALL keeps a partial read from passing as a whole message.
    int32_t messageID = 0;
    EXPECT_EQ(::recv(notice.Get(), &messageID, sizeof messageID, MSG_WAITALL), ssize_t(sizeof messageID));
    EXPECT_EQ(messageID, int32_t(::getpid()));
    char byte;
    // A closed port may show as an orderly end, which is 0, or as a reset, which is -1, so both
    // are accepted.
    EXPECT_LE(::recv(watching.Get(), &byte, 1, 0), 0) << "the watcher sees the application's port go";
    NotifyCrashWatcherOfQuit();  // again, with nobody listening: nothing
}

TEST(CrashWatcherClient, AMissingWatcherIsLoggedAndAnInstalledOneIsStarted) {
    const auto folder = testsupport::MakeTemporaryFolder("crashwatch");
    const auto none = folder / "no-helpers";
    std::filesystem::create_directories(none);
    // An existing but empty helpers folder makes the lookup fail at the watcher itself. The child
    // must still end with status zero, as a missing watcher is logged and not fatal.
    ChildProcessResult missing = RunChild("StartsTheWatcher", {"QUILLET_HELPERS_DIR=" + none.string()});
    EXPECT_TRUE(missing.ExitedWithStatusZero()) << missing.standardOutput;
    EXPECT_NE(missing.standardError.find("The crash watcher is not installed"), std::string::npos)
        << missing.standardError;

    const auto helpers = folder / "helpers";
    const auto watcher = helpers / "Quillet Crash Reporter.app/Contents/Helpers/crashwatch";
    const auto record = folder / "arguments.txt";
    std::filesystem::create_directories(watcher.parent_path());
    // The script stands in for the watcher and writes its arguments one to a line. The quoted "$@"
    // keeps an argument with spaces in one piece.
    testsupport::WriteFile(watcher, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + "'\n");
    // The script needs the execute permission to be started as a program.
    std::filesystem::permissions(watcher, std::filesystem::perms::owner_all);
    ChildProcessResult started = RunChild("StartsTheWatcher", {"QUILLET_HELPERS_DIR=" + helpers.string()});
    EXPECT_TRUE(started.ExitedWithStatusZero()) << started.standardOutput;
    EXPECT_EQ(started.standardError.find("not installed"), std::string::npos);
    // The child does not wait for the watcher, so the record may appear after the child has ended.
    // The shell creates the file before printf writes to it, hence the wait for content and not
    // just for existence.
    testsupport::RunMainLoopUntil([&] { return std::filesystem::exists(record) && !Read(record).empty(); });
    const std::string arguments = Read(record);
    // Searching backwards from position 0 can match at the very start only, so this checks the
    // first argument.
    EXPECT_EQ(arguments.rfind("-targetPID\n", 0), 0u) << arguments;
    EXPECT_NE(arguments.find("-showEmailAddressField\n1\n"), std::string::npos) << arguments;
}

// Run by the test above in a child process: the start, once, and the
// program going on whatever became of the watcher.
TEST(CrashWatcherChild, DISABLED_StartsTheWatcher) {
    StartCrashWatcher(true);
    // Both runs of the parent test pass through here, so the port must be open whether or not a
    // watcher was found.
    EXPECT_TRUE(CrashWatcherApplicationPortIsOpen());
    StartCrashWatcher(true);  // once per process
}
