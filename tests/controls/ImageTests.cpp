// Images of the interface: loading by name and from folders through the
// caches, scaling, transforms, tints and rotation, and drawing into a
// CoreGraphics context, checked on the pixels of bitmap contexts.

#include "controls/NSImage-XQExtensions.h"
#include "controls/XQUUID.h"

#include "TestBitmap.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace NSImageXQExtensions;

namespace {

using Pixel = std::array<int, 4>;  // red, green, blue, alpha (premultiplied)
constexpr Pixel kClear = {0, 0, 0, 0};
constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr Pixel kWhite = {255, 255, 255, 255};

using testsupport::Bitmap;

// The image drawn upright into a bitmap of its own size.
std::unique_ptr<Bitmap> Render(NSImage* image) {
    NSSize size = image->size();
    auto bitmap = std::make_unique<Bitmap>(size_t(size.width), size_t(size.height));
    // The bounds equal the image's size, so one point becomes one pixel and nothing is resampled.
    CGRect bounds = CGRectMake(0, 0, size.width, size.height);
    drawInCGContext(image, bitmap->context(), &bounds);
    return bitmap;
}

::testing::AssertionResult Near(Pixel actual, Pixel expected) {
    // Two steps of leeway per channel: half of 255 is 127.5, and blending may land on either side
    // of it.
    for (int i = 0; i < 4; ++i)
        if (std::abs(actual[i] - expected[i]) > 2)
            return ::testing::AssertionFailure() << "pixel " << actual[0] << "," << actual[1] << "," << actual[2]
                                                 << "," << actual[3] << " instead of " << expected[0] << ","
                                                 << expected[1] << "," << expected[2] << "," << expected[3];
    return ::testing::AssertionSuccess();
}

// A rectangle to fill. Areas are painted in list order, so a later one would cover an earlier one.
struct Area {
    NSRect rect;  // in the image's own space (origin at the bottom left)
    NSColor* color;
};

// An image of the size with the areas filled (autoreleased).
NSImage* MakeImage(NSSize size, std::vector<Area> areas) {
    auto* image = new NSImage(size);
    // Drawing goes into the image between lockFocus and unlockFocus; the two calls must stay
    // paired.
    image->lockFocus();
    for (const Area& area : areas) {
        area.color->set();
        NSRectFill(area.rect);
    }
    image->unlockFocus();
    // The pool takes over the reference from new, so a caller needs an NSAutoreleasePool in place
    // and must not release the image.
    return static_cast<NSImage*>(image->autorelease());
}

NSImage* Solid(CGFloat width, CGFloat height, NSColor* color) {
    return MakeImage(NSMakeSize(width, height), {{NSMakeRect(0, 0, width, height), color}});
}

NSColor* Red() { return NSColor::colorWithCalibratedRed(1, 0, 0, 1); }
NSColor* Blue() { return NSColor::colorWithCalibratedRed(0, 0, 1, 1); }

// The flag marks the URL as a folder, so that file names are appended below it and do not replace
// its last part.
NSURL* FolderURL(const std::filesystem::path& path) {
    return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.c_str()), true);
}

// Without options copy_file throws when the target exists, so a test must use a fresh name in its
// folder.
void CopyFixture(const char* fixture, const std::filesystem::path& to) {
    std::filesystem::copy_file(testsupport::Fixture(std::string("images/") + fixture), to);
}

// A name no other test uses: the caches live as long as the process.
NSString* UniqueName(const char* base) { return NSString::stringWithFormat(NSSTR("%s-%@"), base, XQUUID::UUIDString()); }

// Copies the bytes, so the result stays valid after the pool has drained.
std::string Utf8(NSString* text) { return text->UTF8String(); }

// --- Loading ---------------------------------------------------------------------------

