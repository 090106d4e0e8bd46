// Colours kept as text.

#include "Graphics/NSColor.h"
#include "foundation/NSColor-XQTextForms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The result is not released by the callers here, which hand it straight to the reader or a
// parser.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// One text and what must be read from it. The range is one more than the number that stands for
// full intensity in the rgb form, so 256 divides by 255 and 65536 by 65535.
struct Expected {
    const char* text;
    unsigned range;
    float red, green, blue, alpha;
    bool logs;  // the text is of no form (or of a form whose parser refuses it)
};

TEST(ColorTextTest, EachFormReadsAsTheColourItNames) {
    // The range bears on the rgb form alone: rgba, hsl and hsla take fractions from 0 to 1.
    // Missing numbers count as 0 without a log, while a wrong case, an outer space or a fourth
    // number refuses the text. In short hex each digit is doubled, so F80 is FF, 88, 00. The hsl
    // row with third value 1 gives pure red, so that value acts as brightness; as lightness it
    // would give white.
    const Expected rows[] = {
        {"rgb(255,0,0)", 256, 1, 0, 0, 1, false},
        {"rgb(255, 128, 0)", 256, 1, 128 / 255.0f, 0, 1, false},
        {"rgb(65535,0,0)", 65536, 1, 0, 0, 1, false},
        {"rgb(255,0,0)", 65536, 255 / 65535.0f, 0, 0, 1, false},
        {"rgb(,,)", 256, 0, 0, 0, 1, false},
        {"rgba(1, 0, 0, 0.5)", 256, 1, 0, 0, 0.5f, false},
        {"hsl(0, 1, 1)", 256, 1, 0, 0, 1, false},
        {"hsla(0.5, 1, 1, 0.25)", 256, 0, 1, 1, 0.25f, false},
        {"hex(F80)", 256, 1, 0x88 / 255.0f, 0, 1, false},
        {"#F80", 256, 1, 0x88 / 255.0f, 0, 1, false},
        {"#ff8800", 256, 1, 0x88 / 255.0f, 0, 1, false},
        {"RGB(255,0,0)", 256, 0, 0, 0, 1, true},
        {" rgb(255,0,0)", 256, 0, 0, 0, 1, true},
        {"rgb(255,0,0) ", 256, 0, 0, 0, 1, true},
        {"rgb(1,2,3,4)", 256, 0, 0, 0, 1, true},
        {"#F8", 256, 0, 0, 0, 1, true},
        {"#FF88001", 256, 0, 0, 0, 1, true},
        {"#GG0000", 256, 0, 0, 0, 1, true},
        {"red", 256, 0, 0, 0, 1, true},
    };
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.text);
        // The capture ends before the first assertion, because a fatal failure in between would
        // leave it open, and only one capture of a stream may run at a time.
        testing::internal::CaptureStderr();
        NSColor* color = NSColorXQExtensions::colorWithExternalRepresentation(S(row.text), row.range);
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(color, nullptr);
        EXPECT_NEAR(color->redComponent(), row.red, 1e-6);
        EXPECT_NEAR(color->greenComponent(), row.green, 1e-6);
        EXPECT_NEAR(color->blueComponent(), row.blue, 1e-6);
        EXPECT_NEAR(color->alphaComponent(), row.alpha, 1e-6);
        // A refused text still answers a colour, black with alpha 1, so the log is what tells it
        // from a real black.
        EXPECT_EQ(log.find("returning black") != std::string::npos, row.logs) << log;
    }
    testing::internal::CaptureStderr();
    // Pointers are compared here: a null text answers the shared black object itself.
    EXPECT_EQ(NSColorXQExtensions::colorWithExternalRepresentation(nullptr, 256), NSColorXQExtensions::RGBBlackColor());
    testing::internal::GetCapturedStderr();
}

// A parser called directly checks the form itself, names its own form in the log and quotes the
// refused text.
TEST(ColorTextTest, ParsersCalledWithAnotherFormLogTheirOwnLine) {
    testing::internal::CaptureStderr();
    NSColor* color = NSColorXQExtensionsPrivate::colorWithHSLString(S("rgb(1,2,3)"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(color, NSColorXQExtensions::RGBBlackColor());
    EXPECT_NE(log.find("string doesn't appear to be an hsl format string, returning black: rgb(1,2,3)"),
              std::string::npos);
}

TEST(ColorTextTest, TheHSLAFormIsWhatTheReaderReadsBack) {
    NSColor* red = NSColor::colorWithCalibratedRed(1, 0, 0, 1);
    NSString* text = NSColorXQExtensions::HSLAString(red);
    EXPECT_EQ(CFStringGetUTF8(text), "hsla(0.00, 1.00, 1.00, 1.00)");
    // The range of 65536 has no effect on this form, so red comes back as 1.
    NSColor* back = NSColorXQExtensions::colorWithExternalRepresentation(text, 65536);
    EXPECT_FLOAT_EQ(back->redComponent(), 1.0f);
    EXPECT_FLOAT_EQ(back->greenComponent(), 0.0f);
    EXPECT_EQ(CFStringGetUTF8(NSColorXQExtensions::HSLString(red)), "hsl(0.00, 1.00, 1.00)");
    EXPECT_EQ(CFStringGetUTF8(NSColorXQExtensions::RGBAString(NSColor::colorWithCalibratedWhite(0.5, 1))),
              "rgba(0.500, 0.500, 0.500, 1.000)");
    // A colour that is already RGB comes back as the same object, not as a copy.
    EXPECT_EQ(NSColorXQExtensions::colorByNormalizingToRGBColorSpace(red), red);
    EXPECT_EQ(NSColorXQExtensions::RGBBlackColor()->model(), NSColor::Model::kRGB);
}

}  // namespace
