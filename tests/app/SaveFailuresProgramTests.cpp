// Saves that fail in the real `quillet`: each says which file and why, loses
// nothing, and leaves the program running; a save the user has no right to
// make offers Save As.

#include "../foundation/FileTestSupport.h"
#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;

// The folder or file may not be written for the scope, even by root: the
// immutable flag where the tests run as root, else a mode without write bits.
class StUnwritable {
public:
    explicit StUnwritable(const std::string& path) : fPath(path) {
        struct stat info {};
        stat(path.c_str(), &info);
        fMode = info.st_mode & 07777;
        if (geteuid() == 0) {
            fImmutable = std::make_unique<filetests::StImmutable>(path);
            fSet = fImmutable->active();
        } else {
            fSet = chmod(path.c_str(), fMode & ~0222) == 0;
        }
    }
    ~StUnwritable() {
        if (fSet && geteuid() != 0)
            chmod(fPath.c_str(), fMode);
    }
    StUnwritable(const StUnwritable&) = delete;
    StUnwritable& operator=(const StUnwritable&) = delete;
    bool IsSet() const { return fSet; }

private:
    std::string fPath;
    mode_t fMode = 0;
    bool fSet = false;
    std::unique_ptr<filetests::StImmutable> fImmutable;  // root's; clears the flag as it goes
};

// Beyond the file-size limit a write fails: the save reports "File too large"
// and the program, with every document, lives on.
TEST(SaveFailuresProgram, ASaveBeyondTheFileSizeLimitFailsWithAStatusAndTheProgramLivesOn) {
    if (!std::filesystem::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "no prlimit";
    Folder folder;
    const std::string file = folder.Write("big.txt", "small\n");
    QuilletProgram program({file}, {"prlimit", "--fsize=65536", "--"}, "offscreen");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string document = apptest::DocumentNamed("big.txt");
    const std::string large(100000, 'x');
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", document) + ", data:" + apptest::Quoted(large))
                  ->errorNumber,
              0);
    auto saved = program.Send('core', 'save', "'----':" + document);
    EXPECT_EQ(saved->errorNumber, 100000 + EFBIG) << saved->errorString;
    EXPECT_NE(saved->errorString.find("File too large"), std::string::npos) << saved->errorString;
    EXPECT_NE(saved->errorString.find(file), std::string::npos) << saved->errorString;
    EXPECT_EQ(Folder::Read(file), "small\n");
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(program.Get(Property("pcnt", document)).size(), large.size());
    EXPECT_EQ(program.Get(Property("imod", document)), "true");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// Saving into a folder that may not be written: the failure names the file
// and the reason, nothing is written, and the document stays changed.
TEST(SaveFailuresProgram, ASaveIntoAFolderThatMayNotBeWrittenSaysWhichFileAndWhy) {
    Folder folder;
    const std::string file = folder.Write("a.txt", "one\n");
    std::filesystem::create_directory(folder.Path("locked"));
    const std::string target = folder.Path("locked") + "/copy.txt";
    StUnwritable locked(folder.Path("locked"));
    if (!locked.IsSet())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    QuilletProgram program({file});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string document = apptest::DocumentNamed("a.txt");
    ASSERT_EQ(program.Send('core', 'setd', "'----':" + Property("pcnt", document) + ", data:" + apptest::Quoted("two\n"))
                  ->errorNumber,
              0);
    auto saved = program.Send('core', 'save', "'----':" + document + ", kfil:" + apptest::FileURLText(target));
    EXPECT_EQ(saved->errorNumber, -5000) << saved->errorString;
    EXPECT_NE(saved->errorString.find("\u201C" + target + "\u201D"), std::string::npos) << saved->errorString;
    EXPECT_NE(saved->errorString.find("Access was denied"), std::string::npos) << saved->errorString;
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(Folder::Read(file), "one\n");
    EXPECT_EQ(program.Get(Property("imod", document)), "true");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// On a virtual display: Command-S on a file the user may not write says so
// and offers Save As, whose panel saves the document elsewhere.
TEST(SaveFailuresProgram, SavingAFileThatMayNotBeWrittenOffersSaveAsOnAVirtualDisplay) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    std::filesystem::create_directory(folder.Path("theirs"));
    const std::string file = folder.Write("theirs/a.txt", "one\n");
    const std::string elsewhere = folder.Path("elsewhere.txt");
    StUnwritable lockedFile(file);
    StUnwritable lockedFolder(folder.Path("theirs"));
    if (!lockedFile.IsSet() || !lockedFolder.IsSet())
        GTEST_SKIP() << "the file cannot be made unwritable here";
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("a.txt") + R"(
xdotool windowfocus --sync "$window" type x
xdotool key ctrl+s
sleep 2
xdotool key Return
sleep 2
xdotool key ctrl+a
xdotool type --delay 10 "$ELSEWHERE"
xdotool key Return
echo driven
wait $program
)");
    setenv("ELSEWHERE", elsewhere.c_str(), 1);
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("driven", 30000)) << program.Output();
    for (int i = 0; i < 50 && Folder::Read(elsewhere) != "xone\n"; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(Folder::Read(elsewhere), "xone\n") << program.Output();
    EXPECT_EQ(Folder::Read(file), "one\n");
    unsetenv("ELSEWHERE");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();  // the virtual display ends with it
}

// On a virtual display: Save As into a folder that may not be written shows
// an alert beside the window rather than nothing, and writes nothing.
TEST(SaveFailuresProgram, SaveAsIntoAFolderThatMayNotBeWrittenShowsAnAlertOnAVirtualDisplay) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("a.txt", "one\n");
    std::filesystem::create_directory(folder.Path("locked"));
    const std::string target = folder.Path("locked") + "/copy.txt";
    StUnwritable locked(folder.Path("locked"));
    if (!locked.IsSet())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("a.txt") + R"(
xdotool windowfocus --sync "$window" type x
xdotool key ctrl+shift+s
sleep 2
xdotool key ctrl+a
xdotool type --delay 10 "$TARGET"
xdotool key Return
sleep 2
for w in $(xdotool search --onlyvisible --name ''); do echo "visible: [$(xdotool getwindowname $w)]"; done
xdotool key Escape
echo driven
wait $program
)");
    setenv("TARGET", target.c_str(), 1);
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("driven", 30000)) << program.Output();
    // The alert is a window of its own, titled with the program's name.
    EXPECT_NE(program.Output().find("visible: [quillet]"), std::string::npos) << program.Output();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(program.Get(Property("imod", apptest::DocumentNamed("a.txt"))), "true");
    unsetenv("TARGET");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();  // the virtual display ends with it
}

}  // namespace
