/*
 * Checks the properties that file URLs report for resource keys, and at the end the widths that
 * fonts give to text. Value asks for one key and demands that the call succeeds; Flag and Text
 * build on it and turn the answer into a bool or a string. The fixture gives each test a folder
 * with a five-byte file, a link to that folder and a hidden file. The tests open an autorelease
 * pool before they make URLs, because nothing here releases the objects they get back.
 */
#include "Graphics/NSFont.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSURLResourceValues.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The path string is released once the URL exists; the URL follows the Cocoa convention and is not
// the caller's to release.
NSURL* FileURL(const fs::path& path) {
    CFStringRef text = CFStringCreateWithUTF8(path.string());
    NSURL* url = NSURL::fileURLWithPath(const_cast<NSString*>(text));
    CFRelease(text);
    return url;
}

// Success with a null value is allowed and means that the item has no such property. A failed call
// is reported here together with the key's name.
id Value(const NSURL* url, NSString* key) {
    id value = nullptr;
    NSError* error = nullptr;
    EXPECT_TRUE(NSURLResourceValues::getResourceValue(url, &value, key, &error)) << CFStringGetUTF8(key);
    return value;
}

// A value that is missing or not a number reads as false.
bool Flag(const NSURL* url, NSString* key) {
    auto* number = NSDynamicCast<NSNumber>(Value(url, key));
    return number && number->boolValue();
}

// The "<nil>" marker keeps a missing string apart from an empty one.
std::string Text(id value) {
    auto* string = NSDynamicCast<NSString>(value);
    return string ? CFStringGetUTF8(string) : "<nil>";
}

class URLResourceValues : public ::testing::Test {
protected:
    void SetUp() override {
        // Links in the temporary path are resolved first, because later checks compare whole path
        // strings.
        root = fs::canonical(testsupport::MakeTemporaryFolder("resources"));
        fs::create_directory(root / "folder");
        std::ofstream(root / "folder" / "file.txt") << "12345";
        // This gives file.txt a second path, link/file.txt, which the parent and identity checks
        // use.
        fs::create_directory_symlink(root / "folder", root / "link");
        std::ofstream(root / ".hidden") << "";
    }
    fs::path root;
};

TEST_F(URLResourceValues, DescribeTheItemItself) {
    NSAutoreleasePool pool;
    NSURL* file = FileURL(root / "folder" / "file.txt");
    NSURL* folder = FileURL(root / "folder");
    NSURL* link = FileURL(root / "link");

    EXPECT_EQ(Text(Value(file, NSURLNameKey)), "file.txt");
    EXPECT_EQ(Text(Value(file, NSURLLocalizedNameKey)), "file.txt");
    EXPECT_EQ(Text(Value(file, NSURLPathKey)), (root / "folder" / "file.txt").string());
    EXPECT_TRUE(Flag(file, NSURLIsRegularFileKey));
    EXPECT_FALSE(Flag(file, NSURLIsDirectoryKey));
    EXPECT_TRUE(Flag(folder, NSURLIsDirectoryKey));
    EXPECT_TRUE(Flag(link, NSURLIsSymbolicLinkKey));
    // The link points to a folder, yet it is described as a link: the last component is not
    // followed.
    EXPECT_FALSE(Flag(link, NSURLIsDirectoryKey));
    EXPECT_TRUE(Flag(FileURL(root / ".hidden"), NSURLIsHiddenKey));
    EXPECT_FALSE(Flag(file, NSURLIsHiddenKey));
    EXPECT_FALSE(Flag(folder, NSURLIsVolumeKey));
    EXPECT_TRUE(Flag(FileURL("/"), NSURLIsVolumeKey));
    // The fixture wrote "12345", hence five bytes.
    EXPECT_EQ(NSDynamicCast<NSNumber>(Value(file, NSURLFileSizeKey))->longLongValue(), 5);
    // A folder has no file size, and an unknown key has no value; both succeed with null instead
    // of failing.
    EXPECT_EQ(Value(folder, NSURLFileSizeKey), nullptr);
    EXPECT_EQ(Text(Value(file, NSURLTypeIdentifierKey)), "public.plain-text");
    EXPECT_EQ(Text(Value(folder, NSURLTypeIdentifierKey)), "public.folder");
    EXPECT_EQ(Value(file, NSSTR("NSURLSomethingElseKey")), nullptr);

    // The parent is reached through the link but reported as the real folder, so links above the
    // item are resolved.
    auto* parent = NSDynamicCast<NSURL>(Value(FileURL(root / "link" / "file.txt"), NSURLParentDirectoryURLKey));
    ASSERT_TRUE(parent);
    EXPECT_EQ(CFStringGetUTF8(parent->path()), (root / "folder").string());
    EXPECT_EQ(Value(FileURL("/"), NSURLParentDirectoryURLKey), nullptr);
    EXPECT_TRUE(Value(file, NSURLVolumeNameKey));
    EXPECT_TRUE(NSDynamicCast<NSURL>(Value(file, NSURLVolumeURLKey)));
}

