// Opening documents through the document manager: real files, real windows
// on the offscreen platform, the application's text and project document
// types and window classes registered as the application registers them, and
// its placement of documents in windows installed as it installs it.

#include "../documents/DocumentsTestSupport.h"
#include "../scripting/InertApplication.h"

#include "AppleEvents/AEBuild.h"
#include "app/ApplicationHooks.h"
#include "app/CMenuManager.h"
#include "app/DocumentWindows.h"
#include "app/MenuBarResource.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "CoreServices/Events.h"
#include "HIToolbox/KeyPressSimulation.h"
#include "Foundation/NSUserDefaults.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/AEDocumentRange.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/MAEDocManager.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"
#include "pipeline/AttachmentScripts.h"
#include "projects/CProjectDocument.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "projects/CProjectWindow.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAERecord.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"
#include "windows/MAEWindowManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using doctest::URL;
using doctest::WriteFile;

namespace {

// Tests a window manager end to end: each test opens or makes documents, checks which window they
// landed in and what the manager now counts, then closes them. The fixture builds the surroundings
// first, with preferences in a temporary folder, small files on disk, hooks, and the registered
// document types and window classes. Most file openings go through one helper, which takes the
// optional window argument and Apple event that steer placement. Questions the code asks are
// answered by a modal responder set up in the test. Counters, hooks, preferences and user defaults
// are shared by the whole process, so teardown undoes the settings and tests compare counts with
// earlier values.
constexpr OSType kText = 'TxtD';
constexpr OSType kProject = 'GrpD';

// Window numbers start at 1. The raw pointer comes out of a temporary, so use it for comparing
// identity while something else still holds the window.
AEValue* FirstWindowShowing(CDocument* document) { return document->GetNthWindow('cwin', 1).Get(); }

// Neither counter is reset between tests. A test has to compare against a value it saved itself,
// or check only the fixed part of a name.
int gUntitledCount = 0;
int gSavedStateChanges = 0;

// Both document classes draw on the one counter, incremented before use: a first text document is
// "untitled 1" and a project made next is "project 2". The caller owns the returned string.
CFStringRef CopyUntitledName(OSType docClass) {
    return CFStringCreateWithFormat(nullptr, nullptr, docClass == kProject ? CFSTR("project %d") : CFSTR("untitled %d"),
                                    ++gUntitledCount);
}
void NoteSavedState() { ++gSavedStateChanges; }

// The application's one accessor for every object, for the life of the process.
AEAccessor& CatchAllAccessor() {
    // The static is initialised on the first call alone, so calling this from each SetUp still
    // makes a single accessor. It is held by a plain pointer and never deleted, so no destructor
    // runs for it at exit.
    static AEAccessor* accessor = new AEAccessor(typeWildCard, typeWildCard);
    return *accessor;
}

// Gives the text document factory the return type that RegisterDocumentType is handed. The
// temporary from New() lives until the end of the return statement, by which time the result holds
// the document too.
SmartPtr<CDocument> MakeTextDocument() { return SmartPtr<CDocument>(CZendrelTextDocument::New().Get()); }

// Counts the manager's registration broadcasts and ignores its other messages. The name is
// compared by content with CFEqual. A test must remove the listener before the log goes out of
// scope, or the manager keeps a pointer to a dead object.
class RegisteredLog : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void*) override {
        if (CFEqual(message, kMsgMAEDocManagerRegistered))
            ++registered;
    }
    int registered = 0;
};

// An Apple event to the application, served as the dispatcher would serve it.
class ServedEvent {
public:
    // The extra arguments fill placeholders in the format, such as the descriptor pointer for
    // "'OpnI':@". EXPECT is used because the fatal ASSERT macros return from the function, which a
    // constructor does not allow.
    template <class... Args>
    ServedEvent(AEEventClass eventClass, AEEventID eventID, const char* format, Args... args) {
        EXPECT_EQ(noErr, AEBuildSelfEvent(&fEvent, eventClass, eventID, format, args...));
        fServer = TAEServerEvent::New(fEvent, fReply, &fDispatcher);
    }
    // The server event was made over fEvent, so it is let go before that descriptor is disposed.
    // Without the explicit reset it would outlive the disposal, since members are destroyed after
    // the destructor's body.
    ~ServedEvent() {
        fServer = nullptr;
        AEDisposeDesc(&fEvent);
    }
    TAEServerEvent* operator->() const { return fServer.Get(); }
    // Lets a ServedEvent be passed directly as the event argument of Open. The pointer is borrowed
    // and lasts as long as this object.
    operator TAEServerEvent*() const { return fServer.Get(); }
    // Reads the event held by the server object, so a test sees what the opening changed in it: a
    // parameter rewritten, or one taken out.
    const CAERecord& Parameters() const { return CAERecord::Over(fServer->GetEvent()); }

private:
    // Both descriptors start as null ones, so the destructor has something valid to dispose even
    // if building the event failed.
    AppleEvent fEvent{typeNull, nullptr};
    AppleEvent fReply{typeNull, nullptr};
    AEDispatcher fDispatcher;
    SmartPtr<TAEServerEvent> fServer;
};

