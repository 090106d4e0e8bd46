// Digests of files and trees, AppleDouble companions and unique names, on
// real files in a temporary folder.

#include "TestSupport.h"
#include "files/FolderDigests.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;
using testsupport::WriteFile;

// Checks digests, companion streams and names, often by deriving one result from another. SHA-1 is
// first pinned to known texts, and the tree digest is then compared with a string assembled from
// such digests. Companion streams are copied to a second file and read back, or damaged to see
// them refused. Digests are compared as upper-case hexadecimal text.
TEST(Digests, SHA1OfKnownTexts) {
    struct Case {
        std::string bytes, digest;
    } cases[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    // The size stands in for the bytes in a failure message, as one row is a million characters
    // long.
    for (const Case& c : cases)
        EXPECT_EQ(SHA1DigestString(c.bytes), c.digest) << c.bytes.size();
}

TEST(Digests, TheTreeDigestFollowsFilesButNotTheTopFolderManifests) {
    const fs::path folder = MakeTemporaryFolder("tree");
    // An empty folder contributes no text, so its digest is that of the empty string.
    EXPECT_EQ(HashForDirectoryTree(folder.string()), SHA1DigestString(""));
    fs::create_directories(folder / "sub");
    WriteFile(folder / "a.txt", "a\n");
    WriteFile(folder / "sub/b.txt", "b\n");
    fs::create_symlink("/etc", folder / "outside");  // a link is not followed out of the folder
    // Keys are paths relative to the folder. The count of two also shows that the link itself is
    // not listed.
    const auto hashes = HashesForFilesInDirectory(folder.string());
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes.at("sub/b.txt"), SHA1DigestString("b\n"));
    const std::string tree = HashForDirectoryTree(folder.string());
    // Each file adds "path=...;hash=...;" in path order, and the digest is taken over the joined
    // text. A change of order or punctuation would change every tree digest.
    EXPECT_EQ(tree, SHA1DigestString("path=a.txt;hash=" + SHA1DigestString("a\n") + ";path=sub/b.txt;hash=" +
                                     SHA1DigestString("b\n") + ";"));
    WriteFile(folder / ".DS_Store", "x");
    EXPECT_EQ(HashForDirectoryTree(folder.string()), tree);
    // The same name one level down is an ordinary file and does count.
    WriteFile(folder / "sub/.DS_Store", "x");
    EXPECT_NE(HashForDirectoryTree(folder.string()), tree);
}

TEST(Digests, AFileWithACreatorHasAnAppleDoubleStreamThatChangesItsDigest) {
    const fs::path folder = MakeTemporaryFolder("appledouble");
    WriteFile(folder / "a.txt", "a\n");
    EXPECT_TRUE(CopyAppleDoubleDataForPath((folder / "a.txt").string()).empty());
    const std::string before = HashForDirectoryTree(folder.string());
    // The type fills the first four bytes and the creator the next four; the other 24 stay zero.
    const unsigned char finder[32] = {'T', 'E', 'X', 'T', 'Q', '*', 'l', 't'};
    if (setxattr((folder / "a.txt").c_str(), "user.com.apple.FinderInfo", finder, sizeof finder, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    const std::vector<uint8_t> stream = CopyAppleDoubleDataForPath((folder / "a.txt").string());
    ASSERT_EQ(stream.size(), 3810u);
    EXPECT_TRUE(IsValidAppleDouble(stream));
    EXPECT_NE(HashForDirectoryTree(folder.string()), before);
    // Written back onto another file, the companion gives it the same type and creator.
    ASSERT_EQ(WriteFileWithAppleDouble({'x'}, stream, (folder / "new/b.txt").string()), noErr);
    // The folder "new" did not exist, so the write had to create it. The whole stream is compared,
    // not just the two codes.
    EXPECT_EQ(CopyAppleDoubleDataForPath((folder / "new/b.txt").string()), stream);
}

TEST(Digests, MalformedCompanionsAreIgnored) {
    // A header of 26 bytes, one entry of 12 and 4 bytes of data, 42 in all. Numbers are
    // big-endian, so small values go in the last byte of each field: offsets 3, 7 and 11 within an
    // entry are its kind, position and length.
    std::vector<uint8_t> good(26 + 12 + 4, 0);
    const uint8_t header[] = {0, 5, 0x16, 7, 0, 2, 0, 0};
    std::copy(std::begin(header), std::end(header), good.begin());
    good[25] = 1;                       // one entry
    good[26 + 3] = 9;                   // Finder information
    good[26 + 7] = 38;                  // at offset 38
    good[26 + 11] = 4;                  // 4 bytes
    EXPECT_TRUE(IsValidAppleDouble(good));
    // Works on a copy, so each companion made this way has a single fault.
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Both entries lie within the 58 bytes, but share bytes 54 and 55, so only the overlap between
    // them can show.
    std::vector<uint8_t> overlapping(26 + 24 + 8, 0);
    std::copy(std::begin(header), std::end(header), overlapping.begin());
    overlapping[25] = 2;
    overlapping[26 + 7] = 50, overlapping[26 + 11] = 6;   // 50..56
    overlapping[38 + 7] = 54, overlapping[38 + 11] = 4;   // 54..58
    // Worked out against the 42 good bytes: offset 20 falls before the table's end at 38, length 9
    // would run to 47, and 16 entries would need 218 bytes. The last one stops short of a full
    // header.
    const std::vector<std::vector<uint8_t>> bad = {
        changed(3, 8),      // magic
        changed(5, 1),      // version
        changed(25, 0),     // no entries
        changed(25, 16),    // too many
        changed(26 + 7, 20),  // inside the entry table
        changed(26 + 11, 9),  // past the end
        overlapping,
        std::vector<uint8_t>(good.begin(), good.begin() + 20),
    };
    const fs::path folder = MakeTemporaryFolder("badcompanion");
    for (const auto& companion : bad) {
        EXPECT_FALSE(IsValidAppleDouble(companion));
        // A bad companion is no error: the file is still written, just without the extra
        // information.
        EXPECT_EQ(WriteFileWithAppleDouble({'y'}, companion, (folder / "c.txt").string()), noErr);
        EXPECT_TRUE(CopyAppleDoubleDataForPath((folder / "c.txt").string()).empty());
    }
}

// The number goes before the extension and rises until a name is free. The AppleDouble paths are
// plain text work on the last component, so /x/y need not exist.
TEST(FileConveniences, UniqueNamesAndAppleDoublePaths) {
    const fs::path folder = MakeTemporaryFolder("unique");
    EXPECT_EQ(UniqueFilenameFromName("a.txt", folder.string()), "a.txt");
    WriteFile(folder / "a.txt", "");
    EXPECT_EQ(UniqueFilenameFromName("a.txt", folder.string()), "a-1.txt");
    WriteFile(folder / "a-1.txt", "");
    EXPECT_EQ(UniqueFilenameFromName("a.txt", folder.string()), "a-2.txt");
    WriteFile(folder / "Makefile", "");
    EXPECT_EQ(UniqueFilenameFromName("Makefile", folder.string()), "Makefile-1.");
    EXPECT_EQ(AppleDoublePathForPath("/x/y/z.c"), "/x/y/._z.c");
    EXPECT_EQ(AppleDoublePathForPath("z.c"), "._z.c");
}
