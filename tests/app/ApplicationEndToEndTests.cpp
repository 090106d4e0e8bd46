// The application from the outside: the real program runs as a second process
// on the offscreen platform, served under a bundle identifier of this test;
// the test opens files in it, reads and sets properties, saves and closes
// documents, answers its questions by the buttons it names, and checks the
// files on disk byte for byte.

#include "ApplicationTestServer.h"

#include "AppleEvents/AERegistry.h"
#include "CoreServices/FileErrors.h"

#include "PdfPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <algorithm>
#include <sys/stat.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <sstream>

namespace {

using apptest::ApplicationServer;
using apptest::DocumentAt;
using apptest::DocumentNamed;
using apptest::Every;
using apptest::Folder;
using apptest::Property;
using apptest::Quoted;
using apptest::WindowAt;

// The "|"-joined names sorted, so that window order does not matter.
std::string Sorted(const std::string& joined) {
    std::vector<std::string> names;
    std::istringstream in(joined);
    for (std::string name; std::getline(in, name, '|');)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : "|") + name;
    return out;
}

// Reads the server's output up to the line starting with the prefix; "" when it never came.
std::string WaitForLineStarting(ApplicationServer& server, const std::string& prefix) {
    for (int i = 0; i < 20; ++i) {
        std::string line = server.child().waitForLine(5000);
        if (line.empty())
            return {};
        if (line.rfind(prefix, 0) == 0)
            return line;
    }
    return {};
}

TEST(ApplicationEndToEnd, StartsServesTheApplicationAndQuits) {
    ApplicationServer server;
    ASSERT_TRUE(server.ready()) << "the application did not start";
    ASSERT_TRUE(server.connected());
    EXPECT_EQ(server.Get(Property("pnam", "null()")), "Quillet");
    EXPECT_EQ(server.Count("docu"), 0);
    EXPECT_EQ(server.Quit("no  "), 0);
    EXPECT_EQ(server.child().waitForExit(), 0);
}

TEST(ApplicationEndToEnd, MissingFilesAndDocumentsAreErrors) {
    Folder folder;
    const std::string text = folder.Write("notes.txt", "one\n");
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    EXPECT_EQ(server.Open({folder.Path("nowhere.txt")}), fnfErr);
    // A folder opens in a disk browser; printing (no printer) is a request that fails.
    EXPECT_EQ(server.Open({folder.Path("")}), noErr);
    aetest::Desc print, list, file;
    ASSERT_EQ(server.Build(kCoreEventClass, kAEPrintDocuments, "", print.get()), noErr);
    ASSERT_EQ(AECreateList(nullptr, 0, false, list.get()), noErr);
    apptest::MakeFileURL(text, file.get());
    ASSERT_EQ(AEPutDesc(list.get(), 0, file.get()), noErr);
    ASSERT_EQ(AEPutParamDesc(print.get(), keyDirectObject, list.get()), noErr);
    EXPECT_EQ(server.Send(print.d)->errorNumber, errAEEventFailed);
    EXPECT_EQ(server.Get(Property("pnam", DocumentNamed("nowhere.txt"))), "errn " + std::to_string(errAENoSuchObject));
    EXPECT_EQ(server.Close(DocumentNamed("nowhere.txt"), "no  "), errAENoSuchObject);
    // Saving the application itself is no such object either; it serves on.
    EXPECT_EQ(server.Send("core", "save", "")->errorNumber, errAENoSuchObject);
    EXPECT_EQ(server.Count("docu"), 0);
}

// --- Documents ---------------------------------------------------------------------------

constexpr const char* kDontSave = "Don\u2019t Save";
const std::string kOriginal = "one\ntwo\n";
const std::string kWithCRLF = "one\r\ntwo\r\n";

std::string ByID(const char* cls, const std::string& id) { return apptest::Element(cls, "ID  ", id); }

