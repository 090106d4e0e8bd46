/*
 * Checks how a pane lays out its text: font metrics, wrapping, folds, hit testing, selection,
 * scrolling and the measuring of long lines. A typical test builds a PaneFixture, changes a
 * setting or the text, and asks the query functions where offsets, lines and points now lie. Line
 * height, wrap mode, folds, selection and the line tables live in the group, which split panes
 * share. Tests of incremental work compare its result with a layout made from scratch, either by
 * calling pe::Relayout or by raising layoutGeneration so that lines are measured again. Expected
 * numbers are offsets in UTF-16 units, and display lines count from 0.
 */
#include "PaneTestSupport.h"

#include "Graphics/TextLineLayout.h"
#include "textengine/PELineLayout.h"
#include "textengine/PETextEngineSettings.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace panetest;

namespace {

class PELayoutTest : public ::testing::Test {
protected:
    // Outlives the locals of the test body, because a fixture member is destroyed only after the
    // body has returned.
    NSAutoreleasePool pool;
};

TEST_F(PELayoutTest, FontMetricsComeFromTheFont) {
    PaneFixture f(u"abc");
    TextLineFont font(MonoFont(), true, true);
    EXPECT_EQ(f.group->lineHeight, std::lround(font.Ascent() + font.Descent() + font.Leading()));
    EXPECT_GT(f.group->charWidth, 5);
    EXPECT_FLOAT_EQ(f.group->charWidth, f.group->spaceWidth);  // fixed pitch
    EXPECT_TRUE(f.group->fixedPitch);
    EXPECT_FLOAT_EQ(f.group->tabWidth, 4 * f.group->spaceWidth);
    PESetTabWidth(f.pane, 8);
    EXPECT_FLOAT_EQ(f.group->tabWidth, 8 * f.group->spaceWidth);

    SInt16 single = f.group->lineHeight;
    // The last argument is the magnification. At 2 the line height about doubles, with a tolerance
    // of 2 for rounding.
    ASSERT_EQ(PESetFont(f.pane, MonoFont(), 1.0f, 2.0f), noErr);
    EXPECT_NEAR(f.group->lineHeight, 2 * single, 2);
    ASSERT_EQ(PESetFont(f.pane, MonoFont(), 2.0f, 0.0f), noErr);  // 0 keeps the magnification
    EXPECT_FLOAT_EQ(f.group->magnification, 2.0f);
    // The magnification is still 2 from the call before, and the third argument has now gone from
    // 1 to 2 as well, so the line is taller than twice the single height.
    EXPECT_GT(f.group->lineHeight, 2 * single);
}

TEST_F(PELayoutTest, FontErrorsLeaveTheFontAsItWas) {
    PaneFixture f(u"abc");
    // Rect takes top, left, bottom, right, so this pane is 600 wide. The height is read after the
    // resize, so the final comparison sees only what the failed font calls did.
    PESetViewFrame(f.pane, Rect(0, 0, 6, 600));  // a pane 6 points tall
    SInt16 height = f.group->lineHeight;
    EXPECT_EQ(PESetFont(f.pane, nullptr, 1.0f, 1.0f), paramErr);
    EXPECT_EQ(PESetFont(f.pane, MonoFont(), 1.0f, -1.0f), paramErr);
    EXPECT_EQ(PESetFont(f.pane, MonoFont(), 1.0f, 1.0f), kPELineTallerThanPaneErr);
    EXPECT_EQ(f.group->lineHeight, height);
}

TEST_F(PELayoutTest, MeasuresTextInThePaneFont) {
    PaneFixture f(u"");
    const UniChar w[] = {'W', 'W', 'W', 'W'};
    EXPECT_NEAR(PEMeasureText(f.pane, w, 4), 4 * f.group->charWidth, 0.01);
    EXPECT_EQ(PEMeasureText(f.pane, w, 0), 0);
    // A null text with a length is reported as a negative width, which a caller must tell apart
    // from the 0 of an empty text.
    EXPECT_LT(PEMeasureText(f.pane, nullptr, 3), 0);
}

TEST_F(PELayoutTest, OffsetsAndPointsRoundTrip) {
    std::u16string text = u"int main()\n\treturn 0;\n\n  x = a\tb;\nlast";
    PaneFixture f(text);
    const float cw = f.group->charWidth;
    for (SInt32 offset = 0; offset <= static_cast<SInt32>(text.size()); ++offset) {
        CGPoint point;
        ASSERT_TRUE(PEOffsetToCGPoint(f.pane, offset, &point)) << offset;
        SInt32 back = -1;
        bool leading = false;
        // The vertical coordinate comes first. The point lies on the baseline, so 2 points higher
        // is still inside the line, and the quarter point to the right keeps the hit on the near
        // side of the character that starts here.
        PEOffsetFromPoint(f.pane, static_cast<float>(point.y - 2), static_cast<float>(point.x + 0.25), &back, &leading);
        bool atBreak = offset < static_cast<SInt32>(text.size()) && text[static_cast<size_t>(offset)] == u'\n';
        // Skips a break that directly follows another break. In this text that is only offset 22,
        // the empty third line.
        if (!atBreak || offset == 0 || text[static_cast<size_t>(offset - 1)] != u'\n') {
            EXPECT_EQ(back, offset) << "offset " << offset;
        }
    }
    // Columns in a fixed-pitch font: "\treturn" puts 'r' at one tab stop.
    EXPECT_EQ(PEOffsetToPixel(f.pane, 12, false), std::lround(4 * cw));
    // PEOffsetToPixel counts from the start of the line's text, while the point from
    // PEOffsetToCGPoint includes the left margin of 5.
    EXPECT_EQ(PEOffsetToPixel(f.pane, 3, false), std::lround(3 * cw));
    // The baseline of line 1 is one line below that of line 0.
    CGPoint a, b;
    PEOffsetToCGPoint(f.pane, 0, &a);
    PEOffsetToCGPoint(f.pane, 11, &b);
    EXPECT_EQ(b.y - a.y, f.group->lineHeight);
    EXPECT_DOUBLE_EQ(a.x, 5);  // the left margin
    // Outside the frame there is no offset.
    SInt32 none = 0;
    PEOffsetFromPoint(f.pane, -3, 10, &none, nullptr);
    EXPECT_EQ(none, -1);
    // Past the end of a line: its end.
    SInt32 end = 0;
    PEOffsetFromPoint(f.pane, static_cast<float>(a.y), 590, &end, nullptr);
    // The hit stops at 10, in front of the break, and not at 11, which would already be the next
    // line.
    EXPECT_EQ(end, 10);
}

TEST_F(PELayoutTest, ColumnsCountTabStops) {
    // The tabs are at offsets 1 and 4. With stops at every 4 columns, 'b' at offset 2 lands in
    // column 4, and the second tab moves 'X' at offset 5 from column 6 to column 8.
    PaneFixture f(u"a\tbc\tX\n");
    PESetTabWidth(f.pane, 4);
    EXPECT_EQ(PEGetColumnOfOffset(f.pane, 2), 4);
    EXPECT_EQ(PEGetColumnOfOffset(f.pane, 5), 8);
    EXPECT_EQ(PEGetOffsetOfColumn(f.pane, 0, 8), 5);
    EXPECT_EQ(PEGetOffsetOfColumn(f.pane, 0, 2), 1);  // inside the tab: before it
    // A column past the end gives the offset of the line's break, so the result stays on the line.
    EXPECT_EQ(PEGetOffsetOfColumn(f.pane, 0, 99), 6);
}

// One row of the wrap table. The wrap width is in characters, the lengths are units per display
// line with hanging spaces and the hard break counted in, and the indents are in columns of one
// space.
struct WrapCase {
    const char16_t* text;
    SInt32 characters;
    bool likeFirstLine;
    SInt16 extra;
    std::vector<SInt32> lengths;
    std::vector<SInt16> indentColumns;
};

TEST_F(PELayoutTest, SoftWrapAtCharactersMatchesHandComputedTable) {
    // In the fifth row "  aaa " takes 6 units, because "bbb" would reach column 9 of 8. The next
    // lines start at column 2, which leaves 6 columns: "bbb ccc" needs 7, so "bbb " and "ccc" are
    // split. In the last row the indent is 2 plus 1 extra, and "ccc ddd" just fills the 7 columns
    // left.
    const WrapCase cases[] = {
        // Breaks after spaces; spaces may hang past the edge.
        {u"aaaa bbbb cccc dddd", 10, false, 0, {10, 9}, {0, 0}},
        {u"aaaa bbbb   cccc", 10, false, 0, {12, 4}, {0, 0}},
        // A word longer than the line is cut where it stops fitting.
        {u"abcdefghijklmnop", 5, false, 0, {5, 5, 5, 1}, {0, 0, 0, 0}},
        // Hard breaks end display lines; the break belongs to its line.
        {u"ab\ncdefgh ij\n", 6, false, 0, {3, 7, 3, 0}, {0, 0, 0, 0}},
        // Indentation like the first line, plus extra characters.
        {u"  aaa bbb ccc", 8, true, 0, {6, 4, 3}, {0, 2, 2}},
        {u"  aaa bbb ccc ddd", 10, true, 1, {10, 7}, {0, 3}},
    };
    for (const WrapCase& c : cases) {
        PaneFixture f(c.text);
        // The indentation belongs to the record and is set before the wrap, so the layout made by
        // PESetWrap already uses it.
        PESetWrapIndentation(f.record, c.likeFirstLine, c.extra);
        ASSERT_EQ(PESetWrap(f.pane, kPEWrapToCharacters, c.characters, true), noErr);
        EXPECT_EQ(f.LineLengths(), c.lengths) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        // The indent is compared within one point, since the expected value is a fractional number
        // of space widths.
        for (size_t i = 0; i < c.indentColumns.size(); ++i)
            EXPECT_NEAR(PEGetLineIndent(f.pane, static_cast<SInt32>(i)), c.indentColumns[i] * f.group->spaceWidth, 1)
                << i;
    }
}

TEST_F(PELayoutTest, SoftWrapLinesAnswerLineQueries) {
    PaneFixture f(u"aaaa bbbb cccc\nxy");
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapToCharacters, 5, true), noErr);
    // "aaaa " "bbbb " "cccc\n" "xy"
    EXPECT_EQ(PEGetLineCount(f.pane), 4);
    EXPECT_EQ(PEGetLineIndex(f.pane, 5, true), 1);
    EXPECT_EQ(PEGetLineIndex(f.pane, 5, false), 0);  // a soft break belongs to the upper line
    EXPECT_EQ(PEGetLineIndex(f.pane, 15, false), 3);  // a hard one does not
    // PEGetLineOffset takes a display line, whereas PEGetLineEnd and PEGetLineStart take a text
    // offset and answer for the line that holds it.
    EXPECT_EQ(PEGetLineOffset(f.pane, 2), 10);
    EXPECT_EQ(PEGetLineEnd(f.pane, 6), 10);   // soft: the next line's start
    EXPECT_EQ(PEGetLineEnd(f.pane, 11), 14);  // hard: the break
    EXPECT_EQ(PEGetLineStart(f.pane, 12), 10);
    // Offsets at the start of a continuation line sit at the left edge.
    EXPECT_EQ(PEOffsetToPixel(f.pane, 5, false), 0);
    // Here true means the end of the upper line, five characters in. For PEGetLineIndex above,
    // true chose the lower line, so the two flags have opposite senses at a soft break.
    EXPECT_EQ(PEOffsetToPixel(f.pane, 5, true), std::lround(5 * f.group->charWidth));

    // Wrapping at the pane's width follows the frame.
    Rect frame = f.pane->frame;
    // Ten columns hold "aaaa bbbb" with its space. With seven columns, as set below, the second
    // word no longer fits and moves to its own line.
    frame.right = frame.left + 10 + 10 * f.group->charWidth;
    PESetViewFrame(f.pane, frame);
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapToWindow, 0, true), noErr);
    EXPECT_EQ(f.LineLengths(), (std::vector<SInt32>{10, 5, 2}));
    frame.right = frame.left + 10 + 7 * f.group->charWidth;
    PESetViewFrame(f.pane, frame);
    EXPECT_EQ(f.LineLengths(), (std::vector<SInt32>{5, 5, 5, 2}));

    // Unwrapped there is no table.
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapNone, 0, true), noErr);
    EXPECT_EQ(PECopyWrappedLineTable(f.pane), nullptr);
    EXPECT_EQ(PEGetLineCount(f.pane), 2);
    // An unknown wrap mode is refused before anything changes, so the mode set just before
    // remains.
    EXPECT_EQ(PESetWrap(f.pane, 7, 0, true), paramErr);
    EXPECT_EQ(f.group->wrapMode, kPEWrapNone);
}

