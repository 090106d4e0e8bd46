// The zip archive handle and reader on archives written by the test: the
// listing's tree, entry data, member URLs, the zip test and its type cache,
// extraction (and what it refuses), bounded entry sizes and damaged archives.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "TestSupport.h"
#include "ZipTestArchive.h"
#include "files/OwnedCF.h"
#include "files/ZipArchiveReader.h"
#include "files/ZipReaderHelper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Writes small zip archives and reads them back in two ways. One opens a ZipReaderHelper, finds an
// entry's record by path and asks the handle for its data; the other packs archive, entry path and
// display name into a single URL and hands that to the extraction or text calls. The small helpers
// take borrowed values out of listings and turn them into strings that can be compared. The entry
// size limit and the installed text reader are shared by the whole process, so tests that change
// them put them back.
FSRef RefOf(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(path.string(), 0, &ref, nullptr), noErr) << path;
    return ref;
}

std::string Text(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(value))
                                                             : std::string("<none>");
}

// The array belongs to the record, so the record has to outlive it. NamesOf reads a null result as
// an empty folder.
CFArrayRef ItemsOf(CFDictionaryRef record) {
    return static_cast<CFArrayRef>(CFDictionaryGetValue(record, kZipItemsKey));
}

// Borrowed from the array, and the index has to be in range, since CFArrayGetValueAtIndex requires
// it.
CFDictionaryRef At(CFArrayRef items, CFIndex index) {
    return static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, index));
}

std::vector<std::string> NamesOf(CFArrayRef items) {
    std::vector<std::string> names;
    for (CFIndex i = 0; items && i < CFArrayGetCount(items); ++i)
        names.push_back(Text(CFDictionaryGetValue(At(items, i), kZipEntryNameKey)));
    return names;
}

// Without a name the URL is made from the archive and the entry path alone. A failure to build it
// is reported here, so callers need not check the status again.
OwnedCF<CFURLRef> MemberURL(const fs::path& archive, const std::string& entry, const char* name = nullptr) {
    testsupport::FileURL archiveURL(archive);
    auto entryPath = Own(CFStringCreateWithUTF8(entry));
    auto nameString = Own(name ? CFStringCreateWithUTF8(name) : nullptr);
    OSStatus status = -1;
    auto url = Own(CreateZipFileURL(archiveURL, entryPath.get(), nameString.get(), &status));
    EXPECT_EQ(status, noErr);
    return url;
}

std::string DataText(CFDataRef data) {
    return data ? std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                              static_cast<size_t>(CFDataGetLength(data)))
                : std::string("<none>");
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = MakeTemporaryFolder("zip");
        fArchive = fFolder / "sample.zip";
        // The third value is a Unix mode in octal, type bits included: 040755 is a folder, 0100755
        // a regular file and 0120777 a symbolic link, whose contents are its target. The 12 after
        // the mode of nodate.txt gives it the impossible month that the date test relies on.
        // Names, order and number of entries are fixed by the tests below. A failed ASSERT here
        // makes GoogleTest skip the test body.
        ASSERT_TRUE(ziptest::WriteArchive(
            fArchive, {{"docs/a.txt", "alpha\n"},
                       {"docs/B.txt", "bravo\n"},
                       {"docs/com.orvane.zipreader.Type", "a member named like a key"},
                       {"c.txt", "charlie"},
                       {"A.txt", "upper"},
                       {"tools/", "", 040755},
                       {"tools/run.sh", "#!/bin/sh\n", 0100755},
                       {"link", "A.txt", 0120777},
                       {"later/inner.txt", "inside"},
                       {"later/", "", 040755},
                       {"empty.txt", ""},
                       {"nodate.txt", "x", 0100644, 12},
                       {"__MACOSX/docs/._a.txt", "companion bytes"}}));
    }
    // Runs whether the test passed or failed. The limit is static, so a lowered one would
    // otherwise carry over into later tests of the same process.
    ~ZipArchiveTest() override { ZipReaderHelper::SetEntrySizeLimit(ZipReaderHelper::kDefaultEntrySizeLimit); }

    fs::path fFolder;
    fs::path fArchive;
};

}  // namespace

