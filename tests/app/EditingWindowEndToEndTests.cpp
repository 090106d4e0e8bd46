// The editing window from the outside: the application as a second process
// opens several files into one window; scripts find its documents by index,
// name and id, select among them, read and set the window's properties, and
// close documents and the window with the saving options, the questions
// answered by the buttons the test names and the files checked on disk.

#include "ApplicationTestServer.h"

#include "AppleEvents/AERegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using apptest::ApplicationServer;
using apptest::Element;
using apptest::Folder;
using apptest::Property;
using apptest::Quoted;
using apptest::WindowAt;

constexpr const char* kDontSave = "Don\u2019t Save";
const std::string kOriginal = "one\ntwo\n";
const std::string kWithCRLF = "one\r\ntwo\r\n";

std::string DocumentOfWindow(int index) { return Element("docu", "indx", std::to_string(index), WindowAt(1)); }
std::string DocumentOfWindowNamed(const std::string& name) { return Element("docu", "name", Quoted(name), WindowAt(1)); }

// The questions the server was asked from now until it is quiet for half a second.
std::vector<std::string> Questions(ApplicationServer& server) {
    std::vector<std::string> asked;
    for (std::string line = server.child().waitForLine(1500); !line.empty(); line = server.child().waitForLine(500))
        if (line.rfind("asked ", 0) == 0)
            asked.push_back(line.substr(6));
    return asked;
}

SInt32 CountDocumentsOfWindow(ApplicationServer& server) {
    auto reply = server.Send("core", "cnte", "'----':" + WindowAt(1) + ", kocl:type(docu)");
    return reply && reply->errorNumber == 0 ? SInt32(std::stol(ApplicationServer::Text(reply->result))) : -1;
}

// A boolean descriptor.
struct Boolean : aetest::Desc {
    explicit Boolean(bool value) {
        const ::Boolean byte = value;
        AECreateDesc(typeBoolean, &byte, sizeof byte, get());
    }
};

// Three files of one request, in one window.
struct ThreeFiles {
    Folder folder;
    std::vector<std::string> paths{folder.Write("a.c", kOriginal), folder.Write("b.c", kOriginal),
                                   folder.Write("c.c", kOriginal)};
};

TEST(EditingWindowEndToEnd, ThreeFilesOpenInOneWindowWhoseDocumentsScriptsFindAndSelect) {
    ThreeFiles files;
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Open(files.paths), 0);
    EXPECT_EQ(server.Count("cwin"), 1);
    EXPECT_EQ(server.Count("TxtD"), 3);
    EXPECT_EQ(CountDocumentsOfWindow(server), 3);
    EXPECT_EQ(server.Get(Property("pnam", DocumentOfWindow(1))), "c.c");  // the last opened is shown
    EXPECT_EQ(server.Get(Property("pnam", WindowAt(1))), "c.c");

    // By name without regard to case, and by id.
    EXPECT_EQ(server.Get(Property("pnam", DocumentOfWindowNamed("A.C"))), "a.c");
    const std::string id = server.Get(Property("ID  ", DocumentOfWindowNamed("b.c")));
    EXPECT_EQ(server.Get(Property("pnam", Element("docu", "ID  ", id, WindowAt(1)))), "b.c");
    EXPECT_EQ(server.Get(Property("pnam", DocumentOfWindowNamed("nothing.c"))).rfind("errn", 0), 0u);

    // Selecting one shows it; the order is the order last shown.
    auto selected = server.Send("misc", "slct", "'----':" + DocumentOfWindowNamed("a.c"));
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->errorNumber, 0) << selected->errorString;
    EXPECT_EQ(server.Get(Property("pnam", DocumentOfWindow(1))), "a.c");
    EXPECT_EQ(server.Get(Property("pnam", DocumentOfWindow(2))), "c.c");
    EXPECT_EQ(server.Get(Property("pnam", DocumentOfWindow(3))), "b.c");
    EXPECT_EQ(server.Get(Property("pnam", DocumentOfWindow(4))).rfind("errn", 0), 0u);

    // Documents leave a window by closing, never by deletion.
    auto deleted = server.Send("core", "delo", "'----':" + DocumentOfWindow(1));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->errorNumber, errAEEventFailed);
    EXPECT_EQ(CountDocumentsOfWindow(server), 3);
}

