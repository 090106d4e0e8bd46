// The line commands of the Text menu with the real application object in
// this process: each dialog filled in with real clicks and keys through its
// options, the event it sends as the script recorder sees it, the text the
// application's handler leaves, the choices kept in the preferences and
// shown again next time, the "again" commands, Cancel, and a recorded event
// replayed on the same text giving the same result.

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AERecording.h"
#include "AppleEvents/AESend.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/Menus.h"
#include "app/ApplicationMain.h"
#include "app/CApplication.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "textview/TextViewCommands.h"
#include "transforms/LineCommandDialogs.h"
#include "transforms/TextTransformDialogController.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"

#include "../textview/TextViewTestSupport.h"
#include "MenuTestSupport.h"
#include "TransformDialogTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;
using namespace transformdialogtest;

namespace {

// The preference keys the line command dialogs write when confirmed, grouped by command. A dialog
// opens with whatever these hold, so a key left out of this list would let one case's choice show
// up in the next. Add a key here when a dialog gains a setting.
const char* const kLineCommandPrefs[] = {
    "SortLines_SortNumbersNumerically", "SortLines_IgnoreLeadingWhiteSpace", "SortLines_ReverseSort",
    "SortLines_SortUsingPattern", "SortLines_SearchPattern", "SortLines_CaseSensitive", "SortLines_SortUsingType",
    "SortLines_SortSubPattern", "SortLines_SortedLinesOnClipboard", "SortLines_SortedLinesInNewWindow",
    "SortLines_SortedLinesReplaceSelection", "ProcessDuplicateLines_ProcessAllMatches",
    "ProcessDuplicateLines_SortNumbersNumerically", "ProcessDuplicateLines_IgnoreLeadingWhiteSpace",
    "ProcessDuplicateLines_MatchUsingPattern", "ProcessDuplicateLines_SearchPattern",
    "ProcessDuplicateLines_CaseSensitive", "ProcessDuplicateLines_SortUsingType",
    "ProcessDuplicateLines_SortSubPattern", "ProcessDuplicateLines_MatchesOnClipboard",
    "ProcessDuplicateLines_MatchesInNewWindow", "ProcessDuplicateLines_ResultsReplaceSelection",
    "ProcessDuplicateLines_RemainderInNewWindow", "ProcessDuplicateLines_RemainderOnClipboard",
    "ProcessDuplicateLines_DeleteDuplicateLines", "ProcessLinesContaining_SearchPattern",
    "ProcessLinesContaining_UseGrep", "ProcessLinesContaining_CaseSensitive",
    "ProcessLinesContaining_DeleteMatchedLines", "ProcessLinesContaining_CopyToClipboard",
    "ProcessLinesContaining_CopyToNewWindow", "ProcessLinesContaining_ReportResults",
    "NumberLines_AddingOrRemoving", "NumberLines_StartingLineNumber", "NumberLines_LineNumberIncrement",
    "NumberLines_InsertSpaceAfterNumber", "NumberLines_KeepTextJustified", "PrefixLines_AddingOrRemoving",
    "PrefixLines_PrefixString", "PrefixLines_SuffixString", "PrefixLines_PrefixHistory",
    "PrefixLines_SuffixHistory", "PrefixLines_PrefixLinesHistoryLimit"};

void ForgetLineCommandSettings() {
    for (const char* key : kLineCommandPrefs) {
        auto name = Adopt(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
        // Removing the key, rather than writing false or zero, lets the next dialog fall back on
        // its defaults, and some of those are on: sorted lines replace the selection without
        // anyone clicking for it.
        CPrefManager::Shared()->RemovePref(name.Get());
    }
}

// Hands the shared fixture this suite's own way of clearing settings; the opening of texts, the
// clicks and the recording of events come from the base class.
class LineCommandDialogs : public TransformDialogTest {
protected:
    void ForgetSettings() override { ForgetLineCommandSettings(); }
};

}  // namespace

// Each dialog through its options: the event it sends (as the recorder
// saw it) and the text the handler made of the selection or the whole text.
TEST_F(LineCommandDialogs, EachDialogSendsItsEventAndTheHandlerChangesTheText) {
    struct Row {
        UInt32 command;
        const char* before;
        SInt32 start, end;
        std::vector<Step> steps;
        std::vector<std::string> inEvent;
        const char* after;
    } rows[] = {
        {kCmdSortLines, "pear\nApple\nfig\n10\n9\n", 0, 0,
         {{Step::click, 10, ""}, {Step::click, 12, ""}},
         {"SrtL", "SDNu:bool(«01»)", "SrtR:bool(«01»)", "RSel:bool(«01»)", "ctxt"}, "pear\nfig\nApple\n10\n9\n"},
        {kCmdSortLines, "b\nzz 2\nyy 1\nxx 3\na\n", 3, 16,  // the middle of line 2 to the middle of line 4
         {{Step::click, 14, ""}, {Step::type, 15, "[0-9]"}},
         {"SePa:", "SSSm:", "sele"}, "b\nyy 1\nzz 2\nxx 3\na\n"},
        {kCmdSortLines, "b\n  a\nc\n", 0, 0, {{Step::click, 11, ""}}, {"SoLS:bool(«01»)"}, "  a\nb\nc\n"},
        {kCmdSortLines, "b\na\nC\n", 0, 0, {{Step::click, 13, ""}}, {"SoCS:bool(«01»)"}, "a\nb\nC\n"},
        {kCmdProcessDuplicateLines, "a\nb\na\nc\nb\n", 0, 0,
         {{Step::click, 13, ""}},
         {"PDuL", "MMod:Lev1", "MDCS:bool(«01»)", "DlDP:bool(«01»)"}, "a\nb\nc\n"},
        {kCmdProcessLinesContaining, "ax\nb\ncX\nd\n", 0, 0,
         {{Step::type, 10, "x"}},
         {"ProC", "CntS:utxt(“x”)", "LCDm:bool(«01»)"}, "b\nd\n"},
        {kCmdProcessLinesContaining, "ax\nb\ncX\nd\n", 0, 0,
         {{Step::type, 10, "x"}, {Step::click, 12, ""}},
         {"Case:bool(«01»)", "LCDm:bool(«01»)"}, "b\ncX\nd\n"},
        {kCmdNumberLines, "a\nb\nc\n", 0, 0,
         {{Step::type, 11, "10"}, {Step::type, 12, "5"}, {Step::click, 14, ""}},
         {"AdLn", "StNm:10", "NmIn:5", "AdSp:true", "Jstf:true"}, "10 a\n15 b\n20 c\n"},
        {kCmdPrefixSuffixLines, "one\ntwo\nthree\n", 5, 6,
         {{Step::type, 11, "> "}, {Step::type, 12, ";"}},
         {"Apsx", "pfxS:", "sfxS:", "sele"}, "one\n> two;\nthree\n"},
    };
    // In the first row, items 10 and 12 turn on numeric and reversed order, so 10 comes before 9;
    // reversed as plain text, 9 would come first. In the numbering row, start 10 and increment 5
    // give 10, 15 and 20.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        CTextView* view = Open(row.before);
        ASSERT_NE(view, nullptr);
        view->SetSelection(row.start, row.end, -1, false, true);
        // The last argument is the answer given to the dialog: 0 confirms it, 1 cancels it. The
        // result tells whether a dialog was shown at all.
        EXPECT_TRUE(Obey(view, row.command, row.steps, 0));
        // The change may arrive only once the event loop has run. The wait ends early when the
        // text is right, and after three seconds the next check reports the text as it stands.
        RunMainLoopUntil([&] { return TextOf(view) == row.after; }, std::chrono::seconds(3));
        EXPECT_EQ(TextOf(view), row.after);
        const std::string event = Recorded();
        for (const std::string& part : row.inEvent)
            EXPECT_NE(event.find(part), std::string::npos) << part << " in " << event;
        // One undo step gives the text back.
        EXPECT_EQ(view->Undo(), noErr);
        EXPECT_EQ(TextOf(view), row.before);
        // Clicks toggle check boxes, so each row has to start from the defaults. With the first
        // row's reversed order still saved, the third row would sort the wrong way round.
        ForgetLineCommandSettings();
    }
}