TEST_F(PELayoutTest, WrapFollowsEdits) {
    PaneFixture f(u"aaaa bbbb");
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapToCharacters, 5, true), noErr);
    EXPECT_EQ(f.LineLengths(), (std::vector<SInt32>{5, 4}));
    // The text becomes "aaaaaa bbbb". Six letters do not fit in 5 columns, so one is left over and
    // forms "a " on a line of its own.
    f.Replace(4, 4, u"aa");
    EXPECT_EQ(f.LineLengths(), (std::vector<SInt32>{5, 2, 4}));  // "aaaaa" is cut at the edge
}

TEST_F(PELayoutTest, CollapsedFoldsSwitchWrapZeroAndThree) {
    //                 0123 4567 89012 345678
    PaneFixture f(u"one\ntwo\nthree\nfour\nfive");
    EXPECT_EQ(PEGetLineCount(f.pane), 5);
    CRangeList folds;
    // The fold hides the breaks at 3 and 7 but ends before the one at 13. That break still ends
    // the display line, so the next one starts at 14 and three lines remain of five.
    folds.AddRange(3, 13);  // from the end of "one" to the end of "three"
    ASSERT_EQ(PEFoldRanges(f.pane, &folds), noErr);
    EXPECT_EQ(f.group->wrapMode, kPEWrapFolded);
    EXPECT_TRUE(f.group->hasCollapsedFolds);
    EXPECT_EQ(PEGetLineCount(f.pane), 3);
    EXPECT_EQ(PEGetLineOffset(f.pane, 1), 14);
    EXPECT_EQ(PEGetLineIndex(f.pane, 8, true), 0);  // inside the fold
    EXPECT_EQ(PEGetLineIndex(f.pane, 15, true), 1);
    EXPECT_EQ(PEGetLineEnd(f.pane, 0), 13);
    // An offset inside a collapsed fold reads as the ellipsis character, not as the hidden letter,
    // and an offset past the text reads as 0.
    EXPECT_EQ(PEGetCharAt(f.pane, 5), 0x2026);
    EXPECT_EQ(PEGetCharAt(f.pane, 14), u'f');
    EXPECT_EQ(PEGetCharAt(f.pane, 99), 0);
    SInt32 s = 0, e = 0;
    EXPECT_TRUE(PEGetCollapsedFoldAt(f.pane, 3, &s, &e));
    EXPECT_EQ(e, 13);
    s = 5, e = 6;
    // A range that touches a collapsed fold grows to its full extent, so a fold is taken whole or
    // not at all: 5 to 6 becomes 3 to 13.
    PEExtendRangeOverFolds(f.pane, &s, &e);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 13);

    // Wrap 0 is stored as 3 while folds are collapsed...
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapNone, 0, true), noErr);
    EXPECT_EQ(f.group->wrapMode, kPEWrapFolded);
    // ...and the placeholder sits after "one" and before "four"'s line break.
    CGPoint before, after;
    PEOffsetToCGPoint(f.pane, 3, &before);
    PEOffsetToCGPoint(f.pane, 13, &after);
    EXPECT_NEAR(after.x - before.x, pe::FoldPlaceholderWidth(f.pane), 0.5);
    Point inside = {static_cast<SInt16>(before.y - 2), static_cast<SInt16>(before.x + 3)};
    SInt32 foldStart = 0, foldEnd = 0;
    // A hit on the placeholder stands for the whole fold, so the call reports both its start and
    // its end.
    EXPECT_TRUE(PEPointToOffset(f.pane, inside, &foldStart, nullptr, &foldEnd));
    EXPECT_EQ(foldStart, 3);
    EXPECT_EQ(foldEnd, 13);

    // Soft wrap honours the folds too.
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapToCharacters, 40, true), noErr);
    // The first length is 14 although only "one", the placeholder and the break are shown: lengths
    // count the hidden units too.
    EXPECT_EQ(f.LineLengths(), (std::vector<SInt32>{14, 5, 4}));

    // Unfolding everything brings wrap 3 back to 0.
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapNone, 0, true), noErr);
    ASSERT_EQ(PEUnfoldAll(f.pane), noErr);
    EXPECT_EQ(f.group->wrapMode, kPEWrapNone);
    EXPECT_EQ(PEGetLineCount(f.pane), 5);
}

