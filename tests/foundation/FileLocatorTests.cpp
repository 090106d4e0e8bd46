// The file locator records.

#include "CoreFoundation/CFNumber.h"
#include "TestSupport.h"
#include "files/CFileLocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Holds just the three keys that the tests below treat as required. Each call builds a new
// dictionary, so a change made for one case can't leak into the next.
NSMutableDictionary* ValidRecord() {
    NSMutableDictionary* record = NSMutableDictionary::dictionary();
    record->setObject(S("_CFileLocator"), S("TypeID"));
    record->setObject(NSNumber::numberWithInt(1), S("Version"));
    record->setObject(S("file:///tmp/x"), S("FileURL"));
    return record;
}

// Breaks one condition at a time in an otherwise valid record, so each refusal can be put down to
// a single key.
TEST(FileLocatorTest, RecordsFailingAnyConditionAreRejectedAsAWhole) {
    EXPECT_TRUE(IsValidFileLocator(ValidRecord()));
    struct Change {
        const char* key;
        NSObject* value;
    };
    // The first three entries replace a required value; a TypeID that differs only in case already
    // fails. AliasData and RelativePath aren't in the valid record, so these entries show that an
    // optional key must have the right type once it is present.
    const Change changes[] = {
        {"Version", NSNumber::numberWithInt(2)},
        {"TypeID", S("_cfilelocator")},
        {"FileURL", NSNumber::numberWithInt(3)},
        {"AliasData", S("not data")},
        {"RelativePath", NSNumber::numberWithInt(4)},
    };
    for (const Change& change : changes) {
        NSMutableDictionary* record = ValidRecord();
        record->setObject(change.value, S(change.key));
        EXPECT_FALSE(IsValidFileLocator(record)) << change.key;
    }
    // BookmarkData is the exception: a string under that key doesn't make the record invalid.
    NSMutableDictionary* stringBookmark = ValidRecord();
    stringBookmark->setObject(S("text"), S("BookmarkData"));
    EXPECT_TRUE(IsValidFileLocator(stringBookmark));
    NSMutableDictionary* noURL = ValidRecord();
    noURL->removeObjectForKey(S("FileURL"));
    EXPECT_FALSE(IsValidFileLocator(noURL));
    EXPECT_FALSE(IsValidFileLocator(S("a string")));
    // Creating a locator and resolving directly both answer an invalid record with null.
    EXPECT_EQ(CFileLocator::CreateFromDictionary(noURL), nullptr);
    EXPECT_EQ(ResolveFileLocator(noURL, nullptr, 1), nullptr);
}

// A failed lookup is reported with its path, and the caller then gets a zeroed reference.
FSRef RefOf(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(path.string(), 0, &ref, nullptr), noErr) << path;
    return ref;
}

// The copied path belongs to the caller and is released here. A null result becomes "(null)", so
// it shows up as a plain mismatch in the comparison.
std::string RelativePath(const fs::path& base, const fs::path& target) {
    FSRef b = RefOf(base), t = RefOf(target);
    CFStringRef path = CopyRelativePath(&b, &t);
    std::string text = path ? CFStringGetUTF8(path) : "(null)";
    if (path)
        CFRelease(path);
    return text;
}

TEST(FileLocatorTest, RelativePathsStartFromTheBaseFolder) {
    fs::path root = testsupport::MakeTemporaryFolder("locator");
    fs::create_directories(root / "proj" / "src");
    fs::create_directories(root / "other");
    std::ofstream(root / "proj" / "src" / "x.c") << "x";
    std::ofstream(root / "other" / "y.c") << "y";
    std::ofstream(root / "proj" / "project.file") << "p";
    // Paths at or below the base begin with "./", and a sibling folder costs one "../" for the
    // step up out of proj.
    EXPECT_EQ(RelativePath(root / "proj", root / "proj" / "src" / "x.c"), "./src/x.c");
    EXPECT_EQ(RelativePath(root / "proj", root / "other" / "y.c"), "../other/y.c");
    EXPECT_EQ(RelativePath(root / "proj", root / "proj"), "./");
    // A file as base stands for its folder.
    EXPECT_EQ(RelativePath(root / "proj" / "project.file", root / "proj" / "src" / "x.c"), "./src/x.c");
}

TEST(FileLocatorTest, ARecordResolvesThroughItsURLThenThroughItsRelativePath) {
    fs::path root = testsupport::MakeTemporaryFolder("moving");
    fs::create_directories(root / "proj" / "src");
    std::ofstream(root / "proj" / "src" / "x.c") << "x";
    NSURL* file = NSURL::fileURLWithPath(S((root / "proj" / "src" / "x.c").c_str()));
    // The flag marks the URL as a folder, which makes proj itself the starting point of the
    // relative path.
    NSURL* base = NSURL::fileURLWithPath(S((root / "proj").c_str()), true);
    NSDictionary* record = CreateFileLocatorDictionary(file, base);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(FileLocatorHasRelativePath(record));
    EXPECT_TRUE(S("./src/x.c")->isEqual(record->objectForKey(S("RelativePath"))));

    CFileLocator fresh(record);
    FSRef found;
    // Starts as true, so the false expected below has to be written by Resolve.
    bool changed = true;
    OSStatus status = -1;
    // No base is given, so the stored URL alone must lead to the file, and nothing counts as
    // changed.
    ASSERT_TRUE(fresh.Resolve(nullptr, &found, 0, &changed, &status));
    EXPECT_FALSE(changed);
    EXPECT_EQ(_FSRefGetPath(&found), (root / "proj" / "src" / "x.c").string());

    // The project moves with its files: the URL is stale, the relative path finds it.
    fs::rename(root / "proj", root / "moved");
    // The reference is taken after the rename and stands for the new place of the project;
    // "./src/x.c" is then followed from there.
    FSRef newBase = RefOf(root / "moved");
    CFileLocator moved(record);
    ASSERT_TRUE(moved.Resolve(&newBase, &found, 0, &changed, &status));
    // The flag tells the caller that the stored record is out of date. CopyDictionary on the same
    // locator then yields a record whose URL names the new place.
    EXPECT_TRUE(changed);
    EXPECT_EQ(_FSRefGetPath(&found), (root / "moved" / "src" / "x.c").string());
    CFMutableDictionaryRef rewritten = moved.CopyDictionary();
    ASSERT_NE(rewritten, nullptr);
    EXPECT_NE(CFStringGetUTF8(static_cast<CFStringRef>(CFDictionaryGetValue(rewritten, CFSTR("FileURL"))))
                  .find("/moved/src/x.c"),
              std::string::npos);
    CFRelease(rewritten);

    // Without the base nothing finds it.
    CFileLocator lost(record);
    EXPECT_FALSE(lost.Resolve(nullptr, &found, 1, &changed, &status));
    EXPECT_EQ(status, fnfErr);
    // The free function has to give the same two outcomes: null without a base, and the moved file
    // once the base is supplied as a URL.
    EXPECT_EQ(ResolveFileLocator(record, nullptr, 1), nullptr);
    NSURL* resolved = ResolveFileLocator(record, NSURL::fileURLWithPath(S((root / "moved").c_str()), true), 0);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(CFStringGetUTF8(resolved->path()), (root / "moved" / "src" / "x.c").string());
}

}  // namespace
