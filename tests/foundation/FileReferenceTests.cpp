/*
 * Checks the small types around a file reference: a holder that knows whether it is set, a path
 * string for display, and a record of catalog fields, together with the comparison that sorts
 * names. References are made from files in a temporary folder, and a zeroed FSRef serves as the
 * invalid one. The cases follow what each type keeps after a failed call as closely as what it
 * gives after a good one.
 */
#include "TestSupport.h"
#include "foundation/FSRefHolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

FSRef RefFor(const fs::path& path) {
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return ref;
}

HFSUniStr255 Name(const char* utf8) {
    HFSUniStr255 name;
    CFStringRef string = CFStringCreateWithUTF8(utf8);
    EXPECT_EQ(FSGetHFSUniStrFromString(string, &name), noErr);
    CFRelease(string);
    return name;
}

TEST(FSRefHolder, KnowsWhetherItHoldsAReference) {
    auto folder = testsupport::MakeTemporaryFolder("holder");
    std::ofstream(folder / "Résumé.txt") << "x";
    NSAutoreleasePool pool;
    // A holder that was never set must answer both name calls with null.
    FSRefHolder holder;
    EXPECT_FALSE(holder.valid);
    EXPECT_EQ(holder.GetName(), nullptr);
    EXPECT_EQ(holder.CopyName(), nullptr);
    FSRef ref = RefFor(folder / "Résumé.txt");
    holder.Set(&ref);
    EXPECT_TRUE(holder.valid);
    // The holder converts to a const FSRef pointer, and the bytes behind it must be those given to
    // Set.
    EXPECT_EQ(memcmp(static_cast<const FSRef*>(holder), &ref, sizeof ref), 0);
    ASSERT_NE(holder.GetName(), nullptr);
    EXPECT_EQ(CFStringGetUTF8(holder.GetName()), "Résumé.txt");
    FSRefHolder copy = holder;  // a value
    EXPECT_TRUE(copy.valid);
    // The copy was made after the name had been read once. Null is expected all the same, so a
    // name remembered from before the deletion mustn't be handed out.
    fs::remove(folder / "Résumé.txt");
    EXPECT_EQ(copy.GetName(), nullptr);  // the catalog no longer knows it
}

TEST(FSRefPathString, WritesTheHomeFolderAsTildeOnlyWhenAsked) {
    auto folder = testsupport::MakeTemporaryFolder("path string");
    FSRef ref = RefFor(folder);
    // The folder is expected to lie inside the test's home, so its path from there is what follows
    // "~/".
    const std::string relative = fs::relative(folder, testsupport::TemporaryHome()).string();

    FSRefPathString full(&ref, false);
    EXPECT_EQ(CFStringGetUTF8(full.GetString()), folder.string());
    FSRefPathString abbreviated(&ref, true);
    EXPECT_EQ(CFStringGetUTF8(abbreviated.GetString()), "~/" + relative);
    // CopyString hands over a reference that the caller releases, while the string from GetString
    // stays with the object.
    CFStringRef copy = abbreviated.CopyString();
    EXPECT_EQ(CFStringGetUTF8(copy), "~/" + relative);
    CFRelease(copy);

    FSRefPathString empty;
    EXPECT_EQ(CFStringGetLength(empty.GetString()), 0);
    FSRef invalid{};
    // This object held a good path until now. A failed Set must drop it and leave an empty string,
    // not null and not the old path.
    EXPECT_EQ(full.Set(&invalid, false), -4960);
    ASSERT_NE(full.GetString(), nullptr);
    EXPECT_EQ(CFStringGetLength(full.GetString()), 0);
    CFStringRef emptyCopy = full.CopyString();
    EXPECT_EQ(CFStringGetLength(emptyCopy), 0);
    CFRelease(emptyCopy);
}