TEST_F(PELayoutTest, ManyFoldsMapDisplayLines) {
    std::u16string text;
    for (int i = 0; i < 30; ++i)
        text += u"line\n";
    PaneFixture f(text);
    CRangeList folds;
    for (int i = 0; i < 30; i += 3)
        folds.AddRange(i * 5 + 4, i * 5 + 4 + 10);  // each joins three lines into one
    ASSERT_EQ(PEFoldRanges(f.pane, &folds), noErr);
    ASSERT_EQ(PEGetLineCount(f.pane), 11);
    for (SInt32 line = 0; line < 10; ++line) {
        EXPECT_EQ(PEGetLineOffset(f.pane, line), line * 15) << line;
        // Seven units into a display line is inside its fold, and the hidden offset still maps to
        // the line that shows the placeholder.
        EXPECT_EQ(PEGetLineIndex(f.pane, line * 15 + 7, true), line) << line;
    }
    // Folds deferred: nothing changes until the update ends.
    PEBeginDeferredUpdate(f.pane);
    PEUnfold(f.pane, 4, 14);
    EXPECT_EQ(PEGetLineCount(f.pane), 11);
    PEEndDeferredUpdate(f.pane);
    // Opening one fold turns one display line back into three, so 11 becomes 13.
    EXPECT_EQ(PEGetLineCount(f.pane), 13);
}

