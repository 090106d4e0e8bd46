// The find window driven as a person drives it: keys typed into its fields
// and clicks on its buttons and boxes through the toolkit's event
// translation, on a real window over a document window whose text view is
// the target. Every command goes through the find manager and the events it
// sends the program itself.
#include "../scripting/InertApplication.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/StandardControls.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "documents/CAEText.h"
#include "find/CResultsWindow.h"
#include "find/GrepPattern.h"
#include "find/CheckerOutput.h"
#include "scripting/AEFileRecord.h"
#include "find/CFindManager.h"
#include "find/CFindTextView.h"
#include "find/CFindWindow.h"
#include "find/TextSearchEvents.h"
#include "find/UseSelectionForFind.h"
#include "find/XQGrepPatternManager.h"
#include "HIToolbox/HelpTags.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/StringEscaping.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/PEView.h"
#include "textengine/PEViewGroup.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/MAEWindowManager.h"
#include "windows/XQAquaStatusWindowController.h"
#include "ObjectModelSupport.h"

#include "FindTestSupport.h"
#include "WindowScreenshot.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// Each test gets a document window showing notes.txt behind an active find window, with its own
// application object and managers. Input goes to the find window through Type and Click, and
// results are read from the document through Text and Selection or from the find window through
// Field and Enabled. The starting text "one two one\nthree one" gives the offsets the tests
// expect: "one" at 0-3, 8-11 and 18-21, "two" at 4-7 and "three" at 12-17.
class FindWindow : public ::testing::Test {
protected:
    // Order matters here. The preferences are cleared before the find manager is built, the
    // application object is in place before the managers, and the text window is opened and given
    // its caret at 0 before the find window is brought to the front. A test that changes a
    // preference missing from the list below has to remove it itself.
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        if (std::getenv("QL_DEBUG_BACKGROUNDS"))
            CPrefManager::Shared()->SetBoolean(CFSTR("DebugViewBackgrounds"), true);
        // Every test starts from the default options and an empty history.
        for (CFStringRef key : {CFSTR("Search_mode"), CFSTR("Search_CaseSensitive"), CFSTR("Search_EntireWord"),
                                CFSTR("Search_WrapAround"), CFSTR("FindDialog_SelectionOnly"),
                                CFSTR("FindDialog_SearchReplaceHistory")})
            CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
        // Kept so that TearDown can put back the application object that was set before this test.
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<DispatchingApplication>(new DispatchingApplication);
        AEValue::SetApplication(application.Get());
        application->InstallHandler(typeWildCard, typeWildCard, 0);
        windows = std::make_unique<MAEWindowManager>();
        document = CTextDocument::New();
        documents = std::make_unique<MAEDocManager>();
        // The document is created before its manager because its class is what gets registered
        // here.
        documents->RegisterDocumentType(document->GetClass(), 'cwin', true, nullptr);
        findManager = std::make_unique<CFindManager>();
        InstallTextSearchEvents();

        InstallTextStorageFileReader();
        folder = testsupport::MakeTemporaryFolder("find");
        testsupport::WriteFile(folder / "notes.txt", "one two one\nthree one");
        target = SmartPtr<DocumentWindow>(new DocumentWindow);
        view = ShowFileInWindow(document.Get(), *documents, folder / "notes.txt", target.Get());
        target->GetViewManager()->EnsureFocus();
        view->SetSelection(0, 0, -1, false, true);

        find = GetFindWindow();
        ASSERT_TRUE(find->GetWindowRef());
        ASSERT_TRUE(find->Open(nullptr));
        SelectWindow(find->GetWindowRef());
        // The wait's result is not checked, so a window that never became active would show up
        // later as a failing key or click test.
        testsupport::RunMainLoopUntil([&] { return find->IsActive(); });
        Settle();
    }
    // The windows are closed while the managers still exist, and the managers then go in the
    // reverse order of their creation. The application object is replaced last. Results windows
    // are not closed here, so a test that opens one closes it itself.
    void TearDown() override {
        find->Close(kAESaveOptionDontSave, nullptr);
        target->Close(kAESaveOptionDontSave, nullptr);
        RemoveTextSearchEvents();
        findManager.reset();
        documents.reset();
        windows.reset();
        AEValue::SetApplication(previousApplication.Get());
    }

    // Lets the main loop run for 80 ms so that work put off to timers or posted events is done
    // before a test looks at the outcome.
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(80)); }
    CFindView* View() { return find->GetFindView(); }
    // Sends one key press per char, so the text has to be ASCII: a UTF-8 sequence would arrive as
    // separate wrong characters. "\t" and "\r" act as the Tab and Return keys, which lets one
    // string fill both fields, as in "one\t1".
    void Type(const std::string& text, UInt32 modifiers = 0) {
        for (char c : text)
            PlatformDeliverKey(find->GetWindowRef(), UniChar(c), modifiers, true);
        Settle();
    }
    // Presses and releases 6 points in from the control's left edge at half its height, which
    // lands on the box of a check box as well as on a button. A frame at (20, 40) with height 20
    // is clicked at (26, 50). The numbers used by the tests are 1 Next, 2 Previous, 3 Find All, 4
    // Replace, 5 Replace All, 6 Replace and Find, 11 case sensitive, 13 grep, 15 wrap around, 21
    // history and 22 saved patterns.
    void Click(int control) {
        HIRect frame = {};
        HIViewGetFrame(View()->Control(control), &frame);
        const HIPoint where = {frame.origin.x + 6, frame.origin.y + frame.size.height / 2};
        PlatformDeliverMouse(find->GetWindowRef(), kPlatformMousePress, where, 1, 0);
        PlatformDeliverMouse(find->GetWindowRef(), kPlatformMouseRelease, where, 1, 0);
        Settle();
    }
    std::string Text() { return UTF8(Adopt(document->GetTextStorage()->CopyText(nullptr))); }
    // The selection of the document's view as "start,end", with end one past the last character.
    // Equal numbers mean a caret.
    std::string Selection() {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        return std::to_string(start) + "," + std::to_string(end);
    }
    std::string Field(CFindTextView* field) { return UTF8(Adopt(field->GetTextStorage()->CopyText(nullptr))); }
    bool Enabled(int control) { return IsControlEnabled(View()->Control(control)); }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<DispatchingApplication> application;
    std::unique_ptr<MAEWindowManager> windows;
    std::unique_ptr<MAEDocManager> documents;
    std::filesystem::path folder;
    std::unique_ptr<CFindManager> findManager;
    // Declared before the target window, so the window is destroyed first and the document it
    // shows outlives it.
    SmartPtr<CTextDocument> document;
    SmartPtr<DocumentWindow> target;
    // Owned by the target window's view manager, so it must not be deleted here or used once that
    // window is gone.
    CTextView* view = nullptr;
    // Comes from GetFindWindow and is closed, not deleted, in TearDown.
    CFindWindow* find = nullptr;
};

