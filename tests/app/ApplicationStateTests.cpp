// Restoring a saved application state in this process: real files reopened
// in real windows, documents on remote servers asked for with the program's
// own 'GURL' event (caught here) after the caution alert, and the documents
// of search-results windows, which are not made again.
#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/ApplicationState.h"
#include "app/CApplication.h"
#include "documents/CDocument.h"
#include "documents/FileReferenceRecords.h"
#include "documents/MAEDocManager.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "find/CResultsWindow.h"
#include "find/XTResultsList.h"
#include "foundation/ObjectRef.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "remote/CRemoteTextDocument.h"
#include "scripting/CAERecord.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> gRequestedURLs;

OSErr NoteGetURL(const AppleEvent* event, AppleEvent*, SRefCon) {
    auto url = Adopt(CAERecord::Over(*event).CopyCFString(keyDirectObject, kAEFlagQuiet));
    gRequestedURLs.push_back(url ? CFStringGetUTF8(url) : "(none)");
    return noErr;
}

ObjectRef<CFMutableDictionaryRef> NewDictionary() {
    return Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

ObjectRef<CFStringRef> String(const std::string& text) { return Adopt(CFStringCreateWithUTF8(text)); }

class ApplicationStateRestore : public ::testing::Test {
protected:
    void SetUp() override {
        auto identifier = String("org.quillet.test.appstate." + std::to_string(getpid()));
        CApplication::SetEventServerIdentifier(identifier);
        CreateApplication(fApplication);
        ASSERT_TRUE(fApplication);
        fHandler = NewAEEventHandlerUPP(NoteGetURL);
        ASSERT_EQ(AEInstallEventHandler('GURL', 'GURL', fHandler, 0, false), noErr);
        gRequestedURLs.clear();
        fFolder = testsupport::MakeTemporaryFolder("appstate");
        fDocuments = NewDictionary();
        fWindows = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    }
    void TearDown() override {
        for (const char* key : {"ReopenDocumentsOnRemoteVolumes", "PromptToReopenRemoteDocuments"})
            CPrefManager::Shared()->RemovePref(String(key));
        if (MAEWindowManager* windows = MAEWindowManager::Get())
            while (SmartPtr<CWindow> window = windows->GetNthWindow(1, 'cwin'))
                if (!window->Close(kAESaveOptionDontSave, nullptr))
                    break;
        AERemoveEventHandler('GURL', 'GURL', fHandler, false);
        DisposeAEEventHandlerUPP(fHandler);
        fApplication = SmartPtr<CApplication>();
        CApplication::SetEventServerIdentifier(nullptr);
    }

    // A document entry for a file written into the folder.
    void AddFile(const std::string& identifier, const std::string& name) {
        const std::string path = (fFolder / name).string();
        testsupport::WriteFile(fFolder / name, name + "\n");
        FSRef ref;
        ASSERT_EQ(_FSPathMakeRef(path, kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr);
        OSErr err = noErr;
        auto record = Adopt(CreateFileReferenceRecord(&ref, 0, &err));
        ASSERT_TRUE(record) << err;
        AddEntry(identifier, record.Get());
    }
    void AddRemote(const std::string& identifier, const std::string& url) { AddEntry(identifier, String(url)); }
    void AddEntry(const std::string& identifier, CFTypeRef location) {
        auto entry = NewDictionary();
        CFDictionarySetValue(entry, CFSTR("com.orvane.DocumentType"), CFSTR("Text"));
        CFDictionarySetValue(entry, CFSTR("Location"), location);
        CFDictionarySetValue(fDocuments, String(identifier).Get(), entry.Get());
    }
    void AddWindow(const char* type, const std::vector<std::string>& identifiers) {
        auto list = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (const std::string& identifier : identifiers)
            CFArrayAppendValue(list, String(identifier).Get());
        auto window = NewDictionary();
        CFDictionarySetValue(window, CFSTR("WindowName"), CFSTR("window"));
        CFDictionarySetValue(window, CFSTR("WindowType"), String(type).Get());
        CFDictionarySetValue(window, CFSTR("SavedPosition"), CFSTR("rect(100,100,500,600)"));
        CFDictionarySetValue(window, CFSTR("IsFullScreen"), kCFBooleanFalse);
        CFDictionarySetValue(window, CFSTR("Documents"), list.Get());
        CFArrayAppendValue(fWindows, window.Get());
    }
    OSStatus Restore() {
        const SInt32 version = 2;
        auto state = NewDictionary();
        CFDictionarySetValue(state, CFSTR("com.orvane.DocumentType"), CFSTR("ApplicationState"));
        CFDictionarySetValue(state, CFSTR("com.orvane.DocumentFormatVersion"),
                             Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &version)).Get());
        CFDictionarySetValue(state, CFSTR("OpenDocuments"), fDocuments.Get());
        CFDictionarySetValue(state, CFSTR("OpenWindows"), fWindows.Get());
        return RestoreApplicationState(state);
    }
    // The names of each window's documents ("a.txt b.txt|c.txt"), front window first.
    static std::string Windows() {
        std::string names;
        MAEWindowManager* windows = MAEWindowManager::Get();
        for (long i = 1; windows && i <= windows->CountWindows('cwin'); ++i) {
            SmartPtr<CWindow> window = windows->GetNthWindow(i, 'cwin');
            std::set<std::string> shown;
            for (long n = 1; n <= window->CountDocumentsOfClass('****'); ++n)
                if (auto* document = dynamic_cast<CDocument*>(window->GetDocument('****', n).Get()))
                    shown.insert(CFStringGetUTF8(Adopt(document->CopyDisplayName())));
            std::string list;
            for (const std::string& name : shown)
                list += (list.empty() ? "" : " ") + name;
            names += (names.empty() ? "" : "|") + list;
        }
        return names;
    }

    SmartPtr<CApplication> fApplication;
    AEEventHandlerUPP fHandler = nullptr;
    std::filesystem::path fFolder;
    ObjectRef<CFMutableDictionaryRef> fDocuments;
    ObjectRef<CFMutableArrayRef> fWindows;
};

