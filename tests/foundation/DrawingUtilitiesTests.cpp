// The shared drawing operations, drawn into bitmaps and read back pixel by pixel.

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFBundle.h"
#include "Graphics/CGImage.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/CGContextUtilities.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/ImageUtilities.h"
#include "foundation/ObjectRef.h"
#include "foundation/ScrollerTickMarks.h"
#include "foundation/StCGContextGStateSaver.h"
#include "foundation/ThemeText.h"

#include "TestBitmap.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// A bitmap that also tells where ink fell.
class Bitmap : public testsupport::Bitmap {
public:
    using testsupport::Bitmap::Bitmap;

    // A pixel is four bytes in the order blue, green, red, alpha, so index 2 is red in the tests
    // below.
    UInt8 Alpha(size_t x, size_t y) const { return Pixel(x, y)[3]; }
    // The slightest coverage counts as ink, including the faint edge of an antialiased shape.
    bool Inked(size_t x, size_t y) const { return Alpha(x, y) > 0; }
    // Rows that have ink in column x.
    std::set<size_t> InkedRows(size_t x) const {
        std::set<size_t> rows;
        for (size_t y = 0; y < height(); ++y)
            if (Inked(x, y))
                rows.insert(y);
        return rows;
    }
    bool AnyInk() const {
        for (size_t y = 0; y < height(); ++y)
            for (size_t x = 0; x < width(); ++x)
                if (Inked(x, y))
                    return true;
        return false;
    }
    // The number of separate runs of inked rows in column x.
    int InkedRuns(size_t x) const {
        // A run is counted where an inked row follows a blank one or the top edge. Marks that
        // touch therefore count as one: ink in rows 49, 50 and 80 makes two runs.
        int runs = 0;
        bool inRun = false;
        for (size_t y = 0; y < height(); ++y) {
            const bool inked = Inked(x, y);
            if (inked && !inRun)
                ++runs;
            inRun = inked;
        }
        return runs;
    }
};

}  // namespace

TEST(DrawingUtilitiesTest, StrokeRectSidesPutsHorizontalSidesOutsideAndVerticalOnesInside) {
    Bitmap bitmap(20, 20);
    // Without antialiasing a line of width 1 fills whole pixels. With it, a line slightly off the
    // pixel grid would leave faint ink in neighbouring rows and the exact row sets would not hold.
    CGContextSetShouldAntialias(bitmap, false);
    // The offset leaves a margin of 5 around the rectangle, so that sides drawn outside it still
    // land in the bitmap. Rect takes its values as top, left, bottom, right.
    CGContextTranslateCTM(bitmap, 5, 5);
    StrokeRectSides(Rect(0, 0, 10, 10), 0, kStrokeTopSide | kStrokeBottomSide, bitmap);
    // Top at y -0.5 and bottom at y 10.5 of the rectangle: rows 4 and 15.
    EXPECT_EQ(bitmap.InkedRows(10), (std::set<size_t>{4, 15}));
    EXPECT_FALSE(bitmap.Inked(5, 10));  // no left side asked for

    Bitmap sides(20, 20);
    CGContextSetShouldAntialias(sides, false);
    CGContextTranslateCTM(sides, 5, 5);
    StrokeRectSides(Rect(0, 0, 10, 10), 0, kStrokeLeftSide | kStrokeRightSide, sides);
    // With the offset of 5, the left line is at 5.5 and falls in column 5; the right one is at 9.5
    // + 5 = 14.5 and falls in column 14.
    EXPECT_TRUE(sides.Inked(5, 10));   // left + 0.5: inside the left edge
    EXPECT_TRUE(sides.Inked(14, 10));  // right - 0.5: inside the right edge
    EXPECT_FALSE(sides.Inked(10, 4));

    Bitmap none(20, 20);
    StrokeRectSides(Rect(0, 0, 10, 10), 0, 0, none);
    // A null context is accepted and draws nothing.
    StrokeRectSides(Rect(0, 0, 10, 10), 0, 15, nullptr);
    EXPECT_FALSE(none.AnyInk());
}

