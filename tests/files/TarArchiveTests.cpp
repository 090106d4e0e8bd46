// Tar archives made by the system's tar tool (plain, gzip, bzip2) read back
// as listings, recognised by name and by content, named by member URLs and
// extracted; names that would lead out of the archive, links and damaged
// archives.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/FileErrors.h"
#include "Posix/ChildProcess.h"
#include "TestSupport.h"
#include "files/OwnedCF.h"
#include "files/TarArchiveReader.h"
#include "files/ZipReaderHelper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Packs small source trees with the tar tool and checks what the reader makes of the results. A
// listing comes back as nested dictionaries, which Outline flattens into one string so that a tree
// can be compared or searched as text. RefOf turns a path into the file reference that the listing
// and extraction calls take. The extraction tests join an archive URL and a member path into one
// member URL, then question or extract that.
FSRef RefOf(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(path.string(), 0, &ref, nullptr), noErr) << path;
    return ref;
}

std::string Text(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(value))
                                                             : std::string("<none>");
}

// The array is borrowed from the node and is valid while the node lives. Null stands for no items,
// which Outline prints as nothing.
CFArrayRef ItemsOf(CFDictionaryRef node) {
    CFTypeRef items = CFDictionaryGetValue(node, kTarItemsKey);
    return items && CFGetTypeID(items) == CFArrayGetTypeID() ? static_cast<CFArrayRef>(items) : nullptr;
}

// The tree as text: "name" for a file, "name/(children)" for a folder.
std::string Outline(CFArrayRef items) {
    std::string text;
    for (CFIndex i = 0; items && i < CFArrayGetCount(items); ++i) {
        auto node = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i));
        if (!text.empty())
            text += " ";
        text += Text(CFDictionaryGetValue(node, kTarNameKey));
        // Recursion puts the children in brackets, so one file at tree/deep/b.h reads
        // "tree/(deep/(b.h))". CFEqual must not be given null, so a node needs a type as well as a
        // name.
        if (CFEqual(CFDictionaryGetValue(node, kTarTypeKey), kTarTypeDirectory))
            text += "/(" + Outline(ItemsOf(node)) + ")";
    }
    return text;
}

// Relative member names are resolved against the folder given here, so it decides how names are
// stored. The function returns void because ASSERT_TRUE needs that; a failure there leaves this
// function, not the calling test.
void RunTar(const fs::path& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tar");
    ChildProcessResult run = ChildProcess(arguments).SetSearchesPath(true).SetWorkingFolder(folder.string()).Run();
    ASSERT_TRUE(run.ExitedWithStatusZero()) << run.standardError;
}

// GoogleTest makes a new fixture object for each test, so an archive written by one test is not
// seen by the next.
class TarArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("tar");
        fs::create_directories(folder / "src/tree/deep");
        WriteFile(folder / "src/tree/a.c", "int a;\n");
        WriteFile(folder / "src/tree/deep/b.h", "#define B 1\n");
        // The name is 120 + 4 = 124 characters, more than the 100 bytes of a tar header's name
        // field. As one path component it cannot be split at a slash either, so tar has to store
        // it in an extended form.
        WriteFile(folder / "src/tree/" / std::string(120, 'n').append(".txt"), "long\n");
        fs::create_symlink("a.c", folder / "src/tree/link.c");
    }
    // The caller owns the listing. It is null on failure, with the reason in status.
    OwnedCF<CFDictionaryRef> List(const fs::path& archive, OSStatus* status) {
        FSRef ref = RefOf(archive);
        return Own(CopyTarArchiveListing(&ref, status));
    }
    fs::path folder;
};

}  // namespace

