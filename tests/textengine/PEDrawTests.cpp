/*
 * Draws text panes into bitmaps in memory and judges the result by counting pixels of a colour
 * inside boxes worked out from text offsets. A typical test builds a PaneFixture, changes its
 * selection, colours, folds or hooks, calls PEDraw with the bitmap's context and compares the
 * counts. Where glyphs or smoothed edges make an exact number impossible, a threshold is used.
 * Other tests look at shapes and at the rectangles the fixture's delegate records as invalidated.
 * The long-line tests also check that drawing stays confined to the part scrolled into view.
 */
#include "PaneTestSupport.h"

#include "Graphics/NSColor.h"
#include "textengine/PELineLayout.h"

#include <algorithm>
#include <cmath>

using namespace panetest;

namespace {

class PEDrawTest : public ::testing::Test {
protected:
    // Holds the autoreleased colours. As a fixture member it outlives the locals of the test body,
    // the panes among them.
    NSAutoreleasePool pool;
};

constexpr Bitmap::Pixel kWhitePixel{255, 255, 255, 255};

// The pixel box of [start, end) on the line of start.
struct Box {
    int left, top, right, bottom;
};

// Rounds inwards, so only whole pixels between the two offsets count. The top comes from start
// alone, so both offsets must be on one displayed line. An empty range gives a box without width:
// at x 12.4, left is 13 and right is 12. Callers then use just its top and bottom or set right
// themselves.
Box BoxOf(PaneFixture& f, SInt32 start, SInt32 end) {
    CGPoint a, b;
    PEOffsetToCGPoint(f.pane, start, &a);
    PEOffsetToCGPoint(f.pane, end, &b);
    int top = static_cast<int>(a.y - f.group->ascent);
    return {static_cast<int>(std::ceil(a.x)), top, static_cast<int>(std::floor(b.x)), top + f.group->lineHeight};
}

TEST_F(PEDrawTest, SelectionIsFilledBehindTheText) {
    PaneFixture f(u"first line\nsecond line\nthird", Rect(0, 0, 100, 200));
    PESetSelection(f.pane, 6, 17, false, false);  // "line\nsecond"
    PEActivate(f.pane);
    f.record->views.primaryHighlightColor = NSColor::colorWithCalibratedRed(1, 0, 0, 1);
    Bitmap bitmap(200, 100);
    PEDraw(f.pane, nullptr, bitmap.context);
    f.record->views.primaryHighlightColor = nullptr;

    Box selected = BoxOf(f, 6, 10);
    Box unselected = BoxOf(f, 0, 5);
    // The expected count of red is measured against this area: glyphs cover part of the fill, so
    // more than half is asked for.
    int area = (selected.right - selected.left) * (selected.bottom - selected.top);
    Bitmap::Pixel red{255, 0, 0, 255};
    // Mostly red (the glyphs cover the rest), and nothing red before it.
    EXPECT_GT(bitmap.CountNear(selected.left, selected.top, selected.right, selected.bottom, red), area / 2);
    EXPECT_EQ(bitmap.CountNear(unselected.left, unselected.top, unselected.right, unselected.bottom, red), 0);
    // Shows that the absence of red above is not due to the text being missing.
    EXPECT_GT(bitmap.CountDark(unselected.left, unselected.top, unselected.right, unselected.bottom), 10);
    // The selection goes on to the right edge over the line break...
    EXPECT_EQ(bitmap.CountNear(selected.right + 20, selected.top + 1, 199, selected.top + 3, red),
              (199 - selected.right - 20) * 2);
    // ...and the second line is selected up to "second"'s end only.
    Box second = BoxOf(f, 11, 17);
    EXPECT_GT(bitmap.CountNear(second.left, second.top, second.right, second.bottom, red), 0);
    // Offsets 18 to 22 are the word "line" after "second", outside the selection that ends at 17.
    Box rest = BoxOf(f, 18, 22);
    EXPECT_EQ(bitmap.CountNear(rest.left, rest.top, rest.right, rest.bottom, red), 0);
    // The third line is untouched background.
    Box third = BoxOf(f, 23, 23);
    // The box of an empty range gives only the rows here; the columns from 60 on lie to the right
    // of the word "third".
    EXPECT_EQ(bitmap.CountNear(60, third.top, 199, third.bottom, kWhitePixel), (199 - 60) * (third.bottom - third.top));
}

TEST_F(PEDrawTest, InvisiblesShowSpacesTabsAndBreaks) {
    PaneFixture f(u"a   b\tc\n", Rect(0, 0, 60, 300));
    Bitmap plain(300, 60);
    PEDraw(f.pane, nullptr, plain.context);
    Box spaces = BoxOf(f, 1, 4);
    Box tab = BoxOf(f, 5, 6);
    Box lineEnd = BoxOf(f, 7, 7);
    // The break at 7 has no width of its own, so the box is widened by one character to hold the
    // mark.
    lineEnd.right = lineEnd.left + static_cast<int>(f.group->charWidth);
    // Taken before the marks are turned on, so that whatever is counted in this box later comes
    // from them.
    EXPECT_EQ(plain.CountDark(spaces.left, spaces.top, spaces.right, spaces.bottom), 0);

    // The first colour is used for the marks of spaces, the second for those of tabs and line
    // breaks. Two different hues let the counts below tell them apart.
    PESetInvisiblesColors(f.pane, NSColor::colorWithCalibratedRed(0, 0, 1, 1), NSColor::colorWithCalibratedRed(0, 0.6, 0, 1));
    PESetShowInvisibles(f.pane, true, true);
    Bitmap shown(300, 60);
    PEDraw(f.pane, nullptr, shown.context);
    auto bluish = [&](Box box) {
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                Bitmap::Pixel p = shown.At(static_cast<size_t>(x), static_cast<size_t>(y));
                // Smoothed edges blend blue with the white background, so a pixel counts once
                // about half covered: at half, r and g are near 128. Black glyphs fail on b.
                count += p.b > 128 && p.r < 128 && p.g < 128;
            }
        return count;
    };
    auto greenish = [&](Box box) {
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                Bitmap::Pixel p = shown.At(static_cast<size_t>(x), static_cast<size_t>(y));
                // Full coverage gives a g of 153 with r and b at 0. Black glyph pixels fail on g,
                // white background on r and b.
                count += p.g > 80 && p.r < 100 && p.b < 100;
            }
        return count;
    };
    EXPECT_GT(bluish(spaces), 2);      // the dots of the spaces
    EXPECT_GT(greenish(tab), 2);       // the tab mark
    EXPECT_GT(greenish(lineEnd), 2);   // the line-break mark
    EXPECT_EQ(greenish(spaces), 0);
}