TEST_F(FindWindow, TypingAPatternAndReturnFindsTheNextMatchInTheWindowBehind) {
    EXPECT_FALSE(Enabled(1)) << "an empty search disables Next";
    Type("one");
    EXPECT_EQ(Field(View()->SearchField()), "one");
    EXPECT_TRUE(Enabled(1));
    // Return runs the search from the caret at 0, so the first match is the one that starts right
    // there. Next then has to go past the selected match to 8, and Previous comes back to 0.
    Type("\r");
    EXPECT_EQ(Field(View()->SearchField()), "one") << "Return is not typed";
    EXPECT_EQ(Selection(), "0,3");
    Click(1);  // Next
    EXPECT_EQ(Selection(), "8,11");
    Click(2);  // Previous
    EXPECT_EQ(Selection(), "0,3");
    // Tab moves to the replacement field; Option-Return types a line break there.
    Type("\t");
    Type("1");
    EXPECT_EQ(Field(View()->ReplaceField()), "1");
}

// A click into a field gives it the keys.
TEST_F(FindWindow, AClickIntoAFieldTakesTheKeysThere) {
    Type("one");
    // Typing has left the keys in the search field, so the replacement field goes first: that way
    // both clicks have to move the focus.
    for (CFindTextView* field : {View()->ReplaceField(), View()->SearchField()}) {
        const Rect frame = field->GetFrame();
        const HIPoint where = {frame.right - 40, frame.top + 12};  // after the text
        WindowRef window = find->GetWindowRef();
        // The field follows the mouse until the release, which comes later.
        testsupport::Later(0.02, [window, where] { PlatformDeliverMouse(window, kPlatformMouseRelease, where, 1, 0); });
        // The press does not return until the release ends the tracking, so the release has to be
        // scheduled before it. Sending them one after the other, as Click does, would leave the
        // press waiting.
        PlatformDeliverMouse(window, kPlatformMousePress, where, 1, 0);
        Settle();
        EXPECT_TRUE(field->IsFocus());
        Type("1");
    }
    EXPECT_EQ(Field(View()->ReplaceField()), "1");
    // The click lands to the right of the text, so the caret goes to the end and the new key
    // follows "one".
    EXPECT_EQ(Field(View()->SearchField()), "one1");
}

// With QL_SCREENSHOT_DIR set, the window's pixels as a PPM file there (to look at it).
TEST_F(FindWindow, OptionsAndReplaceAllAreOneUndoableStep) {
    Type("O\tX");
    SaveScreenshot(find->GetWindowRef(), "find-window.ppm");
    EXPECT_EQ(Field(View()->SearchField()), "O");
    EXPECT_EQ(Field(View()->ReplaceField()), "X");
    Click(11);  // Case sensitive: "O" matches nothing
    EXPECT_TRUE(findManager->GetBooleanOption('Case'));
    Click(5);   // Replace All
    EXPECT_EQ(Text(), "one two one\nthree one");
    Click(11);
    EXPECT_FALSE(findManager->GetBooleanOption('Case'));
    EXPECT_TRUE(Enabled(5));
    // Without case sensitivity "O" matches the four lowercase letters in "one two one" and "three
    // one". All four changes must count as one undo step, and the earlier Replace All that matched
    // nothing must not have added a step.
    Click(5);
    EXPECT_EQ(Text(), "Xne twX Xne\nthree Xne");
    ASSERT_EQ(document->GetTextStorage()->CountUndoSteps(), 1);
    // Grep with a template, and the history keeps both searches.
    View()->SetFieldText(View()->SearchField(), CFSTR("(\\w)ne"));
    View()->SetFieldText(View()->ReplaceField(), CFSTR("<\\1>"));
    Click(13);  // Grep
    EXPECT_EQ(findManager->GetSearchMode(), kSearchModeGrep);
    Click(5);
    // The group catches the "X" left by the first replacement, so each "Xne" becomes "<X>", while
    // "twX" has no "ne" and stays.
    EXPECT_EQ(Text(), "<X> twX <X>\nthree <X>");
    ASSERT_GE(findManager->History().Entries().size(), 2u);
    // The history is newest first, so the grep search is at 0 and the plain "O" comes after it.
    EXPECT_EQ(findManager->History().Entries()[0].search, u"(\\w)ne");
}

TEST_F(FindWindow, ScriptsSeeTheTwoFieldsAsTextsOneAndTwo) {
    Type("alpha\tbeta");
    EXPECT_EQ(find->CountElements(kAETextClassText, 0, 0), 2);
    // Asks the window for its text object by a 1-based index and reads it. An object of another
    // type gives "(none)", while an index past the last field throws instead of returning null.
    auto text = [&](long index) {
        SmartPtr<AEValue> value = find->MakeTextObject(kAETextClassText, index, 0);
        auto* field = dynamic_cast<CAEText*>(value.Get());
        OSErr err = noErr;
        return field ? UTF8(Adopt(field->CopyText(&err))) : "(none)";
    };
    EXPECT_EQ(text(1), "alpha");
    EXPECT_EQ(text(2), "beta");
    // Starts as noErr so that a call which fails to throw is caught by the check below.
    OSStatus third = noErr;
    try {
        text(3);
    } catch (const Exception& e) {
        third = e.GetError();
    }
    EXPECT_EQ(third, errAENoSuchObject);
}