TEST_F(TarArchiveTest, PlainGzipAndBzip2ArchivesListTheSameTreeWithoutLinks) {
    const std::string longName = std::string(120, 'n') + ".txt";
    for (const char* name : {"t.tar", "t.tar.gz", "t.tbz"}) {
        SCOPED_TRACE(name);
        // The ending of the archive's name picks the compression: .gz gives gzip, .tbz gives
        // bzip2, and a plain .tar none.
        const std::string flag = std::string(name).ends_with(".gz") ? "-czf" : std::string(name).ends_with(".tbz") ? "-cjf" : "-cf";
        RunTar(folder / "src", {flag, (folder / name).string(), "tree"});
        // A starting value other than noErr shows that the reader itself reports success.
        OSStatus status = -1;
        auto listing = List(folder / name, &status);
        ASSERT_EQ(status, noErr);
        ASSERT_TRUE(listing);
        EXPECT_TRUE(CFEqual(CFDictionaryGetValue(listing.get(), kTarTypeKey), kTarTypeRoot));
        const std::string outline = Outline(ItemsOf(listing.get()));
        // The pieces are searched for one by one because tar stores a folder's entries in the
        // order the file system returns them, so the test does not rest on the order of siblings.
        EXPECT_NE(outline.find("tree/("), std::string::npos) << outline;
        EXPECT_NE(outline.find("deep/(b.h)"), std::string::npos) << outline;
        EXPECT_NE(outline.find("a.c"), std::string::npos) << outline;
        EXPECT_NE(outline.find(longName), std::string::npos) << outline;
        EXPECT_EQ(outline.find("link.c"), std::string::npos) << outline;
        EXPECT_TRUE(IsTarArchive(nullptr, nullptr) == false);
        FSRef ref = RefOf(folder / name);
        EXPECT_TRUE(IsTarArchive(&ref, nullptr));
    }
}

