// The program as a user starts it: the real `quillet` on the offscreen
// platform, with files on its command line, looked at through its socket and
// what it writes on standard error.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include "AppleEvents/AEClient.h"
#include "AppleEvents/AETransport.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreServices/FileErrors.h"
#include "Posix/StFileDescriptor.h"
#include "documents/TextEncodings.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using apptest::Every;
using apptest::Folder;
using apptest::Property;
using apptest::QuilletProgram;
using apptest::WindowAt;

constexpr const char* kNoSuchFile = "could not be opened: there is no such file or folder.";

TEST(QuilletProgram, StartedWithoutFilesItShowsAnUntitledDocument) {
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    // One text document without a file, unchanged, in its window.
    EXPECT_EQ(program.Count("TxtD"), 1);
    EXPECT_EQ(program.Count("cwin"), 1);
    const std::string untitled = apptest::Element("TxtD", "indx", "1");
    EXPECT_EQ(program.Get(Property("imod", untitled)), "false");
    EXPECT_EQ(program.Get(Property("file", untitled)).rfind("errn", 0), 0u);
    EXPECT_EQ(program.Send('aevt', 'quit', "savo:enum('no  ')")->errorNumber, 0);
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

TEST(QuilletProgram, FilesThatCannotBeOpenedAreToldOnStandardErrorAndInAnAlert) {
    Folder folder;
    const std::string text = folder.Write("notes.txt", "one\n");
    const std::string missing = folder.Path("missing.txt");
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    QuilletProgram program({missing, text, pipe});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("\u201C" + missing + "\u201D " + kNoSuchFile)) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("\u201C" + pipe + "\u201D could not be opened: it is not a file"))
        << program.Output();
    // The alert asks nobody here; it is written where the test reads it.
    EXPECT_TRUE(program.WaitForOutput("no display to ask")) << program.Output();
    // The file that exists opens, alone.
    EXPECT_EQ(program.Count("TxtD"), 1);
    EXPECT_EQ(program.Get(Property("pnam", apptest::DocumentAt(1))), "notes.txt");
}

TEST(QuilletProgram, SeveralFilesOfTheCommandLineOpenInOneEditingWindow) {
    Folder folder;
    const std::vector<std::string> files{folder.Write("a.c", "a\n"), folder.Write("b.c", "b\n"),
                                         folder.Write("c.c", "c\n")};
    QuilletProgram program(files);
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_EQ(program.Count("TxtD"), 3);
    EXPECT_EQ(program.Count("cwin"), 1);
    EXPECT_EQ(program.Get(Property("pnam", apptest::Element("docu", "indx", "3", WindowAt(1)))), "a.c");
    EXPECT_EQ(program.Get(Property("pnam", apptest::Element("docu", "indx", "1", WindowAt(1)))), "c.c");
}

TEST(QuilletProgram, ASecondStartHandsItsFilesToTheRunningOneAndEnds) {
    Folder folder;
    const std::string first = folder.Write("first.txt", "1\n");
    const std::string second = folder.Write("second.txt", "2\n");
    QuilletProgram running({first});
    ASSERT_TRUE(running.WaitUntilServing()) << running.Output();

    QuilletProgram again({second});
    EXPECT_EQ(again.WaitForExit(), 0) << again.Output();
    EXPECT_EQ(again.Output().find("error -47"), std::string::npos) << again.Output();
    EXPECT_EQ(running.Count("TxtD"), 2);
    EXPECT_EQ(running.Get(Property("pnam", apptest::DocumentNamed("second.txt"))), "second.txt");

    // A file the running one cannot open: said in words, and a failing status.
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    QuilletProgram folderToo({pipe});
    EXPECT_EQ(folderToo.WaitForExit(), 1) << folderToo.Output();
    EXPECT_NE(folderToo.Output().find("it is not a file"), std::string::npos) << folderToo.Output();
    EXPECT_EQ(running.Count("TxtD"), 2);
}

