// The document commands of the application's text view on real windows over
// real files, with the application's hooks installed as the program installs
// them (the grep engine behind Find & Mark, the built-in languages that find
// include lines, the navigation bar's file opener): the encoding and line
// breaks as saved bytes, a reload after an outside change, markers, Find &
// Mark, counterparts, included files and the insert panels.

#include "../scripting/InertApplication.h"
#include "../textview/TextViewTestSupport.h"
#include "AppleEvents/AEEventHandlers.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/ApplicationHooks.h"
#include "app/CMenuManager.h"
#include "documents/CZendrelTextDocument.h"
#include "find/CFindManager.h"
#include "foundation/CPrefManager.h"
#include "Posix/ChildProcess.h"
#include "foundation/CRangeList.h"
#include "languages/XQLanguageMap.h"
#include "compare/ReferenceLookup.h"
#include "languages/builtin/CTagManager.h"
#include "languages/builtin/DocumentationLookup.h"
#include "languages/builtin/PerlReferenceWindow.h"
#include "Foundation/NSArray.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEFileRecord.h"
#include "scripting/TAEServerEvent.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/Menus.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextWindow.h"
#include "textview/CZendrelTextView.h"
#include "textview/TextCommandController.h"
#include "textview/TextViewCommands.h"
#include "windows/CWindowManager.h"
#include "windows/XQChooseTextEncodingController.h"
#include "ObjectModelSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ReadFile;

// Writes the file, making its folders first.
void WriteFile(const fs::path& path, const std::string& bytes) {
    // Callers pass names with subfolders, such as src/main.c, so the parent has to exist before
    // the bytes are written. Folders already there are left alone.
    fs::create_directories(path.parent_path());
    testsupport::WriteFile(path, bytes);
}

namespace {

// The files the open events sent to this process name, in order; a line
// and column to select follow as ":line:column".
std::vector<std::string>& OpenedFiles() {
    // The event handler is a plain function that gets no fixture pointer, so the record has to be
    // reachable without one. Being static, it outlives each test, and SetUp empties it.
    static std::vector<std::string> opened;
    return opened;
}

// Stands in for the application's open handler: reads the direct object's
// file URLs as the application would, and opens nothing.
OSErr RecordOpenEvent(const AppleEvent* event, AppleEvent*, SRefCon) {
    // Asking for typeAEList coerces a single URL to a list of one item, so the loop below handles
    // one file and several alike.
    AEDesc list{typeNull, nullptr};
    if (OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list))
        return err;
    long count = 0;
    AECountItems(&list, &count);
    // Apple event lists count from 1. An item that cannot be coerced to a file URL is skipped, and
    // the rest are still recorded.
    for (long i = 1; i <= count; ++i) {
        AEDesc item{typeNull, nullptr};
        AEKeyword keyword = 0;
        if (AEGetNthDesc(&list, i, typeFileURL, &keyword, &item) != noErr)
            continue;
        // The URL arrives as raw UTF-8 bytes, so the buffer is sized from the descriptor first and
        // the bytes are then turned back into a URL to get a POSIX path.
        std::string bytes(size_t(AEGetDescDataSize(&item)), '\0');
        AEGetDescData(&item, bytes.data(), Size(bytes.size()));
        AEDisposeDesc(&item);
        auto url = Adopt(CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()),
                                              kCFStringEncodingUTF8, nullptr));
        auto path = Adopt(url ? CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle) : nullptr);
        // When no path can be made of the URL, the raw bytes are recorded instead, so a failed
        // comparison shows what was received.
        OpenedFiles().push_back(path ? CFStringGetUTF8(path.Get()) : bytes);
    }
    AEDisposeDesc(&list);
    SInt32 line = 0, column = 0;
    DescType type = 0;
    Size size = 0;
    if (AEGetParamPtr(event, 'SLln', typeSInt32, &type, &line, sizeof line, &size) == noErr && !OpenedFiles().empty())
        OpenedFiles().back() += ":" + std::to_string(line);
    if (AEGetParamPtr(event, 'SLco', typeSInt32, &type, &column, sizeof column, &size) == noErr &&
        !OpenedFiles().empty())
        OpenedFiles().back() += ":" + std::to_string(column);
    return noErr;
}

// The factory handed to RegisterDocumentType in SetUp. The fixture's Open makes its documents
// directly and does not go through it.
SmartPtr<CDocument> MakeTextDocument() { return SmartPtr<CDocument>(CZendrelTextDocument::New().Get()); }

// SetUp installs from this list and TearDown removes by it, so an event added here is cleaned up
// as well and cannot reach the next test.
const std::pair<AEEventClass, AEEventID> kServedEvents[] = {{'core', 'setd'}, {'Q*lt', 'F&Mk'}};

// A failed copy gives an empty string, the same as an empty text. An expectation of "" alone
// therefore does not tell the two apart.
std::string Text(CTextStorage* storage) {
    OSStatus err = noErr;
    auto text = Adopt(storage->CopyText(&err));
    return text ? CFStringGetUTF8(text.Get()) : std::string();
}

class DocumentCommands : public ::testing::Test {
protected:
    // The application object in place is remembered before it is replaced, since TearDown has to
    // put it back. The open handler goes into this process's own table (the false argument), so
    // the events the commands send end in the record and open nothing.
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        previous = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        manager = std::make_unique<CWindowManager>();
        manager->RegisterDocumentType('TxtD', 'TxtW', true, &MakeTextDocument);
        for (const auto& [eventClass, eventID] : kServedEvents)
            dispatcher.InstallHandler(eventClass, eventID, 0);
        AEInstallEventHandler('aevt', 'odoc', RecordOpenEvent, nullptr, false);
        // The record is shared by the whole process, so whatever a previous test left unread is
        // dropped here.
        OpenedFiles().clear();
        InstallApplicationHooks();
        // The initializer of a function's static runs once, so the languages are loaded by the
        // first test and reused by those after it in the same process.
        static const bool languagesLoaded = [] {
            XQLanguageMap::sharedLanguageMap()->loadXQLMs(NSArray::array());
            return true;
        }();
        (void)languagesLoaded;
        folder = testsupport::MakeTemporaryFolder("doccmds");
    }
    // Takes things down in the reverse of their dependence: the windows close without saving while
    // the manager, the hooks and the application object still exist, then the handlers go, then
    // the documents, then the manager. The former application object is restored last.
    void TearDown() override {
        for (auto& window : windows)
            window->Close(kAESaveOptionDontSave, nullptr);
        windows.clear();
        RemoveApplicationHooks();
        for (const auto& [eventClass, eventID] : kServedEvents)
            AERemoveEventHandler(eventClass, eventID, AEDispatcher::CommonEventCallback, false);
        AERemoveEventHandler('aevt', 'odoc', RecordOpenEvent, false);
        // Closing its window may already have taken a document out of the manager, so each one is
        // looked up by its ID and unregistered only if it is still known.
        for (auto& document : documents)
            if (manager->GetDocumentByID(long(document->GetUniqueID()), '****'))
                manager->_UnregisterDocument(document.Get());
        documents.clear();
        manager.reset();
        AEValue::SetApplication(previous.Get());
    }

    // The file written with the bytes, opened in a window of its own in front.
    CZendrelTextView* Open(const std::string& name, const std::string& bytes) {
        // The name may hold subfolders. The file is written on each call, so opening a name again
        // starts from the given bytes, whatever an earlier case saved there.
        const fs::path path = folder / name;
        WriteFile(path, bytes);
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        testsupport::FileURL url(path);
        AEFileRecord file((NSURL*)(CFURLRef)url);
        document->OpenFromFile(file, nullptr);
        // The document is registered by hand because it was made here and not by the manager.
        // TearDown undoes this.
        manager->RegisterDocument(document.Get());
        SmartPtr<CTextWindow> window(new CTextWindow(true, true));
        window->SetDocument(document.Get());
        window->Show();
        // Activation arrives through the event loop, so the loop runs until the window reports
        // itself active. Commands and dialogs that depend on the window in front would otherwise
        // meet the previous one.
        SelectWindow(window->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return window->IsActive(); });
        // Window and document are appended together, which keeps the two lists in step: Front()
        // and FrontDocument() take the last of each and so speak of the same pair.
        windows.push_back(window);
        documents.push_back(document);
        return dynamic_cast<CZendrelTextView*>(window->GetTextView());
    }
    CTextWindow& Front() { return *windows.back(); }
    CZendrelTextDocument& FrontDocument() { return *documents.back(); }
    // Sends the command to the window opened last and returns the result it stored. The starting
    // value is no expected result, so a command that is taken but never sets its result fails the
    // callers' comparison with noErr. The short loop run lets events and deferred work from the
    // command arrive before the caller looks.
    int Obey(UInt32 command) {
        int result = -12345;
        EXPECT_TRUE(Front().ObeyCommand(command, &result)) << command;
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
        return result;
    }
    // Takes the record and leaves it empty, so each call returns just what was opened since the
    // previous one. A test that loops over cases relies on this.
    std::vector<std::string> Opened() { return std::exchange(OpenedFiles(), {}); }

    AEDispatcher dispatcher;
    // The application object that was in place before SetUp. It is held here so that it stays
    // alive until TearDown sets it again.
    SmartPtr<AEValue> previous;
    SmartPtr<InertApplication> application;
    std::unique_ptr<CWindowManager> manager;
    // The smart pointers keep the windows and documents of earlier cases alive until TearDown, so
    // a test may open several and still use the views it got first.
    std::vector<SmartPtr<CTextWindow>> windows;
    std::vector<SmartPtr<CZendrelTextDocument>> documents;
    fs::path folder;
};