TEST(ImageLoadingTest, ExtensionIsLoggedAndTIFFComesBeforePNG) {
    NSAutoreleasePool pool;
    auto folder = testsupport::MakeTemporaryFolder("images");
    NSString* name = UniqueName("icon");
    // Red is stored under .tiff and blue under .png, so the colour of the loaded image tells which
    // file was read.
    CopyFixture("red-8x8.png", folder / (Utf8(name) + ".tiff"));  // read by its content
    CopyFixture("blue-8x8.png", folder / (Utf8(name) + ".png"));
    testing::internal::CaptureStderr();
    // The name asks for .png, yet the red .tiff must come back: the extension is logged and
    // dropped, and the search goes through its usual order.
    NSImage* image = imageFromResource(NSString::stringWithFormat(NSSTR("%@.png"), name), FolderURL(folder));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("imageFromMainBundleResource: a path extension was supplied: " + Utf8(name) +
                       ".png. Please don't do this."),
              std::string::npos);
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(Render(image)->at(4, 4), kRed));
    // Asked for without the extension, the very same object returns, so the cache entry belongs to
    // the bare name.
    EXPECT_EQ(imageFromResource(name, FolderURL(folder)), image);
}

TEST(ImageLoadingTest, MissingResourceIsLookedForAgainAndTheFirstFolderWins) {
    NSAutoreleasePool pool;
    auto first = testsupport::MakeTemporaryFolder("images");
    auto second = testsupport::MakeTemporaryFolder("images");
    NSString* name = UniqueName("badge");
    // This first miss must not be remembered, or the picture copied in later would never be found.
    EXPECT_EQ(imageFromResource(name, FolderURL(first)), nullptr);
    std::filesystem::path garbage = first / (Utf8(name) + ".jpg");
    // A file with a matching name but unreadable content counts as a miss. It stays in the folder,
    // so the later search also has to get past it to the .png.
    std::ofstream(garbage) << "not an image";
    EXPECT_EQ(imageFromResource(name, FolderURL(first)), nullptr);

    CopyFixture("green-4x4.png", first / (Utf8(name) + ".png"));
    CopyFixture("blue-8x8.png", second / (Utf8(name) + ".png"));
    NSImage* found = imageFromResource(name, FolderURL(first));
    ASSERT_TRUE(found);
    // A width of 4 identifies the green picture of the first folder; the blue one in the second
    // folder is 8 wide.
    EXPECT_EQ(found->size().width, 4);
    // The second folder has its own picture of that name, but the cache goes by the name alone and
    // answers with the one found before.
    EXPECT_EQ(imageFromResource(name, FolderURL(second)), found);
}

TEST(ImageLoadingTest, SmallRepresentationsJoinTheNamedImage) {
    NSAutoreleasePool pool;
    NSString* name = UniqueName("gear");
    NSImage* big = Solid(32, 32, Red());
    NSImage* small = Solid(16, 16, Blue());
    // Both images have to be registered by name, since imageNamed finds the small one through the
    // "_small" suffix. setName fails when a name is taken, hence the unique base.
    ASSERT_TRUE(big->setName(name));
    ASSERT_TRUE(small->setName(NSString::stringWithFormat(NSSTR("%@_small"), name)));
    EXPECT_EQ(imageNamed(name, false), big);
    NSImage* both = imageNamed(name, true);
    ASSERT_TRUE(both);
    // The two sizes are joined in a new image, so the registered big one keeps its single picture.
    EXPECT_NE(both, big);
    EXPECT_EQ(both->representations()->count(), 2u);
    // The joined image is cached: a second request gives the same object.
    EXPECT_EQ(imageNamed(name, true), both);
    EXPECT_EQ(smallestRepresentation(both)->size().width, 16);
    // Drawn small, the small picture shows.
    NSImage* shown = imageByScalingToSize(both, NSMakeSize(16, 16));
    EXPECT_TRUE(Near(Render(shown)->at(8, 8), kBlue));

    NSString* lone = UniqueName("lone");
    NSImage* single = Solid(8, 8, Red());
    single->setName(lone);
    EXPECT_EQ(imageNamed(lone, true), single);  // no small one: the image itself, not cached
    // An image to which nothing was drawn has no representation to pick from. It comes from new
    // without autorelease, so the test releases it.
    NSImage* empty = new NSImage(NSMakeSize(4, 4));
    EXPECT_EQ(smallestRepresentation(empty), nullptr);
    empty->release();
}

