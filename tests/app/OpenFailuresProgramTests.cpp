// Files the real `quillet` cannot open: at launch, handed over by a second
// start, or unreadable, each failure names the file and the reason in an
// alert (written on standard error where nobody can answer), and the other
// files open.

#include "../remote/FTPServer.h"
#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using apptest::Folder;
using apptest::QuilletProgram;

// A gzip header followed by bytes that inflate to nothing.
const std::string kDamagedGzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage, not deflated data", 35);

// What the program writes when it shows the alert with nobody to answer it.
std::string AlertSaying(const std::string& words) { return "(" + words; }

std::string CouldNotOpen(const std::string& path) {
    return "The document \u201C" + path + "\u201D could not be opened.";
}

TEST(OpenFailuresProgram, ADamagedCompressedFileAtLaunchIsToldInAnAlertAndTheOthersOpen) {
    Folder folder;
    const std::string damaged = folder.Write("notes.txt.gz", kDamagedGzip);
    const std::string fine = folder.Write("fine.txt", "fine\n");
    QuilletProgram program({damaged, fine});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput(AlertSaying(CouldNotOpen(damaged)))) << program.Output();
    EXPECT_NE(program.Output().find("Its compressed data is damaged or cut short."), std::string::npos)
        << program.Output();
    EXPECT_EQ(program.Get(apptest::Property("pcnt", apptest::DocumentNamed("fine.txt"))), "fine\n");
    EXPECT_EQ(program.Get(apptest::Property("pnam", apptest::DocumentNamed("notes.txt.gz"))).rfind("errn", 0), 0u);
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// A second start hands the file over: it writes the failure in words and
// ends with status 1; the running program shows it in an alert.
TEST(OpenFailuresProgram, AFileHandedOverThatCannotBeOpenedIsToldOnTheTerminalAndInAnAlert) {
    Folder folder;
    const std::string damaged = folder.Write("handed.txt.gz", kDamagedGzip);
    QuilletProgram running;
    ASSERT_TRUE(running.WaitUntilServing()) << running.Output();
    {
        QuilletProgram second({damaged});
        EXPECT_EQ(second.WaitForExit(), 1) << second.Output() << running.Output();
        EXPECT_NE(second.Output().find(CouldNotOpen(damaged)), std::string::npos) << second.Output();
    }
    EXPECT_TRUE(running.WaitForOutput(AlertSaying(CouldNotOpen(damaged)))) << running.Output();
    running.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(running.WaitForExit(), 0) << running.Output();
}

// The server refuses the login: at launch and handed over, the alert gives
// the server's words.
TEST(OpenFailuresProgram, AnFtpURLWhoseServerRefusesTheLoginIsToldInAnAlert) {
    if (!FTPServer::IsAvailable())
        GTEST_SKIP() << "vsftpd is not installed (scripts/bootstrap installs it)";
    FTPServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    const std::string url = "ftp://someone@127.0.0.1:" + std::to_string(server.Port()) + "/readme.txt";
    const std::string alert = AlertSaying("\u201C");
    const std::string told = "/readme.txt\u201D could not be opened. The FTP server 127.0.0.1 refused: 530 This FTP "
                             "server is anonymous only.";
    QuilletProgram program({url});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput(told + ")")) << program.Output();
    EXPECT_NE(program.Output().find(alert), std::string::npos) << program.Output();
    EXPECT_EQ(program.Count("docu"), 0);
    const size_t atLaunch = program.Output().find(told);
    {
        QuilletProgram second({url});
        EXPECT_EQ(second.WaitForExit(), 1) << second.Output();
        EXPECT_NE(second.Output().find(told), std::string::npos) << second.Output();
    }
    for (int i = 0; i < 50 && program.Output().find(told + ")", atLaunch + told.size()) == std::string::npos; ++i)
        program.WaitForOutput("\x01", 100);
    EXPECT_NE(program.Output().find(told + ")", atLaunch + told.size()), std::string::npos)
        << "the handed-over URL's alert: " << program.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

TEST(OpenFailuresProgram, AnUnreadableFileAtLaunchIsToldInAnAlert) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Folder folder;
    const std::string unreadable = folder.Write("secret.txt", "secret\n");
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
    QuilletProgram program({unreadable});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput(AlertSaying(CouldNotOpen(unreadable)))) << program.Output();
    EXPECT_NE(program.Output().find("You may not read this file."), std::string::npos) << program.Output();
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
    chmod(unreadable.c_str(), 0644);
}

// On a virtual display: File > Open (Command-O) of a damaged file shows an
// alert, a window of its own beside the document's.
TEST(OpenFailuresProgram, OpeningADamagedFileFromTheOpenPanelShowsAnAlertOnAVirtualDisplay) {
    if (!apptest::HaveVirtualDisplayTools())
        GTEST_SKIP() << "no virtual display or key tool";
    Folder folder;
    const std::string file = folder.Write("a.txt", "one\n");
    const std::string damaged = folder.Write("b.txt.gz", kDamagedGzip);
    const std::string script = folder.Write("drive.sh", apptest::VirtualDisplayScriptOpening("a.txt") + R"(
xdotool windowfocus --sync "$window" key ctrl+o
sleep 2
xdotool type --delay 10 "$DAMAGED"
xdotool key Return
sleep 2
for w in $(xdotool search --onlyvisible --name ''); do echo "visible: [$(xdotool getwindowname $w)]"; done
xdotool key Escape
echo driven
wait $program
)");
    setenv("DAMAGED", damaged.c_str(), 1);
    QuilletProgram program({file}, apptest::VirtualDisplayLauncher(script), "xcb");
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_TRUE(program.WaitForOutput("driven", 30000)) << program.Output();
    // The alert is a window of its own, titled with the program's name.
    EXPECT_NE(program.Output().find("visible: [quillet]"), std::string::npos) << program.Output();
    EXPECT_EQ(program.Count("TxtD"), 1);
    unsetenv("DAMAGED");
    program.Send('aevt', 'quit', "savo:enum('no  ')");
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();  // the virtual display ends with it
}

}  // namespace