TEST_F(ZipArchiveTest, ListingIsATreeSortedWithoutCaseWithImplicitFolders) {
    FSRef archive = RefOf(fArchive);
    OSStatus status = -1;
    auto listing = Own(CopyZipArchiveListing(&archive, &status));
    ASSERT_EQ(status, noErr);
    ASSERT_TRUE(listing);
    testsupport::FileURL url(fArchive);
    EXPECT_EQ(Text(CFDictionaryGetValue(listing.get(), kZipListingLocationKey)), Text(CFURLGetString(url)));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(listing.get(), kZipEntryTypeKey), kZipTypeRoot));
    CFArrayRef top = ItemsOf(listing.get());
    // Case is ignored, so "A.txt" comes before "c.txt" and "docs" before "empty.txt". "__MACOSX"
    // leads because '_' (0x5F) sorts before the lower-case letters. The fixed indexes used below,
    // 3, 5, 6 and 8, depend on this order.
    EXPECT_EQ(NamesOf(top), (std::vector<std::string>{"__MACOSX", "A.txt", "c.txt", "docs", "empty.txt", "later",
                                                      "link", "nodate.txt", "tools"}));
    // docs has no entry of its own: an implicit folder of three members, the
    // one named like a record key among them.
    CFDictionaryRef docs = At(top, 3);
    // This counts the keys of the folder's own record. Members sit in the array under
    // kZipItemsKey, so one that is named like a key cannot replace or add a key here.
    EXPECT_EQ(CFDictionaryGetCount(docs), 3);
    EXPECT_FALSE(CFDictionaryContainsKey(docs, kZipEntryPathKey));
    EXPECT_EQ(NamesOf(ItemsOf(docs)),
              (std::vector<std::string>{"a.txt", "B.txt", "com.orvane.zipreader.Type"}));
    // An entry's path runs from the top of the archive and keeps its case, although the sorting
    // ignores it.
    EXPECT_EQ(Text(CFDictionaryGetValue(At(ItemsOf(docs), 1), kZipEntryPathKey)), "docs/B.txt");
    // A folder entry after its members keeps them.
    CFDictionaryRef later = At(top, 5);
    // The path of a folder that has its own entry keeps the slash at its end.
    EXPECT_EQ(Text(CFDictionaryGetValue(later, kZipEntryPathKey)), "later/");
    EXPECT_EQ(NamesOf(ItemsOf(later)), (std::vector<std::string>{"inner.txt"}));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(At(top, 6), kZipEntryTypeKey), kZipTypeSymlink));
    CFDictionaryRef tools = At(top, 8);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(tools, kZipEntryTypeKey), kZipTypeDirectory));
    EXPECT_EQ(NamesOf(ItemsOf(tools)), (std::vector<std::string>{"run.sh"}));
}