TEST_F(FindWindow, ReplaceChangesTheFoundSelectionAndReplaceAndFindMovesOn) {
    Type("one\t1");
    Click(1);  // Next
    EXPECT_EQ(Selection(), "0,3");
    // Replace works on the match that Next selected and leaves the caret behind the new text:
    // "one" at 0-3 becomes "1", so the selection is 1,1.
    Click(4);  // Replace: the selection, as one undoable step
    EXPECT_EQ(Text(), "1 two one\nthree one");
    EXPECT_EQ(Selection(), "1,1");
    // From the caret at 1 the next "one" is at 6-9. Once it is "1" the first line is seven
    // characters long, "three" starts at 8 and the last "one" lies at 14-17, which is what ends up
    // selected.
    Click(6);  // Replace and Find: nothing selected, so it finds, replaces, then finds the next
    EXPECT_EQ(Text(), "1 two 1\nthree one");
    EXPECT_EQ(Selection(), "14,17");
    // Grep: the replacement is the template expanded on the match.
    View()->SetFieldText(View()->SearchField(), CFSTR("t(\\w+)e"));
    View()->SetFieldText(View()->ReplaceField(), CFSTR("<\\1>"));
    Click(13);
    // Searching back from 14, the pattern finds "three" at 8-13 with "hre" in the group. "two"
    // does not match, since \w cannot cross the space to reach an "e".
    Click(2);  // Previous: "three"
    EXPECT_EQ(Selection(), "8,13");
    Click(4);
    EXPECT_EQ(Text(), "1 two 1\n<hre> one");
}

TEST_F(FindWindow, ReplaceAllFromTheInsertionPointOrInTheSelectionOnlyAndItsReport) {
    Type("one\tX");
    // The caret at 4 lies after the first "one", so that one must survive while those at 8 and 18
    // are replaced.
    view->SetSelection(4, 4, -1, false, true);
    // Starts at a value other than noErr, so the check after the first command proves that the
    // command stored its result.
    int result = -1;
    EXPECT_TRUE(View()->ObeyCommand(433, &result));
    EXPECT_EQ(result, noErr);
    EXPECT_EQ(Text(), "one two X\nthree X") << "from the insertion point on";
    // The range 0-7 covers "one two", which holds two "o"s.
    view->SetSelection(0, 7, -1, false, true);
    View()->SetFieldText(View()->SearchField(), CFSTR("o"));
    View()->SetFieldText(View()->ReplaceField(), CFSTR("0"));
    EXPECT_TRUE(View()->ObeyCommand(441, &result));
    EXPECT_EQ(result, noErr);
    EXPECT_EQ(Text(), "0ne tw0 X\nthree X") << "only in the selection";
    // The report: the count and the strings, with the time when asked for.
    CFPreferencesSetAppValue(CFSTR("ReplaceAllResultsIncludeTiming"), kCFBooleanTrue, kCFPreferencesCurrentApplication);
    // The time is passed in microseconds and shown with three decimals: 1500000 gives "1.500
    // seconds". The count comes from the argument and the two strings are those last put into the
    // fields.
    EXPECT_EQ(UTF8(Adopt(findManager->CopyReplaceAllReport(3, 1500000))),
              "Replaced 3 occurrences of “o” with “0” in 1.500 seconds.");
    // SetUp does not clear this preference, so it is removed here. Otherwise it would stay set for
    // the tests that follow.
    CFPreferencesSetAppValue(CFSTR("ReplaceAllResultsIncludeTiming"), nullptr, kCFPreferencesCurrentApplication);
    EXPECT_EQ(UTF8(Adopt(findManager->CopyReplaceAllReport(3, 1500000))), "Replaced 3 occurrences of “o” with “0”.");
}

TEST_F(FindWindow, AnInvalidGrepPatternShowsTheErrorSheetAtItsOffset) {
    Click(13);  // Grep
    Type("ab(c");
    std::string told;
    // Has to be in place before the click, because the error is shown while the click is handled.
    // It answers with the default button and keeps the wording for the checks below.
    StModalResponder answer([&](const ModalQuestion& question) {
        told += question.title + " / " + question.informativeText;
        return question.defaultButton;
    });
    Click(1);
    EXPECT_EQ(Selection(), "0,0") << "nothing was searched";
    SInt32 start = 0, end = 0;
    View()->SearchField()->GetSelection(&start, &end);
    // The group is found to be unclosed at the end of the pattern, and "ab(c" is four characters
    // long, so the caret belongs at 4.
    EXPECT_EQ(start, 4);
    EXPECT_NE(told.find("grep pattern is not valid"), std::string::npos) << told;
    EXPECT_NE(told.find("missing )"), std::string::npos) << told;
}