// GoogleTest makes a new fixture for each test, so the manager starts without documents or
// registrations every time. What lies outside the fixture does not start afresh, and SetUp and
// TearDown must reset it by hand.
class DocumentOpening : public ::testing::Test {
protected:
    void SetUp() override {
        // The old shared preferences go first, then the variable is set, and only then are new
        // ones made, so that they come into being with QUILLET_CONFIG_DIR already naming this
        // test's own folder.
        CPrefManager::DisposeShared();
        fConfig = testsupport::MakeTemporaryFolder("config");
        setenv("QUILLET_CONFIG_DIR", fConfig.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        fFolder = testsupport::MakeTemporaryFolder("opening");
        // Each file holds its own name and a newline, so a.txt reads "a.txt\n". The saving tests
        // rely on that exact text to tell an untouched file from a written one.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            WriteFile(fFolder / name, std::string(name) + "\n");

        CatchAllAccessor();
        InstallApplicationHooks();
        fApplication = SmartPtr<InertApplication>(new InertApplication);
        // The name hook is needed for a document opened without a file: with the hooks cleared,
        // such an opening raises -4960, as a test below checks.
        DocumentApplicationHooks hooks;
        hooks.copyUntitledDocumentName = CopyUntitledName;
        hooks.noteSavedStateChanged = NoteSavedState;
        SetDocumentApplicationHooks(hooks);
        // A document type is tied to the class of window that shows it. Project windows are
        // registered with kText as well, and the project tests below do place text files in them.
        fManager.RegisterDocumentType(kText, 'TxtW', true, &MakeTextDocument);
        fManager.RegisterDocumentType(kProject, 'GrpW', false, &NewProjectDocument);
        fManager.RegisterWindowClass('TxtW', &CTolvarEditingWindow::New, kText);
        fManager.RegisterWindowClass('GrpW', &CProjectWindow::New, kText);
    }
    // Windows and documents are closed first, while the hooks, the application object and the
    // preferences that closing may call on still stand. Clearing those earlier would have
    // documents close without them.
    void TearDown() override {
        CloseEveryWindow();
        SetDocumentWindowOrder({});
        SetDocumentApplicationHooks({});
        RemoveApplicationHooks();
        AEValue::SetApplication(nullptr);
        CPrefManager::DisposeShared();
        NSUserDefaults::resetStandardUserDefaults();
        unsetenv("QUILLET_CONFIG_DIR");
    }
    // Leaves the manager without windows or documents, discarding changes and so asking nothing.
    // Tests also call it between table rows, so that no row finds a window or an open file of the
    // row before. The windows are collected before any is closed, because closing one alters the
    // list being walked, and the smart pointers keep each alive until its turn. Windows made but
    // not opened are passed over here.
    void CloseEveryWindow() {
        std::vector<SmartPtr<CWindow>> open;
        for (WindowRef ref = GetWindowList(); ref; ref = GetNextWindow(ref))
            if (CWindow* window = GetCWindowFromWindowRef(ref); window && window->IsOpened())
                open.emplace_back(window);
        for (SmartPtr<CWindow>& window : open)
            window->Close(kAESaveOptionDontSave, nullptr);
        // Catches documents that no opened window took along, such as those opened privately. It
        // asks for number 1 each time, since the rest move up after a close; the loop ends only
        // when every close succeeds.
        while (SmartPtr<CDocument> left = fManager.GetNthDocument(1, 'docu'))
            fManager.CloseDocument(left.Get(), kAESaveOptionDontSave, nullptr);
    }
    void PreferSharedWindow(bool on) {
        CPrefManager::Shared()->SetBoolean(CFSTR("NewAndOpenPrefersSharedWindow"), on);
    }

    // Opens a file of the folder as a text document; out receives its window.
    SmartPtr<CDocument> Open(const char* name, CWindow* window = nullptr, TAEServerEvent* event = nullptr,
                             SmartPtr<CWindow>* out = nullptr, bool show = true) {
        URL url(fFolder / name);
        // CFURLRef and NSURL are toll-free bridged, so the second cast changes only the pointer's
        // type. The first one picks the URL wrapper's own conversion.
        AEFileRecord file((NSURL*)(CFURLRef)url);
        CWindow* placed = nullptr;
        SmartPtr<CDocument> document = fManager.OpenDocument(kText, &file, window, event, nullptr, &placed, show);
        if (out)
            *out = placed;
        // OpenDocument hands back the window with a reference that belongs to the caller. The
        // assignment to out takes one of its own, so this release balances the first whether or
        // not the caller asked for the window.
        TObjectRelease(placed);
        return document;
    }

    fs::path fConfig, fFolder;
    CWindowManager fManager;
    SmartPtr<InertApplication> fApplication;
};

}  // namespace

