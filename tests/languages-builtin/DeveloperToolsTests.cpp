// Finding developer tools: the preference override, the fixed folder lists
// and the lookup flags, over real files in a temporary folder and the
// machine's own system folders.

#include "CoreServices/FileErrors.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/DeveloperTools.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The log texts expected in PreferenceNamesSwitchesOffOrRefusesTheTool spell this key out, so the
// two must change together.
const CFStringRef kTestToolPreference = CFSTR("PathToDeveloperToolsTestTool");

void WriteFile(const fs::path& path, mode_t mode) {
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // mode is set. The mode is set by chmod because the umask could take bits away at creation.
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), mode);
}

// What is written to standard error in its scope (NSLog's lines).
class StandardErrorCapture {
public:
    // Descriptor 2 itself is redirected, so writers that don't use the stderr stream are caught
    // too. Text buffered earlier is flushed to the old target first, and that target is saved by
    // dup before dup2 replaces it.
    StandardErrorCapture() : fPath(testsupport::MakeTemporaryFolder("log") / "stderr.txt") {
        std::fflush(stderr);
        fFile = std::fopen(fPath.c_str(), "w+");
        fSaved = ::dup(2);
        ::dup2(fileno(fFile), 2);
    }
    ~StandardErrorCapture() { Restore(); }
    // Reading ends the capture: Restore flushes and closes the file first, so the text is
    // complete, and later output goes to the real standard error again.
    std::string Text() {
        Restore();
        std::ifstream in(fPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Restore() {
        // fSaved is also the state flag: it is negative once restored, so the destructor does
        // nothing after Text has run.
        if (fSaved < 0)
            return;
        // The flush must come before the descriptor is switched back, or lines still buffered
        // would miss the file.
        std::fflush(stderr);
        ::dup2(fSaved, 2);
        ::close(fSaved);
        fSaved = -1;
        std::fclose(fFile);
    }
    fs::path fPath;
    FILE* fFile = nullptr;
    int fSaved = -1;
};

// Sets the test preference for one scope. The destructor removes it, so the next case or test
// starts without an override.
class ToolPreference {
public:
    explicit ToolPreference(const std::string& value) {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        auto text = Adopt(CFStringCreateWithUTF8(value));
        CPrefManager::Shared()->SetString(kTestToolPreference, const_cast<NSString*>(text.Get()));
    }
    ~ToolPreference() { CPrefManager::Shared()->RemovePref(kTestToolPreference); }
};

// The buffer is turned into a string on failure too, so this relies on FindDeveloperTool leaving a
// terminated string there whatever its result. Callers expect an empty one after an error.
std::string Lookup(CFStringRef preference, const char* name, UInt32 flags, OSErr* err) {
    char path[1024];
    *err = FindDeveloperTool(preference, name, path, sizeof path, flags);
    return path;
}

bool InPreferredFolders(const char* name) {
    // The list ends with a null pointer, and its entries must end in a slash because the name is
    // appended directly.
    for (const char* const* folder = kPreferredToolFolders; *folder; ++folder)
        if (IsExecutableFile(std::string(*folder) + name))
            return true;
    return false;
}

}  // namespace

TEST(DeveloperTools, FolderListGivesTheFirstExecutableOfThatName) {
    const fs::path root = testsupport::MakeTemporaryFolder("tools");
    for (const char* folder : {"a", "b", "c", "d"})
        fs::create_directory(root / folder);
    WriteFile(root / "a" / "tool", 0644);     // not executable
    fs::create_directory(root / "b" / "tool");  // a folder
    WriteFile(root / "c" / "tool", 0755);
    WriteFile(root / "d" / "tool", 0755);
    // The slashes are needed because names are appended as they stand. The strings are kept in
    // variables since the lists below hold pointers into them.
    const std::string a = (root / "a").string() + "/", b = (root / "b").string() + "/",
                      c = (root / "c").string() + "/", d = (root / "d").string() + "/";
    const char* const folders[] = {a.c_str(), b.c_str(), c.c_str(), d.c_str(), nullptr};
    // Holds just the two folders whose "tool" must be passed over, so the search reaches the end
    // of the list without a hit.
    const char* const none[] = {a.c_str(), b.c_str(), nullptr};
    struct Case {
        const char* const* list;
        const char* name;
        OSErr result;
        std::string path;
    } cases[] = {
        {folders, "tool", noErr, c + "tool"},
        {none, "tool", kToolNotInFolderList, ""},
        {folders, "missing", kToolNotInFolderList, ""},
    };
    for (const Case& test : cases) {
        char path[1024] = "";
        EXPECT_EQ(FindToolInFolderList(path, test.name, sizeof path, test.list), test.result) << test.name;
        EXPECT_EQ(std::string(path), test.path) << test.name;
    }
    // A path that doesn't fit is cut, still with noErr: six bytes hold five characters and the
    // terminator, so /tmp/x/c/tool would become /tmp/.
    char shortPath[6];
    ASSERT_EQ(FindToolInFolderList(shortPath, "tool", sizeof shortPath, folders), noErr);
    EXPECT_EQ(std::string(shortPath), c.substr(0, 5));
}

TEST(DeveloperTools, SystemFoldersAndFlags) {
    // A sh in the preferred folders would be found even when the system folders are skipped, and
    // the expectations below would no longer hold.
    ASSERT_FALSE(InPreferredFolders("sh")) << "this machine keeps a sh in the preferred folders";
    OSErr err = noErr;
    const std::string found = Lookup(nullptr, "sh", 0, &err);
    EXPECT_EQ(err, noErr);
    // Either answer is right, as systems differ in which of the two folders holds sh.
    EXPECT_TRUE(found == "/usr/bin/sh" || found == "/bin/sh") << found;
    // Without the system folders, and the tool finder not asked, it is not found.
    EXPECT_EQ(Lookup(nullptr, "sh", kToolLookupSkipSystemFolders, &err), "");
    EXPECT_EQ(err, kToolNotInFolderList);
    // Where xcode-select exists, the tool finder's answer depends on the developer folder set on
    // the machine, so these results are checked just where it is absent.
    if (!IsExecutableFile("/usr/bin/xcode-select")) {
        // The tool finder without a developer folder answers userCanceledErr.
        EXPECT_EQ(Lookup(nullptr, "sh", kToolLookupMayAskToolFinder | kToolLookupSkipSystemFolders, &err), "");
        EXPECT_EQ(err, userCanceledErr);
        // The system folders come after it and still find the tool.
        EXPECT_EQ(Lookup(nullptr, "sh", kToolLookupMayAskToolFinder, &err), found);
        EXPECT_EQ(err, noErr);
    }
    // The Helpers folder of a test program holds no such tool.
    EXPECT_EQ(Lookup(nullptr, "no-such-tool-anywhere", kToolLookupUseHelpers, &err), "");
    // The same missing name gives two codes: fnfErr when Helpers is searched as well, and the
    // folder list's own code without that flag.
    EXPECT_EQ(err, fnfErr);
    EXPECT_EQ(Lookup(nullptr, "no-such-tool-anywhere", 0, &err), "");
    EXPECT_EQ(err, kToolNotInFolderList);
}

TEST(DeveloperTools, NamesThatAreNotToolNames) {
    // Starts non-empty so that the check for an empty string below proves the buffer was cleared.
    char path[64] = "x";
    EXPECT_EQ(FindDeveloperTool(nullptr, nullptr, path, sizeof path, 0), paramErr);
    EXPECT_EQ(FindDeveloperTool(nullptr, "", path, sizeof path, 0), paramErr);
    EXPECT_EQ(FindDeveloperToolNamed(nullptr, nullptr, path, sizeof path, 0), paramErr);
    EXPECT_STREQ(path, "");
    // A name with a slash never leaves the folders searched.
    EXPECT_EQ(FindDeveloperTool(nullptr, "../bin/sh", path, sizeof path, 0), fnfErr);
    // Joined to /usr/bin/ this name would lead to /usr/bin/../bin/sh, an existing tool on many
    // systems, so it has to be refused for its slash. This overload reports failure as an empty
    // string.
    EXPECT_EQ(FindDeveloperTool("../bin/sh", nullptr), "");
    EXPECT_EQ(FindDeveloperToolNamed(nullptr, CFSTR("sh"), path, sizeof path, 0), noErr);
    EXPECT_TRUE(IsExecutableFile(path));
}

TEST(DeveloperTools, PreferenceNamesSwitchesOffOrRefusesTheTool) {
    const fs::path root = testsupport::MakeTemporaryFolder("pref");
    // The file name differs from the "sh" asked for below: the preference gives the tool's whole
    // path, and its name need not match.
    WriteFile(root / "mytool", 0755);
    WriteFile(root / "plain", 0644);
    struct Case {
        std::string value;
        OSErr result;
        std::string path;
        std::string log;
    } cases[] = {
        {(root / "mytool").string(), noErr, (root / "mytool").string(), ""},
        {"/dev/null", fnfErr, "", "The PathToDeveloperToolsTestTool preference is set to /dev/null; Quillet will not "
                                  "use this tool."},
        {root.string(), fnfErr, "",
         "The PathToDeveloperToolsTestTool preference specified a tool at " + root.string() +
             ", but nothing eligible was at that location."},
        {(root / "plain").string(), fnfErr, "", "but nothing eligible was at that location."},
    };
    for (const Case& test : cases) {
        // Declared before the capture, so it is destroyed after it: standard error is back in
        // place before the preference is removed.
        ToolPreference preference(test.value);
        StandardErrorCapture capture;
        OSErr err = noErr;
        // "sh" stands in the system folders: a refusing preference still wins.
        EXPECT_EQ(Lookup(kTestToolPreference, "sh", 0, &err), test.path) << test.value;
        EXPECT_EQ(err, test.result) << test.value;
        EXPECT_EQ(FindDeveloperTool("sh", kTestToolPreference), test.path) << test.value;
        const std::string log = capture.Text();
        // Searching for an empty string succeeds in any text, so a case that expects silence needs
        // its own comparison.
        if (!test.log.empty())
            EXPECT_NE(log.find(test.log), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
}

TEST(DeveloperTools, TildePathsLoginShellAndExecutables) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // Copied because getpwuid returns storage that a later call may overwrite.
    const std::string home = entry->pw_dir;
    EXPECT_EQ(ExpandTildePath("~"), home);
    EXPECT_EQ(ExpandTildePath("~/bin/tool"), home + "/bin/tool");
    // A tilde is expanded when it stands alone or before a slash at the start. Another user's name
    // after it, or a tilde further in, leaves the path unchanged.
    EXPECT_EQ(ExpandTildePath("~other/tool"), "~other/tool");
    EXPECT_EQ(ExpandTildePath("/usr/bin/~/x"), "/usr/bin/~/x");
    const fs::path root = testsupport::MakeTemporaryFolder("exec");
    WriteFile(root / "run", 0755);
    WriteFile(root / "read", 0644);
    EXPECT_TRUE(IsExecutableFile((root / "run").string()));
    EXPECT_FALSE(IsExecutableFile((root / "read").string()));
    // A folder normally carries execute bits too, so the mode alone can't decide: the path must
    // also not be a folder.
    EXPECT_FALSE(IsExecutableFile(root.string()));
    EXPECT_FALSE(IsExecutableFile(""));
    auto shell = Adopt(CopyUserLoginShell());
    // An account whose shell entry is null or empty is expected to get /bin/bash.
    const std::string expected = entry->pw_shell && *entry->pw_shell ? entry->pw_shell : "/bin/bash";
    EXPECT_EQ(CFStringGetUTF8(shell.Get()), expected);
}
