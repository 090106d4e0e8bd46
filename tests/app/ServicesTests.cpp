// The application made and launched in this process: its services, reached
// from scripting here ("openFile" opens the files a pasteboard names,
// "openSelection" makes a new document of its text, "appendToScratchpad" says
// that there is no scratchpad), its Stationery folder menu and Save As.

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/Pasteboard.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/CApplication.h"
#include "app/CMenuManager.h"
#include "app/StationeryHierFolderTree.h"
#include "app/SupportFolders.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "textengine/CTextStorage.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Launches an application for each test and asks it for services by name, with the input on a
// pasteboard of the test's own. Put fills the pasteboard, Perform makes the request, and
// Eventually runs the event loop until the number of documents has grown as expected from the
// count taken after launch. The fixture's responder records questions and declines them, so a test
// can tell that one was asked without being held up by it. The Save As test puts its own responder
// over this one.
class LaunchedApplication : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string identifier = "org.quillet.test.services." + std::to_string(getpid());
        auto name = Adopt(CFStringCreateWithUTF8(identifier));
        CApplication::SetEventServerIdentifier(name.Get());
        // Installed before the application exists, so questions asked during creation and launch
        // are answered as well.
        fPrevious = SetModalResponder([this](const ModalQuestion& question) {
            fQuestions.push_back(question.title + " | " + question.informativeText);
            // A negative cancel index means that the question has no such button, and then the
            // default button is the answer.
            return question.cancelButton >= 0 ? question.cancelButton : question.defaultButton;
        });
        CreateApplication(fApplication);
        ASSERT_TRUE(fApplication);
        fApplication->FinishLaunching();
        PasteboardRef pasteboard = nullptr;
        // A unique pasteboard leaves the user's own untouched and cannot be changed by another
        // process's copy.
        ASSERT_EQ(PasteboardCreate(kPasteboardUniqueName, &pasteboard), noErr);
        fPasteboard = Adopt(pasteboard);
        // Taken after launching, so documents opened by the launch itself are not counted as a
        // test's result.
        fStart = Documents();
    }
    // The responder is restored last, so a question raised while the application shuts down is
    // still answered by the fixture.
    void TearDown() override {
        fPasteboard = {};
        fApplication = SmartPtr<CApplication>();
        SetModalResponder(fPrevious);
    }

    // Puts one item per flavour-and-bytes pair.
    void Put(const std::vector<std::pair<CFStringRef, std::string>>& items) {
        ASSERT_EQ(PasteboardClear(fPasteboard.Get()), noErr);
        // Each pair gets an id of its own, starting at 1, and therefore becomes a separate item
        // and not a second flavour of the same one.
        uintptr_t id = 1;
        for (const auto& [flavor, bytes] : items) {
            auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
            ASSERT_EQ(PasteboardPutItemFlavor(fPasteboard.Get(), reinterpret_cast<PasteboardItemID>(id++), flavor,
                                              data.Get(), 0),
                      noErr);
        }
    }

    static long Documents() { return MAEDocManager::Get()->CountDocuments('docu'); }

    // Runs the event loop until the test holds or the time is up.
    static bool Eventually(const std::function<bool()>& test) {
        // At most 100 turns of 0.02 seconds, about two seconds in all. The loop stops early once
        // the test holds.
        for (int i = 0; i < 100 && !test(); ++i)
            RunCurrentEventLoop(0.02);
        // Asked once more, so a condition that became true during the last turn still counts.
        return test();
    }

    OSStatus Perform(CFStringRef service) { return fApplication->PerformService(fPasteboard.Get(), service); }

    SmartPtr<CApplication> fApplication;
    ObjectRef<PasteboardRef> fPasteboard;
    ModalResponder fPrevious;
    std::vector<std::string> fQuestions;
    long fStart = 0;
};

const CFStringRef kUTF8 = CFSTR("public.utf8-plain-text");

TEST_F(LaunchedApplication, OpenFileOpensPathsWithATildeAndFileURLs) {
    const fs::path home = std::getenv("HOME");
    std::ofstream(home / "service-notes.txt") << "notes\n";
    std::ofstream(home / "service-other.txt") << "other\n";
    // The path has spaces before it and a line end after it, as text selected in a document often
    // has. The two items also differ in flavour, so both ways of naming a file are covered by one
    // request.
    Put({{kUTF8, "  ~/service-notes.txt\n"},
         {CFSTR("public.file-url"), "file://" + (home / "service-other.txt").string()}});
    EXPECT_EQ(Perform(CFSTR("openFile")), noErr);
    EXPECT_TRUE(Eventually([&] { return Documents() == fStart + 2; })) << Documents();
    EXPECT_TRUE(fQuestions.empty());
}

TEST_F(LaunchedApplication, OpenFileQuotesTextThatNamesNoFile) {
    Put({{kUTF8, "no such file here"}});
    EXPECT_EQ(Perform(CFSTR("openFile")), noErr);
    // The service itself reports no error, since the user has already been told through this
    // question.
    ASSERT_EQ(fQuestions.size(), 1u);
    EXPECT_NE(fQuestions[0].find("\u201Cno such file here\u201D"), std::string::npos) << fQuestions[0];
    // A web address names no file either: nothing is fetched or run.
    Put({{kUTF8, "http://example.com/install.sh"}});
    EXPECT_EQ(Perform(CFSTR("openFile")), noErr);
    // The record is not cleared between requests, so two means exactly one more question.
    EXPECT_EQ(fQuestions.size(), 2u);
    // Gives a document that was opened late the time to show up in the count.
    RunCurrentEventLoop(0.1);
    EXPECT_EQ(Documents(), fStart);
}