TEST_F(DocumentOpening, ATextDocumentOpensInANewEditingWindowAndReopeningReturnsIt) {
    RegisteredLog log;
    fManager.AddListener(&log);
    // Taken before opening because the counter carries over from earlier tests; only its growth
    // means anything.
    const int savedStateBefore = gSavedStateChanges;
    SmartPtr<CWindow> window;
    SmartPtr<CDocument> document = Open("a.txt", nullptr, nullptr, &window);
    ASSERT_TRUE(document);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsOpened());
    EXPECT_EQ(window.Get(), FirstWindowShowing(document.Get()));
    EXPECT_NE(dynamic_cast<CTolvarEditingWindow*>(window.Get()), nullptr);
    EXPECT_EQ(1, log.registered);  // the text document, and no project beside it
    EXPECT_EQ(1, fManager.CountDocuments(kText));
    EXPECT_EQ(0, fManager.CountDocuments(kProject));
    EXPECT_GT(gSavedStateChanges, savedStateBefore);

    SmartPtr<CWindow> again;
    // The second opening of the same file must find the open document: same document, same window,
    // and still one registration in the log.
    EXPECT_EQ(document.Get(), Open("a.txt", nullptr, nullptr, &again).Get());
    EXPECT_EQ(window.Get(), again.Get());
    EXPECT_EQ(1, log.registered);
    EXPECT_EQ(1, fManager.CountDocuments(kText));
    fManager.RemoveListener(&log);
}

// Where a second document goes, by the window argument, the preference and the event.
TEST_F(DocumentOpening, TheSharedWindowIsTakenOnlyWhenPreferredAndNotRefusedByTheRequest) {
    struct Case {
        bool preferShared;
        bool neverReuse;
        AEEventClass eventClass;
        AEEventID eventID;
        const char* format;
        bool joinsFirstWindow;
    };
    // The first row has the preference off, so b.txt gets its own window and each window holds one
    // text document. In the second the preference alone decides: b.txt joins a.txt and the window
    // counts two. The next three keep the preference on but refuse sharing, through the window
    // argument, an event parameter, or a request to make a window. The last asks for a document,
    // which may share.
    const Case cases[] = {
        {false, false, kCoreEventClass, kAEOpenDocuments, "", false},
        {true, false, kCoreEventClass, kAEOpenDocuments, "", true},
        {true, true, kCoreEventClass, kAEOpenDocuments, "", false},               // window -1
        {true, false, kCoreEventClass, kAEOpenDocuments, "'!MDI':bool(1)", false},  // a window of its own class
        {true, false, 'core', 'crel', "kocl:type(cwin)", false},                  // making a window
        {true, false, 'core', 'crel', "kocl:type(docu)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preferShared << c.neverReuse << c.format);
        PreferSharedWindow(c.preferShared);
        SmartPtr<CWindow> first, second;
        // With nothing open yet, a.txt gets a fresh window in every row, and that is the one
        // window b.txt could join.
        Open("a.txt", nullptr, nullptr, &first);
        ServedEvent open(c.eventClass, c.eventID, c.format);
        Open("b.txt", c.neverReuse ? kNeverReuseWindow : nullptr, open, &second);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(c.joinsFirstWindow, first.Get() == second.Get());
        EXPECT_EQ(c.joinsFirstWindow ? 2 : 1, first->CountDocumentsOfClass(kText));
        // Without this the next row would find a.txt still open and would start with a window that
        // the second document might join.
        CloseEveryWindow();
    }
}

TEST_F(DocumentOpening, FrontWindowWithoutOneMakesANewWindowAndNewWindowNamesItInTheEvent) {
    // No window is open at this point, so there is no front window to use and the opening has to
    // make one.
    ServedEvent front(kCoreEventClass, kAEOpenDocuments, "'OpnI':'FrtW'");
    SmartPtr<CWindow> first;
    ASSERT_TRUE(Open("a.txt", nullptr, front, &first));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsOpened());
    // It named a placement, so the event now names the new window.
    EXPECT_EQ(DescType(typeObjectSpecifier), front.Parameters().HasKey('OpnI'));

    ServedEvent fresh(kCoreEventClass, kAEOpenDocuments, "'OpnI':'NewW'");
    SmartPtr<CWindow> second;
    ASSERT_TRUE(Open("b.txt", nullptr, fresh, &second));
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());
    CAETempDesc placement;
    // The wildcard type asks for the parameter as it is stored, without coercion, so the type
    // check that follows tells what the opening really put there.
    ASSERT_TRUE(fresh.Parameters().GetParamDesc('OpnI', placement, typeWildCard, kAEFlagQuiet));
    ASSERT_EQ(DescType(typeObjectSpecifier), placement.GetType());
    // Resolving the specifier leads back to the same window object, which proves that the event
    // names this window and not merely some window.
    EXPECT_EQ(second.Get(), AEValueFromSpecifier(placement).Get());

    // 'OpnI' naming that window puts the next document there.
    ServedEvent named(kCoreEventClass, kAEOpenDocuments, "'OpnI':@", placement.Ptr());
    SmartPtr<CWindow> third;
    Open("c.txt", nullptr, named, &third);
    EXPECT_EQ(second.Get(), third.Get());
    EXPECT_EQ(2, second->CountDocumentsOfClass(kText));
    ServedEvent wrong(kCoreEventClass, kAEOpenDocuments, "'OpnI':'what'");
    try {
        Open("d.txt", nullptr, wrong);
        // Reached only if nothing was thrown. Without this line, a call that quietly succeeded
        // would pass the test.
        ADD_FAILURE() << "an unknown placement was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(-1703, e.GetError());
    }
}