TEST_F(ZipArchiveTest, EntryRecordsCarryDatesPositionsAndReadBack) {
    FSRef archive = RefOf(fArchive);
    OSStatus status = -1;
    std::unique_ptr<ZipReaderHelper> handle(ZipReaderHelper::Create(&archive, &status));
    ASSERT_EQ(status, noErr);
    auto entries = Own(handle->CopyEntries(&status));
    ASSERT_TRUE(entries);
    // The flat list has one record for each stored entry: the folder entries tools/ and later/ and
    // the __MACOSX companion count, while docs, which has no entry, does not.
    EXPECT_EQ(CFArrayGetCount(entries.get()), 13);
    // The lookup ignores case, since the entry is stored as docs/a.txt.
    auto readme = Own(handle->CopyEntryForPath(CFSTR("DOCS/A.TXT"), &status));
    ASSERT_TRUE(readme) << status;
    auto data = Own(handle->CopyEntryData(readme.get(), &status));
    EXPECT_EQ(DataText(data.get()), "alpha\n");
    auto date = static_cast<CFDateRef>(CFDictionaryGetValue(readme.get(), kZipEntryModificationDateKey));
    // Core Foundation counts seconds from 2001 and time_t from 1970, so the constant moves the
    // date from one start to the other.
    std::time_t stored = static_cast<std::time_t>(CFDateGetAbsoluteTime(date) + kCFAbsoluteTimeIntervalSince1970);
    std::tm local{};
    // Zip entries store a date and time without a zone, and the reader takes them as local time.
    // Converting with gmtime here would shift the hour on most machines.
    localtime_r(&stored, &local);
    EXPECT_EQ(local.tm_year + 1900, 2021);
    // Months count from 0 in std::tm, so 5 is June.
    EXPECT_EQ(local.tm_mon, 5);
    EXPECT_EQ(local.tm_mday, 12);
    EXPECT_EQ(local.tm_hour, 10);
    // An impossible month gives the time of the listing.
    auto undated = Own(handle->CopyEntryForPath(CFSTR("nodate.txt"), &status));
    auto undatedDate = static_cast<CFDateRef>(CFDictionaryGetValue(undated.get(), kZipEntryModificationDateKey));
    // The tolerance is in seconds: ten minutes between listing and check still pass.
    EXPECT_NEAR(CFDateGetAbsoluteTime(undatedDate), CFAbsoluteTimeGetCurrent(), 600);
    auto empty = Own(handle->CopyEntryForPath(CFSTR("empty.txt"), &status));
    auto emptyData = Own(handle->CopyEntryData(empty.get(), &status));
    // An empty entry must give a data object of length 0. Null is kept for failure.
    ASSERT_TRUE(emptyData);
    EXPECT_EQ(CFDataGetLength(emptyData.get()), 0);
    auto link = Own(handle->CopyEntryForPath(CFSTR("link"), &status));
    auto linkData = Own(handle->CopyEntryData(link.get(), &status));
    // Reading a link gives the target's name and does not follow it; followed, it would give
    // "upper", the contents of A.txt.
    EXPECT_EQ(DataText(linkData.get()), "A.txt");
    EXPECT_FALSE(Own(handle->CopyEntryForPath(CFSTR("missing.txt"), &status)));
    EXPECT_EQ(status, fnfErr);
    // The tree form is searched too.
    auto listing = Own(CopyZipArchiveListing(&archive, &status));
    // The array holds nested folders here, so the search has to go down into "later" to find the
    // file.
    auto inTree = Own(FindZipEntryForPath(ItemsOf(listing.get()), CFSTR("later/inner.txt"), &status));
    EXPECT_TRUE(inTree);
}

TEST(ZipEntryName, IsTheLastNonEmptyComponent) {
    struct Case {
        const char* path;
        // Slashes at the end are passed over, so "x/y/" gives "y". An empty path gives an empty
        // name, which Text tells apart from null.
        const char* name;
    } cases[] = {{"docs/a.txt", "a.txt"}, {"docs/", "docs"}, {"a", "a"}, {"", ""}, {"x/y/", "y"}};
    for (const Case& c : cases) {
        auto path = Own(CFStringCreateWithUTF8(c.path));
        auto name = Own(CopyZipEntryName(path.get()));
        EXPECT_EQ(Text(name.get()), c.name) << c.path;
    }
    // The companion's path puts __MACOSX before the folder and "._" before the last component. An
    // entry at the top has no folder part in between.
    auto companion = Own(AppleDoubleEntryPath(CFSTR("docs/a.txt")));
    EXPECT_EQ(Text(companion.get()), "__MACOSX/docs/._a.txt");
    auto topCompanion = Own(AppleDoubleEntryPath(CFSTR("a.txt")));
    EXPECT_EQ(Text(topCompanion.get()), "__MACOSX/._a.txt");
}

TEST(ZipErrors, MapToStatuses) {
    EXPECT_EQ(ZipErrorToOSStatus(0), noErr);
    EXPECT_EQ(ZipErrorToOSStatus(-100), kZipEndOfEntryListErr);
    EXPECT_EQ(ZipErrorToOSStatus(-102), paramErr);
    EXPECT_EQ(ZipErrorToOSStatus(-103), kZipBadArchiveErr);
    EXPECT_EQ(ZipErrorToOSStatus(-104), kZipInternalErr);
    EXPECT_EQ(ZipErrorToOSStatus(-105), kZipCRCErr);
    // Code -1 stands for a system error and takes its number from errno, so errno has to be set
    // right before the call, with nothing between that could change it.
    errno = ENOSPC;
    EXPECT_EQ(ZipErrorToOSStatus(-1), kZipSystemErrorBase + ENOSPC);
    // A code without a mapping of its own comes back unchanged.
    EXPECT_EQ(ZipErrorToOSStatus(-3), -3);
}