// An idle connection to the socket, made and left alone.
StFileDescriptor ConnectIdle(const std::string& socketPath) {
    StFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return socket;
}

// Many connections that send nothing leave the program open to a second
// start and to any other client.
TEST(QuilletProgram, IdleConnectionsDoNotShutOutASecondStart) {
    Folder folder;
    const std::string first = folder.Write("first.txt", "1\n");
    const std::string second = folder.Write("second.txt", "2\n");
    QuilletProgram running({first});
    ASSERT_TRUE(running.WaitUntilServing()) << running.Output();
    std::vector<StFileDescriptor> idle;
    for (int i = 0; i < 80; ++i)
        idle.push_back(ConnectIdle(AEEventSocketPath(QuilletProgram::kIdentifier)));
    running.WaitForOutput("\x01", 300);  // taken in

    QuilletProgram again({second});
    EXPECT_EQ(again.WaitForExit(), 0) << again.Output();
    AppleEvent reply{typeNull, nullptr};
    EXPECT_EQ(AESendEventToApplication(QuilletProgram::kIdentifier, 'core', 'cnte', &reply, kAEWaitReply, 600,
                                       "kocl:type(TxtD)"),
              noErr);
    SInt32 count = 0;
    AEGetParamPtr(&reply, keyDirectObject, typeSInt32, nullptr, &count, sizeof count, nullptr);
    AEDisposeDesc(&reply);
    EXPECT_EQ(count, 2) << running.Output();
}

// A reply too long for one message (the whole text of a large document) is
// answered in words the client can read, and the connection goes on. The
// program runs with a reply limit of 1 MiB so that the document stays small.
TEST(QuilletProgram, AReplyTooLongForOneMessageIsRefusedInWordsAndTheConnectionGoesOn) {
    Folder folder;
    std::string line(99, 'a');
    line += '\n';
    std::string text;
    while (text.size() < (size_t(1) << 20))
        text += line;
    const std::string file = folder.Write("large.txt", text);
    setenv("QUILLET_AE_REPLY_FRAME_LIMIT", "1048576", 1);
    QuilletProgram program({file});
    unsetenv("QUILLET_AE_REPLY_FRAME_LIMIT");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 100 && program.Count("TxtD") < 1; ++i)
        program.WaitForOutput("\x01", 100);
    auto reply = program.Send('core', 'getd', "'----':" + Property("pcnt", apptest::DocumentNamed("large.txt")));
    EXPECT_EQ(reply->errorNumber, errAEEventFailed);
    EXPECT_NE(reply->errorString.find("larger than one message may carry"), std::string::npos)
        << reply->errorString;
    EXPECT_EQ(program.Get(Property("pnam", apptest::DocumentNamed("large.txt"))), "large.txt");
}

TEST(QuilletProgram, AChangedDocumentMarksItsWindowWithoutToolkitWarnings) {
    Folder folder;
    const std::string text = folder.Write("notes.txt", "one\n");
    QuilletProgram program({text});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string document = apptest::DocumentNamed("notes.txt");
    EXPECT_EQ(program.Send('core', 'setd', "'----':" + Property("LinB", document) + ", data:enum('CRLF')")->errorNumber,
              0);
    EXPECT_EQ(program.Get(Property("imod", document)), "true");
    EXPECT_EQ(program.Get(Property("imod", WindowAt(1))), "true");
    EXPECT_EQ(program.Send('core', 'setd', "'----':" + Property("LinB", document) + ", data:enum('LF  ')")->errorNumber,
              0);
    program.Output();
    EXPECT_EQ(program.Output().find("placeholder"), std::string::npos) << program.Output();
}

}  // namespace

namespace {

// The support folder of the test's HOME, where the state files live.
std::string StateFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::string(data ? data : "") + "/quillet/Quillet";
}

std::vector<std::string> StateFiles() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(StateFolder(), ignored))
        if (item.path().filename().string().rfind("Saved Application State", 0) == 0)
            names.push_back(item.path().filename().string());
    return names;
}