TEST_F(PELayoutTest, LongLinesAreMeasuredInPieces) {
    // One unbroken line of 20000 units with a single space in the middle. The tolerance of one
    // point applies to the whole width, so small errors must not add up from piece to piece.
    std::u16string line(20000, u'x');
    line[10000] = u' ';
    PaneFixture f(line + u"\nshort");
    CGPoint end;
    ASSERT_TRUE(PEOffsetToCGPoint(f.pane, 20000, &end));
    EXPECT_NEAR(end.x - 5, 20000 * f.group->charWidth, 1.0);
    SInt32 back = 0;
    // Scroll far right and hit a character in the middle.
    PEScrollTo(f.pane, static_cast<float>(15000 * f.group->charWidth), 0);
    PEOffsetFromPoint(f.pane, 3, 10.2f + 0.5f * f.group->charWidth, &back, nullptr);
    // The scrolled distance plus the probe position, in columns. It leaves out the left margin and
    // the half character added to the probe, which the tolerance of one character absorbs.
    SInt32 expected = static_cast<SInt32>(std::lround((10.2 + 15000 * f.group->charWidth) / f.group->charWidth));
    EXPECT_NEAR(back, expected, 1);
}

TEST_F(PELayoutTest, SelectionRangesAndHooks) {
    // Lambdas without captures can reach only static counters. They are set to 0 by hand because
    // statics keep their values when the test is run again in the same process.
    static int willChange = 0, didChange = 0;
    willChange = didChange = 0;
    PaneFixture f(u"hello world");
    f.record->views.hooks.selectionWillChange = [](PEView*, const CRangeList*, const Range*) { ++willChange; };
    f.record->views.hooks.selectionDidChange = [](PEView*) { ++didChange; };
    // The ends may come in either order; 8 and 2 are stored as 2 to 8. That is why the next call,
    // with the same range, finds nothing to do and runs neither hook.
    PESetSelection(f.pane, 8, 2, false, false);
    SInt32 s = 0, e = 0;
    PEGetSelection(f.pane, &s, &e, nullptr);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 8);
    PESetSelection(f.pane, 2, 8, false, false);  // already so: nothing
    EXPECT_EQ(willChange, 1);
    EXPECT_EQ(didChange, 1);
    // An end past the text is cut to its length, 11. This is the second change, and the caret list
    // below is the third.
    PESetSelection(f.pane, 3, 999, false, false);
    PEGetSelection(f.pane, &s, &e, nullptr);
    EXPECT_EQ(e, 11);

    CRangeList carets;
    carets.SetMerge(false);
    carets.AddRange(1, 1);
    carets.AddRange(6, 6);
    ASSERT_EQ(PESetSelectionRanges(f.pane, &carets), noErr);
    EXPECT_EQ(didChange, 3);
    SInt32 a = 0, b = 0;
    EXPECT_TRUE(PEGetSelectionRangeAt(f.pane, 1, &a, &b));
    EXPECT_EQ(a, 6);
    // An index past the last range returns false but still fills both outputs, so a caller must
    // look at the result before using them as a range.
    EXPECT_FALSE(PEGetSelectionRangeAt(f.pane, 2, &a, &b));
    EXPECT_EQ(a, 1);  // the overall bounds
    EXPECT_EQ(b, 6);

    const UniChar ab[] = {'a', 'b'};
    CRangeList* after = nullptr;
    // The ranges say where the inserted text will lie afterwards. The second caret at 6 is pushed
    // on by the 2 units inserted at 1, so its text spans 8 to 10. The caller owns the list and
    // deletes it.
    ASSERT_EQ(PEMakeInsertionRanges(ab, 2, &after, false, f.record), noErr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetCount(), 2);
    after->GetRange(1, &a, &b);
    EXPECT_EQ(a, 8);
    EXPECT_EQ(b, 10);
    delete after;
    PESetSelection(f.pane, 3, 3, false, false);
    ASSERT_EQ(PEMakeInsertionRanges(ab, 2, &after, false, f.record), noErr);
    // Success does not imply a list: the pointer is set to null here, so callers must test it as
    // well as the error code.
    EXPECT_EQ(after, nullptr);  // one selection, no column: nothing to make
    EXPECT_EQ(PEMakeInsertionRanges(ab, 2, nullptr, false, f.record), paramErr);

    // The selection follows edits.
    PESetSelection(f.pane, 6, 11, false, false);
    // Three units inserted ahead of the selection move both of its ends by 3.
    f.Replace(0, 0, u">> ");
    PEGetSelection(f.pane, &s, &e, nullptr);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(e, 14);
}