TEST(ZipFileURL, PartsReadBackEvenWithSeparatorsInThem) {
    fs::path folder = MakeTemporaryFolder("zip;url?");
    // The names contain ';' and '?', which also separate the parts of the URL. The "%41" would
    // turn into "A" if the path were decoded once too often, and the comparison below would then
    // fail.
    fs::path archive = folder / "a b;c?%41.zip";
    // The file is empty, so making the URL and splitting it again cannot depend on a readable
    // archive.
    WriteFile(archive, "");
    auto url = MemberURL(archive, "docs/x?y;z.txt", "x?y;z.txt");
    ASSERT_TRUE(url);
    EXPECT_TRUE(URLIsZipFileURL(url.get()));
    EXPECT_TRUE(ZipFileURLNamesFile(url.get()));
    CFStringRef archivePath = nullptr, entryPath = nullptr, name = nullptr;
    ASSERT_TRUE(CopyZipFileURLParts(url.get(), &archivePath, &entryPath, &name));
    // The three strings are handed over to the caller. The braces make an initializer_list that
    // keeps its owners for as long as held, so the raw pointers stay valid for the checks below.
    auto held = {Own(archivePath), Own(entryPath), Own(name)};
    EXPECT_EQ(Text(archivePath), archive.string());
    EXPECT_EQ(Text(entryPath), "docs/x?y;z.txt");
    EXPECT_EQ(Text(name), "x?y;z.txt");
    // The layout is archive, ';', entry path, '?', name. The scheme is matched without regard to
    // case, as the lower-case one further down shows.
    auto plain = Own(CFURLCreateWithString(nullptr, CFSTR("X-Zendrel-ZipFile:/Users/a/b.zip;docs/a.txt?a.txt"), nullptr));
    EXPECT_TRUE(URLIsZipFileURL(plain.get()));
    auto folderURL = Own(CFURLCreateWithString(nullptr, CFSTR("x-zendrel-zipfile:/Users/a/b.zip;docs/"), nullptr));
    // An entry path ending in a slash names a folder, and this URL has no name part.
    EXPECT_FALSE(ZipFileURLNamesFile(folderURL.get()));
    OSStatus status = noErr;
    EXPECT_FALSE(Own(CreateZipFileURL(nullptr, CFSTR("a"), nullptr, &status)));
    EXPECT_EQ(status, paramErr);
}