std::string WindowDocumentNames(QuilletProgram& program) {
    std::string names;
    const SInt32 windows = program.Count("cwin");
    for (int i = 1; i <= windows; ++i)
        names += (names.empty() ? "" : "|") +
                 program.Get(Property("pnam", apptest::Element("TxtD", "indx", "1", WindowAt(i))));
    return names;
}

}  // namespace

TEST(QuilletProgram, TheWindowsAndDocumentsOfAQuitComeBackInOrderAtTheNextLaunch) {
    Folder folder;
    const std::vector<std::string> files{folder.Write("one.txt", "1\n"), folder.Write("two.txt", "2\n"),
                                         folder.Write("three.txt", "3\n")};
    std::string before;
    {
        QuilletProgram program(files);
        ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
        ASSERT_EQ(program.Count("TxtD"), 3);
        before = WindowDocumentNames(program);
        EXPECT_EQ(program.Send('aevt', 'quit', "savo:enum('no  ')")->errorNumber, 0);
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    }
    ASSERT_EQ(StateFiles().size(), 1u);
    {
        QuilletProgram program;
        ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
        for (int i = 0; i < 50 && program.Count("TxtD") < 3; ++i)
            program.WaitForOutput("\x01", 100);
        EXPECT_EQ(program.Count("TxtD"), 3);
        EXPECT_EQ(WindowDocumentNames(program), before);
    }
}

TEST(QuilletProgram, ADamagedStateFileIsKeptAsideAndTheLaunchGoesOn) {
    std::filesystem::create_directories(StateFolder());
    {
        std::ofstream damaged(StateFolder() + "/Saved Application State.appstate");
        damaged << "not a property list";
    }
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("kept as")) << program.Output();
    EXPECT_EQ(program.Count("TxtD"), 1);  // the untitled document of a launch without files
    EXPECT_TRUE(std::filesystem::exists(StateFolder() + "/Saved Application State.appstate.damaged"));
}

TEST(QuilletProgram, LogLaunchTimeWithQuitImmediatelyAfterInitLogsTheTimeAndEnds) {
    setenv("LogLaunchTime", "1", 1);
    setenv("QuitImmediatelyAfterInit", "1", 1);
    QuilletProgram program;
    const int status = program.WaitForExit();
    unsetenv("LogLaunchTime");
    unsetenv("QuitImmediatelyAfterInit");
    EXPECT_EQ(status, 0) << program.Output();
    EXPECT_TRUE(std::regex_search(program.Output(), std::regex(R"(Quillet initialization took \d+\.\d\d seconds\.)")))
        << program.Output();
}

TEST(QuilletProgram, AStartThatFailsIsToldInWordsAndEndsWithAFailingStatus) {
    // Something that is not its socket holds the socket's name.
    const std::string socket = AEEventSocketPath(QuilletProgram::kIdentifier);
    ASSERT_FALSE(socket.empty());
    std::filesystem::create_directories(std::filesystem::path(socket).parent_path());
    std::ofstream(socket) << "in the way";
    QuilletProgram program;
    EXPECT_EQ(program.WaitForExit(), 1) << program.Output();
    EXPECT_NE(program.Output().find("Quillet could not start."), std::string::npos) << program.Output();
    EXPECT_NE(program.Output().find("no display to ask \"Quillet could not start.\""), std::string::npos)
        << program.Output();
    std::filesystem::remove(socket);  // the next start takes the name again
}

TEST(QuilletProgram, ASecondStartWithoutFilesBringsBackAnUntitledDocumentWhenNoneIsOpen) {
    QuilletProgram running;
    ASSERT_TRUE(running.WaitUntilServing()) << running.Output();
    ASSERT_EQ(running.Count("TxtD"), 1);
    EXPECT_EQ(running.Send('core', 'clos', "'----':" + WindowAt(1) + ", savo:enum('no  ')")->errorNumber, 0);
    ASSERT_EQ(running.Count("TxtD"), 0);

    QuilletProgram again;
    EXPECT_EQ(again.WaitForExit(), 0) << again.Output();
    EXPECT_EQ(running.Count("TxtD"), 1);
    // With a document window in front, a second start changes nothing.
    QuilletProgram third;
    EXPECT_EQ(third.WaitForExit(), 0) << third.Output();
    EXPECT_EQ(running.Count("TxtD"), 1);
}

