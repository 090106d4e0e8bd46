/*
 * Tests reading, writing and removing extended attributes on real files, and the rule that decides
 * whether they should be written at all. The first tests go through the CFURL functions and the
 * file manager wrappers, with one look at the raw attribute underneath. The later ones turn a
 * preference value into a writing mode and then ask for a decision by file, URL or volume. Tests
 * that need files make their own temporary folder, so they share only the attribute name and can
 * run in any order. System failures are expected as kPOSIXErrorStatusBase plus the errno value.
 */
#include "FileTestSupport.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSError.h"
#include "TestSupport.h"
#include "foundation/ExtendedAttributes.h"
#include "foundation/FileNames.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

using namespace filetests;

namespace {

// Callers give the name without a namespace; the "user." prefix is added when it reaches the file
// system, as the raw read in the first test shows.
const CFStringRef kStateName = CFSTR("com.orvane:ZendrelStateData");

// Copies by length, so zero bytes inside the value are kept. A null reference becomes "(null)",
// which turns a failed read into a readable mismatch instead of a crash.
std::string Bytes(CFDataRef data) {
    return data ? std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                              static_cast<size_t>(CFDataGetLength(data)))
                : std::string("(null)");
}

// The caller owns the result and releases it.
CFDataRef MakeData(const std::string& bytes) {
    return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                        static_cast<CFIndex>(bytes.size()));
}

TEST(ExtendedAttributes, RoundTripUnderTheUserNamespace) {
    auto folder = testsupport::MakeTemporaryFolder("xattr");
    WriteFile(folder / "doc.txt", "x");
    URLFor url(folder / "doc.txt");
    // The length is given because the literal has a zero byte in it; without it the string would
    // end after "pos". The value checks that attributes are treated as bytes and not as C strings.
    CFDataRef value = MakeData(std::string("pos\0ition", 9));
    ASSERT_EQ(CFURLSetExtendedAttribute(url, kStateName, value), noErr);
    CFRelease(value);
    char raw[16];
    // Reads past the tested functions to check the real name and the size, 9 bytes with nothing
    // appended.
    EXPECT_EQ(getxattr((folder / "doc.txt").c_str(), "user.com.orvane:ZendrelStateData", raw, sizeof raw), 9);

    // Starts as an error so that the check for noErr proves the call sets it on success.
    OSStatus err = -1;
    CFDataRef read = CFURLCopyExtendedAttribute(url, true, kStateName, &err);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(Bytes(read), std::string("pos\0ition", 9));
    CFRelease(read);

    // Empty data is a value, not a failure.
    CFDataRef empty = MakeData("");
    ASSERT_EQ(CFURLSetExtendedAttribute(url, kStateName, empty), noErr);
    CFRelease(empty);
    // Both the pointer and the status are checked: null is kept for failures, so an empty value
    // must come back as a data object of length 0.
    read = CFURLCopyExtendedAttribute(url, false, kStateName, &err);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(CFDataGetLength(read), 0);
    CFRelease(read);

    ASSERT_EQ(CFURLRemoveExtendedAttribute(url, kStateName), noErr);
    EXPECT_EQ(CFURLCopyExtendedAttribute(url, true, kStateName, &err), nullptr);
    // A missing attribute is reported the same way by a read and by a second removal, so a caller
    // can recognize it in both.
    EXPECT_EQ(err, kPOSIXErrorStatusBase + ENODATA);
    EXPECT_EQ(CFURLRemoveExtendedAttribute(url, kStateName), kPOSIXErrorStatusBase + ENODATA);
}

TEST(ExtendedAttributes, TextInTheEncodingAsked) {
    auto folder = testsupport::MakeTemporaryFolder("xattr text");
    WriteFile(folder / "doc.txt", "x");
    URLFor url(folder / "doc.txt");
    // The accented letter takes two bytes in UTF-8, five in all, and one byte in Mac Roman, four
    // in all. The second write replaces the first value under the same name.
    ASSERT_EQ(CFURLSetExtendedAttributeString(url, kStateName, CFSTR("café"), kCFStringEncodingUTF8), noErr);
    CFDataRef read = CFURLCopyExtendedAttribute(url, true, kStateName, nullptr);
    EXPECT_EQ(Bytes(read), "caf\xC3\xA9");  // no terminating zero
    CFRelease(read);
    ASSERT_EQ(CFURLSetExtendedAttributeString(url, kStateName, CFSTR("café"), kCFStringEncodingMacRoman), noErr);
    read = CFURLCopyExtendedAttribute(url, true, kStateName, nullptr);
    EXPECT_EQ(Bytes(read), "caf\x8E");
    CFRelease(read);
    // These characters do not exist in Mac Roman, so the text cannot be converted and the call
    // reports an error.
    EXPECT_EQ(CFURLSetExtendedAttributeString(url, kStateName, CFSTR("日本"), kCFStringEncodingMacRoman),
              coreFoundationUnknownErr);
    // A null name, text or URL is refused with paramErr, which differs from the errno-based
    // statuses of the file system.
    EXPECT_EQ(CFURLSetExtendedAttributeString(url, nullptr, CFSTR("x"), kCFStringEncodingUTF8), paramErr);
    EXPECT_EQ(CFURLSetExtendedAttributeString(url, kStateName, nullptr, kCFStringEncodingUTF8), paramErr);
    EXPECT_EQ(CFURLSetExtendedAttribute(nullptr, kStateName, nullptr), paramErr);
    EXPECT_EQ(CFURLRemoveExtendedAttribute(nullptr, kStateName), paramErr);
}

