// Whole-file reads of real files and the data comparison.
#include "find/FileDataReaders.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Reads whole files by URL into CFData and checks how two data objects compare, using files in a
// scratch folder that goes away with its object. A failed read answers null and puts the reason in
// err; for a failed system call that is the errno added to kPOSIXErrorStatusBase.
struct ScratchFolder {
    ScratchFolder() {
        char pattern[] = "/tmp/filedata.XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchFolder() { fs::remove_all(path); }
    fs::path path;
};

ObjectRef<CFURLRef> URLFor(const fs::path& path) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                         static_cast<CFIndex>(path.native().size()), false));
}

ObjectRef<CFDataRef> Data(const char* bytes, CFIndex length) {
    return Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), length));
}

TEST(FileDataReaders, ReadsWholeFilesAndReportsFailures) {
    ScratchFolder folder;
    std::ofstream(folder.path / "some.txt") << "some bytes";
    std::ofstream(folder.path / "empty.txt");
    // Starts at 1, so noErr afterwards shows that a successful read writes the status too.
    OSStatus err = 1;
    auto data = Adopt(CopyDataFromURL(nullptr, URLFor(folder.path / "some.txt"), 0, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(CompareCFData(data, Data("some bytes", 10)), 0);
    auto empty = Adopt(CopyDataFromURL(nullptr, URLFor(folder.path / "empty.txt"), 0, &err));
    // An empty file gives a data object of length 0; null is kept for failures.
    ASSERT_TRUE(empty);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(CFDataGetLength(empty), 0);
    EXPECT_EQ(CopyDataFromURL(nullptr, URLFor(folder.path / "missing.txt"), 0, &err), nullptr);
    EXPECT_EQ(err, kPOSIXErrorStatusBase + ENOENT);
    EXPECT_EQ(CopyDataFromURL(nullptr, URLFor(folder.path), 0, &err), nullptr);
    EXPECT_EQ(err, kPOSIXErrorStatusBase + EISDIR);
    EXPECT_EQ(CopyDataFromURL(nullptr, nullptr, 0, &err), nullptr);
    EXPECT_EQ(err, paramErr);
    EXPECT_EQ(CopyDataFromFSRef(nullptr, nullptr, 0, &err), nullptr);
    EXPECT_EQ(err, coreFoundationUnknownErr);
}

TEST(FileDataReaders, ComparesNullFirstThenLengthThenBytes) {
    auto empty = Data("", 0), otherEmpty = Data("", 0), ab = Data("ab", 2), ac = Data("ac", 2), abc = Data("abc", 3);
    // Two nulls give -1 and not 0, so only real objects compare as equal. "abc" comes after "ab"
    // by its length; "ab" and "ac" are equally long and go by their bytes.
    struct Case {
        CFDataRef a, b;
        int sign;
    } cases[] = {{nullptr, nullptr, -1}, {nullptr, ab, -1}, {ab, nullptr, 1},   {empty, otherEmpty, 0},
                 {empty, ab, -1},        {abc, ab, 1},      {ab, ac, -1},       {ab, ab, 0}};
    for (const Case& c : cases) {
        const int result = CompareCFData(c.a, c.b);
        // Reduces the result to -1, 0 or 1, because its sign matters here and its size does not.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

}  // namespace