// Builds the expected bytes of a UTF-16 file: the mark FE FF, then each unit with its high byte
// first. "é" (U+00E9) becomes 00 E9 and a carriage return 00 0D.
std::string BigEndianWithMark(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (char16_t unit : text) {
        bytes.push_back(char(unit >> 8));
        bytes.push_back(char(unit & 0xFF));
    }
    return bytes;
}

// Gives the button's index, which is what a responder returns. A title that is not there falls
// back to the cancel button, so a renamed button makes the dialog change nothing and the test's
// expectations fail.
int ButtonNamed(const ModalQuestion& question, const std::string& title) {
    const auto found = std::find(question.buttons.begin(), question.buttons.end(), title);
    return found == question.buttons.end() ? question.cancelButton : int(found - question.buttons.begin());
}

// Chooses, in the encoding chooser's pop-up, the first encoding whose name
// holds the text, and answers OK; "Cancel" answers Cancel.
ModalResponder ChooseEncodingNamed(std::string part, bool* asked) {
    // The text is captured by value because the responder runs after this function has returned.
    // The flag is captured by address, so the caller's variable has to outlive the responder; the
    // caller declares it first for that reason.
    return [part, asked](const ModalQuestion& question) {
        *asked = true;
        if (part == "Cancel")
            return ButtonNamed(question, "Cancel");
        const ControlID id = {XQChooseTextEncodingController::kSignature, XQChooseTextEncodingController::kPopupID};
        ControlRef popup = nullptr;
        MenuRef menu = nullptr;
        // The pop-up is looked up in the window that has the focus, which is the chooser while it
        // asks. If the control or its menu cannot be had, the answer is Cancel and the saved bytes
        // then show the failure.
        if (GetControlByID(GetUserFocusWindow(), &id, &popup) != noErr ||
            GetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr) != noErr)
            return question.cancelButton;
        // Menu items count from 1, and the first name holding the text wins. Setting the control's
        // value to the item's number is what selects it.
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, item, &text);
            const std::string name = text ? CFStringGetUTF8(text) : std::string();
            if (text)
                CFRelease(text);
            if (name.find(part) != std::string::npos) {
                SetControl32BitValue(popup, item);
                return ButtonNamed(question, "OK");
            }
        }
        return question.cancelButton;
    };
}

}  // namespace

// Each case starts from the same UTF-8 file, changes encoding and line breaks, and compares the
// bytes on disk. "é" is C3 A9 at first, E9 in Latin 1 and 00 E9 in UTF-16 after the mark. The
// Cancel case shows that a dismissed chooser leaves the UTF-8 bytes as they were.
TEST_F(DocumentCommands, TheChosenEncodingAndLineBreaksAreTheBytesSaved) {
    struct Case {
        const char* encodingName;
        UInt32 lineBreaks;
        std::string saved;
    } cases[] = {
        {"ISO Latin 1", kCmdLineBreaksCRLF, "caf\xE9\r\nna\xEFve\r\n"},
        {"Unicode (UTF-16)", kCmdLineBreaksCR, BigEndianWithMark(u"caf\u00E9\rna\u00EFve\r")},
        {"Cancel", kCmdLineBreaksLF, "caf\xC3\xA9\nna\xC3\xAFve\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encodingName);
        Open("enc.txt", "caf\xC3\xA9\nna\xC3\xAFve\n");
        bool asked = false;
        // The responder has to be in place before the command is sent, and it has to live until
        // the chooser has been answered further down, so it is scoped to the whole case.
        StModalResponder answers(ChooseEncodingNamed(c.encodingName, &asked));
        EXPECT_EQ(Obey(kCmdChangeDocumentEncoding), noErr);
        ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return asked; }));  // the sheet is answered on a later turn
        // The answer has been given at this point but its effect may still be pending, so the loop
        // runs a little longer before the line breaks are changed.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
        EXPECT_EQ(Obey(c.lineBreaks), noErr);
        // With Cancel and line feeds, neither the encoding nor the line breaks differ from the
        // file. The document is marked changed by hand so that the save does not depend on an
        // earlier change.
        FrontDocument().SetDirty(true);
        ASSERT_EQ(FrontDocument().SaveToFileRecord(nullptr), noErr);
        EXPECT_EQ(ReadFile(folder / "enc.txt"), c.saved);
    }
}

// With both preferences on, changing the encoding also edits the text. One case has no block, so
// one has to be added after a line without a final line feed; the other has a block whose value
// has to be replaced. The preferences are switched off at the end because they outlive the test.
TEST_F(DocumentCommands, AnEncodingChangeWritesTheEmacsCodingVariableAsOneUndoStep) {
    CPrefManager::Shared()->SetBoolean(CFSTR("SaveDocumentState"), true);
    CPrefManager::Shared()->SetBoolean(CFSTR("WriteEmacsStateOnSave"), true);
    struct Case {
        const char* label;
        std::string text;
        std::string expectedEnd;  // what the text ends with afterwards
    } cases[] = {
        {"no block, no final line feed", "int x;", "int x;\n\n"},
        {"a block already", "int x;\n/* -*- coding: utf-8 -*- */\n", "-*- */\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CZendrelTextView* view = Open("emacs.c", c.text);
        view->SetDocumentEncoding(0x0201);  // ISO Latin 1
        const std::string text = Text(view->GetTextStorage());
        EXPECT_NE(text.find("coding: iso-8859-1"), std::string::npos) << text;
        // The old name must be gone, which shows that an existing block is rewritten and not
        // joined by a second one.
        EXPECT_EQ(text.find("utf-8"), std::string::npos) << text;
        // The first six characters are "int x;" in both cases. Searching backwards from position 0
        // can match only at the very start, so this checks that the code before the block is
        // untouched.
        EXPECT_EQ(text.rfind(c.text.substr(0, 6), 0), 0u) << text;
        auto title = Adopt(view->GetTextStorage()->CopyUndoTitle(view->GetTextStorage()->GetNewestUndoStep(), false));
        EXPECT_EQ(CFStringGetUTF8(title.Get()), "Undo Update Emacs Local Variables");
        // One undo has to bring back the exact text, including the missing final line feed of the
        // first case. The encoding stays Latin 1 afterwards: the undo step covers the text and not
        // the document's encoding.
        EXPECT_EQ(view->Undo(), noErr);
        EXPECT_EQ(Text(view->GetTextStorage()), c.text);
        EXPECT_EQ(FrontDocument().GetTextEncoding(), 0x0201u);
    }
    CPrefManager::Shared()->SetBoolean(CFSTR("SaveDocumentState"), false);
    CPrefManager::Shared()->SetBoolean(CFSTR("WriteEmacsStateOnSave"), false);
}

// The document has no edits of its own when the file changes behind it. After the reload its text
// is the new content, and it counts as unchanged because it matches the disk again.
TEST_F(DocumentCommands, CheckFileOnDiskReloadsAnOutsideChange) {
    CZendrelTextView* view = Open("outside.txt", "before\n");
    // A file system or a comparison that keeps whole seconds would see two quick writes as the
    // same time, so the wait is a little over one second.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(1100));  // a later modification time
    WriteFile(folder / "outside.txt", "after the change\n");
    Obey(102);  // Check File on Disk
    EXPECT_EQ(Text(view->GetTextStorage()), "after the change\n");
    EXPECT_FALSE(FrontDocument().IsDirty());
}

TEST_F(DocumentCommands, MarkersAreSetFromTheSelectionListedAndCleared) {
    CZendrelTextView* view = Open("marks.txt", "alpha beta\ngamma delta\n");
    // The later position is marked first, so the listing below can come out as alpha, gamma only
    // if the storage sorts by position. "alpha beta" and its line feed take 0 to 10, which puts
    // "gamma" at 11 to 16.
    const std::pair<SInt32, SInt32> selections[] = {{11, 16}, {0, 5}};
    for (const auto& [start, end] : selections) {
        view->SetSelection(start, end, -1, false, true);
        EXPECT_EQ(Obey(kCmdSetMarkerFromSelection), noErr);
    }
    CTextStorage* storage = view->GetTextStorage();
    ASSERT_EQ(storage->CountMarkers(), 2);
    const char* names[] = {"alpha", "gamma"};  // sorted by position
    for (SInt32 i = 0; i < 2; ++i) {
        SInt32 start = 0, end = 0;
        // The name returned by GetMarker is not released here, unlike the strings from the Copy
        // calls elsewhere in these tests.
        CFStringRef name = nullptr;
        ASSERT_TRUE(storage->GetMarker(i, &start, &end, &name));
        EXPECT_EQ(CFStringGetUTF8(name), names[i]);
    }
    EXPECT_TRUE(FrontDocument().IsDirty());
    // Markers count from 0, so 1 is the second by position, "gamma", and its range becomes the
    // selection.
    view->GoToMarker(1);
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 16);
    EXPECT_EQ(Obey(kCmdClearAllMarkers), noErr);
    EXPECT_EQ(storage->CountMarkers(), 0);

    // Without a selection the name is asked for, the word offered.
    view->SetSelection(13, 13, -1, false, true);
    {
        // The caret at 13 lies inside "gamma" (11 to 16). Taking the default button without typing
        // accepts the name on offer, so the marker's name below tells which word was offered.
        StModalResponder answers([](const ModalQuestion& question) { return question.defaultButton; });
        EXPECT_EQ(Obey(kCmdSetMarkerAsking), noErr);
        // The dialog is answered from the event loop after the command has returned, so the marker
        // appears later. The time limit keeps a dialog that never comes from blocking the test.
        testsupport::RunMainLoopUntil([&] { return storage->CountMarkers() == 1; }, std::chrono::seconds(3));
    }
    ASSERT_EQ(storage->CountMarkers(), 1);
    SInt32 markStart = 0, markEnd = 0;
    CFStringRef markName = nullptr;
    ASSERT_TRUE(storage->GetMarker(0, &markStart, &markEnd, &markName));
    EXPECT_EQ(CFStringGetUTF8(markName), "gamma");
}