TEST_F(ApplicationStateRestore, RemoteDocumentsAreReopenedAsThePreferencesAndTheAlertSay) {
    enum Answer { kNoAlert, kReopen, kDontReopen };
    struct Case {
        bool reopenRemote, prompt;
        Answer answer;
        bool reopened;
    } cases[] = {
        {false, true, kNoAlert, false},
        {true, false, kNoAlert, true},
        {true, true, kReopen, true},
        {true, true, kDontReopen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reopenRemote) + std::to_string(c.prompt) + std::to_string(c.answer));
        fDocuments = NewDictionary();
        fWindows = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        gRequestedURLs.clear();
        AddRemote("r1", "sftp://example.invalid/one.txt");
        AddRemote("r2", "ftp://example.invalid/two.txt");
        AddEntry("u1", CFSTR("-unsaved-"));
        AddWindow("TextWindow", {"r1", "r2", "u1"});
        CPrefManager::Shared()->SetBoolean(CFSTR("ReopenDocumentsOnRemoteVolumes"), c.reopenRemote);
        CPrefManager::Shared()->SetBoolean(CFSTR("PromptToReopenRemoteDocuments"), c.prompt);
        std::vector<ModalQuestion> questions;
        StModalResponder answers([&](const ModalQuestion& question) {
            questions.push_back(question);
            return c.answer == kReopen ? question.defaultButton : question.cancelButton;
        });
        EXPECT_EQ(Restore(), noErr);
        ASSERT_EQ(questions.size(), c.answer == kNoAlert ? 0u : 1u);
        if (!questions.empty()) {
            EXPECT_TRUE(questions[0].caution);
            EXPECT_NE(questions[0].title.find("2 documents"), std::string::npos) << questions[0].title;
            EXPECT_GE(questions[0].cancelButton, 0);
        }
        const std::vector<std::string> reopened = {"ftp://example.invalid/two.txt", "sftp://example.invalid/one.txt"};
        EXPECT_EQ(gRequestedURLs, c.reopened ? reopened : std::vector<std::string>{});
    }
}

TEST_F(ApplicationStateRestore, ASearchResultsWindowsDocumentsOpenOnceTogetherAfterTheOtherWindows) {
    AddFile("a", "a.txt");
    AddFile("b", "b.txt");
    AddFile("c", "c.txt");
    AddFile("gone", "gone.txt");
    std::filesystem::remove(fFolder / "gone.txt");
    AddRemote("r", "sftp://example.invalid/r.txt");
    CPrefManager::Shared()->SetBoolean(CFSTR("PromptToReopenRemoteDocuments"), false);
    // The results window lists a document the text window shows too, in
    // front of it or behind it (windows are restored back to front).
    for (bool resultsInFront : {true, false}) {
        SCOPED_TRACE(resultsInFront ? "results in front" : "results behind");
        fWindows = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        if (resultsInFront)
            AddWindow("SearchResultsWindow", {"b", "a", "gone", "r", "c", "unknown"});
        AddWindow("TextWindow", {"a"});
        if (!resultsInFront)
            AddWindow("ResultsWindow", {"b", "a", "gone", "r", "c", "unknown"});
        EXPECT_EQ(Restore(), noErr);
        EXPECT_EQ(Windows(), "b.txt c.txt|a.txt");
        // The results window's remote document waits for a window that shows it.
        EXPECT_TRUE(gRequestedURLs.empty());
        while (SmartPtr<CWindow> window = MAEWindowManager::Get()->GetNthWindow(1, 'cwin'))
            if (!window->Close(kAESaveOptionDontSave, nullptr))
                break;
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }
}

