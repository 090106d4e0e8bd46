// A text view keeps working on bad input: text changed under it, a selection
// past the end, a zero-sized pane, NUL characters, unpaired surrogates and a
// very long line; and the pane metrics: line-number bar and gutter widths,
// the width of runs of characters, and the pane accessors.

#include "TextViewTestSupport.h"

#include "Graphics/NSColor.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "foundation/Exception.h"

using namespace textviewtest;

namespace {

// Drives text views on real windows from marked strings, where "|" stands for the caret and
// "[...]" for a selection. Tests change the text through SetStorageText, the keys or direct view
// calls, then read it back through Marked, Text or the view's own metrics. Preferences are passed
// when the window is built, so a case with other settings builds another window. Painting happens
// as the main loop runs, so tests that look at pixels wait in RunMainLoopUntil before they judge
// the image.
TEST(TextViewBadInput, TextReplacedUnderTheViewClampsTheSelection) {
    TextViewWindow w("abcdef ghijkl|");
    // The caret stood at 13 and the new text has only 2 units, so the keys below start from an
    // offset that no longer exists.
    w.SetStorageText(u"ab");
    w.Keys("RIGHT LEFT x BS BS DEL");
    // The x adds one unit to the two; at least one of the three deletions must take effect for the
    // length to be 2 or less.
    EXPECT_LE(w.storage->GetTextLength(), 2);
    w.Keys("y");
    SInt32 start = 0, end = 0;
    w.view->GetSelection(&start, &end);
    EXPECT_LE(end, w.storage->GetTextLength());
    EXPECT_NE(UTF8(w.Text()).find('y'), std::string::npos);
}

TEST(TextViewBadInput, ASelectionPastTheEndIsClamped) {
    TextViewWindow w("abc|");
    // Both ends lie beyond the 3 characters and are pulled back to 3, which leaves a caret at the
    // end and not a selection.
    w.view->SetSelection(1000, 2000, -1, true, true);
    EXPECT_EQ(w.Marked(), "abc|");
    // A negative start becomes 0, while the valid end stays at 2.
    w.view->SetSelection(-5, 2, -1, true, true);
    EXPECT_EQ(w.Marked(), "[ab]c");
    // The first DEL removes "ab" and the first RIGHT passes the c. The second RIGHT and the last
    // DEL then act at the end of the text, where they must change nothing.
    w.Keys("DEL RIGHT RIGHT DEL");
    EXPECT_EQ(w.Marked(), "c|");
}

TEST(TextViewBadInput, AZeroSizedPaneStillTakesKeysAndDraws) {
    TextViewWindow w("ab|cd\nef");
    w.view->SetFrame(Rect(0, 0, 0, 0));
    w.Keys("x DOWN UP PGDN PGUP HOME END RET BS");
    // RET and BS cancel out, so x is the only lasting edit. Comparing just the first three
    // characters leaves open where the movement keys take the caret in a pane without height.
    EXPECT_EQ(UTF8(w.Text()).substr(0, 3), "abx");
    // Settling after the invalidation gives the empty pane a chance to draw, so a failure in
    // drawing shows here too.
    w.view->Invalidate();
    w.Settle();
    EXPECT_EQ(w.view->GetVisibleLineCount(0), 0);
}

TEST(TextViewBadInput, NulCharactersAreTextLikeAnyOther) {
    // The explicit length is needed: a string built from the bare literal would stop at the NUL
    // and hold just "a".
    TextViewWindow w(std::string("a\0b|", 4));
    // After c the text is a, NUL, b, c. Two steps left put the caret between NUL and b, so BS must
    // remove exactly the NUL.
    w.Keys("c LEFT LEFT BS");
    EXPECT_EQ(w.Marked(), std::string("a|bc", 4));
    w.Keys("opt+RIGHT opt+LEFT cmd+RIGHT");
    EXPECT_EQ(w.Marked(), "abc|");
}

TEST(TextViewBadInput, UnpairedSurrogatesMoveAndDeleteAsSingleUnits) {
    TextViewWindow w("|");
    // The b between the two surrogates keeps them from forming a valid pair, so each is a unit of
    // its own.
    w.SetStorageText(std::u16string(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00));
    w.view->SetSelection(0, 0, -1, false, true);
    w.Keys("RIGHT RIGHT");
    SInt32 start = 0, end = 0;
    w.view->GetSelection(&start, &end);
    // Offset 2 is just after the lone 0xD800; the second RIGHT crossed one unit and did not take
    // the b along.
    EXPECT_EQ(start, 2);
    w.Keys("BS");
    EXPECT_EQ(w.Text(), std::u16string(u"ab") + char16_t(0xDC00));
    // BS removes the lone 0xDC00 at the end, DEL has nothing after the caret to delete, and opt+BS
    // takes the remaining word "ab".
    w.Keys("cmd+RIGHT BS DEL opt+BS");
    EXPECT_EQ(UTF8(w.Text()), "");
}

TEST(TextViewBadInput, ATenMegabyteLineTakesKeys) {
    TextViewWindow w("|");
    // The line has 10,485,760 UTF-16 units and no break, so moves by word or to a line end have
    // the whole text to cross.
    std::u16string line(10 * 1024 * 1024, u'x');
    w.SetStorageText(line);
    w.view->SetSelection(0, 0, -1, false, true);
    w.Keys("cmd+RIGHT y LEFT opt+LEFT cmd+LEFT z END HOME");
    // Only y and z add text, hence two more units. The checks below find z first and y last, which
    // shows that cmd+LEFT and cmd+RIGHT reached the true ends.
    EXPECT_EQ(w.storage->GetTextLength(), SInt32(line.size() + 2));
    EXPECT_EQ(w.storage->GetCharacter(0), UniChar('z'));
    EXPECT_EQ(w.storage->GetCharacter(w.storage->GetTextLength() - 1), UniChar('y'));
}

TEST(TextViewBadInput, PaneAccessorsRaiseInsteadOfAnsweringNull) {
    TextViewWindow w("ab|");
    EXPECT_NE(w.view->GetPEViewPtr(0), nullptr);
    // Index 1 is a valid pane number, but this window is not split, so that pane is missing; 2 and
    // -1 are no pane numbers at all. The two cases raise different errors.
    for (SInt16 index : {SInt16(1), SInt16(2), SInt16(-1)}) {
        // Starting at noErr makes a call that returns without raising fail the comparison below.
        OSStatus raised = noErr;
        try {
            w.view->GetPEViewPtr(index);
        } catch (const Exception& exception) {
            raised = exception.GetError();
        }
        EXPECT_EQ(raised, index == 1 ? kTextViewPaneMissingErr : kTextViewPaneIndexErr) << index;
    }
}

TEST(TextViewBadInput, AViewWithoutItsFirstPaneRaisesTheActivePaneError) {
    TextViewWindow w("ab|");
    // The storage is declared before the view that uses it. Locals are destroyed in reverse order,
    // so both the storage and the window outlive the bare view.
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CTextView bare(&w.window, storage.Get(), nullptr, true, false);
    OSStatus raised = noErr;
    try {
        bare.GetActivePEView();
    } catch (const Exception& exception) {
        raised = exception.GetError();
    }
    EXPECT_EQ(raised, kTextViewNoActivePaneErr);
    // Unlike GetActivePEView, this query must answer false without a pane; an exception here would
    // fail the test.
    EXPECT_FALSE(bare.HasNonEmptySelection());
}

// ---------------------------------------------------------------------------
// Metrics

std::u16string LineBreaks(int count) { return std::u16string(size_t(count), u'\n'); }

TEST(TextViewMetrics, LineNumberBarIsWiderFromOneHundredThousandLines) {
    struct Case {
        int breaks;
        SInt16 width;
    };
    // The line count is one more than the breaks: 99998 breaks make 99999 lines and keep the width
    // at 46, while 99999 breaks make 100000 lines and widen the bar to 71.
    for (Case c : {Case{10, 46}, Case{99998, 46}, Case{99999, 71}, Case{100000, 71}, Case{250000, 71}}) {
        TextViewWindow w("|", {{"EditingWindowShowLineNumbers", 1}});
        w.SetStorageText(LineBreaks(c.breaks));
        EXPECT_EQ(w.view->GetLineNumberBarWidth(), c.width) << c.breaks;
    }
}

TEST(TextViewMetrics, GutterWidthBesideAndWithoutTheLineNumberBar) {
    {
        TextViewWindow w("|", {{"EditingWindowShowLineNumbers", 1}, {"EditingWindowShowGutter", 1}});
        EXPECT_EQ(w.view->GetGutterWidth(), 18);
        // The text starts at 63: the bar's 46, less one unit where bar and gutter overlap, plus
        // the gutter's 18.
        EXPECT_EQ(w.view->GetTextAreaRect(0).left, 46 - 1 + 18);
    }
    {
        TextViewWindow w("|", {{"EditingWindowShowGutter", 1}});
        EXPECT_EQ(w.view->GetGutterWidth(), 20);  // the view's left edge is at 0
    }
    {
        TextViewWindow w("|");
        EXPECT_EQ(w.view->GetLineNumberBarWidth(), 0);
        EXPECT_EQ(w.view->GetGutterWidth(), 0);
        EXPECT_EQ(w.view->GetTextAreaRect(0).left, 0);
    }
}

TEST(TextViewMetrics, AStatusBarPreferenceShortensTheLineNumberBar) {
    TextViewWindow plain("|", {{"EditingWindowShowLineNumbers", 1}});
    // The rectangle is computed for pane 0 before it is read, here and for the second window, so
    // the two bottoms can be compared.
    plain.view->ComputeLineNumberBarRect(0);
    EXPECT_EQ(plain.view->GetLineNumberBarRect().bottom, plain.view->GetFrame().bottom);
    TextViewWindow w("|", {{"EditingWindowShowLineNumbers", 1}, {"TextStatusBarShowCursorPosition", 1}});
    w.view->ComputeLineNumberBarRect(0);
    // The two windows differ only in the status bar preference, so the 15 units missing at the
    // bottom come from it.
    EXPECT_EQ(w.view->GetLineNumberBarRect().bottom, w.view->GetFrame().bottom - 15);
}

TEST(TextViewMetrics, TheLineNumberBarIsDrawnWithTheNumbers) {
    TextViewWindow w("|one\ntwo\nthree", {{"EditingWindowShowLineNumbers", 1}});
    w.view->Invalidate();
    // The strip ends at 45, inside the 46-wide bar, so the dark pixels counted are those of the
    // bar and not of the text beside it.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return w.Grab().CountDark(0, 0, 45, 60, 180) > 5; },
                                              std::chrono::seconds(3)));
    EXPECT_EQ(w.Grab().CountDark(0, 100, 45, 200, 180), 0);  // no fourth line, no number
}