TEST(ApplicationEndToEnd, DocumentsOpenedByAScriptAreNamedChangedAndSavedUnderANewName) {
    Folder folder;
    const std::string alpha = folder.Write("alpha.txt", kOriginal);
    const std::string beta = folder.Write("beta.txt", "three\n");
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Open({alpha, beta}), 0);
    // Each text document opens in a new project window, whose project is a document as well.
    EXPECT_EQ(server.Count("TxtD"), 2);
    EXPECT_EQ(Sorted(server.Get(Property("pnam", Every("TxtD")))), "alpha.txt|beta.txt");

    // Ids name documents whatever they are called.
    const std::string alphaID = server.Get(Property("ID  ", DocumentNamed("alpha.txt")));
    const std::string betaID = server.Get(Property("ID  ", DocumentNamed("beta.txt")));
    ASSERT_EQ(alphaID.find("errn"), std::string::npos) << alphaID;
    EXPECT_NE(alphaID, betaID);
    EXPECT_EQ(server.Get(Property("pnam", ByID("docu", alphaID))), "alpha.txt");

    // A property set changes the document, not the file.
    EXPECT_EQ(server.Set(Property("LinB", DocumentNamed("alpha.txt")), "enum('CRLF')"), 0);
    EXPECT_EQ(server.Get(Property("imod", DocumentNamed("alpha.txt"))), "true");
    EXPECT_EQ(server.Get(Property("imod", DocumentNamed("beta.txt"))), "false");
    EXPECT_EQ(Folder::Read(alpha), kOriginal);

    // save document "alpha.txt" in file ".../gamma.txt"
    const std::string gamma = folder.Path("gamma.txt");
    EXPECT_EQ(server.SaveAs(DocumentNamed("alpha.txt"), gamma), 0);
    EXPECT_EQ(Folder::Read(gamma), kWithCRLF);
    EXPECT_EQ(Folder::Read(alpha), kOriginal);
    EXPECT_EQ(server.Get(Property("pnam", ByID("docu", alphaID))), "gamma.txt");
    EXPECT_EQ(server.Get(Property("imod", ByID("docu", alphaID))), "false");

    // Opening the file again finds the open document.
    EXPECT_EQ(server.Open({beta}), 0);
    EXPECT_EQ(server.Count("TxtD"), 2);
    EXPECT_EQ(server.Close(ByID("docu", betaID), "no  "), 0);
    EXPECT_EQ(server.Get(Property("pnam", ByID("docu", betaID))), "errn " + std::to_string(errAENoSuchObject));
    EXPECT_EQ(server.Count("TxtD"), 1);
    // The closed document is gone for good: opening its file makes a new one.
    EXPECT_EQ(server.Open({beta}), 0);
    EXPECT_EQ(server.Count("TxtD"), 2);
    EXPECT_NE(server.Get(Property("ID  ", DocumentNamed("beta.txt"))), betaID);
}