namespace {

// A number among the program's preferences (0 removes it), as a person sets it.
void SetProgramPreference(CFStringRef key, SInt32 value) {
    auto number = Adopt(value ? CFNumberCreate(nullptr, kCFNumberSInt32Type, &value) : nullptr);
    CFPreferencesSetAppValue(key, number.Get(), CFSTR("com.orvane.Quillet"));
    CFPreferencesAppSynchronize(CFSTR("com.orvane.Quillet"));
}

// The texts after a walk of the window's documents a.c, b.c and c.c from c.c
// typing 1, 2 and 3: each document selected by name in turn.
void ExpectWalkedDocumentsTexts(QuilletProgram& program) {
    const std::pair<const char*, const char*> typed[] = {{"b.c", "13b\n"}, {"a.c", "2a\n"}, {"c.c", "c\n"}};
    for (const auto& [name, text] : typed) {
        const std::string document = apptest::Element("docu", "name", apptest::Quoted(name), WindowAt(1));
        ASSERT_EQ(program.Send('misc', 'slct', "'----':" + document)->errorNumber, 0) << name;
        EXPECT_EQ(program.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1))), text) << name;
    }
}

}  // namespace

// A changed state is saved every interval ("AutoSaveAppStateInterval", a
// minute unless set) while the program runs: a run killed without a word
// comes back at the next launch as the timer saved it.
TEST(QuilletProgram, TheStateIsSavedOnTheTimerWhileItRuns) {
    Folder folder;
    const std::vector<std::string> files{folder.Write("one.txt", "1\n"), folder.Write("two.txt", "2\n")};
    SetProgramPreference(CFSTR("AutoSaveAppStateInterval"), 1);
    {
        QuilletProgram program(files);
        ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
        ASSERT_EQ(program.Count("TxtD"), 2);
        for (int i = 0; i < 40 && StateFiles().empty(); ++i)
            program.WaitForOutput("\x01", 100);
        EXPECT_EQ(StateFiles().size(), 1u);
        program.Kill(SIGKILL);
    }
    SetProgramPreference(CFSTR("AutoSaveAppStateInterval"), 0);
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 50 && program.Count("TxtD") < 2; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(program.Count("TxtD"), 2);
    EXPECT_EQ(program.Get(Property("pnam", apptest::DocumentNamed("one.txt"))), "one.txt");
}