// Two searches are made, so the menu holds "three" as item 1 and "two" as item 2. Choosing item 2
// must bring back the older one.
TEST_F(FindWindow, ARecentSearchComesBackFromTheHistoryPopUp) {
    Type("two");
    Click(1);
    View()->SetFieldText(View()->SearchField(), CFSTR("three"));
    Click(1);
    EXPECT_EQ(Selection(), "12,17");
    // The pop-up as it would show: one custom-drawn item per search, newest
    // first, each of two lines (its search, and its replacement under it).
    UInt16 items = 0;
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    std::vector<MenuItemAttributes> attributes;
    // Takes the place of the person at the pop-up: it inspects the menu while it exists, then
    // picks an item. Returning true means that something was chosen.
    ContextualMenuChooser previous = SetContextualMenuChooser([&](MenuRef menu, Point, MenuID*, MenuItemIndex* item) {
        items = CountMenuItems(menu);
        for (MenuItemIndex each = 1; each <= items; ++each) {
            MenuItemAttributes attributesOfItem = 0;
            GetMenuItemAttributes(menu, each, &attributesOfItem);
            attributes.push_back(attributesOfItem);
        }
        PlatformCopyMenuPixels(menu, &pixels, &width, &height);
        // The comma expression stores 2 as the chosen item first and then returns true.
        return *item = 2, true;
    });
    Click(21);
    // Put back before the checks, because the chooser holds references to this test's local
    // variables and an early exit from an ASSERT would leave them dangling.
    SetContextualMenuChooser(previous);
    EXPECT_EQ(Field(View()->SearchField()), "two");
    ASSERT_GE(items, 2);
    for (MenuItemAttributes each : attributes)
        EXPECT_TRUE(each & kMenuItemAttrCustomDraw);
    // Rows holding dark text pixels, in runs: two lines for each item.
    int runs = 0;
    // A run starts at a dark row that follows a row without dark pixels. Each line of text counts
    // once as long as its dark rows are unbroken, so two items give four runs.
    bool inRun = false;
    for (int y = 0; y < height; ++y) {
        bool dark = false;
        for (int x = 0; x < width && !dark; ++x) {
            const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
            // A pixel is dark when red, green and blue are all below 90. The top byte is ignored.
            dark = ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90;
        }
        runs += dark && !inRun;
        inRun = dark;
    }
    EXPECT_EQ(runs, 2 * items) << "a line for the search and one for the replacement, per item";
    EXPECT_GE(height, items * 2 * 12) << "two lines of small text per item";
}