TEST_F(PELayoutTest, PerformWithSelectionHiddenRestoresIt) {
    PaneFixture f(u"abc");
    void* result = PEPerformWithSelectionHidden(f.pane, false, [&]() -> void* {
        EXPECT_TRUE(f.group->selectionHidden);
        return f.pane;
    });
    EXPECT_EQ(result, f.pane);
    EXPECT_FALSE(f.group->selectionHidden);
    // The exception does not leave the call. The result becomes null and the selection is shown
    // again, as after a normal return.
    result = PEPerformWithSelectionHidden(f.pane, false, []() -> void* { throw 1; });
    EXPECT_EQ(result, nullptr);
    EXPECT_FALSE(f.group->selectionHidden);
    PEHideSelection(f.pane, false);
    PEPerformWithSelectionHidden(f.pane, false, []() -> void* { return nullptr; });
    // The call puts back the state it found and does not simply show the selection at the end.
    EXPECT_TRUE(f.group->selectionHidden);  // it was hidden before
}

TEST_F(PELayoutTest, SplitPanesShareTheGroup) {
    PaneFixture f(u"one\ntwo\nthree");
    // Passing an existing pane as the last argument makes the new one join its group, so a
    // selection made in either is seen in both. Without that argument, as for the pane created
    // below, the view gets a group and selection of its own.
    PEView* lower = PENewView(&f.delegate, nullptr, f.record, nullptr, f.pane);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->group, f.group);
    EXPECT_EQ(PECountViews(f.record), 2);
    EXPECT_EQ(PEGetMainView(f.record), f.pane);
    PESetSelection(lower, 4, 7, false, false);
    SInt32 s = 0, e = 0;
    PEGetSelection(f.pane, &s, &e, nullptr);
    EXPECT_EQ(s, 4);
    PEView* other = PENewView(&f.delegate, nullptr, f.record, nullptr);  // a second window
    EXPECT_NE(other->group, f.group);
    PEGetSelection(other, &s, &e, nullptr);
    EXPECT_EQ(s, 0);
    // The added panes are disposed of while the fixture's record still exists, and the fixture's
    // own pane is the one that remains.
    PEDisposeView(lower, f.record);
    PEDisposeView(other, f.record);
    EXPECT_EQ(PECountViews(f.record), 1);
    EXPECT_EQ(PEGetViewAt(f.record, 0), f.pane);
    EXPECT_EQ(PEGetViewAt(f.record, 1), nullptr);
}

TEST_F(PELayoutTest, SmoothingThresholdsTurnAntialiasingOff) {
    // The settings are shared by the whole process, so they are saved here and put back at the
    // end. The checks use EXPECT, which goes on after a failure, so the restoring call is still
    // reached.
    PETextEngineSettings saved;
    PEGetTextEngineSettings(&saved);
    EXPECT_TRUE(PEShouldAntialiasFont(9, true));
    PETextEngineSettings settings = saved;
    settings.fixedWidthSmoothingThreshold = 12;
    PESetTextEngineSettings(&settings);
    // The threshold is inclusive: at 12 a fixed-width font of size 12 is no longer smoothed and
    // size 13 still is. A proportional font does not follow this setting.
    EXPECT_FALSE(PEShouldAntialiasFont(12, true));
    EXPECT_TRUE(PEShouldAntialiasFont(12, false));
    EXPECT_TRUE(PEShouldAntialiasFont(13, true));
    PESetTextEngineSettings(&saved);
}

}  // namespace

#include "textengine/CTextStorage.h"

namespace {

TEST_F(PELayoutTest, StorageEditsReachThePanes) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    ASSERT_TRUE(storage);
    storage->SetText(NSSTR("aaaa bbbb\ncccc"));
    RecordingDelegate delegate(Rect(0, 0, 200, 300));
    // This pane sits on the storage's record and not on a fixture's, so the test sets the font
    // itself and disposes of the pane itself.
    PEView* pane = PENewView(&delegate, nullptr, storage->GetRecord(), nullptr);
    ASSERT_EQ(PESetFont(pane, MonoFont(), 1.0f, 1.0f), noErr);
    ASSERT_EQ(PESetWrap(pane, kPEWrapToCharacters, 5, true), noErr);
    EXPECT_EQ(PEGetLineCount(pane), 3);
    PESetSelection(pane, 12, 12, false, false);