// Shift held while the program starts leaves the saved state alone: a real
// key held on a virtual display (skipped where there is none to start).
TEST(QuilletProgram, ShiftHeldAtLaunchBypassesTheRestoration) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::vector<std::string> files{folder.Write("one.txt", "1\n"), folder.Write("two.txt", "2\n")};
    {
        QuilletProgram program(files);
        ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
        ASSERT_EQ(program.Count("TxtD"), 2);
        EXPECT_EQ(program.Send('aevt', 'quit', "savo:enum('no  ')")->errorNumber, 0);
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    }
    ASSERT_EQ(StateFiles().size(), 1u);
    const std::string script = folder.Write("shift.sh", "xdotool keydown shift sleep 8 &\nsleep 0.5\nexec \"$@\"\n");
    QuilletProgram program({}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 20; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(program.Get(Property("pnam", apptest::DocumentNamed("one.txt"))).rfind("errn", 0), 0u);
    EXPECT_LE(program.Count("TxtD"), 1);  // at most the untitled document of a plain launch
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

// On a virtual display, as a person uses it: keys typed into the window edit
// the document, Command-S (Ctrl) saves it through the menu bar's Save,
// File > Save clicked on the window's menu bar saves the next change, and
// Command-O's Open panel opens the file whose path is typed into it.
TEST(QuilletProgram, KeysAndTheWindowsMenuBarSaveOnAVirtualDisplay) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("a.txt", "one\n");
    const std::string other = folder.Write("b.txt", "two\n");
    // The window's menu bar is its top 22 pixels: File at x 75; its Save item below.
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("a.txt") + R"(
xdotool windowfocus --sync "$window" type x
xdotool key ctrl+s
sleep 1
xdotool type y
xdotool mousemove --window "$window" 75 10 click 1
sleep 1
xdotool mousemove --window "$window" 100 183 click 1
sleep 1
xdotool key ctrl+o
sleep 2
xdotool type --delay 10 "$OTHER"
xdotool key Return
wait $program
)");
    setenv("OTHER", other.c_str(), 1);
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 100 && Folder::Read(file) == "one\n"; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(Folder::Read(file), "xone\n") << program.Output();
    for (int i = 0; i < 100 && Folder::Read(file) == "xone\n"; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(Folder::Read(file), "xyone\n") << program.Output();
    for (int i = 0; i < 100 && program.Count("TxtD") < 2; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(program.Get(Property("pnam", apptest::DocumentNamed("b.txt"))), "b.txt");
    unsetenv("OTHER");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

// Next and Previous Document from the keyboard walk the editing window's
// documents in the order they were last shown; what is typed goes into the
// document shown.
TEST(QuilletProgram, NextAndPreviousDocumentKeysSwitchTheEditingWindowsDocument) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::vector<std::string> files{folder.Write("a.c", "a\n"), folder.Write("b.c", "b\n"),
                                         folder.Write("c.c", "c\n")};
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("c.c") + R"(
xdotool windowfocus --sync "$window"
xdotool key ctrl+alt+bracketright
sleep 0.5
xdotool type 1
xdotool key ctrl+alt+bracketright
sleep 0.5
xdotool type 2
xdotool key ctrl+alt+bracketleft
sleep 0.5
xdotool type 3
echo driven
wait $program
)");
    QuilletProgram program(files, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("driven", 30000)) << program.Output();
    program.WaitForOutput("\x01", 500);
    EXPECT_EQ(program.Get(Property("pnam", apptest::Element("docu", "indx", "1", WindowAt(1)))), "b.c");
    ASSERT_NO_FATAL_FAILURE(ExpectWalkedDocumentsTexts(program));
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

// A pipe named on the command line is refused in words (reading it would
// never end), and the program goes on with the rest.
TEST(QuilletProgram, APipeOnTheCommandLineIsRefusedInWords) {
    Folder folder;
    const std::string text = folder.Write("notes.txt", "one\n");
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    QuilletProgram program({pipe, text});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("it is not a file whose contents can be read")) << program.Output();
    EXPECT_EQ(program.Count("TxtD"), 1);
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

namespace {

// With "RestoreUnsavedDocumentsAtStartup" on, a quit keeps everything: no
// question about the changed untitled document, which comes back at the next
// launch from its recovery copy and the sleep state; the shut-down items run
// once, by their paths.
TEST(QuilletProgram, AQuitThatKeepsEverythingSleepsAndRunsTheShutdownItemsOnce) {
    Folder folder;
    const std::string items = StateFolder() + "/Shutdown Items";
    std::filesystem::create_directories(items);
    const std::string marker = folder.Write("marker", "");
    {
        std::ofstream item(items + "/note.sh");
        item << "#!/bin/sh\necho \"$0\" >> '" << marker << "'\n";
    }
    chmod((items + "/note.sh").c_str(), 0755);
    SetProgramPreference(CFSTR("RestoreUnsavedDocumentsAtStartup"), 1);
    {
        QuilletProgram program;
        ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
        for (int i = 0; i < 50 && program.Count("TxtD") < 1; ++i)
            program.WaitForOutput("\x01", 100);
        const std::string text = apptest::Element("ctxt", "indx", "1", WindowAt(1));
        ASSERT_EQ(program.Send('core', 'setd', "'----':" + text + ", data:" + apptest::Quoted("kept"))->errorNumber, 0);
        EXPECT_EQ(program.Send('aevt', 'quit', "")->errorNumber, 0);
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
        EXPECT_EQ(program.Output().find("save the changes"), std::string::npos) << program.Output();
    }
    SetProgramPreference(CFSTR("RestoreUnsavedDocumentsAtStartup"), 0);
    std::error_code ignored;
    std::filesystem::remove_all(items, ignored);
    {
        std::ifstream in(marker);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all, items + "/note.sh\n");
    }
    QuilletProgram program;
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    std::string back;
    for (int i = 0; i < 50 && back != "kept"; ++i) {
        program.WaitForOutput("\x01", 100);
        back = program.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1)));
    }
    EXPECT_EQ(back, "kept");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    program.WaitForExit();
}

}  // namespace