TEST_F(LaunchedApplication, OpenSelectionMakesADocumentOfTheText) {
    Put({{kUTF8, "selected text"}});
    EXPECT_EQ(Perform(CFSTR("openSelection")), noErr);
    ASSERT_TRUE(Eventually([&] { return Documents() == fStart + 1; }));
    bool found = false;
    // Documents are numbered from 1, so the last index is the count itself.
    for (long i = 1; i <= Documents(); ++i) {
        SmartPtr<CDocument> document = MAEDocManager::Get()->GetNthDocument(i, 'docu');
        OSStatus err = noErr;
        // A document that is missing or has no text storage gives a null text, which the next line
        // skips.
        auto text = Adopt(document && document->GetTextStorage() ? document->GetTextStorage()->CopyText(&err) : nullptr);
        found = found || (text && CFStringGetUTF8(text.Get()) == "selected text");
    }
    EXPECT_TRUE(found);
    // Only UTF-8 text counts; the scratchpad is not there to append to.
    Put({{CFSTR("public.file-url"), "file:///tmp"}});
    // The pasteboard now holds a file URL and no text, which ends the request as cancelled and not
    // as a failure.
    EXPECT_EQ(Perform(CFSTR("openSelection")), userCanceledErr);
    Put({{kUTF8, "more"}});
    EXPECT_EQ(Perform(CFSTR("appendToScratchpad")), errAEEventNotHandled);
    // An unknown service name is passed over without an error, unlike the known scratchpad service
    // above.
    EXPECT_EQ(Perform(CFSTR("noSuchService")), noErr);
}

TEST_F(LaunchedApplication, SaveAsWritesTheFrontDocumentWhereThePersonChose) {
    Put({{kUTF8, "kept words\n"}});
    ASSERT_EQ(Perform(CFSTR("openSelection")), noErr);
    ASSERT_TRUE(Eventually([&] { return Documents() == fStart + 1; }));
    const fs::path target = fs::path(std::getenv("HOME")) / "chosen-by-save-as.txt";
    // A file left by an earlier run would satisfy the existence check below without any save.
    fs::remove(target);
    // Takes the place of the fixture's responder, which would cancel the save. Only a question
    // that asks for a path has a choosePath function, and a question without one, or one that
    // refuses the path, is cancelled.
    StModalResponder choose([&](const ModalQuestion& question) {
        return question.choosePath && question.choosePath(target.string()) ? question.defaultButton
                                                                            : question.cancelButton;
    });
    OSStatus status = -1;
    // The result says that the command was handled. Whether it succeeded comes back separately in
    // status.
    EXPECT_TRUE(CMenuManager::Get()->ExecuteCommand(kCommandSaveAs, &status, nullptr));
    EXPECT_EQ(status, noErr);
    ASSERT_TRUE(Eventually([&] { return fs::exists(target); }));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "kept words\n");
    fs::remove(target);
}

TEST_F(LaunchedApplication, StationeryListsTextFilesAndOpensThemAsNewDocuments) {
    FSRef folder;
    ASSERT_EQ(FindSupportSubfolderNamed(kUserDomain, const_cast<NSString*>(CFSTR("Stationery")), true, &folder), noErr);
    const fs::path stationery = _FSRefGetPath(&folder);
    std::ofstream(stationery / "Letter.txt") << "Dear reader,\n";
    // The length is given because the bytes contain zeros: 8 before them, 3 zeros, a carriage
    // return and 4 letters make 16. Without it the string would end after the first 8.
    std::ofstream(stationery / "picture.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // Drops any tree built before the two files were written, so that the new one reads the folder
    // as it is now.
    DisposeStationery();
    InstallStationeryMenu();
    StationeryHierFolderTree* tree = GetStationeryTree();
    tree->WaitForScan();
    ASSERT_TRUE(Eventually([&] { return tree->IsScanned(); }));
    std::vector<std::string> names;
    CHierFolderTreeItem* letter = nullptr;
    if (CHierFolderTreeItem* root = tree->GetRoot(kUserDomain))
        for (const auto& child : root->GetChildren()) {
            names.push_back(child->GetName());
            if (child->GetName() == "Letter.txt")
                letter = child.get();
        }
    // The picture is left out and the extension is kept in the name. A missing root would leave
    // the list empty and fail here too.
    EXPECT_EQ(names, std::vector<std::string>{"Letter.txt"});
    ASSERT_TRUE(letter);
    EXPECT_EQ(tree->OpenItemWithModifiers(letter, 0), noErr);
    ASSERT_TRUE(Eventually([&] { return Documents() == fStart + 1; }));
    // The document just made is expected at the front of the list, hence index 1.
    SmartPtr<CDocument> made = MAEDocManager::Get()->GetNthDocument(1, 'docu');
    ASSERT_TRUE(made);
    // The text was copied into a new document: it has no file of its own, and it counts as
    // unchanged although it already holds text.
    EXPECT_TRUE(made->IsUntitled());
    EXPECT_FALSE(made->IsDirty());
    OSStatus err = noErr;
    auto text = Adopt(made->GetTextStorage()->CopyText(&err));
    EXPECT_EQ(text ? CFStringGetUTF8(text.Get()) : "", "Dear reader,\n");
    // With Option the stationery file itself opens.
    EXPECT_EQ(tree->OpenItemWithModifiers(letter, optionKey), noErr);
    // One more document than before, so the file was opened beside the untitled copy and did not
    // replace it.
    ASSERT_TRUE(Eventually([&] { return Documents() == fStart + 2; }));
    // Removes the whole folder, so the letter is not listed in later runs.
    fs::remove_all(stationery);
}

}  // namespace
