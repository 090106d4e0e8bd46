// Colours, fonts and folder listings: the AppKit and Foundation values the
// preference store reads.

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSFileManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

TEST(NSColorTest, HueSaturationBrightnessAndRGBConvertBothWays) {
    struct Row {
        float h, s, b;
        float r, g, bl;
    };
    // Hue is a fraction of the full circle, so 1/3 is green and 2/3 blue. The largest component
    // equals the brightness and the smallest is brightness * (1 - saturation). For {1/6, 0.5, 1}
    // that gives 1 and 0.5, and yellow has red and green at the top: (1, 1, 0.5).
    const Row rows[] = {
        {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},    {1.0f / 3, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {2.0f / 3, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 0.5f},
        {0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f}, {1.0f / 6, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f},
    };
    for (const Row& row : rows) {
        // Half-transparent, so that the conversion at the end of the loop can show that alpha is
        // carried over.
        NSColor* hsb = NSColor::colorWithCalibratedHue(row.h, row.s, row.b, 0.5);
        EXPECT_NEAR(hsb->redComponent(), row.r, 1e-5);
        EXPECT_NEAR(hsb->greenComponent(), row.g, 1e-5);
        EXPECT_NEAR(hsb->blueComponent(), row.bl, 1e-5);
        EXPECT_FLOAT_EQ(hsb->hueComponent(), row.h);  // its own model answers exactly
        NSColor* rgb = NSColor::colorWithCalibratedRed(row.r, row.g, row.bl, 1);
        // A grey has three equal components and therefore no hue to recover, so the row with zero
        // saturation is left out of this check.
        if (row.s > 0) {
            EXPECT_NEAR(rgb->hueComponent(), row.h, 1e-5);
        }
        EXPECT_NEAR(rgb->saturationComponent(), row.s, 1e-5);
        EXPECT_NEAR(rgb->brightnessComponent(), row.b, 1e-5);
        EXPECT_FLOAT_EQ(hsb->colorUsingColorSpaceName(NSCalibratedRGBColorSpace)->alphaComponent(), 0.5f);
    }
    NSColor* white = NSColor::colorWithCalibratedWhite(0.75, 1);
    NSColor* asRGB = white->colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    EXPECT_EQ(asRGB->model(), NSColor::Model::kRGB);
    // White 0.75 turns into the same value in each RGB component.
    EXPECT_FLOAT_EQ(asRGB->greenComponent(), 0.75f);
    // A colour space it can't convert to is answered with null, so callers have to check the
    // result.
    EXPECT_EQ(white->colorUsingColorSpaceName(S("NSPatternColorSpace")), nullptr);
    EXPECT_TRUE(NSColor::colorWithCalibratedRed(1, 0, 0, 1)->isEqual(NSColor::colorWithCalibratedRed(1, 0, 0, 1)));
    // Both are pure red, but equality also looks at the model the colour was made in. Convert both
    // to one space before comparing by appearance.
    EXPECT_FALSE(NSColor::colorWithCalibratedRed(1, 0, 0, 1)->isEqual(NSColor::colorWithCalibratedHue(0, 1, 1, 1)));
}

// A family the system has, for the font tests.
QString SomeInstalledFamily() {
    QStringList families = QFontDatabase::families();
    // An empty string means that no font is installed; the tests check for it and skip themselves
    // instead of failing.
    return families.isEmpty() ? QString() : families.first();
}

TEST(NSFontTest, OnlyInstalledFontsAreMadeAndTheirMetricsAreReal) {
    QString family = SomeInstalledFamily();
    if (family.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // throughout the call.
    NSString* name = S(family.toUtf8().constData());
    NSFont* font = NSFont::fontWithName(name, 14);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->familyName()->isEqualToString(name));
    EXPECT_EQ(font->pointSize(), 14);
    EXPECT_GT(font->ascender(), 0);
    // The descender is measured from the baseline, and so it is negative.
    EXPECT_LT(font->descender(), 0);
    EXPECT_GT(font->maximumAdvancement().width, 0);
    EXPECT_GT(font->widthOfString(S("W")), 0);
    // Size 0 asks for the system font size, not for an invisible font.
    EXPECT_EQ(NSFont::fontWithName(name, 0)->pointSize(), NSFont::systemFontSize());
    // Family names are matched without regard to case.
    EXPECT_NE(NSFont::fontWithName(name->lowercaseString(), 12), nullptr);

    // An unknown family gives null, not a substitute font, and so does a null name.
    EXPECT_EQ(NSFont::fontWithName(S("No Such Font Family 12345"), 12), nullptr);
    EXPECT_EQ(NSFont::fontWithName(nullptr, 12), nullptr);
    EXPECT_TRUE(font->isEqual(NSFont::fontWithName(name, 14)));
    // Point size is part of equality, even within one family.
    EXPECT_FALSE(font->isEqual(NSFont::fontWithName(name, 15)));
}

TEST(NSFontTest, TheFixedPitchFontIsAnInstalledMonospacedFamily) {
    NSFont* fixed = NSFont::userFixedPitchFontOfSize(12);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->pointSize(), 12);
    // The pitch is checked only when the family named by the font is really installed; on a
    // machine without it, the test makes no claim about the pitch.
    if (QFontDatabase::families().contains(QString::fromUtf8(fixed->familyName()->UTF8String()))) {
        EXPECT_TRUE(fixed->isFixedPitch());
    }
    // Zero again picks a default, and the test asks only that it is a positive size.
    EXPECT_GT(NSFont::userFixedPitchFontOfSize(0)->pointSize(), 0);
}