TEST(ApplicationEndToEnd, ClosingAChangedDocumentAsksAndDoesWhatTheAnswerSays) {
    struct Case {
        std::string answer;
        SInt32 errn;
        std::string onDisk;
        SInt32 documentsLeft;
    };
    const Case cases[] = {
        {"Save", 0, kWithCRLF, 0},
        {kDontSave, 0, kOriginal, 0},
        {"Cancel", userCanceledErr, kOriginal, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Folder folder;
        const std::string path = folder.Write("notes.txt", kOriginal);
        ApplicationServer server({c.answer});
        ASSERT_TRUE(server.connected());
        ASSERT_EQ(server.Open({path}), 0);
        ASSERT_EQ(server.Set(Property("LinB", DocumentAt(1)), "enum('CRLF')"), 0);
        EXPECT_EQ(server.Close(DocumentAt(1), "ask "), c.errn);
        EXPECT_EQ(WaitForLineStarting(server, "answered "), "answered " + c.answer);
        EXPECT_EQ(Folder::Read(path), c.onDisk);
        EXPECT_EQ(server.Count("TxtD"), c.documentsLeft);
        EXPECT_EQ(server.Count("cwin"), c.documentsLeft);
    }
}

TEST(ApplicationEndToEnd, QuitAsksAboutChangedDocumentsAndEndsTheProcess) {
    Folder folder;
    const std::string path = folder.Write("notes.txt", kOriginal);
    ApplicationServer server({"Save"}, {path});
    ASSERT_TRUE(server.connected());
    // The file named on the command line was opened by the launch event.
    ASSERT_EQ(server.Get(Property("pnam", DocumentAt(1))), "notes.txt");
    ASSERT_EQ(server.Set(Property("LinB", DocumentAt(1)), "enum('CRLF')"), 0);
    EXPECT_EQ(server.Quit("ask "), 0);
    EXPECT_EQ(WaitForLineStarting(server, "answered "), "answered Save");
    EXPECT_EQ(server.child().waitForExit(), 0);
    EXPECT_EQ(Folder::Read(path), kWithCRLF);
}

// --- Launching, URLs ---------------------------------------------------------------------

TEST(ApplicationEndToEnd, ALaunchReopensWhatAKilledRunLeftUnsaved) {
    Folder folder;
    const std::string path = folder.Write("notes.txt", kOriginal);
    std::string copy;
    {
        aetest::ChildProcess killed({QL_AUTOSAVE_CRASH_HELPER, path, "three\n"});
        const std::string line = killed.waitForLine(20000);
        ASSERT_EQ(line.rfind("autosaved ", 0), 0u) << line;
        copy = line.substr(std::string("autosaved ").size());
    }  // killed here, its copy left behind
    ASSERT_NE(Folder::Read(copy), "(missing)");

    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    // The copy is reopened once launching has finished, bound to its file and changed.
    SInt32 reopened = 0;
    for (int i = 0; i < 50 && reopened == 0; ++i)
        reopened = server.Count("TxtD");
    ASSERT_EQ(reopened, 1);
    EXPECT_EQ(server.Get(Property("pnam", DocumentAt(1))), "notes.txt");
    EXPECT_EQ(server.Get(Property("imod", DocumentAt(1))), "true");
    EXPECT_EQ(Folder::Read(path), kOriginal);
    // Closed without saving, the copy goes and the file stays as it was.
    EXPECT_EQ(server.Close(DocumentNamed("notes.txt"), "no  "), 0);
    EXPECT_EQ(Folder::Read(copy), "(missing)");
    EXPECT_EQ(Folder::Read(path), kOriginal);
}

// The count of text documents once the launch has reopened what it found (0 when nothing came).
SInt32 WaitForReopenedDocuments(ApplicationServer& server) {
    SInt32 reopened = 0;
    for (int i = 0; i < 50 && reopened == 0; ++i)
        reopened = server.Count("TxtD");
    return reopened;
}

// Ctrl+C, a kill and a closed terminal each leave the changes where the next launch finds them.
TEST(ApplicationEndToEnd, ATerminationSignalKeepsTheChangesForTheNextLaunch) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        Folder folder;
        const std::string path = folder.Write("notes.txt", kOriginal);
        {
            ApplicationServer server({}, {path});
            ASSERT_TRUE(server.connected());
            ASSERT_EQ(server.Set(apptest::Element("cha ", "indx", "1", WindowAt(1)), Quoted("X")), 0);
            ASSERT_EQ(kill(server.child().pid(), signalNumber), 0);
            EXPECT_EQ(server.child().waitForExit(20000), 128 + signalNumber);
        }
        EXPECT_EQ(Folder::Read(path), kOriginal);

        ApplicationServer next;
        ASSERT_TRUE(next.connected());
        ASSERT_EQ(WaitForReopenedDocuments(next), 1);
        EXPECT_EQ(next.Get(Property("pnam", DocumentAt(1))), "notes.txt");
        EXPECT_EQ(next.Get(Property("imod", DocumentAt(1))), "true");
        EXPECT_EQ(next.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1))), "Xne\ntwo\n");
        EXPECT_EQ(next.Close(DocumentNamed("notes.txt"), "no  "), 0);
    }
}

// A document reopened from its recovery copy is the file's open document: opening the file again brings it
// forward, and no second document for the same file is made.
TEST(ApplicationEndToEnd, OpeningTheFileOfAReopenedDocumentBringsThatDocumentForward) {
    Folder folder;
    const std::string path = folder.Write("notes.txt", kOriginal);
    const std::string other = folder.Write("other.txt", "other\n");
    {
        aetest::ChildProcess killed({QL_AUTOSAVE_CRASH_HELPER, path, "three\n"});
        ASSERT_EQ(killed.waitForLine(20000).rfind("autosaved ", 0), 0u);
    }
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(WaitForReopenedDocuments(server), 1);
    const std::string reopenedID = server.Get(Property("ID  ", DocumentAt(1)));
    ASSERT_EQ(server.Open({other}), 0);
    EXPECT_EQ(server.Get(Property("pnam", WindowAt(1))), "other.txt");

    ASSERT_EQ(server.Open({path}), 0);
    EXPECT_EQ(server.Count("TxtD"), 2);
    EXPECT_EQ(server.Get(Property("pnam", WindowAt(1))), "notes.txt");
    EXPECT_EQ(server.Get(Property("ID  ", DocumentNamed("notes.txt"))), reopenedID);
    EXPECT_EQ(server.Get(Property("imod", DocumentNamed("notes.txt"))), "true");
    EXPECT_EQ(server.Close(DocumentNamed("notes.txt"), "no  "), 0);
}