// The window entry of the given type in a built state, or null.
CFDictionaryRef WindowOfType(CFDictionaryRef state, CFStringRef type) {
    auto windows = static_cast<CFArrayRef>(CFDictionaryGetValue(state, CFSTR("OpenWindows")));
    for (CFIndex i = 0; windows && i < CFArrayGetCount(windows); ++i) {
        auto window = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(windows, i));
        if (CFEqual(CFDictionaryGetValue(window, CFSTR("WindowType")), type))
            return window;
    }
    return nullptr;
}

TEST_F(ApplicationStateRestore, AResultsWindowIsSavedWithTheDocumentItShowsAndThatDocumentComesBack) {
    testsupport::WriteFile(fFolder / "a.txt", "alpha\nbeta\n");
    const std::string path = (fFolder / "a.txt").string();
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                            CFIndex(path.size()), false));
    XTResultsList results;
    results.AddNote(2, CFSTR("beta"), url);
    ASSERT_EQ(results.ShowResultsWindow(kResultsFlat, CFSTR("Found"), CFSTR("state-test")), noErr);
    CResultsWindow* shown = CResultsWindow::FindByIdentifier(CFSTR("state-test"));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->ShowEntryInEditor(results.Entries()[0]), noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(80));
    OSStatus err = noErr;
    auto state = Adopt(BuildApplicationState(&err));
    ASSERT_TRUE(state) << err;
    CFDictionaryRef window = WindowOfType(state, CFSTR("ResultsWindow"));
    ASSERT_TRUE(window);
    auto documents = static_cast<CFArrayRef>(CFDictionaryGetValue(window, CFSTR("Documents")));
    ASSERT_TRUE(documents);
    ASSERT_EQ(CFArrayGetCount(documents), 1);
    auto entries = static_cast<CFDictionaryRef>(CFDictionaryGetValue(state, CFSTR("OpenDocuments")));
    ASSERT_TRUE(CFDictionaryGetValue(entries, CFArrayGetValueAtIndex(documents, 0)));

    // Restored with nothing open, the results window is not made again; its document opens.
    if (MAEWindowManager* windows = MAEWindowManager::Get())
        while (SmartPtr<CWindow> open = windows->GetNthWindow(1, 'cwin'))
            if (!open->Close(kAESaveOptionDontSave, nullptr))
                break;
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    ASSERT_EQ(Windows(), "");
    EXPECT_EQ(RestoreApplicationState(state), noErr);
    EXPECT_EQ(Windows(), "a.txt");
}

TEST_F(ApplicationStateRestore, ARemoteDocumentIsSavedAsItsServersURLWithoutPassword) {
    auto given = Adopt(CFURLCreateWithString(nullptr, CFSTR("sftp://me:secret@example.invalid/home/notes.txt"), nullptr));
    RemoteLocation location;
    ASSERT_EQ(RemoteLocationFromURL(given, &location), noErr);
    SmartPtr<CRemoteTextDocument> remote = CRemoteTextDocument::New(location, nullptr, "");
    auto window = SmartPtr<CTolvarEditingWindow>(
        dynamic_cast<CTolvarEditingWindow*>(CTolvarEditingWindow::New(nullptr).Get()));
    ASSERT_TRUE(window);
    window->SetDocument(remote.Get());
    window->Show();
    OSStatus err = noErr;
    auto state = Adopt(BuildApplicationState(&err));
    ASSERT_TRUE(state) << err;
    auto entries = static_cast<CFDictionaryRef>(CFDictionaryGetValue(state, CFSTR("OpenDocuments")));
    auto entry = static_cast<CFDictionaryRef>(CFDictionaryGetValue(entries, remote->GetIdentifier()));
    ASSERT_TRUE(entry);
    CFTypeRef saved = CFDictionaryGetValue(entry, CFSTR("Location"));
    ASSERT_TRUE(saved && CFGetTypeID(saved) == CFStringGetTypeID());
    EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(saved)), "sftp://me:@example.invalid/home/notes.txt");
    window->Close(kAESaveOptionDontSave, nullptr);
}

}  // namespace