TEST(ZipTest, KnownTypesAnswerWithoutReadingAndSpecificTypesAreCached) {
    // The order of the calls below is part of the test, because a cached answer for a type
    // outlives the call that made it.
    fs::path folder = MakeTemporaryFolder("ziptest");
    ASSERT_TRUE(ziptest::WriteArchive(folder / "real.zip", {{"a", "b"}}));
    // The file starts with the mark of a local header and stops there, so the mark alone must not
    // be enough.
    WriteFile(folder / "short.bin", std::string("PK\3\4", 4));
    WriteFile(folder / "book.epub", "not a zip at all");
    WriteFile(folder / "plain.kit", "not a zip at all");
    fs::copy_file(folder / "real.zip", folder / "first.kit");
    testsupport::FileURL real(folder / "real.zip"), shortFile(folder / "short.bin"), book(folder / "book.epub"),
        first(folder / "first.kit"), plain(folder / "plain.kit");
    EXPECT_TRUE(URLIsZipArchive(real, nullptr));
    EXPECT_FALSE(URLIsZipArchive(shortFile, CFSTR("com.example.short-type")));
    // The file holds plain text, so true can come only from the type it is passed with.
    EXPECT_TRUE(URLIsZipArchive(book, CFSTR("org.idpf.epub-container")));
    // A folder is turned down even when the type says zip.
    EXPECT_FALSE(URLIsZipArchive(testsupport::FileURL(folder), CFSTR("public.zip-archive")));
    // The first file of a type decides for the type...
    EXPECT_TRUE(URLIsZipArchive(first, CFSTR("com.example.kit")));
    // plain.kit is not a zip. It answers true because first.kit, asked about just before, settled
    // the type; with the two calls swapped, the type would be settled by plain.kit.
    EXPECT_TRUE(URLIsZipArchive(plain, CFSTR("com.example.kit")));
    // ...but not for the catch-all and dynamic types unknown files share.
    EXPECT_TRUE(URLIsZipArchive(first, CFSTR("public.data")));
    // The same two files and the same order as above, but the second is now judged by its own
    // contents, so the answer for first.kit was not kept for this type.
    EXPECT_FALSE(URLIsZipArchive(plain, CFSTR("public.data")));
    EXPECT_TRUE(URLIsZipArchive(first, CFSTR("dyn.ah62d4rv4ge80k2u")));
    EXPECT_FALSE(URLIsZipArchive(plain, CFSTR("dyn.ah62d4rv4ge80k2u")));
    FSRef jarRef = RefOf(folder / "book.epub");
    HFSUniStr255 jarName{};
    FSGetHFSUniStrFromString(CFSTR("lib.jar"), &jarName);
    // The reference leads to a text file called book.epub, so the answer follows from the name
    // passed beside it, lib.jar.
    EXPECT_TRUE(FSRefIsZipArchive(&jarRef, &jarName));
}

TEST_F(ZipArchiveTest, ExtractsIntoAFolderTreeWithTheCompanionBeside) {
    fs::path target = MakeTemporaryFolder("into");
    FSRef folder = RefOf(target);
    auto url = MemberURL(fArchive, "docs/a.txt", "a.txt");
    FSRef file{};
    ASSERT_EQ(ExtractZipEntryIntoFolder(url.get(), &folder, &file), noErr);
    // The extracted file lies under the archive's full path, then the entry's own. An archive at
    // /tmp/z/sample.zip gives target/tmp/z/sample.zip/docs/a.txt. The leading slash is cut off
    // because joining an absolute path with "/" would drop the target.
    fs::path expected = target / fs::path(fArchive.string().substr(1)) / "docs" / "a.txt";
    EXPECT_EQ(_FSRefGetPath(&file), expected.string());
    EXPECT_EQ(ReadFile(expected), "alpha\n");
    // The companion entry is extracted without being asked for, under its own "._" name in the
    // same folder.
    EXPECT_EQ(ReadFile(expected.parent_path() / "._a.txt"), "companion bytes");
    // A file left by an earlier extraction is replaced, so a local edit does not survive the next
    // one.
    WriteFile(expected, "edited");
    ASSERT_EQ(ExtractZipEntryIntoFolder(url.get(), &folder, &file), noErr);
    EXPECT_EQ(ReadFile(expected), "alpha\n");
    auto missing = MemberURL(fArchive, "docs/none.txt");
    EXPECT_EQ(ExtractZipEntryIntoFolder(missing.get(), &folder, &file), fnfErr);
}