TEST(ApplicationEndToEnd, ReopeningACopyOfAFileOpenedAtLaunchShowsOneDocument) {
    Folder folder;
    const std::string path = folder.Write("notes.txt", kOriginal);
    {
        aetest::ChildProcess killed({QL_AUTOSAVE_CRASH_HELPER, path, "three\n"});
        ASSERT_EQ(killed.waitForLine(20000).rfind("autosaved ", 0), 0u);
    }
    // The launch opens the file before it reopens the copy: the open document takes the copy over.
    ApplicationServer server({}, {path});
    ASSERT_TRUE(server.connected());
    std::string changed;
    for (int i = 0; i < 50 && changed != "true"; ++i)
        changed = server.Get(Property("imod", DocumentNamed("notes.txt")));
    ASSERT_EQ(changed, "true");
    EXPECT_EQ(server.Count("TxtD"), 1);
    EXPECT_EQ(server.Get(apptest::Element("ctxt", "indx", "1", WindowAt(1))), kOriginal + "three\n");
    ASSERT_EQ(server.Open({path}), 0);
    EXPECT_EQ(server.Count("TxtD"), 1);
    EXPECT_EQ(server.Close(DocumentNamed("notes.txt"), "no  "), 0);
}

// A save over a file another program changed since the document read it asks first.
TEST(ApplicationEndToEnd, SavingOverAFileChangedOnDiskAsksFirst) {
    struct Case {
        const char* answer;
        SInt32 errn;
        bool replaced;
    };
    const Case cases[] = {{"Cancel", userCanceledErr, false}, {"Save Anyway", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Folder folder;
        const std::string path = folder.Write("notes.txt", kOriginal);
        ApplicationServer server({c.answer}, {path});
        ASSERT_TRUE(server.connected());
        ASSERT_EQ(server.Set(apptest::Element("cha ", "indx", "1", WindowAt(1)), Quoted("X")), 0);
        folder.Write("notes.txt", "written by another program\n");
        EXPECT_EQ(server.Send("core", "save", "'----':" + DocumentNamed("notes.txt"))->errorNumber, c.errn);
        EXPECT_EQ(WaitForLineStarting(server, "asked "),
                  "asked The file of the document \u201Cnotes.txt\u201D has been changed by another application "
                  "since it was opened or saved.");
        EXPECT_EQ(Folder::Read(path), c.replaced ? "Xne\ntwo\n" : "written by another program\n");
        EXPECT_EQ(server.Get(Property("imod", DocumentAt(1))), c.replaced ? "false" : "true");
        // Saved once, the document knows the file again: the next save asks nothing.
        if (c.replaced) {
            ASSERT_EQ(server.Set(apptest::Element("cha ", "indx", "1", WindowAt(1)), Quoted("Y")), 0);
            EXPECT_EQ(server.Send("core", "save", "'----':" + DocumentNamed("notes.txt"))->errorNumber, 0);
            EXPECT_EQ(Folder::Read(path), "Yne\ntwo\n");
            EXPECT_EQ(server.child().output().find("asked", server.child().output().find("answered") + 1),
                      std::string::npos);
        }
        EXPECT_EQ(server.Quit("no  "), 0);
    }
}

TEST(ApplicationEndToEnd, URLsOpenFilesAndNameOpenWindows) {
    Folder folder;
    const std::string path = folder.Write("notes.txt", kOriginal);
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    auto openURL = [&](const std::string& url) {
        aetest::Desc event, item, list;
        if (server.Build(kCoreEventClass, kAEOpenDocuments, "", event.get()) != noErr)
            return SInt32(paramErr);
        EXPECT_EQ(AECreateDesc('url ', url.data(), Size(url.size()), item.get()), noErr);
        EXPECT_EQ(AECreateList(nullptr, 0, false, list.get()), noErr);
        EXPECT_EQ(AEPutDesc(list.get(), 0, item.get()), noErr);
        EXPECT_EQ(AEPutParamDesc(event.get(), keyDirectObject, list.get()), noErr);
        return server.Send(event.d)->errorNumber;
    };
    EXPECT_EQ(openURL("editor://" + folder.Path("missing.txt")), fnfErr);
    EXPECT_EQ(openURL("editor://" + path), 0);
    SInt32 opened = 0;
    for (int i = 0; i < 50 && opened == 0; ++i)
        opened = server.Count("TxtD");
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(server.Get(Property("pnam", DocumentAt(1))), "notes.txt");

    // A window's own URL names it while it is open; afterwards it names nothing.
    const std::string id = server.Get(Property("ID  ", WindowAt(1)));
    const std::string windowURL = "x-zendrel-window:///notes.txt?" + id;
    EXPECT_EQ(openURL(windowURL), 0);
    EXPECT_EQ(openURL("x-zendrel-window:///notes.txt?0"), paramErr);
    ASSERT_EQ(server.Close(WindowAt(1), "no  "), 0);
    EXPECT_EQ(openURL(windowURL), errAENoSuchObject);
    // Schemes the application does not take are refused.
    EXPECT_EQ(openURL("gopher://example.invalid/"), errAEEventNotHandled);
}

TEST(ApplicationEndToEnd, QuittingAsksNothingWhenNothingChanged) {
    Folder folder;
    const std::string path = folder.Write("notes.txt", kOriginal);
    ApplicationServer server({}, {path});
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Get(Property("pnam", DocumentAt(1))), "notes.txt");
    // The window holds the project and the text: two documents, neither changed.
    EXPECT_EQ(server.Quit("ask "), 0);
    EXPECT_EQ(server.child().waitForExit(), 0);
    EXPECT_EQ(server.child().output().find("asked "), std::string::npos) << server.child().output();
    EXPECT_EQ(Folder::Read(path), kOriginal);
}

