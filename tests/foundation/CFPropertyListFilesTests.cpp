/*
 * Writes property lists to disk and reads them back, checking both the status codes and what is
 * left in the folder. Each test runs in a fixture of its own that supplies an autorelease pool, a
 * working folder and helpers turning a name in that folder into a URL, an FSRef or the file's
 * text. The same sample dictionary is written throughout, so a result can be compared with a
 * freshly built one. Failed calls are judged by their return value, by the error they store and by
 * the files they leave untouched.
 */
#include "foundation/CFUtilities.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The string is autoreleased, so a pool must be in place when this is called and the caller must
// not release the result.
CFStringRef Text(const char* utf8) { return static_cast<CFStringRef>(CFAutorelease(CFStringCreateWithUTF8(utf8))); }
NSNumber* Number(long long value) { return NSNumber::numberWithLongLong(value); }

// Builds a new dictionary on every call, so comparing a file's content with another call's result
// tests equality by value, not identity. The values cover the types that are easy to lose on the
// way: 1LL << 40 is 1099511627776, too large for 32 bits, and 3.0 is a real that could be mistaken
// for an integer.
NSDictionary* SampleSettings() {
    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    settings->setObject(kCFBooleanTrue, NSSTR("flag"));
    settings->setObject(Number(42), NSSTR("count"));
    settings->setObject(Number(1LL << 40), NSSTR("big"));
    settings->setObject(NSNumber::numberWithDouble(3.5), NSSTR("fraction"));
    settings->setObject(NSNumber::numberWithDouble(3.0), NSSTR("whole real"));
    settings->setObject(NSSTR("TEXT"), NSSTR("type"));
    settings->setObject(NSSTR("abcde"), NSSTR("five letters"));
    settings->setObject(NSData::dataWithBytes("xy", 2), NSSTR("data"));
    settings->setObject(NSArray::arrayWithObject(NSSTR("item")), NSSTR("list"));
    return settings;
}

struct PropertyListFiles : ::testing::Test {
    // Declared before the folder, so it is built first and destroyed last; objects autoreleased by
    // the helpers live until the test is over.
    NSAutoreleasePool pool;
    std::filesystem::path folder = testsupport::MakeTemporaryFolder("plists");

    CFURLRef URLFor(const std::string& name) {
        std::string path = (folder / name).string();
        // The path is passed as bytes with an explicit length, and the final false marks it as a
        // file rather than a directory. The file need not exist.
        return static_cast<CFURLRef>(CFAutorelease(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), false)));
    }
    // An FSRef refers to something that exists, so the file or folder must be created before this
    // is called. A failure is recorded but does not stop the test.
    FSRef RefFor(const std::filesystem::path& path) {
        FSRef ref{};
        EXPECT_EQ(_FSPathMakeRef(path.string(), 0, &ref, nullptr), noErr);
        return ref;
    }
    // A file that cannot be opened gives an empty string, not an error.
    std::string Contents(const std::string& name) {
        std::stringstream text;
        text << std::ifstream(folder / name).rdbuf();
        return text.str();
    }
    // Counts direct entries only, without descending into subfolders. A temporary file left behind
    // by a write would raise the count.
    size_t Entries() {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    }
};