TEST_F(PEDrawTest, CollapsedFoldShowsItsPlaceholder) {
    PaneFixture f(u"head {\n  body\n  more\n} tail\nnext", Rect(0, 0, 60, 300));
    CRangeList folds;
    folds.AddRange(6, 21);  // "\n  body\n  more\n"
    ASSERT_EQ(PEFoldRanges(f.pane, &folds), noErr);
    PESetInvisiblesColors(f.pane, nullptr, NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    Bitmap bitmap(300, 60);
    PEDraw(f.pane, nullptr, bitmap.context);
    // With the fold collapsed, offsets 6 and 21 are on the same displayed line, so this box is the
    // placeholder itself.
    Box box = BoxOf(f, 6, 21);
    ASSERT_GT(box.right - box.left, 10);
    // A red frame around the placeholder, dark dots of the ellipsis inside it.
    int reds = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            Bitmap::Pixel p = bitmap.At(static_cast<size_t>(x), static_cast<size_t>(y));
            reds += p.r > 180 && p.g < 100 && p.b < 100;
        }
    // The top and bottom edges of the frame alone give about twice the width; the two sides bring
    // the count above it.
    EXPECT_GT(reds, 2 * (box.right - box.left));
    // Moving 3 pixels inwards keeps the frame out of the count.
    EXPECT_GT(bitmap.CountDark(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3), 1);
    // "} tail" follows the placeholder on the same line; "next" is the second line.
    Box tail = BoxOf(f, 21, 27);
    EXPECT_EQ(tail.top, box.top);
    EXPECT_GT(bitmap.CountDark(tail.left, tail.top, tail.right, tail.bottom), 10);
    EXPECT_EQ(PEGetLineIndex(f.pane, 28, true), 1);

    // A measure-and-draw hook replaces the engine's placeholder.
    static int drawn = 0;
    // A static can be used in the hook without a capture, but it keeps its value when the test is
    // repeated in one process, hence the reset.
    drawn = 0;
    // Called for measuring as well as for drawing, so the width is set each time while painting
    // and counting wait for draw. The context's origin is the placeholder's top left corner: the
    // fill at 0, 0 is looked for at box.left and box.top.
    f.record->views.hooks.measureFoldPlaceholder = [](PEView* pane, bool draw, CGContextRef context, float* width) {
        *width = 40;
        if (draw) {
            ++drawn;
            CGContextSetRGBFillColor(context, 0, 0, 1, 1);
            CGContextFillRect(context, CGRectMake(0, 0, 40, pane->group->lineHeight));
        }
        return true;
    };
    // The line was laid out with the engine's own placeholder, so it has to be laid out again to
    // take up the hook's width of 40.
    pe::Relayout(f.group);
    Bitmap hooked(300, 60);
    PEDraw(f.pane, nullptr, hooked.context);
    EXPECT_EQ(drawn, 1);
    // The old box still serves, since the placeholder's left, top and height are unchanged; its
    // right is not used. One pixel is left out on each side, so 40 columns become 38.
    EXPECT_EQ(hooked.CountNear(box.left + 1, box.top + 1, box.left + 39, box.bottom - 1, {0, 0, 255, 255}),
              38 * (box.bottom - box.top - 2));
    f.record->views.hooks.measureFoldPlaceholder = nullptr;
}