TEST(ZipExtraction, EntryPathsThatWouldLeaveTheFolderAreRefused) {
    fs::path folder = MakeTemporaryFolder("hostile");
    fs::path archive = folder / "hostile.zip";
    // The names leave the folder in different ways: by parent steps, by an absolute path, by
    // backslashes and by a drive letter. The last entry is harmless, so the cases can pair it with
    // a bad display name.
    ASSERT_TRUE(ziptest::WriteArchive(archive, {{"../../../../../../../../evil.txt", "x"},
                                                {"/tmp/absolute.txt", "x"},
                                                {"..\\..\\windows.txt", "x"},
                                                {"C:\\drive.txt", "x"},
                                                {"ok/fine.txt", "fine"}}));
    fs::path target = folder / "target";
    fs::create_directory(target);
    FSRef targetRef = RefOf(target);
    FSRef file{};
    struct Case {
        const char* entry;
        // The display name in the URL is checked as well as the entry path: the last two rows name
        // a good entry and still have to fail.
        const char* name;
    } cases[] = {{"../../../../../../../../evil.txt", nullptr},
                 {"/tmp/absolute.txt", nullptr},
                 {"..\\..\\windows.txt", nullptr},
                 {"C:\\drive.txt", nullptr},
                 {"ok/fine.txt", "../fine.txt"},
                 {"ok/fine.txt", ".."}};
    for (const Case& c : cases) {
        auto url = MemberURL(archive, c.entry, c.name);
        EXPECT_EQ(ExtractZipEntryIntoFolder(url.get(), &targetRef, &file), paramErr) << c.entry;
    }
    EXPECT_FALSE(fs::exists(folder / "fine.txt"));
    EXPECT_FALSE(fs::exists("/evil.txt"));
    EXPECT_FALSE(fs::exists(target / "evil.txt"));
    // An empty target also shows that no folders were created before the refusal.
    EXPECT_TRUE(fs::is_empty(target));
    // A link planted where a folder of the path goes is not followed.
    fs::path outside = folder / "outside";
    fs::create_directory(outside);
    fs::create_directories(target / fs::path(archive.string().substr(1)));
    // The folders down to the archive's name are made first, so that the link stands exactly where
    // extraction would want a folder for "ok".
    fs::create_directory_symlink(outside, target / fs::path(archive.string().substr(1)) / "ok");
    auto fine = MemberURL(archive, "ok/fine.txt");
    EXPECT_NE(ExtractZipEntryIntoFolder(fine.get(), &targetRef, &file), noErr);
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(ZipArchiveTest, ExtractsToAPrivateTemporaryFileWithTheEntryDate) {
    auto url = MemberURL(fArchive, "c.txt", "c.txt");
    FSRef file{};
    CFAbsoluteTime date = -1;
    ASSERT_EQ(ExtractZipEntryToTemporaryFile(url.get(), &file, &date), noErr);
    fs::path path = _FSRefGetPath(&file);
    EXPECT_EQ(path.parent_path(), fs::path(Folders::TemporaryItemsFolder()));
    // The temporary file keeps the extension of the name in the URL.
    EXPECT_EQ(path.extension(), ".txt");
    EXPECT_EQ(ReadFile(path), "charlie");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::time_t stored = static_cast<std::time_t>(date + kCFAbsoluteTimeIntervalSince1970);
    std::tm local{};
    localtime_r(&stored, &local);
    EXPECT_EQ(local.tm_year + 1900, 2021);
    fs::remove(path);
    // A name whose "extension" would climb out of the folder keeps none.
    auto climbing = MemberURL(fArchive, "c.txt", "c.x/../../escaped");
    ASSERT_EQ(ExtractZipEntryToTemporaryFile(climbing.get(), &file, &date), noErr);
    // Comparing the parent folder shows that the path did not move up, whatever the file itself is
    // called.
    EXPECT_EQ(fs::path(_FSRefGetPath(&file)).parent_path(), fs::path(Folders::TemporaryItemsFolder()));
    fs::remove(_FSRefGetPath(&file));
    EXPECT_EQ(ExtractZipEntryToTemporaryFile(nullptr, &file, &date), paramErr);
    // The variable still held the date of the entry before, so 0 shows that it is reset even when
    // the URL is null.
    EXPECT_EQ(date, 0);
}

TEST(ZipBounds, AnEntryPastTheLimitIsRefusedAndAForgedSizeFailsItsCheck) {
    fs::path folder = MakeTemporaryFolder("bomb");
    fs::path archive = folder / "bomb.zip";
    // The entry unpacks to 256 KiB, four times the 64 KiB limit set below, but a run of zeros
    // takes very little room when compressed. The limit therefore has to be held against the
    // unpacked size.
    ASSERT_TRUE(ziptest::WriteArchive(archive, {{"zeros", std::string(256 * 1024, '\0')}}));
    ZipReaderHelper::SetEntrySizeLimit(64 * 1024);
    FSRef ref = RefOf(archive);
    OSStatus status = noErr;
    {
        std::unique_ptr<ZipReaderHelper> handle(ZipReaderHelper::Create(&ref, &status));
        auto record = Own(handle->CopyEntryForPath(CFSTR("zeros"), &status));
        // The limit does not keep the record from being found; it applies when the data is read.
        ASSERT_TRUE(record);
        EXPECT_FALSE(Own(handle->CopyEntryData(record.get(), &status)));
        EXPECT_EQ(status, memFullErr);
    }
    fs::path target = MakeTemporaryFolder("bomb-target");
    FSRef targetRef = RefOf(target);
    FSRef file{};
    // Extraction keeps to the same limit as reading through a handle.
    EXPECT_EQ(ExtractZipEntryIntoFolder(MemberURL(archive, "zeros").get(), &targetRef, &file), memFullErr);
    // This test does not use the fixture, so it has to put the limit back itself.
    ZipReaderHelper::SetEntrySizeLimit(ZipReaderHelper::kDefaultEntrySizeLimit);
    // The directory says 10 bytes while the data inflates to far more: the
    // entry is refused (the local header disagrees, or the CRC fails).
    std::string bytes = ReadFile(archive);
    // These four bytes mark a central directory header. The archive has one entry, so the first
    // match is taken as its header.
    size_t central = bytes.find(std::string("PK\1\2", 4));
    ASSERT_NE(central, std::string::npos);
    // The unpacked size is at offset 24 of that header, four bytes with the lowest first, so 10,
    // 0, 0, 0 reads as 10. That is far below the limit, which leaves the refusal to the later
    // checks.
    bytes[central + 24] = 10;
    bytes[central + 25] = bytes[central + 26] = bytes[central + 27] = 0;
    WriteFile(archive, bytes);
    std::unique_ptr<ZipReaderHelper> handle(ZipReaderHelper::Create(&ref, &status));
    auto record = Own(handle->CopyEntryForPath(CFSTR("zeros"), &status));
    ASSERT_TRUE(record);
    EXPECT_FALSE(Own(handle->CopyEntryData(record.get(), &status)));
    EXPECT_TRUE(status == kZipBadArchiveErr || status == kZipCRCErr) << status;
}

TEST(ZipDamage, TruncatedCorruptAndMisnamedArchivesGiveStatuses) {
    fs::path folder = MakeTemporaryFolder("damage");
    fs::path archive = folder / "good.zip";
    std::string text;
    // The numbers jump about (0, 919, 838, ...), so the text compresses less well and leaves
    // enough data for the damage done further down.
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + "\n";
    ASSERT_TRUE(ziptest::WriteArchive(archive, {{"a.txt", text}, {"b.txt", "bee"}}));
    std::string bytes = ReadFile(archive);
    // The directory of a zip archive is at its end, so the first half has lost it and the archive
    // cannot be listed.
    WriteFile(folder / "truncated.zip", bytes.substr(0, bytes.size() / 2));
    FSRef truncated = RefOf(folder / "truncated.zip");
    OSStatus status = noErr;
    EXPECT_FALSE(Own(CopyZipArchiveListing(&truncated, &status)));
    EXPECT_EQ(status, kZipBadArchiveErr);
    {
        // Create returns a handle even when the archive cannot be opened, and the calls on it fail
        // with a status. The two calls differ: listing the entries gives paramErr, reading data
        // says the archive is not open.
        std::unique_ptr<ZipReaderHelper> closed(ZipReaderHelper::Create(&truncated, &status));
        EXPECT_FALSE(closed->IsOpen());
        EXPECT_FALSE(Own(closed->CopyEntries(&status)));
        EXPECT_EQ(status, paramErr);
        EXPECT_FALSE(Own(closed->CopyEntryData(nullptr, &status)));
        EXPECT_EQ(status, kZipArchiveNotOpenErr);
    }
    // Damaged compressed data: the read fails (CRC or inflate error), nothing more.
    std::string damaged = bytes;
    // A local header takes 30 bytes and the name a.txt another 5, so bytes 60 to 119 lie past
    // both, in the data of the first entry. The directory at the end is untouched, which is why
    // opening and lookup still succeed below.
    for (size_t i = 60; i < 120; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    WriteFile(folder / "damaged.zip", damaged);
    FSRef damagedRef = RefOf(folder / "damaged.zip");
    std::unique_ptr<ZipReaderHelper> handle(ZipReaderHelper::Create(&damagedRef, &status));
    ASSERT_EQ(status, noErr);
    auto record = Own(handle->CopyEntryForPath(CFSTR("a.txt"), &status));
    ASSERT_TRUE(record);
    EXPECT_FALSE(Own(handle->CopyEntryData(record.get(), &status)));
    EXPECT_NE(status, noErr);
    EXPECT_FALSE(Own(handle->CopyEntryData(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, nullptr, nullptr),
                                           &status)));
    // A record without any keys counts as a bad argument, not as a damaged archive.
    EXPECT_EQ(status, paramErr);
    ASSERT_TRUE(ziptest::WriteArchive(folder / "latin1.zip", {{"caf\xe9.txt", "x"}}));
    FSRef latin1 = RefOf(folder / "latin1.zip");
    // A name that is not UTF-8 reads as Latin-1, and its entry still reads.
    auto listing = Own(CopyZipArchiveListing(&latin1, &status));
    ASSERT_TRUE(listing);
    auto items = static_cast<CFArrayRef>(CFDictionaryGetValue(listing.get(), kZipItemsKey));
    // The check guards the access to index 0 that follows.
    ASSERT_TRUE(items && CFArrayGetCount(items) == 1);
    auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, 0));
    EXPECT_EQ(Text(CFDictionaryGetValue(entry, kZipEntryNameKey)), "caf\xc3\xa9.txt");
}