TEST(DrawingUtilitiesTest, FillsUseTheirColourAndLeaveTheContextsStateAlone) {
    Bitmap bitmap(10, 10);
    // Blue is set first and used again after the red fill. If the fill helper left its own colour
    // behind, the second square would come out red.
    CGContextSetRGBFillColor(bitmap, 0, 0, 1, 1);
    FillRectWithColor(Rect(0, 0, 5, 5), NSColor::colorWithCalibratedRed(1, 0, 0, 1), bitmap);
    CGContextFillRect(bitmap, CGRectMake(5, 5, 5, 5));
    EXPECT_EQ(bitmap.Pixel(2, 2)[2], 255);  // red
    EXPECT_EQ(bitmap.Pixel(2, 2)[0], 0);
    EXPECT_EQ(bitmap.Pixel(7, 7)[0], 255);  // the context's blue again
    EXPECT_EQ(bitmap.Pixel(7, 7)[2], 0);

    Bitmap brush(10, 10);
    FillRectWithThemeBrush(Rect(0, 0, 10, 10), kThemeBrushWhite, brush);
    EXPECT_EQ(brush.Pixel(5, 5)[0], 255);
    EXPECT_EQ(brush.Pixel(5, 5)[3], 255);
}

TEST(DrawingUtilitiesTest, AWhiteTextFieldFrameIsWhiteInsideAndNothingForAnEmptyRect) {
    Bitmap bitmap(30, 30);
    // Top and bottom are both 10, so the rectangle has no height although it is 10 wide.
    DrawWhiteTextFieldFrame(Rect(10, 10, 10, 20), kThemeStateActive, bitmap);
    EXPECT_FALSE(bitmap.AnyInk());
    DrawWhiteTextFieldFrame(Rect(5, 5, 25, 25), kThemeStateActive, bitmap);
    const UInt8* inside = bitmap.Pixel(15, 15);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 255);
    EXPECT_EQ(inside[2], 255);
    EXPECT_FALSE(bitmap.Inked(2, 2));
}

TEST(DrawingUtilitiesTest, APopupArrowPointsDownInTheMiddleOfItsRect) {
    Bitmap bitmap(20, 20);
    DrawThemePopupArrow(Rect(0, 0, 20, 20), kThemeArrowDown, kThemeArrow9pt, kThemeStateActive, bitmap);
    // The arrow keeps its own size and sits in the centre: a 9 point arrow in a square of 20
    // leaves the rows near the top and the columns near the side blank.
    EXPECT_TRUE(bitmap.Inked(10, 8));
    EXPECT_FALSE(bitmap.Inked(10, 2));
    EXPECT_FALSE(bitmap.Inked(1, 10));
    DrawThemePopupArrow(Rect(0, 0, 20, 20), kThemeArrowDown, kThemeArrow9pt, kThemeStateActive, nullptr);
}

TEST(DrawingUtilitiesTest, RowBrushesAlternateAndMetricsComeFromTheTheme) {
    // The brush depends only on whether the row number is even or odd.
    EXPECT_EQ(AlternatingRowBrush(0), 56);
    EXPECT_EQ(AlternatingRowBrush(1), 57);
    EXPECT_EQ(AlternatingRowBrush(6), 56);
    EXPECT_GT(GetThemeMetricValue(kThemeMetricScrollBarWidth), 0);
    // An unknown metric answers 0, with no separate error to check.
    EXPECT_EQ(GetThemeMetricValue(ThemeMetric(99999)), 0);
}

TEST(DrawingUtilitiesTest, ThemeTextColoursAreRGBWithOpaqueAlpha) {
    // Colour components lie between 0 and 1, so a checked component that was never written would
    // show up as 9.
    float c[4] = {9, 9, 9, 9};
    EXPECT_EQ(GetThemeTextColorComponents(kThemeTextColorWhite, c), noErr);
    EXPECT_FLOAT_EQ(c[0], 1);
    EXPECT_FLOAT_EQ(c[3], 1);
    EXPECT_EQ(GetThemeTextColorComponents(kThemeTextColorBlack, c), noErr);
    EXPECT_FLOAT_EQ(c[2], 0);
    EXPECT_FLOAT_EQ(c[3], 1);
    EXPECT_EQ(GetThemeTextColorComponents(ThemeTextColor(12345), c), themeBadTextColorErr);

    Bitmap bitmap(4, 4);
    // This sets the context's fill colour for later drawing and does not restore it, unlike the
    // fill helpers above.
    EXPECT_EQ(CGContextSetFillColorWithThemeTextColor(bitmap, kThemeTextColorWhite), noErr);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(bitmap.Pixel(1, 1)[1], 255);
}