    const UniChar text[] = {'x', 'x', 'x', 'x', 'x', ' ', 'y'};
    // Seven units go in at offset 0 and replace nothing, so the caret at 12 moves to 19. The first
    // two words now have 5 letters each and fill the width, with their spaces hanging past it.
    ASSERT_EQ(storage->Replace(text, 7, 0, 0, nullptr, pane), noErr);  // "xxxxx yaaaa bbbb\ncccc"
    EXPECT_EQ(PEGetLineCount(pane), 4);  // "xxxxx " "yaaaa " "bbbb\n" "cccc"
    EXPECT_EQ(PEGetLineOffset(pane, 1), 6);
    SInt32 s = 0, e = 0;
    PEGetSelection(pane, &s, &e, nullptr);
    EXPECT_EQ(s, 19);  // the caret moved with its text

    storage->SetText(NSSTR("one"));
    EXPECT_EQ(PEGetLineCount(pane), 1);
    PEDisposeView(pane, storage->GetRecord());
}

}  // namespace

#include <random>

namespace {

TEST_F(PELayoutTest, IncrementalRewrapMatchesAFreshLayout) {
    // The fixed seed and the plain remainders give the same edits on each run, so a failing step
    // can be repeated.
    std::mt19937 random(7);
    const std::u16string alphabet = u"ab cd\t\nefg  h";
    std::u16string text;
    for (int i = 0; i < 600; ++i)
        text += alphabet[random() % alphabet.size()];
    PaneFixture f(text);
    PESetWrapIndentation(f.record, true, 1);
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapToCharacters, 9, true), noErr);
    for (int step = 0; step < 150; ++step) {
        SInt32 length = PEGetTextLength(f.record);
        // The start may equal the length, which makes the edit an append. The end is cut to the
        // length, so up to 11 units are replaced by up to 9, and either side may be empty.
        SInt32 start = static_cast<SInt32>(random() % (length + 1));
        SInt32 end = std::min<SInt32>(length, start + static_cast<SInt32>(random() % 12));
        std::u16string inserted;
        for (int k = static_cast<int>(random() % 10); k > 0; --k)
            inserted += alphabet[random() % alphabet.size()];
        f.Replace(start, end, inserted);
        // The tables left by the edit are copied first, because Relayout overwrites them in the
        // group. Each step then starts from a full layout, so a failure points to that one edit.
        std::vector<SInt32> incremental = f.group->lineStarts;
        std::vector<SInt16> indents = f.group->lineIndents;
        pe::Relayout(f.group);
        ASSERT_EQ(incremental, f.group->lineStarts) << "step " << step;
        ASSERT_EQ(indents, f.group->lineIndents) << "step " << step;
    }
}

}  // namespace

namespace {

TEST_F(PELayoutTest, FoldPointsCollapseNestedFirstAndOpenAtTheSelection) {
    //               0         1         2         3
    //               0123456789012345678901234567890123456
    PaneFixture f(u"f {\n  if {\n    x;\n  }\n  y;\n}\nend");
    CFoldList points;
    ASSERT_EQ(points.AddFold(3, 28, 7), noErr);   // the function body
    ASSERT_EQ(points.AddFold(9, 20, 8), noErr);   // the if body, nested
    // The two offsets must name a fold point in the list; 1 to 2 is none, and nothing is
    // collapsed.
    EXPECT_EQ(PECollapseFoldPoint(f.pane, &points, 1, 2), paramErr);
    ASSERT_EQ(PECollapseFoldPoint(f.pane, &points, 3, 28), noErr);
    // CountAll includes the nested fold, which was collapsed along with its parent, while Count
    // gives just the outermost one.
    EXPECT_EQ(f.group->collapsedFolds.CountAll(), 2);
    EXPECT_EQ(f.group->collapsedFolds.Count(), 1);
    EXPECT_EQ(PEGetLineCount(f.pane), 2);

    PESetSelection(f.pane, 12, 12, false, false);  // inside both
    // Offset 12 lies inside both folds, and one call opens both. The result tells whether a fold
    // was opened, so the second call returns false.
    EXPECT_TRUE(PEExpandFoldsAtSelection(f.pane));
    EXPECT_EQ(f.group->collapsedFolds.CountAll(), 0);
    EXPECT_EQ(PEGetLineCount(f.pane), 7);
    EXPECT_FALSE(PEExpandFoldsAtSelection(f.pane));

    ASSERT_EQ(PESetCollapsedFolds(f.pane, &points), noErr);
    EXPECT_EQ(f.group->collapsedFolds.CountAll(), 2);
    EXPECT_EQ(PEGetLineCount(f.pane), 2);
    // A null list opens the folds, and with none left the wrap mode goes back to kPEWrapNone.
    ASSERT_EQ(PESetCollapsedFolds(f.pane, nullptr), noErr);
    EXPECT_EQ(f.group->wrapMode, kPEWrapNone);
}

}  // namespace