// The choices confirmed are kept in the preferences, shown again by the next
// dialog, and used by the "again" command without a dialog; Cancel keeps
// both the text and the preferences.
TEST_F(LineCommandDialogs, ConfirmedChoicesAreKeptShownAgainAndUsedAgain) {
    CTextView* view = Open("b\n  a\nC\n");
    // Items 11 and 13 turn on ignoring leading white space and case sensitivity, and item 16 is
    // the pop-up for the sub-pattern type. Item 12, reversed order, is left alone so that the
    // checks below also see a setting that stayed off.
    EXPECT_TRUE(Obey(view, kCmdSortLines, {{Step::click, 11, ""}, {Step::click, 13, ""}, {Step::choose, 16, "2"}},
                     0));
    CPrefManager* prefs = CPrefManager::Shared();
    EXPECT_TRUE(prefs->GetBoolean(CFSTR("SortLines_IgnoreLeadingWhiteSpace")));
    EXPECT_TRUE(prefs->GetBoolean(CFSTR("SortLines_CaseSensitive")));
    EXPECT_TRUE(prefs->GetBoolean(CFSTR("SortLines_SortedLinesReplaceSelection")));
    EXPECT_FALSE(prefs->GetBoolean(CFSTR("SortLines_ReverseSort")));
    EXPECT_EQ(prefs->GetShort(CFSTR("SortLines_SortUsingType")), 2);  // "AllSubPatterns"
    // Waits for any change rather than the expected one, so a wrong result is reported at once
    // instead of after the time limit.
    RunMainLoopUntil([&] { return TextOf(view) != "b\n  a\nC\n"; }, std::chrono::seconds(3));
    EXPECT_EQ(TextOf(view), "  a\nb\nC\n");
    // Reading the record also empties it. The sort's own event is dropped here so that the empty
    // record expected after Cancel speaks only of the cancelled dialog.
    Recorded();

    // The next dialog shows them; Cancel after a click changes nothing.
    std::vector<SInt32> shown;
    StModalResponder look([&](const ModalQuestion&) {
        for (SInt32 id : {10, 11, 12, 13, 16, 20})
            shown.push_back(GetControl32BitValue(DialogControl(id)));
        // Changes a setting after the values were read and just before cancelling. If Cancel saved
        // the dialog's state, the reversed order would turn up in the preferences.
        Click(12);
        return 1;
    });
    int result = 0;
    view->SetSelection(0, 0, -1, false, true);
    EXPECT_TRUE(view->ObeyCommand(kCmdSortLines, &result));
    RunMainLoopUntil([&] { return !shown.empty(); }, std::chrono::seconds(3));
    // Nothing happening can't be waited for, so the loop runs a little longer to give a wrongly
    // sent event time to arrive before the checks.
    RunMainLoopFor(std::chrono::milliseconds(50));
    // In the order of the items read: 11 and 13 are on as clicked, 16 shows its second choice, and
    // 20, replacing the selection, is on by default. Items 10 and 12 are off.
    EXPECT_EQ(shown, (std::vector<SInt32>{0, 1, 0, 1, 2, 1}));
    EXPECT_FALSE(prefs->GetBoolean(CFSTR("SortLines_ReverseSort")));
    EXPECT_EQ(Recorded(), "");
    EXPECT_EQ(TextOf(view), "  a\nb\nC\n");

    // Again: no dialog, the saved options in the event.
    EXPECT_EQ(view->Undo(), noErr);
    EXPECT_FALSE(Obey(view, kCmdSortLinesAgain, {}, 0));
    const std::string event = Recorded();
    EXPECT_NE(event.find("SoLS:bool(«01»)"), std::string::npos) << event;
    EXPECT_NE(event.find("SoCS:bool(«01»)"), std::string::npos) << event;
    EXPECT_EQ(TextOf(view), "  a\nb\nC\n");

    // Number Lines keeps its numbers; Prefix/Suffix its strings and their histories.
    CTextView* numbered = Open("x\ny\n");
    EXPECT_TRUE(Obey(numbered, kCmdNumberLines, {{Step::type, 11, "7"}, {Step::type, 12, "3"}}, 0));
    EXPECT_EQ(prefs->GetUInt32(CFSTR("NumberLines_StartingLineNumber")), 7u);
    EXPECT_EQ(prefs->GetShort(CFSTR("NumberLines_LineNumberIncrement")), 3);
    EXPECT_EQ(prefs->GetShort(CFSTR("NumberLines_AddingOrRemoving")), 1);
    RunMainLoopUntil([&] { return TextOf(numbered) == "7 x\n10 y\n"; }, std::chrono::seconds(3));
    EXPECT_EQ(TextOf(numbered), "7 x\n10 y\n");
    // Removing them again through the mode pop-up.
    EXPECT_TRUE(Obey(numbered, kCmdNumberLines, {{Step::choose, 10, "2"}}, 0));
    // The preference holds the number of the pop-up's item: 1 adds line numbers, 2 removes them.
    // The event differs too, "RmLn" here where adding sends "AdLn".
    EXPECT_EQ(prefs->GetShort(CFSTR("NumberLines_AddingOrRemoving")), 2);
    EXPECT_NE(Recorded().find("RmLn"), std::string::npos);
    RunMainLoopUntil([&] { return TextOf(numbered) == "x\ny\n"; }, std::chrono::seconds(3));
    EXPECT_EQ(TextOf(numbered), "x\ny\n");

    CTextView* prefixed = Open("p\nq\n");
    EXPECT_TRUE(Obey(prefixed, kCmdPrefixSuffixLines, {{Step::type, 11, "# "}}, 0));
    RunMainLoopUntil([&] { return TextOf(prefixed) == "# p\n# q\n"; }, std::chrono::seconds(3));
    auto history = Adopt(static_cast<CFArrayRef>(prefs->CopyValue(CFSTR("PrefixLines_PrefixHistory"))));
    ASSERT_TRUE(history);
    // One confirmed prefix makes one entry. The pop-up is checked against this entry below.
    EXPECT_EQ(CFArrayGetCount(history.Get()), 1);
    // The history pop-up puts its entry back into the field.
    std::string field;
    StModalResponder fromHistory([&](const ModalQuestion&) {
        // The dialog opens with the saved prefix already in the field, so other text is typed
        // first. Only the choice from the history can then bring "# " back. Item 2 of the pop-up
        // is the single entry.
        Type(11, "zz");
        Choose(13, 2);
        ControlRef control = DialogControl(11);
        CFStringRef shownText = nullptr;
        GetControlData(control, 0, kControlEditTextCFStringTag, sizeof shownText, &shownText, nullptr);
        field = apptest::UTF8(shownText);
        // GetControlData hands over a string the caller owns, so it is released once copied. It
        // starts as null, so there is nothing to release if the call gives no text.
        if (shownText)
            CFRelease(shownText);
        return 1;
    });
    EXPECT_TRUE(prefixed->ObeyCommand(kCmdPrefixSuffixLines, &result));
    RunMainLoopUntil([&] { return !field.empty(); }, std::chrono::seconds(3));
    EXPECT_EQ(field, "# ");
}