TEST(DrawingUtilitiesTest, TheRoundedRectPathCutsTheCornersAndFillsTheMiddle) {
    Bitmap bitmap(40, 40);
    const CGRect rect = CGRectMake(0, 0, 40, 40);
    CGContextBeginPath(bitmap);
    CGContextAddRoundedRectPath(bitmap, &rect, 10);
    // The bounds are read before the fill, because filling a path also clears it from the context.
    const CGRect box = CGContextGetPathBoundingBox(bitmap);
    EXPECT_TRUE(CGRectEqualToRect(box, rect));
    CGContextFillPath(bitmap);
    // The corner arc has its centre at 10, 10. The middle of the first pixel is 9.5 away on both
    // axes, about 13.4 in all, which is more than the radius of 10 and so stays blank. Pixel 4, 4
    // is 5.5 away on both axes, about 7.8, and is filled.
    EXPECT_FALSE(bitmap.Inked(0, 0));
    EXPECT_FALSE(bitmap.Inked(39, 39));
    EXPECT_TRUE(bitmap.Inked(20, 20));
    EXPECT_TRUE(bitmap.Inked(20, 0));
    EXPECT_TRUE(bitmap.Inked(0, 20));
    EXPECT_TRUE(bitmap.Inked(4, 4));  // inside the arc of radius 10
}

// One spec is filled in step by step, and each refusal is caused by the next thing it still lacks.
// The order of the blocks therefore matters: later calls depend on the fields set by earlier ones.
TEST(DrawingUtilitiesTest, ThemeTextStandsOnItsBaselineAndReportsWhatItCut) {
    NSString* text = NSSTR("Hello, world");
    ThemeTextSpec spec = MakeThemeTextSpec(true);
    EXPECT_EQ(spec.textColor, kThemeTextColorPlacardActive);
    EXPECT_EQ(MakeThemeTextSpec(false).textColor, kThemeTextColorPlacardInactive);

    // Refusals, and the empty text that touches nothing.
    EXPECT_EQ(DrawThemeText(nullptr, &spec), paramErr);
    spec.measure = true;
    // A value that cannot be right for an empty text, to show that the width is really reset to 0.
    // The empty text is accepted even though the spec has no context yet.
    spec.drawnWidth = 5;
    EXPECT_EQ(DrawThemeText(CFSTR(""), &spec), noErr);
    EXPECT_EQ(spec.drawnWidth, 0);
    EXPECT_EQ(DrawThemeText(text, &spec), paramErr);  // no context
    Bitmap bitmap(200, 40);
    spec.context = bitmap;
    EXPECT_EQ(DrawThemeText(text, &spec), paramErr);  // zero bounds without left
    spec.left = 10;
    // The font of the current port is refused even with a context and a left edge in place.
    spec.fontID = kThemeCurrentPortFont;
    EXPECT_EQ(DrawThemeText(text, &spec), paramErr);
    // None of the refused calls may have drawn before it returned its error.
    EXPECT_FALSE(bitmap.AnyInk());

    spec.fontID = kThemeSmallSystemFont;
    spec.baseline = 30;
    spec.color = NSColor::blackColor();
    EXPECT_EQ(DrawThemeText(text, &spec), noErr);
    float width = 0;
    ASSERT_EQ(GetThemeTextWidth(text, &width, &spec), noErr);
    EXPECT_GT(width, 20);
    // The width reported by drawing agrees with the one measured on its own, as long as nothing is
    // cut.
    EXPECT_FLOAT_EQ(spec.drawnWidth, width);
    EXPECT_FALSE(spec.truncated);
    // The baseline is at 30. Letters must leave ink in the 15 rows above it, while the comma
    // reaches only a little below, so rows 36 to 39 stay blank.
    bool inkAbove = false, inkFarBelow = false;
    for (size_t x = 0; x < 200; ++x) {
        for (size_t y = 15; y < 30; ++y)
            inkAbove = inkAbove || bitmap.Inked(x, y);
        for (size_t y = 36; y < 40; ++y)
            inkFarBelow = inkFarBelow || bitmap.Inked(x, y);
        // The text starts at 10. Column 9 is left out of the check, because the soft edge of the
        // first letter may reach into it.
        EXPECT_FALSE(x < 9 && bitmap.InkedRows(x).size() > 0) << x;
    }
    EXPECT_TRUE(inkAbove);
    EXPECT_FALSE(inkFarBelow);

    // A right limit narrower than the text cuts it.
    spec.right = 30;
    EXPECT_EQ(DrawThemeText(text, &spec), noErr);
    EXPECT_TRUE(spec.truncated);
    // The room is right minus left, 30 - 10 = 20, and a cut text reports that room as its width.
    EXPECT_FLOAT_EQ(spec.drawnWidth, 20);
    // No room at all: nothing drawn, no error.
    Bitmap empty(200, 40);
    spec.context = empty;
    // Right now equals left, which leaves a width of 0. A fresh bitmap is used since the first one
    // already has ink.
    spec.right = 10;
    EXPECT_EQ(DrawThemeText(text, &spec), noErr);
    EXPECT_FALSE(empty.AnyInk());

    float baseline = 0;
    EXPECT_EQ(GetThemeTextBaseline(text, &baseline, &spec), noErr);
    EXPECT_NE(baseline, 0);
}