TEST(ExtendedAttributes, LinksAreFollowedOnlyWhenAsked) {
    auto folder = testsupport::MakeTemporaryFolder("xattr link");
    WriteFile(folder / "target", "x");
    // The link's target is relative, so it is resolved from the folder that holds the link.
    fs::create_symlink("target", folder / "link");
    URLFor link(folder / "link");
    // Writing takes no follow argument and goes through the link to the target.
    ASSERT_EQ(CFURLSetExtendedAttributeString(link, kStateName, CFSTR("on the target"), kCFStringEncodingUTF8),
              noErr);
    CFDataRef followed = CFURLCopyExtendedAttribute(link, true, kStateName, nullptr);
    EXPECT_EQ(Bytes(followed), "on the target");
    CFRelease(followed);
    OSStatus err = noErr;
    // With false the link itself is examined. It has no attribute, so the value just read through
    // it is not found.
    EXPECT_EQ(CFURLCopyExtendedAttribute(link, false, kStateName, &err), nullptr);  // the link's own: none
    EXPECT_EQ(err, kPOSIXErrorStatusBase + ENODATA);
}

TEST(ExtendedAttributes, TheFileManagerCategoryReportsStatusesAsErrors) {
    auto folder = testsupport::MakeTemporaryFolder("xattr category");
    WriteFile(folder / "doc.txt", "x");
    URLFor url(folder / "doc.txt");
    NSAutoreleasePool pool;
    NSError* error = nullptr;
    // NSString and CFString are interchangeable, but the CF reference is const, so the cast is
    // needed to pass the same name.
    NSString* name = const_cast<NSString*>(kStateName);
    EXPECT_TRUE(NSFileManagerExtendedAttributes::setExtendedAttributeWithName(nullptr, name, url.get(),
                                                                              NSSTR("folds"), &error));
    NSData* data = NSFileManagerExtendedAttributes::extendedAttributeWithName(nullptr, name, url.get(), true, &error);
    EXPECT_EQ(Bytes(data), "folds");
    EXPECT_TRUE(NSFileManagerExtendedAttributes::removeExtendedAttributeWithName(nullptr, name, url.get(), &error));
    // The attribute is already gone, so this second removal fails and fills in the error checked
    // below.
    EXPECT_FALSE(NSFileManagerExtendedAttributes::removeExtendedAttributeWithName(nullptr, name, url.get(), &error));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->domain()->isEqualToString(NSOSStatusErrorDomain));
    // The status is passed on unchanged as the error code, so the number is the same as from the
    // CFURL functions.
    EXPECT_EQ(error->code(), kPOSIXErrorStatusBase + ENODATA);
    EXPECT_EQ(CFDictionaryGetCount(error->userInfo()), 0);
    // A caller that does not want the error may pass null for it; the failure then shows only in
    // the null result.
    EXPECT_EQ(NSFileManagerExtendedAttributes::extendedAttributeWithName(nullptr, name, url.get(), true, nullptr),
              nullptr);
}

TEST(ExtendedAttributeWriting, ModesFromThePreferenceValue) {
    const SInt32 one = 1;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &one);
    // Only the exact strings "Always" and "Never" select those modes. Other capitals, an empty
    // string, a value of another type and no value all fall back to the smart mode, so a damaged
    // preference does no harm to the decision.
    struct Case {
        CFTypeRef value;
        ExtendedAttributeWritingMode mode;
    } cases[] = {
        {CFSTR("Always"), ExtendedAttributeWritingMode::kAlways},
        {CFSTR("Never"), ExtendedAttributeWritingMode::kNever},
        {CFSTR("always"), ExtendedAttributeWritingMode::kSmart},
        {CFSTR(""), ExtendedAttributeWritingMode::kSmart},
        {number, ExtendedAttributeWritingMode::kSmart},
        {nullptr, ExtendedAttributeWritingMode::kSmart},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtendedAttributeWritingModeForValue(c.value), c.mode);
    CFRelease(number);
    // Without a preference store the preference is missing: the smart rule.
    EXPECT_EQ(GetExtendedAttributeWritingMode(), ExtendedAttributeWritingMode::kSmart);
}

