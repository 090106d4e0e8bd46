/*
 * Checks the functions that build, clean and take apart file names, both as HFSUniStr255 records
 * and as strings. Unique names are tried against real files in a temporary folder, because the
 * answer depends on what is already there; the other tests work on names alone. Small helpers
 * convert between UTF-8, UTF-16 and the fixed-size name record, so expected values can be written
 * as plain literals. Two limits run through the cases: 255 UTF-16 units in a name record and 255
 * bytes in the file system.
 */
#include "TestSupport.h"
#include "foundation/FileNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Uses EXPECT, since the ASSERT macros can't be used in a function that returns a value.
FSRef RefFor(const fs::path& path) {
    FSRef ref;
    EXPECT_EQ(_FSPathMakeRef(path.string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr) << path;
    return ref;
}

// Copies the units as they are, so a test can put in characters that a name shouldn't contain. The
// record has room for 255 units and nothing here checks the count, so callers must stay within it.
HFSUniStr255 Name(const std::u16string& units) {
    HFSUniStr255 name{};
    name.length = static_cast<UInt16>(units.size());
    std::copy(units.begin(), units.end(), name.unicode);
    return name;
}

HFSUniStr255 Name(const std::string& utf8) {
    HFSUniStr255 name{};
    EXPECT_EQ(HFSNameFromCString(utf8.c_str(), &name), noErr) << utf8;
    return name;
}

// Reads exactly length units; the record's text isn't ended by a zero.
std::string Text(const HFSUniStr255& name) {
    CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length);
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

// Takes over the caller's reference and releases it, so the result of a Create or Copy function
// can be passed straight in.
std::string Take(CFStringRef string) {
    if (!string)
        return "(null)";
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

// The temporary stream is closed at the end of the statement, so the file exists on return.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// The number goes between base and extension, and counting continues past names that are taken:
// a.txt and a-1.txt exist, so the answer is a-2.txt.
TEST(UniqueFileNames, NumberTheBaseAndKeepTheExtension) {
    auto folder = testsupport::MakeTemporaryFolder("unique");
    for (const char* taken : {"a.txt", "a-1.txt", ".bashrc", "notes", "archive.tar.gz"})
        Touch(folder / taken);
    FSRef ref = RefFor(folder);
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"free.txt", "free.txt"},             // not taken: unchanged
        {"a.txt", "a-2.txt"},                 // a-1.txt is taken too
        {".bashrc", ".bashrc-1"},             // a leading dot is no extension
        {"notes", "notes-1"},
        {"archive.tar.gz", "archive.tar-1.gz"},  // only the last extension stays
    };
    for (const auto& c : cases) {
        HFSUniStr255 given = Name(std::string(c.given)), unique;
        EXPECT_EQ(MakeUniqueFileNameInFolder(&ref, &given, &unique), noErr) << c.given;
        EXPECT_EQ(Text(unique), c.expected) << c.given;
    }
}

TEST(UniqueFileNames, LongNamesStayWithin255Characters) {
    auto folder = testsupport::MakeTemporaryFolder("unique long");
    FSRef ref = RefFor(folder);
    // A long base is cut to 245 before the number is added.
    const std::string longBase(250, 'b');
    Touch(folder / (longBase + ".txt"));
    HFSUniStr255 given = Name(longBase + ".txt"), unique;
    ASSERT_EQ(MakeUniqueFileNameInFolder(&ref, &given, &unique), noErr);
    EXPECT_EQ(Text(unique), std::string(245, 'b') + "-1.txt");

    // With a long extension the base gives way further; the whole fits in 255.
    const std::string name = std::string(200, 'c') + "." + std::string(54, 'e');
    ASSERT_EQ(name.size(), 255u);
    Touch(folder / name);
    given = Name(name);
    ASSERT_EQ(MakeUniqueFileNameInFolder(&ref, &given, &unique), noErr);
    EXPECT_EQ(unique.length, 255);
    EXPECT_EQ(Text(unique), std::string(198, 'c') + "-1." + std::string(54, 'e'));
    // The shortened name must itself be free in the folder, not just short enough.
    EXPECT_FALSE(fs::exists(folder / Text(unique)));

    // A surrogate pair is never cut in half.
    const std::string smile = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units, four bytes
    // The base is 244 + 2 = 246 units, so a cut at 245 would fall between the two halves of the
    // pair. The whole character goes, leaving 244.
    Touch(folder / (std::string(244, 'a') + smile + ".txt"));
    given = Name(std::string(244, 'a') + smile + ".txt");
    ASSERT_EQ(MakeUniqueFileNameInFolder(&ref, &given, &unique), noErr);
    EXPECT_EQ(Text(unique), std::string(244, 'a') + "-1.txt");

    // The file system counts bytes: a name of two-byte characters gives way sooner.
    std::string accents;
    for (int i = 0; i < 125; ++i)
        accents += "\xC3\xA9";
    Touch(folder / (accents + ".txt"));  // 254 bytes
    given = Name(accents + ".txt");
    // The name has only 129 UTF-16 units, so that limit wouldn't shorten it. Adding "-1" would
    // make 256 bytes, however, so one two-byte character is dropped and 254 bytes remain.
    ASSERT_EQ(MakeUniqueFileNameInFolder(&ref, &given, &unique), noErr);
    // Dropping the first two bytes gives the same text as dropping the last character, since all
    // of them are equal.
    EXPECT_EQ(Text(unique), accents.substr(2) + "-1.txt");
}