namespace {

// A pane of 10 visible lines in a text of 100, ten offsets a line.
bool TenOffsetsALine(const CRangeList&, ScrollerTickPane* pane) {
    pane->color = NSColor::blackColor();
    pane->visibleLineCount = 10;
    pane->totalLineCount = 100;
    pane->lineOfOffset = [](SInt32 offset, SInt32, SInt32) { return offset / 10; };
    return true;
}

// The reader is shared by the process, so the guard takes it away again at the end of the scope.
// The test that expects no ticks without a pane relies on this.
struct StTickReader {
    explicit StTickReader(ScrollerTickPaneReader reader) { SetScrollerTickPaneReader(reader); }
    ~StTickReader() { SetScrollerTickPaneReader(nullptr); }
};

}  // namespace

TEST(DrawingUtilitiesTest, TickMarksStandAtTheLinesOfTheRangesScaledToTheTrack) {
    StTickReader reader(TenOffsetsALine);
    CRangeList list;
    list.SetMerge(false);
    for (SInt32 offset : {0, 500, 505, 509, 800})  // lines 0, 50, 50, 50, 80
        list.AddRange(offset, offset + 1);
    Bitmap bitmap(10, 100);
    DrawScrollerTickMarks(&list, CGRectMake(0, 0, 10, 100), 0, nullptr, bitmap);
    // y = 100 x line / 100: one tick at 50 and one at 80; line 0 (y 0) is never drawn.
    EXPECT_EQ(bitmap.InkedRuns(5), 2);
    const std::set<size_t> rows = bitmap.InkedRows(5);
    ASSERT_FALSE(rows.empty());
    // The bounds allow the tick one row of spread above its line, as its thickness may straddle
    // the position.
    EXPECT_GE(*rows.begin(), 49u);
    EXPECT_LE(*rows.rbegin(), 80u);
    EXPECT_FALSE(bitmap.Inked(0, 50));  // a point inside the track's sides
    EXPECT_FALSE(bitmap.Inked(9, 50));

    CRangeList oneLine;
    for (SInt32 offset : {300, 302, 304})
        oneLine.AddRange(offset, offset + 1);
    Bitmap single(10, 100);
    DrawScrollerTickMarks(&oneLine, CGRectMake(0, 0, 10, 100), 0, nullptr, single);
    EXPECT_EQ(single.InkedRuns(5), 1);
}

TEST(DrawingUtilitiesTest, ALightTickGetsContrastLinesAndNothingIsDrawnWithoutAPane) {
    CRangeList list;
    list.AddRange(500, 501);
    Bitmap unread(10, 100);
    // No reader is installed yet, so there is no pane to ask for lines. This drawing has to stay
    // ahead of the guard below.
    DrawScrollerTickMarks(&list, CGRectMake(0, 0, 10, 100), 0, nullptr, unread);
    EXPECT_FALSE(unread.AnyInk());

    StTickReader reader(TenOffsetsALine);
    Bitmap dark(10, 100), light(10, 100);
    // With no colour passed, the ticks take the pane's own, which is black here.
    DrawScrollerTickMarks(&list, CGRectMake(0, 0, 10, 100), 0, nullptr, dark);
    // The colour passed in wins over the pane's black. White would be hard to see on the track, so
    // extra lines are drawn beside the tick, and these show as additional inked rows.
    DrawScrollerTickMarks(&list, CGRectMake(0, 0, 10, 100), 0, NSColor::whiteColor(), light);
    EXPECT_GT(light.InkedRows(5).size(), dark.InkedRows(5).size());
    // A null list is accepted.
    DrawScrollerTickMarks(nullptr, CGRectMake(0, 0, 10, 100), 0, nullptr, dark);
}

