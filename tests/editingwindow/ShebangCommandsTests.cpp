// The "#!" menu runs a document by its own first line: the commands are
// enabled for a document whose "#!" line names an interpreter that exists,
// Run hands the script its folder and the front document's variables, Run
// with Options asks for the output settings in a real dialog (driven here by
// mouse clicks) and keeps them, and the output lands in the shared log, the
// script's own log or a new window.

#include "EditingWindowTestSupport.h"

#include "documents/MAEDocManager.h"
#include "editingwindow/XQDocumentNavigationWindowController.h"

#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/StandardControls.h"
#include "CoreFoundation/ModalAnswers.h"
#include "editingwindow/FrontDocumentScriptCommands.h"
#include "editingwindow/ScriptOutputLog.h"
#include "editingwindow/ScriptTaskDialogController.h"
#include "pipeline/ScriptOutput.h"
#include "pipeline/ShellCommand.h"
#include "pipeline/TemporaryFileRegistry.h"
#include "textengine/CTextStorage.h"

namespace {

using ewtest::EditingWindowTest;
using ewtest::UTF8;

// What one call of the output writer received. The window type reads "(none)" when the settings
// are null or do not hold that key.
struct Written {
    std::string text;
    std::string name;
    std::string windowType;
};

// Scripts really run in these tests, but their output is caught in a list instead of opening a log
// or a window. Each test starts without output preferences.
class ShebangCommandsTest : public EditingWindowTest {
protected:
    void SetUp() override {
        EditingWindowTest::SetUp();
        // The preference manager outlives a single test, so choices kept by an earlier one are
        // removed first.
        for (CFStringRef key : {kScriptOutputWindowTypeKey, kScriptOutputClearBeforeWritingKey,
                                kScriptOutputSaveAfterWritingKey})
            CPrefManager::Shared()->RemovePref(key);
        // The writer captures this fixture, so it must be taken out again before the fixture is
        // destroyed, which TearDown does.
        SetScriptOutputWriter([this](CFStringRef text, CFURLRef, CFStringRef name, CFDictionaryRef settings) {
            CFTypeRef type = settings ? CFDictionaryGetValue(settings, kScriptOutputWindowTypeKey) : nullptr;
            written.push_back({UTF8(text), UTF8(name), type ? UTF8(CFStringRef(type)) : "(none)"});
            // Reporting success lets the caller treat the output as delivered.
            return OSStatus(noErr);
        });
    }
    void TearDown() override {
        SetScriptOutputWriter(nullptr);
        DeleteRegisteredTemporaryFiles();
        EditingWindowTest::TearDown();
    }
    CTextView* ViewOf(CDocument* document) { return ActiveTextViewOfDocument(document); }
    // Asking for the status has to succeed even when the answer is "disabled"; only the returned
    // flag tells the two apart.
    bool Enabled(UInt32 command, CTextView* view) {
        bool enabled = false;
        EXPECT_EQ(UpdateScriptCommandStatus(command, view, &enabled), noErr) << command;
        return enabled;
    }
    std::vector<Written> written;
};

constexpr UInt32 kAllCommands[] = {kCheckSyntaxCommand, kRunFrontDocumentCommand, kRunFrontDocumentWithOptionsCommand,
                                   kShowDocumentationCommand, kRunInTerminalCommand, kDebugFrontDocumentCommand};

// Searches the window that has the user focus, so it finds the dialog's controls only while the
// dialog holds that focus. The result stays null if the id is not found.
ControlRef DialogControl(SInt32 id) {
    const ControlID controlID = {ScriptTaskDialogController::kSignature, id};
    ControlRef control = nullptr;
    GetControlByID(GetUserFocusWindow(), &controlID, &control);
    return control;
}

// Clicks the middle of the control as a person would, through the toolkit.
void Click(SInt32 id) {
    ControlRef control = DialogControl(id);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(control, nullptr) << id;
    HIRect frame;
    HIViewGetFrame(control, &frame);
    // The point is 12 units in from the left edge and halfway down, so it does not depend on how
    // wide the control is.
    HIPoint point = {frame.origin.x + 12, frame.origin.y + frame.size.height / 2};
    // The frame is in the superview's coordinates, while the mouse event is delivered in the
    // window's; a null destination stands for the window.
    HIViewConvertPoint(&point, HIViewGetSuperview(control), nullptr);
    WindowRef window = GetUserFocusWindow();
    PlatformDeliverMouse(window, kPlatformMousePress, point, 1, 0);
    PlatformDeliverMouse(window, kPlatformMouseRelease, point, 1, 0);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

}  // namespace

// Whether a document can run depends on its first line and on the interpreter being there, not on
// its file name: "spaced.txt" runs, "missing.sh" does not.
TEST_F(ShebangCommandsTest, TheCommandsAreEnabledByAUsableShebangLine) {
    struct Row {
        const char* name;
        const char* text;
        bool runnable;
    } rows[] = {
        {"run.sh", "#!/bin/sh\necho hi\n", true},
        {"spaced.txt", "#! /usr/bin/env python3\nprint(1)\n", true},
        {"missing.sh", "#!/no/such/interpreter\necho hi\n", false},
        {"plain.txt", "echo hi\n", false},
        {"empty.sh", "", false},
    };
    for (const Row& row : rows) {
        SmartPtr<CZendrelTextDocument> document = Add(row.name, row.text);
        CTextView* view = ViewOf(document.Get());
        EXPECT_EQ(IsShebangDocument(view), row.runnable) << row.name;
        // The three run commands follow the "#!" line together, so each must agree with the row.
        for (UInt32 command : {kRunFrontDocumentCommand, kRunFrontDocumentWithOptionsCommand, kRunInTerminalCommand})
            EXPECT_EQ(Enabled(command, view), row.runnable) << row.name << " " << command;
        // Without a language module there is nothing to check, debug or look up.
        for (UInt32 command : {kCheckSyntaxCommand, kShowDocumentationCommand, kDebugFrontDocumentCommand})
            EXPECT_FALSE(Enabled(command, view)) << row.name << " " << command;
    }
    // Without a text view every command is disabled, and running one anyway returns an error of
    // its own instead of doing nothing silently.
    for (UInt32 command : kAllCommands) {
        EXPECT_FALSE(Enabled(command, nullptr)) << command;
        EXPECT_EQ(HandleScriptCommand(nullptr, command), kNoFrontTextViewErr) << command;
    }
    bool enabled = true;
    // A command that is not one of the script commands is reported as not handled, which is
    // different from a known command that is disabled.
    EXPECT_EQ(UpdateScriptCommandStatus(22003, nullptr, &enabled), eventNotHandledErr);
}

TEST_F(ShebangCommandsTest, RunGivesTheScriptItsFolderAndTheFrontDocumentsVariables) {
    SmartPtr<CZendrelTextDocument> document = Add(
        "env.sh", "#!/bin/sh\n\techo \"$XQ_DOC_NAME|$XQ_DOC_PATH|$XQ_DOC_SELSTART|$XQ_DOC_SELSTART_LINE|"
                  "$XQ_DOC_SELSTART_COLUMN|$XQ_DOC_SELEND_LINE|$PYTHONIOENCODING|$(pwd)\"\nexit 2\n");
    CTextView* view = ViewOf(document.Get());
    // The column depends on the tab width. A tab of 8 puts the caret after it in column 9; a width
    // of 4 would give 5.
    view->SetTabWidth(8);
    // The first line with its line break is 10 units long, so the tab is at offset 10 and the
    // selection starts at 11. Offsets count from 0, but lines and columns count from 1, hence 11,
    // 2 and 9 in the expected output.
    view->SetSelection(11, 15, -1, false, true);  // after the tab on line 2, to line 2
    ASSERT_EQ(HandleScriptCommand(view, kRunFrontDocumentCommand), noErr);
    // The output has been written by the time the command returns, so the main loop is not run
    // here.
    ASSERT_EQ(written.size(), 1u);
    const std::string folder = fFolder.string();
    // A nonzero exit status adds a line of its own after the script's output. The last field shows
    // that the script ran in its document's folder.
    EXPECT_EQ(written[0].text, "env.sh|" + folder + "/env.sh|11|2|9|2|utf_8|" + folder + "\nenv.sh exited with status 2.\n");
    EXPECT_EQ(written[0].name, "env.sh");
    EXPECT_EQ(written[0].windowType, "(none)") << "no preference: the shared log";
}

TEST_F(ShebangCommandsTest, RunWithOptionsAsksForTheOutputSettingsAndKeepsThem) {
    SmartPtr<CZendrelTextDocument> document = Add("opts.sh", "#!/bin/sh\necho ran\n");
    CTextView* view = ViewOf(document.Get());
    // The dialog's controls can be read only while it is open, so the responder stores what it
    // sees and the checks follow afterwards.
    struct Seen {
        SInt32 windowType = 0;
        std::string perFileTitle;
        std::vector<std::string> buttons;
        bool sheet = false;
    } seen;
    {
        // The responder plays the user: it is called while the dialog is up and returns the index
        // of the button to press. The block keeps it alive until the script's output has arrived.
        StModalResponder responder([&](const ModalQuestion& question) {
            seen.buttons = question.buttons;
            seen.sheet = question.kind == ModalQuestion::Kind::sheet;
            // The value of the radio group counts from 1, so the shared log, index 0, reads as 1.
            seen.windowType = GetControl32BitValue(DialogControl(ScriptTaskDialogController::kWindowTypeGroupID));
            CFStringRef title = nullptr;
            CopyControlTitleAsCFString(DialogControl(ScriptTaskDialogController::kPerFileLogRadioID), &title);
            seen.perFileTitle = UTF8(title);
            // The title was copied for the caller, so it is released here once its text has been
            // taken.
            if (title)
                CFRelease(title);
            Click(12);  // "A new untitled window"
            // The preference was removed in SetUp, so the box starts unchecked and one click turns
            // it on.
            Click(ScriptTaskDialogController::kClearBeforeWritingID);
            return 0;  // Run
        });
        ASSERT_EQ(HandleScriptCommand(view, kRunFrontDocumentWithOptionsCommand), noErr);
        // Unlike the plain Run command, this one may deliver its output after it has returned, so
        // the loop runs until something is written.
        ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return !written.empty(); }));
    }
    // The order matters, because the responder answers by index: 0 is Run and 1 is Cancel.
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Run", "Cancel"}));
    EXPECT_TRUE(seen.sheet) << "a sheet on the document's window";
    EXPECT_EQ(seen.windowType, 1) << "without a preference the shared log is chosen";
    EXPECT_EQ(seen.perFileTitle, "opts.sh.log");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].text, "ran\n");
    // The choice made in the dialog reaches the writer in this same run, as well as the
    // preferences checked below.
    EXPECT_EQ(written[0].windowType, "UntitledWindow");
    OSErr err = noErr;
    EXPECT_EQ(UTF8(Adopt(CPrefManager::Shared()->CopyString(kScriptOutputWindowTypeKey, &err))), "UntitledWindow");
    EXPECT_TRUE(CPrefManager::Shared()->GetBoolean(kScriptOutputClearBeforeWritingKey));
    // This box was not clicked, so its setting stays off.
    EXPECT_FALSE(CPrefManager::Shared()->GetBoolean(kScriptOutputSaveAfterWritingKey));

    // Cancel runs nothing and keeps the preferences; the dialog starts from them.
    written.clear();
    {
        StModalResponder responder([&](const ModalQuestion&) {
            seen.windowType = GetControl32BitValue(DialogControl(ScriptTaskDialogController::kWindowTypeGroupID));
            // Both clicks change the dialog before it is cancelled. If Cancel kept the changes,
            // the preference checks below would fail.
            Click(13);
            Click(ScriptTaskDialogController::kClearBeforeWritingID);
            return 1;  // Cancel
        });
        ASSERT_EQ(HandleScriptCommand(view, kRunFrontDocumentWithOptionsCommand), noErr);
        // There is no event to wait for when nothing should happen, so the loop runs for a fixed
        // time in which an unwanted run could show itself.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(200));
    }
    // The group now starts at 2, the untitled window that the first run stored.
    EXPECT_EQ(seen.windowType, 2);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(UTF8(Adopt(CPrefManager::Shared()->CopyString(kScriptOutputWindowTypeKey, &err))), "UntitledWindow");
    EXPECT_TRUE(CPrefManager::Shared()->GetBoolean(kScriptOutputClearBeforeWritingKey));
}