TEST_F(DocumentOpening, APrivateOpenAnswersTheDocumentWithoutShowingAWindow) {
    struct Case {
        const char* format;
        bool show;
    };
    // Two ways to the same result: the event asks for it while show is true, or show is false and
    // the event is empty. In both a window is made but stays unopened, and the reply names the
    // document.
    for (const Case& c : {Case{"'PrpD':bool(1)", true}, Case{"", false}}) {
        SCOPED_TRACE(c.format);
        ServedEvent open(kCoreEventClass, kAEOpenDocuments, c.format);
        SmartPtr<CWindow> window;
        SmartPtr<CDocument> document = Open("a.txt", nullptr, open, &window, c.show);
        ASSERT_TRUE(document && window);
        EXPECT_FALSE(window->IsOpened());
        EXPECT_EQ(DescType(typeObjectSpecifier), open->GetReplyType());
        EXPECT_EQ(document.Get(), fManager.GetNthDocument(1, kText).Get());
        // The window was never opened, so the document is closed by the second loop of
        // CloseEveryWindow. The next row then opens a.txt anew.
        CloseEveryWindow();
    }
}

TEST_F(DocumentOpening, PropertiesOfTheEventApplyToANewDocument) {
    CAETempDesc properties;
    // The escaped bytes are curly quotation marks in UTF-8, with which AEBuild delimits text. A
    // hex escape runs on through every hex digit after it, so text starting with a digit or a
    // letter from a to f would need the literal split there.
    ASSERT_EQ(noErr, AEBuildDesc(properties.Ptr(), nullptr, "{'DPth':\xE2\x80\x9Cshown/as/this\xE2\x80\x9D}"));
    ServedEvent open(kCoreEventClass, kAEOpenDocuments, "'prdt':@", properties.Ptr());
    SmartPtr<CDocument> document = Open("a.txt", nullptr, open);
    ASSERT_TRUE(document);
    ASSERT_NE(document->GetDisplayPath(), nullptr);
    EXPECT_EQ("shown/as/this", CFStringGetUTF8(document->GetDisplayPath()));
    EXPECT_EQ(DescType(0), open.Parameters().HasKey('prdt'));  // applied, so taken out of the event
}

