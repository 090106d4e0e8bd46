// Run-kind colour keys and the conversion of old colour schemes.

#include "CoreFoundation/CFNumber.h"
#include "languages/ColorSchemes.h"
#include "languages/RunKinds.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Checks two conversions that colour schemes depend on. Run kinds are turned into preference keys
// without dots and back, also from several threads at once. Old scheme dictionaries go through key
// migration, which renames, converts, drops or keeps each entry and reports through a flag whether
// anything changed.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

TEST(RunKindTest, ColourKeysReplaceEveryDotAndComeBack) {
    NSString* key = RunKindColorKey(S("com.orvane.xqlm.code"));
    EXPECT_TRUE(key->isEqualToString(S("com\u2022orvane\u2022xqlm\u2022code")));
    EXPECT_TRUE(RunKindForColorKey(key)->isEqualToString(S("com.orvane.xqlm.code")));
    EXPECT_TRUE(RunKindColorKey(S("plain"))->isEqualToString(S("plain")));
    // A converted key has no dots left, so converting it a second time changes nothing.
    EXPECT_TRUE(RunKindColorKey(key)->isEqualToString(key));
    EXPECT_EQ(RunKindColorKey(nullptr), nullptr);

    // Four threads each ask for the same 20 kinds ten times over (200 calls, i % 20), so they
    // compete for the same keys.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Each thread needs its own pool for the autoreleased strings made in the loop.
            NSAutoreleasePool pool;
            for (int i = 0; i < 200; ++i) {
                NSString* kind = NSString::stringWithFormat(NSSTR("com.orvane.xqlm.kind%d"), i % 20);
                ASSERT_FALSE(RunKindColorKey(kind)->containsString(NSSTR(".")));
            }
        });
    // All threads must be joined before the vector goes away, because destroying a joinable
    // std::thread ends the process.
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

    // Starts as false, so a true afterwards comes from the migration.
    bool changed = false;
    NSDictionary* migrated = MigrateColorSchemeKeys(scheme, &changed);
    EXPECT_TRUE(changed);
    // Components of the old form run to 65535. Pure blue has hue 240 of 360, which is 0.67, with
    // full saturation; the third number is 1.00 because it is brightness, where lightness would
    // give 0.50.
    EXPECT_TRUE(S("hsla(0.67, 1.00, 1.00, 1.00)")->isEqual(migrated->objectForKey(S("com.orvane.xqlm.comment"))));
    // A hex colour moves to the new key with its text unchanged.
    EXPECT_TRUE(S("#00FF00")->isEqual(migrated->objectForKey(S("com.orvane.xqlm.keyword"))));
    EXPECT_NE(migrated->objectForKey(S("PrimaryHighlightColor")), nullptr);
    EXPECT_TRUE(S("#123456")->isEqual(migrated->objectForKey(S("com.orvane.xqlm.string"))));
    EXPECT_NE(migrated->objectForKey(S("com.orvane.xqlm.number")), nullptr);
    EXPECT_NE(migrated->objectForKey(S("ColorSchemeFormatVersion")), nullptr);
    for (const char* dropped : {"Color:Comment", "Color:Unknown", "One:Two:Three", "SpellingColor_Ruby",
                                "UseCustomHighlightColor_Ruby", "StringColor"})
        EXPECT_EQ(migrated->objectForKey(S(dropped)), nullptr) << dropped;
    // Ten entries went in. The unknown key, the three-part key and the two _Ruby keys are dropped,
    // which leaves six.
    EXPECT_EQ(migrated->count(), 6u);

    // A current scheme passes unchanged.
    NSDictionary* current = NSDictionary::dictionaryWithObject(S("#FFFFFF"), S("BackgroundColor"));
    // The flag is still true from the first migration, so the check below shows that the call
    // resets it when there is nothing to convert.
    NSDictionary* again = ConvertColorSchemeDictionary(current, &changed);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(again->isEqual(current));
    EXPECT_EQ(MigrateColorSchemeKeys(nullptr, &changed), nullptr);
}

}  // namespace