// --- Scaling --------------------------------------------------------------------------

TEST(ImageScalingTest, PictureKeepsItsProportionsCentredAndRoundedUp) {
    NSAutoreleasePool pool;
    // Both pictures are scaled by 16/32. In the second case 16 - 7 = 9 points are left over; half
    // is 4.5, rounded up to 5 below, which leaves 4 above. So the picture starts at row 4 as in
    // the first case but ends at row 10.
    struct Case {
        CGFloat width, height;
        size_t firstRow, lastRow;  // rows of the picture, counted from the top
    } cases[] = {
        {32, 16, 4, 11},  // 16 x 8, 4 points above the bottom
        {32, 14, 4, 10},  // 16 x 7, ceil(4.5) = 5 points above the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        NSImage* scaled = imageByScalingToSize(Solid(c.width, c.height, Red()), NSMakeSize(16, 16));
        ASSERT_TRUE(CGSizeEqualToSize(scaled->size(), NSMakeSize(16, 16)));
        auto bitmap = Render(scaled);
        // The rows just outside the picture must be clear and those just inside red, so a shift by
        // one row fails.
        EXPECT_TRUE(Near(bitmap->at(8, c.firstRow - 1), kClear));
        EXPECT_TRUE(Near(bitmap->at(8, c.firstRow), kRed));
        EXPECT_TRUE(Near(bitmap->at(8, c.lastRow), kRed));
        EXPECT_TRUE(Near(bitmap->at(8, c.lastRow + 1), kClear));
        // Columns 0 and 15 are the outermost ones: the picture fills the whole width.
        EXPECT_TRUE(Near(bitmap->at(0, c.firstRow), kRed));
        EXPECT_TRUE(Near(bitmap->at(15, c.lastRow), kRed));
    }
    NSImage* same = Solid(10, 10, Red());
    // Even when the size already fits, the result is a new image and not the source.
    NSImage* copy = imageByScalingToSize(same, NSMakeSize(10, 10));
    EXPECT_NE(copy, same);
    EXPECT_TRUE(CGSizeEqualToSize(copy->size(), same->size()));
}

// --- Transforms -------------------------------------------------------------------------

// Red on the left half, transparent on the right.
NSImage* HalfRed() { return MakeImage(NSMakeSize(8, 8), {{NSMakeRect(0, 0, 4, 8), Red()}}); }

TEST(ImageTransformTest, TransformsAreCachedUnderTheSourceName) {
    NSAutoreleasePool pool;
    NSImage* source = HalfRed();
    // The source starts without a name. The first transform gives it a UUID as its name, which
    // serves as the cache key and must stay the same on later calls.
    ASSERT_EQ(source->name(), nullptr);
    NSImage* pressed = imageByApplyingTransform(source, kImageTransformDarker);
    NSString* name = source->name();
    ASSERT_TRUE(name);
    EXPECT_TRUE(XQUUID::UUIDWithString(name));
    EXPECT_EQ(imageByApplyingTransform(source, kImageTransformDarker), pressed);
    EXPECT_EQ(source->name(), name);

    // The plain transform is not cached: two calls give two images, neither of them the source.
    NSImage* plain1 = imageByApplyingTransform(source, kImageTransformNone);
    NSImage* plain2 = imageByApplyingTransform(source, kImageTransformNone);
    EXPECT_NE(plain1, plain2);
    EXPECT_NE(plain1, source);

    // Darker halves the red, 255 to 128. Lighter goes halfway to white, lifting green and blue
    // from 0 to 128. The value 3 comes out like lighter, and 4 leaves the colour alone.
    struct Case {
        unsigned transform;
        Pixel opaque;
    } cases[] = {{kImageTransformDarker, {128, 0, 0, 255}},
                 {kImageTransformLighter, {255, 128, 128, 255}},
                 {3, {255, 128, 128, 255}},
                 {4, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform);
        auto bitmap = Render(imageByApplyingTransform(source, c.transform));
        EXPECT_TRUE(Near(bitmap->at(1, 4), c.opaque));
        // Column 6 is in the transparent half of the source; a tint painted over the whole canvas
        // would show up here.
        EXPECT_TRUE(Near(bitmap->at(6, 4), kClear));  // only opaque pixels change
    }
}