// A file with mixed line breaks, changed by one character, saved by a script: its saving option answers
// whether to make the breaks uniform ('yes ') or keep them ('no  '); with 'ask ' the user is asked.
TEST(ApplicationEndToEnd, AScriptsSaveOfAFileWithMixedLineBreaksFollowsItsSavingOption) {
    const std::string mixed = "one\r\ntwo\nthree\r";
    struct Case {
        const char* option;
        std::vector<std::string> answers;
        SInt32 errn;
        std::string onDisk;
    };
    const Case cases[] = {
        {"yes ", {}, 0, "Xne\r\ntwo\r\nthree\r\n"},
        {"no  ", {}, 0, "X" + mixed.substr(1)},
        {"ask ", {"Keep Line Breaks"}, 0, "X" + mixed.substr(1)},
        {"ask ", {"Cancel"}, userCanceledErr, mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + (c.answers.empty() ? "" : " " + c.answers[0]));
        Folder folder;
        const std::string path = folder.Write("mixed.txt", mixed);
        ApplicationServer server(c.answers, {path});
        ASSERT_TRUE(server.connected());
        ASSERT_EQ(server.Set(apptest::Element("cha ", "indx", "1", WindowAt(1)), Quoted("X")), 0);
        const std::string save = "'----':" + DocumentNamed("mixed.txt") + ", savo:enum('" + c.option + "')";
        EXPECT_EQ(server.Send("core", "save", save)->errorNumber, c.errn);
        EXPECT_EQ(Folder::Read(path), c.onDisk);
        const std::string output = server.child().output();
        EXPECT_EQ(output.find("asked ") != std::string::npos, !c.answers.empty()) << output;
        EXPECT_EQ(server.Quit("no  "), 0);
    }
}

// --- Windows -----------------------------------------------------------------------------

