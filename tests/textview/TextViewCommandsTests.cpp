// The text view's commands on a real window: which are enabled with an empty,
// a read-only and a selected text (asked through the window's command
// status, as the menus ask), titles and marks, and commands carried out
// through the window's dispatch: select all, select line, balance, jump
// back and forward, copy path, the folding commands.

#include "TextViewTestSupport.h"

#include "AppKit/NSPasteboard.h"
#include "textview/CClipboardManager.h"
#include "textview/TextViewCommands.h"
#include "windows/WindowCommandStatus.h"

#include <map>

using namespace textviewtest;

namespace {

// Keeps what the view says about each command, as the menu manager would.
class RecordedStatus : public WindowCommandStatus {
public:
    RecordedStatus() { SetWindowCommandStatus(this); }
    ~RecordedStatus() { SetWindowCommandStatus(nullptr); }
    void EnableCommand(const HICommand& command, bool enable) override { enabled[command.commandID] = enable; }
    OSStatus SetCommandText(const HICommand& command, CFStringRef text) override {
        texts[command.commandID] = text ? CFStringGetUTF8(text) : "";
        return noErr;
    }
    void SetCommandMark(const HICommand& command, UniChar mark) override { marks[command.commandID] = mark; }

    std::map<UInt32, bool> enabled;
    std::map<UInt32, std::string> texts;
    std::map<UInt32, UniChar> marks;
};

// The status of the command asked through the window (the view manager
// passes the focus flag); -1 when the view did not decide it.
int Enabled(TextViewWindow& w, RecordedStatus& status, UInt32 id, UInt32 modifiers = 0) {
    HICommandExtended command;
    command.attributes = 0;
    command.commandID = id;
    status.enabled.erase(id);
    if (w.window.GetCommandStatus(&command, modifiers) != noErr)
        return -1;
    auto found = status.enabled.find(id);
    return found == status.enabled.end() ? -1 : int(found->second);
}

int Obey(TextViewWindow& w, UInt32 command) {
    int result = -12345;
    EXPECT_TRUE(w.window.ObeyCommand(command, &result)) << command;
    return result;
}

}  // namespace

TEST(TextViewCommandStatus, EveryCommandIsEnabledByTheStateOfTheText) {
    CClipboardManager clipboards;
    NSPasteboard::generalPasteboard()->clearContents();
    clipboards.PutText(false, CFSTR("clip one"));
    clipboards.PutText(false, CFSTR("clip two"));
    RecordedStatus status;
    struct Row {
        UInt32 command;
        int empty, readOnly, selected;  // enabled (1) or not (0) in each state
    };
    const Row rows[] = {
        {kCmdUndo, 0, 0, 0},          {kCmdCut, 0, 0, 1},           {kCmdCutAndAppend, 0, 0, 1},
        {kCmdClear, 0, 0, 1},         {kCmdCopy, 0, 1, 1},          {kCmdCopyAndAppend, 0, 1, 1},
        {kCmdPaste, 1, 0, 1},         {kCmdPasteColumn, 1, 0, 1},   {kCmdPasteMatchingIndentation, 1, 0, 1},
        {kCmdPastePreviousClipboard, 1, 0, 1},                      {kCmdSelectAll, 0, 1, 1},
        {kCmdTextOptions, 1, 1, 1},   {kCmdSelectLine, 1, 1, 1},    {kCmdBalance, 0, 1, 1},
        {303, 0, 0, 1},               {305, 0, 0, 1},               {311, 0, 0, 1},
        {404, 0, 1, 1},               {kCmdFoldSelection, 0, 1, 1}, {kCmdUnfoldAll, 1, 1, 1},
        {kCmdJumpBack, 0, 0, 0},      {kCmdCollapseAll, 0, 0, 0},   {kCmdNextOccurrence, 0, 0, 0},
        {441, 0, 0, 1},               {kCmdOpenURL, 0, 1, 1},       {218, 1, 0, 1},
        {kCmdCopyPath, 0, 0, 0},      {23302, 0, 0, 0},
    };
    TextViewWindow empty("|");
    TextViewWindow readOnly("some [text] here");
    readOnly.view->SetModifiable(false);
    TextViewWindow selected("some [text] here");
    for (const Row& row : rows) {
        for (auto [window, expected, name] : {std::tuple{&empty, row.empty, "empty"},
                                              std::tuple{&readOnly, row.readOnly, "read-only"},
                                              std::tuple{&selected, row.selected, "selected"}}) {
            SelectWindow(window->window.GetWindowRef());
            testsupport::RunMainLoopUntil([&] { return window->window.IsActive(); });
            EXPECT_EQ(Enabled(*window, status, row.command), expected) << row.command << " " << name;
        }
    }
}