TEST(TextViewMetrics, WidthOfCharactersMeasuresInChunks) {
    TextViewWindow w("|");
    const int one = w.view->GetWidthOfCharacters(1);
    ASSERT_GT(one, 0);
    EXPECT_EQ(w.view->GetWidthOfCharacters(0), 0);
    const int many = w.view->GetWidthOfCharacters(5000);
    const int chunk = w.view->GetWidthOfCharacters(2048);
    // 5000 characters are 2048 + 2048 + 904. The tolerance of 2 leaves room for rounding in the
    // separately measured parts.
    EXPECT_NEAR(many, 2 * chunk + w.view->GetWidthOfCharacters(904), 2);
}

TEST(TextViewMetrics, ScrollToLineClampsToTheLastPage) {
    TextViewWindow w("|");
    w.SetStorageText(LineBreaks(300));
    // Taken from the view, so the expected top line holds for whatever font and window height are
    // in use. With 301 lines it is 301 - v.
    const SInt32 v = w.view->GetVisibleLineCount(0);
    w.view->ScrollToLine(10000, 0);
    EXPECT_EQ(w.view->GetTopLine(), w.view->GetLineCount() - v);
    w.view->ScrollToLine(-5, 0);
    EXPECT_EQ(w.view->GetTopLine(), 0);
    TextViewWindow small("a\nb|");
    // Both lines fit in the pane, so there is no later page to scroll to and the top line stays 0.
    small.view->ScrollToLine(1, 0);
    EXPECT_EQ(small.view->GetTopLine(), 0);
}