TEST_F(FindWindow, FindAllListsTheMatchesAndAResultOpensAtItsRange) {
    Type("one");
    Click(3);  // Find All
    CResultsWindow* results = nullptr;
    // Goes through the window list until the first results window. The cast gives null for windows
    // of other classes, and the loop goes on.
    for (WindowRef window = GetWindowList(); window && !results; window = GetNextWindow(window))
        results = dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window));
    ASSERT_TRUE(results);
    ASSERT_EQ(results->Entries().size(), 3u);
    EXPECT_EQ(results->Entries()[2]->lineNumber(), 2);
    // The first call selects the first result, since none is selected yet. The second call moves
    // on to the match at 8-11, which the editor has to show.
    EXPECT_EQ(results->SelectNextResult(), noErr);
    EXPECT_EQ(results->SelectNextResult(), noErr);
    // The results window shows the result in its own editor.
    CTextView* shown = results->GetEditorTextView();
    ASSERT_TRUE(shown);
    SInt32 start = 0, end = 0;
    shown->GetSelection(&start, &end);
    EXPECT_EQ(std::to_string(start) + "," + std::to_string(end), "8,11");
    EXPECT_EQ(results->SelectNextResult(), noErr);
    EXPECT_EQ(results->SelectNextResult(), userCanceledErr) << "past the last result";
    // Exported: one line a result; the old file is replaced in one step.
    testsupport::WriteFile(folder / "export.txt", "old");
    testsupport::FileURL exported(folder / "export.txt");
    ASSERT_EQ(results->ExportToFile(exported), noErr);
    // The export writes the path with the home folder shortened to "~", so the expected text is
    // built from the folder's name and not from its full path.
    const std::string file = "~/work/" + folder.filename().string() + "/notes.txt";
    EXPECT_EQ(testsupport::ReadFile(folder / "export.txt"), file + ":1: one two one\n" + file + ":1: one two one\n" +
                                                                file + ":2: three one\n");
    // Left open, this window would be found by later tests that search the window list.
    results->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(FindWindow, CheckerOutputOpensItsResultAtTheLineWithReturn) {
    const std::string output = "compiling\nnotes.txt:2:3: warning: three is odd\nnotes.txt:1:1: oops\n1 warning\n";
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(output.data()), CFIndex(output.size())));
    testsupport::FileURL base(folder);
    CFStringRef remainder = nullptr;
    ASSERT_EQ(ShowResultsFromCheckerOutput(data, base, CFSTR(""), nullptr, 0, &remainder), noErr);
    // The remainder is what came before the first recognised line. "1 warning" comes after the
    // last result and is not part of it.
    EXPECT_EQ(UTF8(Adopt(remainder)), "compiling");
    auto url = Adopt(CFURLCreateCopyAppendingPathComponent(nullptr, base, CFSTR("notes.txt"), false));
    CResultsWindow* results = nullptr;
    for (WindowRef window = GetWindowList(); window && !results; window = GetNextWindow(window))
        results = dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window));
    ASSERT_TRUE(results);
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(results->GetWindowRef(), &title);
    EXPECT_EQ(UTF8(Adopt(title)), "Results for notes.txt");
    ASSERT_EQ(results->Entries().size(), 2u);
    Settle();
    SaveScreenshot(results->GetWindowRef(), "results-window.ppm");
    // The same checker over the same place reuses its window.
    ASSERT_EQ(ShowResultsFromCheckerOutput(data, base, CFSTR("default"), nullptr, 0, &remainder), noErr);
    // The second call hands back a remainder of its own, which this test owns. The first one was
    // released by Adopt.
    CFRelease(remainder);
    // Adds one for each window that casts to a results window, so a second window opened by the
    // repeated call would give 2.
    int windowsOfResults = 0;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        windowsOfResults += dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window)) != nullptr;
    EXPECT_EQ(windowsOfResults, 1);
    // Return on the selected row opens the document at that line.
    results->Show();
    SelectWindow(results->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return results->IsActive(); });
    PlatformDeliverKey(results->GetWindowRef(), 31, 0, true);  // down arrow: the first row
    PlatformDeliverKey(results->GetWindowRef(), '\r', 0, true);
    Settle();
    EXPECT_EQ(Selection(), "12,21") << "line 2, \"three one\"";
    // Delete removes the selected row and its entry.
    SelectWindow(results->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return results->IsActive(); });
    PlatformDeliverKey(results->GetWindowRef(), 8, 0, true);
    Settle();
    ASSERT_EQ(results->Entries().size(), 1u);
    // The string still belongs to the entry, so it is not wrapped in Adopt as the results of Copy
    // functions are.
    EXPECT_EQ(UTF8(results->Entries()[0]->messageString()), "oops");
    results->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(FindWindow, ResultsAreReusedByExactIdentifierAndOnlyFilesAreOpened) {
    auto web = Adopt(CFURLCreateWithString(nullptr, CFSTR("https://example.org/run.sh"), nullptr));
    auto script = Adopt(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/bin/sh"), kCFURLPOSIXPathStyle, false));
    XTResultsList list;
    list.AddError(1, CFSTR("elsewhere"), web);
    list.AddError(1, CFSTR("a program"), script);
    // The same list is shown three times. The second call finds the "Same" window and reuses it,
    // while "same" differs in case and gets a window of its own.
    ASSERT_EQ(list.ShowResultsWindow(0, CFSTR("one"), CFSTR("Same")), noErr);
    ASSERT_EQ(list.ShowResultsWindow(0, CFSTR("two"), CFSTR("Same")), noErr);
    ASSERT_EQ(list.ShowResultsWindow(0, CFSTR("three"), CFSTR("same")), noErr);
    CResultsWindow* same = CResultsWindow::FindByIdentifier(CFSTR("Same"));
    ASSERT_TRUE(same);
    EXPECT_NE(same, CResultsWindow::FindByIdentifier(CFSTR("same"))) << "identifiers are compared exactly";
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(same->GetWindowRef(), &title);
    EXPECT_EQ(UTF8(Adopt(title)), "one") << "a reused window keeps its title";
    // A web locator is not opened at all; a program is opened as a text in the editor, never run.
    EXPECT_EQ(OpenResultEntry(same->Entries()[0].Get()), fnfErr);
    // Opening the program file may add one document at most. The return value is left unchecked,
    // since the count is what matters here.
    const long documentsBefore = documents->CountDocuments(typeWildCard);
    OpenResultEntry(same->Entries()[1].Get());
    EXPECT_LE(documents->CountDocuments(typeWildCard), documentsBefore + 1);
    // Both windows are closed by identifier so that none is left over for the next test.
    for (CFStringRef identifier : {CFSTR("Same"), CFSTR("same")})
        CResultsWindow::FindByIdentifier(identifier)->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(FindWindow, ASavedPatternFillsTheFieldsAndTheFieldsAreSavedUnderAName) {
    const std::filesystem::path file = folder / "Grep Patterns.xml";
    testsupport::WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>SavedGrepPatterns</key><array><dict><key>Title</key><string>Words</string>"
                                 "<key>SearchPattern</key><string>t(\\w+)</string>"
                                 "<key>ReplacePattern</key><string>[\\1]</string></dict></array></dict></plist>");
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    // The manager is shared by the whole process, so what is loaded here stays until the last line
    // of the test loads an empty path.
    patterns.LoadFrom(file);
    ASSERT_EQ(patterns.NumberOfPatterns(), 1u);
    std::string shown;
    // The chooser reads this by reference, so later steps pick another item by changing it and
    // need no new chooser. Menu items count from 1.
    MenuItemIndex pick = 1;
    // Writes the menu down as its item texts, each followed by ";", with a separator showing as
    // "-". It then picks the item that pick holds at that moment.
    ContextualMenuChooser previous = SetContextualMenuChooser([&](MenuRef menu, Point, MenuID*, MenuItemIndex* item) {
        shown.clear();
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, i, &text);
            shown += UTF8(Adopt(text)) + ";";
        }
        *item = pick;
        return true;
    });
    Click(22);  // the saved patterns
    EXPECT_EQ(shown, "Words;-;Save Pattern\u2026;Manage Patterns\u2026;");
    EXPECT_EQ(Field(View()->SearchField()), "t(\\w+)");
    EXPECT_EQ(Field(View()->ReplaceField()), "[\\1]");
    EXPECT_TRUE(View()->Option(427)) << "a saved pattern turns grep on";
    EXPECT_EQ(findManager->GetSearchMode(), kSearchModeGrep);
    // With the loaded pattern "two" becomes "[wo]" and "three" becomes "[hree]". The search goes
    // on to the end of the text, across the line break.
    Click(5);  // Replace All
    EXPECT_EQ(Text(), "one [wo] one\n[hree] one");

    // Save Pattern…: the sheet asks for the name; the two fields are saved under it.
    View()->SetFieldText(View()->SearchField(), CFSTR("(o)ne"));
    std::string asked;
    // Types the name into whichever window has the keyboard focus, which is the sheet at that
    // time, and then answers 0. It stays in force until the test ends, so the second save gets the
    // name "Ones" too.
    StModalResponder answer([&](const ModalQuestion& question) {
        asked = question.title;
        for (char c : std::string("Ones"))
            PlatformDeliverKey(GetUserFocusWindow(), UniChar(c), 0, true);
        return 0;
    });
    // With one pattern the menu is Words, a separator, Save Pattern… and Manage Patterns…, so
    // saving is item 3. Once "Ones" is added it moves to item 4.
    pick = 3;
    Click(22);
    // The pattern is added some time after the click returns, so the count is waited for and not
    // read at once.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return patterns.NumberOfPatterns() == 2; }));
    CFStringRef name = nullptr, search = nullptr, replace = nullptr;
    // Patterns count from 0, so 1 is the new one. The strings remain the manager's and are not
    // released here, and an output that isn't wanted can be null, as in the later call.
    patterns.GetPatternAtIndex(1, &name, &search, &replace);
    EXPECT_EQ(UTF8(name) + " " + UTF8(search) + " " + UTF8(replace), "Ones (o)ne [\\1]");
    // The list in memory changes before the file does. Reading the file earlier could still give
    // the old contents.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !patterns.HasPendingSave(); }));
    std::ifstream in(file);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("<string>Ones</string>"), std::string::npos) << written;
    // Saving under a name that exists replaces that pattern.
    View()->SetFieldText(View()->SearchField(), CFSTR("(t)wo"));
    pick = 4;  // Words, Ones, a separator, Save Pattern…
    Click(22);
    // The number of patterns must stay at 2, so there is no change in the count to wait for, and a
    // fixed time is used.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(300));
    ASSERT_EQ(patterns.NumberOfPatterns(), 2u);
    patterns.GetPatternAtIndex(1, nullptr, &search, nullptr);
    EXPECT_EQ(UTF8(search), "(t)wo");
    // The chooser refers to local variables of this test, so the previous one is put back before
    // they go out of scope.
    SetContextualMenuChooser(previous);
    patterns.LoadFrom({});
}

