// Typing and the editing keys of a text view in a real window, with real key
// events through the key translation: what reaches the storage, how the
// selection ends, one "Typing" undo step for a run of typing, and typed text
// drawn into the window.

#include "TextViewTestSupport.h"
#include "windows/XQAquaStatusWindowController.h"

#include "textview/CClipboardManager.h"
#include "textview/TextViewCommands.h"

using namespace textviewtest;

namespace {

// Text is written with | for the caret and [ ] around a selection, both in what a window starts
// with and in what is read back, so one string comparison checks the text and the selection
// together. A table of such before and after pairs, with a space-separated key list and
// preferences, drives one parameterised test. The tests after it cover what a pair cannot show:
// undo steps and their titles, pixels, clipboard text, command results and notices. Tests build
// their own windows, but the command performer and the count of live notices outlast a window, so
// tests using those reset them or compare against a starting value.
struct EditRow {
    const char* name;
    const char* before;
    const char* keys;
    const char* after;
    Prefs prefs;
};

// Google Test finds this by argument-dependent lookup when it prints a failing parameter; without
// it the output would be the raw bytes of the struct.
void PrintTo(const EditRow& row, std::ostream* out) { *out << row.name; }

class EditingKeysTest : public ::testing::TestWithParam<EditRow> {};

const Prefs kAutoIndent = {{"EditorAutoIndent", 1}};
// With two spaces on each side of the caret, Return copies the two before it to the new line and
// drops the two after it, so "ab" ends up indented by two, not four.
const Prefs kAutoIndentTrim = {{"EditorAutoIndent", 1}, {"TrimLeadingWhitespaceWhenAutoIndenting", 1}};
// The width is fixed at 4 so the rows can count columns: from six spaces one Delete goes back to
// column 4, and from four spaces to column 0. After a tab and two spaces it stops at the tab.
const Prefs kTabStop = {{"Editor_DeleteIndentationWhitespaceToTabStop", 1}, {"EditorDefaultTabWidth", 4}};
// "abcde" ends at column 5, so an expanded tab adds three spaces to reach column 8.
const Prefs kExpandTabs = {{"EditorAutoExpandTabs", 1}, {"EditorDefaultTabWidth", 4}};
// A selection ending at the start of a line leaves that line alone, which is why "c" never moves.
// Shifting left takes either one tab or four spaces from a line.
const Prefs kTabIndents = {{"AllowTabToIndentText", 1}, {"EditorDefaultTabWidth", 4}};
// Only forward delete needs this: control with Delete removes "Bar" from "fooBar" without it,
// while control with forward delete would take just the "f".
const Prefs kCamelDelete = {{"Editor_ControlArrowCamelCase", 1}};
const Prefs kCurlyQuotes = {{"EditorUseTypographersQuotes", 1}};
const Prefs kBalance = {{"BalanceWhileTyping", 1}};

// A row's name becomes part of its test's name, so names must still differ once spaces and
// punctuation have turned into underscores. Empty braces at the end mean the row asks for no
// preferences.
const EditRow kEditRows[] = {
    {"typing inserts", "|", "a b c", "abc|", {}},
    {"typing replaces the selection", "x[yz]w", "q", "xq|w", {}},
    {"delete removes one before", "abc|", "BS", "ab|", {}},
    {"delete at the start does nothing", "|abc", "BS", "|abc", {}},
    {"delete removes the selection", "a[bc]d", "BS", "a|d", {}},
    {"option delete removes a word", "foo bar|", "opt+BS", "foo |", {}},
    {"command delete removes to the line start", "x\nfoo bar|", "cmd+BS", "x\n|", {}},
    {"command delete at a line start joins the lines", "ab\n|cd", "cmd+BS", "ab|cd", {}},
    {"command option delete removes to the text start", "ab\ncd|ef", "cmd+opt+BS", "|ef", {}},
    {"control delete removes a sub-word", "fooBar|", "ctl+BS", "foo|", {}},
    {"placeholder delete takes the separator", "f(a, [<#b#>])", "BS", "f(a|)", {}},
    {"forward delete removes one after", "a|bc", "DEL", "a|c", {}},
    {"forward delete at the end does nothing", "abc|", "DEL", "abc|", {}},
    {"option forward delete removes a word", "|foo bar", "opt+DEL", "| bar", {}},
    {"command forward delete removes to the line end", "a|bc\nd", "cmd+DEL", "a|\nd", {}},
    {"command forward delete at the line end takes the break", "ab|\ncd", "cmd+DEL", "ab|cd", {}},
    {"control forward delete is one character without camel case", "|fooBar", "ctl+DEL", "|ooBar", {}},
    {"control forward delete is a sub-word with camel case", "|fooBar", "ctl+DEL", "|Bar", kCamelDelete},
    {"return inserts a line break", "ab|cd", "RET", "ab\n|cd", {}},
    {"return auto-indents from the hard line", "  ab|", "RET", "  ab\n  |", kAutoIndent},
    {"option return is a bare line break", "  ab|", "opt+RET", "  ab\n|", kAutoIndent},
    {"return at the line start does not indent", "|  ab", "RET", "\n|  ab", kAutoIndent},
    {"return trims the indentation after the caret", "  |  ab", "RET", "  \n  |ab", kAutoIndentTrim},
    {"delete to the tab stop after six spaces", "      |x", "BS", "    |x", kTabStop},
    {"delete to the tab stop after four spaces", "    |x", "BS", "|x", kTabStop},
    {"delete to the tab stop after a tab and two spaces", "\t  |x", "BS", "\t|x", kTabStop},
    {"delete after tabs only is one character", "\t\t|x", "BS", "\t|x", kTabStop},
    {"tab types a tab", "ab|", "TAB", "ab\t|", {}},
    {"tab expands to the next tab stop", "abcde|", "TAB", "abcde   |", kExpandTabs},
    {"option tab types a tab even when expanding", "abcde|", "opt+TAB", "abcde\t|", kExpandTabs},
    {"tab on several lines shifts them right", "[a\nb\n]c", "TAB", "[\ta\n\tb\n]c", kTabIndents},
    {"a quotation mark at the start opens", "|", "\"", "\u201C|", kCurlyQuotes},
    {"an apostrophe after a letter closes", "don|", "'", "don\u2019|", kCurlyQuotes},
    {"a quotation mark after a space opens", "a |", "\"", "a \u201C|", kCurlyQuotes},
    {"control inverts the quote choice", "a |", "ctl+\"", "a \"|", kCurlyQuotes},
    {"control types curly quotes when they are off", "a |", "ctl+\"", "a \u201C|", {}},
    {"straight quotes without the preference", "a |", "\"", "a \"|", {}},
    {"a closer with its opener flashes and keeps the caret", "(a|", ")", "(a)|", kBalance},
    {"a closer without an opener is typed", "a|", "]", "a]|", kBalance},
    {"shift tab on several lines shifts them left", "[\ta\n    b\n]c", "shift+TAB", "[a\nb\n]c", kTabIndents},
};

TEST_P(EditingKeysTest, KeysGiveTheTextAndSelection) {
    const EditRow& row = GetParam();
    TextViewWindow w(row.before, row.prefs);
    w.Keys(row.keys);
    EXPECT_EQ(w.Marked(), row.after);
}

// The last argument names the tests after the rows instead of numbering them, so a failure or a
// filter reads like "typing_inserts".
INSTANTIATE_TEST_SUITE_P(Rows, EditingKeysTest, ::testing::ValuesIn(kEditRows),
                         [](const ::testing::TestParamInfo<EditRow>& info) {
                             std::string name;
                             // Google Test accepts only letters, digits and underscores here. The
                             // cast matters because isalnum is undefined for negative char values.
                             for (const char* c = info.param.name; *c; ++c)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
                             return name;
                         });

// The title comes from a Copy call, so it is owned here and released after its text has been
// copied out. A null title gives an empty string.
std::string UndoTitle(CTextStorage* storage) {
    CFStringRef title = storage->CopyUndoTitle(storage->GetNewestUndoStep(), false);
    std::string result = title ? CFStringGetUTF8(title) : "";
    if (title)
        CFRelease(title);
    return result;
}

// The Delete in the middle removes the "c" just typed, so "abc" becomes "ab" and then "abd", all
// within a single step.
TEST(TextViewTyping, ConsecutiveTypingAndDeletesUndoAsOneTypingStep) {
    TextViewWindow w("hello |world");
    w.Keys("a b c BS d");
    EXPECT_EQ(w.Marked(), "hello abd|world");
    EXPECT_EQ(w.storage->CountUndoSteps(), 1);
    EXPECT_EQ(UndoTitle(w.storage.Get()), "Undo Typing");
    EXPECT_EQ(w.view->Undo(), noErr);
    EXPECT_EQ(UTF8(w.Text()), "hello world");
}

// The first Delete removes the typed "x", the other two the space and the "o" that were there
// before. Undo therefore has to restore original text as well as remove typed text.
TEST(TextViewTyping, DeletingBackPastTheTypedTextStillUndoesAsOneStep) {
    TextViewWindow w("hello |world");
    w.Keys("x BS BS BS");
    EXPECT_EQ(w.Marked(), "hell|world");
    EXPECT_EQ(w.storage->CountUndoSteps(), 1);
    EXPECT_EQ(w.view->Undo(), noErr);
    EXPECT_EQ(UTF8(w.Text()), "hello world");
}

// The caret goes from behind "x" to behind "c" before "y" is typed, so one Undo takes back the "y"
// and leaves the "x".
TEST(TextViewTyping, MovingTheCaretStartsANewTypingStep) {
    TextViewWindow w("ab|cd");
    w.Keys("x RIGHT y");
    EXPECT_EQ(w.Marked(), "abxcy|d");
    EXPECT_EQ(w.storage->CountUndoSteps(), 2);
    EXPECT_EQ(w.view->Undo(), noErr);
    EXPECT_EQ(UTF8(w.Text()), "abxcd");
}

// The two deletes remove "baz" and then "bar ". If they were joined into one step, the first Undo
// would already bring back the whole text.
TEST(TextViewTyping, ForwardDeleteAndModifiedDeleteAreStepsOfTheirOwn) {
    TextViewWindow w("foo bar baz|");
    w.Keys("opt+BS opt+BS");
    EXPECT_EQ(w.storage->CountUndoSteps(), 2);
    w.view->Undo();
    EXPECT_EQ(UTF8(w.Text()), "foo bar ");
    w.view->Undo();
    EXPECT_EQ(UTF8(w.Text()), "foo bar baz");
}

// The line break and the two copied spaces must join the step of the letters around them, so one
// Undo removes "x", the break, the indentation and "y".
TEST(TextViewTyping, ReturnWithAutoIndentUndoesWithTheTyping) {
    TextViewWindow w("  ab|", kAutoIndentTrim);
    w.Keys("x RET y");
    EXPECT_EQ(w.Marked(), "  abx\n  y|");
    EXPECT_EQ(w.storage->CountUndoSteps(), 1);
    w.view->Undo();
    EXPECT_EQ(UTF8(w.Text()), "  ab");
}

TEST(TextViewTyping, TypedTextIsDrawnIntoTheWindow) {
    TextViewWindow w("|");
    const Rect area = w.view->GetTextAreaRect(0);
    const auto before = w.Grab();
    ASSERT_GT(before.width, 0);
    const int x0 = int(area.left), y0 = int(area.top), x1 = int(area.left) + 200, y1 = int(area.top) + 40;
    const int caretSpan = 8;  // the caret blinks at the left margin
    // Proves the area is blank beforehand, so dark pixels found later come from the typed text.
    EXPECT_EQ(before.CountDark(x0 + caretSpan, y0, x1, y1), 0);
    w.Keys("W W W W W W");
    // Puts the caret back at the left margin, inside the skipped span; left behind the last "W" it
    // could be counted as text.
    w.view->SetSelection(0, 0, -1, false, true);
    ASSERT_EQ(UTF8(w.Text()), "WWWWWW");
    // Runs the main loop while polling, so that pending drawing can happen, and gives up after
    // three seconds.
    bool drawn = testsupport::RunMainLoopUntil([&] { return w.Grab().CountDark(x0 + caretSpan, y0, x1, y1) > 30; },
                                               std::chrono::seconds(3));
    EXPECT_TRUE(drawn);
    // Deleting them leaves the area blank again (the caret aside).
    w.Keys("cmd+RIGHT cmd+BS");
    ASSERT_EQ(UTF8(w.Text()), "");
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return w.Grab().CountDark(x0 + caretSpan, y0, x1, y1) == 0; },
                                              std::chrono::seconds(3)));
}