TEST(TextViewMetrics, SelectionFitsLinesFlags) {
    struct Case {
        const char* text;
        UInt32 flags;
        bool fits;
    };
    // The same text can pass or fail by its flags: "[a\nb]" fits 0x4 but not 0x153, and "[a\n]b"
    // fits 0x1000004 but not 0x4. With 0x153 an inner space is accepted, but not a leading space,
    // punctuation or a line break. A caret with no flags does not fit.
    const Case cases[] = {
        {"[word] x", 0x153, true},      {"[a b] x", 0x153, true},  {"[ ab] x", 0x153, false},
        {"[a::b] x", 0x153, false},     {"[;;] x", 0x153, false},   {"[a\nb]", 0x153, false},
        {"[a\nb]", 0x4, true},          {"[a\n]b", 0x4, false},     {"[a\n]b", 0x1000004, true},
        {"x[ab]", 0x1000004, true},     {"|ab", 0, false},
    };
    for (const Case& c : cases) {
        TextViewWindow w(c.text);
        EXPECT_EQ(w.view->SelectionFitsLines(c.flags), c.fits) << c.text << " " << std::hex << c.flags;
    }
}

TEST(TextViewMetrics, GuideContrastGivesTheGuideOpacities) {
    // A contrast of 5 gives 0.05, but 25 gives 0.10 and not 0.25, so the weak opacity has an upper
    // limit; a negative contrast gives 0. The strong opacity is 1.75 times the weak one: 0.05 *
    // 1.75 = 0.0875.
    for (auto [contrast, weak, strong] : {std::tuple{25, 0.10f, 0.175f}, std::tuple{-3, 0.0f, 0.0f},
                                          std::tuple{5, 0.05f, 0.0875f}}) {
        // The window is built for its preference alone; the opacities are read through static
        // functions and not through this view.
        TextViewWindow w("|", {{"EditingWindowGuideContrast", contrast}});
        EXPECT_FLOAT_EQ(CTextView::GetGuideAlpha(), weak) << contrast;
        EXPECT_FLOAT_EQ(CTextView::GetStrongGuideAlpha(), strong) << contrast;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Colours

namespace {

TEST(TextViewColors, AColorSettingReachesEveryViewAndIsDrawn) {
    TextViewWindow w("|");
    TextViewWindow other("|");
    PostColorSetting(CFSTR("BackgroundColor"), NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    CGFloat r = 0, g = 0, b = 0, a = 0;
    w.view->GetPaneBackgroundColor()->getRed(&r, &g, &b, &a);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
    other.view->GetPaneBackgroundColor()->getRed(&r, &g, &b, &a);
    EXPECT_EQ(g, 0);
    const Rect area = w.view->GetTextAreaRect(0);
    // With no text in the view, a point 100 units into the text area shows nothing but the
    // background.
    const int x = int(area.left) + 100, y = int(area.top) + 100;
    EXPECT_TRUE(testsupport::RunMainLoopUntil(
        [&] {
            const auto image = w.Grab();
            const UInt32 p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            // Red sits in bits 16 to 23 and green in bits 8 to 15. White would pass the red test,
            // so low green is what tells red from it; the loose limits allow for colour
            // conversion.
            return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60;
        },
        std::chrono::seconds(3)));
    PostColorSetting(CFSTR("SpellingColor"), NSColor::colorWithCalibratedRed(0, 0, 1, 1));
    ASSERT_NE(w.view->GetSpellingColor(), nullptr);
    w.view->GetSpellingColor()->getRed(&r, &g, &b, &a);
    EXPECT_EQ(b, 1);
    // The setting reaches other views as well as this one, so a white background is posted again
    // before the test ends.
    PostColorSetting(CFSTR("BackgroundColor"), NSColor::colorWithCalibratedWhite(1, 1));
}

TEST(TextViewColors, ASchemeChangeOfAnotherLanguageIsIgnored) {
    TextViewWindow w("|");
    CGFloat r = 0, g = 0, b = 0, a = 0;
    w.view->GetPaneBackgroundColor()->getRed(&r, &g, &b, &a);
    const id objects[] = {NSSTR("Zzzz")};
    const id keys[] = {NSSTR("languageModule")};
    // The notification centre calls its observers before the post returns, so the colours can be
    // compared at once without running the main loop.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSSTR("com.orvane.zendrel.DidChangeLanguageColorScheme"), nullptr,
        NSDictionary::dictionaryWithObjects(objects, keys, 1));
    CGFloat r2 = 0, g2 = 0, b2 = 0, a2 = 0;
    w.view->GetPaneBackgroundColor()->getRed(&r2, &g2, &b2, &a2);
    EXPECT_EQ(r, r2);
    EXPECT_EQ(g, g2);
}

}  // namespace

namespace {

// The copied label belongs to the caller; Adopt releases it once the UTF-8 string has been made
// from it.
std::string Label(CTextView* view, SInt32 line) {
    auto label = Adopt(view->CopyLineNumberLabel(0, line));
    return CFStringGetUTF8(label.Get());
}

TEST(TextViewLineNumbers, HardNumberingShowsAnEllipsisOnContinuationLines) {
    {
    TextViewWindow w("|" + std::string(25, 'a') + "\nb\n" + std::string(12, 'c'),
                     {{"EditingWindowShowLineNumbers", 1}, {"UseHardLineNumbersInSoftWrappedViews", 1}});
    w.view->SetWrapInfo({true, kWrapAtCharacters, 10, 0});
    // Wrapped at 10 characters, the 25 a's take three lines (10 + 10 + 5), b one, and the 12 c's
    // two (10 + 2).
    ASSERT_EQ(w.view->GetLineCount(), 6);
    std::vector<std::string> labels;
    for (SInt32 line = 0; line < 6; ++line)
        labels.push_back(Label(w.view, line));
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "\xE2\x80\xA6", "\xE2\x80\xA6", "2", "3", "\xE2\x80\xA6"}));
    }
    TextViewWindow soft("|" + std::string(25, 'a'), {{"EditingWindowShowLineNumbers", 1}});
    soft.view->SetWrapInfo({true, kWrapAtCharacters, 10, 0});
    EXPECT_EQ(Label(soft.view, 2), "3");  // display-line numbers without hard numbering
}

