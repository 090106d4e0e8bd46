// The text and image cells drawn on a real window: one line centred in a
// taller row, wrapping and bezeled cells as the platform places them, an
// icon-only column, the highlight colour a view may suppress; and the
// background-style and font rules.

#include "controls/NSFont-XQExtensions.h"
#include "controls/XQTextFieldCell.h"

#include "AppKit/NSText.h"
#include "HIToolbox/HIViewExtras.h"

#include "CocoaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using cocoatest::CocoaWindow;
using cocoatest::Released;
using cocoatest::Rgb;

namespace {

// A white view that draws one cell in its bounds.
class CellView : public NSView, public XQCustomSelectionHighlighting {
public:
    // The view takes its own reference to the cell and gives it back in the destructor, so a test
    // may let go of the cell while the view still draws it.
    CellView(NSRect frame, NSCell* cell) : NSView(frame), cell(cell) { cell->retain(); }
    // Ignores the dirty rectangle and repaints the whole bounds white, so that a dark pixel found
    // later can only come from the cell.
    void drawRect(NSRect) override {
        NSColor::whiteColor()->set();
        NSRectFill(bounds());
        cell->drawWithFrame(bounds(), this);
    }
    // A test flips this flag between two otherwise equal calls to see the cell drop its highlight
    // colour.
    bool drawsCustomSelectionHighlighting() const override { return custom; }
    NSCell* cell;
    bool custom = false;

protected:
    // Protected, so a view cannot live on the stack or be deleted directly; it ends through
    // release.
    ~CellView() override { cell->release(); }
};

// The first row (from the top) of the view's area holding a dark pixel, or -1.
int FirstInkRow(const CocoaWindow& w, NSRect area) {
    // The area is in window coordinates with its right and bottom edges left out. Only the red
    // channel is compared, so pure blue counts as ink and pure red does not; callers must keep a
    // blue picture out of the area.
    for (int y = int(area.origin.y); y < int(area.origin.y + area.size.height); ++y)
        for (int x = int(area.origin.x); x < int(area.origin.x + area.size.width); ++x)
            if (w.At(x, y).r < 128)
                return y;
    return -1;
}

bool AnyInk(const CocoaWindow& w, NSRect area) { return FirstInkRow(w, area) != -1; }

NSImage* BlueSquare(CGFloat side) {
    // The caller receives the creating reference and has to release the image.
    auto* image = new NSImage(NSMakeSize(side, side));
    image->lockFocus();
    CGContextRef context = NSGraphicsContext::currentContext()->CGContext();
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, side, side));
    // A red band along the picture's top (y up in an image's own context).
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    // With a side of 16 the band covers y 13 to 16, which is the top three rows once the picture
    // is drawn upright. Drawn upside down, those rows would be blue.
    CGContextFillRect(context, CGRectMake(0, side - 3, side, 3));
    image->unlockFocus();
    return image;
}

}  // namespace