TEST(ApplicationEndToEnd, WindowsAnswerTheirPropertiesAndRefuseWhatTheyCannotDo) {
    Folder folder;
    const std::string path = folder.Write("notes.txt", kOriginal);
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Open({path}), 0);
    ASSERT_GE(server.Count("cwin"), 1);
    const std::string window = WindowAt(1);
    struct Case {
        const char* property;
        std::string answer;
    };
    const Case cases[] = {
        {"pidx", "1"}, {"pvis", "true"}, {"pzum", "false"}, {"isfl", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server.Get(Property(c.property, window)), c.answer) << c.property;
    EXPECT_NE(server.Get(Property("pnam", window)).find("notes.txt"), std::string::npos);

    // Bounds go and come back as a rectangle.
    aetest::Desc moved, flat;
    apptest::MakeQDRect(80, 60, 380, 460, moved.get());
    EXPECT_EQ(server.Set(Property("pbnd", window), moved.d), 0);
    EXPECT_EQ(server.Get(Property("pbnd", window)), "80|60|380|460");

    // What a window cannot change, and bounds without area, are refused; nothing moves.
    aetest::Desc yes;
    const Boolean on = true;
    ASSERT_EQ(AECreateDesc(typeBoolean, &on, sizeof on, yes.get()), noErr);
    for (const char* fixed : {"isfl", "hclb", "iszm", "prsz", "ptit"})
        EXPECT_EQ(server.Set(Property(fixed, window), yes.d), errAENotModifiable) << fixed;
    apptest::MakeQDRect(100, 100, 300, 100, flat.get());
    EXPECT_EQ(server.Set(Property("pbnd", window), flat.d), errAECoercionFail);
    EXPECT_EQ(server.Get(Property("pbnd", window)), "80|60|380|460");

    // The window is named by its id as well.
    const std::string id = server.Get(Property("ID  ", window));
    EXPECT_EQ(server.Get(Property("pidx", ByID("cwin", id))), "1");
}

// Prints of the server land in this folder while the scope lasts.
class StPrintFolder {
public:
    explicit StPrintFolder(const std::string& path) {
        if (const char* before = getenv("QUILLET_PRINT_FOLDER"))
            fBefore = before;
        setenv("QUILLET_PRINT_FOLDER", path.c_str(), 1);
    }
    ~StPrintFolder() {
        if (fBefore.empty())
            unsetenv("QUILLET_PRINT_FOLDER");
        else
            setenv("QUILLET_PRINT_FOLDER", fBefore.c_str(), 1);
    }

private:
    std::string fBefore;
};

// print window 1 with properties {starting page:2, ending page:2, line numbers:true}
TEST(ApplicationEndToEnd, AScriptsPrintSettingsChooseThePagesPrinted) {
    Folder folder, prints;
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::string path = folder.Write("report.txt", text);
    const StPrintFolder printing(prints.Path(""));
    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    ASSERT_EQ(server.Open({path}), 0);
    aetest::Desc print;
    ASSERT_EQ(server.Build('aevt', 'pdoc', "'----':" + WindowAt(1) + ", prdt:{lwfp:2, lwlp:2, 'Pln#':'true'()}, pdlg:'fals'()",
                           print.get()),
              noErr);
    // As a script sends it: the properties and the dialog flag are optional.
    aetest::Desc optional;
    ASSERT_EQ(AECreateList(nullptr, 0, false, optional.get()), noErr);
    for (AEKeyword keyword : {AEKeyword('prdt'), AEKeyword('pdlg')})
        AEPutPtr(optional.get(), 0, typeKeyword, &keyword, sizeof keyword);
    ASSERT_EQ(AEPutAttributeDesc(print.get(), keyOptionalKeywordAttr, optional.get()), noErr);
    EXPECT_EQ(server.Send(*print.get())->errorNumber, 0);
    std::vector<std::string> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(prints.Path("")))
        if (entry.path().extension() == ".pdf")
            pdfs.push_back(entry.path().string());
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(testsupport::PdfPageCount(pdfs[0]), 1);
    const std::string page = testsupport::PdfPageText(pdfs[0], 1);
    // The second page's lines, each after its number.
    EXPECT_EQ(page.find("line 1\n"), std::string::npos) << page;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(page, match, std::regex("(\\d+)\\s+line (\\d+)"))) << page;
    EXPECT_EQ(match[1], match[2]);
    EXPECT_GT(std::stoi(match[1]), 40);
}

}  // namespace

// The test's server asks first when one request opens more than 4 files.
TEST(ApplicationEndToEnd, OpeningMoreFilesThanTheThresholdAsksFirst) {
    Folder folder;
    std::vector<std::string> four, five;
    for (int i = 0; i < 5; ++i) {
        const std::string path = folder.Write("f" + std::to_string(i) + ".txt", "x\n");
        if (i < 4)
            four.push_back(path);
        five.push_back(path);
    }
    ApplicationServer server({"Cancel", "Open"});
    ASSERT_TRUE(server.connected());
    EXPECT_EQ(server.Open(five), userCanceledErr);
    EXPECT_EQ(WaitForLineStarting(server, "asked "), "asked Open 5 files?");
    EXPECT_EQ(server.Count("TxtD"), 0);
    EXPECT_EQ(server.Open(four), 0);  // as many as the threshold: no question
    EXPECT_EQ(server.Count("TxtD"), 4);
    EXPECT_EQ(server.Open(five), 0);
    EXPECT_EQ(WaitForLineStarting(server, "asked "), "asked Open 5 files?");
    EXPECT_EQ(server.Count("TxtD"), 5);
}