TEST(ImageTransformTest, CacheKeepsTheMostRecentNames) {
    NSAutoreleasePool pool;
    NSImage* first = Solid(2, 2, Red());
    NSImage* firstLighter = imageByApplyingTransform(first, kImageTransformLighter);
    // Each Solid is a new image and so brings a name of its own. With the first one that makes one
    // name more than the limit, which pushes out the oldest.
    for (size_t i = 0; i < kTransformedImageCacheLimit; ++i)
        imageByApplyingTransform(Solid(2, 2, Blue()), kImageTransformLighter);
    // Pushed out, yet valid until the pool drains; asked again, made anew.
    EXPECT_TRUE(Near(Render(firstLighter)->at(1, 1), {255, 128, 128, 255}));
    // The pool still holds the old image, so its address cannot be reused and a different pointer
    // really means a new image.
    EXPECT_NE(imageByApplyingTransform(first, kImageTransformLighter), firstLighter);
}

TEST(ImageTransformTest, RotationTurnsTheCanvas) {
    NSAutoreleasePool pool;
    NSImage* source = Solid(30, 10, Red());
    // Quarter turns swap the sides, with -90 and 270 alike, and a half turn keeps them. The angles
    // in between, 45 and 400, get a square canvas of 50 by 50 here.
    struct Case {
        float degrees;
        CGFloat width, height;
    } cases[] = {{90, 10, 30}, {45, 50, 50}, {180, 30, 10}, {-90, 10, 30}, {270, 10, 30}, {400, 50, 50}};
    for (const Case& c : cases) {
        NSImage* rotated = imageRotatedByDegrees(source, c.degrees);
        EXPECT_TRUE(CGSizeEqualToSize(rotated->size(), NSMakeSize(c.width, c.height))) << c.degrees;
    }
    // Whole turns give back the source itself and not a copy, unlike the plain transform and a
    // scaling to the same size.
    EXPECT_EQ(imageRotatedByDegrees(source, 720), source);
    EXPECT_EQ(imageRotatedByDegrees(source, -360), source);

    // Red on the left, blue on the right; a quarter turn counter-clockwise
    // brings the left end to the bottom.
    NSImage* twoTone =
        MakeImage(NSMakeSize(30, 10), {{NSMakeRect(0, 0, 15, 10), Red()}, {NSMakeRect(15, 0, 15, 10), Blue()}});
    auto quarter = Render(imageRotatedByDegrees(twoTone, 90));
    // The bitmap counts rows from the top, so row 25 of 30 is near the bottom, where the red left
    // end must be, and row 4 is near the top.
    EXPECT_TRUE(Near(quarter->at(5, 25), kRed));
    EXPECT_TRUE(Near(quarter->at(5, 4), kBlue));
    auto half = Render(imageRotatedByDegrees(twoTone, 180));
    // After half a turn the ends have changed places: red at column 25, blue at column 4.
    EXPECT_TRUE(Near(half->at(25, 5), kRed));
    EXPECT_TRUE(Near(half->at(4, 5), kBlue));
}

