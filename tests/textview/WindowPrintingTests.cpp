// Printing a window's focus view through the text view's printing, installed
// as the application installs it: the print commands are enabled by the
// printable view and its selection, the selection alone or the whole view is
// written as a PDF, and the print question comes first.

#include "../windows/CommandStatusRecorder.h"
#include "../scripting/InertApplication.h"
#include "TestSupport.h"

#include "PrintCore/PMPrinting.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CTextDocument.h"
#include "foundation/Exception.h"
#include "scripting/MAEApplication.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "textview/CPrinter.h"
#include "windows/CView.h"
#include "windows/CWindow.h"
#include "windows/FrontTextView.h"
#include "windows/WindowPrinting.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
using testsupport::ReadFile;
using testsupport::FileURL;

// A plain document window from the nib that adds no behaviour of its own, so the command and
// printing results come from CWindow and the installed printing.
class EventWindow : public CWindow {
public:
    EventWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), true, nullptr) {}
};

// A focusable view that plays the text view: it has a selection and prints.
class TextLikeView : public CView, public MFrontTextView, public CPrinter {
public:
    explicit TextLikeView(CWindow* window) : CView(window) { SetFrame(Rect(0, 0, 200, 300)); }
    void Draw(CGContextRef) override {}
    // Printing works on the window's focus view, so the view has to accept focus or EnsureFocus
    // could not choose it.
    bool CanTakeFocus() override { return true; }
    WindowRef GetSheetWindow() override { return GetWindowRef(); }
    // Answers from a flag the test sets, so the selection commands can be tried without any real
    // text.
    bool HasNonEmptySelection() override { return selection; }
    bool HasMultipleSelection() override { return false; }
    OSStatus HandleTextInputEvent(EventHandlerCallRef, EventRef) override { return noErr; }
    // Draws a single page and notes whether only the selection was asked for. The note is taken
    // before the page begins, so it is there even when beginning the page fails.
    OSStatus PrintPages(PMPrintSession session, PMPageFormat format, PMPrintSettings,
                        const AERecord& options) override {
        // An options record without 'OSel' gives false, which stands for printing the whole view.
        printedSelectionOnly = CAERecord::Over(options).GetBoolean('OSel', false, kAEFlagQuiet);
        if (OSStatus status = PMSessionBeginPageNoDialog(session, format, nullptr))
            return status;
        // The graphics context belongs to the page just begun, so it is fetched after the begin
        // call and used only until the page ends.
        CGContextRef context = nullptr;
        PMSessionGetCGGraphicsContext(session, &context);
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
        // A filled bar of 100 by 20 points, one inch (72 points) from the page's left and bottom
        // edges, so that the PDF has some content.
        CGContextFillRect(context, CGRectMake(72, 72, 100, 20));
        return PMSessionEndPageNoDialog(session);
    }
    bool selection = false;
    bool printedSelectionOnly = false;
};

// Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function that
// returns void.
SmartPtr<EventWindow> OpenWindow() {
    SmartPtr<EventWindow> window(new EventWindow);
    EXPECT_TRUE(window->Open(nullptr));
    return window;
}

// Adds the view and then settles the focus, in that order, since printing looks for the focus
// view. The returned pointer is for setting and reading the flags; the tests never delete it.
TextLikeView* AddTextView(CWindow* window) {
    auto* view = new TextLikeView(window);
    window->GetViewManager()->AddView(view, nullptr, nullptr, true);
    window->GetViewManager()->EnsureFocus();
    return view;
}

// Runs each test with an inert application in place and window printing installed, and afterwards
// undoes both in the opposite order.
class WindowPrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the replacement, and held as a reference so that the earlier application
        // can be put back in TearDown.
        previous = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        InstallWindowPrinting();
    }
    void TearDown() override {
        SetWindowPrinting(nullptr);
        AEValue::SetApplication(previous.Get());
    }
    SmartPtr<AEValue> previous;
    SmartPtr<InertApplication> application;
};

}  // namespace

