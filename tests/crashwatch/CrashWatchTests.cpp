// The program's crash logs and its crash watcher: the real crashwatch
// paired with this test process as its program, the real program crashing
// with SIGSEGV (its test hook) and its next launch offering the log.

#include "QuilletProgram.h"
#include "TestSupport.h"

#include "Posix/ChildProcess.h"
#include "foundation/CrashLog.h"
#include "foundation/CrashWatcherClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <cstring>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a check that searches the text fails
// instead of throwing.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The year is taken in UTC, and tm_year counts from 1900, so 124 stands for 2024.
int CurrentYear() {
    const time_t now = ::time(nullptr);
    tm parts{};
    ::gmtime_r(&now, &parts);
    return parts.tm_year + 1900;
}

// The times are set after the text is written, because writing would set them to now. The stream
// is a temporary that closes at the end of its own statement, so no late flush can undo this. The
// second entry of the array is the modification time.
fs::path WriteLog(const fs::path& folder, const std::string& name, time_t modified) {
    const fs::path path = folder / name;
    std::ofstream(path) << "Signal: 11\n";
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
}

struct LogCase {
    const char* name;
    // Taken off the present time to date the file: 2 lies within the search's limit of 15 seconds,
    // 60 well before it.
    int ageSeconds;
    int yearOffset;  // added to this year in the name
    bool taken;
};

class CrashLogSearchTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(CrashLogSearchTest, TakesOnlyThisYearsRecentLogOfTheProgram) {
    const LogCase& c = GetParam();
    const fs::path folder = testsupport::MakeTemporaryFolder("crashes");
    // Sets the mode outright, whatever the umask gave, as the search refuses a folder that others
    // may write to.
    fs::permissions(folder, fs::perms::owner_all);
    const time_t now = ::time(nullptr);
    // With an offset of -1 in 2024 this gives quillet_2023-01-01-000000.crash. Month and day are
    // fixed; the file's age comes from its modification time.
    const std::string name = std::string(c.name) + "_" + std::to_string(CurrentYear() + c.yearOffset) + "-01-01-000000.crash";
    const fs::path log = WriteLog(folder, name, now - c.ageSeconds);
    const std::string found = NewestCrashLog(folder.string(), "quillet", now - 15, CurrentYear());
    EXPECT_EQ(found, c.taken ? log.string() : std::string());
}

// The first case meets all the conditions, and each other one breaks a single condition: too old,
// last year's name, another program's name.
INSTANTIATE_TEST_SUITE_P(Logs, CrashLogSearchTest,
                         ::testing::Values(LogCase{"quillet", 2, 0, true}, LogCase{"quillet", 60, 0, false},
                                           LogCase{"quillet", 2, -1, false}, LogCase{"qlfind", 2, 0, false}));

TEST(CrashLogSearch, TakesTheNewestAndNeverALinkOrAFolderOthersMayWrite) {
    const fs::path folder = testsupport::MakeTemporaryFolder("crashes");
    fs::permissions(folder, fs::perms::owner_all);
    const time_t now = ::time(nullptr);
    // Called without a time limit or a year, the search also accepts old logs, so these can be
    // named for 2020.
    WriteLog(folder, "quillet_2020-01-01-000000.crash", now - 100);
    const fs::path newest = WriteLog(folder, "quillet_2020-01-02-000000.crash", now - 50);
    // By its name the link would be the latest of all, so a search that went by name alone, or
    // followed links, would choose it.
    fs::create_symlink("/etc/hostname", folder / "quillet_2030-01-01-000000.crash");
    EXPECT_EQ(NewestCrashLog(folder.string(), "quillet"), newest.string());
    // Just one permission bit changes and the logs stay as they are, so the empty result is due to
    // the folder's mode.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_write);
    EXPECT_EQ(NewestCrashLog(folder.string(), "quillet"), "");
}

// crashwatch watching this test process, run to its end on a thread of its own.
class CrashWatcherRun {
public:
    CrashWatcherRun() : fRunner([this] { fResult = Watcher().Run(); }) {}
    // A failed ASSERT leaves the test without calling WaitForResult, and destroying a thread that
    // is still joinable would end the whole process. The watcher's time limit bounds the wait.
    ~CrashWatcherRun() {
        if (fRunner.joinable())
            fRunner.join();
    }
    // To be called once, since joining a second time would throw. The result is read after the
    // join, so the thread has finished writing it.
    ChildProcessResult WaitForResult() {
        fRunner.join();
        return fResult;
    }

private:
    static ChildProcess Watcher() {
        ChildProcess watcher({QL_CRASHWATCH, "-targetPID", std::to_string(::getpid()), "-targetBundlePath", "/",
                              "-showEmailAddressField", "0"});
        watcher.SetTimeLimit(std::chrono::seconds(60));
        return watcher;
    }
    ChildProcessResult fResult;
    // Declared after the result on purpose of order: members are built from top to bottom, so the
    // result exists before the thread that writes to it starts.
    std::thread fRunner;
};