TEST_F(PropertyListFiles, WriteAndReadBack) {
    // The second round writes over the file of the first, so replacing an existing file is covered
    // too, and the file is in binary form when the loop ends.
    for (CFPropertyListFormat format : {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        ASSERT_EQ(CFPropertyListWriteToURL(SampleSettings(), URLFor("settings.plist"), format), noErr);
        // Starts at a value other than noErr, so the later check shows that the call really stored
        // its result.
        OSStatus err = 1;
        CFDictionaryRef back = CFDictionaryCreateFromPropertyListURL(nullptr, URLFor("settings.plist"), &err);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(err, noErr);
        EXPECT_TRUE(CFEqual(back, SampleSettings()));
        CFRelease(back);
    }
    FSRef file = RefFor(folder / "settings.plist");
    OSStatus err = 1;
    CFDictionaryRef viaRef = CFDictionaryCreateFromPropertyListFSRef(nullptr, &file, &err);
    ASSERT_NE(viaRef, nullptr);
    EXPECT_EQ(err, noErr);
    CFRelease(viaRef);
    // The file held the binary sample until now, so finding the XML key proves that the content
    // was replaced through the FSRef. The entry count of 1 then shows that nothing else was left
    // in the folder.
    NSDictionary* small = NSDictionary::dictionaryWithObject(Number(1), NSSTR("k"));
    EXPECT_EQ(CFPropertyListWriteToFSRef(small, &file, kCFPropertyListXMLFormat_v1_0), noErr);
    EXPECT_NE(Contents("settings.plist").find("<key>k</key>"), std::string::npos);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(PropertyListFiles, ReadingFailures) {
    OSStatus err = 0;
    EXPECT_EQ(CFDictionaryCreateFromPropertyListURL(nullptr, nullptr, &err), nullptr);
    EXPECT_EQ(err, -50);
    EXPECT_EQ(CFDictionaryCreateFromPropertyListURL(nullptr, URLFor("missing.plist"), &err), nullptr);
    EXPECT_EQ(err, -4960);
    { std::ofstream(folder / "broken.plist") << "<plist><dict><key>a</key>"; }
    EXPECT_EQ(CFDictionaryCreateFromPropertyListURL(nullptr, URLFor("broken.plist"), &err), nullptr);
    EXPECT_EQ(err, -4960);
    // An array is a valid property list but not a dictionary. It is reported as -50, unlike the
    // missing and the malformed file, which give -4960.
    ASSERT_EQ(CFPropertyListWriteToURL(NSArray::arrayWithObject(NSSTR("x")), URLFor("array.plist"),
                                       kCFPropertyListXMLFormat_v1_0),
              noErr);
    EXPECT_EQ(CFDictionaryCreateFromPropertyListURL(nullptr, URLFor("array.plist"), &err), nullptr);
    EXPECT_EQ(err, -50);
    EXPECT_EQ(CFDictionaryCreateFromPropertyListFSRef(nullptr, nullptr, &err), nullptr);
    EXPECT_EQ(err, -50);
}

TEST_F(PropertyListFiles, WritingFailuresLeaveTheOldFile) {
    ASSERT_EQ(CFPropertyListWriteToURL(SampleSettings(), URLFor("keep.plist"), kCFPropertyListXMLFormat_v1_0), noErr);
    // Taken before the failing calls and compared after them, so a write that truncated or partly
    // replaced the file would show up.
    const std::string before = Contents("keep.plist");
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), URLFor("keep.plist"), kCFPropertyListOpenStepFormat), -50);
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), URLFor("new.plist"), kCFPropertyListOpenStepFormat), -50);
    // The unsupported format is refused without leaving an empty file under the new name.
    EXPECT_FALSE(std::filesystem::exists(folder / "new.plist"));
    EXPECT_EQ(CFPropertyListWriteToURL(nullptr, URLFor("keep.plist"), kCFPropertyListXMLFormat_v1_0), -50);
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), static_cast<CFURLRef>(nullptr), kCFPropertyListXMLFormat_v1_0),
              -50);
    // A list that cannot be written (a null object inside) fails and keeps the file.
    NSDictionary* invalid = NSDictionary::dictionaryWithObject(NSNull::null(), NSSTR("k"));
    EXPECT_EQ(CFPropertyListWriteToURL(invalid, URLFor("keep.plist"), kCFPropertyListBinaryFormat_v1_0), -4960);
    EXPECT_EQ(Contents("keep.plist"), before);
    // The missing parent folder is not created on the way; the write fails, and keep.plist remains
    // the sole entry.
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), URLFor("no-folder/x.plist"), kCFPropertyListXMLFormat_v1_0),
              -4960);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(PropertyListFiles, NewFilesInAFolder) {
    FSRef parent = RefFor(folder);
    { std::ofstream(folder / "State.plist") << "old"; }
    // This form takes a parent folder and a name. The text "old" is no dictionary, so reading one
    // back proves the replacement.
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), &parent, CFSTR("State.plist"), kCFPropertyListBinaryFormat_v1_0),
              noErr);
    OSStatus err = 1;
    CFDictionaryRef back = CFDictionaryCreateFromPropertyListURL(nullptr, URLFor("State.plist"), &err);
    ASSERT_NE(back, nullptr);
    CFRelease(back);
    // A folder in the way is deleted first; one that is not empty cannot be.
    std::filesystem::create_directory(folder / "Empty.plist");
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), &parent, CFSTR("Empty.plist"), kCFPropertyListXMLFormat_v1_0),
              noErr);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Empty.plist"));
    // The nested folder makes Full.plist non-empty. The test asks just for some failure status and
    // for the nested folder to survive.
    std::filesystem::create_directories(folder / "Full.plist" / "inside");
    OSStatus status =
        CFPropertyListWriteToURL(SampleSettings(), &parent, CFSTR("Full.plist"), kCFPropertyListXMLFormat_v1_0);
    EXPECT_NE(status, noErr);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Full.plist" / "inside"));
    // Zero-initialised, so its length is 0 and it stands for an empty name.
    HFSUniStr255 emptyName{};
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), &parent, &emptyName, kCFPropertyListXMLFormat_v1_0), -50);
    // The cast selects the CFStringRef overload; a bare nullptr would also match the one taking an
    // HFSUniStr255 pointer.
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), &parent, static_cast<CFStringRef>(nullptr),
                                       kCFPropertyListXMLFormat_v1_0),
              -50);
    // The name must be a single path component: ".." would lead out of the parent and "a/b" into a
    // subfolder, so both give bdNamErr instead of -50.
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), &parent, CFSTR(".."), kCFPropertyListXMLFormat_v1_0),
              bdNamErr);
    EXPECT_EQ(CFPropertyListWriteToURL(SampleSettings(), &parent, CFSTR("a/b"), kCFPropertyListXMLFormat_v1_0),
              bdNamErr);
}