TEST(FSRefPathString, MenuStringNamesTheItemThenItsShortenedFolder) {
    auto folder = testsupport::MakeTemporaryFolder("menu");
    std::ofstream(folder / "Report.txt") << "x";
    const std::string relative = fs::relative(folder, testsupport::TemporaryHome()).string();
    FSRef ref = RefFor(folder / "Report.txt");
    // The menu text shortens the home folder either way; the flag affects only the path string
    // itself.
    for (bool abbreviated : {false, true}) {
        FSRefPathString path(&ref, abbreviated);
        CFStringRef menu = path.CopyMenuString(0);
        EXPECT_EQ(CFStringGetUTF8(menu), "Report.txt \u2014 ~/" + relative) << abbreviated;
        CFRelease(menu);
    }

    // A folder too long for a menu keeps its ends around the mark.
    fs::path deep = folder;
    // These five names and the slashes between them come to 96 characters, well over the 64
    // allowed for the folder part.
    for (const char* name : {"first level folder", "second level folder", "third level folder",
                             "fourth level folder", "fifth level folder"})
        deep /= name;
    fs::create_directories(deep);
    std::ofstream(deep / "Notes.txt") << "x";
    FSRef deepRef = RefFor(deep / "Notes.txt");
    FSRefPathString deepPath(&deepRef, false);
    CFStringRef menu = deepPath.CopyMenuString(0);
    const std::string shown = CFStringGetUTF8(menu);
    const std::string lead = "Notes.txt \u2014 ~/";
    // The start of the shortened text must still show the item's name and the home mark; the last
    // folder name must survive at the other end.
    EXPECT_EQ(shown.substr(0, lead.size()), lead);
    EXPECT_NE(shown.find("\u2026"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - std::strlen("fifth level folder")), "fifth level folder");
    // Both sides count UTF-16 units, where the dash is one unit rather than three UTF-8 bytes.
    // "Notes.txt", two spaces and the dash make 12, so the limit is 76.
    EXPECT_LE(CFStringGetLength(menu), CFIndex(std::u16string_view(u"Notes.txt \u2014 ").size() + 64));
    CFRelease(menu);

    FSRefPathString failed;
    FSRef invalid{};
    EXPECT_EQ(failed.Set(&invalid, true), -4960);
    // After a failed Set the menu string is empty rather than null, and the caller still has to
    // release it.
    CFStringRef empty = failed.CopyMenuString(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CFStringGetLength(empty), 0);
    CFRelease(empty);
}

TEST(FileInfoRecord, HoldsTheCatalogFieldsAndTheName) {
    auto folder = testsupport::MakeTemporaryFolder("records");
    fs::create_directory(folder / "Sub");
    FSRef folderRef = RefFor(folder), subRef = RefFor(folder / "Sub");
    FileInfoRecord record;
    // The 0xAB filling makes a field that was never written stand out, so the zero expected for
    // dataLogicalSize proves that it was cleared.
    memset(&record, 0xAB, sizeof record);
    ASSERT_EQ(GetFileInfoRecord(&subRef, &record), noErr);
    EXPECT_EQ(std::u16string(record.name.unicode, record.name.length), u"Sub");
    EXPECT_TRUE(record.info.nodeFlags & kFSNodeIsDirectoryMask);
    FSCatalogInfo parentInfo;
    ASSERT_EQ(FSGetCatalogInfo(&folderRef, kFSCatInfoNodeID, &parentInfo, nullptr, nullptr, nullptr), noErr);
    // The parent's ID is read separately from the folder itself, which gives an independent value
    // to compare with.
    EXPECT_EQ(record.info.parentDirID, parentInfo.nodeID);
    EXPECT_EQ(record.info.dataLogicalSize, 0u);  // not a field the record reads: zeroed
    EXPECT_EQ(FSCompareFSRefs(&record.ref, &subRef), noErr);

    FileInfoRecord untouched;
    memset(&untouched, 0xAB, sizeof untouched);
    FileInfoRecord before = untouched;
    FSRef invalid{};
    EXPECT_NE(GetFileInfoRecord(&invalid, &untouched), noErr);
    // A failed call must leave the caller's record alone, byte for byte. Both records began with
    // the same filling.
    EXPECT_EQ(memcmp(&untouched, &before, sizeof before), 0);

    // MakeFileInfoRecord is given the name and catalog data, and must use them as they are. The
    // reference belongs to "Sub", yet the record has to say "given" and 77.
    FSCatalogInfo info{};
    info.nodeID = 77;
    info.finderInfo[0] = 'T';
    HFSUniStr255 name = Name("given");
    FileInfoRecord made;
    memset(&made, 0xAB, sizeof made);
    EXPECT_EQ(MakeFileInfoRecord(&subRef, &name, &info, &made), noErr);
    EXPECT_EQ(made.info.nodeID, 77u);
    // The Finder info must also arrive in the record's own finderInfo field, not just inside info.
    EXPECT_EQ(made.finderInfo[0], 'T');
    EXPECT_EQ(made.finderInfo[1], 0);
    EXPECT_EQ(std::u16string(made.name.unicode, made.name.length), u"given");
}

TEST(CompareHFSNames, OrdersNamesTheWayTheFinderDoes) {
    // Runs of digits compare as numbers, so 9 comes before 10. Letter case is ignored, and an
    // accented letter equals its base letter followed by a combining accent.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Report 2", "report 10", -1},
        {"file9", "file10", -1},
        {"a10", "a2", 1},
        {"R\xC3\xA9sum\xC3\xA9", "Re\xCC\x81sume\xCC\x81", 0},
        {"README", "readme", 0},
        {"alpha", "beta", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        HFSUniStr255 a = Name(c.a), b = Name(c.b);
        SInt32 order = CompareHFSNames(&a, &b);
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1: an order of -5
        // gives 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
        // Swapping the names must turn the sign round, because a sort can't rely on a comparison
        // that contradicts itself.
        SInt32 reverse = CompareHFSNames(&b, &a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

}  // namespace