namespace {

TEST_F(PELayoutTest, EmptyTextsAndTrailingBreaks) {
    {
        PaneFixture f(u"");
        EXPECT_EQ(PEGetLineCount(f.pane), 1);
        CGPoint p;
        EXPECT_TRUE(PEOffsetToCGPoint(f.pane, 0, &p));
        // In an empty text offset 0 is a valid position, being the end of the text, but 1 is not.
        EXPECT_FALSE(PEOffsetToCGPoint(f.pane, 1, &p));
        SInt32 offset = -2;
        PEOffsetFromPoint(f.pane, 5, 100, &offset, nullptr);
        EXPECT_EQ(offset, 0);
        Bitmap bitmap(50, 50);
        // Has no expectation of its own: drawing an empty text must simply run through.
        PEDraw(f.pane, nullptr, bitmap.context);
        ASSERT_EQ(PESetWrap(f.pane, kPEWrapToCharacters, 4, true), noErr);
        EXPECT_EQ(PEGetLineCount(f.pane), 1);
    }
    PaneFixture f(u"ab\n");
    EXPECT_EQ(PEGetLineCount(f.pane), 2);
    // A text that ends in a break has one more, empty line, and the end of the text belongs to it.
    // Wrapping keeps that line, as the lengths 3 and 0 show.
    EXPECT_EQ(PEGetLineIndex(f.pane, 3, true), 1);
    CGPoint last;
    ASSERT_TRUE(PEOffsetToCGPoint(f.pane, 3, &last));
    EXPECT_DOUBLE_EQ(last.x, 5);
    EXPECT_TRUE(PEGetLineRect(f.pane, 1).bottom > 0);
    EXPECT_TRUE(PEGetLineRect(f.pane, 2).IsZero());
    ASSERT_EQ(PESetWrap(f.pane, kPEWrapToCharacters, 4, true), noErr);
    EXPECT_EQ(f.LineLengths(), (std::vector<SInt32>{3, 0}));
}

TEST_F(PELayoutTest, ScrollingMovesThePaneThroughTheHook) {
    std::u16string text;
    for (int i = 0; i < 50; ++i)
        text += u"text\n";
    PaneFixture f(text, Rect(0, 0, 100, 200));
    PEScrollToLine(f.pane, 10);
    EXPECT_EQ(f.pane->topLine, 10);
    // Ten lines of 5 units lie above the new top line.
    EXPECT_EQ(f.pane->topOffset, 50);
    ASSERT_EQ(f.delegate.scrolled.size(), 1u);
    // The distance is that of the content, which moves up when the pane scrolls down, hence the
    // minus sign.
    EXPECT_EQ(f.delegate.scrolled[0].dy, -10 * f.group->lineHeight);
    PEScrollToLine(f.pane, -4);  // a negative top line counts as 0
    EXPECT_EQ(f.pane->topLine, 0);
    f.record->views.hooks.scrollPane = [](const CGRect*, CGFloat, CGFloat, PEView*) {
        return CGRectMake(0, 20, 200, 80);
    };
    PEScrollTo(f.pane, 30, 3);
    EXPECT_EQ(f.pane->hScroll, 30);
    ASSERT_EQ(f.delegate.scrolled.size(), 3u);
    // The delegate is given the rectangle returned by the hook, which here leaves out the top 20
    // points of the pane.
    EXPECT_TRUE(CGRectEqualToRect(f.delegate.scrolled[2].rect, CGRectMake(0, 20, 200, 80)));
    EXPECT_EQ(f.delegate.scrolled[2].dx, -35);
}

}  // namespace

namespace {

TEST_F(PELayoutTest, TypingInALongLineKeepsItsLeftPartAndStaysExact) {
    std::u16string line;
    while (line.size() < 20000)
        line += u"ab\tcd ";
    PaneFixture f(u"top\n" + line + u"\nbottom");
    SInt32 end = 4 + static_cast<SInt32>(line.size());
    CGPoint before;
    ASSERT_TRUE(PEOffsetToCGPoint(f.pane, end, &before));  // measures the whole line
    // Both edits hit a line whose layout is already measured. The tabs matter: text after an
    // insertion does not simply shift by the inserted width, since the next tab stop may absorb
    // it. The line grows by 4 and then 1, so its end is at end + 5.
    f.Replace(end - 3, end - 3, u"xyz\t");
    f.Replace(10, 10, u"Q");  // near the start: the rest moves
    CGPoint after;
    ASSERT_TRUE(PEOffsetToCGPoint(f.pane, end + 5, &after));
    // Raising the generation makes the kept layout stale, so the next query measures the line from
    // nothing. The two results must agree exactly, not just nearly.
    ++f.group->layoutGeneration;  // the same measured afresh
    CGPoint fresh;
    ASSERT_TRUE(PEOffsetToCGPoint(f.pane, end + 5, &fresh));
    EXPECT_DOUBLE_EQ(after.x, fresh.x);
    EXPECT_GT(after.x, before.x);
    EXPECT_EQ(PEGetLineCount(f.pane), 3);
    f.Replace(end, end, u"\n");  // a break splits the line
    EXPECT_EQ(PEGetLineCount(f.pane), 4);
    ASSERT_TRUE(PEOffsetToCGPoint(f.pane, end, &after));
    ++f.group->layoutGeneration;
    ASSERT_TRUE(PEOffsetToCGPoint(f.pane, end, &fresh));
    EXPECT_DOUBLE_EQ(after.x, fresh.x);
}

TEST_F(PELayoutTest, PiecesBeforeAnOffsetAreFoundByHalving) {
    pe::LineLayout line;
    // Fifteen pieces of 7 units cover 0 to 105, and the offsets tried run from -1 to 110, beyond
    // both ends.
    for (SInt32 start = 0; start < 100; start += 7) {
        pe::Piece piece;
        piece.start = start;
        piece.end = start + 7;
        line.pieces.push_back(std::move(piece));
    }
    for (size_t measured : {size_t(0), size_t(1), size_t(5), line.pieces.size()}) {
        line.measured = measured;
        for (SInt32 offset = -1; offset <= 110; ++offset) {
            size_t linear = 0;
            // The plain scan defines the answer: measured pieces that end strictly before the
            // offset. Offset 7 gives 0, because the first piece ends there, and offset 8 gives 1
            // if that piece is measured. Pieces past the measured count must not be looked at.
            while (linear < measured && line.pieces[linear].end < offset)
                ++linear;
            EXPECT_EQ(pe::MeasuredPiecesBefore(line, offset), linear) << measured << " measured, offset " << offset;
        }
    }
}

// Controls no font has a glyph for (NUL and its kind) are as wide as their
// own advance, laid out or summed: a run of them is measured without
// shaping, and a layout of them beside other text places each unit where the
// sum of the advances before it says.
TEST_F(PELayoutTest, ControlsWithoutGlyphsMeasureAsTheirAdvancesBesideAnyText) {
    using namespace std::string_literals;
    TextLineFont font(MonoFont(), true, true);
    // The s suffix keeps the length of each literal. Without it the first NUL would end the
    // string, and the first run would be empty.
    const std::u16string runs[] = {u"\0\0\0\0"s, u"a\0\0b"s, u"\x1B[0m\x7F"s, u"x\u00E9\0\x01"s, u"\u4E2D\0z"s};
    for (const std::u16string& run : runs) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(run.begin(), run.end())));
        const auto* units = reinterpret_cast<const UniChar*>(run.data());
        const SInt32 length = SInt32(run.size());
        const CGFloat plain = font.PlainAdvanceOf(units, length);
        // A negative sum would mean there is no plain advance to compare with, so the test stops
        // there.
        ASSERT_GE(plain, 0);
        TextLineLayout layout(font, units, length, 4 * font.MaximumAdvance());
        EXPECT_NEAR(layout.GetWidth(), plain, 0.01);
        for (SInt32 i = 1; i < length; ++i)
            EXPECT_NEAR(layout.GetOffsetForIndex(i), font.PlainAdvanceOf(units, i), 0.01) << i;
    }
}