TEST(TextViewLineNumbers, CollapsedFoldsAndAScrolledTopLineCountHardLines) {
    const std::string ellipsis = "\xE2\x80\xA6";
    for (bool hard : {true, false}) {
        Prefs prefs = {{"EditingWindowShowLineNumbers", 1}};
        if (hard)
            prefs.emplace("UseHardLineNumbersInSoftWrappedViews", 1);
        TextViewWindow w("|a\nb\nc\nd\ne\nf", prefs);
        ASSERT_EQ(w.view->FoldRange(3, 7), noErr);  // "\nc\nd" joins lines 2 to 4
        std::vector<std::string> labels;
        for (SInt32 line = 0; line < w.view->GetLineCount(); ++line)
            labels.push_back(Label(w.view, line));
        // The fold leaves four display lines: a, b with the fold, e and f. Hard numbering jumps
        // from 2 to 5 across it, while display numbering runs on from 1 to 4.
        EXPECT_EQ(labels, hard ? (std::vector<std::string>{"1", "2", "5", "6"})
                               : (std::vector<std::string>{"1", "2", "3", "4"}));
    }
    // A first visible line that starts inside its hard line gets its number and the ellipsis.
    TextViewWindow w("|" + std::string(25, 'a') + "\n" + Lines(60),
                     {{"EditingWindowShowLineNumbers", 1}, {"UseHardLineNumbersInSoftWrappedViews", 1}});
    w.view->SetWrapInfo({true, kWrapAtCharacters, 10, 0});
    w.view->ScrollToLine(1, 0);
    EXPECT_EQ(Label(w.view, 1), "1" + ellipsis);
    EXPECT_EQ(Label(w.view, 2), ellipsis);
}

