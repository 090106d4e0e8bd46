/*
 * Checks how a file's resource fork is found, opened and read through the FS fork calls. The tests
 * write small files into a temporary folder and give them a fork either as an extended attribute
 * or as a "._" companion built by AppleDouble. They then open the fork, usually through
 * OpenResourceFork, and compare bytes, counts and status codes. A fork number ties the calls
 * together: a successful open yields it, reads move the mark kept for it, and closing ends its
 * use.
 */
#include "CoreServices/Forks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
using testsupport::WriteFile;

FSRef RefFor(const fs::path& path) {
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return ref;
}

// Hands back the status of the open unchecked, so a test can expect either success or a particular
// error. The name and path lookups before it must succeed, and are checked here.
OSErr OpenResourceFork(const fs::path& path, FSIORefNum* fork) {
    HFSUniStr255 name;
    EXPECT_EQ(FSGetResourceForkName(&name), noErr);
    FSRef ref = RefFor(path);
    return FSOpenFork(&ref, name.length, name.unicode, fsRdPerm, fork);
}

// Asks for exactly the reported size, so the read must end with noErr and a full count. Asking for
// more would give eofErr, as ReadsByPositionAndMark shows.
std::string ReadWholeFork(FSIORefNum fork) {
    SInt64 size = -1;
    EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ByteCount got = 0;
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, bytes.size(), bytes.data(), &got), noErr);
    EXPECT_EQ(got, bytes.size());
    return bytes;
}

// Appends the most significant byte first whatever the host's byte order: 0x00051607 becomes the
// bytes 00 05 16 07.
void Put32(std::string* out, UInt32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        *out += static_cast<char>((value >> shift) & 0xFF);
}

// An AppleDouble companion holding a Finder-info entry and a resource fork entry.
std::string AppleDouble(const std::string& fork, UInt32 claimedForkLength) {
    const std::string finderInfo(32, '\0');
    std::string file;
    Put32(&file, 0x00051607);
    Put32(&file, 0x00020000);
    file += std::string(16, '\0');
    // The entry count is a two-byte number, high byte first, so these two characters say 2.
    file += '\0';
    file += '\2';
    // Offsets count from the start of the file. The fields so far take 4 + 4 + 16 + 2 = 26 bytes
    // and the two descriptors 12 each, so the first entry's data starts at 50 and the fork, after
    // 32 bytes of Finder information, at 82.
    const UInt32 entries = 26 + 2 * 12;
    Put32(&file, 9);  // Finder information
    Put32(&file, entries);
    Put32(&file, static_cast<UInt32>(finderInfo.size()));
    Put32(&file, 2);  // resource fork
    Put32(&file, entries + static_cast<UInt32>(finderInfo.size()));
    // Written as given and not taken from fork.size(), which lets a test build a companion whose
    // header disagrees with its contents.
    Put32(&file, claimedForkLength);
    return file + finderInfo + fork;
}

bool SetForkAttribute(const fs::path& path, const std::string& bytes) {
    return setxattr(path.c_str(), "user.com.apple.ResourceFork", bytes.data(), bytes.size(), 0) == 0;
}

TEST(Forks, ResourceForkComesFromTheAttributeOrTheAppleDoubleCompanion) {
    const fs::path folder = testsupport::MakeTemporaryFolder("forks");
    const std::string fromAttribute = "attribute fork bytes", fromCompanion = "companion fork bytes";

    WriteFile(folder / "both", "data");
    WriteFile(folder / "._both", AppleDouble(fromCompanion, static_cast<UInt32>(fromCompanion.size())));
    WriteFile(folder / "companion", "data");
    WriteFile(folder / "._companion", AppleDouble(fromCompanion, static_cast<UInt32>(fromCompanion.size())));
    // Skipping leaves the whole test, so the companion half isn't run either where attributes
    // can't be set.
    if (!SetForkAttribute(folder / "both", fromAttribute))
        GTEST_SKIP() << "no user extended attributes here";

    FSIORefNum fork = 0;
    ASSERT_EQ(OpenResourceFork(folder / "both", &fork), noErr);
    EXPECT_NE(fork, 0);
    // This file has both sources with different bytes, so the result shows that the attribute
    // wins.
    EXPECT_EQ(ReadWholeFork(fork), fromAttribute);
    EXPECT_EQ(FSCloseFork(fork), noErr);

    ASSERT_EQ(OpenResourceFork(folder / "companion", &fork), noErr);
    EXPECT_EQ(ReadWholeFork(fork), fromCompanion);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    // The number was closed on the line before; a second close must be refused.
    EXPECT_EQ(FSCloseFork(fork), rfNumErr);
}