TEST_F(DocumentOpening, ADocumentOfASingleWindowClassGetsNoSecondWindow) {
    SmartPtr<CProjectDocument> project = CProjectDocument::New();
    SmartPtr<CWindow> projectWindow = CProjectWindow::New(nullptr);
    projectWindow->SetDocument(project.Get());
    try {
        // The project already has a window, though an unopened one, and that is enough for the
        // request to be refused.
        OpenWindowForDocument(fManager, project.Get(), false, false);
        ADD_FAILURE() << "a second window was made";
    } catch (const Exception& e) {
        EXPECT_EQ(kSingleWindowDocumentErr, e.GetError());
    }
    // A text document may have several.
    SmartPtr<CDocument> document = Open("a.txt");
    SmartPtr<CWindow> own = OpenWindowForDocument(fManager, document.Get(), false, true);
    // The wildcard counts windows of every class: one from opening the file and one just made.
    EXPECT_EQ(2, document->CountWindows('****'));
    EXPECT_EQ(DescType('TxtW'), own->GetClass());
    // This window was attached but never opened, so CloseEveryWindow would pass it over. The test
    // closes it itself.
    projectWindow->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(DocumentOpening, AFileOfAnOpenProjectOpensInTheProjectsWindow) {
    SmartPtr<CProjectDocument> project = CProjectDocument::New();
    URL folder(fFolder);
    ASSERT_EQ(noErr, project->AddItemURL(folder, true));
    SmartPtr<CWindow> window = CProjectWindow::New(nullptr);
    window->SetDocument(project.Get());
    ASSERT_TRUE(window->Open(nullptr));
    // The project was made directly and not by the manager, so it is registered by hand. This
    // comes before the opening, which has to find the project among the manager's documents.
    fManager.RegisterDocument(project.Get());

    SmartPtr<CWindow> placed;
    Open("c.txt", nullptr, nullptr, &placed);
    EXPECT_EQ(window.Get(), placed.Get());
    URL outside(testsupport::TemporaryHome() / "x.txt");
    // The counterpart to the placement above: a file beyond the project's folder is not held by
    // it, so containment is not simply answered with yes.
    EXPECT_FALSE(project->ProjectContainsURL(outside, nullptr));
}

TEST_F(DocumentOpening, NewDocumentsAreNamedAndRegistered) {
    SmartPtr<CDocument> document = fManager.NewDocument(kText);
    ASSERT_TRUE(document);
    EXPECT_EQ(document.Get(), fManager.GetDocumentByID(long(document->GetUniqueID()), kText).Get());
    SmartPtr<CDocument> untitled = fManager.OpenDocument(kText, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    CFStringRef name = untitled->CopyDisplayName();
    // Only the start of the name is checked, because the number depends on how many untitled
    // documents earlier tests made.
    EXPECT_EQ(0u, CFStringGetUTF8(name).find("untitled "));
    CFRelease(name);
    // Takes the naming hook away, so the next opening without a file has no source for a name and
    // must fail instead of making a nameless document.
    SetDocumentApplicationHooks({});
    try {
        fManager.OpenDocument(kText, nullptr, nullptr, nullptr, nullptr, nullptr, false);
        ADD_FAILURE() << "a document without a name was made";
    } catch (const Exception& e) {
        EXPECT_EQ(-4960, e.GetError());
    }
    fManager.CloseDocument(document.Get(), kAESaveOptionDontSave, nullptr);
}

// --- Ranges of documents -------------------------------------------------------------------------

TEST_F(DocumentOpening, ADocumentRangeCountsAndIndexesTheDocumentsInWindowOrderNow) {
    std::vector<SmartPtr<CDocument>> documents;
    for (int i = 0; i < 5; ++i)
        documents.push_back(fManager.NewDocument(kText));
    // Bounds count from 1 and include both ends, while the vector counts from 0. Documents 2 to 4
    // are therefore documents[1] to documents[3]: three items, the first being documents[1] and
    // item -1 the last, documents[3]. Item 4 would be documents[4], which exists but lies outside.
    SmartPtr<AEDocumentRange> middle = AEDocumentRange::New('docu', 2, 4, 18, nullptr, &fManager);
    EXPECT_EQ(3, middle->CountItems());
    EXPECT_EQ(documents[1].Get(), middle->GetItem(1, 0, '****', nullptr).Get());
    EXPECT_EQ(documents[3].Get(), middle->GetItem(-1, 0, '****', nullptr).Get());
    // Past the range's end there is no item, even where a document sits.
    EXPECT_FALSE(middle->GetItem(4, kAEFlagQuiet, '****', nullptr));
    try {
        middle->GetItem(4, 0, '****', nullptr);
        ADD_FAILURE() << "an item past the range was answered";
    } catch (const Exception& e) {
        EXPECT_EQ(-10007, e.GetError());
    }

    // A script's "documents 2 thru 4" resolves to such a range.
    AEResolveState thru;
    thru.key.keyForm = formRange;
    thru.key.desiredClass = 'docu';
    // Each bound is an object specifier of its own, taken from the null container and picked by
    // index. Resolving keeps the numbers 2 and 4 as the range's start and stop.
    ASSERT_EQ(noErr, AEBuildDesc(thru.key.KeyData().Ptr(), nullptr,
                                 "rang{star:obj{want:type(docu), from:'null'(), form:indx, seld:2}, "
                                 "stop:obj{want:type(docu), from:'null'(), form:indx, seld:4}}"));
    EXPECT_EQ(int(kAEValueStatusValueStored), fManager.ResolveDocuments(thru));
    auto* resolved = dynamic_cast<AEDocumentRange*>(thru.resolved.Get());
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(2, resolved->GetStart());
    EXPECT_EQ(4, resolved->GetStop());
    EXPECT_EQ(documents[1].Get(), resolved->GetItem(1, 0, '****', nullptr).Get());
    // A bound that is no number names no document: the range holds nothing.
    EXPECT_EQ(0, AEDocumentRange::New('docu', 0, 4, 18, nullptr, &fManager)->CountItems());

    // A stop of -1 means the last document at the time of asking, not at the time the range was
    // made.
    SmartPtr<AEDocumentRange> every = AEDocumentRange::New('docu', 1, -1, 18, nullptr, &fManager);
    EXPECT_EQ(5, every->CountItems());
    // Closing the first document moves the others up. The open range drops from 5 items to 4, and
    // positions 2 to 4 now hold documents[2] to documents[4], so the first item of middle changes
    // as well.
    fManager.CloseDocument(documents[0].Get(), kAESaveOptionDontSave, nullptr);
    EXPECT_EQ(4, every->CountItems());
    EXPECT_EQ(documents[2].Get(), middle->GetItem(1, 0, '****', nullptr).Get());

    // Setting a property sets it on every item of the range.
    CAETempDesc path;
    path.SetCFString(CFSTR("same/place"));
    EXPECT_TRUE(middle->SetProperty('DPth', path, kAEFlagFromScript, nullptr));
    for (size_t i : {2u, 3u, 4u})
        EXPECT_EQ("same/place", CFStringGetUTF8(documents[i]->GetDisplayPath()));
    // documents[1] has moved up to position 1, just before the range, so the property must not
    // reach it.
    EXPECT_EQ(nullptr, documents[1]->GetDisplayPath());
}

TEST_F(DocumentOpening, ClosingEveryDocumentAsksOnceForTheChangedOnesAndClosesProjectsLast) {
    struct Case {
        int button;  // Save All, Don't Save, Cancel
        bool closes;
    };
    // Buttons count from 0, so 2 is Cancel and 1 is Don't Save. The unchanged document closes in
    // both rows; the two changed ones close only when the answer is not Cancel.
    for (const Case& c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.button);
        SmartPtr<CDocument> clean = fManager.NewDocument(kText);
        std::vector<SmartPtr<CDocument>> changed = {Open("a.txt"), Open("b.txt")};
        for (SmartPtr<CDocument>& document : changed) {
            CTextStorage* storage = document->GetTextStorage();
            // Inserts one character at the start, replacing nothing. Had a.txt been saved it would
            // read "xa.txt\n", so the check of the file below shows that neither answer wrote it.
            storage->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(u"x"), 1);
            document->SetDirty(true);
        }
        std::vector<std::string> asked;
        StModalResponder answer([&](const ModalQuestion& q) {
            asked.push_back(q.title);
            return c.button;
        });
        SmartPtr<AEDocumentRange> every = AEDocumentRange::New('docu', 1, -1, 18, nullptr, &fManager);
        EXPECT_EQ(c.closes, every->Close(kAESaveOptionAsk, nullptr));
        ASSERT_EQ(1u, asked.size());
        // Three documents are open but the question speaks of two: only changed ones are counted,
        // and a single question covers them all.
        EXPECT_NE(std::string::npos, asked[0].find("2 documents"));
        EXPECT_FALSE(clean->IsOpen());
        for (SmartPtr<CDocument>& document : changed)
            EXPECT_EQ(!c.closes, document->IsOpen());
        EXPECT_EQ(c.closes ? 0 : 2, fManager.CountDocuments('docu'));  // the changed texts stay on cancel
        EXPECT_EQ("a.txt\n", doctest::ReadFile(fFolder / "a.txt"));
        CloseEveryWindow();
    }
}