TEST_F(PEDrawTest, CaretAndDropCaret) {
    PaneFixture f(u"abcdef", Rect(0, 0, 40, 200));
    PESetSelection(f.pane, 3, 3, false, false);
    Bitmap inactive(200, 40);
    PEDraw(f.pane, nullptr, inactive.context);
    CGPoint at;
    PEOffsetToCGPoint(f.pane, 3, &at);
    int x = static_cast<int>(std::floor(at.x));
    int top = static_cast<int>(at.y - f.group->ascent);
    int caretRows = 0;
    // Counts the dark rows in the one pixel column where the caret stands. Neighbouring glyphs may
    // darken some of them, but only a caret darkens the full line height.
    for (int y = top; y < top + f.group->lineHeight; ++y)
        caretRows += inactive.At(static_cast<size_t>(x), static_cast<size_t>(y)).r < 60;
    EXPECT_LT(caretRows, f.group->lineHeight);  // an inactive pane shows no caret

    PEActivate(f.pane);
    Bitmap active(200, 40);
    PEDraw(f.pane, nullptr, active.context);
    caretRows = 0;
    for (int y = top; y < top + f.group->lineHeight; ++y)
        caretRows += active.At(static_cast<size_t>(x), static_cast<size_t>(y)).r < 60;
    EXPECT_EQ(caretRows, f.group->lineHeight);

    // Emptied so that the last rectangle recorded below comes from the drop caret.
    f.delegate.invalidated.clear();
    PEDrawDropCaret(f.pane, 5, true, true);
    ASSERT_FALSE(f.delegate.invalidated.empty());
    CGPoint drop;
    PEOffsetToCGPoint(f.pane, 5, &drop);
    EXPECT_LE(CGRectGetMinX(f.delegate.invalidated.back()), drop.x);
    EXPECT_GE(CGRectGetMaxX(f.delegate.invalidated.back()), drop.x);
    // An offset of -1 takes the drop caret away.
    PEDrawDropCaret(f.pane, -1, true, false);
    EXPECT_EQ(f.pane->dropCaretOffset, -1);
}

TEST_F(PEDrawTest, SegmentHookColoursTheText) {
    PaneFixture f(u"keyword plain", Rect(0, 0, 40, 300));
    // Colours offsets 0 to 7, the word "keyword", and leaves the rest in the default colour.
    f.record->views.hooks.drawTextSegment = [](const UniChar*, SInt32, PEView*, PELineLayoutContext* layout) {
        PEColorLayoutRange(layout, NSColor::colorWithCalibratedRed(0, 0, 1, 1), 0, 7, false);
    };
    Bitmap bitmap(300, 40);
    PEDraw(f.pane, nullptr, bitmap.context);
    Box keyword = BoxOf(f, 0, 7), plain = BoxOf(f, 8, 13);
    auto blue = [&](Box box) {
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                Bitmap::Pixel p = bitmap.At(static_cast<size_t>(x), static_cast<size_t>(y));
                count += p.b > 150 && p.r < 100;
            }
        return count;
    };
    EXPECT_GT(blue(keyword), 10);
    EXPECT_EQ(blue(plain), 0);
    // Without this, the zero count of blue would also hold if "plain" had not been drawn.
    EXPECT_GT(bitmap.CountDark(plain.left, plain.top, plain.right, plain.bottom), 10);
}

