// The type and creator of file records, read from the Finder information in
// the item's "user.com.apple.FinderInfo" attribute.

#include "scripting/AEFileRecord.h"

#include "CoreFoundation/CFString.h"
#include "foundation/NSURL-Extensions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sys/xattr.h>

namespace {

// Checks which type and creator codes a file record reports for real files in a temporary folder.
// The tests write the extended attribute directly with setxattr, then build a record from a file
// URL and compare its answers, so nothing here depends on the record's own writing code. Where no
// codes can be read, the wildcard type and a zero creator are expected. SetUp first probes whether
// the folder can hold such attributes and skips the test if it cannot.
constexpr OSType kWildcard = FourCharCodeFromText("****");
constexpr char kFinderInfoAttribute[] = "user.com.apple.FinderInfo";

NSURL* FileURL(const std::filesystem::path& path) {
    CFStringRef text = CFStringCreateWithUTF8(path.string());
    NSURL* url = NSURL::fileURLWithPath(const_cast<NSString*>(text));
    CFRelease(text);
    return url;
}

void PutBigEndian(UInt8* at, OSType code) {
    // The highest byte goes first: for 'TEXT', 0x54455854, the shifts 24, 16, 8 and 0 store 54 45
    // 58 54, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<UInt8>(code >> (24 - 8 * i));
}

// Writes Finder information of `size` bytes naming the type and creator.
bool WriteFinderInfo(const std::filesystem::path& path, OSType type, OSType creator, size_t size = 32) {
    // The type fills bytes 0 to 3 and the creator bytes 4 to 7; the rest stay zero. The buffer
    // bounds size at 64, and the tests pass at most 40.
    std::array<UInt8, 64> bytes{};
    PutBigEndian(bytes.data(), type);
    PutBigEndian(bytes.data() + 4, creator);
    return setxattr(path.c_str(), kFinderInfoAttribute, bytes.data(), size, 0) == 0;
}

std::filesystem::path MakeFile(const std::filesystem::path& folder, const char* name) {
    std::filesystem::path path = folder / name;
    std::ofstream(path) << "text";
    return path;
}

class AEFileRecordFinderInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::MakeTemporaryFolder("finderinfo");
        if (!WriteFinderInfo(MakeFile(folder, "probe"), 1, 1))
            GTEST_SKIP() << "the temporary folder keeps no user attributes";
    }

    NSAutoreleasePool pool;
    std::filesystem::path folder;
};

TEST_F(AEFileRecordFinderInfoTest, FileReportsTheCodesOfItsFinderInformation) {
    std::filesystem::path file = MakeFile(folder, "typed");
    ASSERT_TRUE(WriteFinderInfo(file, 'TEXT', 'abcd'));
    AEFileRecord record(FileURL(file));
    EXPECT_EQ(record.GetFileType(), OSType('TEXT'));
    EXPECT_EQ(record.GetCreator(), OSType('abcd'));
}

TEST_F(AEFileRecordFinderInfoTest, DefaultsWhereNoCodesCanBeRead) {
    std::filesystem::path plain = MakeFile(folder, "plain");
    std::filesystem::path shortInfo = MakeFile(folder, "short");
    // Both codes lie within the first 8 bytes, so 16 bytes hold them in full. The defaults are
    // still expected, here and for 40 bytes, so the length alone decides.
    ASSERT_TRUE(WriteFinderInfo(shortInfo, 'TEXT', 'abcd', 16));
    std::filesystem::path longInfo = MakeFile(folder, "long");
    ASSERT_TRUE(WriteFinderInfo(longInfo, 'TEXT', 'abcd', 40));
    std::filesystem::path typedFolder = folder / "folder";
    std::filesystem::create_directory(typedFolder);
    // A folder carries codes of the normal length here, yet the record is expected to report the
    // defaults for it.
    ASSERT_TRUE(WriteFinderInfo(typedFolder, 'fold', 'abcd'));

    const std::filesystem::path cases[] = {plain, shortInfo, longInfo, typedFolder, folder / "missing"};
    for (const auto& path : cases) {
        SCOPED_TRACE(path.filename().string());
        AEFileRecord record(FileURL(path));
        EXPECT_EQ(record.GetFileType(), kWildcard);
        EXPECT_EQ(record.GetCreator(), 0u);
    }

    AEFileRecord empty;
    empty.ReadTypeAndCreator();
    EXPECT_EQ(empty.GetFileType(), kWildcard);
    EXPECT_EQ(empty.GetCreator(), 0u);
}

TEST_F(AEFileRecordFinderInfoTest, NewLocationReplacesTheOldCodes) {
    std::filesystem::path first = MakeFile(folder, "first");
    ASSERT_TRUE(WriteFinderInfo(first, 'TEXT', 'abcd'));
    std::filesystem::path second = MakeFile(folder, "second");
    ASSERT_TRUE(WriteFinderInfo(second, 'PICT', 'wxyz'));
    std::filesystem::path untyped = MakeFile(folder, "untyped");

    AEFileRecord record(FileURL(first));
    // The codes of the first file must not linger when the new location has none of its own.
    record.SetURL(FileURL(untyped));
    EXPECT_EQ(record.GetFileType(), kWildcard);
    EXPECT_EQ(record.GetCreator(), 0u);

    FSRef ref{};
    ASSERT_TRUE(NSURLExtensions::getFSRef(FileURL(second), &ref));
    record.SetFSRef(&ref);
    EXPECT_EQ(record.GetFileType(), OSType('PICT'));
    EXPECT_EQ(record.GetCreator(), OSType('wxyz'));

    record.SetURL(FileURL(folder));
    EXPECT_EQ(record.GetFileType(), kWildcard);
    EXPECT_EQ(record.GetCreator(), 0u);
}

TEST_F(AEFileRecordFinderInfoTest, ResetGivesTheDefaults) {
    std::filesystem::path file = MakeFile(folder, "typed");
    ASSERT_TRUE(WriteFinderInfo(file, 'TEXT', 'abcd'));
    AEFileRecord record(FileURL(file));
    // The file keeps its attribute, so the defaults show that a reset is not undone by reading it
    // again.
    record.ResetTypeAndCreator();
    EXPECT_EQ(record.GetFileType(), kWildcard);
    EXPECT_EQ(record.GetCreator(), 0u);
}

}  // namespace