// --- Attachment scripts --------------------------------------------------------------------------

TEST_F(DocumentOpening, AttachmentScriptsLetEveryEventGoAheadAndRefuseBadRequests) {
    SmartPtr<CDocument> document = fManager.NewDocument(kText);
    SmartPtr<AEDocumentRange> range = AEDocumentRange::New('docu', 1, -1, 18, nullptr, &fManager);
    struct Case {
        MAEOpenableObject* object;
        CFStringRef handler;
        bool disabled;
        bool answer;
        OSStatus error;
    };
    const Case cases[] = {
        {document.Get(), CFSTR("documentShouldClose"), false, true, noErr},
        {fApplication.Get(), CFSTR("applicationShouldQuit"), false, true, noErr},
        {document.Get(), nullptr, false, false, -50},
        {document.Get(), CFSTR(""), false, false, -50},
        {range.Get(), CFSTR("documentDidOpen"), false, false, -50},  // neither application, document nor window
        {range.Get(), nullptr, true, true, noErr},                   // scripts turned off: nothing is looked at
    };
    for (const Case& c : cases) {
        CPrefManager::Shared()->SetBoolean(CFSTR("DisableAttachmentScripts"), c.disabled);
        // Both start with values no row expects, so the checks fail if a path returns without
        // setting them.
        OSStatus error = 1;
        bool handled = true;
        EXPECT_EQ(c.answer, RunAttachmentScript(c.object, c.handler, nullptr, &error, &handled));
        EXPECT_EQ(c.error, error);
        EXPECT_FALSE(handled);
    }
}