TEST(ImageTintTest, OpaqueColoursTintAtHalfStrength) {
    NSAutoreleasePool pool;
    NSImage* white = MakeImage(NSMakeSize(8, 8), {{NSMakeRect(0, 0, 4, 8), NSColor::whiteColor()}});
    // An opaque colour is laid on at 0.5, so white keeps 255 x 0.5 = 128 in green and blue. A
    // colour with an alpha of its own uses that: at 0.3, 255 x 0.7 = 178.5 remains, rounded to
    // 179.
    struct Case {
        NSColor* color;
        Pixel opaque;
    } cases[] = {{Red(), {255, 128, 128, 255}},
                 {NSColor::colorWithCalibratedRed(1, 0, 0, 0.3), {255, 179, 179, 255}}};
    for (const Case& c : cases) {
        auto bitmap = Render(imageTintedWithColor(white, c.color));
        EXPECT_TRUE(Near(bitmap->at(1, 1), c.opaque));
        EXPECT_TRUE(Near(bitmap->at(6, 1), kClear));
    }
    // Without a colour the result is an unchanged copy, still not the source itself.
    NSImage* untinted = imageTintedWithColor(white, nullptr);
    EXPECT_NE(untinted, white);
    EXPECT_TRUE(Near(Render(untinted)->at(1, 1), kWhite));
}

TEST(ImageTintTest, FinderTintDarkensOnlyThePicture) {
    NSAutoreleasePool pool;
    NSImage* white = MakeImage(NSMakeSize(8, 8), {{NSMakeRect(0, 0, 4, 8), NSColor::whiteColor()}});
    NSImage* tinted = imageTintedAsFinderIconWithColor(white, NSColor::colorWithCalibratedRed(1, 0.5, 0, 1),
                                                       NSMakeSize(16, 16));
    ASSERT_TRUE(CGSizeEqualToSize(tinted->size(), NSMakeSize(16, 16)));
    auto bitmap = Render(tinted);
    // Plus-darker takes what both colours lack from full white. White lacks nothing, so the tint
    // comes through as it is: 0.5 in green gives 128.
    EXPECT_TRUE(Near(bitmap->at(2, 8), {255, 128, 0, 255}));  // white plus-darker the colour
    // The image was doubled to 16 points, so its transparent half now covers columns 8 to 15.
    EXPECT_TRUE(Near(bitmap->at(12, 8), kClear));
}

// --- Drawing --------------------------------------------------------------------------

TEST(ImageDrawingTest, ClassicBoundsPlaceTheImageUprightWithItsOpacity) {
    NSAutoreleasePool pool;
    // Red above blue in the image's own space (y grows upward).
    NSImage* image =
        MakeImage(NSMakeSize(6, 4), {{NSMakeRect(0, 2, 6, 2), Red()}, {NSMakeRect(0, 0, 6, 2), Blue()}});
    Bitmap bitmap(12, 8);
    // Top 2, left 3, bottom 6, right 9: the image lands unscaled in columns 3 to 8 and rows 2 to
    // 5, red in rows 2 and 3, blue in 4 and 5. The two clear pixels checked are one column to the
    // left and one row below.
    drawInCGContext(image, bitmap.context(), Rect(2, 3, 6, 9));
    EXPECT_TRUE(Near(bitmap.at(3, 2), kRed));
    EXPECT_TRUE(Near(bitmap.at(8, 5), kBlue));
    EXPECT_TRUE(Near(bitmap.at(2, 2), kClear));
    EXPECT_TRUE(Near(bitmap.at(3, 6), kClear));

    Bitmap faint(6, 4);
    CGRect bounds = CGRectMake(0, 0, 6, 4);
    drawInCGContext(image, faint.context(), &bounds, 0.5f);
    // The pixels are premultiplied, so half opacity halves the red along with the alpha.
    EXPECT_TRUE(Near(faint.at(1, 0), {128, 0, 0, 128}));
    // The graphics context in force before is in force again.
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
}

}  // namespace