// OK is refused for a choice that cannot run: no output for the result, a
// pattern asked for but empty, both halves on the one clipboard, no search
// string, an empty increment while adding, no prefix and no suffix.
TEST_F(LineCommandDialogs, OKIsDisabledForChoicesThatCannotRun) {
    // Each row gives the steps and whether OK may be pressed after them. Item 20 is on at first,
    // so one click takes away the sort's only output and clicking 21 supplies another. Choice 3 of
    // item 16 also needs a sub-pattern in item 17. An empty increment matters only while adding
    // numbers, so choosing removal in item 10 enables OK again.
    struct Row {
        UInt32 command;
        std::vector<Step> steps;
        bool enabledAfter;
    } rows[] = {
        {kCmdSortLines, {{Step::click, 20, ""}}, false},
        {kCmdSortLines, {{Step::click, 20, ""}, {Step::click, 21, ""}}, true},
        {kCmdSortLines, {{Step::click, 14, ""}}, false},
        {kCmdSortLines, {{Step::click, 14, ""}, {Step::type, 15, "x"}}, true},
        {kCmdSortLines, {{Step::click, 14, ""}, {Step::type, 15, "x"}, {Step::choose, 16, "3"}}, false},
        {kCmdSortLines, {{Step::click, 14, ""}, {Step::type, 15, "x"}, {Step::choose, 16, "3"}, {Step::type, 17, "\\1"}},
         true},
        {kCmdProcessDuplicateLines, {{Step::click, 20, ""}, {Step::click, 21, ""}}, true},  // only "replace the selection"
        {kCmdProcessDuplicateLines, {{Step::click, 22, ""}, {Step::click, 24, ""}}, false},
        {kCmdProcessLinesContaining, {}, false},
        {kCmdProcessLinesContaining, {{Step::type, 10, "x"}, {Step::click, 13, ""}}, false},
        {kCmdProcessLinesContaining, {{Step::type, 10, "x"}, {Step::click, 13, ""}, {Step::click, 16, ""}}, true},
        {kCmdNumberLines, {{Step::type, 12, ""}}, false},
        {kCmdNumberLines, {{Step::type, 12, ""}, {Step::choose, 10, "2"}}, true},
        {kCmdPrefixSuffixLines, {}, false},
        {kCmdPrefixSuffixLines, {{Step::type, 12, ";"}}, true},
    };
    CTextView* view = Open("a\nb\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.command) + " after " + std::to_string(row.steps.size()) + " steps");
        // `after` starts as the opposite of what is expected, so a row whose dialog never reported
        // its state fails instead of passing by chance.
        bool before = true, after = !row.enabledAfter;
        // Answering 1 cancels, so no row saves its choices and the next starts from the same
        // settings without clearing them.
        EXPECT_TRUE(Obey(view, row.command, row.steps, 1, &before, &after));
        EXPECT_EQ(after, row.enabledAfter);
    }
    EXPECT_EQ(TextOf(view), "a\nb\n");
    EXPECT_EQ(Recorded(), "");
}