TEST(ExtendedAttributeWriting, DecisionsPerMode) {
    auto folder = testsupport::MakeTemporaryFolder("xattr policy");
    WriteFile(folder / "doc.txt", "x");
    FSRef file = RefFor(folder / "doc.txt");
    // A precondition for the smart results below: on a volume without attribute support they would
    // be false, so the test stops here instead.
    ASSERT_TRUE(FSRefVolumeSupportsExtendedAttributes(&file));  // the temporary HOME's volume keeps them
    EXPECT_FALSE(FSRefHasExtendedAttributes(&file));
    using Mode = ExtendedAttributeWritingMode;
    EXPECT_TRUE(ShouldWriteExtendedAttributes(Mode::kAlways, &file));
    EXPECT_FALSE(ShouldWriteExtendedAttributes(Mode::kNever, &file));
    EXPECT_TRUE(ShouldWriteExtendedAttributes(Mode::kSmart, &file));
    EXPECT_TRUE(ShouldWriteExtendedAttributes(&file));  // the smart rule, read from the preference

    // A file that does not exist yet: its folder's volume decides.
    URLFor future(folder / "not yet.txt");
    EXPECT_TRUE(URLShouldWriteExtendedAttributes(Mode::kSmart, future));
    EXPECT_FALSE(URLShouldWriteExtendedAttributes(Mode::kNever, future));
    // With the folder missing too, there is no volume to ask, and the smart mode answers no.
    URLFor nowhere(folder / "no such folder/file.txt");
    EXPECT_FALSE(URLShouldWriteExtendedAttributes(Mode::kSmart, nowhere));
    // Without a URL there is nothing to write to, so even kAlways gives no.
    EXPECT_FALSE(URLShouldWriteExtendedAttributes(Mode::kAlways, nullptr));

    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_TRUE(ShouldWriteExtendedAttributesOnVolume(Mode::kSmart, info.volume));
    EXPECT_FALSE(ShouldWriteExtendedAttributesOnVolume(Mode::kNever, info.volume));
    // kAlways and kNever are answered without regard to the volume, so a made-up number still
    // gives yes. The smart mode has to look the volume up, and a failed lookup counts as no
    // support.
    EXPECT_TRUE(ShouldWriteExtendedAttributesOnVolume(Mode::kAlways, 12345));
    EXPECT_FALSE(ShouldWriteExtendedAttributesOnVolume(Mode::kSmart, 12345));  // no such volume
}

TEST(ExtendedAttributeWriting, WithoutNativeSupportOnlyWhereAttributesAlreadyAre) {
    // The process file system keeps no attributes.
    FSRef status = RefFor("/proc/self/status", kFSPathMakeRefDefaultOptions);
    // Stops the test if the volume does keep attributes, because the smart answer below depends on
    // it not doing so.
    ASSERT_FALSE(FSRefVolumeSupportsExtendedAttributes(&status));
    EXPECT_FALSE(FSRefHasExtendedAttributes(&status));
    using Mode = ExtendedAttributeWritingMode;
    EXPECT_FALSE(ShouldWriteExtendedAttributes(Mode::kSmart, &status));
    EXPECT_TRUE(ShouldWriteExtendedAttributes(Mode::kAlways, &status));

    // A file that already carries an attribute is written in the smart mode
    // whatever its volume; only the user namespace counts as "carrying".
    auto folder = testsupport::MakeTemporaryFolder("xattr carries");
    WriteFile(folder / "marked", "x");
    // Set with the system call under an unrelated name, to show that an attribute from another
    // program counts as well.
    ASSERT_EQ(setxattr((folder / "marked").c_str(), "user.other", "1", 1, 0), 0);
    FSRef marked = RefFor(folder / "marked");
    EXPECT_TRUE(FSRefHasExtendedAttributes(&marked));
    WriteFile(folder / "trusted", "x");
    // Setting an attribute in the trusted namespace takes root rights and a file system that
    // allows it. Elsewhere the check is skipped, not failed.
    if (IsRoot() && setxattr((folder / "trusted").c_str(), "trusted.other", "1", 1, 0) == 0) {
        FSRef trusted = RefFor(folder / "trusted");
        EXPECT_FALSE(FSRefHasExtendedAttributes(&trusted));
    }
}

}  // namespace