namespace {

// Ctrl-N on a virtual display: the command goes out as the resources' Apple
// event to the program itself, and a new document opens beside the file's.
TEST(QuilletProgram, NewFromItsKeyOnAVirtualDisplayOpensADocument) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("n.txt", "text\n");
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("n.txt") + R"(
xdotool windowfocus --sync "$window" key ctrl+n
wait $program
)");
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    for (int i = 0; i < 100 && program.Count("TxtD") < 2; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(program.Count("TxtD"), 2) << program.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

}  // namespace

namespace {

// No saved state of an earlier test's run comes back at the next launch.
void ForgetSavedState() {
    std::error_code ignored;
    for (const std::string& name : StateFiles())
        std::filesystem::remove(StateFolder() + "/" + name, ignored);
}

// The PC keyboard on a virtual display, as a Linux user types: Home and End
// go to the line's ends, Ctrl-Home to the text's start, Ctrl-Right and
// Ctrl-Left by word, Ctrl-Backspace deletes the word before; Alt alone leaves
// the next key to the text; Alt-F opens the File menu (Return chooses its
// first item, New) and types nothing; Ctrl-Tab and Ctrl-Page Down with one
// document do nothing.
TEST(QuilletProgram, PCKeysEditByLineAndWordAndAltFOpensTheFileMenuOnAVirtualDisplay) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    ForgetSavedState();
    Folder folder;
    const std::string file = folder.Write("k.txt", "one two three\nfour five\n");
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("k.txt") + R"(
xdotool windowfocus --sync "$window"
xdotool key ctrl+Tab ctrl+Next End
xdotool type A
xdotool key Home
xdotool type B
xdotool key ctrl+Right ctrl+Right
xdotool type C
xdotool key ctrl+Left
xdotool type D
xdotool key ctrl+End
xdotool type E
xdotool key ctrl+Home Down ctrl+Right ctrl+BackSpace
xdotool type F
xdotool key shift+End Delete
xdotool key alt
xdotool type G
sleep 0.5
xdotool key alt+f
sleep 1
xdotool key Return
sleep 1
echo driven
wait $program
)");
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("driven", 30000)) << program.Output();
    for (int i = 0; i < 50 && program.Count("TxtD") < 2; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_EQ(program.Count("TxtD"), 2) << "File > New from Alt-F and Return";
    const std::string document = apptest::Element("docu", "name", apptest::Quoted("k.txt"), WindowAt(1));
    ASSERT_EQ(program.Send('misc', 'slct', "'----':" + document)->errorNumber, 0);
    EXPECT_EQ(program.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1))), "Bone DtwoC threeA\nFG\nE")
        << program.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// Ctrl-Tab and the Ctrl-Page keys walk the editing window's documents as Next