TEST(TextViewLineNumbers, ThePageGuideIsDrawnAtItsColumn) {
    TextViewWindow w("|", {{"EditingWindowShowPageGuide", 1}, {"EditingWindowPageGuideWidth", 20},
                           {"EditingWindowGuideContrast", 10}});
    const SInt16 offset = w.view->GetPageGuideOffset();
    ASSERT_GT(offset, 0);
    EXPECT_EQ(offset, w.view->GetWidthOfCharacters(20));
    w.view->Invalidate();
    const Rect area = w.view->GetTextAreaRect(0);
    const int x = int(area.left + 5 + offset);
    // The guide is faint at this contrast, so the limit for "dark" is 250, close to white, and not
    // the 180 used for the line numbers.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return w.Grab().CountDark(x - 1, 50, x + 2, 150, 250) > 50; },
                                              std::chrono::seconds(3)));
    EXPECT_EQ(w.Grab().CountDark(x + 10, 50, x + 40, 150, 250), 0);
}

// The horizontal bar reaches the end of the longest line: in a fixed-pitch
// font each typed character adds one character width, and a tab reaches the
// next tab stop, as the line is drawn.
TEST(TextViewScrolling, TheHorizontalRangeFollowsTheLongestLineAsItIsTyped) {
    TextViewWindow w(std::string(400, 'x') + "|\nshort", {{"EditorDefaultTabWidth", 4}});
    ControlRef bar = w.view->GetHorizontalScrollBar();
    ASSERT_NE(bar, nullptr);
    const SInt32 before = GetControl32BitMaximum(bar);
    // A maximum above 0 means the line is already wider than the pane, so the full width of each
    // further character shows in the range.
    ASSERT_GT(before, 0);
    w.Keys("xxxxxxxxxx");
    const SInt32 afterTen = GetControl32BitMaximum(bar);
    const double characterWidth = double(afterTen - before) / 10;
    EXPECT_GT(characterWidth, 3);
    w.Keys("TAB");  // typed at column 410, it reaches the tab stop at 412
    // From column 410 to the stop at 412 is two columns, hence two character widths and not the
    // four of a full tab.
    EXPECT_NEAR(GetControl32BitMaximum(bar) - afterTen, 2 * characterWidth, 1.5);
}

}  // namespace