TEST_F(PELayoutTest, ALongPlainLineIsItsColumnsWideAtEveryPieceEdge) {
    std::u16string line;
    while (line.size() < 3 * pe::kPieceLength + 100)
        line += u"word ";
    line += u"\u00E9t\u00E9";  // the end needs more than ASCII advances
    PaneFixture f(line);
    const double cw = f.group->charWidth;
    // Takes offsets on both sides of the first piece edge, one inside the third piece, and the one
    // just before the accented ending. Only ASCII comes before each of them, so x is the offset
    // times the character width.
    for (SInt32 offset : {SInt32(1), pe::kPieceLength - 1, pe::kPieceLength, pe::kPieceLength + 1,
                          2 * pe::kPieceLength + 3, SInt32(line.size()) - 3}) {
        CGPoint point;
        ASSERT_TRUE(PEOffsetToCGPoint(f.pane, offset, &point));
        EXPECT_NEAR(point.x - pe::kLeftMargin, offset * cw, 0.01) << offset;
    }
}

// A long line in a fixed-pitch font is measured in spans of columns and
// laid out only where it is shown or hit: x of offset and offset of x are
// those of the line laid out piece by piece (the same text, wrapped at more
// characters than it has, is never measured in spans), wherever other
// characters stop a span, for tab stops of three and of four columns.
TEST_F(PELayoutTest, SpansOfALongLineMeasureAsItsPieces) {
    const char16_t* const kTokens[] = {u"word", u" ", u"\t", u"x", u"\u00E9", u"\u5B57", u"\U0001F600", u"e\u0301"};
    std::mt19937 random(3);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::u16string line;
        while (line.size() < 24 * pe::kSpanLength) {
            // Mostly ASCII and tabs, now and then something else.
            const size_t token = random() % 3000 == 0 ? 4 + random() % 4 : random() % 4;
            line += kTokens[token];
        }
        PaneFixture spans(u"top\n" + line + u"\nend");
        PaneFixture pieces(u"top\n" + line + u"\nend", Rect(0, 0, 400, 600));
        const SInt16 tab = round % 2 ? 3 : 4;
        PESetTabWidth(spans.pane, tab);
        PESetTabWidth(pieces.pane, tab);
        ASSERT_EQ(PESetWrap(pieces.pane, kPEWrapToCharacters, 100 * static_cast<SInt32>(line.size()), true), noErr);
        ASSERT_EQ(PEGetLineCount(pieces.pane), 3);
        // Places in a random order, so that spans are expanded in any order.
        std::vector<SInt32> offsets;
        for (int k = 0; k < 60; ++k)
            offsets.push_back(4 + static_cast<SInt32>(random() % (line.size() + 1)));
        for (SInt32 offset : offsets) {
            ExpectSameHitsAt(spans, pieces, 1, offset);
            // A fatal check inside the helper returns only from the helper, so the test has to
            // leave the loop itself.
            if (HasFatalFailure())
                return;
        }
        // Laid out afresh, the line's end is where it was.
        const SInt32 end = 4 + static_cast<SInt32>(line.size());
        const CGFloat measured = pe::XOfOffset(spans.pane, pe::GetLine(spans.pane, 1), end);
        // The line is fetched again after the generation changes, and the earlier layout pointer
        // is not reused.
        ++spans.group->layoutGeneration;
        pe::LineLayout* fresh = pe::GetLine(spans.pane, 1);
        EXPECT_NEAR(pe::XOfOffset(spans.pane, fresh, end), measured, 1e-3);
        // Makes sure that spans were really used; otherwise both panes would be measured alike and
        // the comparison would prove nothing.
        EXPECT_TRUE(std::any_of(fresh->pieces.begin(), fresh->pieces.end(),
                                [](const pe::Piece& piece) { return piece.kind == pe::Piece::kSpan; }));
        EXPECT_NEAR(measured, pe::XOfOffset(pieces.pane, pe::GetLine(pieces.pane, 1), end), 1e-3);
    }
}

}  // namespace
