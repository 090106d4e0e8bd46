// Colours kept as text, run-kind colour keys and the conversion of old
// colour schemes.

#include "AppKit/NSColor.h"
#include "CoreFoundation/CFNumber.h"
#include "foundation/NSColor-XQTextForms.h"
#include "languages/ColorSchemes.h"
#include "languages/RunKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

struct Expected {
    const char* text;
    unsigned range;
    float red, green, blue, alpha;
    bool logs;  // the text is of no form (or of a form whose parser refuses it)
};

TEST(ColorTextTest, EachFormReadsAsTheColourItNames) {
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
        testing::internal::CaptureStderr();
        NSColor* color = NSColorXQExtensions::colorWithExternalRepresentation(S(row.text), row.range);
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(color, nullptr);
        EXPECT_NEAR(color->redComponent(), row.red, 1e-6);
        EXPECT_NEAR(color->greenComponent(), row.green, 1e-6);
        EXPECT_NEAR(color->blueComponent(), row.blue, 1e-6);
        EXPECT_NEAR(color->alphaComponent(), row.alpha, 1e-6);
        EXPECT_EQ(log.find("returning black") != std::string::npos, row.logs) << log;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(NSColorXQExtensions::colorWithExternalRepresentation(nullptr, 256), NSColorXQExtensions::RGBBlackColor());
    testing::internal::GetCapturedStderr();
}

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
    NSColor* back = NSColorXQExtensions::colorWithExternalRepresentation(text, 65536);
    EXPECT_FLOAT_EQ(back->redComponent(), 1.0f);
    EXPECT_FLOAT_EQ(back->greenComponent(), 0.0f);
    EXPECT_EQ(CFStringGetUTF8(NSColorXQExtensions::HSLString(red)), "hsl(0.00, 1.00, 1.00)");
    EXPECT_EQ(CFStringGetUTF8(NSColorXQExtensions::RGBAString(NSColor::colorWithCalibratedWhite(0.5, 1))),
              "rgba(0.500, 0.500, 0.500, 1.000)");
    EXPECT_EQ(NSColorXQExtensions::colorByNormalizingToRGBColorSpace(red), red);
    EXPECT_EQ(NSColorXQExtensions::RGBBlackColor()->model(), NSColor::Model::kRGB);
}

TEST(RunKindTest, ColourKeysReplaceEveryDotAndComeBack) {
    NSString* key = RunKindColorKey(S("com.orvane.xqlm.code"));
    EXPECT_TRUE(key->isEqualToString(S("com\u2022orvane\u2022xqlm\u2022code")));
    EXPECT_TRUE(RunKindForColorKey(key)->isEqualToString(S("com.orvane.xqlm.code")));
    EXPECT_TRUE(RunKindColorKey(S("plain"))->isEqualToString(S("plain")));
    EXPECT_TRUE(RunKindColorKey(key)->isEqualToString(key));
    EXPECT_EQ(RunKindColorKey(nullptr), nullptr);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            NSAutoreleasePool pool;
            for (int i = 0; i < 200; ++i) {
                NSString* kind = NSString::stringWithFormat(NSSTR("com.orvane.xqlm.kind%d"), i % 20);
                ASSERT_FALSE(RunKindColorKey(kind)->containsString(NSSTR(".")));
            }
        });
    for (auto& thread : threads)
        thread.join();
}

TEST(ColorSchemeTest, OldKeysAreConvertedDroppedOrKept) {
    NSMutableDictionary* scheme = NSMutableDictionary::dictionary();
    scheme->setObject(S("rgb(0,0,65535)"), S("Color:Comment"));
    scheme->setObject(S("#00FF00"), S("Color:Keywords"));
    scheme->setObject(S("rgb(1,1,1)"), S("Color:PrimaryHighlight"));  // through the key map resource
    scheme->setObject(S("x"), S("Color:Unknown"));
    scheme->setObject(S("x"), S("One:Two:Three"));
    scheme->setObject(S("#FF0000"), S("SpellingColor_Ruby"));
    scheme->setObject(kCFBooleanTrue, S("UseCustomHighlightColor_Ruby"));
    scheme->setObject(S("#123456"), S("StringColor"));
    scheme->setObject(S("hsla(0.10, 0.20, 0.30, 1.00)"), S("com.orvane.xqlm.number"));
    scheme->setObject(NSNumber::numberWithInt(2), S("ColorSchemeFormatVersion"));

    bool changed = false;
    NSDictionary* migrated = MigrateColorSchemeKeys(scheme, &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(S("hsla(0.67, 1.00, 1.00, 1.00)")->isEqual(migrated->objectForKey(S("com.orvane.xqlm.comment"))));
    EXPECT_TRUE(S("#00FF00")->isEqual(migrated->objectForKey(S("com.orvane.xqlm.keyword"))));
    EXPECT_NE(migrated->objectForKey(S("PrimaryHighlightColor")), nullptr);
    EXPECT_TRUE(S("#123456")->isEqual(migrated->objectForKey(S("com.orvane.xqlm.string"))));
    EXPECT_NE(migrated->objectForKey(S("com.orvane.xqlm.number")), nullptr);
    EXPECT_NE(migrated->objectForKey(S("ColorSchemeFormatVersion")), nullptr);
    for (const char* dropped : {"Color:Comment", "Color:Unknown", "One:Two:Three", "SpellingColor_Ruby",
                                "UseCustomHighlightColor_Ruby", "StringColor"})
        EXPECT_EQ(migrated->objectForKey(S(dropped)), nullptr) << dropped;
    EXPECT_EQ(migrated->count(), 6u);

    // A current scheme passes unchanged.
    NSDictionary* current = NSDictionary::dictionaryWithObject(S("#FFFFFF"), S("BackgroundColor"));
    NSDictionary* again = ConvertColorSchemeDictionary(current, &changed);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(again->isEqual(current));
    EXPECT_EQ(MigrateColorSchemeKeys(nullptr, &changed), nullptr);
}

}  // namespace