// Each case checks the title rectangle, then draws the cell. The third case has a wrapping line
// break mode with wraps off and the fourth the reverse: either one alone must keep the title at
// the top of the row.
TEST(CellTest, OneLineSitsInTheMiddleOfATallerRowUnlessTheCellWrapsOrIsBezeled) {
    NSAutoreleasePool pool;
    NSFont* font = NSFont::systemFontOfSize(12);
    // The expected positions derive from the measured line height, not from a constant, so they
    // hold whatever font the system supplies. A line of 16 in the 22-point row, for example, would
    // start at (22 - 16) / 2 = 3.
    const CGFloat line = NSFontXQExtensions::cellHeight(font);
    ASSERT_GT(line, 10);
    struct Case {
        const char* name;
        NSLineBreakMode mode;
        bool wraps, bezeled;
        CGFloat expectedTop;  // of the title rectangle in a 22-point row
    } cases[] = {
        {"truncating", NSLineBreakByTruncatingTail, false, false, (22 - line) / 2},
        {"clipping", NSLineBreakByClipping, false, false, (22 - line) / 2},
        {"word wrapping mode", NSLineBreakByWordWrapping, false, false, 0},
        {"wrapping", NSLineBreakByTruncatingTail, true, false, 0},
        {"bezeled", NSLineBreakByTruncatingTail, false, true, 2},
    };
    CocoaWindow w(300, 80);
    // Window rows of the first ink in the "truncating" and "wrapping" cases, compared after the
    // loop. Both draw the same text in the same font and frame, so the glyphs' own offset inside
    // the line cancels out and only the shift of the title remains.
    int centredInk = -1, topInk = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* cell = new XQTextFieldCell;
        Released hold{cell};
        cell->setFontAndHeight(font);
        EXPECT_EQ(cell->textCellHeight(), line);
        cell->setTitle(NSSTR("Ay"));
        cell->setLineBreakMode(c.mode);
        cell->setWraps(c.wraps);
        cell->setBezeled(c.bezeled);
        EXPECT_EQ(cell->titleRectForBounds(NSMakeRect(0, 0, 100, 22)).origin.y, c.expectedTop);
        auto* view = new CellView(NSMakeRect(10, 10, 100, 22), cell);
        Released holdView{view};
        w.Add(view);
        w.Grab();
        // The area repeats the view's frame, because the view sits directly in the window's
        // content.
        const int ink = FirstInkRow(w, NSMakeRect(10, 10, 100, 22));
        EXPECT_NE(ink, -1) << "the text is drawn";
        if (std::string(c.name) == "truncating")
            centredInk = ink;
        if (std::string(c.name) == "wrapping")
            topInk = ink;
        // Every case uses the same place in the window, so the view must go before the next one is
        // drawn there.
        view->removeFromSuperview();
    }
    // Ink rows are whole numbers while half the spare room may not be: a line of 15 gives 3.5, and
    // a measured difference of 3 or 4 has to pass. The extra 0.01 absorbs floating-point error.
    EXPECT_NEAR(centredInk - topInk, (22 - line) / 2, 1.01) << "the single line sits lower by half the spare room";
}

