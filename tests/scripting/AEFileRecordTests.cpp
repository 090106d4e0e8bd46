// File records: URLs of files that exist and do not, lazy references, the
// Finder information of created files and folders, the 'furl' parameter.

#include "scripting/AEFileRecord.h"

#include "CoreFoundation/CFString.h"
#include "CoreServices/FileErrors.h"
#include "foundation/NSURL-Extensions.h"

#include "ScriptingTestSupport.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace scripting_test;

namespace {
using testsupport::ReadFile;
using testsupport::WriteFile;

// Exercises file records against real files and folders in a temporary folder made for each test.
// A record starts empty or from a URL, and the tests then drive it to create the item, resolve its
// reference, change Finder flags or write itself into an event record. Several results are checked
// both through the record and through the file system or a fresh record, so a cached answer cannot
// hide a missing write. The Create calls report through out and created besides their status.
constexpr OSType kTypeText = FourCharCodeFromText("TEXT");
constexpr UInt16 kFlagA = 0x0100;
constexpr UInt16 kFlagB = 0x4000;

// Builds an autoreleased URL, so a pool must be in place; the fixture's pool member provides it.
// The CFString is released here because the URL no longer needs it.
NSURL* FileURL(const std::filesystem::path& path) {
    CFStringRef text = CFStringCreateWithUTF8(path.string());
    NSURL* url = NSURL::fileURLWithPath(const_cast<NSString*>(text));
    CFRelease(text);
    return url;
}

// An all-zero reference is how these tests recognise one that has not been resolved.
bool IsZero(const FSRef* ref) {
    for (UInt8 byte : ref->hidden)
        if (byte)
            return false;
    return true;
}

class AEFileRecordTest : public ::testing::Test {
protected:
    NSAutoreleasePool pool;
    std::filesystem::path folder = testsupport::MakeTemporaryFolder("filerecord");
};

TEST_F(AEFileRecordTest, EmptyRecordAnswersNoURLStatuses) {
    AEFileRecord record;
    EXPECT_FALSE(record.IsSet());
    EXPECT_EQ(record.GetFileType(), typeWildCard);
    EXPECT_EQ(record.GetCreator(), 0u);
    EXPECT_TRUE(IsZero(record.GetFSRef()));
    EXPECT_EQ(record.GetFinderFlags(), 0);
    OSErr err = 0;
    EXPECT_EQ(record.CopyLeafName(&err), nullptr);
    EXPECT_EQ(err, fnfErr);
    FSRef out;
    // Starts as true so that the check after CreateFile proves the failing call clears it.
    bool created = true;
    EXPECT_EQ(record.CreateFile(0, 0, 0, 0, &out, &created), paramErr);
    EXPECT_FALSE(created);
    EXPECT_EQ(record.CreateFolder(0, 0, &out, &created), paramErr);
    EXPECT_EQ(record.CreateTextFile(0, 0, &out, &created), paramErr);
    AERecord target{};
    EXPECT_EQ(record.PutAsFileURLParam(&target, keyDirectObject), paramErr);
}

TEST_F(AEFileRecordTest, MissingFileIsSetButNotValidUntilCreated) {
    const auto path = folder / "new file.txt";
    AEFileRecord record(FileURL(path));
    EXPECT_TRUE(record.IsSet());
    EXPECT_FALSE(record.IsValidFile());
    EXPECT_TRUE(IsZero(record.GetFSRef()));
    EXPECT_EQ(record.GetFileType(), typeWildCard);
    EXPECT_EQ(record.GetCreator(), 0u);

    FSRef out;
    bool created = false;
    ASSERT_EQ(record.CreateFile(0, 0, 0, 0, &out, &created), noErr);
    EXPECT_TRUE(created);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_TRUE(FSIsFSRefValid(&out));
    EXPECT_TRUE(record.IsFSRefValid());
    EXPECT_TRUE(record.IsValidFile());
    // The record's own reference and the one handed out must name the same file, though the record
    // had none before creation.
    EXPECT_EQ(FSCompareFSRefs(record.GetFSRef(), &out), noErr);

    OSErr err = -1;
    NSString* leaf = record.CopyLeafName(&err);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(CFStringGetUTF8(leaf), "new file.txt");
    leaf->release();
}

TEST_F(AEFileRecordTest, ReferenceIsResolvedOnceTheFileAppears) {
    const auto path = folder / "later";
    AEFileRecord record(FileURL(path));
    EXPECT_TRUE(IsZero(record.GetFSRef()));
    WriteFile(path, "x");
    // The earlier zero answer must not be cached: the same call has to look again now that the
    // file exists.
    EXPECT_FALSE(IsZero(record.GetFSRef()));
    EXPECT_TRUE(FSIsFSRefValid(record.GetFSRef()));
}

TEST_F(AEFileRecordTest, CreatingAnExistingFileOnlyAdjustsItsFlags) {
    const auto path = folder / "kept.txt";
    WriteFile(path, "contents stay");
    AEFileRecord record(FileURL(path));
    FSRef out;
    bool created = true;
    // The first flag word is set and the second cleared, and a bit in both ends up clear: 0x4100
    // set and 0x4000 cleared leaves 0x0100, kFlagA. No file is made, so created turns false and
    // the contents stay.
    ASSERT_EQ(record.CreateFile(kAEFileRecordTextCreator, kTypeText, kFlagA | kFlagB, kFlagB, &out, &created), noErr);
    EXPECT_FALSE(created);
    EXPECT_TRUE(FSIsFSRefValid(&out));
    EXPECT_EQ(ReadFile(path), "contents stay");
    EXPECT_EQ(record.GetFinderFlags(), kFlagA);
}

TEST_F(AEFileRecordTest, NewFileGetsTypeCreatorAndFlags) {
    const auto path = folder / "typed";
    AEFileRecord record(FileURL(path));
    FSRef out;
    bool created = false;
    ASSERT_EQ(record.CreateFile(kAEFileRecordTextCreator, kTypeText, kFlagA | kFlagB, kFlagB, &out, &created),
              noErr);
    EXPECT_TRUE(created);
    EXPECT_EQ(record.GetFinderFlags(), kFlagA);
    // A second record has to read the codes from the file, not from what the first one remembers.
    AEFileRecord reread(FileURL(path));
    EXPECT_EQ(reread.GetFileType(), kTypeText);
    EXPECT_EQ(reread.GetCreator(), kAEFileRecordTextCreator);
}

TEST_F(AEFileRecordTest, TextFilesAreTypedOnlyWhenTheNameDoesNotSayText) {
    struct Case {
        const char* name;
        OSType type;
        OSType creator;
    };
    const Case cases[] = {
        {"notes.txt", 0, 0},
        {"page.html", 0, 0},
        {"README-without-extension", kTypeText, kAEFileRecordTextCreator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AEFileRecord record(FileURL(folder / c.name));
        FSRef out;
        bool created = false;
        ASSERT_EQ(record.CreateTextFile(0, 0, &out, &created), noErr);
        EXPECT_TRUE(created);
        // Ones are stored first so that an expected zero can only come from getFileType itself.
        OSType type = 1, creator = 1;
        // getFileType reports a plain zero for a file without codes, so a record's wildcard
        // default cannot blur the result.
        ASSERT_TRUE(NSURLExtensions::getFileType(FileURL(folder / c.name), &type, &creator));
        EXPECT_EQ(Code(type), Code(c.type));
        EXPECT_EQ(Code(creator), Code(c.creator));
    }
}

TEST_F(AEFileRecordTest, CreationStatusesForMissingParentsAndWrongKinds) {
    FSRef out;
    bool created = true;
    AEFileRecord orphan(FileURL(folder / "no such folder" / "file"));
    // The parent is missing, so both calls fail with dirNFErr, and the exists check shows that
    // neither made the parent on the way.
    EXPECT_EQ(orphan.CreateFile(0, 0, 0, 0, &out, &created), dirNFErr);
    EXPECT_EQ(orphan.CreateFolder(0, 0, &out, &created), dirNFErr);
    EXPECT_FALSE(created);
    EXPECT_FALSE(std::filesystem::exists(folder / "no such folder"));

    WriteFile(folder / "plain", "x");
    AEFileRecord plain(FileURL(folder / "plain"));
    // A file already holds the name. CreateFolder must report that mismatch of kinds without
    // touching the contents.
    EXPECT_EQ(plain.CreateFolder(0, 0, &out, &created), kAEFileRecordNotAFolderErr);
    EXPECT_FALSE(created);
    EXPECT_EQ(ReadFile(folder / "plain"), "x");
}

TEST_F(AEFileRecordTest, FoldersAreCreatedOnceWithTheirFlags) {
    const auto path = folder / "sub";
    AEFileRecord record(FileURL(path));
    FSRef out;
    bool created = false;
    ASSERT_EQ(record.CreateFolder(kFlagA, 0, &out, &created), noErr);
    EXPECT_TRUE(created);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(record.GetFinderFlags(), kFlagA);

    AEFileRecord again(FileURL(path));
    EXPECT_EQ(again.GetFileType(), typeWildCard);
    // The folder exists with kFlagA set, so this call only swaps flags: 0x0100 with 0x4000 set and
    // 0x0100 cleared gives 0x4000.
    ASSERT_EQ(again.CreateFolder(kFlagB, kFlagA, &out, &created), noErr);
    EXPECT_FALSE(created);
    EXPECT_TRUE(FSIsFSRefValid(&out));
    EXPECT_EQ(again.GetFinderFlags(), kFlagB);
}

TEST_F(AEFileRecordTest, UnchangedFlagsAreNotWritten) {
    const auto path = folder / "untouched";
    WriteFile(path, "x");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    AEFileRecord record(FileURL(path));
    const FSRef ref = *record.GetFSRef();
    // A read-only file whose Finder information was never written: any write
    // attempt would fail.
    EXPECT_EQ(AEFileRecord::SetFinderFlags(&ref, 0, 0), noErr);
    OSType type = 1, creator = 1;
    EXPECT_TRUE(NSURLExtensions::getFileType(FileURL(path), &type, &creator));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(record.GetFinderFlags(), 0);
    // Clearing kFlagA from flags that are already zero changes nothing, so this too must succeed
    // without a write.
    EXPECT_EQ(AEFileRecord::SetFinderFlags(&ref, 0, kFlagA), noErr);
}

TEST_F(AEFileRecordTest, CopiesHoldTheAbsoluteURL) {
    // The empty last part gives the path a trailing slash; without it, child.txt would replace the
    // folder's own name when resolved against the base.
    NSURL* base = FileURL(folder / "");
    NSURL* relative = NSURL::URLWithString(NSSTR("child.txt"), base);
    ASSERT_NE(relative, nullptr);
    AEFileRecord record(relative);
    AEFileRecord copy(record);
    ASSERT_NE(copy.GetURL(), nullptr);
    // No base URL means the copy holds the full path by itself and does not depend on the relative
    // URL.
    EXPECT_EQ(copy.GetURL()->baseURL(), nullptr);
    EXPECT_EQ(CFStringGetUTF8(copy.GetURL()->path()), (folder / "child.txt").string());

    AEFileRecord assigned;
    assigned = copy;
    EXPECT_EQ(CFStringGetUTF8(assigned.GetURL()->path()), (folder / "child.txt").string());
    assigned.Clear();
    EXPECT_FALSE(assigned.IsSet());
    EXPECT_TRUE(copy.IsSet());
}

TEST_F(AEFileRecordTest, SetFSRefCachesTheReferenceAndItsURL) {
    const auto path = folder / "by ref";
    WriteFile(path, "x");
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    AEFileRecord record;
    record.SetFSRef(&ref);
    EXPECT_TRUE(record.IsFSRefValid());
    EXPECT_EQ(CFStringGetUTF8(record.GetURL()->path()), path.string());
    EXPECT_EQ(FSCompareFSRefs(record.GetFSRef(), &ref), noErr);
}

TEST_F(AEFileRecordTest, PutsItselfAsEscapedFileURL) {
    AEFileRecord record(FileURL(folder / "with space.txt"));
    AERecord target{};
    ASSERT_EQ(AECreateList(nullptr, 0, true, &target), noErr);
    ASSERT_EQ(record.PutAsFileURLParam(&target, keyDirectObject), noErr);
    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(AESizeOfKeyDesc(&target, keyDirectObject, &type, &size), noErr);
    EXPECT_EQ(Code(type), Code(typeFileURL));
    // The size is asked for first so that the buffer fits exactly; the bytes carry no terminator,
    // as the comparison below would count one.
    std::string bytes(size_t(size), '\0');
    ASSERT_EQ(AEGetParamPtr(&target, keyDirectObject, typeFileURL, &type, bytes.data(), size, &size), noErr);
    EXPECT_EQ(bytes, "file://" + (folder / "with%20space.txt").string());

    // A relative URL goes out with its base.
    AEFileRecord relative(NSURL::URLWithString(NSSTR("child%20one"), FileURL(folder / "")));
    // Goes under the same key as before and so replaces the first URL, which is why type, size and
    // buffer are fetched anew.
    ASSERT_EQ(relative.PutAsFileURLParam(&target, keyDirectObject), noErr);
    ASSERT_EQ(AESizeOfKeyDesc(&target, keyDirectObject, &type, &size), noErr);
    bytes.assign(size_t(size), '\0');
    ASSERT_EQ(AEGetParamPtr(&target, keyDirectObject, typeFileURL, &type, bytes.data(), size, &size), noErr);
    EXPECT_EQ(bytes, "file://" + (folder / "child%20one").string());
    AEDisposeDesc(&target);
}

}  // namespace