// The pattern is anchored to the start of a line and captures the name, which \1 puts into the
// marker: "func one" gives "fn one", while "// func not" does not match. The first run uses the
// stored patterns with no dialog.
TEST_F(DocumentCommands, FindAndMarkAgainMarksEveryGrepMatchWithTheSavedPatterns) {
    CPrefManager* prefs = CPrefManager::Shared();
    prefs->SetCFString(CFSTR("FindAndMark_SearchFor"), CFSTR("^func ([a-z]+)"));
    prefs->SetCFString(CFSTR("FindAndMark_MarkWith"), CFSTR("fn \\1"));
    // With old markers cleared on each run, running again replaces the markers and does not add to
    // them.
    prefs->SetBoolean(CFSTR("FindAndMark_ClearOldMarkers"), true);
    CZendrelTextView* view = Open("marks.go", "func one() {}\n// func not\nfunc two() {}\n");
    EXPECT_EQ(Obey(kCmdFindAndMarkAgain), noErr);
    CTextStorage* storage = view->GetTextStorage();
    ASSERT_EQ(storage->CountMarkers(), 2);
    const char* names[] = {"fn one", "fn two"};
    for (SInt32 i = 0; i < 2; ++i) {
        SInt32 start = 0, end = 0;
        CFStringRef name = nullptr;
        ASSERT_TRUE(storage->GetMarker(i, &start, &end, &name));
        EXPECT_EQ(CFStringGetUTF8(name), names[i]);
    }
    // The dialog offers the saved patterns; taking them marks again.
    EXPECT_EQ(Obey(kCmdClearAllMarkers), noErr);
    {
        std::vector<std::string> asked;
        StModalResponder answers([&](const ModalQuestion& question) {
            asked.push_back(question.title);
            return question.defaultButton;
        });
        EXPECT_EQ(Obey(kCmdFindAndMark), noErr);
        testsupport::RunMainLoopUntil([&] { return storage->CountMarkers() == 2; }, std::chrono::seconds(3));
        // Find & Mark asks two questions, and the default button accepts what each one offers. The
        // two markers that return after the clearing show that the offers were the stored
        // patterns.
        EXPECT_EQ(asked.size(), 2u);
    }
    EXPECT_EQ(storage->CountMarkers(), 2);
    // A pattern that does not compile adds nothing and loses nothing.
    prefs->SetCFString(CFSTR("FindAndMark_SearchFor"), CFSTR("(unclosed"));
    // The command still reports noErr for a pattern that does not compile. Although old markers
    // are to be cleared, the two stay, so the clearing must not happen before the pattern has
    // compiled.
    EXPECT_EQ(Obey(kCmdFindAndMarkAgain), noErr);
    EXPECT_EQ(storage->CountMarkers(), 2);
    for (CFStringRef key : {CFSTR("FindAndMark_SearchFor"), CFSTR("FindAndMark_MarkWith")})
        prefs->RemovePref(key);
    prefs->RemovePref(CFSTR("FindAndMark_ClearOldMarkers"));
}