TEST(Forks, ItemsWithoutAForkAndBadCompanionsAnswerForkNotFound) {
    const fs::path folder = testsupport::MakeTemporaryFolder("forks");
    WriteFile(folder / "plain", "data");
    WriteFile(folder / "lying", "data");
    // The file ends at 82 + 5 = 87 bytes, far short of the 5000 the descriptor promises.
    WriteFile(folder / "._lying", AppleDouble("short", 5000));  // claims more than the file holds
    WriteFile(folder / "garbage", "data");
    WriteFile(folder / "._garbage", "not an AppleDouble file at all");
    fs::create_directory(folder / "folder");

    // A recognisable start value: a failed open must leave the caller's number untouched.
    FSIORefNum fork = 77;
    for (const char* name : {"plain", "lying", "garbage"}) {
        EXPECT_EQ(OpenResourceFork(folder / name, &fork), errFSForkNotFound) << name;
        EXPECT_EQ(fork, 77);
    }
    EXPECT_EQ(OpenResourceFork(folder / "folder", &fork), notAFileErr);
}

TEST(Forks, OnlyReadingTheResourceForkIsServed) {
    const fs::path folder = testsupport::MakeTemporaryFolder("forks");
    WriteFile(folder / "file", "data");
    WriteFile(folder / "._file", AppleDouble("fork", 4));
    FSRef ref = RefFor(folder / "file");
    HFSUniStr255 resource, data;
    ASSERT_EQ(FSGetResourceForkName(&resource), noErr);
    ASSERT_EQ(FSGetDataForkName(&data), noErr);
    FSIORefNum fork = 0;
    EXPECT_EQ(FSOpenFork(&ref, resource.length, resource.unicode, fsRdWrPerm, &fork), wrPermErr);
    EXPECT_EQ(FSOpenFork(&ref, data.length, data.unicode, fsRdPerm, &fork), paramErr);
    // fsCurPerm leaves the access to the implementation, and here it opens the fork where
    // fsRdWrPerm was refused.
    EXPECT_EQ(FSOpenFork(&ref, resource.length, resource.unicode, fsCurPerm, &fork), noErr);
    EXPECT_EQ(FSCloseFork(fork), noErr);
}

TEST(Forks, ReadsByPositionAndMark) {
    const fs::path folder = testsupport::MakeTemporaryFolder("forks");
    WriteFile(folder / "file", "");
    WriteFile(folder / "._file", AppleDouble("0123456789", 10));
    FSIORefNum fork = 0;
    ASSERT_EQ(OpenResourceFork(folder / "file", &fork), noErr);

    char buffer[16] = {};
    ByteCount got = 0;
    // Reads offsets 2 to 4 and leaves the mark at 5, from where the next two reads go on: "56"
    // moves it to 7, then skipping one byte gives "89".
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 2, 3, buffer, &got), noErr);
    EXPECT_EQ(std::string(buffer, got), "234");
    EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 2, buffer, &got), noErr);
    EXPECT_EQ(std::string(buffer, got), "56");
    EXPECT_EQ(FSReadFork(fork, fsFromMark, 1, 2, buffer, &got), noErr);
    EXPECT_EQ(std::string(buffer, got), "89");
    // Starts at 10 - 3 = 7 and wants ten bytes. The three that exist are still delivered and
    // counted, along with eofErr.
    EXPECT_EQ(FSReadFork(fork, fsFromLEOF, -3, 10, buffer, &got), eofErr);
    EXPECT_EQ(std::string(buffer, got), "789");
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 20, 1, buffer, &got), eofErr);
    EXPECT_EQ(got, 0u);
    // A position before the start is an error of its own, unlike one past the end, which reads as
    // end of file with a count of zero.
    EXPECT_EQ(FSReadFork(fork, fsFromStart, -1, 1, buffer, &got), posErr);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 1, buffer, &got), rfNumErr);
}

}  // namespace