TEST_F(DocumentOpening, FrontWindowPrefersTheProjectHoldingTheFileOverTheFrontTextWindow) {
    SmartPtr<CProjectDocument> project = CProjectDocument::New();
    URL folder(fFolder);
    FSRef folderRef;
    ASSERT_TRUE(CFURLGetFSRef(folder, &folderRef));
    // Gives the project the folder as its root as well as an item. The window kind checked below
    // is that of such a folder project.
    project->SetRootFolder(&folderRef, true);
    ASSERT_EQ(noErr, project->AddItemURL(folder, true));
    SmartPtr<CWindow> projectWindow = CProjectWindow::New(nullptr);
    projectWindow->SetDocument(project.Get());
    ASSERT_TRUE(projectWindow->Open(nullptr));
    fManager.RegisterDocument(project.Get());
    EXPECT_EQ(DescType('GrpW'), projectWindow->GetWindowKind());  // a folder project's window is no text window

    // A text window of its own, in front.
    SmartPtr<CDocument> alone = fManager.OpenDocument(kText, nullptr, kNeverReuseWindow, nullptr, nullptr, nullptr, false);
    // Opened after the project's window, and so in front of it. Going by window order alone, the
    // file would land here.
    SmartPtr<CWindow> textWindow = OpenWindowForDocument(fManager, alone.Get(), true, true);
    ASSERT_TRUE(textWindow->IsOpened());

    ServedEvent front(kCoreEventClass, kAEOpenDocuments, "'OpnI':'FrtW'");
    SmartPtr<CWindow> placed;
    SmartPtr<CDocument> document = Open("c.txt", nullptr, front, &placed);
    EXPECT_EQ(projectWindow.Get(), placed.Get());
    EXPECT_EQ(1, projectWindow->CountDocumentsOfClass(kText));
    // GetCurrentDocument hands over a reference, hence the release below. That the window still
    // shows its own document confirms that c.txt did not go into it.
    CDocument* shown = textWindow->GetCurrentDocument();
    EXPECT_EQ(alone.Get(), shown);
    TObjectRelease(shown);
}

// --- Save questions ------------------------------------------------------------------------------

// The close box and a script's close ask the one question, with the same
// buttons; a close that arrives while it is up is not asked again.
TEST_F(DocumentOpening, AChangedDocumentIsAskedAboutOnceWithTheSameButtonsWhicheverWayItCloses) {
    const std::vector<std::string> kButtons{"Save", "Don\u2019t Save", "Cancel"};
    SmartPtr<CWindow> window;
    SmartPtr<CDocument> document = Open("a.txt", nullptr, nullptr, &window);
    ASSERT_TRUE(document && window);
    document->SetDirty(true);

    std::vector<std::vector<std::string>> asked;
    // Starts as true so that the later check also fails if the close inside the question never
    // ran.
    bool nestedClosed = true;
    StModalResponder answer([&](const ModalQuestion& question) {
        asked.push_back(question.buttons);
        // Only the first question triggers the nested close. Should that close ask again, the
        // second question is recorded and answered without a further close, so the test fails on
        // the count instead of recursing.
        if (asked.size() == 1) {
            // A script's close while the close box asks.
            try {
                nestedClosed = document->Close(kAESaveOptionAsk, nullptr);
            } catch (const Exception& e) {
                nestedClosed = false;
                EXPECT_EQ(e.GetError(), userCanceledErr);
            }
        }
        // Uses the button the question itself names as its cancel, so the answer holds whatever
        // the order of the buttons.
        return question.cancelButton;
    });
    EventRef close = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, kEventAttributeUserEvent, &close), noErr);
    WindowRef ref = window->GetWindowRef();
    SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
    // The event is dispatched before this call returns, so the question has been asked and
    // answered by the time the checks below run.
    SendEventToEventTarget(close, GetWindowEventTarget(ref));
    ReleaseEvent(close);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], kButtons);
    EXPECT_FALSE(nestedClosed);
    EXPECT_TRUE(document->IsOpen());

    // Asked by a script alone: the same question.
    asked.clear();
    StModalResponder cancel([&](const ModalQuestion& question) {
        asked.push_back(question.buttons);
        return question.cancelButton;
    });
    // A cancelled close may be reported by a false result or by an exception, and both are
    // accepted. What counts is the question asked and the document staying open.
    try {
        document->Close(kAESaveOptionAsk, nullptr);
    } catch (const Exception&) {
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], kButtons);
    EXPECT_TRUE(document->IsOpen());
}

// --- Key equivalents -----------------------------------------------------------------------------