// and Previous Document do.
TEST(QuilletProgram, CtrlTabAndTheCtrlPageKeysSwitchTheEditingWindowsDocument) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    ForgetSavedState();
    Folder folder;
    const std::vector<std::string> files{folder.Write("a.c", "a\n"), folder.Write("b.c", "b\n"),
                                         folder.Write("c.c", "c\n")};
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("c.c") + R"(
xdotool windowfocus --sync "$window"
xdotool key ctrl+Tab
sleep 0.5
xdotool type 1
xdotool key ctrl+Next
sleep 0.5
xdotool type 2
xdotool key ctrl+Prior
sleep 0.5
xdotool type 3
echo driven
wait $program
)");
    QuilletProgram program(files, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("driven", 30000)) << program.Output();
    program.WaitForOutput("\x01", 500);
    ASSERT_NO_FATAL_FAILURE(ExpectWalkedDocumentsTexts(program));
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// A termination signal while an alert or a panel is up on a virtual display
// ends the program as it does without one: the changed document's recovery
// copy is written, the program ends with 128 + the signal's number, and the
// next launch brings the change back.
TEST(QuilletProgram, ATerminationSignalEndsTheProgramWhileAnAlertOrAPanelIsUp) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    const struct {
        const char* what;
        const char* key;         // brings the alert or the panel up
        const char* shownTitle;  // its window's name, which takes the focus
        int signalNumber;
    } cases[] = {
        {"the Save Changes alert", "ctrl+w", "quillet", SIGTERM},
        {"the Open panel", "ctrl+o", "Open", SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const std::string file = folder.Write("s.txt", "one\n");
        // The script ends with the program's status, within 60 seconds: a
        // program still running 20 seconds after the signal is killed (137).
        const std::string script = folder.Write("drive.sh", std::string(R"sh(
"$@" &
program=$!
window=$(timeout 20 xdotool search --sync --name '^s.txt')
sleep 1
xdotool windowfocus --sync "$window" type x
xdotool key )sh") + c.key + R"sh(
for i in $(seq 100); do [ "$(xdotool getwindowfocus getwindowname)" = ')sh" + c.shownTitle + R"sh(' ] && break; sleep 0.1; done
kill -)sh" + std::to_string(c.signalNumber) + R"sh( $program
for i in $(seq 200); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
kill -KILL $program 2>/dev/null
wait $program
)sh");
        {
            QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
            EXPECT_EQ(program.WaitForExit(60000), 128 + c.signalNumber) << program.Output();
        }
        EXPECT_EQ(Folder::Read(file), "one\n");

        QuilletProgram next;
        ASSERT_TRUE(next.WaitUntilServing()) << next.Output();
        for (int i = 0; i < 50 && next.Get(Property("imod", apptest::DocumentNamed("s.txt"))) != "true"; ++i)
            next.WaitForOutput("\x01", 100);
        EXPECT_EQ(next.Get(Property("imod", apptest::DocumentNamed("s.txt"))), "true") << next.Output();
        // The "x" typed, wherever the restored insertion point put it.
        std::string text = next.Get(Property("pcnt", apptest::DocumentNamed("s.txt")));
        EXPECT_EQ(text.size(), 5u) << text;
        EXPECT_EQ(text.erase(std::min(text.find('x'), text.size()), 1), "one\n");
        next.Send('core', 'clos', "'----':" + apptest::DocumentNamed("s.txt") + ", savo:enum('no  ')");
        next.Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(next.WaitForExit(), 0) << next.Output();
        // The launches after this one start afresh.
        for (const std::string& name : StateFiles())
            std::filesystem::remove(StateFolder() + "/" + name);
    }
}

}  // namespace

