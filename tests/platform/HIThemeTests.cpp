// Theme drawing into bitmap contexts: something inside the rectangle,
// nothing outside it; text boxes, fills and the fixed metrics.

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/HITheme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// The box spans x 20 to 60 and y 15 to 45, centred in the 80 by 60 bitmap. The bare margin of 20
// pixels at the sides and 15 above and below is where stray drawing shows up. Being centred, it
// covers the same rows whether they are counted from the top or the bottom, so the pixel counts
// don't depend on the context's orientation.
constexpr size_t kWidth = 80;
constexpr size_t kHeight = 60;
const HIRect kBox = CGRectMake(20, 15, 40, 30);

// A cleared bitmap context, with a way to count the pixels drawn inside and
// outside a rectangle.
class StBitmap {
public:
    // Passing no memory and a row length of 0 leaves both to the context, which then owns the
    // pixels. Alpha first in little-endian 32-bit words makes each pixel read as 0xAARRGGBB on a
    // little-endian machine, the form the colour test compares with. The context keeps its own
    // hold on the colour space, so that can be released at once.
    StBitmap() {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        fContext = CGBitmapContextCreate(nullptr, kWidth, kHeight, 8, 0, space,
                                         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
    }
    ~StBitmap() { CGContextRelease(fContext); }
    // The destructor releases the context, so a copy would release it a second time.
    StBitmap(const StBitmap&) = delete;
    StBitmap& operator=(const StBitmap&) = delete;
    operator CGContextRef() const { return fContext; }

    uint32_t Pixel(size_t x, size_t y) const {
        // Rows may be padded beyond 80 * 4 = 320 bytes, so the step from row to row has to come
        // from the context.
        const auto* row = static_cast<const uint8_t*>(CGBitmapContextGetData(fContext)) +
                          y * CGBitmapContextGetBytesPerRow(fContext);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    // Drawn pixels inside (true) or outside (false) the rectangle.
    int Drawn(const HIRect& rect, bool inside) const {
        // A pixel counts as drawn when its word isn't 0, which takes in faint antialiased edges
        // too. It is placed by its centre: column 20 is tested at 20.5 and lies inside the box,
        // column 60 at 60.5 and lies outside.
        int count = 0;
        for (size_t y = 0; y < kHeight; ++y)
            for (size_t x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != 0 && CGRectContainsPoint(rect, CGPointMake(x + 0.5, y + 0.5)) == inside)
                    ++count;
        return count;
    }

private:
    CGContextRef fContext = nullptr;
};

// Draws a button or a frame of the kind into the box.
std::function<OSStatus(CGContextRef)> Button(ThemeButtonKind kind, ThemeButtonValue value = kThemeButtonOff,
                                             ThemeDrawState state = kThemeStateActive,
                                             ThemeButtonAdornment adornment = kThemeAdornmentNone) {
    // Captures by value, since the function runs from the case table long after the arguments of
    // this call are gone.
    return [=](CGContextRef c) {
        HIThemeButtonDrawInfo info;
        info.kind = kind;
        info.value = value;
        info.state = state;
        info.adornment = adornment;
        return HIThemeDrawButton(&kBox, &info, c, kHIThemeOrientationNormal, nullptr);
    };
}

std::function<OSStatus(CGContextRef)> Frame(HIThemeFrameKind kind, ThemeDrawState state = kThemeStateActive) {
    // Leaves isFocused at its default. The test for drawing inside only relies on that, because a
    // focused frame paints a ring outside the box.
    return [=](CGContextRef c) {
        HIThemeFrameDrawInfo info;
        info.kind = kind;
        info.state = state;
        return HIThemeDrawFrame(&kBox, &info, c, kHIThemeOrientationNormal);
    };
}

TEST(HIThemeTest, ButtonsAndFramesDrawInsideTheirRectangleOnly) {
    struct Case {
        const char* name;
        std::function<OSStatus(CGContextRef)> draw;
    } cases[] = {
        {"push button", Button(kThemePushButton, kThemeButtonOff, kThemeStateActive, kThemeAdornmentDefault)},
        {"check box on", Button(kThemeCheckBox, kThemeButtonOn)},
        {"mixed small check box, inactive", Button(kThemeSmallCheckBox, kThemeButtonMixed, kThemeStateInactive)},
        {"disclosure triangle, pressed", Button(kThemeDisclosureButton, kThemeDisclosureDown, kThemeStatePressed)},
        {"list header", Button(kThemeListHeaderButton)},
        {"text field frame", Frame(kHIThemeFrameTextFieldSquare)},
        {"list box frame, inactive", Frame(kHIThemeFrameListBox, kThemeStateInactive)},
        {"text box",
         [](CGContextRef c) {
             // The sentence is far wider than the 40 points of the box, so this case shows that
             // text which has to be shortened doesn't run out over the sides.
             HIThemeTextInfo info;
             info.fontID = kThemeSmallSystemFont;
             info.truncationPosition = kHIThemeTextTruncationMiddle;
             info.truncationMaxLines = 1;
             return HIThemeDrawTextBox(CFSTR("A long line of words that cannot fit"), &kBox, &info, c,
                                       kHIThemeOrientationNormal);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bitmap for each case, as pixels left by an earlier one would satisfy the inside
        // count or spoil the outside count.
        StBitmap bitmap;
        ASSERT_EQ(c.draw(bitmap), noErr);
        EXPECT_GT(bitmap.Drawn(kBox, true), 0);
        EXPECT_EQ(bitmap.Drawn(kBox, false), 0);
    }
}

TEST(HIThemeTest, AFocusedFrameGetsItsRingAndUnknownKindsAreRefused) {
    StBitmap bitmap;
    HIThemeFrameDrawInfo frame;
    frame.isFocused = true;
    ASSERT_EQ(HIThemeDrawFrame(&kBox, &frame, bitmap, kHIThemeOrientationNormal), noErr);
    EXPECT_GT(bitmap.Drawn(kBox, false), 0);  // the ring lies around the frame
    // The negative inset grows the box by 6 on each side to x 14 to 66 and y 9 to 51. That is
    // still within the bitmap, so a ring thicker than 6 would leave pixels to be counted.
    EXPECT_EQ(bitmap.Drawn(CGRectInset(kBox, -6, -6), false), 0);

    StBitmap untouched;
    // Both unknown kinds draw into the same bitmap, and the count over its whole area follows
    // once. A refusal therefore has to come before any painting, not just return paramErr.
    frame.kind = 7;
    EXPECT_EQ(HIThemeDrawFrame(&kBox, &frame, untouched, kHIThemeOrientationNormal), paramErr);
    HIThemeButtonDrawInfo button;
    button.kind = 99;
    EXPECT_EQ(HIThemeDrawButton(&kBox, &button, untouched, kHIThemeOrientationNormal, nullptr), paramErr);
    EXPECT_EQ(untouched.Drawn(CGRectMake(0, 0, kWidth, kHeight), true), 0);
    EXPECT_EQ(HIThemeDrawButton(nullptr, &button, untouched, kHIThemeOrientationNormal, nullptr), paramErr);
}

TEST(HIThemeTest, TextIsTruncatedToItsLinesAndMeasured) {
    const CFStringRef text = CFSTR("Several words that wrap onto more lines than the box has room for");
    HIThemeTextInfo info;
    info.fontID = kThemeSmallSystemFont;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 2;
    StBitmap bitmap;
    ASSERT_EQ(HIThemeDrawTextBox(text, &kBox, &info, bitmap, kHIThemeOrientationNormal), noErr);
    // The draw call writes this field back into the info, so the struct is output as well as
    // input.
    EXPECT_TRUE(info.truncationHappened);

    HIThemeTextInfo plain;
    plain.fontID = kThemeSmallSystemFont;
    CGFloat width = 0, height = 0, baseline = 0;
    ASSERT_EQ(HIThemeGetTextDimensions(CFSTR("Short"), 0, &plain, &width, &height, &baseline), noErr);
    EXPECT_GT(width, 10);
    EXPECT_GT(height, 8);
    EXPECT_GT(baseline, 0);
    EXPECT_LT(baseline, height);
    CGFloat longWidth = 0, wrappedHeight = 0;
    // A width of 0 sets no limit, so the long text is measured as one line. Results that aren't
    // wanted may be passed as null.
    ASSERT_EQ(HIThemeGetTextDimensions(text, 0, &plain, &longWidth, nullptr, nullptr), noErr);
    EXPECT_GT(longWidth, width);
    // With a limit of 60 the text wraps. The height is compared with that of "Short", still held
    // from the first call, and more than twice one line means at least three lines.
    ASSERT_EQ(HIThemeGetTextDimensions(text, 60, &plain, &width, &wrappedHeight, nullptr), noErr);
    EXPECT_LE(width, 60);
    EXPECT_GT(wrappedHeight, height * 2);
    EXPECT_EQ(HIThemeGetTextDimensions(nullptr, 0, &plain, &width, &height, &baseline), paramErr);
}

TEST(HIThemeTest, ThemeTextMeasuresAsItsFontDoesWhateverTheScreen) {
    // The layouts place theme text with the font's own metrics, where a
    // point is a pixel: the theme must measure (and so draw) it the same.
    NSFont* font = NSFont::systemFontOfSize(11);
    ASSERT_TRUE(font);
    const CFStringRef text = CFSTR("Note: b.c, line 5");
    HIThemeTextInfo info;
    // This ID makes the theme take the font from the info's font field instead of one of its own.
    info.fontID = kThemeSpecifiedFontID;
    info.font = font;
    CGFloat width = 0, height = 0, baseline = 0;
    ASSERT_EQ(HIThemeGetTextDimensions(text, 0, &info, &width, &height, &baseline), noErr);
    EXPECT_NEAR(width, font->widthOfString(text), 1.0);
    // The descender is negative, below the baseline, so subtracting it adds its depth: 9 and -2
    // would give 11.
    EXPECT_NEAR(height, font->ascender() - font->descender(), 1.0);
    // The theme's own small font is as tall as a font of its size.
    HIThemeTextInfo small;
    small.fontID = kThemeSmallSystemFont;
    ASSERT_EQ(HIThemeGetTextDimensions(text, 0, &small, &width, &height, &baseline), noErr);
    // The bound is 16.5, roomy for a line of an 11 point font but too low for one enlarged much
    // beyond it.
    EXPECT_LT(height, 11 * 1.5);
}

TEST(HIThemeTest, BrushesAndTextColoursFillWithTheirColour) {
    struct Case {
        ThemeBrush brush;
        uint32_t pixel;  // as the bitmap stores it, 0xAARRGGBB
    } cases[] = {{kThemeBrushBlack, 0xFF000000}, {kThemeBrushWhite, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        StBitmap bitmap;
        ASSERT_EQ(HIThemeSetFill(c.brush, nullptr, bitmap, kHIThemeOrientationNormal), noErr);
        CGContextFillRect(bitmap, kBox);
        // Point 30, 30 lies well within the box, away from its edges, where blending could change
        // the colour.
        EXPECT_EQ(bitmap.Pixel(30, 30), c.pixel);
    }
    StBitmap bitmap;
    EXPECT_EQ(HIThemeSetFill(1234, nullptr, bitmap, kHIThemeOrientationNormal), themeInvalidBrushErr);
    // These brushes are only checked for being accepted as a stroke; their colours are left open.
    for (ThemeBrush brush : {kThemeBrushDragHilite, kThemeBrushListViewEvenRowBackground,
                             kThemeBrushListViewOddRowBackground, kThemeBrushAlternatePrimaryHighlightColor})
        EXPECT_EQ(HIThemeSetStroke(brush, nullptr, bitmap, kHIThemeOrientationNormal), noErr) << brush;

    RGBColor active, inactive;
    ASSERT_EQ(GetThemeTextColor(kThemeTextColorPlacardActive, 32, true, &active), noErr);
    ASSERT_EQ(GetThemeTextColor(kThemeTextColorPlacardInactive, 32, true, &inactive), noErr);
    // Active text has to be darker than inactive text; comparing red alone is enough to tell the
    // two greys apart.
    EXPECT_LT(active.red, inactive.red);
    EXPECT_EQ(GetThemeTextColor(500, 32, true, &active), themeBadTextColorErr);
    ASSERT_EQ(HIThemeSetTextFill(kThemeTextColorDialogActive, nullptr, bitmap, kHIThemeOrientationNormal), noErr);
    CGContextFillRect(bitmap, kBox);
    // Opaque black is 0xFF000000 while an untouched pixel is 0, so this also proves that the fill
    // took place.
    EXPECT_EQ(bitmap.Pixel(30, 30), 0xFF000000u);
}

TEST(HIThemeTest, MetricsAreTheFixedNumbersTheViewsCountOn) {
    struct Case {
        ThemeMetric metric;
        SInt32 value;
    } cases[] = {{kThemeMetricScrollBarWidth, 15},        {kThemeMetricSmallScrollBarWidth, 11},
                 {kThemeMetricCheckBoxWidth, 18},         {kThemeMetricSmallCheckBoxWidth, 16},
                 {kThemeMetricCheckBoxHeight, 18},        {kThemeMetricSmallCheckBoxHeight, 16},
                 {kThemeMetricMiniCheckBoxHeight, 12},    {kThemeMetricDisclosureTriangleWidth, 13},
                 {kThemeMetricDisclosureTriangleHeight, 13}};
    for (const Case& c : cases) {
        SInt32 value = 0;
        // The metric's number is added to the message, since the loop would otherwise not say
        // which entry failed.
        ASSERT_EQ(GetThemeMetric(c.metric, &value), noErr) << c.metric;
        EXPECT_EQ(value, c.value) << c.metric;
    }
    SInt32 value = 0;
    EXPECT_EQ(GetThemeMetric(9999, &value), themeUnknownMetricErr);

    // The order is top, left, bottom, right, so this is 70 wide and 20 high. A push button with a
    // default info needs no extra room, and its background is the very same rectangle.
    const QDRect bounds = {10, 10, 30, 80};
    ThemeButtonDrawInfo info;
    QDRect background;
    ASSERT_EQ(GetThemeButtonBackgroundBounds(&bounds, kThemePushButton, &info, &background), noErr);
    EXPECT_EQ(background, bounds);
}

}  // namespace
