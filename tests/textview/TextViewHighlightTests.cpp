// How the highlight lists draw: the selected difference in the differences'
// colour and the others greyed at a quarter opacity (or not at all while
// another one is shown alone); instances of the selected text over the whole
// line height at a quarter of their colour.

#include "TextViewTestSupport.h"

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFNumber.h"

using namespace textviewtest;

namespace {

// The pixel one point below the top of the line, in the middle of [start, end).
UInt32 PixelOverRange(TextViewWindow& w, SInt32 start, SInt32 end) {
    PEView* pane = w.view->GetActivePEView();
    CGPoint left = {}, right = {};
    PEOffsetToCGPoint(pane, start, &left);
    PEOffsetToCGPoint(pane, end, &right);
    const int x = int((left.x + right.x) / 2);
    const int y = int(left.y - pane->group->ascent + 1);
    const TextViewWindow::Image image = w.Grab();
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

int Red(UInt32 p) { return int((p >> 16) & 0xFF); }
int Green(UInt32 p) { return int((p >> 8) & 0xFF); }

TEST(TextViewHighlight, TheSelectedDifferenceStandsOutAndTheOthersAreGreyed) {
    TextViewWindow w("aaaa bbbb cccc|");
    CRangeList ranges;
    ranges.AddRange(0, 4);
    ranges.AddRange(10, 14);
    w.view->GetDifferenceHighlights()->SetColor(NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    w.view->GetDifferenceHighlights()->SetRanges(ranges);
    w.view->SetSelectedDifference(0, 4);
    w.Settle();
    const UInt32 selected = PixelOverRange(w, 0, 4), other = PixelOverRange(w, 10, 14);
    EXPECT_GT(Red(selected), 240);
    EXPECT_LT(Green(selected), 20);
    EXPECT_GT(Green(other), 150);  // grey at a quarter over the background
    EXPECT_NEAR(Red(other), Green(other), 3);
    w.view->SetIsolatedDifference(10, 14);
    w.Settle();
    EXPECT_GT(Green(PixelOverRange(w, 0, 4)), 150);  // no longer the selected look while another is alone
}

// Red pixels of a window row between two columns.
int RedPixels(const TextViewWindow::Image& image, int y, int x0, int x1) {
    int count = 0;
    for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
        const UInt32 p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
        count += Red(p) > 200 && Green(p) < 60;
    }
    return count;
}

TEST(TextViewHighlight, AnEmptyDifferenceIsABarAndTheSelectedOneIsRuled) {
    TextViewWindow w("aaaa\nbbbb\ncccc|");
    CRangeList ranges;
    ranges.AddRange(2, 2);    // text missing inside the first line
    ranges.AddRange(10, 14);  // the third line
    w.view->GetDifferenceHighlights()->SetColor(NSColor::colorWithCalibratedRed(1, 0, 0, 1));
    w.view->GetDifferenceHighlights()->SetRanges(ranges);
    w.view->SetSelectedDifference(2, 2);
    w.Settle();
    PEView* pane = w.view->GetActivePEView();
    CGPoint at = {};
    PEOffsetToCGPoint(pane, 2, &at);
    const int top = int(at.y - pane->group->ascent);
    const TextViewWindow::Image image = w.Grab();
    // The bar runs from the place to the pane's right edge.
    EXPECT_GT(RedPixels(image, top, int(at.x) + 1, int(pane->frame.right) - 4), int(pane->frame.right - at.x) - 10);
    EXPECT_EQ(RedPixels(image, top, 0, int(at.x) - 2), 0);
    // A filled difference that is selected gets rules in a darker red on its top and bottom.
    w.view->SetSelectedDifference(10, 14);
    w.Settle();
    CGPoint third = {}, thirdEnd = {};
    PEOffsetToCGPoint(pane, 10, &third);
    PEOffsetToCGPoint(pane, 14, &thirdEnd);
    const int x = int((third.x + thirdEnd.x) / 2), lineTop = int(third.y - pane->group->ascent);
    const TextViewWindow::Image ruled = w.Grab();
    const auto pixel = [&](int y) { return ruled.pixels[size_t(y) * size_t(ruled.width) + size_t(x)]; };
    EXPECT_GT(Red(pixel(lineTop + 3)), 240);
    EXPECT_NE(pixel(lineTop), pixel(lineTop + 3));  // the rule along the top
}

TEST(TextViewHighlight, InstancesOverTheLineHeightAreAQuarterOpaqueWhenAsked) {
    for (const bool lineHeight : {false, true}) {
        SCOPED_TRACE(lineHeight);
        CPrefManager::MakeShared();
        CPrefManager::Shared()->SetBoolean(CFSTR("UseLineHeightHighlightingForInstancesOfSelectedText"), lineHeight);
        TextViewWindow w("word other word|");
        CFPreferencesSetAppValue(CFSTR("UseLineHeightHighlightingForInstancesOfSelectedText"), nullptr,
                                 kCFPreferencesCurrentApplication);
        w.view->GetInstanceHighlights()->SetColor(NSColor::colorWithCalibratedRed(0, 0, 1, 1));
        w.view->GetInstanceHighlights()->SetSingleRange(11, 15);
        w.Settle();
        const UInt32 pixel = PixelOverRange(w, 11, 15);
        if (lineHeight)
            EXPECT_GT(Red(pixel), 150) << std::hex << pixel;  // a quarter of blue over white
        else
            EXPECT_LT(Red(pixel), 30) << std::hex << pixel;
    }
}

// The pixel of the window's image as painted (nothing repainted for it).
UInt32 PaintedPixel(TextViewWindow& w, int x, int y) {
    HIWindowFlush(w.window.GetWindowRef());
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    EXPECT_EQ(PlatformCopyWindowImage(w.window.GetWindowRef(), CGRectMake(x, y, 1, 1), &pixels, &width, &height), noErr);
    return pixels.empty() ? 0 : pixels[0];
}

TEST(TextViewHighlight, TheInsertionPointsLineIsHighlightedAndTheHighlightFollowsIt) {
    CPrefManager::MakeShared();
    CFPreferencesSetAppValue(CFSTR("HighlightInsertionPoint"), kCFBooleanTrue, kCFPreferencesCurrentApplication);
    CFPreferencesSetAppValue(CFSTR("InsertionPointLineHighlightColor"), CFSTR("#FFFF00"),
                             kCFPreferencesCurrentApplication);
    TextViewWindow w("fi|rst\nsecond\nthird");
    CFPreferencesSetAppValue(CFSTR("HighlightInsertionPoint"), nullptr, kCFPreferencesCurrentApplication);
    CFPreferencesSetAppValue(CFSTR("InsertionPointLineHighlightColor"), nullptr, kCFPreferencesCurrentApplication);
    w.Settle();
    PEView* pane = w.view->GetActivePEView();
    const int x = int(pane->frame.right) - 20;
    const auto lineMiddle = [&](int line) { return int(pane->frame.top + (line + 0.5) * pane->group->lineHeight); };
    const auto yellow = [](UInt32 p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 80; };
    EXPECT_TRUE(yellow(PaintedPixel(w, x, lineMiddle(0))));
    EXPECT_FALSE(yellow(PaintedPixel(w, x, lineMiddle(1))));
    w.Keys("DOWN");
    EXPECT_FALSE(yellow(PaintedPixel(w, x, lineMiddle(0))));
    EXPECT_TRUE(yellow(PaintedPixel(w, x, lineMiddle(1))));
    w.Keys("shift+RIGHT");  // a selection: no line is highlighted
    EXPECT_FALSE(yellow(PaintedPixel(w, x, lineMiddle(1))));
}

}  // namespace