TEST_F(FindWindow, UseSelectionPutsTheSelectedTextIntoAFieldEscapedForTheMode) {
    // Being static, this runs once in the process, however often the test is repeated.
    static const OSStatus sets = InitTextUtilCharacterSets();  // as the program does at start-up
    ASSERT_EQ(sets, noErr);
    // The text has a dot, parentheses, a tab and a backslash, which the modes escape differently.
    // The first nine characters, up to and including the "d", are the ones selected below.
    document->GetTextStorage()->SetText(CFSTR("a.b(c)\t\\d end"));
    // Asks whether the command is available: noErr means enabled, another value means disabled.
    auto status = [&](UInt32 command) {
        HICommandExtended request = {};
        request.commandID = command;
        return View()->GetCommandStatus(&request, 0, true);
    };
    view->SetSelection(0, 0, -1, false, true);
    EXPECT_NE(status(406), noErr) << "no selection: disabled";
    int result = noErr;
    const std::string before = Field(View()->SearchField());
    EXPECT_TRUE(View()->ObeyCommand(406, &result));
    EXPECT_EQ(Field(View()->SearchField()), before) << "nothing selected: nothing changes";
    view->SetSelection(0, 9, -1, false, true);
    EXPECT_EQ(status(406), noErr);
    // Each row has a command, the two field texts and the grep state expected after it. 406 and
    // 419 fill the search field, and 420 fills the replacement field and leaves the search alone.
    // The tab is written as \t in all four rows.
    const struct {
        UInt32 command;
        const char* search;
        const char* replacement;
        bool grep;
    } cases[] = {
        {406, "a.b(c)\\t\\\\d", "", false},            // literal: backslashes doubled
        {419, "a.b(c)\\t\\d", "", true},               // as a pattern: kept, grep on
        {406, "a\\.b\\(c\\)\\t\\\\d", "", true},       // in grep mode: escaped for grep
        {420, "a\\.b\\(c\\)\\t\\\\d", "a.b(c)\\t\\d", true},
    };
    // The rows build on each other and must stay in order. The second turns grep on, which is why
    // 406 escapes the dot and the parentheses in the third row but not in the first.
    for (const auto& c : cases) {
        EXPECT_TRUE(View()->ObeyCommand(c.command, &result));
        EXPECT_EQ(result, noErr);
        Settle();
        EXPECT_EQ(Field(View()->SearchField()), c.search) << c.command;
        EXPECT_EQ(Field(View()->ReplaceField()), c.replacement) << c.command;
        EXPECT_EQ(View()->Option(427), c.grep) << c.command;
    }
    EXPECT_EQ(findManager->History().Entries()[0].replacement.value_or(u"(none)"), u"a.b(c)\\t\\d");
    // The escaped search finds exactly the selected characters again.
    view->SetSelection(0, 0, -1, false, true);
    // Grep is still on, so the escaped pattern has to match the nine original characters
    // literally, tab and backslash included.
    Click(1);
    EXPECT_EQ(Selection(), "0,9");
}

TEST_F(FindWindow, ButtonsShowTheKeystrokeOfTheirCommandAsHelpTag) {
    // Gives a keystroke for command 402 alone, the one behind Next. The other buttons have none
    // and should show no tag.
    SetFindKeystrokeProvider([](UInt32 command) -> CFStringRef {
        return command == 402 ? CFStringCreateCopy(nullptr, CFSTR("\u2318G")) : nullptr;
    });
    // The find window was already active when the provider was set. Switching to the other window
    // and back makes it become active again, after which the new keystroke must show.
    SelectWindow(target->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return !find->IsActive(); });
    SelectWindow(find->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return find->IsActive(); });
    auto tag = [&](int control) {
        HMContentProvidedType provided = kHMContentNotProvided;
        HMHelpContentRec content;
        HMRequestControlHelpContent(View()->Control(control), Point{0, 0}, &provided, &content);
        // The content is read and disposed of only if the control says it provided some.
        if (provided != kHMContentProvided)
            return std::string("(none)");
        const std::string text = UTF8(Adopt(HMCopyTagText(content)));
        HMDisposeControlHelpContent(View()->Control(control), &content);
        return text;
    };
    EXPECT_EQ(tag(1), "\u2318G");
    EXPECT_EQ(tag(2), "(none)") << "no key bound";
    SetFindKeystrokeProvider(nullptr);
    // The window stays active this time, so the tags are brought up to date by an explicit call.
    View()->UpdateHelpTags();
    EXPECT_EQ(tag(1), "(none)");
}

