// Saving into a zip entry on archives written by the test, checked with the
// system's unzip: the other entries come back byte for byte, "mimetype" is
// stored, and a save that fails leaves the old archive exactly as it was.

#include "CoreFoundation/CFData.h"
#include "CoreServices/FileErrors.h"
#include "Posix/ChildProcess.h"
#include "TestSupport.h"
#include "ZipTestArchive.h"
#include "files/OwnedCF.h"
#include "files/ZipArchiveReader.h"
#include "files/ZipEntrySaving.h"
#include "files/ZipReaderHelper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Saves one member of a small archive through SaveDataToZipEntry, then judges the result from
// outside by running unzip in two ways: one wrapper records a failure on a nonzero exit, the other
// just returns the output. The fixture gives each test a new folder that holds nothing but the
// archive, so a count of the folder's entries afterwards shows whether a temporary file stayed.
// The last test does without the fixture: it reads a very compressible entry through
// ZipReaderHelper and expects the data to be refused.
OwnedCF<CFURLRef> URLOf(const fs::path& path) {
    auto text = Own(CFStringCreateWithUTF8(path.string()));
    return Own(CFURLCreateWithFileSystemPath(nullptr, text.get(), kCFURLPOSIXPathStyle, false));
}

OwnedCF<CFDataRef> Bytes(const std::string& text) {
    return Own(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
}

std::string Unzip(const fs::path& archive, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"unzip"});
    arguments.push_back(archive.string());
    ChildProcessResult run = ChildProcess(arguments).SetSearchesPath(true).Run();
    EXPECT_TRUE(run.ExitedWithStatusZero()) << run.standardError << run.standardOutput;
    return run.standardOutput;
}

// The -p option writes the bare bytes of the member with no headings, so the output compares
// directly with the saved text. The exit status is not looked at; a missing member shows as output
// that differs.
std::string Member(const fs::path& archive, const std::string& name) {
    ChildProcessResult run = ChildProcess({"unzip", "-p", archive.string(), name}).SetSearchesPath(true).Run();
    return run.standardOutput;
}

class ZipEntrySavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("zipsave");
        archive = folder / "book.epub";
        ASSERT_TRUE(ziptest::WriteArchive(archive, {{"mimetype", "application/epub+zip"},
                                                     {"OEBPS/a.html", "<p>old</p>\n"},
                                                     {"OEBPS/b.css", std::string(5000, 'b')},
                                                     {"README", "readme\n"}}));
        ::chmod(archive.c_str(), 0640);
    }
    fs::path folder, archive;
};

}  // namespace