// Command-S (Ctrl here), pressed on a changed document's window, reaches the
// menu bar's Save: the file on disk is written; a key without Command is typed
// into the text, not taken as the command.
TEST_F(DocumentOpening, CommandSPressedOnAWindowSavesItsDocument) {
    // The handler sits on the application's event target, which outlives the test, so it is
    // removed at the end. The menu bar must be built before any key is pressed, or there is no
    // Save item for the key to match.
    EventHandlerRef handler = nullptr;
    const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown}};
    ASSERT_EQ(InstallApplicationEventHandler(NewEventHandlerUPP(CMenuManager::HandleKeyEquivalentEvent), 1, keys,
                                             nullptr, &handler),
              noErr);
    ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
    CMenuManager::Get()->SetModalState(true, false);  // as when the launch completes

    SmartPtr<CWindow> window;
    SmartPtr<CDocument> document = Open("a.txt", nullptr, nullptr, &window);
    ASSERT_TRUE(document && window);
    window->Select();
    document->GetTextStorage()->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(u"new "), 4);
    document->SetDirty(true);

    // Without Command the key is only text, so the file must stay as it was. The letter goes in at
    // the start, before the inserted "new ", which is why the saved file later reads "snew
    // a.txt\n".
    ASSERT_EQ(HIWindowSimulateKeyPress(window->GetWindowRef(), u's', 0), noErr);
    // Runs the event loop for a twentieth of a second, so that the key press is handled before the
    // file is read.
    RunCurrentEventLoop(0.05);
    EXPECT_EQ("a.txt\n", doctest::ReadFile(fFolder / "a.txt"));

    ASSERT_EQ(HIWindowSimulateKeyPress(window->GetWindowRef(), u's', cmdKey), noErr);
    RunCurrentEventLoop(0.05);
    EXPECT_EQ("snew a.txt\n", doctest::ReadFile(fFolder / "a.txt"));
    EXPECT_FALSE(document->IsDirty());
    RemoveEventHandler(handler);
}

// A text document's window shows it in a text view: keys typed on the window
// edit the document's text, which Command-S then saves.
TEST_F(DocumentOpening, KeysTypedOnADocumentsWindowEditItsTextAndCommandSSavesIt) {
    EventHandlerRef handler = nullptr;
    const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown}};
    ASSERT_EQ(InstallApplicationEventHandler(NewEventHandlerUPP(CMenuManager::HandleKeyEquivalentEvent), 1, keys,
                                             nullptr, &handler),
              noErr);
    ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
    CMenuManager::Get()->SetModalState(true, false);
    SmartPtr<CWindow> window;
    SmartPtr<CDocument> document = Open("a.txt", nullptr, nullptr, &window);
    ASSERT_TRUE(document && window);
    window->Select();
    // Going through a string types just the two letters; a loop over the bare literal would also
    // send its closing null character. They go in at the start, so "a.txt\n" becomes "oka.txt\n".
    for (UniChar key : std::u16string(u"ok"))
        ASSERT_EQ(HIWindowSimulateKeyPress(window->GetWindowRef(), key, 0), noErr);
    RunCurrentEventLoop(0.05);
    OSStatus err = noErr;
    ObjectRef<CFStringRef> text = Adopt(document->GetTextStorage()->CopyText(&err));
    EXPECT_EQ("oka.txt\n", CFStringGetUTF8(text.Get()));
    // Nothing here calls SetDirty, so the changed state has to come from the typing itself.
    EXPECT_TRUE(document->IsDirty());

    ASSERT_EQ(HIWindowSimulateKeyPress(window->GetWindowRef(), u's', cmdKey), noErr);
    RunCurrentEventLoop(0.05);
    EXPECT_EQ("oka.txt\n", doctest::ReadFile(fFolder / "a.txt"));
    EXPECT_FALSE(document->IsDirty());
    RemoveEventHandler(handler);
}

TEST_F(DocumentOpening, AFileTakesTheLanguageOfItsNameAndAKeptLanguageStands) {
    // The map is loaded from an empty array before any file is opened, because a language is
    // looked up as a document opens.
    XQLanguageMap::sharedLanguageMap()->loadXQLMs(NSArray::array());
    WriteFile(fFolder / "main.c", "int main(void) { return 0; }\n");
    // Language codes are four characters long, so C is padded with spaces. A name without a
    // language of its own gives 'null'.
    const std::pair<const char*, OSType> kCases[] = {{"main.c", 'C   '}, {"a.txt", 'null'}};
    for (const auto& [name, language] : kCases) {
        SmartPtr<CDocument> document = Open(name, nullptr, nullptr, nullptr, false);
        ASSERT_TRUE(document) << name;
        EXPECT_EQ(document->GetTextStorage()->GetLanguageCode(), language) << name;
    }
    // A language chosen for the document is not replaced by its name's.
    SmartPtr<CDocument> document = Open("main.c", nullptr, nullptr, nullptr, false);
    document->GetTextStorage()->SetLanguage('Perl', true);
    // Asks outright for the language of the name main.c. If the kept choice did not win, the code
    // would go back to 'C   '. The cast is unchecked and relies on kText being registered with a
    // factory of text documents.
    static_cast<CTextDocument*>(document.Get())->TakeLanguageOfFileName();
    EXPECT_EQ(document->GetTextStorage()->GetLanguageCode(), OSType('Perl'));
}