TEST_F(FindWindow, AFindThatWrapsAroundShowsTheWrapAroundNotice) {
    Type("one");
    // The last "one" is at 18-21. A search that starts at 19 misses it, so there is nothing left
    // before the end of the text.
    view->SetSelection(19, 19, -1, false, true);  // inside the last "one"
    // Later checks compare with this count, since notices from earlier work may still be alive.
    const int before = XQAquaStatusWindowController::CountLiveNotices();
    Click(1);
    EXPECT_EQ(Selection(), "19,19") << "without wrap around nothing is found after the last match";
    EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), before);
    Click(15);  // Wrap around
    // The search reaches the end, starts over at 0 and finds the first "one". The wrap adds
    // exactly one notice.
    Click(1);
    EXPECT_EQ(Selection(), "0,3") << "a match across the start point is not found in the wrapped pass";
    EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), before + 1);
    EXPECT_TRUE(find->IsActive()) << "the notice leaves the find window in front";
    Click(1);
    EXPECT_EQ(Selection(), "8,11");
    // The first notice may have faded by now, so the count may be lower but must not be higher.
    EXPECT_LE(XQAquaStatusWindowController::CountLiveNotices(), before + 1) << "no notice without wrapping";
    testsupport::RunMainLoopUntil([&] { return XQAquaStatusWindowController::CountLiveNotices() == before; },
                                  std::chrono::seconds(3));
    EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices(), before) << "the notice fades away by itself";
}

TEST(FindHistoryItems, EachItemIsOneLineWithItsLabels) {
    // 108 characters in all, well over what a menu item should show, with a recognisable start and
    // end.
    const std::u16string longSearch = u"begin" + std::u16string(100, u'x') + u"end";
    const struct {
        SearchHistoryEntry entry;
        const char* title;
    } cases[] = {
        {{u"one", std::nullopt}, "Find: one"},
        {{u"(\\w+)ne", u"<\\1>", 0, true}, "Grep: (\\w+)ne    Replace: <\\1>"},
        {{u"a\tb\nc", u""}, "Find: a\\tb\\nc    Replace: (empty)"},
    };
    // Without a replacement the title has no "Replace" part, while an empty one is shown as
    // "(empty)". Tab and line break are written as \t and \n, which keeps the title on one line.
    for (const auto& c : cases)
        EXPECT_EQ(UTF8(Adopt(CopyHistoryItemTitle(c.entry))), c.title);
    const std::string shortened = UTF8(Adopt(CopyHistoryItemTitle({longSearch, std::nullopt})));
    // The size counts UTF-8 bytes, so the limit is a little stricter than 80 characters if the
    // title holds any non-ASCII character.
    EXPECT_LT(shortened.size(), 80u) << shortened;
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(shortened.rfind("Find: begin", 0), 0u) << shortened;
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "end") << "shortened in the middle: " << shortened;
}

TEST_F(FindWindow, TheFieldsAreFramedAndTheFrameDimsWithTheWindow) {
    // Returns the green byte of one window pixel as its brightness, or -1 for a point beyond the
    // right or bottom edge. Every call takes a fresh picture, so later calls see the window as it
    // is then.
    auto grey = [&](int x, int y) {
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        PlatformCopyWindowPixels(find->GetWindowRef(), &pixels, &width, &height);
        return x < width && y < height ? int((pixels[size_t(y * width + x)] >> 8) & 0xFF) : -1;
    };
    const Rect field = View()->SearchField()->GetFrame();
    // The sample is taken at the left edge, halfway down, to hit the frame. Four pixels further
    // right is already inside the field.
    const int x = int(field.left), y = int((field.top + field.bottom) / 2);
    const int activeFrame = grey(x, y), inside = grey(x + 4, y);
    EXPECT_LT(activeFrame, 180) << "a dark frame at the field's edge";
    EXPECT_GT(inside, 230) << "the text's white background inside it";
    SelectWindow(target->GetWindowRef());
    testsupport::RunMainLoopUntil([&] { return !find->IsActive(); });
    Settle();
    EXPECT_GT(grey(x, y), activeFrame) << "lighter while the window is inactive";
}