TEST_F(PEDrawTest, ShapesCoverTheRangeAndInvalidationFollowsChanges) {
    PaneFixture f(u"one\ntwo\nthree\n", Rect(0, 0, 200, 300));
    // The range runs from the "n" of "one" to just before the "o" of "two", so it spans a break.
    // Offset 7, the end of "two", is outside.
    HIShapeRef shape = PECopyRangeShape(f.pane, 1, 6, false);
    ASSERT_NE(shape, nullptr);
    CGPoint inFirst, inSecond, after;
    PEOffsetToCGPoint(f.pane, 2, &inFirst);
    PEOffsetToCGPoint(f.pane, 5, &inSecond);
    PEOffsetToCGPoint(f.pane, 7, &after);
    // The points are on the baseline; 2 up puts them well within their lines.
    inFirst.y -= 2;
    inSecond.y -= 2;
    after.y -= 2;
    EXPECT_TRUE(HIShapeContainsPoint(shape, &inFirst));
    EXPECT_TRUE(HIShapeContainsPoint(shape, &inSecond));
    EXPECT_FALSE(HIShapeContainsPoint(shape, &after));
    // The shape came from a Copy function, so the caller releases it.
    CFRelease(shape);

    f.delegate.invalidated.clear();
    f.group->misspellings.AddMisspellingRange(8, 13);
    ASSERT_EQ(f.delegate.invalidated.size(), 1u);
    // Offsets 8 to 13 are "three", the line with index 2, so the rectangle starts two line heights
    // down.
    EXPECT_EQ(CGRectGetMinY(f.delegate.invalidated[0]), 2 * f.group->lineHeight);
    f.group->misspellings.SetColor(nullptr);  // nil: nothing
    EXPECT_EQ(f.delegate.invalidated.size(), 1u);
    // The range may reach past the text, which has 14 units. Removing the mark invalidates once
    // more, which makes two.
    f.group->misspellings.RemoveMisspellingRangesIn(0, 20);
    EXPECT_EQ(f.group->misspellings.GetCount(), 0);
    EXPECT_EQ(f.delegate.invalidated.size(), 2u);
}