// --- Opening by kind ---------------------------------------------------------------------

// Each kind of item named in an open request: a text file and a gzip file
// open as documents (the gzip file with its text unpacked); a folder, a zip
// and a tar archive open in disk browsers (a damaged zip too, which then says
// why it lists nothing); a pipe is refused in words, and the documents stay
// as they were.
TEST(ApplicationEndToEnd, OpeningSortsItemsByKind) {
    Folder folder;
    const std::string text = folder.Write("plain.txt", "plain\n");
    const unsigned char gzipped[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x2b, 0x48, 0x4c, 0xce,
                                     0x4e, 0x4d, 0xe1, 0x02, 0x00, 0x43, 0xe0, 0x41, 0x2f, 0x07, 0x00, 0x00, 0x00};
    const std::string gzip = folder.Write("packed.txt.gz", std::string(reinterpret_cast<const char*>(gzipped),
                                                                     sizeof gzipped));
    const std::string zip = folder.Write("bundle.zip", std::string("PK\x03\x04", 4) + std::string(40, '\0'));
    std::string tarBlock(1024, '\0');
    tarBlock.replace(0, 8, "file.txt");
    tarBlock.replace(257, 6, std::string("ustar\0", 6));
    const std::string tar = folder.Write("bundle.tar", tarBlock);
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    ApplicationServer server;
    ASSERT_TRUE(server.connected());
    struct Case {
        std::string path;
        SInt32 error;
        SInt32 documents;  // text documents afterwards
    } cases[] = {
        {text, noErr, 1},
        {gzip, noErr, 2},
        {folder.Path(""), noErr, 2},
        {zip, noErr, 2},
        {tar, noErr, 2},
        {pipe, errAEEventFailed, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server.Open({c.path}), c.error) << c.path;
        EXPECT_EQ(server.Count("TxtD"), c.documents) << c.path;
    }
    EXPECT_EQ(server.Get(Property("pnam", DocumentNamed("packed.txt.gz"))), "packed.txt.gz");
}

// Another process asks for the command-line tools: the program asks first,
// links its tools (fake ones here, in the helpers folder the environment
// names) into ~/.local/bin and reports; then it shows its preferences window.
TEST(ApplicationEndToEnd, ToolsAreLinkedWhenTheUserAgreesAndThePreferencesWindowOpens) {
    Folder helpers;
    for (const char* tool : {"qldiff", "qlfind"}) {
        const std::string path = helpers.Write(tool, "#!/bin/sh\n[ \"$1\" = --short-version ] && echo 27\n");
        chmod(path.c_str(), 0700);
    }
    const std::string bin = std::string(std::getenv("HOME")) + "/.local/bin";
    std::string folder = helpers.Path("");
    folder.pop_back();  // no trailing slash
    setenv("QUILLET_HELPERS_DIR", folder.c_str(), 1);
    ApplicationServer server({"Install", "OK"});
    unsetenv("QUILLET_HELPERS_DIR");
    ASSERT_TRUE(server.connected());
    auto installed = server.Send("Q*lt", "CmdT", "");
    EXPECT_EQ(installed->errorNumber, 0) << installed->errorString;
    EXPECT_EQ(WaitForLineStarting(server, "asked "), "asked Install the command-line tools of Quillet?");
    EXPECT_EQ(WaitForLineStarting(server, "asked "), "asked The command-line tools are installed.");
    char target[4096] = {};
    for (const char* tool : {"qldiff", "qlfind"}) {
        const ssize_t length = readlink((bin + "/" + tool).c_str(), target, sizeof target - 1);
        ASSERT_GT(length, 0) << tool;
        EXPECT_EQ(std::string(target, size_t(length)), helpers.Path(tool));
        unlink((bin + "/" + tool).c_str());
    }
    EXPECT_EQ(server.Send("aevt", "pref", "")->errorNumber, 0);
    EXPECT_EQ(server.Send("aevt", "pref", "")->errorNumber, 0);
}