// The three files named foo form a ring: foo.c leads to foo.h, that to foo.m, and that back to
// foo.c. foobar.h shares only the beginning of the name and must never be opened.
TEST_F(DocumentCommands, GoToCounterpartCyclesThroughTheFilesOfTheSameName) {
    WriteFile(folder / "foo.h", "int foo(void);\n");
    WriteFile(folder / "foo.m", "// objc\n");
    WriteFile(folder / "foobar.h", "// another name\n");
    struct Case {
        const char* from;
        const char* opened;
    } cases[] = {{"foo.c", "foo.h"}, {"foo.h", "foo.m"}, {"foo.m", "foo.c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Open writes the file anew, so the existing content is read and passed back in to keep
        // it. foo.c has not been written when the first case starts, and that case supplies its
        // text.
        Open(c.from, ReadFile(folder / c.from).empty() ? "int foo(void) { return 0; }\n" : ReadFile(folder / c.from));
        EXPECT_EQ(Obey(kCmdGoToCounterpart), noErr);
        EXPECT_EQ(Opened(), std::vector<std::string>{(folder / c.opened).string()});
    }
    // The Emacs variable names the counterpart, whatever the names say.
    WriteFile(folder / "other" / "impl.c", "\n");
    // The variable's path is taken from the document's folder. impl.c has a different name and
    // lies in another folder, so it can be reached only through the variable.
    Open("lonely.h", "/* -*- x-counterpart: other/impl.c -*- */\n");
    EXPECT_EQ(Obey(kCmdGoToCounterpart), noErr);
    EXPECT_EQ(Opened(), std::vector<std::string>{(folder / "other" / "impl.c").string()});
    // Nothing of the same name: nothing opens.
    Open("single.txt", "text\n");
    // Finding no counterpart is not an error: the command returns noErr and sends no open event.
    EXPECT_EQ(Obey(kCmdGoToCounterpart), noErr);
    EXPECT_TRUE(Opened().empty());
}

TEST_F(DocumentCommands, AnIncludedFileOpensFromBesideTheDocumentOrTheSystemFolders) {
    WriteFile(folder / "src" / "local.h", "\n");
    // A header in /usr/local/include could be found before the one in /usr/include. The exact path
    // is therefore expected only where /usr/include alone has the file; on other machines that
    // item is opened without a check.
    const bool haveStdio = fs::is_regular_file("/usr/include/stdio.h") && !fs::exists("/usr/local/include/stdio.h");
    CZendrelTextView* view = Open("src/main.c",
                                  "#include \"local.h\"\n#include \"missing.h\"\n#include <stdio.h>\n"
                                  "int main(void) { return 0; }\n");
    CTextStorage* storage = view->GetTextStorage();
    // The language is set and the text rescanned first, because the menu is built from what the
    // scanner found in the text.
    storage->SetLanguage('C   ', true);
    ASSERT_EQ(storage->RescanIfNeeded(), noErr);
    SInt16 current = 0;
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
    // With these flags the menu holds the three included files and leaves out the function main,
    // hence the count of 3 below.
    ASSERT_EQ(storage->BuildFunctionMenu(true, false, menu, &current, 0), noErr);
    ASSERT_EQ(CountMenuItems(menu), 3);
    std::vector<std::string> titles;
    // The titles are copied out before the menu is released, since they are needed to tell which
    // file each item number stands for.
    for (SInt16 item = 1; item <= 3; ++item) {
        CFStringRef title = nullptr;
        CopyMenuItemTextAsCFString(menu, MenuItemIndex(item), &title);
        titles.push_back(title ? CFStringGetUTF8(title) : "");
        if (title)
            CFRelease(title);
    }
    ReleaseMenu(menu);
    for (SInt16 item = 1; item <= 3; ++item) {
        SCOPED_TRACE(titles[size_t(item - 1)]);
        // The item number is the position in the menu just built, counted from 1. The expectation
        // is picked by title, so the test does not depend on the order in which the menu lists the
        // files.
        view->OpenIncludedFile(item);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
        const std::vector<std::string> opened = Opened();
        const std::string& title = titles[size_t(item - 1)];
        if (title == "local.h") {
            EXPECT_EQ(opened, std::vector<std::string>{(folder / "src" / "local.h").string()});
        } else if (title == "stdio.h" && haveStdio) {
            EXPECT_EQ(opened, std::vector<std::string>{"/usr/include/stdio.h"});
        } else if (title == "missing.h") {
            EXPECT_TRUE(opened.empty());
        }
    }
}

// A page with a script, opened as a person opens it, lists what its markup
// names in the function pop-up (the pop-up's menu is built from here).
TEST_F(DocumentCommands, AnHTMLPageWithAScriptFillsItsFunctionMenu) {
    // The language is not set by hand here, unlike in the C tests: it has to come from opening the
    // file, and the next check confirms that before the scan is used.
    CZendrelTextView* view = Open("page.html",
                                  "<html><head><title>Notes</title>\n<script type=\"text/javascript\">\n"
                                  "function go() { return 1; }\n</script></head>\n<body>\n<h1>Intro</h1>\n"
                                  "<p>text</p>\n<h2>Details</h2>\n</body></html>\n");
    CTextStorage* storage = view->GetTextStorage();
    EXPECT_EQ(storage->GetLanguageCode(), OSType('HTML'));
    ASSERT_EQ(storage->RescanIfNeeded(), noErr);
    SInt16 current = 0;
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
    ASSERT_EQ(storage->BuildFunctionMenu(false, true, menu, &current, 0), noErr);
    std::string titles;
    // Joins the titles with "|" so that a failure can print the whole menu. The checks below look
    // for single titles, so the menu may hold further items and may order them as it likes.
    for (SInt16 item = 1; item <= SInt16(CountMenuItems(menu)); ++item) {
        CFStringRef title = nullptr;
        CopyMenuItemTextAsCFString(menu, MenuItemIndex(item), &title);
        titles += (title ? CFStringGetUTF8(title) : std::string()) + "|";
        if (title)
            CFRelease(title);
    }
    ReleaseMenu(menu);
    EXPECT_NE(titles.find("Notes"), std::string::npos) << titles;
    EXPECT_NE(titles.find("Intro"), std::string::npos) << titles;
    EXPECT_NE(titles.find("Details"), std::string::npos) << titles;
}

// The insert panels with their options set in the accessory, as a person
// clicks them: the option is stored, and the text inserted follows it.
TEST_F(DocumentCommands, TheInsertPanelsInsertFilesPathsAndListings) {
    // The two names tell number order from letter order: by letters file10 comes before file2, by
    // numbers file2 comes first. The expected texts have file2 first although file10 is chosen
    // first in the panel.
    WriteFile(folder / "in" / "file10.txt", "ten\n");
    WriteFile(folder / "in" / "file2.txt", "two\n");
    WriteFile(folder / "in" / "sub" / "deep.txt", "deep\n");
    WriteFile(folder / "in" / ".hidden", "h\n");
    const std::string sep(80, '-');
    const std::string in = (folder / "in").string();
    // The expected texts fix the format. Separators put 80 dashes and "name:" before each file.
    // Paths are joined by line feeds with none at the end. A listing gives each folder as "name:"
    // with its content one tab deeper, so deep.txt inside sub gets two tabs.
    struct Case {
        const char* label;
        UInt32 command;
        std::vector<fs::path> chosen;
        std::vector<std::pair<std::string, bool>> offered;  // the accessory's options as the panel opens
        const char* click;                                  // the option clicked, or none
        const char* storedKey;                              // the preference the click sets, or none
        std::string inserted;                               // between "<" and ">"
    } cases[] = {
        {"contents, sorted", kCmdInsertFileContents, {folder / "in" / "file10.txt", folder / "in" / "file2.txt"},
         {{"Include separators", false}}, nullptr, nullptr, "two\nten\n"},
        {"contents with separators", kCmdInsertFileContents,
         {folder / "in" / "file10.txt", folder / "in" / "file2.txt"}, {{"Include separators", false}},
         "Include separators", "InsertFilesIncludesSeparators",
         sep + "\nfile2.txt:\ntwo\n" + sep + "\nfile10.txt:\nten\n"},
        {"paths", kCmdInsertFilePaths, {folder / "in" / "file2.txt", folder / "in" / "sub"}, {}, nullptr, nullptr,
         (folder / "in" / "file2.txt").string() + "\n" + (folder / "in" / "sub").string()},
        {"listing", kCmdInsertFolderListing, {folder / "in"},
         {{"Show invisible items", false}, {"Indented list", true}, {"Flat list of full paths", false}}, nullptr,
         nullptr, "in:\n\tfile2.txt\n\tfile10.txt\n\tsub:\n\t\tdeep.txt\n"},
        {"listing with invisibles", kCmdInsertFolderListing, {folder / "in"},
         {{"Show invisible items", false}, {"Indented list", true}, {"Flat list of full paths", false}},
         "Show invisible items", "InsertListingShowInvisibles",
         "in:\n\t.hidden\n\tfile2.txt\n\tfile10.txt\n\tsub:\n\t\tdeep.txt\n"},
    };
    // The options are stored as preferences and set the state in which the next panel opens. They
    // are removed before each case, so that the offered options are the defaults and not the
    // choice of the case before.
    const CFStringRef keys[] = {CFSTR("InsertFilesIncludesSeparators"), CFSTR("InsertListingShowInvisibles"),
                                CFSTR("InsertListingUseFlatStyle")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (CFStringRef key : keys)
            CPrefManager::Shared()->RemovePref(key);
        CZendrelTextView* view = Open("target.txt", "<>");
        // The caret is put between the two brackets, so the final comparison also shows that the
        // insertion lands at the caret and leaves both sides alone.
        view->SetSelection(1, 1, -1, false, true);
        StModalResponder answers([&](const ModalQuestion& question) {
            // The options are compared before anything is clicked, as they stand when the panel
            // opens. The click and the chosen files come after that, and the default button then
            // confirms the panel.
            EXPECT_EQ(question.options, c.offered);
            if (c.click) {
                EXPECT_TRUE(question.clickOption(c.click));
            }
            for (const fs::path& path : c.chosen)
                EXPECT_TRUE(question.choosePath(path.string())) << path;
            return question.defaultButton;
        });
        EXPECT_EQ(Obey(c.command), noErr);
        // The untouched text "<>" has two characters, so a size above 2 means that the insertion
        // has happened.
        testsupport::RunMainLoopUntil([&] { return Text(view->GetTextStorage()).size() > 2; });
        EXPECT_EQ(Text(view->GetTextStorage()), "<" + c.inserted + ">");
        if (c.storedKey) {
            auto key = Adopt(CFStringCreateWithUTF8(c.storedKey));
            // The click has to reach the preference as well as this one insertion, because the
            // next panel reads its state from there.
            EXPECT_TRUE(CPrefManager::Shared()->GetBoolean(key.Get()));
        }
        // However many files were chosen, a single undo brings back "<>".
        EXPECT_EQ(view->Undo(), noErr);
        EXPECT_EQ(Text(view->GetTextStorage()), "<>");
    }
    // The flat style chosen in the listing panel is kept for the next one.
    for (CFStringRef key : keys)
        CPrefManager::Shared()->RemovePref(key);
    CZendrelTextView* view = Open("flat.txt", "");
    {
        StModalResponder answers([&](const ModalQuestion& question) {
            EXPECT_TRUE(question.clickOption("Flat list of full paths"));
            EXPECT_TRUE(question.choosePath(in));
            return question.defaultButton;
        });
        EXPECT_EQ(Obey(kCmdInsertFolderListing), noErr);
        testsupport::RunMainLoopUntil([&] { return !Text(view->GetTextStorage()).empty(); });
    }
    // In the flat style deep.txt appears with its full path, which the indented style never
    // writes, so finding it proves that the clicked option was used at once.
    EXPECT_NE(Text(view->GetTextStorage()).find(in + "/sub/deep.txt"), std::string::npos) << Text(view->GetTextStorage());
    EXPECT_TRUE(CPrefManager::Shared()->GetBoolean(CFSTR("InsertListingUseFlatStyle")));
    // Opens the panel once more just to read its options. Flat is now on and Indented off without
    // a further click, so the two exclude each other. Cancel keeps this panel from inserting
    // anything.
    StModalResponder again([&](const ModalQuestion& question) {
        const std::vector<std::pair<std::string, bool>> offered = {
            {"Show invisible items", false}, {"Indented list", false}, {"Flat list of full paths", true}};
        EXPECT_EQ(question.options, offered);
        return question.cancelButton;
    });
    EXPECT_EQ(Obey(kCmdInsertFolderListing), noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    for (CFStringRef key : keys)
        CPrefManager::Shared()->RemovePref(key);
}

// The readable file comes first in the list, yet the text stays "kept". All files therefore have
// to be read before the text is touched, and one failure gives up the whole insertion with an
// error.
TEST_F(DocumentCommands, AFileThatCannotBeReadInsertsNothing) {
    CZendrelTextView* view = Open("keep.txt", "kept");
    WriteFile(folder / "good.txt", "good\n");
    const std::vector<std::string> paths = {(folder / "good.txt").string(), (folder / "gone.txt").string()};
    EXPECT_NE(view->InsertFiles(paths, false), noErr);
    EXPECT_EQ(Text(view->GetTextStorage()), "kept");
    EXPECT_NE(view->InsertListing({(folder / "gone").string()}, false, false), noErr);
}

// The steps show wrapping at both ends: from the start of the text Next goes to a, b, c and then a
// again, and Previous from a goes to c and then b. Each step starts from the selection the one
// before it left, so their order matters.
TEST_F(DocumentCommands, NextAndPreviousFunctionWrapAndEnclosingFunctionEnds) {
    const std::string text = "int a(void) {\n  return 1;\n}\nint b(void) {\n  return 2;\n}\nint c(void) {\n  return 3;\n}\n";
    CZendrelTextView* view = Open("funcs.c", text);
    CTextStorage* storage = view->GetTextStorage();
    storage->SetLanguage('C   ', true);
    ASSERT_EQ(storage->RescanIfNeeded(), noErr);
    ASSERT_GE(storage->CountFunctions(), 3);
    // Reads the selected characters out of the whole text. The functions are named by one letter,
    // so a selection covering more than the name fails the comparison.
    const auto selectedName = [&] {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        return Text(storage).substr(size_t(start), size_t(end - start));
    };
    struct Step {
        UInt32 command;
        const char* selected;
    } steps[] = {{kCmdNextFunction, "a"},     {kCmdNextFunction, "b"},     {kCmdNextFunction, "c"},
                 {kCmdNextFunction, "a"},     {kCmdPreviousFunction, "c"}, {kCmdPreviousFunction, "b"}};
    view->SetSelection(0, 0, -1, false, true);
    for (const Step& step : steps) {
        EXPECT_EQ(Obey(step.command), noErr);
        EXPECT_EQ(selectedName(), step.selected) << step.command;
    }
    // Inside b: to its start, then to its end.
    const SInt32 inside = SInt32(text.find("return 2"));
    view->SetSelection(inside, inside, -1, false, true);
    EXPECT_EQ(Obey(kCmdEnclosingFunctionStart), noErr);
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    // The function b begins at 32, at its name, and not at 28 where "int" stands.
    EXPECT_EQ(start, SInt32(text.find("b(void)")));  // where the scanner starts the function
    EXPECT_EQ(Obey(kCmdEnclosingFunctionEnd), noErr);
    view->GetSelection(&start, &end);
    // After the move the selection starts at the closing brace of b, at 54, and not behind it.
    EXPECT_EQ(text[size_t(start)], '}');

    // In a text without functions Next Function still succeeds, and it moves the caret from 10 to
    // the start of the text.
    CZendrelTextView* plain = Open("plain.txt", "no functions here\nat all\n");
    plain->SetSelection(10, 10, -1, false, true);
    EXPECT_EQ(Obey(kCmdNextFunction), noErr);
    plain->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
}

// The global default is 4 and the one for C is 8. A view still at 4 counts as never adjusted and
// takes 8; a view set to 3 keeps 3. A width chosen by hand therefore has to differ from the global
// default to be recognized.
TEST_F(DocumentCommands, ALanguagesTabWidthReachesOnlyViewsStillAtTheGlobalDefault) {
    CPrefManager* prefs = CPrefManager::Shared();
    Open("first.c", "\n")->GetTextStorage()->SetLanguage('C   ', true);  // the languages are known by name
    prefs->SetShort(CFSTR("EditorDefaultTabWidth"), 4);
    auto languageKey = Adopt(CPrefManager::CopyKeyForLanguage('C   ', CFSTR("EditorDefaultTabWidth")));
    // If the language had no key of its own, the value stored below would overwrite the global
    // default and both cases would lose their meaning, so the test stops here.
    ASSERT_NE(CFStringCompare(languageKey.Get(), CFSTR("EditorDefaultTabWidth"), 0), kCFCompareEqualTo);
    SInt16 eight = 8;
    auto value = Adopt(CFNumberCreate(nullptr, kCFNumberSInt16Type, &eight));
    prefs->SetValue(languageKey.Get(), value.Get());
    struct Case {
        SInt16 userWidth;  // 0: left at the global default
        SInt16 expected;
    } cases[] = {{0, 8}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userWidth);
        CZendrelTextView* view = Open("tabs.c", "int x;\n");
        // The width is set explicitly in both cases, so the outcome does not depend on what
        // opening the file applied.
        view->SetTabWidth(c.userWidth ? c.userWidth : 4);
        view->GetTextStorage()->SetLanguage('C   ', true);
        view->ApplyDocumentLanguagePreferences(false);
        EXPECT_EQ(view->GetTabWidth(), c.expected);
    }
    prefs->RemovePref(languageKey.Get());
    prefs->RemovePref(CFSTR("EditorDefaultTabWidth"));
}

// The document lies in src, so "../include/a.h" has to lead to include/a.h, and the path arrives
// without the "..". The second case shows that blanks and a line feed around the selected path are
// dropped. A file that does not exist opens nothing.
TEST_F(DocumentCommands, OpenSelectionOpensAPathRelativeToTheDocumentsFolder) {
    WriteFile(folder / "include" / "a.h", "\n");
    struct Case {
        const char* selected;
        std::vector<std::string> opened;
    } cases[] = {
        {"../include/a.h", {(folder / "include" / "a.h").string()}},
        {"  ../include/a.h\n", {(folder / "include" / "a.h").string()}},
        {"../include/missing.h", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        const std::string text = std::string("see ") + c.selected + " here";
        CZendrelTextView* view = Open("src/open.c", text);
        // "see " takes the first four characters. The first path has 14, which makes its selection
        // 4 to 18.
        view->SetSelection(4, SInt32(4 + std::strlen(c.selected)), -1, false, true);
        // The result is left unchecked because one of the cases names a missing file; what was
        // opened is compared instead.
        Obey(kCmdOpenSelection);
        EXPECT_EQ(Opened(), c.opened);
        EXPECT_EQ(Text(view->GetTextStorage()), text);  // nothing in the text changes
    }
}

// A selected name followed by a line reference opens the file at that line
// (and column); the selection grows over the reference.
TEST_F(DocumentCommands, OpenSelectionTakesTheLineReferenceAfterTheName) {
    const std::string header = (folder / "src" / "lines.h").string();
    WriteFile(header, "one\ntwo\nthree\n");
    struct Case {
        const char* text;
        const char* opened;
        const char* selected;
    } cases[] = {
        {"see lines.h:2 here", ":2", "lines.h:2"},
        {"see lines.h:12:3 here", ":12:3", "lines.h:12:3"},
        {"see lines.h here", "", "lines.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CZendrelTextView* view = Open("src/refs.c", c.text);
        // Only "lines" is selected, so the command has to widen over ".h" before it can take the
        // numbers. In the first case the selection grows from 4 to 9 to 4 to 13.
        view->SetSelection(4, 9, -1, false, true);  // "lines"
        Obey(kCmdOpenSelection);
        EXPECT_EQ(Opened(), std::vector<std::string>{header + c.opened});
        OSErr err = noErr;
        auto selected = Adopt(view->CopySelectedText(&err));
        EXPECT_EQ(selected ? CFStringGetUTF8(selected.Get()) : std::string(), c.selected);
    }
}

// Stepping to the next occurrence of a live match makes its string the
// literal search string, whole words as the match was, so Find Again goes on.
TEST_F(DocumentCommands, NextOccurrenceLeavesItsStringAsTheSearchString) {
    // The command leaves its string in the find manager, so one has to exist for this test. It
    // starts with another string, grep on and case sensitivity on, so that each expectation at the
    // end needs a real change.
    CFindManager find;
    find.SetSearchStrings(CFSTR("old"), nullptr, kSearchModeGrep, false);
    find.SetBooleanOption('Case', true);
    CZendrelTextView* view = Open("tea.txt", "tea and tea and tea\n");
    view->SetSelection(0, 3, -1, false, true);
    OSErr err = noErr;
    // CopySelectionRanges hands the list over to the caller, and the unique_ptr deletes it. The
    // view gets a plain pointer that is valid until the end of the test.
    std::unique_ptr<CRangeList> selection(view->CopySelectionRanges(&err));
    view->StartInstanceHighlight(selection.get());
    // The matches are collected while the event loop runs. Stepping before all three are known
    // could miss the next one, so the test waits for the full count.
    testsupport::RunMainLoopUntil([&] { return view->GetLiveMatchRanges()->GetCount() == 3; },
                                  std::chrono::seconds(2));
    ASSERT_EQ(view->GetLiveMatchRanges()->GetCount(), 3);
    Obey(kCmdNextOccurrence);
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    // The word stands at 0, 8 and 16. The first is selected, so the next occurrence starts at 8.
    EXPECT_EQ(start, 8);
    CFStringRef search = nullptr, replacement = nullptr;
    OSType mode = 0;
    ASSERT_EQ(find.CopySearchStrings(&search, &replacement, &mode), noErr);
    // Both strings come from a Copy call and belong to the test. Adopting them releases them at
    // the end, and the plain pointer stays usable until then.
    auto kept = Adopt(search), keptReplacement = Adopt(replacement);
    EXPECT_EQ(CFStringGetUTF8(search), "tea");
    EXPECT_EQ(mode, OSType(kSearchModeLiteral));
    EXPECT_TRUE(find.GetBooleanOption('Wrds'));
    EXPECT_FALSE(find.GetBooleanOption('Case'));
    const auto& entries = find.History().Entries();
    // The history has to hold the same search with the same settings, literal and whole word, so
    // that it can be chosen again later.
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const SearchHistoryEntry& entry) {
        return entry.search == u"tea" && !entry.grep && entry.entireWord;
    }));
}