TEST(UniqueFileNames, RefuseBadArgumentsAndNames) {
    auto folder = testsupport::MakeTemporaryFolder("unique bad");
    FSRef ref = RefFor(folder);
    HFSUniStr255 name = Name(std::string("x.txt"));
    // Input and output must be separate records.
    EXPECT_EQ(MakeUniqueFileNameInFolder(&ref, &name, &name), paramErr);  // the same record
    for (const char* bad : {"..", ".", "a/b"}) {
        HFSUniStr255 given = Name(std::string(bad)), unique;
        EXPECT_EQ(MakeUniqueFileNameInFolder(&ref, &given, &unique), bdNamErr) << bad;
    }
    HFSUniStr255 empty{}, unique;
    EXPECT_EQ(MakeUniqueFileNameInFolder(&ref, &empty, &unique), bdNamErr);
    // fs::remove deletes only an empty folder, which this one still is. The reference was made
    // earlier and now points to nothing.
    fs::remove(folder);
    EXPECT_EQ(MakeUniqueFileNameInFolder(&ref, &name, &unique), dirNFErr);  // the folder is gone

    OSStatus err = noErr;
    // The string form returns null for a null name and reports the reason through err, which
    // starts as noErr to show that it is set.
    EXPECT_EQ(CFStringCreateUniqueFileNameInFolder(kCFAllocatorDefault, &ref, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

TEST(UniqueFileNames, StringForm) {
    auto folder = testsupport::MakeTemporaryFolder("unique string");
    Touch(folder / "report.txt");
    FSRef ref = RefFor(folder);
    OSStatus err = -1;
    EXPECT_EQ(Take(CFStringCreateUniqueFileNameInFolder(kCFAllocatorDefault, &ref, CFSTR("report.txt"), &err)),
              "report-1.txt");
    EXPECT_EQ(err, noErr);
}

// A UUID in text form has 36 characters, 32 digits and four hyphens. With the 19 characters of the
// prefix that makes 55, or 58 with ".md".
TEST(TemporaryFileNames, AreTheBundleIdentifierAndAFreshUUID) {
    HFSUniStr255 given = Name(std::string("draft.md")), first, second;
    ASSERT_EQ(MakeTemporaryFileName(&given, &first), noErr);
    // A null name is allowed and simply means that there is no extension to carry over.
    ASSERT_EQ(MakeTemporaryFileName(nullptr, &second), noErr);
    const std::string withExtension = Text(first), without = Text(second);
    const std::string prefix = "com.orvane.Quillet-";
    ASSERT_EQ(withExtension.compare(0, prefix.size(), prefix), 0) << withExtension;
    EXPECT_EQ(withExtension.size(), prefix.size() + 36 + 3);
    EXPECT_EQ(withExtension.substr(withExtension.size() - 3), ".md");
    EXPECT_EQ(without.size(), prefix.size() + 36);
    // Cutting to the shorter length removes ".md", so the comparison covers the prefix and UUID
    // only.
    EXPECT_NE(withExtension.substr(0, without.size()), without);  // a fresh UUID each time

    // The leading dot doesn't start an extension, so nothing follows the UUID.
    HFSUniStr255 noExtension = Name(std::string(".profile"));
    ASSERT_EQ(MakeTemporaryFileName(&noExtension, &first), noErr);
    EXPECT_EQ(Text(first).size(), prefix.size() + 36);
}

TEST(HFSNames, FromUTF8) {
    HFSUniStr255 name;
    ASSERT_EQ(HFSNameFromCString("Résumé", &name), noErr);
    // The length counts UTF-16 units: six here, although the UTF-8 text takes eight bytes.
    EXPECT_EQ(name.length, 6);
    EXPECT_EQ(name.unicode[1], u'é');
    // C3 opens a two-byte sequence, but 28 can't continue one, so the text isn't valid UTF-8.
    EXPECT_EQ(HFSNameFromCString("bad \xC3\x28", &name), coreFoundationUnknownErr);
    EXPECT_EQ(name.length, 0);  // zeroed
    // One character more than the record can hold is an error; the name isn't cut to fit.
    EXPECT_EQ(HFSNameFromCString(std::string(256, 'x').c_str(), &name), paramErr);
}

TEST(LegalFileNames, ReplaceWhatCannotStandInAName) {
    // Gives one input and the result of each function, since they differ on the delete character.
    // A dot is replaced only in the special names "." and ".."; "..." is an ordinary name and
    // stays.
    struct Case {
        std::u16string given;
        std::u16string hfs;    // HFSNameLegalize
        std::u16string cocoa;  // stringByLegalizingFileName
    } cases[] = {
        {u"a/b:c", u"a-b-c", u"a-b-c"},
        {u"tab\there", u"tab-here", u"tab-here"},
        {u"keep spaces", u"keep spaces", u"keep spaces"},
        {u"del\x7F", u"del\x7F", u"del-"},  // a control character only for the Cocoa set
        {u".", u"-", u"-"},
        {u"..", u"--", u"--"},
        {u"...", u"...", u"..."},
    };
    for (const auto& c : cases) {
        HFSUniStr255 name = Name(c.given);
        // The record is changed in place and the same pointer comes back.
        EXPECT_EQ(HFSNameLegalize(&name), &name);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.unicode), name.length), c.hfs);
        // A pool for each turn lets go of the autoreleased strings before the next case.
        NSAutoreleasePool pool;
        NSString* given = NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(c.given.data()),
                                                         c.given.size());
        NSString* legal = NSStringFileNames::stringByLegalizingFileName(given);
        ASSERT_NE(legal, nullptr);
        EXPECT_EQ(std::u16string(legal->view()), c.cocoa);
    }
    EXPECT_EQ(NSStringFileNames::stringByLegalizingFileName(nullptr), nullptr);
    // 302 characters go in, and the result must be cut to 255 as well as cleaned.
    CFStringRef longName = CFStringCreateWithUTF8(std::string(300, 'n') + "/x");
    CFStringRef legal = CFStringCreateLegalFileName(longName);
    EXPECT_EQ(CFStringGetLength(legal), 255);
    CFRelease(legal);
    CFRelease(longName);
}