// Each case opens a fresh window, so no view or selection carries over. 'prnt' needs only a
// printable view, whereas 115 also needs a non-empty selection.
TEST_F(WindowPrintingTest, PrintCommandsAreEnabledByThePrintableViewAndItsSelection) {
    const fs::path printFolder = testsupport::MakeTemporaryFolder("prints");
    FileURL printURL(printFolder);
    ASSERT_EQ(PMSetPrintFolder((CFURLRef)printURL), noErr);
    // Has to exist before the status calls: GetCommandStatus returns noErr whether or not the
    // command is enabled, and the actual answer is read from this recorder.
    CommandStatusRecorder commands;
    struct Case {
        const char* name;
        UInt32 command;
        bool textView;
        bool selection;
        bool enabled;
    } cases[] = {
        {"print without a printable view", 'prnt', false, false, false},
        {"print a text view", 'prnt', true, false, true},
        {"print an empty selection", 115, true, false, false},
        {"print a selection", 115, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<EventWindow> window = OpenWindow();
        SmartPtr<CTextDocument> document = CTextDocument::New();
        window->ShowDocument(document.Get(), false);
        if (c.textView)
            AddTextView(window.Get())->selection = c.selection;
        HICommandExtended command;
        command.commandID = c.command;
        EXPECT_EQ(window->GetCommandStatus(&command, 0), noErr);
        EXPECT_EQ(commands.IsCommandEnabled(c.command), c.enabled);
        window->Close(kAESaveOptionDontSave, nullptr);
    }
    // Nothing prints without a place for the prints.
    PMSetPrintFolder(nullptr);
}

// Without any print folder made yet the commands are there: the documents
// folder is made by the first print.
TEST_F(WindowPrintingTest, PrintCommandsAreEnabledBeforeTheDocumentsFolderIsMade) {
    const fs::path home = testsupport::MakeTemporaryFolder("home");
    const testsupport::StEnvironmentVariable homeVariable("HOME", home.c_str());
    const testsupport::StEnvironmentVariable userDirs("XDG_CONFIG_HOME", (home / ".config").c_str());
    const testsupport::StEnvironmentVariable named("QUILLET_PRINT_FOLDER", nullptr);
    // Clears any folder set explicitly, so that the place for prints has to be worked out from the
    // environment arranged above.
    PMSetPrintFolder(nullptr);
    CommandStatusRecorder commands;
    SmartPtr<EventWindow> window = OpenWindow();
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->ShowDocument(document.Get(), false);
    AddTextView(window.Get())->selection = true;
    for (UInt32 command : {UInt32('prnt'), UInt32('page'), UInt32(115)}) {
        HICommandExtended record;
        record.commandID = command;
        EXPECT_EQ(window->GetCommandStatus(&record, 0), noErr);
        EXPECT_TRUE(commands.IsCommandEnabled(command)) << command;
    }
    // Asking for a command's status must not create the folder as a side effect.
    EXPECT_FALSE(fs::exists(home / "Documents"));
    window->Close(kAESaveOptionDontSave, nullptr);
}

// Prints the selection and then the whole view from one window. The second print also shows that
// an existing PDF is kept and the new one gets a number.
TEST_F(WindowPrintingTest, PrintingTheSelectionWritesAPDFOfTheView) {
    const fs::path printFolder = testsupport::MakeTemporaryFolder("prints");
    FileURL printURL(printFolder);
    ASSERT_EQ(PMSetPrintFolder((CFURLRef)printURL), noErr);
    SmartPtr<EventWindow> window = OpenWindow();
    // The PDF is named after the window's title, hence Report.pdf below.
    SetWindowTitleWithCFString(window->GetWindowRef(), CFSTR("Report"));
    TextLikeView* view = AddTextView(window.Get());
    view->selection = true;
    int result = 0;
    EXPECT_TRUE(window->ObeyCommand(115, &result));
    EXPECT_TRUE(view->printedSelectionOnly);
    const std::string pdf = ReadFile(printFolder / "Report.pdf");
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // file begins with the PDF signature.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_TRUE(window->ObeyCommand('prnt', &result));
    // The same view recorded true for the first print, so false here proves that the option is
    // passed anew for each print.
    EXPECT_FALSE(view->printedSelectionOnly);
    EXPECT_TRUE(fs::exists(printFolder / "Report 2.pdf"));
    window->Close(kAESaveOptionDontSave, nullptr);
    PMSetPrintFolder(nullptr);
}

TEST_F(WindowPrintingTest, PrintingADocumentAsksFirstAndPrintsNothingWhenCancelled) {
    const fs::path printFolder = testsupport::MakeTemporaryFolder("prints");
    FileURL printURL(printFolder);
    ASSERT_EQ(PMSetPrintFolder((CFURLRef)printURL), noErr);
    SmartPtr<EventWindow> window = OpenWindow();
    SetWindowTitleWithCFString(window->GetWindowRef(), CFSTR("Asked"));
    AddTextView(window.Get());
    int answer = 1;
    // The responder captures answer by reference, so assigning to it later changes the reply: 1
    // cancels, 0 goes ahead.
    StModalResponder responder([&](const ModalQuestion&) { return answer; });
    // Cancelling surfaces as an exception rather than a false result, and the next line checks
    // that no file was left behind.
    EXPECT_THROW(window->Print(nullptr), Exception);  // cancelled: -128
    EXPECT_FALSE(fs::exists(printFolder / "Asked.pdf"));
    answer = 0;
    EXPECT_TRUE(window->Print(nullptr));
    EXPECT_TRUE(fs::exists(printFolder / "Asked.pdf"));
    window->Close(kAESaveOptionDontSave, nullptr);
    PMSetPrintFolder(nullptr);
    // Without a place to print to there is no printer, and printing does nothing.
    SmartPtr<EventWindow> other = OpenWindow();
    AddTextView(other.Get());
    // The variable is consulted now that the explicit folder has been cleared. It names a folder
    // that does not exist, so no printer is available.
    setenv("QUILLET_PRINT_FOLDER", (printFolder / "missing").c_str(), 1);
    EXPECT_EQ(other->GetPrinter(nullptr), nullptr);
    // Still returns true: having no printer counts as handled, unlike the cancelled question
    // above, which throws.
    EXPECT_TRUE(other->Print(nullptr));
    unsetenv("QUILLET_PRINT_FOLDER");
    other->Close(kAESaveOptionDontSave, nullptr);
}