namespace {

// A control of the dialog in front (the one with the keyboard focus).
ControlRef TextCommandControl(SInt32 id) {
    // Returns null when the focused window has no such control, for example when the dialog is not
    // up. Callers have to check for that.
    const ControlID controlID = {TextCommandController::kSignature, id};
    ControlRef control = nullptr;
    GetControlByID(GetUserFocusWindow(), &controlID, &control);
    return control;
}

// The failed assertion leaves just this function, not the test that called it, so the caller goes
// on without the click.
void ClickTextCommandControl(SInt32 id) {
    ControlRef control = TextCommandControl(id);
    ASSERT_NE(control, nullptr) << id;
    textviewtest::ClickControl(control);
}

// Clicks into the field, selects what it holds and types the text over it.
void TypeIntoTextCommandField(SInt32 id, const std::string& text) {
    ClickTextCommandControl(id);
    WindowRef window = GetUserFocusWindow();
    // Select All and Delete empty the field first, so typing an empty string clears whatever the
    // dialog had filled in. The characters are sent byte by byte, which is right for ASCII text
    // only.
    PlatformDeliverKey(window, 'a', cmdKey, true);
    PlatformDeliverKeyCode(window, kVK_Delete, 0, 0);
    for (char c : text)
        PlatformDeliverKey(window, UniChar(c), 0, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

}  // namespace

// The marker pop-up after the bar's six fixed items: a separator, then the
// named markers in storage order, leading white space turned into the
// indent; a name such as "-" is an item, not a separator. Choosing an item
// selects its marker, even with a nameless marker before it.
TEST_F(DocumentCommands, TheMarkerPopupListsNamedMarkersIndentedByTheirLeadingSpace) {
    CZendrelTextView* view = Open("markers.txt", "alpha beta gamma delta\n");
    CTextStorage* storage = view->GetTextStorage();
    storage->AddMarker(0, 5, CFSTR("Setup"), false);
    storage->AddMarker(6, 10, CFSTR(""), false);  // no name: no item
    storage->AddMarker(11, 16, CFSTR("  Setup"), false);
    storage->AddMarker(17, 22, CFSTR("-"), false);
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    for (int i = 0; i < 6; ++i)
        AppendMenuItemTextWithCFString(menu, CFSTR("fixed"), 0, 0, nullptr);
    ASSERT_EQ(view->UpdateMarkerPopup(menu), noErr);
    // Six fixed items, one separator and three named markers make ten. The fourth marker, which
    // has no name, gets no item.
    ASSERT_EQ(CountMenuItems(menu), 10);
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(menu, 7, &attributes);
    EXPECT_TRUE(attributes & kMenuItemAttrSeparator);
    const std::pair<const char*, UInt32> expected[] = {{"Setup", 0}, {"Setup", 2}, {"-", 0}};
    for (MenuItemIndex item = 8; item <= 10; ++item) {
        CFStringRef title = nullptr;
        CopyMenuItemTextAsCFString(menu, item, &title);
        auto kept = Adopt(title);
        // The starting value is none of the expected indents, so a call that leaves it alone is
        // noticed. The two spaces before the second "Setup" become an indent of 2 and vanish from
        // the title.
        UInt32 indent = 99;
        GetMenuItemIndent(menu, item, &indent);
        GetMenuItemAttributes(menu, item, &attributes);
        EXPECT_EQ(CFStringGetUTF8(title), expected[item - 8].first);
        EXPECT_EQ(indent, expected[item - 8].second);
        EXPECT_FALSE(attributes & kMenuItemAttrSeparator);
    }
    for (MenuItemIndex item = 1; item <= 5; ++item)
        EXPECT_TRUE(IsMenuItemEnabled(menu, item)) << item;
    // Item 9 is the second named marker, "  Setup" at 11 to 16. Counting item numbers straight
    // into the storage would give 9 - 8 = 1, which is the nameless marker at 6 to 10, so the
    // nameless ones have to be skipped in the count.
    view->ChooseMarkerPopupItem(9);
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 16);
    ReleaseMenu(menu);
}

// Clear Markers clears the markers whose names hold the text typed (any
// case), only those within the selection when asked; Clear All all of them.
TEST_F(DocumentCommands, ClearMarkersTakesTheMarkersItsDialogNames) {
    // "set" matches "Setup" and "reset" in any case and leaves "other". An empty text matches
    // every name: limited to the selection 11 to 22 it takes just "reset" at 11 to 16, and without
    // the limit it takes all three.
    struct Row {
        const char* typed;
        bool inSelection;
        std::vector<std::string> left;
    } rows[] = {
        {"set", false, {"other"}},
        {"", true, {"Setup", "other"}},
        {"", false, {}},
    };
    for (const Row& row : rows) {
        CZendrelTextView* view = Open("clear.txt", "alpha beta gamma delta\n");
        CTextStorage* storage = view->GetTextStorage();
        storage->AddMarker(0, 5, CFSTR("Setup"), false);
        storage->AddMarker(6, 10, CFSTR("other"), false);
        storage->AddMarker(11, 16, CFSTR("reset"), false);
        view->SetSelection(11, 22, -1, false, true);
        // The responder works the dialog as a person would, before it is confirmed with the first
        // button. Field 10 takes the text, and control 11 limits the clearing to the selection.
        StModalResponder responder([&](const ModalQuestion&) {
            TypeIntoTextCommandField(10, row.typed);
            if (row.inSelection)
                ClickTextCommandControl(11);
            return 0;
        });
        EXPECT_EQ(Obey(kCmdClearMarkers), noErr);
        testsupport::RunMainLoopUntil([&] { return storage->CountMarkers() < 3; }, std::chrono::seconds(2));
        std::vector<std::string> left;
        for (SInt32 i = 0; i < storage->CountMarkers(); ++i) {
            SInt32 start = 0, end = 0;
            CFStringRef name = nullptr;
            if (storage->GetMarker(i, &start, &end, &name))
                left.push_back(CFStringGetUTF8(name));
        }
        EXPECT_EQ(left, row.left) << row.typed << row.inSelection;
        EXPECT_TRUE(FrontDocument().IsDirty());
        // The choices of one row must not carry over to the next dialog. The third row never
        // clicks control 11 and counts on it being off after the second row turned it on.
        CPrefManager::Shared()->RemovePref(CFSTR("ClearMarkers_NameContains"));
        CPrefManager::Shared()->RemovePref(CFSTR("ClearMarkers_InSelection"));
    }
}

TEST_F(DocumentCommands, TheMenusOfferTheCommandsAndChoosingOneReachesTheView) {
    // The items and the route from a command to the view need a real menu bar, which SetUp does
    // not build.
    ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
    CMenuManager::Get()->SetModalState(true, false);  // the launch completed
    WriteFile(folder / "menu.h", "\n");
    CZendrelTextView* view = Open("menu.c", "alpha beta\n");
    // Some of the commands act on a selection, so there has to be one for all of them to be on at
    // the same time.
    view->SetSelection(0, 5, -1, false, true);
    const UInt32 commands[] = {kCmdOpenSelection,        kCmdChangeDocumentEncoding, kCmdLineBreaksCRLF,
                               kCmdInsertFileContents,   kCmdInsertFilePaths,        kCmdInsertFolderListing,
                               kCmdSetMarkerAsking,      kCmdSetMarkerFromSelection, kCmdFindAndMark,
                               kCmdFindAndMarkAgain,     kCmdGoToCounterpart,        kCmdNextFunction,
                               kCmdPreviousFunction,     kCmdEnclosingFunctionStart, kCmdEnclosingFunctionEnd,
                               kCmdEducateQuotes,        kCmdStraightenQuotes,       kCmdSortLines,
                               kCmdNumberLines,          kCmdPrefixSuffixLines,      kCmdProcessDuplicateLines,
                               kCmdProcessLinesContaining};
    for (UInt32 command : commands) {
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item), noErr) << command;
        // An item's state is brought up to date only when it is asked for, as happens when a menu
        // opens, so this has to come before IsMenuItemEnabled.
        UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
        EXPECT_TRUE(IsMenuItemEnabled(menu, item)) << command;
    }
    // Without markers Clear All Markers is off.
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, kCmdClearAllMarkers, 1, &menu, &item), noErr);
    UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
    EXPECT_FALSE(IsMenuItemEnabled(menu, item));
    // Choosing an item goes through the command event to the focused view.
    const HICommand setMarker = {0, kCmdSetMarkerFromSelection, {nullptr, 0}};
    // Unlike Obey, this does not address the window directly: the command starts at the focus and
    // has to find its own way to the view. The marker and the opened menu.h below show that it
    // arrived.
    EXPECT_EQ(ProcessHICommand(&setMarker), noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(view->GetTextStorage()->CountMarkers(), 1);
    const HICommand counterpart = {0, kCmdGoToCounterpart, {nullptr, 0}};
    EXPECT_EQ(ProcessHICommand(&counterpart), noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(Opened(), std::vector<std::string>{(folder / "menu.h").string()});
}

TEST_F(DocumentCommands, TheContextualMenuSetsMarkersAndOffersTheTextSearches) {
    // Both groups of items depend on these preferences, which are switched on here and removed at
    // the end so that other tests see the defaults.
    CPrefManager* prefs = CPrefManager::Shared();
    prefs->SetBoolean(CFSTR("ContextMenuMarkers"), true);
    prefs->SetBoolean(CFSTR("ContextMenuTextSearching"), true);
    CZendrelTextView* view = Open("context.txt", "alpha beta\n");
    view->SetSelection(6, 10, -1, false, true);
    // The last argument names the item to choose, so this call both returns the titles and sets
    // the marker that is checked below. Without that argument, as for the caret further down, the
    // titles are just read.
    const std::string menu = textviewtest::RightClickMenuTitles(view, Front().GetWindowRef(), "Set Marker from Selection");
    for (const char* title : {"Set Marker…", "Set Marker from Selection", "Find Selected Text",
                              "Use Selection for Replace (grep)"})
        EXPECT_NE(menu.find(title), std::string::npos) << title << " in " << menu;
    ASSERT_EQ(view->GetTextStorage()->CountMarkers(), 1);
    SInt32 start = 0, end = 0;
    CFStringRef name = nullptr;
    ASSERT_TRUE(view->GetTextStorage()->GetMarker(0, &start, &end, &name));
    EXPECT_EQ(CFStringGetUTF8(name), "beta");
    // A caret has no marker-from-selection or text-searching items.
    view->SetSelection(3, 3, -1, false, true);
    const std::string caretMenu = textviewtest::RightClickMenuTitles(view, Front().GetWindowRef());
    EXPECT_NE(caretMenu.find("Set Marker…"), std::string::npos) << caretMenu;
    EXPECT_EQ(caretMenu.find("Set Marker from Selection"), std::string::npos) << caretMenu;
    EXPECT_EQ(caretMenu.find("Find Selected Text"), std::string::npos) << caretMenu;
    prefs->RemovePref(CFSTR("ContextMenuMarkers"));
    prefs->RemovePref(CFSTR("ContextMenuTextSearching"));
}

// The definitions submenu of a right click on a word: the tags file that
// ctags wrote for the folder names three definitions (show all, a separator,
// then each "file:line - folder"); choosing one opens its file at its line.
// A word of one definition gets a submenu of one item.
TEST_F(DocumentCommands, TheDefinitionsSubmenuOpensTheChosenDefinition) {
    CTagManager* tags = CTagManager::GetShared();
    if (tags->CtagsPath().empty() || tags->ReadtagsPath().empty())
        GTEST_SKIP() << "ctags and readtags are not installed";
    WriteFile(folder / "lib" / "a.c", "int shared(void) { return 1; }\nint single(void) { return 0; }\n");
    WriteFile(folder / "lib" / "b.c", "\nint shared(void) { return 2; }\n");
    WriteFile(folder / "lib" / "c.c", "\n\nint shared(void) { return 3; }\n");
    CZendrelTextView* view = Open("lib/main.c", "int main(void) { return shared() + single(); }\n");
    // ctags adds line numbers to its entries only with the n field, and the submenu shows them.
    // The tags file is written one folder above the sources, so it has to be found from the
    // document's folder upwards.
    const ChildProcessResult made =
        ChildProcess({tags->CtagsPath(), "-R", "--fields=+n", "-f", (folder / "tags").string(), (folder / "lib").string()})
            .Run();
    ASSERT_TRUE(made.ExitedWithStatusZero()) << made.standardError;
    const std::string lib = (folder / "lib").string();
    // "shared" covers 24 to 30 and "single" 35 to 41, so the carets at 26 and 38 each lie within
    // their word.
    view->SetSelection(26, 26, -1, false, true);  // in "shared"
    const std::string menu = textviewtest::RightClickMenuTitles(view, Front().GetWindowRef(), "b.c:2 - " + lib);
    // The title text writes a submenu in braces, its items parted by "|" and a separator as "-".
    // The whole submenu is compared at once, which fixes its count and its order as well.
    EXPECT_NE(menu.find("Definitions (3){Show All Definitions|-|a.c:1 - " + lib + "|b.c:2 - " + lib + "|c.c:3 - " +
                        lib + "}"),
              std::string::npos)
        << menu;
    // The open event is delivered by the event loop after the menu has closed, so the record fills
    // a little later.
    testsupport::RunMainLoopUntil([&] { return !OpenedFiles().empty(); }, std::chrono::seconds(2));
    EXPECT_EQ(Opened(), std::vector<std::string>{lib + "/b.c:2"});

    view->SetSelection(38, 38, -1, false, true);  // in "single"
    const std::string one = textviewtest::RightClickMenuTitles(view, Front().GetWindowRef());
    EXPECT_NE(one.find("Definitions (1){a.c:2 - " + lib + "}"), std::string::npos) << one;
    // Over two ranges, nothing of the word.
    CRangeList ranges;
    ranges.AddRange(0, 3);
    // This range lies in "shared", which offered definitions a moment ago. Their absence now is
    // due to the second range and not to the place of the click.
    ranges.AddRange(26, 28);
    ASSERT_EQ(view->SetSelectionRanges(&ranges), noErr);
    EXPECT_EQ(textviewtest::RightClickMenuTitles(view, Front().GetWindowRef()).find("Definitions"), std::string::npos);
}

// Find and Replace in Selection from the contextual menu: the current search
// listed only where it falls in the selection, and replaced only there as one
// undo step, the selection covering the changed text.
TEST_F(DocumentCommands, TheContextualMenuFindsAndReplacesInTheSelection) {
    // The search items are menu commands: they reach the view through the menu bar.
    ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
    CMenuManager::Get()->SetModalState(true, false);  // the launch completed
    CFindManager find;
    find.SetSearchStrings(CFSTR("cat"), CFSTR("dog"), kSearchModeLiteral, false);
    CPrefManager* prefs = CPrefManager::Shared();
    prefs->SetBoolean(CFSTR("ContextMenuTextSearching"), true);
    CZendrelTextView* view = Open("pets.txt", "cat cat cat cat cat\n");
    // The five words start at 0, 4, 8, 12 and 16. The range 4 to 15 holds the middle three, so the
    // first and the last show whether the replacing went beyond it.
    view->SetSelection(4, 15, -1, false, true);  // "cat cat cat"
    const std::string menu =
        textviewtest::RightClickMenuTitles(view, Front().GetWindowRef(), "Replace “cat” with “dog” in Selection");
    EXPECT_NE(menu.find("Find “cat” in Selection|Replace “cat” with “dog” in Selection"), std::string::npos) << menu;
    testsupport::RunMainLoopUntil([&] { return Text(view->GetTextStorage()) != "cat cat cat cat cat\n"; });
    EXPECT_EQ(Text(view->GetTextStorage()), "cat dog dog dog cat\n");
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    // Both words have three letters, so the changed text still covers 4 to 15.
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 15);
    EXPECT_EQ(view->Undo(), noErr);
    EXPECT_EQ(Text(view->GetTextStorage()), "cat cat cat cat cat\n");
    // Without a replacement the item deletes.
    find.SetSearchStrings(CFSTR("cat"), CFSTR(""), kSearchModeLiteral, false);
    // The range holds "cat cat". The item is looked for but not chosen, so nothing is deleted
    // here; the check is about its title alone.
    view->SetSelection(0, 7, -1, false, true);
    EXPECT_NE(textviewtest::RightClickMenuTitles(view, Front().GetWindowRef()).find("Delete “cat” in Selection"),
              std::string::npos);
    prefs->RemovePref(CFSTR("ContextMenuTextSearching"));
}