// Two paths to one file must give equal identifiers and another file a different one. The volume
// identifier is compared with the device number from stat.
TEST_F(URLResourceValues, IdentifyItemsByDeviceAndInode) {
    NSAutoreleasePool pool;
    id direct = Value(FileURL(root / "folder" / "file.txt"), NSURLFileResourceIdentifierKey);
    id throughLink = Value(FileURL(root / "link" / "file.txt"), NSURLFileResourceIdentifierKey);
    id other = Value(FileURL(root / ".hidden"), NSURLFileResourceIdentifierKey);
    ASSERT_TRUE(direct && throughLink && other);
    EXPECT_TRUE(direct->isEqual(throughLink));
    EXPECT_FALSE(direct->isEqual(other));

    struct stat info {};
    ASSERT_EQ(stat(root.c_str(), &info), 0);
    auto* volume = NSDynamicCast<NSNumber>(Value(FileURL(root), NSURLVolumeIdentifierKey));
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->unsignedLongLongValue(), static_cast<unsigned long long>(info.st_dev));
}

TEST_F(URLResourceValues, ReadFinderInformationFromItsAttribute) {
    NSAutoreleasePool pool;
    NSURL* file = FileURL(root / "folder" / "file.txt");
    // A file without the attribute still yields data: 32 zero bytes, not null.
    auto* none = NSDynamicCast<NSData>(Value(file, kNSURLFinderInfoKey));
    ASSERT_TRUE(none);
    ASSERT_EQ(none->length(), 32u);
    for (NSUInteger i = 0; i < 32; ++i)
        EXPECT_EQ(static_cast<const UInt8*>(none->bytes())[i], 0);

    // Eight bytes are given and the remaining 24 are zero, which makes up the full 32.
    UInt8 info[32] = {'T', 'E', 'X', 'T', 'Q', 'L', 'T', '1'};
    // Not every file system takes user attributes, so a refusal skips the rest of the test.
    if (setxattr((root / "folder" / "file.txt").c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << errno;
    auto* data = NSDynamicCast<NSData>(Value(file, kNSURLFinderInfoKey));
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(static_cast<const char*>(data->bytes()), 8), "TEXTQLT1");
}

TEST_F(URLResourceValues, ReportWhatCannotBeRead) {
    NSAutoreleasePool pool;
    // A stale value is put in beforehand, so the null check proves that the failing call cleared
    // it.
    id value = NSSTR("stale");
    NSError* error = nullptr;
    EXPECT_FALSE(NSURLResourceValues::getResourceValue(FileURL(root / "missing"), &value, NSURLNameKey, &error));
    EXPECT_EQ(value, nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(CFStringGetUTF8(error->domain()), "NSCocoaErrorDomain");
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
    // The Cocoa error wraps the system's own error, whose code is the errno value.
    auto* underlying = NSDynamicCast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->code(), ENOENT);

    // Cleared so that the check below can only pass on an error from the second call.
    error = nullptr;
    EXPECT_FALSE(NSURLResourceValues::getResourceValue(NSURL::URLWithString(NSSTR("http://example.com/")), &value,
                                                       NSURLNameKey, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadUnsupportedSchemeError);

    NSArray* keys = NSArray::arrayWithObjects(NSURLNameKey, NSURLFileSizeKey, NSURLIsDirectoryKey);
    // Keys without a value are left out of the dictionary, and the error pointer may be null.
    NSDictionary* values = NSURLResourceValues::resourceValuesForKeys(FileURL(root / "folder"), keys, nullptr);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->count(), 2u);  // a folder has no file size
}

// Which fonts are installed varies, so widths are compared with each other and not with fixed
// numbers. Size 0 stands for the standard system size.
TEST(Fonts, MeasureText) {
    NSAutoreleasePool pool;
    NSFont* font = NSFont::systemFontOfSize(0);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), NSFont::systemFontSize());
    EXPECT_EQ(font->widthOfString(NSSTR("")), 0);
    EXPECT_EQ(font->widthOfString(nullptr), 0);
    CGFloat narrow = font->widthOfString(NSSTR("iii"));
    CGFloat wide = font->widthOfString(NSSTR("WWWWWW"));
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    NSFont* larger = NSFont::systemFontOfSize(26);
    EXPECT_GT(larger->widthOfString(NSSTR("WWWWWW")), wide);
    // An unknown family gives null and no substitute font.
    EXPECT_EQ(NSFont::fontWithName(NSSTR("No Such Family 12345"), 12), nullptr);
    NSFont* fixed = NSFont::userFixedPitchFontOfSize(12);
    // In a fixed-pitch font four narrow letters are as wide as four broad ones.
    EXPECT_DOUBLE_EQ(fixed->widthOfString(NSSTR("iiii")), fixed->widthOfString(NSSTR("WWWW")));
}

}  // namespace