TEST(HFSNameExtensions, NeedACharacterBeforeTheDot) {
    // Case is ignored and only the part after the last dot counts, so "a.b.c" has the extension
    // "c" but not "b". An empty extension never matches, not even for "name.".
    struct Case {
        const char* name;
        const char* extension;
        bool has;
    } cases[] = {
        {"ARCHIVE.GZ", "gz", true}, {"notes.txt", "TXT", true}, {".gz", "gz", false}, {".profile", "profile", false},
        {"a.b.c", "b", false},      {"a.b.c", "c", true},       {"name.", "", false}, {"", "gz", false},
        {"x.gz", "", false},
    };
    for (const auto& c : cases) {
        CFStringRef name = CFStringCreateWithUTF8(c.name), extension = CFStringCreateWithUTF8(c.extension);
        // The same question is put in three forms, string with string, record with record and
        // record with string, and all must agree.
        EXPECT_EQ(CFStringNameHasExtension(name, extension), c.has) << c.name << " / " << c.extension;
        HFSUniStr255 hfsName{}, hfsExtension{};
        FSGetHFSUniStrFromString(name, &hfsName);
        FSGetHFSUniStrFromString(extension, &hfsExtension);
        EXPECT_EQ(HFSNameHasExtension(&hfsName, &hfsExtension), c.has) << c.name;
        EXPECT_EQ(HFSNameHasExtensionCFString(&hfsName, extension), c.has) << c.name;
        CFRelease(name);
        CFRelease(extension);
    }
}

TEST(HFSNameExtensions, BaseNames) {
    OSStatus err = -1;
    HFSUniStr255 name = Name(std::string("report.final.txt"));
    EXPECT_EQ(Take(CFStringCreateBaseNameFromHFSName(&name, &err)), "report.final");
    EXPECT_EQ(err, noErr);
    name = Name(std::string(".profile"));
    // A leading dot belongs to the base, so the whole name comes back.
    EXPECT_EQ(Take(CFStringCreateBaseNameFromHFSName(&name, &err)), ".profile");
    // The base is cut to 245 here too, the same length that unique names start from.
    name = Name(std::string(250, 'z') + ".c");
    EXPECT_EQ(Take(CFStringCreateBaseNameFromHFSName(&name, &err)), std::string(245, 'z'));
}

TEST(CompressedExtensions, AreGzGzipAndBz2) {
    // Only the compression extension is taken off: "a.tar.bz2" becomes "a.tar". Both ".gz" and
    // "gz" lack a name before a dot and come back whole.
    struct Case {
        const char* name;
        bool compressed;
        const char* without;
    } cases[] = {
        {"log.gz", true, "log"},          {"dump.sql.GZIP", true, "dump.sql"}, {"a.tar.bz2", true, "a.tar"},
        {"a.zip", false, "a.zip"},        {".gz", false, ".gz"},               {"gz", false, "gz"},
    };
    for (const auto& c : cases) {
        CFStringRef name = CFStringCreateWithUTF8(c.name);
        EXPECT_EQ(CFStringHasCompressedExtension(name), c.compressed) << c.name;
        // A string is returned even when there is nothing to delete, and Take releases it in
        // either case.
        EXPECT_EQ(Take(CFStringCopyDeletingCompressedExtension(name)), c.without) << c.name;
        CFRelease(name);
    }
}

}  // namespace