namespace {

int gTextReads = 0;

// Stands in for the text reader that CopyZipEntryText calls with the extracted file. It fills in
// the findings and returns a new string for the caller to own; the file has to exist until it
// returns.
CFStringRef ReadUTF8ForTest(const FSRef* file, ZipEntryTextReading* reading, OSStatus* status) {
    ++gTextReads;
    std::string bytes = ReadFile(_FSRefGetPath(file));
    // The values are arbitrary but distinct, so the test can tell which finding ends up in which
    // output.
    reading->fileKind = 3;
    reading->encodingFound = kCFStringEncodingUTF8;
    reading->lineBreakKind = 1;
    *status = noErr;
    return CFStringCreateWithUTF8(bytes);
}

}  // namespace

TEST_F(ZipArchiveTest, EntryTextGoesThroughTheInstalledReaderAndLeavesNoFile) {
    auto url = MemberURL(fArchive, "docs/a.txt", "a.txt");
    // The starting values differ from those expected later, so an output left unwritten would be
    // noticed.
    UInt32 encoding = 0, breaks = 9, format = 0;
    OSStatus status = noErr;
    // With no reader installed the call fails, yet it still sets the encoding to 0xFFFF.
    SetZipEntryTextReader(nullptr);
    EXPECT_FALSE(Own(CopyZipEntryText(url.get(), nullptr, &encoding, &breaks, &format, &status)));
    EXPECT_EQ(status, unimpErr);
    EXPECT_EQ(encoding, 0xFFFFu);
    SetZipEntryTextReader(ReadUTF8ForTest);
    auto text = Own(CopyZipEntryText(url.get(), nullptr, &encoding, &breaks, &format, &status));
    // The reader is taken out before the first ASSERT, which could end the test early and leave it
    // installed for others.
    SetZipEntryTextReader(nullptr);
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(Text(text.get()), "alpha\n");
    // The encoding comes out as a four-character code, not as the CFString constant the reader
    // reported.
    EXPECT_EQ(encoding, static_cast<UInt32>('08nb'));
    EXPECT_EQ(breaks, 1u);
    EXPECT_EQ(format, 3u);
    fs::path extractor = fs::path(Folders::TemporaryItemsFolder()) / "ZipExtractor";
    EXPECT_TRUE(fs::is_directory(extractor));
    // The folder stays for later use, but the file extracted for the reader has been deleted by
    // the time the call returns.
    EXPECT_TRUE(fs::is_empty(extractor));
}
