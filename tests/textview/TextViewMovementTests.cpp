// Cursor movement in a text view through real arrow, Home, End and page key
// events: by character, word and sub-word, by line with the goal column,
// Home and End in each HomeAndEndKeys mode, page keys, and the caret flag in
// soft-wrapped text.

#include "TextViewTestSupport.h"

using namespace textviewtest;

namespace {

// Sends real key, mouse and wheel events to a text view and compares the resulting text, selection
// or scroll position. Two tables of MoveRow drive the plain cases: a row's marked text and
// preferences build the window, its keys are played in order, and the marked text must then equal
// the row's last string, with | for the caret and [ ] for a range. Cases that need scrolling,
// waiting or the caret flag have their own tests, which read offsets through Caret or
// GetSelection. The PC keyboard setting isn't tied to a window, so a test that turns it on must
// turn it off again.
struct MoveRow {
    const char* name;
    const char* before;
    const char* keys;
    const char* after;
    Prefs prefs;
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const MoveRow& row, std::ostream* out) { *out << row.name; }

class MovementTest : public ::testing::TestWithParam<MoveRow> {};

const Prefs kLineHome = {{"HomeAndEndKeys", 2}};

// Keys are separated by spaces, with modifiers joined by +. In the goal column rows the caret
// starts at column 4, is held to column 2 on the short line "ab", and returns to column 4 on the
// next long line; a LEFT in between makes column 1 the new goal. The emoji literals are split
// before "b" because b is a hex digit and would otherwise be read as part of the \x80 escape.
const MoveRow kMoveRows[] = {
    {"right moves one character", "a|bc", "RIGHT", "ab|c", {}},
    {"left moves one character", "ab|c", "LEFT", "a|bc", {}},
    {"left stops at the start", "|abc", "LEFT", "|abc", {}},
    {"right collapses a range to its end", "a[bc]d", "RIGHT", "abc|d", {}},
    {"left collapses a range to its start", "a[bc]d", "LEFT", "a|bcd", {}},
    {"shift right extends", "a|bcd", "shift+RIGHT shift+RIGHT", "a[bc]d", {}},
    {"shift left takes back what shift right gave", "a|bcd", "shift+RIGHT shift+RIGHT shift+LEFT", "a[b]cd", {}},
    {"shift left extends backwards", "abc|d", "shift+LEFT shift+LEFT", "a[bc]d", {}},
    {"option left goes to the word start", "foo bar|", "opt+LEFT", "foo |bar", {}},
    {"option left passes one space into the word", "foo |bar", "opt+LEFT", "|foo bar", {}},
    {"option left stops after several spaces", "foo   |bar", "opt+LEFT", "foo|   bar", {}},
    {"option right goes to the word end", "|foo bar", "opt+RIGHT", "foo| bar", {}},
    {"option right passes one space with the word", "foo| bar", "opt+RIGHT", "foo bar|", {}},
    {"control left stops before Baz", "fooBarBaz|", "ctl+LEFT", "fooBar|Baz", {}},
    {"control left twice stops before Bar", "fooBarBaz|", "ctl+LEFT ctl+LEFT", "foo|BarBaz", {}},
    {"control left takes URL as one", "fooURL|", "ctl+LEFT", "foo|URL", {}},
    {"control right stops before String", "|URLString", "ctl+RIGHT", "URL|String", {}},
    {"control right stops before Bar", "|fooBar", "ctl+RIGHT", "foo|Bar", {}},
    {"control right takes digits as one", "|123abc", "ctl+RIGHT", "123|abc", {}},
    {"command left goes to the line start", "ab\ncd|ef", "cmd+LEFT", "ab\n|cdef", {}},
    {"command right goes to the line end", "ab\nc|def\ng", "cmd+RIGHT", "ab\ncdef|\ng", {}},
    {"command up goes to the text start", "ab\ncd|ef", "cmd+UP", "|ab\ncdef", {}},
    {"command down goes to the text end", "a|b\ncdef", "cmd+DOWN", "ab\ncdef|", {}},
    {"shift command right selects to the line end", "a|bc\nd", "shift+cmd+RIGHT", "a[bc]\nd", {}},
    {"down keeps the goal column", "abcd|ef\nab\nabcdef", "DOWN DOWN", "abcdef\nab\nabcd|ef", {}},
    {"up keeps the goal column", "abcdef\nab\nabcd|ef", "UP UP", "abcd|ef\nab\nabcdef", {}},
    {"up on the first line goes to the start", "ab|c\nd", "UP", "|abc\nd", {}},
    {"down on the last line goes to the end", "a\nb|c", "DOWN", "a\nbc|", {}},
    {"shift down extends to the next line", "a|bc\ndef", "shift+DOWN", "a[bc\nd]ef", {}},
    {"left after down forgets the goal column", "abcd|\nab\nabcd", "DOWN LEFT DOWN", "abcd\nab\na|bcd", {}},
    {"home goes to the line start", "ab\ncd|ef", "HOME", "ab\n|cdef", kLineHome},
    {"end goes to the line end", "ab\nc|def\ng", "END", "ab\ncdef|\ng", kLineHome},
    {"right over a closer flashes its opener and passes it", "(a|)", "RIGHT", "(a)|",
     {{"FlashBalancePointsWhenNavigating", 1}}},
    {"right steps over a surrogate pair", "a|\xF0\x9F\x98\x80" "b", "RIGHT", "a\xF0\x9F\x98\x80|b", {}},
    {"left steps over a surrogate pair", "a\xF0\x9F\x98\x80|b", "LEFT", "a|\xF0\x9F\x98\x80" "b", {}},
};

TEST_P(MovementTest, KeysGiveTheSelection) {
    const MoveRow& row = GetParam();
    TextViewWindow w(row.before, row.prefs);
    w.Keys(row.keys);
    EXPECT_EQ(w.Marked(), row.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, MovementTest, ::testing::ValuesIn(kMoveRows),
                         [](const ::testing::TestParamInfo<MoveRow>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "left stops at the start" becomes left_stops_at_the_start. Two rows
                             // of one table whose names differ only in punctuation would clash.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
                             return name;
                         });

// The keys of a PC keyboard, with its meanings on: Ctrl (here "cmd+") moves
// and deletes by word and goes to the text's ends with Home and End, and Home
// and End go to the line's ends in every mode but the BRIEF sequence.
class PCKeyboardTest : public ::testing::TestWithParam<MoveRow> {
protected:
    void SetUp() override { SetPCKeyboardMeanings(true); }
    // Runs even when a check in the test body fails, so the setting can't reach the Mac keyboard
    // tests.
    void TearDown() override { SetPCKeyboardMeanings(false); }
};

// The first row uses mode 0, in which Home merely scrolls on a Mac keyboard; here it must still
// move the caret to the line start. Row names may repeat those of kMoveRows because each table is
// a suite of its own.
const MoveRow kPCKeyboardRows[] = {
    {"home goes to the line start", "ab\ncd|ef", "HOME", "ab\n|cdef", {{"HomeAndEndKeys", 0}}},
    {"end goes to the line end", "ab\nc|def\ng", "END", "ab\ncdef|\ng", {}},
    {"shift home selects to the line start", "ab\ncd|ef", "shift+HOME", "ab\n[cd]ef", {}},
    {"shift end selects to the line end", "ab\nc|def\ng", "shift+END", "ab\nc[def]\ng", {}},
    {"ctrl home goes to the text start", "ab\ncd|ef", "cmd+HOME", "|ab\ncdef", {}},
    {"ctrl end goes to the text end", "a|b\ncdef", "cmd+END", "ab\ncdef|", {}},
    {"ctrl shift end selects to the text end", "a|b\ncd", "shift+cmd+END", "a[b\ncd]", {}},
    {"ctrl right goes to the word end", "|foo bar", "cmd+RIGHT", "foo| bar", {}},
    {"ctrl left goes to the word start", "foo bar|", "cmd+LEFT", "foo |bar", {}},
    {"ctrl shift right selects a word", "|foo bar", "shift+cmd+RIGHT", "[foo] bar", {}},
    {"ctrl backspace deletes the word before", "foo bar|", "cmd+BS", "foo |", {}},
    {"ctrl delete deletes the word after", "|foo bar", "cmd+DEL", "| bar", {}},
    {"alt right still goes by word", "|foo bar", "opt+RIGHT", "foo| bar", {}},
};

TEST_P(PCKeyboardTest, KeysGiveTheSelection) {
    const MoveRow& row = GetParam();
    TextViewWindow w(row.before, row.prefs);
    w.Keys(row.keys);
    EXPECT_EQ(w.Marked(), row.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, PCKeyboardTest, ::testing::ValuesIn(kPCKeyboardRows),
                         [](const ::testing::TestParamInfo<MoveRow>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
                             return name;
                         });

// Returns the start of the selection. A selected range is reported as a failure but doesn't stop
// the test, so the caller still gets an offset.
SInt32 Caret(TextViewWindow& w) {
    SInt32 start = 0, end = 0;
    w.view->GetSelection(&start, &end);
    EXPECT_EQ(start, end);
    return start;
}

TEST(TextViewHomeEnd, WithoutLineModesHomeAndEndScrollAndLeaveTheCaret) {
    TextViewWindow w("|" + NumberedLines(200), {{"HomeAndEndKeys", 0}});
    w.view->SetSelection(20, 20, -1, false, true);
    w.Keys("END");
    EXPECT_EQ(Caret(w), 20);
    // The exact top line depends on the height of the pane, so the test asks only for a position
    // near the end of the 200 lines.
    EXPECT_GT(w.view->GetTopLine(), 150);
    w.Keys("HOME");
    EXPECT_EQ(Caret(w), 20);
    EXPECT_EQ(w.view->GetTopLine(), 0);
    w.Keys("cmd+END");
    EXPECT_EQ(Caret(w), w.storage->GetTextLength());
    w.Keys("cmd+HOME");
    EXPECT_EQ(Caret(w), 0);
}

TEST(TextViewHomeEnd, BriefHomeGoesToLineStartWindowTopThenTextStart) {
    TextViewWindow w("|" + NumberedLines(200), {{"HomeAndEndKeys", 3}});
    w.view->ScrollToLine(50, 0);
    const SInt32 line60 = w.view->GetLineOffset(60);
    w.view->SetSelection(line60 + 3, line60 + 3, -1, false, true);
    const SInt32 top = w.view->GetTopLine();
    // Confirms that setting the selection didn't scroll the pane; the second press is measured
    // against this top line.
    ASSERT_EQ(top, 50);
    w.Keys("HOME");
    EXPECT_EQ(Caret(w), line60);
    w.Keys("HOME");
    EXPECT_EQ(Caret(w), w.view->GetLineOffset(top));
    w.Keys("HOME");
    EXPECT_EQ(Caret(w), 0);
    w.Keys("HOME");  // a fourth press does nothing
    EXPECT_EQ(Caret(w), 0);
}

TEST(TextViewHomeEnd, BriefSequenceStartsOverAfterTheTimeoutAndWithTheOtherKey) {
    TextViewWindow w("|" + NumberedLines(50), {{"HomeAndEndKeys", 3}});
    // The wait of 400 ms below is twice this timeout of 0.2 s, so the second HOME comes after the
    // sequence has expired. Within the timeout it would go on to the top of the window.
    CPrefManager::Shared()->SetFloat(CFSTR("BRIEFStateTimeout"), 0.2f);
    const SInt32 line5 = w.view->GetLineOffset(5);
    w.view->SetSelection(line5 + 2, line5 + 2, -1, false, true);
    w.Keys("HOME");
    EXPECT_EQ(Caret(w), line5);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(400));
    w.Keys("HOME");
    EXPECT_EQ(Caret(w), line5);  // a first press again: the line start
    w.Keys("END");
    EXPECT_EQ(Caret(w), w.view->GetLineEnd(line5));  // the other key starts a new sequence
    CFPreferencesSetAppValue(CFSTR("BRIEFStateTimeout"), nullptr, kCFPreferencesCurrentApplication);
}

TEST(TextViewHomeEnd, WithThePCMeaningsTheBriefSequenceStaysTheBriefSequence) {
    // Set by hand, since this test doesn't use the PCKeyboardTest fixture. The checks that follow
    // are all EXPECT, which carry on after a failure; an ASSERT would return early and leave the
    // setting on for later tests.
    SetPCKeyboardMeanings(true);
    TextViewWindow w("|" + NumberedLines(200), {{"HomeAndEndKeys", 3}});
    w.view->ScrollToLine(50, 0);
    const SInt32 line60 = w.view->GetLineOffset(60);
    w.view->SetSelection(line60 + 3, line60 + 3, -1, false, true);
    w.Keys("HOME");
    EXPECT_EQ(Caret(w), line60);
    w.Keys("HOME");
    EXPECT_EQ(Caret(w), w.view->GetLineOffset(50));
    SetPCKeyboardMeanings(false);
}

TEST(TextViewPageKeys, PageDownScrollsAndLeavesTheCaret) {
    TextViewWindow w("|" + NumberedLines(200));
    const SInt32 v = w.view->GetVisibleLineCount(0);
    ASSERT_GT(v, 5);
    w.Keys("PGDN");
    // A page is one line less than the pane shows, so the last visible line becomes the first:
    // with 20 visible lines the top line goes from 0 to 19.
    EXPECT_EQ(w.view->GetTopLine(), v - 1);
    EXPECT_EQ(Caret(w), 0);
    w.Keys("PGUP");
    EXPECT_EQ(w.view->GetTopLine(), 0);
}

TEST(TextViewPageKeys, PageDownMovesTheCaretKeepingItsColumnWhenAsked) {
    TextViewWindow w("|" + NumberedLines(200), {{"PageUpOrDownMovesInsertionPoint", 1}});
    const SInt32 v = w.view->GetVisibleLineCount(0);
    w.view->SetSelection(3, 3, -1, false, true);
    w.Keys("PGDN");
    EXPECT_EQ(Caret(w), w.view->GetLineOffset(v - 1) + 3);
    w.Keys("PGDN");
    EXPECT_EQ(Caret(w), w.view->GetLineOffset(2 * (v - 1)) + 3);
    EXPECT_TRUE(w.view->IsOffsetVisible(Caret(w)));
    w.Keys("PGUP");
    EXPECT_EQ(Caret(w), w.view->GetLineOffset(v - 1) + 3);
    const SInt32 caret = Caret(w);
    const SInt32 top = w.view->GetTopLine();
    w.Keys("opt+PGDN");  // Option only scrolls
    EXPECT_EQ(Caret(w), caret);
    EXPECT_EQ(w.view->GetTopLine(), top + v - 1);
}

TEST(TextViewSoftWrap, LeftAtADisplayLineStartFirstMovesTheCaretFlag) {
    TextViewWindow w("|aaaaaaaaaabbbbbbbbbbcccc");
    // Wrapping at 10 characters splits the 24 characters into display lines starting at 0, 10 and
    // 20. Offset 10 is both the end of the first line and the start of the second, and the caret
    // flag tells which of the two is meant.
    w.view->SetWrapInfo({true, 'WrCh', 10, 0});
    ASSERT_EQ(w.view->GetLineCount(), 3);
    const SInt32 second = w.view->GetLineOffset(1);
    ASSERT_EQ(second, 10);
    w.view->SetSelection(second, second, -1, false, true);
    w.Keys("LEFT");
    SInt32 start = 0, end = 0;
    // Starts as the opposite of the expected value, so a call that left it unset would fail the
    // check.
    bool flag = true;
    w.view->GetSelection(&start, &end, nullptr, &flag);
    EXPECT_EQ(start, second);
    EXPECT_FALSE(flag);  // now shown at the end of the upper line
    w.Keys("RIGHT");
    w.view->GetSelection(&start, &end, nullptr, &flag);
    EXPECT_EQ(start, second);
    EXPECT_TRUE(flag);  // back at the start of the lower line
    // The first LEFT only flips the flag at offset 10; the second moves to offset 9.
    w.Keys("LEFT LEFT");
    w.view->GetSelection(&start, &end, nullptr, &flag);
    EXPECT_EQ(start, second - 1);
}

TEST(TextViewSoftWrap, DownFromTheUpperLineEndKeepsTheLowerLineStart) {
    TextViewWindow w("|aaaaaaaaaabbbbbbbbbbcccc");
    w.view->SetWrapInfo({true, 'WrCh', 10, 0});
    // From offset 0 the caret keeps column 0 and reaches offset 10. The flag must be true there,
    // or the caret would show at the end of the first display line.
    w.Keys("DOWN");
    SInt32 start = 0, end = 0;
    bool flag = false;
    w.view->GetSelection(&start, &end, nullptr, &flag);
    EXPECT_EQ(start, 10);
    EXPECT_TRUE(flag);
    EXPECT_EQ(w.view->GetLineIndex(start), 1);
}

}  // namespace

namespace {

TEST(TextViewScrollBars, ThePaneBarFollowsTheTopLineAndScrollsThePaneWhenClicked) {
    TextViewWindow w("|" + NumberedLines(200));
    ControlRef bar = w.view->GetPaneScrollBar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(HIViewIsVisible(bar));
    const SInt32 v = w.view->GetVisibleLineCount(0);
    // The bar counts in lines, and its maximum is the top line at which the last line of text sits
    // at the bottom of the pane.
    EXPECT_EQ(GetControl32BitMaximum(bar), w.view->GetLineCount() - v);
    w.Keys("PGDN");
    EXPECT_EQ(GetControl32BitValue(bar), w.view->GetTopLine());
    HIRect frame;
    HIViewGetFrame(bar, &frame);
    const SInt32 top = w.view->GetTopLine();
    // Centred across the bar and 4 above its lower edge, where a press scrolls down. How far it
    // scrolls isn't fixed by the test, only that the bar and the pane agree afterwards.
    const HIPoint down = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height - 4};
    PlatformDeliverMouse(w.window.GetWindowRef(), kPlatformMousePress, down, 1, 0);
    PlatformDeliverMouse(w.window.GetWindowRef(), kPlatformMouseRelease, down, 1, 0);
    w.Settle();
    EXPECT_GT(w.view->GetTopLine(), top);
    EXPECT_EQ(GetControl32BitValue(bar), w.view->GetTopLine());
}

// With a status bar item shown, the bar takes its own row under the
// horizontal scroll bar, so no item hides behind the bar.
TEST(TextViewScrollBars, TheHorizontalBarStandsAboveTheStatusBar) {
    // A line of 400 characters is wider than the pane, which brings up the horizontal bar.
    TextViewWindow w("|" + std::string(400, 'x'), {{"TextStatusBarShowLanguageMenu", 1}});
    w.view->Layout();
    ASSERT_TRUE(HIViewIsVisible(w.view->GetHorizontalScrollBar()));
    const Rect strip = w.view->GetStatusBarRect();
    ASSERT_FALSE(strip.IsEmpty());
    HIRect bar;
    HIViewGetFrame(w.view->GetHorizontalScrollBar(), &bar);
    EXPECT_LT(CGRectGetMaxY(bar), strip.top);
    HIRect vertical;
    HIViewGetFrame(w.view->GetPaneScrollBar(0), &vertical);
    // The vertical bar must end where the horizontal one begins, so the two don't overlap in the
    // corner.
    EXPECT_LE(CGRectGetMaxY(vertical), CGRectGetMinY(bar));
    EXPECT_LE(w.view->GetTextAreaRect(0).bottom, CGRectGetMinY(bar) + 1);
}

TEST(TextViewScrollBars, TheHorizontalBarShowsOnlyForTextWiderThanThePane) {
    TextViewWindow w("|short");
    ASSERT_NE(w.view->GetHorizontalScrollBar(), nullptr);
    w.view->AdjustScrollBars(false);
    EXPECT_FALSE(HIViewIsVisible(w.view->GetHorizontalScrollBar()));
    const float bottom = w.view->GetTextAreaRect(0).bottom;
    w.SetStorageText(std::u16string(400, u'x'));
    // Called directly because a text change only schedules the scroll-bar update.
    w.view->AdjustScrollBars(false);
    EXPECT_TRUE(HIViewIsVisible(w.view->GetHorizontalScrollBar()));
    // The horizontal bar takes 15 from the height of the text area when it appears.
    EXPECT_EQ(w.view->GetTextAreaRect(0).bottom, bottom - 15);
    // The fourth argument is true here, unlike in the other tests: the view has to scroll sideways
    // to bring the caret at the end into sight.
    w.view->SetSelection(400, 400, -1, true, true);
    EXPECT_GT(w.view->GetHorizontalOffset(), 0);
    EXPECT_TRUE(w.view->IsOffsetVisible(399));
    w.Keys("cmd+LEFT");
    // With the line start in view the pane rests at -5, not at 0.
    EXPECT_EQ(w.view->GetHorizontalOffset(), -5);
}

}  // namespace

namespace {

TEST(TextViewWheel, TheWheelScrollsThePaneUnderTheMouse) {
    TextViewWindow w("|" + NumberedLines(200));
    const Rect area = w.view->GetTextAreaRect(0);
    const HIPoint inside = {area.left + 50, area.top + 50};
    PlatformDeliverWheel(w.window.GetWindowRef(), inside, -3, 0);
    w.Settle();
    EXPECT_EQ(w.view->GetTopLine(), 3);
    PlatformDeliverWheel(w.window.GetWindowRef(), inside, 2, 0);
    w.Settle();
    EXPECT_EQ(w.view->GetTopLine(), 1);
    EXPECT_EQ(Caret(w), 0);  // the wheel only scrolls
}

}  // namespace
