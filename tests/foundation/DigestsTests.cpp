/*
 * Checks MD5 and SHA-1 digests, written as uppercase hex, of bytes in memory, of a stream fed in
 * pieces and of files. Known digests anchor the one-shot functions, and the one-shot SHA-1 then
 * serves as the reference for the stream and for the large file. The two kinds of function report
 * trouble differently: the memory ones hand back the buffer pointer and leave the buffer
 * untouched, while the file one returns a status. The file tests work in temporary folders and
 * take their references from files already written.
 */
#include "foundation/Digests.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A reference can be made only for something that exists, so callers create the file or folder
// first.
FSRef RefFor(const fs::path& path) {
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return ref;
}

TEST(Digests, MemoryDigestsAreUppercaseHex) {
    const struct {
        std::string data;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0", "C12252CEDA8BE8994D5FA0290A47231C1D16AAE3"},
    };
    for (const auto& c : cases) {
        // MD5 has 16 bytes and SHA-1 has 20; two digits a byte plus the closing zero give 33 and
        // 41.
        char md5[33], sha1[41];
        // Both sides are pointers: the function returns the buffer it was given. The text is
        // compared on the next line.
        EXPECT_EQ(CopyMD5HexString(c.data.data(), static_cast<CC_LONG>(c.data.size()), md5, sizeof md5), md5);
        EXPECT_STREQ(md5, c.md5);
        EXPECT_EQ(CopySHA1HexString(c.data.data(), static_cast<CC_LONG>(c.data.size()), sha1, sizeof sha1), sha1);
        EXPECT_STREQ(sha1, c.sha1);
    }
}

// Pieces of every size, hashed at once or on a worker while the caller
// reuses its buffer, give the digest of all the bytes in order.
TEST(Digests, APipelinedStreamHashesItsPiecesInOrder) {
    std::string all, buffer;
    // SHA-1 works in blocks of 64 bytes, so 63, 64 and 65 fall just below, on and just above a
    // block border. The empty piece must change nothing, and the large one gives a worker time to
    // lag behind the caller.
    std::vector<size_t> sizes{0, 1, 63, 64, 65, 1 << 20, 3, 100000};
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker);
        PipelinedSHA1Stream stream(onWorker);
        all.clear();
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Every piece has its own letter, so pieces hashed in the wrong order would give
            // another digest.
            buffer.assign(sizes[i], static_cast<char>('a' + i));
            all += buffer;
            stream.Update(buffer.data(), buffer.size());
            // If a worker still read from the caller's buffer after Update returned, these marks
            // would get into the digest and the comparison below would fail.
            buffer.assign(buffer.size(), '!');  // the caller's buffer is its own again
        }
        char expected[41];
        CopySHA1HexString(all.data(), static_cast<CC_LONG>(all.size()), expected, sizeof expected);
        EXPECT_EQ(stream.FinishHex(), expected);
    }
}

TEST(Digests, BuffersTooSmallAreLeftAlone) {
    char md5[33];
    memset(md5, 'z', sizeof md5);
    // A size of 32 holds the digits but not the closing zero, so nothing at all is written, not
    // even a shortened digest.
    EXPECT_EQ(CopyMD5HexString("abc", 3, md5, 32), md5);
    EXPECT_EQ(std::string(md5, sizeof md5), std::string(33, 'z'));
    char sha1[41];
    memset(sha1, 'z', sizeof sha1);
    EXPECT_EQ(CopySHA1HexString("abc", 3, sha1, 40), sha1);
    EXPECT_EQ(std::string(sha1, sizeof sha1), std::string(41, 'z'));
    // A null buffer is refused even though the stated size would be enough.
    EXPECT_EQ(CopyMD5HexString("abc", 3, nullptr, 100), nullptr);
}

TEST(Digests, FileDigestsReadTheWholeFileInChunks) {
    const fs::path folder = testsupport::MakeTemporaryFolder("digests");
    std::ofstream(folder / "empty").close();
    // More than two chunks, so that chunk borders are crossed.
    std::string big(300000, '\0');
    // The factor 7 alone would repeat every 256 bytes and make chunks of such a multiple
    // identical. Adding i / 1000 shifts the pattern along the file, so a chunk that is skipped,
    // repeated or swapped changes the digest.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 1000);
    // The temporary stream is destroyed at the end of the statement, so the bytes are in the file
    // before it is hashed.
    std::ofstream(folder / "big", std::ios::binary).write(big.data(), static_cast<std::streamsize>(big.size()));

    char digest[41];
    FSRef empty = RefFor(folder / "empty");
    EXPECT_EQ(ComputeFileSHA1(&empty, digest, sizeof digest), noErr);
    EXPECT_STREQ(digest, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");

    char expected[41];
    CopySHA1HexString(big.data(), static_cast<CC_LONG>(big.size()), expected, sizeof expected);
    FSRef bigRef = RefFor(folder / "big");
    EXPECT_EQ(ComputeFileSHA1(&bigRef, digest, sizeof digest), noErr);
    EXPECT_STREQ(digest, expected);

    // Unlike the memory functions, this one reports a buffer without room for the closing zero as
    // an error.
    EXPECT_EQ(ComputeFileSHA1(&bigRef, digest, 40), paramErr);
    EXPECT_EQ(ComputeFileSHA1(&bigRef, nullptr, 41), paramErr);
}

TEST(Digests, FileFailuresAnswerTheirStatus) {
    const fs::path folder = testsupport::MakeTemporaryFolder("digests");
    std::ofstream(folder / "gone") << "x";
    // The reference is taken while the file still exists, because it could not be made after the
    // removal.
    FSRef gone = RefFor(folder / "gone");
    fs::remove(folder / "gone");
    char digest[41];
    EXPECT_EQ(ComputeFileSHA1(&gone, digest, sizeof digest), fnfErr);  // the reference no longer resolves

    // A reference that resolves but cannot be opened.
    std::ofstream(folder / "locked") << "x";
    fs::permissions(folder / "locked", fs::perms::none);
    FSRef locked = RefFor(folder / "locked");
    // The superuser may open a file whatever its permissions, so this failure cannot be provoked
    // when running as root.
    if (geteuid() != 0) {
        EXPECT_EQ(ComputeFileSHA1(&locked, digest, sizeof digest), EACCES + kPOSIXErrorStatusBase);
    }
    // A folder opens but cannot be read.
    FSRef folderRef = RefFor(folder);
    // On Linux a folder can be opened for reading and the read then fails with EISDIR. Errors of
    // the system are returned as the errno value added to a fixed base, so the cause can be
    // recovered by subtraction.
    EXPECT_EQ(ComputeFileSHA1(&folderRef, digest, sizeof digest), EISDIR + kPOSIXErrorStatusBase);
}

}  // namespace
