// The program installed the way a user installs it: `cmake --install` of
// this build into a temporary prefix, then the installed program, one of its
// plug-in languages and the installed find tool run from there.

#include "QlfindToolRun.h"
#include "QuilletProgram.h"
#include "TestSupport.h"

#include "AppleEvents/AETransport.h"
#include "Posix/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InstalledProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix = new fs::path(fs::canonical(testsupport::MakeTemporaryFolder("prefix")));
        ChildProcess install({QL_CMAKE_COMMAND, "--install", QL_BUILD_TREE, "--prefix", prefix->string()});
        install.SetTimeLimit(std::chrono::seconds(120));
        const ChildProcessResult result = install.Run();
        installed = new bool(result.ExitedWithStatusZero());
        installLog = new std::string(result.standardOutput + result.standardError);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*prefix, ignored);
        delete prefix;
        delete installed;
        delete installLog;
    }
    void SetUp() override { ASSERT_TRUE(*installed) << *installLog; }

    static fs::path* prefix;
    static bool* installed;
    static std::string* installLog;
};

fs::path* InstalledProgramTest::prefix = nullptr;
bool* InstalledProgramTest::installed = nullptr;
std::string* InstalledProgramTest::installLog = nullptr;

struct InstalledItem {
    const char* path;
    enum Kind { kProgram, kFile, kLinkToProgram } kind;
};

TEST_F(InstalledProgramTest, PutsEachPartInItsFolder) {
    const InstalledItem items[] = {
        {"bin/quillet", InstalledItem::kProgram},
        {"bin/qlfind", InstalledItem::kProgram},
        {"bin/qldiff", InstalledItem::kProgram},
        {"lib/quillet/libqlplatform.so", InstalledItem::kFile},
        {"lib/quillet/helpers/askpass-helper", InstalledItem::kProgram},
        {"lib/quillet/helpers/Quillet Crash Reporter.app/Contents/Helpers/crashwatch", InstalledItem::kProgram},
        {"lib/quillet/helpers/qlfind", InstalledItem::kLinkToProgram},
        {"lib/quillet/helpers/qldiff", InstalledItem::kLinkToProgram},
        {"lib/quillet/plugins/Language Modules/Python.xqlm/Contents/Info.plist", InstalledItem::kFile},
        {"lib/quillet/plugins/Language Modules/Python.xqlm/Contents/MacOS/lm-python.so", InstalledItem::kFile},
        {"lib/quillet/helpers/privd", InstalledItem::kProgram},
        {"lib/quillet/helpers/update-installer", InstalledItem::kProgram},
        {"lib/systemd/system/quillet-privd.socket", InstalledItem::kFile},
        {"lib/systemd/system/quillet-privd.service", InstalledItem::kFile},
        {"share/polkit-1/actions/org.orvane.quillet.privd.policy", InstalledItem::kFile},
        {"share/quillet/Info.plist", InstalledItem::kFile},
        {"share/quillet/aete-0.rsrc", InstalledItem::kFile},
        {"share/quillet/MenuBar.plist", InstalledItem::kFile},
        {"share/applications/com.orvane.Quillet.desktop", InstalledItem::kFile},
        {"share/icons/hicolor/scalable/apps/com.orvane.Quillet.svg", InstalledItem::kFile},
    };
    for (const InstalledItem& item : items) {
        SCOPED_TRACE(item.path);
        const fs::path path = *prefix / item.path;
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(fs::is_symlink(path), item.kind == InstalledItem::kLinkToProgram);
        if (item.kind == InstalledItem::kLinkToProgram) {
            EXPECT_TRUE(fs::read_symlink(path).is_relative());  // the tree can move as a whole
            EXPECT_EQ(fs::canonical(path), *prefix / "bin" / path.filename());
        }
        if (item.kind != InstalledItem::kFile) {
            EXPECT_EQ(::access(path.c_str(), X_OK), 0);
        }
    }
}

TEST_F(InstalledProgramTest, DesktopEntryNamesTheInstalledProgramItsDocumentTypesAndURLSchemes) {
    const std::string entry = ReadWhole(*prefix / "share/applications/com.orvane.Quillet.desktop");
    EXPECT_NE(entry.find("\nExec=\"" + (*prefix / "bin/quillet").string() + "\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=com.orvane.Quillet\n"), std::string::npos) << entry;
    for (const char* type : {"text/plain;", "text/x-csrc;", "text/x-python", "x-scheme-handler/txmt;",
                             "x-scheme-handler/x-quillet;", "x-scheme-handler/x-pydoc;"})
        EXPECT_NE(entry.find(type), std::string::npos) << type << " in\n" << entry;
}

// Whether the process has mapped a file of the path.
bool Maps(pid_t pid, const std::string& path) {
    return ReadWhole("/proc/" + std::to_string(pid) + "/maps").find(path) != std::string::npos;
}

TEST_F(InstalledProgramTest, TheInstalledProgramRunsOnItsOwnLibraryAndPlugIns) {
    const fs::path folder = testsupport::MakeTemporaryFolder("documents");
    std::ofstream(folder / "script.py") << "def greet(name):\n    return 'hello ' + name\n";
    apptest::QuilletProgram program((*prefix / "bin/quillet").string(), {(folder / "script.py").string()});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(Maps(program.pid(), (*prefix / "lib/quillet/libqlplatform.so").string()));
    const std::string plugIn = (*prefix / "lib/quillet/plugins/Language Modules/Python.xqlm").string();
    // The document's language module is loaded when the document is coloured.
    bool loaded = false;
    for (int turn = 0; turn < 400 && !(loaded = Maps(program.pid(), plugIn)); ++turn)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(loaded) << program.Output();
    EXPECT_FALSE(Maps(program.pid(), QL_BUILD_TREE "/plugins/"));
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    // The installed entry serves: no per-user entry for this program hides it.
    const char* home = std::getenv("HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    const fs::path userEntry = fs::path(data && *data ? data : std::string(home ? home : "") + "/.local/share") /
                               "applications/com.orvane.Quillet.desktop";
    EXPECT_EQ(ReadWhole(userEntry).find((*prefix / "bin/quillet").string()), std::string::npos) << userEntry;
}

// Gone, or a zombie no one reaps yet (the tool started it in a session of its own).
bool Ended(pid_t pid) {
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    return stat.empty() || (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'Z');
}

TEST_F(InstalledProgramTest, TheInstalledFindToolStartsTheInstalledProgram) {
    const std::string tool = (*prefix / "bin/qlfind").string();
    EXPECT_NE(qlfindtest::RunTool({"-v"}, {}, {}, tool).output.find("    Quillet application version 0.1 (100)\n"),
              std::string::npos);
    const fs::path folder = fs::canonical(testsupport::MakeTemporaryFolder("find"));
    std::ofstream(folder / "a.txt") << "needle\n";
    const qlfindtest::ToolRun run = qlfindtest::RunTool({"needle", "a.txt"}, {}, folder, tool);
    std::vector<AEEventServerInfo> servers = AEListEventServers();
    std::erase_if(servers, [](const AEEventServerInfo& server) { return server.signature != '!Qlt'; });
    ASSERT_EQ(servers.size(), 1u) << run.errors;
    std::error_code error;
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(servers.front().pid) + "/exe", error),
              *prefix / "bin/quillet");
    const pid_t started = servers.front().pid;
    ::kill(started, SIGTERM);
    testsupport::RunMainLoopUntil([&] { return Ended(started); }, std::chrono::seconds(20));
}

}  // namespace