TEST_F(FindWindow, AResultsWindowWithAnIdentifierComesBackWhereItWas) {
    // Bounds are stored under a key made from a fixed prefix and the window's identifier. It is
    // cleared first so that the test does not start from bounds stored earlier.
    const CFStringRef key = CFSTR("BrowserWindowSavedBounds:Lint bounds");
    CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
    auto file = Adopt(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp/a.c"), kCFURLPOSIXPathStyle, false));
    XTResultsList list;
    list.AddError(1, CFSTR("a warning"), file);
    ASSERT_EQ(list.ShowResultsWindow(0, CFSTR("Lint"), CFSTR("Lint bounds")), noErr);
    CResultsWindow* first = CResultsWindow::FindByIdentifier(CFSTR("Lint bounds"));
    ASSERT_TRUE(first);
    // The order is top, left, bottom, right, so this is 600 wide and 360 high. The comparison
    // below uses the same order.
    const QDRect moved = {160, 130, 520, 730};
    ASSERT_EQ(SetWindowBounds(first->GetWindowRef(), kWindowContentRgn, &moved), noErr);
    first->Close(kAESaveOptionDontSave, nullptr);
    Settle();
    ASSERT_EQ(list.ShowResultsWindow(0, CFSTR("Lint"), CFSTR("Lint bounds")), noErr);
    CResultsWindow* again = CResultsWindow::FindByIdentifier(CFSTR("Lint bounds"));
    ASSERT_TRUE(again);
    QDRect bounds = {};
    GetWindowBounds(again->GetWindowRef(), kWindowContentRgn, &bounds);
    EXPECT_EQ(std::vector<int>({bounds.top, bounds.left, bounds.bottom, bounds.right}),
              std::vector<int>({160, 130, 520, 730}));
    again->Close(kAESaveOptionDontSave, nullptr);
    Settle();
    // Done after the last close, so that no stored bounds remain for later runs.
    CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
}

TEST(CheckerOutput, PatternsPickOutFileLineColumnKindAndMessage) {
    // One case per row. Without a column or message in the output the column is 0 and the message
    // is empty, and an absolute path is kept while a relative one is joined to /p. For flake8 the
    // code is cut from the message, and E101 gives kind 2 while W291 and F401 give 1. In the row
    // with its own pattern "head" is the remainder and "summary", after the match, is dropped. If
    // nothing matches, the remainder is empty too.
    struct Row {
        const char* checker;
        std::string output;
        unsigned options;
        std::string entries;  // "kind path:line:col message" joined by " | "
        std::string remainder;
    } rows[] = {
        {"default", "src/a.c:12:5: warning: unused\n", 0, "0 /p/src/a.c:12:5 warning: unused", ""},
        {"flake8", "t.py:1:2: E101 bad\nt.py:3:4: W291 trailing\nt.py:5:6: F401 unused\n", 2,
         "2 /p/t.py:1:2 bad | 1 /p/t.py:3:4 trailing | 1 /p/t.py:5:6 unused", ""},
        {"perl", "syntax error at /tmp/t.pl line 7.\n", 1, "2 /tmp/t.pl:7:0 syntax error", ""},
        {"(?P<file>\\S+) failed at (?P<line>\\d+)", "head\nx.c failed at 9\nsummary\n", 0, "0 /p/x.c:9:0 ", "head"},
        {"default", "no match at all\n", 0, "", ""},
        // One invalid byte is shown as U+FFFD, the rest of the report kept.
        {"default", "caf\xE9.c:3: bad byte\n", 0, "0 /p/caf%EF%BF%BD.c:3:0 bad byte", ""},
    };
    auto base = Adopt(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/p"), kCFURLPOSIXPathStyle, true));
    for (const Row& row : rows) {
        XTResultsList list;
        // Reset for each row, so a parse that sets no remainder reads as an empty one and not as
        // the string from the row before.
        CFStringRef remainder = nullptr;
        auto checker = Adopt(CFStringCreateWithCString(nullptr, row.checker, kCFStringEncodingUTF8));
        ASSERT_EQ(ParseCheckerOutput(row.output, base, checker, row.options, list, &remainder), noErr) << row.checker;
        std::string entries;
        for (const auto& entry : list.Entries()) {
            auto url = CFURLGetString(entry->locatorAsCFURL());
            entries += (entries.empty() ? "" : " | ") + std::to_string(entry->resultKind()) + " " +
                       UTF8(url).substr(7) + ":" + std::to_string(entry->lineNumber()) + ":" +
                       std::to_string(entry->columnNumber()) + " " +
                       (entry->messageString() ? UTF8(entry->messageString()) : "");
        }
        EXPECT_EQ(entries, row.entries) << row.checker;
        EXPECT_EQ(remainder ? UTF8(Adopt(remainder)) : "", row.remainder) << row.checker;
    }
    XTResultsList list;
    CFStringRef remainder = nullptr;
    // A missing base folder is refused with paramErr. In the next call the base is given but the
    // checker is a pattern with an unclosed group, and the compile error comes back added to
    // kGrepCompileErrBase.
    EXPECT_EQ(ParseCheckerOutput("x:1: y", nullptr, CFSTR(""), 0, list, &remainder), paramErr);
    EXPECT_EQ(ParseCheckerOutput("x:1: y", base, CFSTR("a(b"), 0, list, &remainder), kGrepCompileErrBase + 14);
}

}  // namespace

TEST_F(FindWindow, TheFieldsShowWholeLinesOnly) {
    for (CFindTextView* field : {View()->SearchField(), View()->ReplaceField()}) {
        // The heights are chosen so that the room for text is 88, 49 and 28, which is unlikely to
        // be a whole number of lines in all three cases.
        for (float height : {100.0f, 61.0f, 40.0f}) {
            Rect frame = field->GetFrame();
            frame.bottom = frame.top + height;
            field->SetFrame(frame);
            field->Layout();
            PEView* pane = field->GetPEViewPtr(0);
            ASSERT_TRUE(pane && pane->group);
            const int lineHeight = pane->group->lineHeight;
            // The text keeps 6 free above and below, and the rest is cut down to whole lines. With
            // a line height of 15, a field of 100 has 88 left and shows five lines, so the pane is
            // 75 high and the other 13 stay empty at the bottom.
            const int lines = int(height - 12) / lineHeight;
            EXPECT_EQ(pane->frame.top, frame.top + 6) << height;
            EXPECT_EQ(pane->frame.bottom - pane->frame.top, float(lines * lineHeight)) << height;
            EXPECT_LE(pane->frame.bottom, frame.bottom - 6) << height;
        }
    }
}

TEST_F(FindWindow, TextDroppedIntoTheReplacementFieldBecomesTheReplacementAtOnce) {
    Type("one");
    CFStringRef search = nullptr, replacement = nullptr;
    OSType modeBefore = 0, mode = 0;
    // Hands back copies that the caller must release. The replacement can be null, and CFRelease
    // must not be given null, hence the test before it.
    findManager->CopySearchStrings(&search, &replacement, &modeBefore);
    const std::string searchBefore = UTF8(Adopt(search));
    if (replacement)
        CFRelease(replacement);
    CFindTextView* field = View()->ReplaceField();
    const Rect frame = field->GetFrame();
    const HIPoint where = {frame.left + 20, frame.top + 12};
    bool accepted = false;
    // Drops the text "two" with no files, near the top left of the field. What counts afterwards
    // is what the manager has stored, so the check reads it from there as well as from the field.
    ASSERT_EQ(PlatformDeliverDrop(find->GetWindowRef(), where, {}, "two", 0, &accepted), noErr);
    Settle();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Field(field), "two");
    // Both strings have been released by now, so the pointers are cleared before they are used
    // again.
    search = replacement = nullptr;
    findManager->CopySearchStrings(&search, &replacement, &mode);
    EXPECT_EQ(UTF8(Adopt(replacement)), "two") << "stored without another keystroke";
    EXPECT_EQ(UTF8(Adopt(search)), searchBefore) << "the search is kept";
    EXPECT_EQ(mode, modeBefore) << "and the mode";
}
