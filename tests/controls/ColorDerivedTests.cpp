// The colour texts the program writes (rgb, hexadecimal, HTML, CSS), derived
// colours (lightness, saturation, placard text) and the fixed colours.

#include "controls/NSColor-XQExtensions.h"

#include <gtest/gtest.h>

#include <string>

using namespace NSColorXQExtensions;

namespace {

std::string Text(NSString* text) { return text ? text->UTF8String() : "(nil)"; }

NSColor* RGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) { return NSColor::colorWithCalibratedRed(r, g, b, a); }

TEST(ColorWritingTest, RGBTextScalesToTheRangeWithTiesToEven) {
    NSAutoreleasePool pool;
    struct Case {
        NSColor* color;
        unsigned range;
        const char* text;
    } cases[] = {
        {RGB(0.5, 0, 1), 256, "rgb(128, 0, 255)"},  // 127.5 goes to the even 128
        {RGB(1, 0.5, 0), 65536, "rgb(65535, 32768, 0)"},
        {NSColor::whiteColor(), 256, "rgb(255, 255, 255)"},
        {NSColor::colorWithCalibratedHue(0, 1, 1, 0.2), 256, "rgb(255, 0, 0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(RGBStringUsingValueRange(c.color, c.range)), c.text);
    NSColor* read = colorWithExternalRepresentation(RGBStringUsingValueRange(RGB(1, 0.5, 0), 65536), 65536);
    EXPECT_NEAR(read->greenComponent(), 32768.0 / 65535, 1e-6);
}

TEST(ColorWritingTest, HexFormsOfHTMLAndCSS) {
    NSAutoreleasePool pool;
    EXPECT_EQ(Text(RGBHexString(RGB(1, 0.8, 0))), "FFCC00");
    EXPECT_EQ(Text(RGBHexString(NSColor::colorWithCalibratedWhite(0.5, 1))), "808080");
    EXPECT_EQ(Text(HTMLHexString(NSColor::whiteColor())), "\"#FFFFFF\"");
    EXPECT_EQ(HTMLHexString(NSColor::whiteColor())->length(), 9);
    EXPECT_EQ(Text(CSSHexString(NSColor::whiteColor(), true)), "#FFF");
    EXPECT_EQ(Text(CSSHexString(NSColor::whiteColor(), false)), "#FFFFFF");
    EXPECT_EQ(Text(CSSHexString(RGB(1, 0.8, 0), true)), "#FC0");
    EXPECT_EQ(Text(CSSHexString(RGB(1, 0.8, 1 / 255.0), true)), "#FFCC01");
    // Components beyond the unit range (rgba texts pass them unscaled) stay
    // two digits a channel.
    EXPECT_EQ(Text(RGBHexString(RGB(255, -1, 0))), "FF0000");
    // What the CSS form writes reads back as the same colour.
    NSColor* back = colorWithExternalRepresentation(CSSHexString(RGB(1, 0.8, 0), true), 256);
    EXPECT_NEAR(back->greenComponent(), 0.8, 1e-6);
}

TEST(DerivedColorTest, LightnessMovesTowardsTheMiddleAndIsClamped) {
    NSAutoreleasePool pool;
    struct Case {
        float brightness, amount, expected;
    } cases[] = {{0.9f, 0.2f, 0.7f}, {0.3f, 0.2f, 0.5f}, {0.5f, 0.2f, 0.7f}, {0.95f, -0.2f, 1.0f}, {0.1f, -0.3f, 0.0f}};
    for (const Case& c : cases) {
        NSColor* result = colorByAdjustingLightnessByFactor(NSColor::colorWithCalibratedHue(0.25, 0.5, c.brightness, 0.4),
                                                            c.amount);
        EXPECT_NEAR(result->brightnessComponent(), c.expected, 1e-6) << c.brightness << " by " << c.amount;
        EXPECT_NEAR(result->hueComponent(), 0.25, 1e-6);
        EXPECT_NEAR(result->saturationComponent(), 0.5, 1e-6);
        EXPECT_NEAR(result->alphaComponent(), 0.4, 1e-6);
    }
    NSColor* saturated = colorByAdjustingSaturationByFactor(NSColor::colorWithCalibratedHue(0.25, 0.9, 0.6, 1), 0.2f);
    EXPECT_NEAR(saturated->saturationComponent(), 1.0, 1e-6);
    EXPECT_NEAR(saturated->brightnessComponent(), 0.6, 1e-6);
    NSColor* washed = colorByAdjustingSaturationByFactor(NSColor::colorWithCalibratedHue(0.25, 0.3, 0.6, 1), -0.5f);
    EXPECT_NEAR(washed->saturationComponent(), 0.0, 1e-6);
}

TEST(DerivedColorTest, LuminanceWeighsTheRGBChannels) {
    EXPECT_NEAR(relativeLuminance(NSColor::whiteColor()), 1.0f, 1e-6);
    EXPECT_NEAR(relativeLuminance(NSColor::colorWithCalibratedRed(0, 1, 0, 1)), 0.7152f, 1e-6);
}

TEST(DerivedColorTest, PlacardTextDarkensLightPlacardsAndLightensDarkOnes) {
    NSAutoreleasePool pool;
    // A light placard (a pale yellow). Saturation 0.456 rounds up
    // to 0.47 (thousandths digit 6), brightness 0.9 stays 0.9.
    NSColor* light = NSColor::colorWithCalibratedHue(0.15, 0.456, 0.9, 1);
    ASSERT_GE(relativeLuminance(light), 0.65f);
    NSColor* onLight = colorByAdjustingForPlacardTextColor(light, true);
    EXPECT_NEAR(onLight->saturationComponent(), 0.47 + 0.08, 1e-5);
    EXPECT_NEAR(onLight->brightnessComponent(), 0.9 - 0.12, 1e-5);
    EXPECT_NEAR(onLight->alphaComponent(), 0.9, 1e-5);
    EXPECT_NEAR(onLight->hueComponent(), 0.15, 1e-5);

    // A dark placard: saturation 0.454 rounds to 0.45; brightness 0.95 + 0.12
    // is not below 1, so it stays.
    NSColor* dark = NSColor::colorWithCalibratedHue(0.0, 0.454, 0.3, 0.5);
    ASSERT_LT(relativeLuminance(dark), 0.65f);
    NSColor* onDark = colorByAdjustingForPlacardTextColor(dark, false);
    EXPECT_NEAR(onDark->saturationComponent(), 0.45 - 0.12, 1e-5);
    EXPECT_NEAR(onDark->brightnessComponent(), 0.3 + 0.12, 1e-5);
    EXPECT_NEAR(onDark->alphaComponent(), 0.2, 1e-5);  // 0.5 - 0.5, raised to 0.2

    NSColor* bright = colorByAdjustingForPlacardTextColor(NSColor::colorWithCalibratedHue(0.0, 1, 0.95, 1), true);
    EXPECT_NEAR(bright->brightnessComponent(), 0.95, 1e-5);
    EXPECT_NEAR(bright->saturationComponent(), 1.0 - 0.12, 1e-5);
    // A grey placard keeps no saturation.
    NSColor* grey = colorByAdjustingForPlacardTextColor(NSColor::colorWithCalibratedWhite(0.2, 1), true);
    EXPECT_EQ(grey->saturationComponent(), 0);
}

TEST(FixedColorTest, ColoursAreKeptAndHoldTheirValues) {
    NSAutoreleasePool pool;
    EXPECT_EQ(lightGrayBorderColor(), lightGrayBorderColor());
    EXPECT_NEAR(lightGrayBorderColor()->whiteComponent(), 0.745, 1e-6);
    EXPECT_NEAR(darkGrayBorderColor()->whiteComponent(), 0.8, 1e-6);
    EXPECT_EQ(pressedTokenBorderColor(), pressedTokenFillColor());
    EXPECT_NE(encryptionBannerBackgroundColor(), quickInputAutofillControlsBackgroundColor());
    EXPECT_TRUE(encryptionBannerBackgroundColor()->isEqual(quickInputAutofillControlsBackgroundColor()));
    EXPECT_NEAR(tokenBorderColor()->greenComponent(), 0.693, 1e-6);
    EXPECT_NEAR(highlightedMatchBackgroundColor()->blueComponent(), 0.5, 1e-6);
    NSColor* highlight = activeTextHighlightColor();
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->alphaComponent(), 1);
    EXPECT_TRUE(inactiveTextHighlightColor());
}

}  // namespace