TEST(TextViewTyping, EscapeIsLeftToTheWindow) {
    TextViewWindow w("ab|");
    // Starts as noErr so that the expected eventNotHandledErr can only have been set by the call.
    OSStatus status = noErr;
    EXPECT_FALSE(w.view->HandleKeyDown(UInt16(27), 0, &status));
    EXPECT_EQ(status, eventNotHandledErr);
}

TEST(TextViewTyping, AReadOnlyViewWithoutADocumentIgnoresTyping) {
    TextViewWindow w("ab|");
    w.view->SetModifiable(false);
    w.Keys("x BS RET");
    EXPECT_EQ(w.Marked(), "ab|");
}

}  // namespace

namespace {

TEST(TextViewTyping, CutTakesTheSelectionToTheClipboardAsOneStep) {
    CClipboardManager clipboards;
    TextViewWindow w("ab[cd]ef");
    EXPECT_EQ(w.view->Cut(false, &clipboards), noErr);
    EXPECT_EQ(w.Marked(), "ab|ef");
    EXPECT_EQ(UndoTitle(w.storage.Get()), "Undo Cut");
    w.view->SetSelection(0, 1, -1, false, true);
    EXPECT_EQ(w.view->Cut(true, &clipboards), noErr);
    EXPECT_EQ(w.Marked(), "|bef");
    // Each cut is a step of its own, so it takes two Undos to get back to the first text.
    w.view->Undo();
    w.view->Undo();
    EXPECT_EQ(UTF8(w.Text()), "abcdef");
}

// Return puts the caret behind the new break; here the same break is inserted but the caret stays
// in front of it.
TEST(TextViewTyping, OpenLineLeavesTheCaretBeforeTheNewLine) {
    TextViewWindow w("ab|cd");
    w.view->OpenLine();
    EXPECT_EQ(w.Marked(), "ab|\ncd");
    w.view->Undo();
    EXPECT_EQ(UTF8(w.Text()), "abcd");
}

// The editing-key commands that stand for a key do what that key does.
TEST(TextViewTyping, EditingKeyCommandsActAsTheirKeys) {
    // The number is an offset from kCmdEditingKeyFirst. Offset 3, for example, moves back a word,
    // from "one two|" to "one |two".
    const struct {
        SInt32 n;
        const char* before;
        const char* after;
    } rows[] = {
        {2, "ab|c", "a|bc"},           {3, "one two|", "one |two"},     {4, "a|bc", "a|c"},
        {5, "one two|", "one |"},      {7, "a|bc", "ab|c"},             {8, "|one two", "one| two"},
        {9, "|one two", "| two"},      {13, "a|b\ncd", "ab\nc|d"},     {15, "ab\nc|d", "a|b\ncd"},
        {28, "ab\nc|d", "|ab\ncd"},   {29, "a|b\ncd", "ab\ncd|"},
    };
    for (const auto& row : rows) {
        TextViewWindow w(row.before);
        // Starts as a value other than noErr, so a command that claims success without setting its
        // result fails the row.
        int result = -1;
        EXPECT_TRUE(w.view->ObeyCommand(UInt32(kCmdEditingKeyFirst + row.n), &result)) << row.n;
        EXPECT_EQ(result, noErr) << row.n;
        EXPECT_EQ(w.Marked(), row.after) << row.n;
    }
    TextViewWindow w("a|b");
    int result = noErr;
    EXPECT_FALSE(w.view->ObeyCommand(UInt32(kCmdEditingKeyFirst + 10), &result)) << "not an editing key";
}

// The performer is a plain function pointer with no context argument, so what it notes has to live
// in static storage. The list outlasts a test and must be cleared before use.
std::vector<UInt32>& PerformedCommands() {
    static std::vector<UInt32> commands;
    return commands;
}

// Notes the command and leaves it to the view.
bool NoteCommand(UInt32 command, OSStatus*, CWindow*) {
    PerformedCommands().push_back(command);
    return false;
}

TEST(TextViewTyping, KillsAtOnePlaceCollectTheLinesInOneClipboard) {
    CClipboardManager clipboards;
    PerformedCommands().clear();
    // Set on the class, not on one view, so it is taken off again below before it can see commands
    // from later tests.
    CTextView::SetCommandPerformer(&NoteCommand);
    TextViewWindow w("|one\ntwo\nthree");
    EXPECT_TRUE(w.view->KillLine(false));  // to the line's end
    EXPECT_EQ(w.Marked(), "|\ntwo\nthree");
    EXPECT_TRUE(w.view->KillLine(false));  // at the line's end: the break
    EXPECT_TRUE(w.view->KillLine(false));
    EXPECT_EQ(w.Marked(), "|\nthree");
    CTextView::SetCommandPerformer(nullptr);
    // The first kill goes out as a cut and the two that follow at the same place as 204. Together
    // they leave "one", the break and "two" in one clipboard, where three plain cuts would not be
    // told apart.
    EXPECT_EQ(PerformedCommands(), (std::vector<UInt32>{'cut ', 204, 204}));
    EXPECT_EQ(CFStringGetUTF8(clipboards.GetText(clipboards.GetCurrentIndex())), "one\ntwo");
    TextViewWindow empty("|");
    // With no text there is nothing to kill, and the call reports that by returning false.
    EXPECT_FALSE(empty.view->KillLine(false));
}

}  // namespace

TEST(TextViewTyping, AClosingDelimiterWithoutOpenerShowsANotice) {
    struct Row {
        const char* before;
        const char* keys;
        int notices;  // notices shown
    };
    for (const Row& row : {Row{"a|", "]", 1}, Row{"(a|", ")", 0}, Row{"a|", "x", 0}}) {
        TextViewWindow w(row.before, kBalance);
        // Notices from earlier rows may still be alive, so the row checks the increase and not the
        // total.
        const int before = XQAquaStatusWindowController::CountLiveNotices();
        w.Keys(row.keys);
        EXPECT_EQ(XQAquaStatusWindowController::CountLiveNotices() - before, row.notices) << row.before << row.keys;
    }
}