// The Replace All commands: within the selection (435, 441), from it on
// (433) and from the top (409).
TEST_F(DocumentCommands, ReplaceAllCommandsKeepToTheirPartOfTheText) {
    // The letters stand at 0, 2, 4 and 6. The range 2 to 5 takes those at 2 and 4, the caret at 2
    // takes everything from there on, and Replace All ignores its caret at 4 and takes all four.
    CFindManager find;
    find.SetSearchStrings(CFSTR("a"), CFSTR("b"), kSearchModeLiteral, false);
    struct Row {
        UInt32 command;
        SInt32 start, end;
        const char* after;
    } rows[] = {
        {kCmdReplaceAllInSelectionOnly, 2, 5, "a b b a\n"},
        {kCmdReplaceAllInSelection, 2, 5, "a b b a\n"},
        {kCmdReplaceToEnd, 2, 2, "a b b b\n"},
        {kCmdReplaceAll, 4, 4, "b b b b\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        CZendrelTextView* view = Open("letters.txt", "a a a a\n");
        view->SetSelection(row.start, row.end, -1, false, true);
        EXPECT_EQ(Obey(row.command), noErr);
        // Waits for the expected text itself, since the replacing may finish on a later turn. The
        // comparison after it repeats the check so that a timeout reports the text that was there
        // instead.
        testsupport::RunMainLoopUntil([&] { return Text(view->GetTextStorage()) == row.after; },
                                      std::chrono::seconds(3));
        EXPECT_EQ(Text(view->GetTextStorage()), row.after);
        // A single undo takes back all the replacements of a command, four of them in the last
        // row.
        EXPECT_EQ(view->Undo(), noErr);
        EXPECT_EQ(Text(view->GetTextStorage()), "a a a a\n");
    }
}

// A text factory applied to the selection changes it as one undoable step;
// a file that holds no factory is answered with an alert and changes nothing.
TEST_F(DocumentCommands, ATextFactoryChangesTheSelectionAsOneStep) {
    CZendrelTextView* view = Open("plain.txt", "some text\nmore text\n");
    WriteFile(folder / "Tidy.textfactory",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>TextTransformActions</key><array>"
              "<dict><key>ComponentName</key><string>ChangeCase</string><key>ComponentArguments</key>"
              "<dict><key>ChangeCaseAction</key><string>RaiseCase</string></dict></dict>"
              "<dict><key>ComponentName</key><string>PrefixSuffixLines</string><key>ComponentArguments</key>"
              "<dict><key>PrefixString</key><string>&gt; </string></dict></dict></array></dict></plist>\n");
    testsupport::FileURL factory(folder / "Tidy.textfactory");
    // The range 0 to 10 is the first line with its line feed. The two actions run one after the
    // other over it, first the case change and then the prefix, giving "> SOME TEXT" and leaving
    // the second line alone.
    view->SetSelection(0, 10, -1, false, true);
    EXPECT_EQ(view->ApplyFilterFile(factory), noErr);
    EXPECT_EQ(Text(view->GetTextStorage()), "> SOME TEXT\nmore text\n");
    // The applied file is remembered, so the view can name it afterwards.
    EXPECT_TRUE(view->GetLastAppliedFileURL());
    EXPECT_EQ(view->Undo(), noErr);
    EXPECT_EQ(Text(view->GetTextStorage()), "some text\nmore text\n");

    // A well-formed property list without the list of actions: the file can be read, but it holds
    // no factory.
    WriteFile(folder / "Empty.textfactory", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>\n");
    std::string said;
    StModalResponder answers([&](const ModalQuestion& question) {
        said = question.title + " " + question.informativeText;
        return question.defaultButton;
    });
    testsupport::FileURL empty(folder / "Empty.textfactory");
    // The refusal comes back as a cancel, so that a caller does not report it a second time. The
    // alert itself may be answered later, which is why the loop runs until its text has been
    // caught.
    EXPECT_EQ(view->ApplyFilterFile(empty), userCanceledErr);
    testsupport::RunMainLoopUntil([&] { return !said.empty(); }, std::chrono::seconds(2));
    EXPECT_NE(said.find("not a text factory"), std::string::npos) << said;
    EXPECT_EQ(Text(view->GetTextStorage()), "some text\nmore text\n");
}

namespace {

// Stands in for the application's URL handling of the documentation schemes.
OSErr HandleDocumentationURLEvent(const AppleEvent* event, AppleEvent*, SRefCon) {
    // The URL comes as text in the direct object. An event without one returns the error to its
    // sender.
    AEDesc direct{typeNull, nullptr};
    if (OSErr err = AEGetParamDesc(event, keyDirectObject, typeUTF8Text, &direct))
        return err;
    std::string text(size_t(AEGetDescDataSize(&direct)), '\0');
    AEGetDescData(&direct, text.data(), Size(text.size()));
    AEDisposeDesc(&direct);
    auto string = Adopt(CFStringCreateWithUTF8(text));
    auto url = Adopt(CFURLCreateWithString(nullptr, string.Get(), nullptr));
    // Text that does not form a URL gives paramErr; otherwise the result of the lookup goes back
    // as the event's result.
    return url ? OSErr(HandleReferenceLookupURL(url.Get())) : OSErr(paramErr);
}

}  // namespace

// Find in Reference from a right click on a Python word: the word, widened
// over "os." because pydoc does not know "path" alone, goes through the
// template to an x-pydoc URL that comes back to this program and opens a
// reference window with pydoc's text; Quick Search shows its bar.
TEST_F(DocumentCommands, FindInReferenceFromTheContextualMenuOpensAReferenceWindow) {
    // Whether pydoc works depends on the machine, so it is tried first with the same name the test
    // looks up, and the test is skipped if nothing comes back.
    auto probe = Adopt(RunPydoc(nullptr, CFSTR("os.path")));
    if (!probe)
        GTEST_SKIP() << "pydoc cannot run here";
    // Find in Reference is a menu command: it reaches the view through the menu bar.
    ASSERT_TRUE(CMenuManager::Get()->BuildMenuBar());
    CMenuManager::Get()->SetModalState(true, false);  // the launch completed
    // __SYMBOLNAME__ is where the looked-up name goes, so the URL for this test ends in os.path.
    CPrefManager::Shared()->SetCFString(CFSTR("ReferenceSearchURLTemplate"), CFSTR("x-pydoc://lookup/__SYMBOLNAME__"));
    AEInstallEventHandler('GURL', 'GURL', HandleDocumentationURLEvent, nullptr, false);
    CZendrelTextView* view = Open("paths.py", "import os\nprint(os.path)\n");
    view->GetTextStorage()->SetLanguage('Pyth', true);
    // "path" covers 19 to 23, after "os" at 16 and the period at 18, so the caret at 22 is inside
    // the word and the period before it leads to the widening.
    view->SetSelection(22, 22, -1, false, true);  // in "path"
    const std::string menu = textviewtest::RightClickMenuTitles(view, Front().GetWindowRef(), "Find in Reference");
    EXPECT_NE(menu.find("-|Find in Reference"), std::string::npos) << menu;
    // pydoc has to run before its window can open, so the limit is much longer than for the other
    // waits.
    testsupport::RunMainLoopUntil([] { return !PerlReferenceWindow::OpenWindows().empty(); }, std::chrono::seconds(20));
    // The handler and the preference are removed before the first ASSERT that follows, because a
    // failed ASSERT leaves the test at once and would carry them into later tests.
    AERemoveEventHandler('GURL', 'GURL', HandleDocumentationURLEvent, false);
    CPrefManager::Shared()->RemovePref(CFSTR("ReferenceSearchURLTemplate"));
    ASSERT_EQ(PerlReferenceWindow::OpenWindows().size(), 1u);
    PerlReferenceWindow* reference = PerlReferenceWindow::OpenWindows().front();
    EXPECT_EQ(CFStringGetUTF8(Adopt(reference->CopyDisplayName()).Get()), "Reference: os.path");
    // On this platform os.path is the module posixpath, whose name appears in pydoc's text.
    // Finding it shows that real documentation arrived and not an error message.
    EXPECT_NE(CFStringGetUTF8(reference->GetText()).find("posixpath"), std::string::npos);
    EXPECT_FALSE(reference->IsQuickFindVisible());
    int result = 0;
    EXPECT_TRUE(reference->ObeyCommand(509, &result));
    EXPECT_TRUE(reference->IsQuickFindVisible());
    // The bar takes its room from the top of the window, so the text has to begin below it, and
    // the window's minimum width has to grow to fit the bar's controls.
    EXPECT_GE(reference->GetTextView()->GetFrame().top, PerlReferenceWindow::kQuickFindHeight);
    short width = 0, height = 0;
    reference->GetMinimumSize(&width, &height);
    EXPECT_GE(width, PerlReferenceWindow::kMinimumWidthWithQuickFind);
    reference->Close(0, nullptr);
    // The fixture does not know this window and would not close it. Waiting until it has left the
    // list keeps it from being counted by a later test.
    testsupport::RunMainLoopUntil([] { return PerlReferenceWindow::OpenWindows().empty(); });
}