TEST(EditingWindowEndToEnd, ADocumentMadeAtTheWindowJoinsItAndIsShown) {
    ThreeFiles files;
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Open(files.paths), 0);
    auto made = server.Send("core", "crel", "kocl:type(docu), insh:" + WindowAt(1));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->errorNumber, 0) << made->errorString;
    EXPECT_EQ(server.Count("cwin"), 1);
    EXPECT_EQ(CountDocumentsOfWindow(server), 4);
    EXPECT_EQ(server.Get(Property("pnam", DocumentOfWindow(1))).rfind("untitled", 0), 0u)
        << server.Get(Property("pnam", DocumentOfWindow(1)));
}

TEST(EditingWindowEndToEnd, TheWindowsPropertiesReachAllItsDocuments) {
    ThreeFiles files;
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Open(files.paths), 0);
    EXPECT_EQ(server.Get(Property("NavB", WindowAt(1))), "true");
    EXPECT_EQ(server.Set(Property("NavB", WindowAt(1)), Boolean(false).d), 0);
    EXPECT_EQ(server.Get(Property("NavB", WindowAt(1))), "false");
    for (bool on : {false, true}) {
        EXPECT_EQ(server.Set(Property("'Lin#'", WindowAt(1)), Boolean(on).d), 0);
        for (const char* name : {"a.c", "b.c"}) {
            ASSERT_EQ(server.Send("misc", "slct", "'----':" + DocumentOfWindowNamed(name))->errorNumber, 0);
            EXPECT_EQ(server.Get(Property("'Lin#'", WindowAt(1))), on ? "true" : "false") << name;
        }
    }
}

// One close with saving "ask" and one answer: the documents changed, what
// is closed, and what the one question and the files on disk show after it.
struct CloseCase {
    std::string answer;
    SInt32 errn;
    std::string onDisk;  // of the changed files afterwards
    SInt32 documentsLeft;
};

void RunCloseCase(const CloseCase& c, const std::vector<std::string>& changed, const std::string& closed,
                  const std::string& question) {
    SCOPED_TRACE(c.answer);
    ThreeFiles files;
    ApplicationServer server({c.answer});
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Open(files.paths), 0);
    for (const std::string& name : changed)
        ASSERT_EQ(server.Set(Property("LinB", DocumentOfWindowNamed(name)), "enum('CRLF')"), 0);
    EXPECT_EQ(server.Close(closed == "window" ? WindowAt(1) : DocumentOfWindowNamed(closed), "ask "), c.errn);
    const std::vector<std::string> asked = Questions(server);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(question), std::string::npos) << asked[0];
    for (size_t i = 0; i < files.paths.size(); ++i) {
        const std::string name = std::string(1, char('a' + i)) + ".c";
        const bool wasChanged = std::find(changed.begin(), changed.end(), name) != changed.end();
        EXPECT_EQ(Folder::Read(files.paths[i]), wasChanged ? c.onDisk : kOriginal) << name;
    }
    EXPECT_EQ(server.Count("TxtD"), c.documentsLeft);
}

TEST(EditingWindowEndToEnd, ClosingOneChangedDocumentDoesWhatTheAnswerSays) {
    for (const CloseCase& c : {CloseCase{"Save", 0, kWithCRLF, 2}, CloseCase{kDontSave, 0, kOriginal, 2},
                               CloseCase{"Cancel", userCanceledErr, kOriginal, 3}})
        RunCloseCase(c, {"b.c"}, "b.c", "b.c");
}

TEST(EditingWindowEndToEnd, ClosingTheWindowWithTwoChangedDocumentsAsksOnce) {
    for (const CloseCase& c : {CloseCase{"Save All", 0, kWithCRLF, 0}, CloseCase{kDontSave, 0, kOriginal, 0},
                               CloseCase{"Cancel", userCanceledErr, kOriginal, 3}})
        RunCloseCase(c, {"a.c", "c.c"}, "window", "2 documents");
}

TEST(EditingWindowEndToEnd, AWindowOfCleanDocumentsAsksBeforeClosingButNotWithSavingNo) {
    ThreeFiles files;
    ApplicationServer server({"Cancel"});
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Open(files.paths), 0);
    EXPECT_EQ(server.Close(WindowAt(1), "ask "), userCanceledErr);
    const std::vector<std::string> asked = Questions(server);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("3 documents"), std::string::npos) << asked[0];
    EXPECT_EQ(server.Count("cwin"), 1);
    EXPECT_EQ(server.Close(WindowAt(1), "no  "), 0);
    EXPECT_EQ(server.Count("cwin"), 0);
    EXPECT_EQ(server.Count("TxtD"), 0);
}

}  // namespace