TEST(DrawingUtilitiesTest, ImagesDrawnByACallbackAreUprightWhenFlipped) {
    bool called = false;
    // A width of 0 gives no image, and the callback is not run at all.
    EXPECT_EQ(CreateImageByDrawing(0, 10, true, [&](CGContextRef, size_t, size_t) { called = true; }), nullptr);
    EXPECT_FALSE(called);

    // Fills one row at y 0 of the coordinates the callback is given, so the row's place in the
    // finished image shows which way up they were.
    const auto topRow = [](CGContextRef context, size_t width, size_t) {
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, CGFloat(width), 1));
    };
    for (bool flipped : {true, false}) {
        // The created image is owned by the caller; Adopt takes it over and releases it at the end
        // of each pass.
        auto image = Adopt(CreateImageByDrawing(8, 6, flipped, topRow));
        ASSERT_TRUE(image);
        EXPECT_EQ(CGImageGetWidth(image.Get()), 8u);
        EXPECT_EQ(CGImageGetHeight(image.Get()), 6u);
        Bitmap copy(8, 6);
        CGContextDrawImage(copy, CGRectMake(0, 0, 8, 6), image.Get());
        // With a flipped context y 0 is the top, so the line lands in row 0. Without it y 0 is the
        // bottom, which is row 5 of an image 6 high.
        EXPECT_EQ(copy.Inked(3, 0), flipped) << flipped;
        EXPECT_EQ(copy.Inked(3, 5), !flipped) << flipped;
    }
}

TEST(DrawingUtilitiesTest, PNGFilesAreWrittenAndBundleImagesReadFromThem) {
    const std::filesystem::path bundle = testsupport::MakeTemporaryFolder("bundle") / "Images.bundle";
    // Bundle resources are looked up under Contents/Resources, so the image must be placed there
    // to be found by its name and extension.
    std::filesystem::create_directories(bundle / "Contents" / "Resources");
    // Width and height differ, so that a mix-up of the two would be noticed when the file is read
    // back.
    auto image = Adopt(CreateImageByDrawing(5, 7, true, [](CGContextRef context, size_t, size_t) {
        CGContextSetRGBFillColor(context, 0, 1, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 5, 7));
    }));
    const std::filesystem::path png = bundle / "Contents" / "Resources" / "Dot.png";
    EXPECT_TRUE(WriteImageAsPNG(image.Get(), testsupport::FileURL(png)));
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_FALSE(WriteImageAsPNG(image.Get(), nullptr));

    auto bundleRef = Adopt(CFBundleCreate(nullptr, testsupport::FileURL(bundle)));
    ASSERT_TRUE(bundleRef);
    auto read = Adopt(CopyBundleImage(bundleRef.Get(), CFSTR("Dot"), CFSTR("png"), false));
    ASSERT_TRUE(read);
    EXPECT_EQ(CGImageGetWidth(read.Get()), 5u);
    EXPECT_EQ(CGImageGetHeight(read.Get()), 7u);
    // Only the main bundle's images are kept: this one is read again, and is gone with its file.
    std::filesystem::remove(png);
    EXPECT_EQ(CopyBundleImage(bundleRef.Get(), CFSTR("Dot"), CFSTR("png"), false), nullptr);
    // A null bundle and an unknown name both answer null.
    EXPECT_EQ(CopyBundleImage(nullptr, CFSTR("Dot"), nullptr, false), nullptr);
    EXPECT_EQ(CopyMainBundleImage(CFSTR("NoSuchImageAnywhere"), false), nullptr);
    FlushBundleImageCache();
}