// The narrow cell leaves only 2 points to the right of x = 22, too little for any text, while the
// wide one leaves 98. The icon has to look the same in both.
TEST(CellTest, AnImageAndTextCellShowsItsIconUprightAndItsTextOnlyWhenThereIsRoom) {
    NSAutoreleasePool pool;
    CocoaWindow w(300, 80);
    NSImage* icon = BlueSquare(16);
    Released holdIcon{icon};
    struct Case {
        CGFloat width;
        bool text;
    } cases[] = {{24, false}, {120, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto* cell = new XQImageAndTextCell;
        Released hold{cell};
        cell->setFontAndHeight(NSFont::systemFontOfSize(12));
        cell->setLineBreakMode(NSLineBreakByTruncatingTail);
        cell->setTitle(NSSTR("Makefile"));
        cell->setCellImage(icon);
        auto* view = new CellView(NSMakeRect(10, 10, c.width, 20), cell);
        Released holdView{view};
        w.Add(view);
        w.Grab();
        // The icon at x = 3, y = ceil((20 - 16) / 2) = 2, upright: its red band on top.
        EXPECT_EQ(w.At(10 + 3 + 8, 10 + 2 + 1), (Rgb{255, 0, 0}));
        // Row 12 of the icon lies below the three-row band. The probe in row 1 is the one that
        // would notice a flipped picture; this one shows that the body of the picture is drawn
        // too.
        EXPECT_EQ(w.At(10 + 3 + 8, 10 + 2 + 12), (Rgb{0, 0, 255}));
        // The search starts at x = 22 because the icon ends at 3 + 16 = 19 and its blue would
        // count as ink.
        EXPECT_EQ(AnyInk(w, NSMakeRect(10 + 22, 10, c.width - 22, 20)), c.text);
        // Hits: on the icon the content area; left of it (before the title) nothing.
        auto press = [&](CGFloat x, CGFloat y) {
            // Takes a point in the cell's frame and adds the view's origin of 10, 10, since events
            // carry window coordinates.
            return NSEvent::mouseEvent(NSEventTypeLeftMouseDown, {10 + x, 10 + y}, 1, 0, w.window);
        };
        EXPECT_EQ(cell->hitTestForEvent(press(10, 10), view->bounds(), view), NSCellHitContentArea);
        EXPECT_EQ(cell->hitTestForEvent(press(2, 10), view->bounds(), view), NSCellHitNone);
        view->removeFromSuperview();
    }
    // Without an image the text starts at the left but the cell asks for 6 points more.
    auto* bare = new XQImageAndTextCell;
    Released holdBare{bare};
    bare->setTitle(NSSTR("Makefile"));
    auto* plain = new XQTextFieldCell;
    Released holdPlain{plain};
    plain->setTitle(NSSTR("Makefile"));
    // Both cells have the same title and an untouched font, so the difference in width is exactly
    // what the image cell adds.
    EXPECT_EQ(bare->cellSize().width, plain->cellSize().width + 6);
    EXPECT_EQ(bare->titleRectForBounds(NSMakeRect(0, 0, 100, 20)).origin.x, 0);
}

// Drawing has to happen before the font is checked: the cell swaps in a bold font only for the
// highlighted drawing, and the test looks at what is left behind.
TEST(CellTest, BoldWhileHighlightedPutsTheFontBackAndAViewMaySuppressTheHighlight) {
    NSAutoreleasePool pool;
    CocoaWindow w(200, 60);
    auto* cell = new XQTextFieldCell;
    Released hold{cell};
    NSFont* font = NSFont::systemFontOfSize(12);
    cell->setFontAndHeight(font);
    cell->setTitle(NSSTR("Highlighted"));
    cell->setUsesBoldFontWhenHighlighted(true);
    cell->setDrawsTextWithShadow(true);
    cell->setHighlighted(true);
    auto* view = new CellView(NSMakeRect(10, 10, 150, 22), cell);
    Released holdView{view};
    w.Add(view);
    w.Grab();
    EXPECT_TRUE(AnyInk(w, NSMakeRect(10, 10, 150, 22)));
    // Compares pointers, so an equal font made anew would not pass.
    EXPECT_EQ(cell->font(), font) << "the kept font is back";
    // The cached line height must also still belong to the regular font, or the next drawing would
    // centre the line wrongly.
    EXPECT_EQ(cell->textCellHeight(), NSFontXQExtensions::cellHeight(font));
    EXPECT_NE(cell->highlightColorWithFrame(view->bounds(), view), nullptr);
    // The cell asks the view it is given, so the same cell, frame and highlighted state now yield
    // no colour at all.
    view->custom = true;
    EXPECT_EQ(cell->highlightColorWithFrame(view->bounds(), view), nullptr);
    // The two shadows must be different objects; their values are not compared here.
    EXPECT_NE(XQTextFieldCell::textShadow(), XQTextFieldCell::highlightedTextShadow());
    EXPECT_EQ(XQTextFieldCell::textShadow()->shadowOffset().height, -1);
}

TEST(CellTest, BackgroundStylesAndFontRules) {
    NSAutoreleasePool pool;
    using namespace NSCellXQExtensions;
    // Grey 0.5 still counts as dark and 0.6 as light, so the boundary lies between them. Pure
    // green counts as dark, which the usual luminance weights with a cut at one half would not
    // give; a plain average does, with 1/3 for one full component and 2/3 for yellow. No colour at
    // all counts as light.
    struct Style {
        NSColor* color;
        NSBackgroundStyle style;
    } styles[] = {
        {NSColor::whiteColor(), NSBackgroundStyleLight},
        {NSColor::colorWithCalibratedWhite(0.5, 1), NSBackgroundStyleDark},
        {NSColor::colorWithCalibratedWhite(0.6, 1), NSBackgroundStyleLight},
        {NSColor::colorWithCalibratedRed(0, 0, 1, 1), NSBackgroundStyleDark},
        {NSColor::colorWithCalibratedRed(0, 1, 0, 1), NSBackgroundStyleDark},
        {NSColor::colorWithCalibratedRed(1, 0, 0, 1), NSBackgroundStyleDark},
        {NSColor::colorWithCalibratedRed(1, 1, 0, 1), NSBackgroundStyleLight},
        {nullptr, NSBackgroundStyleLight},
    };
    for (const Style& s : styles)
        EXPECT_EQ(backgroundStyleForBackgroundColor(s.color), s.style);

    // The bits are translated, not passed through: 0x20 alone becomes 0x40, and when 0x20 and 0x40
    // are both set only 0x20 comes out. The bits 0x04, 0x08 and 0x10 have no counterpart and
    // vanish.
    struct Traits {
        UInt16 style;
        unsigned traits;
    } traits[] = {{0x03, 0x03}, {0x60, 0x20}, {0x20, 0x40}, {0x04 | 0x08 | 0x10, 0}};
    for (const Traits& t : traits)
        EXPECT_EQ(NSFontXQExtensions::traitsFromQDStyle(t.style), t.traits) << t.style;

    NSFont* twelve = NSFont::systemFontOfSize(12);
    // A font already within the limit is returned as the same object; only a larger one is
    // replaced, as 12 pinned to 10 in the next line.
    EXPECT_EQ(NSFontXQExtensions::fontByPinningToMaximumPointSize(twelve, 13), twelve);
    EXPECT_EQ(NSFontXQExtensions::fontByPinningToMaximumPointSize(twelve, 10)->pointSize(), 10);
    EXPECT_TRUE(NSFontXQExtensions::isEqualToFont(twelve, NSFont::systemFontOfSize(12)));
    EXPECT_FALSE(NSFontXQExtensions::isEqualToFont(twelve, nullptr));
    EXPECT_EQ(NSFontXQExtensions::widthOfString(twelve, NSSTR("")), 0);
    EXPECT_GT(NSFontXQExtensions::widthOfString(twelve, NSSTR("Ay")), 0);
    NSFont* italic = NSFontXQExtensions::italicSystemFontOfSize(12);
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(italic->pointSize(), 12);
    EXPECT_TRUE(CFEqual(italic->familyName(), twelve->familyName()));
}

// The title rectangle is worked out once and then serves as the yardstick for hit testing, the
// expansion tip and the field editor, which all have to agree with where the line is drawn.
TEST(CellTest, HitsTipsAndTheFieldEditorUseTheCentredLine) {
    NSAutoreleasePool pool;
    CocoaWindow w(300, 80);
    auto* cell = new XQTextFieldCell;
    Released holdCell{cell};
    cell->setFontAndHeight(NSFont::systemFontOfSize(12));
    cell->setLineBreakMode(NSLineBreakByTruncatingTail);
    cell->setEditable(true);
    cell->setTitle(NSSTR("A title much too long for its narrow column"));
    // Yellow text on dark blue in the cell; the editor still shows black on white.
    cell->setTextColor(NSColor::colorWithCalibratedRed(1, 1, 0, 1));
    cell->setBackgroundColor(NSColor::colorWithCalibratedRed(0, 0, 0.4, 1));
    cell->setDrawsBackground(true);
    auto* view = new CellView(NSMakeRect(10, 10, 80, 40), cell);
    Released holdView{view};
    w.Add(view);
    const NSRect line = cell->titleRectForBounds(view->bounds());
    // The probes at y = 2 and y = 38 below depend on this: a centred line that starts after 5 in a
    // 40-point cell also ends before 35, so both points miss it.
    ASSERT_GT(line.origin.y, 5);

    auto press = [&](CGFloat y) { return NSEvent::mouseEvent(NSEventTypeLeftMouseDown, {10 + 40, 10 + y}, 1, 0, w.window); };
    struct Hit {
        CGFloat y;
        NSUInteger expected;
    } hits[] = {
        {line.origin.y + line.size.height / 2, NSCellHitContentArea | NSCellHitEditableTextArea},
        {2, NSCellHitNone},   // inside the frame but above the line
        {38, NSCellHitNone},  // below it
    };
    for (const Hit& h : hits)
        EXPECT_EQ(cell->hitTestForEvent(press(h.y), view->bounds(), view), h.expected) << h.y;

    // The expansion tip is as wide as the title needs and starts on the line.
    const NSRect tip = cell->expansionFrameWithFrame(view->bounds(), view);
    // The view is 80 points wide, so the tip must reach past the column that cuts the title off.
    EXPECT_GT(tip.size.width, 80);
    EXPECT_EQ(tip.origin.x, line.origin.x);
    EXPECT_EQ(tip.origin.y, line.origin.y);

    // The field editor lies on the centred line with the range selected, black on white
    // over a dark view.
    auto* dark = new cocoatest::FilledView(NSMakeRect(10, 50, 80, 40), 0, 0, 0.4);
    Released holdDark{dark};
    // This view has the same size as the first one, so the line rectangle computed there is valid
    // here as well. Only the window offset changes, from row 10 to row 50.
    w.Add(dark);
    NSText* editor = w.window->fieldEditor(true, cell);
    // Selects the first five characters and leaves the rest unselected for the colour check below.
    cell->selectWithFrame(dark->bounds(), dark, editor, nullptr, 0, 5);
    EXPECT_EQ(editor->superview(), dark);
    EXPECT_EQ(editor->frame().origin.y, line.origin.y);
    EXPECT_EQ(editor->frame().size.height, line.size.height);
    EXPECT_EQ(editor->selectedRange().length, 5u);
    EXPECT_EQ(w.window->firstResponder(), static_cast<NSView*>(editor));
    w.Grab();
    const int middle = 50 + int(line.origin.y + line.size.height / 2);
    EXPECT_EQ(w.At(10 + 78, middle), (Rgb{255, 255, 255}));
    // 0.4 * 255 = 102. Row 2 is above the line, so the editor must not have covered the whole
    // cell.
    EXPECT_EQ(w.At(10 + 40, 50 + 2), (Rgb{0, 0, 102}));  // the view above the line
    bool black = false;
    // Scans only the right half of the line, away from the selected characters at its start, whose
    // colours are not the plain black on white.
    for (int x = 10 + 40; x < 10 + 80; ++x)
        for (int y = 50 + int(line.origin.y); y < 50 + int(line.origin.y + line.size.height); ++y)
            black = black || w.At(x, y) == Rgb{0, 0, 0};
    EXPECT_TRUE(black) << "black text past the selection";
    cell->endEditing(editor);
    // Ending the edit takes the shared editor out of the view again.
    EXPECT_EQ(editor->superview(), nullptr);

    // A title that fits needs no tip.
    cell->setTitle(NSSTR("ok"));
    EXPECT_EQ(cell->expansionFrameWithFrame(view->bounds(), view).size.width, 0);
}

// Each key acts on the caret left by the one before, so the order of the steps matters.
TEST(CellTest, TheFieldEditorStepsAndDeletesWholeCharacters) {
    NSAutoreleasePool pool;
    CocoaWindow w(300, 80);
    auto* cell = new XQTextFieldCell;
    Released holdCell{cell};
    cell->setEditable(true);
    auto* view = new cocoatest::FilledView(NSMakeRect(10, 10, 200, 30), 1, 1, 1);
    Released holdView{view};
    w.Add(view);
    NSText* editor = w.window->fieldEditor(true, cell);
    cell->selectWithFrame(view->bounds(), view, editor, nullptr, 0, 0);
    // Keys go to the window, which hands them to its first responder; without the focus none of
    // the checks below would mean anything.
    ASSERT_EQ(w.window->firstResponder(), static_cast<NSView*>(editor));
    auto text = [&] { return std::string(editor->string()->UTF8String()); };
    const UInt16 kLeft = 0x7B, kRight = 0x7C, kForwardDelete = 0x75;
    // Positions count UTF-16 units: a is at 0, the smile takes 1 and 2, b is at 3, and the caret
    // starts at the end, 4. Left therefore goes to 3 and then to 1, Right back to 3, and Backspace
    // removes both units of the pair. The literal is split because b is a hex digit and would
    // otherwise join the \x80 escape.
    editor->setString(NSString::stringWithUTF8String("a\xF0\x9F\x98\x80" "b"));  // a, an astral smile, b
    PlatformDeliverKeyCode(w.window->windowRef(), kLeft, 0, 0);
    EXPECT_EQ(editor->selectedRange().location, 3u);
    PlatformDeliverKeyCode(w.window->windowRef(), kLeft, 0, 0);
    EXPECT_EQ(editor->selectedRange().location, 1u) << "over the pair, not into it";
    PlatformDeliverKeyCode(w.window->windowRef(), kRight, 0, 0);
    EXPECT_EQ(editor->selectedRange().location, 3u);
    PlatformDeliverKey(w.window->windowRef(), 0x08, 0, true);  // Backspace
    EXPECT_EQ(text(), "ab");
    editor->setString(NSString::stringWithUTF8String("\xF0\x9F\x98\x80" "z"));
    // Forward delete removes what follows the caret, so the caret has to be put before the smile
    // first.
    editor->setSelectedRange(NSMakeRange(0, 0));
    PlatformDeliverKeyCode(w.window->windowRef(), kForwardDelete, 0, 0);
    EXPECT_EQ(text(), "z");
    cell->endEditing(editor);
}