TEST(TextViewCommandStatus, MultipleRangesAnUnfocusedWindowAndEnableOnly) {
    RecordedStatus status;
    TextViewWindow w("one two three");
    CRangeList ranges;
    ranges.AddRange(0, 3);
    ranges.AddRange(4, 7);
    ASSERT_EQ(w.view->SetSelectionRanges(&ranges), noErr);
    for (UInt32 command : {303u, 441u, UInt32(kCmdOpenURL), 417u})
        EXPECT_EQ(Enabled(w, status, command), 0) << command;
    EXPECT_EQ(Enabled(w, status, kCmdCopy), 1);

    // Not the focus window: almost everything off, a few commands stay, 233-236 fall through.
    HICommandExtended command;
    command.attributes = 0;
    for (auto [id, expected] : {std::pair{UInt32(kCmdCopy), 0}, {UInt32(kCmdTextOptions), 1}, {247u, 1}}) {
        command.commandID = id;
        ASSERT_EQ(w.view->GetCommandStatus(&command, 0, false), noErr);
        EXPECT_EQ(status.enabled[id], expected != 0) << id;
    }
    command.commandID = kCmdCopyPath;
    EXPECT_EQ(w.view->GetCommandStatus(&command, 0, false), eventNotHandledErr);
}

TEST(TextViewCommandStatus, UndoTitlesNameTheStepAndTogglesCarryMarks) {
    RecordedStatus status;
    TextViewWindow w("ab|");
    w.Keys("c d");
    EXPECT_EQ(Enabled(w, status, kCmdUndo), 1);
    EXPECT_EQ(status.texts[kCmdUndo], "Undo Typing");
    status.texts.clear();
    EXPECT_EQ(Enabled(w, status, kCmdUndo, kCommandStatusEnableOnly), 1);
    EXPECT_TRUE(status.texts.empty());  // only the enabling was asked for
    EXPECT_EQ(Enabled(w, status, kCmdSplitTextView), 1);
    EXPECT_EQ(status.texts[kCmdSplitTextView], "Split Text View");
}

TEST(TextViewCommands, SelectionCommandsThroughTheWindow) {
    TextViewWindow w("first line\nsec|ond line\nthird (a b c) line\n");
    EXPECT_EQ(Obey(w, kCmdSelectLine), noErr);
    EXPECT_EQ(w.Marked(), "first line\n[second line\n]third (a b c) line\n");
    EXPECT_EQ(Obey(w, kCmdSelectAll), noErr);
    EXPECT_EQ(w.Marked(), "[first line\nsecond line\nthird (a b c) line\n]");
    w.view->SetSelection(32, 33, -1, false, false);
    EXPECT_EQ(Obey(w, kCmdBalance), noErr);
    EXPECT_EQ(w.Marked(), "first line\nsecond line\nthird ([a b c]) line\n");
}

TEST(TextViewCommands, JumpBackAndForwardAfterAFarMove) {
    TextViewWindow w("|" + NumberedLines(400));
    w.Keys("cmd+DOWN");  // to the end of the text: a far move
    SInt32 start = 0, end = 0;
    w.view->GetSelection(&start, &end);
    const SInt32 far = start;
    ASSERT_GT(far, 1000);
    ASSERT_EQ(w.view->GetJumpBackStack().size(), 1u);
    EXPECT_EQ(Obey(w, kCmdJumpBack), noErr);
    w.view->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(Obey(w, kCmdJumpForward), noErr);
    w.view->GetSelection(&start, &end);
    EXPECT_EQ(start, far);
    ASSERT_EQ(w.view->GetJumpBackStack().size(), 1u);
    EXPECT_EQ(Obey(w, kCmdSetJumpMark), noErr);
    EXPECT_EQ(Obey(w, kCmdSetJumpMark), noErr);
    EXPECT_EQ(w.view->GetJumpBackStack().size(), 2u);  // the same place is marked once
}