TEST(ScriptTaskDialog, WindowTypesAndTheLogTitleReadAsTheSettingsSay) {
    // The type is a general CF value because a stored preference need not be a string. An unknown
    // string, null and a boolean all fall back to index 0, the shared log.
    struct Row {
        CFTypeRef type;
        int index;
    } rows[] = {{kScriptOutputSharedLogWindow, 0}, {kScriptOutputUntitledWindow, 1}, {kScriptOutputPerFileLogWindow, 2},
                {CFSTR("Elsewhere"), 0},          {nullptr, 0},                     {kCFBooleanTrue, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(ScriptTaskDialogController::IndexOfWindowType(row.type), row.index);
    // Turning an index into a type and back must return the same index, or the dialog would reopen
    // with another choice than the one stored.
    for (int index : {0, 1, 2})
        EXPECT_EQ(ScriptTaskDialogController::IndexOfWindowType(ScriptTaskDialogController::WindowTypeOfIndex(index)),
                  index);
    EXPECT_EQ(UTF8(Adopt(ScriptTaskDialogController::CopyPerFileLogTitle(nullptr))), "(no script)");
}

TEST_F(ShebangCommandsTest, OutputGoesToTheSharedLogTheScriptsLogOrANewWindow) {
    const std::string logs = (fFolder / "Logs").string();
    CPrefManager::Shared()->SetBoolean(CFSTR("UseSeparatorsInUnixScriptOutput"), true);
    // Builds settings like those the dialog gives. A null type leaves the key out, which selects
    // the shared log. The adopted result releases the dictionary by itself.
    auto settings = [](CFStringRef type, bool clear) {
        CFMutableDictionaryRef d =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        if (type)
            CFDictionarySetValue(d, kScriptOutputWindowTypeKey, type);
        CFDictionarySetValue(d, kScriptOutputClearBeforeWritingKey, clear ? kCFBooleanTrue : kCFBooleanFalse);
        return Adopt(CFDictionaryRef(d));
    };
    auto shared = settings(nullptr, false);
    // The log function is called directly, past the recording writer of the fixture, so real log
    // documents are written. Both scripts use the same settings and therefore share one log.
    ASSERT_EQ(WriteScriptOutputToLog(CFSTR("first\n"), nullptr, CFSTR("a.sh"), shared, logs), noErr);
    ASSERT_EQ(WriteScriptOutputToLog(CFSTR("second\n"), nullptr, CFSTR("b.sh"), shared, logs), noErr);
    const std::string sharedLog = logs + "/Quillet/Unix Script Output.log";
    EXPECT_EQ(ScriptOutputLogPath(CFSTR("a.sh"), shared, logs), sharedLog);
    CDocument* log = nullptr;  // the log opens as a document in an editing window
    // Walks the windows from the front until a document with the log's path turns up. Windows of
    // other kinds fail the cast and are passed over.
    for (WindowRef window = GetWindowList(); window && !log; window = GetNextWindow(window))
        if (auto* editing = dynamic_cast<CTolvarEditingWindow*>(GetCWindowFromWindowRef(window)))
            for (const CTolvarEditingWindow::MDInfo& record : editing->GetDocumentRecords())
                if (DocumentFilePath(record.document.Get()) == sharedLog)
                    log = record.document.Get();
    ASSERT_NE(log, nullptr);
    const std::string text = ewtest::TextOf(log);
    const std::string rule(80, '='), dashes(80, '-');
    // 81 units are the rule of 80 signs and its line break.
    ASSERT_EQ(text.substr(0, 81), rule + "\n");
    const size_t second = text.find("second\n");
    ASSERT_NE(second, std::string::npos);
    // Each script's part has its name, a line of dashes and then the output; the rule that follows
    // "first" begins the next part.
    EXPECT_NE(text.find("\na.sh\n" + dashes + "\nfirst\n" + rule + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nb.sh\n" + dashes + "\nsecond\n"), std::string::npos) << text;
    SInt32 start = 0, end = 0;
    ActiveTextViewOfDocument(log)->GetSelection(&start, &end);
    // The caret goes to the start of the newest output, not to its end, and selects nothing.
    EXPECT_EQ(start, SInt32(second)) << "the caret stands at the new output";
    EXPECT_EQ(end, start);

    // Clearing leaves only the latest output.
    ASSERT_EQ(WriteScriptOutputToLog(CFSTR("third\n"), nullptr, CFSTR("c.sh"), settings(nullptr, true), logs), noErr);
    // "third" and its line break are 6 units, so this compares exactly the end of the log.
    EXPECT_EQ(ewtest::TextOf(log).substr(ewtest::TextOf(log).size() - 6), "third\n");
    EXPECT_EQ(ewtest::TextOf(log).find("first"), std::string::npos);

    // The script's own log stays in its folder whatever the name holds.
    auto perFile = settings(kScriptOutputPerFileLogWindow, false);
    EXPECT_EQ(ScriptOutputLogPath(CFSTR("tidy.sh"), perFile, logs), logs + "/Quillet/Unix Script Output/tidy.sh.log");
    // The slashes become underscores, which gives ".._.._evil", and the leading dot becomes one
    // too, giving "_._.._evil". The name can then no longer lead out of the log folder.
    EXPECT_EQ(ScriptOutputLogPath(CFSTR("../../evil"), perFile, logs),
              logs + "/Quillet/Unix Script Output/_._.._evil.log");
    ASSERT_EQ(WriteScriptOutputToLog(CFSTR("own\n"), nullptr, CFSTR("tidy.sh"), perFile, logs), noErr);
    EXPECT_TRUE(std::filesystem::exists(logs + "/Quillet/Unix Script Output/tidy.sh.log"));

    // Another type, or no name: a new window, no log.
    EXPECT_EQ(ScriptOutputLogPath(CFSTR("x.sh"), settings(kScriptOutputUntitledWindow, false), logs), "");
    // A missing name gives no path even with the shared log chosen, although that log's path does
    // not contain the name.
    EXPECT_EQ(ScriptOutputLogPath(nullptr, shared, logs), "");
    // The preference would otherwise stay set for later tests, since SetUp does not remove this
    // key.
    CPrefManager::Shared()->RemovePref(CFSTR("UseSeparatorsInUnixScriptOutput"));
}