// File > Change Text Encoding… on a virtual display: the chooser is a sheet
// with the encodings in a pop-up and Cancel and OK; a choice made with the
// keys and OK clicked changes the document's encoding.
TEST(QuilletProgram, ChangeTextEncodingChoosesFromAPopupOnAVirtualDisplay) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("e.txt", "plain\n");
    // File at x 75 of the menu bar; Change Text Encoding… is its 18th item.
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("e.txt") + R"(
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 75 10 click 1
sleep 1
xdotool mousemove --window "$window" 100 387 click 1
sheet=$(xdotool search --sync --onlyvisible --name '^Change Text Encoding$' | head -1)
sleep 1
xdotool mousemove --window "$sheet" 210 57 click 1
sleep 1
xdotool key Down Down Down Return
sleep 1
xdotool mousemove --window "$sheet" 355 103 click 1
wait $program
)");
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    const std::string encoding = Property("ptxe", apptest::DocumentNamed("e.txt"));
    const std::string before = program.Get(encoding);
    for (int i = 0; i < 150 && program.Get(encoding) == before; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_NE(program.Get(encoding), before) << program.Output();
    EXPECT_EQ(program.Get(encoding), std::to_string(SInt32(kPseudoEncodingUTF16BOM))) << program.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
}

namespace {

// The names of the program's stored recent items of the kind.
std::vector<std::string> StoredRecentNames(CFStringRef kind) {
    CFPreferencesAppSynchronize(CFSTR("com.orvane.Quillet"));
    auto stored = Adopt(CFPreferencesCopyAppValue(CFSTR("RecentItems:ItemData"), CFSTR("com.orvane.Quillet")));
    std::vector<std::string> names;
    if (!stored || CFGetTypeID(stored.Get()) != CFDictionaryGetTypeID())
        return names;
    auto list = static_cast<CFArrayRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(stored.Get()), kind));
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); ++i) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
        auto name = entry ? static_cast<CFStringRef>(CFDictionaryGetValue(entry, CFSTR("Name"))) : nullptr;
        names.push_back(name ? CFStringGetUTF8(name) : "(none)");
    }
    return names;
}

}  // namespace

// What the program opens and saves is remembered among its preferences for
// Open Recent, once each, and kept for the next launch.
TEST(QuilletProgram, OpenedAndSavedFilesAreRememberedForOpenRecent) {
    Folder folder;
    const std::string opened = folder.Write("r.txt", "recent\n");
    CFPreferencesSetAppValue(CFSTR("RecentItems:ItemData"), nullptr, CFSTR("com.orvane.Quillet"));
    CFPreferencesSetAppValue(CFSTR("RecentItems_RememberTempFiles"), kCFBooleanTrue,  // the folder is in /tmp
                             CFSTR("com.orvane.Quillet"));
    CFPreferencesAppSynchronize(CFSTR("com.orvane.Quillet"));
    {
        QuilletProgram program({opened});
        ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
        for (int i = 0; i < 100 && program.Count("TxtD") < 1; ++i)
            program.WaitForOutput("\x01", 100);
        const std::string saved = folder.Path("saved.txt");
        const auto reply = program.Send('core', 'save', "'----':" + apptest::DocumentNamed("r.txt") + ", kfil:" +
                                                            apptest::FileURLText(saved));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->errorNumber, 0);
        EXPECT_EQ(Folder::Read(saved), "recent\n");
        EXPECT_EQ(program.Get(Property("pnam", apptest::DocumentAt(1))), "saved.txt");
        program.Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    }
    std::vector<std::string> names = StoredRecentNames(CFSTR("Text"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.txt", "saved.txt"}));
    {
        QuilletProgram again({opened});
        ASSERT_TRUE(again.WaitUntilServing()) << again.Output();
        for (int i = 0; i < 100 && again.Count("TxtD") < 1; ++i)
            again.WaitForOutput("\x01", 100);
        again.Send('aevt', 'quit', "savo:enum('no  ')");
        EXPECT_EQ(again.WaitForExit(), 0) << again.Output();
    }
    names = StoredRecentNames(CFSTR("Text"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.txt", "saved.txt"})) << "kept, and r.txt once";
    CFPreferencesSetAppValue(CFSTR("RecentItems_RememberTempFiles"), nullptr, CFSTR("com.orvane.Quillet"));
    CFPreferencesSetAppValue(CFSTR("RecentItems:ItemData"), nullptr, CFSTR("com.orvane.Quillet"));
    CFPreferencesAppSynchronize(CFSTR("com.orvane.Quillet"));
}