TEST_F(ZipEntrySavingTest, TheEntryIsReplacedAndEveryOtherComesBackUnchanged) {
    ASSERT_EQ(SaveDataToZipEntry(URLOf(archive).get(), CFSTR("OEBPS/a.html"), Bytes("<p>new</p>\n").get()), noErr);
    Unzip(archive, {"-tq"});  // every CRC checks
    EXPECT_EQ(Member(archive, "OEBPS/a.html"), "<p>new</p>\n");
    EXPECT_EQ(Member(archive, "OEBPS/b.css"), std::string(5000, 'b'));
    EXPECT_EQ(Member(archive, "README"), "readme\n");
    const std::string listing = Unzip(archive, {"-Z1"});
    // -Z1 prints the names in archive order, so the replaced entry has to keep its second place
    // and mimetype its first.
    EXPECT_EQ(listing, "mimetype\nOEBPS/a.html\nOEBPS/b.css\nREADME\n");
    struct stat info {};
    ASSERT_EQ(stat(archive.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only the archive is in its folder: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ZipEntrySavingTest, MimetypeIsStoredUncompressed) {
    ASSERT_EQ(SaveDataToZipEntry(URLOf(archive).get(), CFSTR("mimetype"), Bytes("application/epub+zip").get()), noErr);
    const std::string verbose = Unzip(archive, {"-v"});
    const size_t line = verbose.find("mimetype");
    ASSERT_NE(line, std::string::npos);
    // The method stands before the name on its line. Only the text from the line break before the
    // name is searched, so "Stored" on another entry's line cannot satisfy the check.
    const size_t start = verbose.rfind('\n', line);
    EXPECT_NE(verbose.substr(start, line - start).find("Stored"), std::string::npos) << verbose;
}

TEST_F(ZipEntrySavingTest, RefusalsLeaveTheOldArchiveByteForByte) {
    const std::string before = ReadFile(archive);
    // Thirty bytes take the whole 22-byte end record of a zip without a comment and the last 8
    // bytes of the central directory before it, so a reader cannot locate the entries.
    WriteFile(folder / "damaged.zip", before.substr(0, before.size() - 30));  // the central directory cut
    // The target is relative and resolves to the good archive beside the link, which does hold
    // README; the paramErr expected below is therefore about the link itself.
    fs::create_symlink("book.epub", folder / "link.zip");
    struct Case {
        fs::path target;
        CFStringRef entry;
        OSStatus expected;
    } cases[] = {
        {archive, CFSTR("../escape.txt"), paramErr},
        {archive, CFSTR("/etc/passwd"), paramErr},
        {archive, CFSTR("not-there.txt"), fnfErr},
        {folder / "link.zip", CFSTR("README"), paramErr},
        {folder / "missing.zip", CFSTR("README"), fnfErr},
        {folder / "damaged.zip", CFSTR("README"), kZipBadArchiveErr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveDataToZipEntry(URLOf(c.target).get(), c.entry, Bytes("x").get()), c.expected)
            << c.target << " " << CFStringGetUTF8(c.entry);
    }
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_FALSE(fs::exists(folder / "escape.txt"));
    // Three are book.epub, damaged.zip and link.zip: the refused saves created neither missing.zip
    // nor a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST_F(ZipEntrySavingTest, AFolderThatRefusesTheNewFileLeavesTheArchive) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    const std::string before = ReadFile(archive);
    ::chmod(folder.c_str(), 0500);
    // Mode 0500 bars new files and renames in the folder while the archive itself stays writable,
    // so the failure comes from the folder alone.
    EXPECT_NE(SaveDataToZipEntry(URLOf(archive).get(), CFSTR("README"), Bytes("x").get()), noErr);
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(ReadFile(archive), before);
}

TEST_F(ZipEntrySavingTest, SavesFromSeveralThreadsAllLand) {
    std::vector<std::thread> threads;
    // Each thread writes its own slot and the vector keeps its size while they run, so no lock is
    // needed. A slot left at -1 fails the check for noErr.
    std::vector<OSStatus> results(4, -1);
    const char* entries[] = {"OEBPS/a.html", "README", "OEBPS/b.css", "mimetype"};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            results[size_t(i)] = SaveDataToZipEntry(URLOf(archive).get(), CFStringCreateWithUTF8(entries[i]),
                                                    Bytes(std::string("v") + std::to_string(i)).get());
        });
    for (std::thread& thread : threads)
        thread.join();
    for (OSStatus result : results)
        EXPECT_EQ(result, noErr);
    // A save that worked from a copy of the archive read before another save finished would drop
    // that other entry; all of v0 to v3 must be in the final file.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Member(archive, entries[i]), "v" + std::to_string(i));
}

TEST(ZipBomb, AnEntryThatInflatesFarPastItsSizeIsRefused) {
    const fs::path folder = MakeTemporaryFolder("zipbomb");
    // 80 MB of zeros deflates to well under a megabyte.
    ASSERT_TRUE(ziptest::WriteArchive(folder / "bomb.zip", {{"zeros", std::string(80u << 20, '\0')}}));
    FSRef ref{};
    ASSERT_EQ(_FSPathMakeRef((folder / "bomb.zip").string(), 0, &ref, nullptr), noErr);
    OSStatus status = noErr;
    std::unique_ptr<ZipReaderHelper> handle(ZipReaderHelper::Create(&ref, &status));
    ASSERT_EQ(status, noErr);
    auto record = Own(handle->CopyEntryForPath(CFSTR("zeros"), &status));
    ASSERT_TRUE(record);
    // Looking the entry up succeeds; the refusal belongs to reading its data, which gives null and
    // the status.
    auto data = Own(handle->CopyEntryData(record.get(), &status));
    EXPECT_FALSE(data);
    EXPECT_EQ(status, kZipSuspectRatioErr);
    // The larger size comes first. 100 MB from 1000 bytes is about 105,000 to 1 and suspect, and
    // 100 MB from 10 MB is 10 to 1 and is not. The last case has the same ratio as the first but
    // makes just 1 MB, so the ratio alone does not decide.
    EXPECT_TRUE(IsSuspectRatio(100u << 20, 1000));
    EXPECT_FALSE(IsSuspectRatio(100u << 20, 10u << 20));
    EXPECT_FALSE(IsSuspectRatio(1u << 20, 10));
}