// The event the recorder saw, sent again to the same text, does the same.
TEST_F(LineCommandDialogs, ARecordedCommandReplayedGivesTheSameText) {
    CTextView* view = Open("3\n1\n2\n1\n");
    // With no steps the default options apply: the later "1" is deleted and the first stays,
    // giving 3, 1, 2. The sort below then gives 1, 2, 3.
    EXPECT_TRUE(Obey(view, kCmdProcessDuplicateLines, {}, 0));
    RunMainLoopUntil([&] { return TextOf(view) == "3\n1\n2\n"; }, std::chrono::seconds(3));
    ASSERT_EQ(TextOf(view), "3\n1\n2\n");
    EXPECT_TRUE(Obey(view, kCmdSortLines, {}, 0));
    RunMainLoopUntil([&] { return TextOf(view) == "1\n2\n3\n"; }, std::chrono::seconds(3));
    ASSERT_EQ(TextOf(view), "1\n2\n3\n");
    ASSERT_EQ(recordedEvents.size(), 2u);
    // Each command is one undo step, so two are needed to get back to the text both events started
    // from.
    EXPECT_EQ(view->Undo(), noErr);
    EXPECT_EQ(view->Undo(), noErr);
    ASSERT_EQ(TextOf(view), "3\n1\n2\n1\n");
    for (AEDesc& event : recordedEvents) {
        AppleEvent reply{typeNull, nullptr};
        // Waiting for the reply means the handler has finished when the call returns, so the text
        // can be checked below without running the event loop.
        EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
        AEDisposeDesc(&reply);
    }
    EXPECT_EQ(TextOf(view), "1\n2\n3\n");
}