TEST_F(PropertyListFiles, BundleResources) {
    // The Contents/Resources layout is where CFBundle looks for resources, and it must be filled
    // before the bundle is created.
    auto resources = folder / "Test.bundle" / "Contents" / "Resources";
    std::filesystem::create_directories(resources);
    std::string path = (resources / "Defaults.plist").string();
    ASSERT_TRUE(SampleSettings()->writeToFile(Text(path.c_str()), true));
    std::string bundlePath = (folder / "Test.bundle").string();
    CFURLRef bundleURL = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(bundlePath.data()), static_cast<CFIndex>(bundlePath.size()), true);
    CFBundleRef bundle = CFBundleCreate(nullptr, bundleURL);
    CFRelease(bundleURL);
    ASSERT_NE(bundle, nullptr);
    OSStatus err = 1;
    CFDictionaryRef defaults = CFDictionaryCreateFromBundleResource(nullptr, bundle, CFSTR("Defaults"), &err);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(err, noErr);
    CFRelease(defaults);
    err = 1;
    // A resource that is not found returns null but leaves err alone, so the 1 set above survives.
    // Null arguments, by contrast, store -50.
    EXPECT_EQ(CFDictionaryCreateFromBundleResource(nullptr, bundle, CFSTR("Missing"), &err), nullptr);
    EXPECT_EQ(err, 1);  // unchanged
    EXPECT_EQ(CFDictionaryCreateFromBundleResource(nullptr, nullptr, CFSTR("Defaults"), &err), nullptr);
    EXPECT_EQ(err, -50);
    EXPECT_EQ(CFDictionaryCreateFromBundleResource(nullptr, bundle, nullptr, &err), nullptr);
    EXPECT_EQ(err, -50);
    err = 1;
    EXPECT_EQ(CFDictionaryCreateFromMainBundleResource(nullptr, CFSTR("No Such Resource"), &err), nullptr);
    EXPECT_EQ(err, 1);
    CFRelease(bundle);
}

}  // namespace