TEST(NSFontTest, DescriptorsAreKeptAsSmallDictionaries) {
    QString family = SomeInstalledFamily();
    if (family.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    NSFont* font = NSFont::fontWithName(S(family.toUtf8().constData()), 11);
    NSDictionary* archive = font->fontDescriptor()->archivedDictionary();
    EXPECT_NE(archive->objectForKey(S("family")), nullptr);
    NSFontDescriptor* back = NSFontDescriptor::fontDescriptorWithArchivedDictionary(archive);
    ASSERT_NE(back, nullptr);
    // Size 0 here means the size kept in the descriptor, so the 11-point font comes back equal to
    // the one archived. A size other than 0, as in the check with 20 below, replaces the kept one.
    NSFont* again = NSFont::fontWithDescriptor(back, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isEqual(font));
    EXPECT_EQ(NSFont::fontWithDescriptor(back, 20)->pointSize(), 20);

    // A missing face of an installed family makes no font.
    NSMutableDictionary* noFace = NSMutableDictionary::dictionaryWithDictionary(archive);
    noFace->setObject(S("No Such Face"), S("face"));
    EXPECT_EQ(NSFont::fontWithDescriptor(NSFontDescriptor::fontDescriptorWithArchivedDictionary(noFace), 0), nullptr);

    // Two archives with one value of the wrong type each: a number where the family's text
    // belongs, and a text where the size's number belongs.
    NSMutableDictionary* numberFamily = NSMutableDictionary::dictionaryWithDictionary(archive);
    numberFamily->setObject(NSNumber::numberWithInt(3), S("family"));
    NSMutableDictionary* textSize = NSMutableDictionary::dictionaryWithDictionary(archive);
    textSize->setObject(S("12"), S("size"));
    // Four inputs are refused: a string that is no dictionary, an empty dictionary, and the two
    // with wrong types. The casts give the braced list a single element type, without which the
    // loop wouldn't compile.
    for (NSObject* bad : {static_cast<NSObject*>(S("Menlo")), static_cast<NSObject*>(NSDictionary::dictionary()),
                          static_cast<NSObject*>(numberFamily), static_cast<NSObject*>(textSize)})
        EXPECT_EQ(NSFontDescriptor::fontDescriptorWithArchivedDictionary(bad), nullptr);
}

TEST(NSFileManagerTest, ListsAFolderInNameOrderAndSkipsHiddenItemsWhenAsked) {
    fs::path folder = testsupport::MakeTemporaryFolder("listing");
    // "b.txt" is made before "a.txt", so a listing in order of creation would fail the comparison
    // below. Each temporary stream closes its file at the end of its statement.
    for (const char* name : {"b.txt", "a.txt", ".hidden"})
        std::ofstream(folder / name) << "x";
    fs::create_directory(folder / "sub");
    // This file should appear in neither listing, which shows that subfolders are not entered.
    std::ofstream(folder / "sub" / "inner") << "x";
    NSURL* url = NSURL::fileURLWithPath(S(folder.c_str()), true);

    NSArray* visible = NSFileManager::defaultManager()->contentsOfDirectoryAtURL(
        url, nullptr, NSDirectoryEnumerationSkipsHiddenFiles, nullptr);
    ASSERT_NE(visible, nullptr);
    std::vector<std::string> names;
    for (NSURL* item : NSArrayItems<NSURL>(visible))
        names.push_back(CFStringGetUTF8(item->lastPathComponent()));
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    // Index 2 is "sub", following the name order checked just above.
    EXPECT_TRUE(static_cast<NSURL*>(visible->objectAtIndex(2))->hasDirectoryPath());
    // Without the skip option ".hidden" is counted too: two text files, the hidden one and "sub"
    // make 4.
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtURL(url, nullptr, 0, nullptr)->count(), 4u);

    NSError* error = nullptr;
    // A missing folder gives null and fills in the error, unlike an empty array, which would mean
    // a folder with nothing in it.
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtURL(
                  NSURL::fileURLWithPath(S((folder / "missing").c_str()), true), nullptr, 0, &error),
              nullptr);
    ASSERT_NE(error, nullptr);
    // Starts as false, so the true seen below must have been written by the call.
    bool isFolder = false;
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(S((folder / "sub").c_str()), &isFolder));
    EXPECT_TRUE(isFolder);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(S((folder / "none").c_str())));
}

}  // namespace