TEST_F(TarArchiveTest, RecognisedByNameOrByUstarContents) {
    // With no extension to go by, this archive has to be recognised from its bytes, and those are
    // gzip-compressed.
    RunTar(folder / "src", {"-czf", (folder / "packed").string(), "tree"});
    WriteFile(folder / "short", "tiny");
    // This is two full 512-byte blocks, long enough for a tar header but without the ustar mark at
    // offset 257. The 4-byte file above cannot hold a header at all.
    WriteFile(folder / "notes.txt", std::string(1024, 'x'));
    struct Case {
        const char* name;
        bool isTar;
    } cases[] = {{"packed", true}, {"short", false}, {"notes.txt", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PathIsTarArchive((folder / c.name).c_str()), c.isTar) << c.name;
    // A FIFO is never read.
    ASSERT_EQ(mkfifo((folder / "pipe.tar").c_str(), 0600), 0);
    // The name alone would pass as a tar archive. Opening a FIFO for reading waits for a writer,
    // and there is none here, so an attempt to read it could hang the test.
    EXPECT_FALSE(PathIsTarArchive((folder / "pipe.tar").c_str()));
}

TEST_F(TarArchiveTest, ImpliedFoldersAndDirectoriesWithoutSlashAreFolders) {
    // Only the file is named: its folders are made up.
    RunTar(folder / "src", {"-cf", (folder / "implied.tar").string(), "--no-recursion", "tree/deep/b.h"});
    OSStatus status = -1;
    auto listing = List(folder / "implied.tar", &status);
    ASSERT_EQ(status, noErr);
    // With a single member there is no sibling order to allow for, so the whole outline can be
    // compared.
    EXPECT_EQ(Outline(ItemsOf(listing.get())), "tree/(deep/(b.h))");
}

TEST_F(TarArchiveTest, AbsoluteAndParentNamesAreLeftOutAndCounted) {
    fs::create_directories(folder / "in");
    WriteFile(folder / "outside.txt", "secret\n");
    WriteFile(folder / "absolute.txt", "other\n");
    WriteFile(folder / "in/ok.txt", "fine\n");
    // -P keeps "../outside.txt" and the absolute name as they are given.
    RunTar(folder / "in", {"-P", "-cf", (folder / "evil.tar").string(), "ok.txt", "../outside.txt",
                           (folder / "absolute.txt").string()});
    OSStatus status = -1;
    auto listing = List(folder / "evil.tar", &status);
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(Outline(ItemsOf(listing.get())), "ok.txt");
    long unsafe = 0;
    auto count = static_cast<CFNumberRef>(CFDictionaryGetValue(listing.get(), kTarUnsafeCountKey));
    // CFNumberGetValue needs a real number object, so a missing count has to stop the test here.
    ASSERT_TRUE(count);
    CFNumberGetValue(count, kCFNumberLongType, &unsafe);
    // The two are the parent name and the absolute name; ok.txt is not counted.
    EXPECT_EQ(unsafe, 2);
    // A member URL naming the parent path extracts nothing.
    auto archive = Own(CFURLCreateWithFileSystemPath(nullptr, CFStringCreateWithUTF8((folder / "evil.tar").string()),
                                                     kCFURLPOSIXPathStyle, false));
    // Making the URL succeeds even for this path; the refusal comes when it is extracted.
    auto url = Own(CreateTarballMemberURL(archive.get(), CFSTR("../outside.txt"), CFSTR("outside.txt"), &status));
    ASSERT_TRUE(url);
    FSRef out{};
    EXPECT_NE(ExtractTarballMemberToTemporaryFile(url.get(), &out), noErr);
    FSRef into = RefOf(folder / "in");
    EXPECT_EQ(ExtractTarballMemberIntoFolder(url.get(), &into, &out), paramErr);
}

TEST_F(TarArchiveTest, MemberURLsNameFilesAndExtractTheirBytes) {
    RunTar(folder / "src", {"-cjf", (folder / "t.tar.bz2").string(), "tree"});
    auto archive = Own(CFURLCreateWithFileSystemPath(nullptr, CFStringCreateWithUTF8((folder / "t.tar.bz2").string()),
                                                     kCFURLPOSIXPathStyle, false));
    OSStatus status = -1;
    auto file = Own(CreateTarballMemberURL(archive.get(), CFSTR("tree/deep/b.h"), CFSTR("b.h"), &status));
    // The slash at the end marks the member as a folder, which is why TarballURLIsMemberFile
    // answers false for it below.
    auto dir = Own(CreateTarballMemberURL(archive.get(), CFSTR("tree/deep/"), CFSTR("deep"), &status));
    ASSERT_TRUE(file && dir);
    EXPECT_TRUE(URLIsTarballURL(file.get()));
    EXPECT_TRUE(TarballURLIsMemberFile(file.get()));
    EXPECT_FALSE(TarballURLIsMemberFile(dir.get()));
    FSRef out{};
    ASSERT_EQ(ExtractTarballMemberToTemporaryFile(file.get(), &out), noErr);
    const std::string extracted = _FSRefGetPath(&out);
    EXPECT_EQ(ReadFile(extracted), "#define B 1\n");
    struct stat info {};
    ASSERT_EQ(stat(extracted.c_str(), &info), 0);
    // The mask drops the file type bits. What is left, 0600, lets only the owner read and write
    // the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The temporary file is left for the caller to remove.
    fs::remove(extracted);
    fs::create_directories(folder / "x");
    FSRef into = RefOf(folder / "x");
    ASSERT_EQ(ExtractTarballMemberIntoFolder(file.get(), &into, &out), noErr);
    EXPECT_EQ(ReadFile(_FSRefGetPath(&out)), "#define B 1\n");
    // A URL can name a member the archive lacks. The lookup happens on extraction, which then
    // gives fnfErr.
    auto missing = Own(CreateTarballMemberURL(archive.get(), CFSTR("tree/none.c"), nullptr, &status));
    EXPECT_EQ(ExtractTarballMemberToTemporaryFile(missing.get(), &out), fnfErr);
}

TEST_F(TarArchiveTest, DamagedAndTruncatedArchivesFailWithAStatus) {
    RunTar(folder / "src", {"-cf", (folder / "t.tar").string(), "tree"});
    std::string bytes = ReadFile(folder / "t.tar");
    // The cut keeps one whole 512-byte header and 100 bytes of the next block, so the archive ends
    // in the middle of a block.
    WriteFile(folder / "cut.tar", bytes.substr(0, 512 + 100));
    std::string garbled = bytes;
    // The checksum field starts at byte 148 and holds octal digits. The change takes a digit out
    // of that range: '0' (0x30) becomes 0x65, which is 'e'.
    garbled[148] ^= 0x55;  // the first header's checksum
    WriteFile(folder / "garbled.tar", garbled);
    // The length is given because the fourth byte is zero, where a plain C string would end. The
    // bytes form the start of a gzip header, with no valid stream after it.
    WriteFile(folder / "cut.tar.gz", std::string("\x1f\x8b\x08\x00", 4) + "broken");
    for (const char* name : {"cut.tar", "garbled.tar", "cut.tar.gz"}) {
        OSStatus status = noErr;
        auto listing = List(folder / name, &status);
        EXPECT_FALSE(listing) << name;
        EXPECT_NE(status, noErr) << name;
    }
}

TEST_F(TarArchiveTest, NamesThatAreNotUTF8ReadAsLatin1) {
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, which the following "." cannot continue.
    // Read as Latin-1 it is U+00E9, written C3 A9 in UTF-8, as the outline below expects.
    const std::string latin1Name = "caf\xe9.txt";
    WriteFile(folder / "src" / latin1Name, "latin\n");
    RunTar(folder / "src", {"-cf", (folder / "l.tar").string(), latin1Name});
    OSStatus status = -1;
    auto listing = List(folder / "l.tar", &status);
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(Outline(ItemsOf(listing.get())), "caf\xc3\xa9.txt");
}