// A saved grep pattern chosen from the dialog's pop-up becomes the pattern
// and turns its use on; the sub-pattern stays as it was.
TEST_F(LineCommandDialogs, ASavedGrepPatternFillsThePattern) {
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    ASSERT_EQ(patterns.AddPattern(CFSTR("Digits"), CFSTR("[0-9]+"), CFSTR("<\\0>")), noErr);
    // Menu items count from 1 and the title takes the first place, so pattern n is item n + 1. The
    // pattern just added is the last: with three patterns in all it would be item 4.
    const MenuItemIndex item = MenuItemIndex(patterns.NumberOfPatterns() + 1);  // after the pop-up's title
    // Saved before the dialog opens so that item 17 shows it. The stored pattern has a replacement
    // string of its own, "<\\0>", which must not end up in that field.
    CPrefManager::Shared()->SetCFString(CFSTR("SortLines_SortSubPattern"), CFSTR("kept"));
    CTextView* view = Open("b2\na1\n");
    std::vector<SInt32> flags;
    std::string pattern, subPattern;
    StModalResponder responder([&](const ModalQuestion&) {
        Choose(18, item);
        flags.push_back(GetControl32BitValue(DialogControl(14)));
        for (auto [id, out] : {std::pair<SInt32, std::string*>{15, &pattern}, {17, &subPattern}}) {
            CFStringRef text = nullptr;
            GetControlData(DialogControl(id), 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
            *out = apptest::UTF8(text);
            if (text)
                CFRelease(text);
        }
        // Confirms the dialog, since the checks below need the pattern to be both saved and sent.
        return 0;
    });
    int result = 0;
    EXPECT_TRUE(view->ObeyCommand(kCmdSortLines, &result));
    RunMainLoopUntil([&] { return TextOf(view) == "a1\nb2\n"; }, std::chrono::seconds(3));
    EXPECT_EQ(flags, std::vector<SInt32>{1});
    EXPECT_EQ(pattern, "[0-9]+");
    EXPECT_EQ(subPattern, "kept");
    EXPECT_EQ(TextOf(view), "a1\nb2\n");
    auto saved = Adopt(CPrefManager::Shared()->CopyString(CFSTR("SortLines_SearchPattern"), nullptr));
    EXPECT_EQ(apptest::UTF8(saved.Get()), "[0-9]+");
    // Plain sorting would also put "a1" before "b2", so it is the event, not the text, that shows
    // the pattern was used.
    EXPECT_NE(Recorded().find("SePa:utxt(“[0-9]+”)"), std::string::npos);
}

// Opened to edit a stored set of options (not for a menu command), the
// dialogs allow OK without an output, and hand back the options in the
// callers' keys.
TEST_F(LineCommandDialogs, AnOptionsSheetAllowsOKWithoutAnOutputAndGivesTheCallersKeys) {
    CTextView* view = Open("x\n");
    CWindow* window = view->CView::GetWindow();
    // The first two rows make choices the menu commands refuse: a sort with no output, and both
    // halves sent to the clipboard. `value` is the word the caller gets, not the pop-up's number:
    // item 2 becomes "AllSubPatterns", and an untouched pop-up gives "EntireSearchPattern".
    struct Row {
        LineCommandDialog dialog;
        std::vector<Step> steps;
        const char* key;
        const char* value;
    } rows[] = {
        {LineCommandDialog::sortLines, {{Step::click, 20, ""}, {Step::choose, 16, "2"}}, "SortSubPatternType",
         "AllSubPatterns"},
        {LineCommandDialog::processDuplicates, {{Step::click, 22, ""}, {Step::click, 24, ""}}, "MatchSubPatternType",
         "EntireSearchPattern"},
        {LineCommandDialog::linesContaining, {{Step::type, 10, "q"}}, "SearchString", "q"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        bool enabled = false;
        StModalResponder responder([&](const ModalQuestion&) {
            for (const Step& step : row.steps)
                Perform(step);
            enabled = OKEnabled();
            return 0;
        });
        std::string value;
        bool done = false;
        // The settings come back through the callback, which writes to this row's local variables.
        // The loop below therefore runs until `done` is set before they are read.
        EXPECT_EQ(RunLineCommandOptionsSheet(row.dialog, window, nullptr,
                                             [&](CFDictionaryRef settings) {
                                                 done = true;
                                                 // The dictionary keeps ownership of the value it
                                                 // returns, so the text is copied here, inside the
                                                 // callback, and not released.
                                                 value = apptest::UTF8(static_cast<CFStringRef>(
                                                     CFDictionaryGetValue(settings, Adopt(CFStringCreateWithCString(
                                                                                              nullptr, row.key, kCFStringEncodingUTF8))
                                                                                        .Get())));
                                             }),
                  noErr);
        RunMainLoopUntil([&] { return done; }, std::chrono::seconds(3));
        EXPECT_TRUE(enabled);
        EXPECT_EQ(value, row.value);
    }
    // Editing stored options only hands them back: no command is sent and the window's text stays
    // as it was.
    EXPECT_EQ(Recorded(), "");
    EXPECT_EQ(TextOf(view), "x\n");
}