TEST(CrashWatcher, AQuitNoticeEndsTheWatchWithoutASearch) {
    // The port is opened before the watcher starts, so it is there when the watcher looks for this
    // process.
    ASSERT_TRUE(OpenCrashWatcherApplicationPort());
    CrashWatcherRun running;
    ASSERT_TRUE(WaitForCrashWatcher(20000));
    NotifyCrashWatcherOfQuit();
    const ChildProcessResult result = running.WaitForResult();
    EXPECT_TRUE(result.ExitedWithStatusZero());
    // A search would report on standard error, as the next test shows, so silence means that none
    // took place.
    EXPECT_EQ(result.standardError, "");
}

TEST(CrashWatcher, TheEndWithoutANoticeIsACrashAndItsLogIsFound) {
    const fs::path folder = CrashLogFolder();
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    const std::string name = "test_crashwatch_" + std::to_string(CurrentYear()) + "-06-01-120000.crash";
    ASSERT_TRUE(OpenCrashWatcherApplicationPort());
    CrashWatcherRun running;
    ASSERT_TRUE(WaitForCrashWatcher(20000));
    // A message with another process's id does not end the watch.
    {
        const std::string portName = CrashWatcherPortName(::getpid());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The name starts at the second byte: a leading zero, left by the empty initialiser, marks
        // an abstract socket on Linux, which has no file. The length given to connect ends with
        // the name, since further zeros would count as part of it.
        std::memcpy(address.sun_path + 1, portName.data(), portName.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address),
                            socklen_t(offsetof(sockaddr_un, sun_path) + 1 + portName.size())), 0);
        // The message is a bare 32-bit process id, and this one is certain to differ from the id
        // being watched.
        const int32_t other = ::getpid() + 1;
        ASSERT_EQ(::send(fd, &other, sizeof other, 0), ssize_t(sizeof other));
        ::close(fd);
    }
    // The log is written before the port closes, so it is already there, and recent, when the
    // watcher begins its search.
    const fs::path log = WriteLog(folder, name, ::time(nullptr));
    // Closing the port without a quit notice is how a crash looks to the watcher.
    CloseCrashWatcherApplicationPort();
    const ChildProcessResult result = running.WaitForResult();
    EXPECT_TRUE(result.ExitedWithStatusZero());
    EXPECT_NE(result.standardError.find(": " + log.string()), std::string::npos) << result.standardError;
    fs::remove(log);
}

TEST(CrashingProgram, LeavesAPrivateLogThatTheNextLaunchOffers) {
    const fs::path folder = CrashLogFolder();
    {
        // The variable lives in this block only, so the second launch further down runs without
        // the crash hook.
        testsupport::StEnvironmentVariable crash("QUILLET_TEST_CRASH", "1");
        apptest::QuilletProgram program;
        program.WaitForExit();
        // The watcher writes this line after the program has ended, so the output is still awaited
        // once the exit has been seen.
        EXPECT_TRUE(program.WaitForOutput("crashwatch: crash log of quillet", 20000)) << program.Output();
    }
    const std::string log = NewestCrashLog(folder.string(), "quillet");
    ASSERT_FALSE(log.empty());
    struct stat info;
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    // The mask leaves the permission bits: the log must be readable and writable by its owner and
    // closed to everyone else, like its folder below.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(ReadWhole(log).find("Signal: 11 (SIGSEGV)"), std::string::npos) << ReadWhole(log);
    EXPECT_NE(ReadWhole(log).find("Backtrace:\n"), std::string::npos);

    apptest::QuilletProgram next;
    ASSERT_TRUE(next.WaitUntilServing()) << next.Output();
    EXPECT_TRUE(next.WaitForOutput("Quillet quit unexpectedly the last time it ran.")) << next.Output();
    EXPECT_TRUE(next.WaitForOutput(fs::path(log).filename().string())) << next.Output();
    // The quit event says not to save, so no question about unsaved changes can hold up the exit;
    // the enum code is padded to four characters with spaces.
    next.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(next.WaitForExit(), 0) << next.Output();
}

}  // namespace