TEST_F(PEDrawTest, GraphicsDelegateBase) {
    RecordingDelegate delegate(Rect(0, 0, 10, 10));
    EXPECT_EQ(delegate.nestingCount, 0);
    EXPECT_EQ(delegate.context, nullptr);
    Bitmap bitmap(4, 4);
    {
        RecordingDelegate user(Rect(0, 0, 10, 10));
        // The extra reference is the test's own and is given back by hand below. If the delegate's
        // destructor released the context too, the drawing after this scope would use a dead one.
        user.context = CGContextRetain(bitmap.context);
        user.PrepareContext(user.context);  // the base leaves it alone
        user.InvalidateRect(CGRectMake(1, 2, 3, 4), false);
        ASSERT_EQ(user.invalidated.size(), 1u);
        EXPECT_TRUE(CGRectEqualToRect(user.invalidated[0], CGRectMake(1, 2, 3, 4)));
        CGContextRelease(user.context);  // the delegate does not own it
    }
    // Still usable after the delegate went.
    CGContextSetRGBFillColor(bitmap.context, 1, 0, 0, 1);
    CGContextFillRect(bitmap.context, CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(bitmap.At(1, 1).r, 255);

    PEPrintGraphicsDelegate print(Rect(0, 0, 500, 400));
    EXPECT_EQ(print.GetWindow(), nullptr);
    EXPECT_EQ(print.GetContentBounds(), Rect(0, 0, 500, 400));
    print.InvalidateRect(CGRectMake(0, 0, 1, 1), true);  // nothing to do, nothing fails

    CGRect rect = CGRectMake(0, 0, 10, 10);
    HIShapeRef whole = HIShapeCreateWithRect(&rect);
    // The two rectangles overlap from 5 to 10 both ways, so the bounds are 5 by 5 at 5, 5. The
    // result is a new shape, released separately from the first.
    HIShapeRef part = CopyShapeIntersectionWithRect(whole, CGRectMake(5, 5, 20, 20));
    CGRect bounds;
    HIShapeGetBounds(part, &bounds);
    EXPECT_TRUE(CGRectEqualToRect(bounds, CGRectMake(5, 5, 5, 5)));
    EXPECT_EQ(CopyShapeIntersectionWithRect(nullptr, rect), nullptr);
    CFRelease(part);
    CFRelease(whole);
}

TEST_F(PEDrawTest, PrintingDrawsThroughThePrintDelegate) {
    PaneFixture f(u"printed text");
    PEPrintGraphicsDelegate print(Rect(0, 0, 50, 200));
    // A second view on the fixture's record, with the print delegate in place of a window's. It
    // has to be disposed of while both the record and the delegate still exist.
    PEView* page = PENewView(&print, nullptr, f.record, nullptr);
    ASSERT_EQ(PESetFont(page, MonoFont(), 1.0f, 1.0f), noErr);
    Bitmap bitmap(200, 50);
    PEDraw(page, nullptr, bitmap.context);
    EXPECT_GT(bitmap.CountDark(5, 0, 80, 20), 10);
    // Back at zero, so each time the drawing entered the delegate it also left it.
    EXPECT_EQ(print.nestingCount, 0);
    PEDisposeView(page, f.record);
}

}  // namespace

namespace {

TEST_F(PEDrawTest, LongLinesAreDrawnWhereTheyAreScrolledTo) {
    std::u16string line;
    while (line.size() < 30000)
        line += u"word ";
    PaneFixture f(line + u"\nshort", Rect(0, 0, 40, 300));
    // The start, the middle and a place far into a line of 30,000 units.
    for (float scroll : {-5.0f, 70000.0f, 149000.0f}) {
        PEScrollTo(f.pane, scroll, 0);
        for (int pass = 0; pass < 2; ++pass) {
            ++f.group->layoutGeneration;  // laid out afresh, then from the cache
            Bitmap bitmap(300, 40);
            PEDraw(f.pane, nullptr, bitmap.context);
            EXPECT_GT(bitmap.CountDark(0, 0, 300, f.group->lineHeight), 100) << scroll;
            SInt32 hit = 0;
            PEOffsetFromPoint(f.pane, 2, 150, &hit, nullptr);
            // The point is 150 pixels from the pane's left edge, so the scroll is added before
            // dividing. If a character were 7 wide, a scroll of 70000 would give about 10021.
            EXPECT_NEAR(hit, (150 + scroll) / f.group->charWidth, 1) << scroll;
        }
    }
}

// A long line is laid out in short pieces: where it is scrolled to, its text
// shows the pixels the same text shows on a line of its own (one piece),
// after a key typed into both as well.
TEST_F(PEDrawTest, ALongLineShowsWhatItsTextShowsOnALineOfItsOwn) {
    std::u16string shown;
    while (shown.size() < 1200)
        shown += u"if (value) return alpha;\tbeta = 0x1F; ";
    // Being whole tab stops long, it leaves the tabs in the text after it as wide as they are on
    // the line of its own.
    const std::u16string before(8 * 1024, u'x');  // a whole number of tab stops
    const size_t width = 2400;
    PaneFixture line(before + shown, Rect(0, 0, 40, static_cast<short>(width)));
    PaneFixture own(shown, Rect(0, 0, 40, static_cast<short>(width)));
    const SInt32 skipped = static_cast<SInt32>(before.size());
    // The carets stand at the ends, out of sight.
    PESetSelection(line.pane, PEGetTextLength(line.record), PEGetTextLength(line.record), true, false);
    PESetSelection(own.pane, PEGetTextLength(own.record), PEGetTextLength(own.record), true, false);
    CGPoint start, ownStart;
    ASSERT_TRUE(PEOffsetToCGPoint(line.pane, skipped, &start));
    ASSERT_TRUE(PEOffsetToCGPoint(own.pane, 0, &ownStart));
    // Shifts from wherever the pane is scrolled now, so that the text after the prefix starts at
    // the same x as in the other pane.
    PEScrollTo(line.pane, static_cast<float>(line.pane->hScroll + start.x - ownStart.x), 0);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Bitmap long_(width, 40), alone(width, 40);
        PEDraw(line.pane, nullptr, long_.context);
        PEDraw(own.pane, nullptr, alone.context);
        int differing = 0;
        for (size_t y = 0; y < static_cast<size_t>(line.group->lineHeight); ++y)
            for (size_t x = static_cast<size_t>(pe::kLeftMargin); x < width; ++x) {  // the margin shows what is before
                const Bitmap::Pixel a = long_.At(x, y), b = alone.At(x, y);
                // Allows for small rounding differences: 8 in each channel sums to 24 and passes,
                // 9 in each sums to 27 and counts.
                differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
            }
        EXPECT_EQ(differing, 0);
        // Guards against two blank bitmaps agreeing with each other.
        EXPECT_GT(alone.CountDark(0, 0, static_cast<int>(width), line.group->lineHeight), 1000);
        // Typed at the same place of the shared text, so the second pass compares the lines after
        // an edit.
        line.Replace(skipped + 300, skipped + 300, u"Q");
        own.Replace(300, 300, u"Q");
    }
}