TEST(DrawingUtilitiesTest, AWindowSnapshotIsItsContentOrAPartOfIt) {
    // The order is top, left, bottom, right: 300 - 200 gives the width and 160 - 100 the height.
    QDRect bounds = {100, 200, 160, 300};  // 100 wide, 60 high
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window), noErr);
    ShowWindow(window);
    auto whole = Adopt(CopyWindowSnapshotImage(window, nullptr));
    ASSERT_TRUE(whole);
    EXPECT_EQ(CGImageGetWidth(whole.Get()), 100u);
    EXPECT_EQ(CGImageGetHeight(whole.Get()), 60u);
    // The part is given in content coordinates, where 60 - 20 = 40 is the width and 30 - 10 = 20
    // the height.
    const Rect part(10, 20, 30, 60);
    auto piece = Adopt(CopyWindowSnapshotImage(window, &part));
    ASSERT_TRUE(piece);
    EXPECT_EQ(CGImageGetWidth(piece.Get()), 40u);
    EXPECT_EQ(CGImageGetHeight(piece.Get()), 20u);
    const Rect outside(500, 500, 600, 600);
    // A part that does not meet the content gives no image, not an empty one.
    EXPECT_EQ(CopyWindowSnapshotImage(window, &outside), nullptr);

    // Content and screen coordinates.
    const HIPoint onScreen = ConvertContentPointToScreen(window, {10, 20});
    EXPECT_DOUBLE_EQ(onScreen.x, 210);
    EXPECT_DOUBLE_EQ(onScreen.y, 120);
    const Rect screenRect = ConvertContentRectToScreen(window, Rect(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(screenRect.top, 100);
    EXPECT_FLOAT_EQ(screenRect.right, 210);
    // Goes back the other way by subtracting the same origin, so the rectangle returns to 0 and
    // 10.
    const Rect back = ConvertScreenRectToContent(window, screenRect);
    EXPECT_FLOAT_EQ(back.left, 0);
    EXPECT_FLOAT_EQ(back.bottom, 10);
    ReleaseWindow(window);
    EXPECT_EQ(CopyWindowSnapshotImage(nullptr, nullptr), nullptr);
}

TEST(DrawingUtilitiesTest, TheStateGuardRestoresOnEveryWayOut) {
    Bitmap bitmap(4, 4);
    CGContextSetRGBFillColor(bitmap, 0, 0, 1, 1);
    {
        StCGContextGStateSaver saver(bitmap);
        CGContextSetRGBFillColor(bitmap, 1, 0, 0, 1);
    }
    // The guard has gone out of scope, so the fill uses the blue set before it and not the red set
    // inside.
    CGContextFillRect(bitmap, CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(bitmap.Pixel(1, 1)[0], 255);
    // A null context is accepted both when the guard is made and when it is destroyed.
    StCGContextGStateSaver nothing(nullptr);
}

TEST(DrawingUtilitiesTest, AFlippedIconStandsUprightInItsRect) {
    // Red above, blue below.
    auto image = Adopt(CreateImageByDrawing(10, 10, true, [](CGContextRef context, size_t, size_t) {
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 10, 5));
        CGContextSetRGBFillColor(context, 0, 0, 1, 1);
        CGContextFillRect(context, CGRectMake(0, 5, 10, 5));
    }));
    IconRef icon = nullptr;
    ASSERT_EQ(CreateIconRefFromImage(image.Get(), &icon), noErr);
    Bitmap bitmap(40, 40);
    // The icon is enlarged from 10 to 20 and placed at 10, 10. Row 12 comes from (12 - 10) / 2 = 1
    // in the image, which is red, and row 27 from about 8, which is blue.
    PlotIconRefFlippedParams params = {bitmap, CGRectMake(10, 10, 20, 20), kAlignNone, kTransformNone, {}, icon};
    ASSERT_EQ(PlotIconRefFlipped(params), noErr);
    EXPECT_EQ(bitmap.Pixel(20, 12)[2], 255);  // red at the top
    EXPECT_EQ(bitmap.Pixel(20, 27)[0], 255);  // blue at the bottom
    EXPECT_FALSE(bitmap.Inked(5, 5));
    params.context = nullptr;
    EXPECT_EQ(PlotIconRefFlipped(params), paramErr);
    // The icon was created here and has its own reference, which is given up at the end.
    ReleaseIconRef(icon);
}