// Highlights all along a long line are drawn where the line is shown, and
// drawing them lays out no more of the line than the text drawn there: a
// list of every word's place (as the live match makes) or one range over
// nearly the whole line.
TEST_F(PEDrawTest, ALongLinesHighlightsAreDrawnWithoutLayingOutTheRestOfTheLine) {
    std::u16string text;
    while (text.size() < 1000000)
        text += u"alpha beta ";
    const SInt32 length = static_cast<SInt32>(text.size());
    const Bitmap::Pixel red{255, 0, 0, 255};
    struct Case {
        const char* name;
        bool everyWord;
    };
    for (const Case& c : {Case{"every word", true}, Case{"one wide range", false}}) {
        SCOPED_TRACE(c.name);
        PaneFixture f(text, Rect(0, 0, 40, 300));
        PEScrollTo(f.pane, 40000, 0);  // in the middle of the first hundredth
        CRangeList ranges;
        if (c.everyWord)
            for (SInt32 at = 0; at < length; at += 11)
                ranges.AddRange(at, at + 5);
        else
            ranges.AddRange(3, length - 3);
        // In the first case there is one range for each "alpha", 11 units apart, some 90,000 in
        // all; in the second a single range leaves out three units at either end.
        CustomHiliteRange& list = f.group->liveMatches;
        list.SetColor(NSColor::colorWithCalibratedRed(1, 0, 0, 1));
        list.SetRanges(ranges);
        // Begins one unit past the end of the wide range, so the two do not touch.
        list.AddRange(length - 2, length - 1);  // one more, invalidated on its own
        Bitmap bitmap(300, 40);
        PEDraw(f.pane, nullptr, bitmap.context);
        list.SetColor(nullptr);

        // Fetched after drawing, to see how much of the line the drawing has laid out.
        pe::LineLayout* line = pe::GetLine(f.pane, 0);
        ASSERT_NE(line, nullptr);
        // Pieces are made from the left only as far as the view shows (here
        // some 6,000 units); laid out to the end there would be thousands.
        const size_t shaped = std::count_if(line->pieces.begin(), line->pieces.end(),
                                            [](const pe::Piece& piece) { return piece.layout != nullptr; });
        EXPECT_LT(line->pieces.size(), 100u);
        // A piece may exist without a layout; only those with one were shaped, and these should be
        // few even though the pieces reach from the line's start.
        EXPECT_LT(shaped, 10u);
        const int lineHeight = f.group->lineHeight;
        // The columns run from the margin plus 1 up to 299, which makes 298 less the margin. The
        // wide range fills them except where glyphs cover it, hence more than half.
        const int reds = bitmap.CountNear(pe::kLeftMargin + 1, 0, 299, lineHeight, red);
        if (c.everyWord)
            EXPECT_GT(reds, 0);
        else  // behind the glyphs, the whole width is the range
            EXPECT_GT(reds, (298 - int(pe::kLeftMargin)) * lineHeight / 2);
    }
}

}  // namespace
