// The file filter forms and their store: the "FileFilters" document read from
// a fixture and written back, the record conversion both ways, the legacy
// record, and the store's lookups, edits and listeners.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/FileErrors.h"
#include "TestSupport.h"
#include "files/AEDescHolder.h"
#include "files/FileFilterFormat.h"
#include "files/FileFilterStorage.h"
#include "files/OwnedCF.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder functions below take no context, so they find the current test's paths here. SetUp
// fills in both before it installs them.
std::string gDataFolder;
std::string gSupportFolder;

// Reports a missing folder instead of creating it, so a test can bring about dirNFErr just by
// deleting the folder. The path is left untouched in that case.
OSStatus TestDataFolder(std::string* path) {
    if (gDataFolder.empty() || !fs::is_directory(gDataFolder))
        return dirNFErr;
    *path = gDataFolder;
    return noErr;
}
OSStatus TestSupportFolder(std::string* path) {
    *path = gSupportFolder;
    return noErr;
}

std::string Text(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(value))
                                                             : std::string("<none>");
}

// A term dictionary (+1, taken by Filter).
CFDictionaryRef Term(const char* field, const char* op, CFTypeRef data) {
    // The dictionary retains its keys and values, so the two strings can be released on return.
    // The data is retained too and remains the caller's to release, as with the date and number
    // used in several terms below.
    auto fieldKey = Own(CFStringCreateWithUTF8(field));
    auto opString = Own(CFStringCreateWithUTF8(op));
    const void* keys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
    const void* values[] = {fieldKey.get(), opString.get(), data};
    return CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

// Takes over the reference to each term passed in, so callers can write Term(...) inline without
// releasing it.
OwnedCF<CFDictionaryRef> Filter(const char* uniqueID, const char* name, CFStringRef mode,
                                std::vector<CFDictionaryRef> terms) {
    auto array = Own(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (CFDictionaryRef term : terms) {
        // The array must retain the term before the reference from Term is dropped, otherwise the
        // term would be freed while being added.
        CFArrayAppendValue(array.get(), term);
        CFRelease(term);
    }
    auto idString = Own(CFStringCreateWithUTF8(uniqueID));
    auto nameString = Own(CFStringCreateWithUTF8(name));
    auto filter = Own(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(filter.get(), kFilterUniqueIDKey, idString.get());
    CFDictionarySetValue(filter.get(), kFilterNameKey, nameString.get());
    // A null mode leaves the key out altogether, which gives a filter that states no mode.
    if (mode)
        CFDictionarySetValue(filter.get(), kFilterModeKey, mode);
    CFDictionarySetValue(filter.get(), kFilterTermsKey, array.get());
    // Moves the single reference into an owner of the immutable type; the retain count doesn't
    // change.
    return Own(static_cast<CFDictionaryRef>(filter.release()));
}

// The error is ignored on purpose: if the key is missing or can't be read as an enumeration, the
// code stays 0 and the caller's comparison fails.
OSType EnumOf(const AERecord* record, AEKeyword key) {
    OSType code = 0;
    DescType actual = 0;
    Size size = 0;
    AEGetKeyPtr(record, key, typeEnumerated, &actual, &code, 4, &size);
    return code;
}

// Gives each test its own folders and no store. The tests call Initialize themselves, after
// placing the documents it should find.
class FileFilterStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path root = testsupport::MakeTemporaryFolder("filters");
        gSupportFolder = root.string();
        gDataFolder = (root / "Data").string();
        fs::create_directory(gDataFolder);
        SetFileFilterStorageFolders({TestDataFolder, TestSupportFolder});
        // Drops any store left over from before, so that the next Initialize reads from the
        // folders just installed.
        FileFilterStorage::Terminate();
    }
    void TearDown() override {
        // The store is ended while the test folders are still installed; they are taken away only
        // afterwards.
        FileFilterStorage::Terminate();
        SetFileFilterStorageFolders({});
    }
    fs::path DocumentPath() const { return fs::path(gDataFolder) / kFileFiltersFileName; }
};

// Keeps the names in the order of the broadcasts, so that one comparison shows how many there
// were, for which filters and in what order.
struct RecordingListener : FileFilterStorageListener {
    std::vector<std::string> edited;
    void FileFilterWasEdited(CFDictionaryRef filter) override {
        edited.push_back(Text(CFDictionaryGetValue(filter, kFilterNameKey)));
    }
};

}  // namespace

TEST_F(FileFilterStorageTest, TheFixtureLoadsSkippingNonFiltersAndSavesBackTheSameFilters) {
    fs::copy_file(testsupport::Fixture("file-filters/FileFilters.plist"), DocumentPath());
    ASSERT_EQ(FileFilterStorage::Initialize(), noErr);
    ASSERT_TRUE(gFileFilterStorage);
    CFArrayRef filters = gFileFilterStorage->GetFilters();
    ASSERT_EQ(CFArrayGetCount(filters), 2);
    // A copy that retains the filters, because the array from GetFilters belongs to the store and
    // the store is terminated before the last comparison.
    auto loaded = Own(CFArrayCreateCopy(nullptr, filters));
    ASSERT_EQ(gFileFilterStorage->Save(), noErr);
    std::string bytes = testsupport::ReadFile(DocumentPath());
    // These eight characters open a property list in the binary format, so the test also fixes the
    // format the store writes.
    ASSERT_EQ(bytes.substr(0, 8), "bplist00");
    auto data = Own(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    auto root = Own(static_cast<CFDictionaryRef>(CFPropertyListCreateWithData(nullptr, data.get(), 0, nullptr, nullptr)));
    ASSERT_TRUE(root);
    // Three entries make up the root: the document type, the format version and the array of
    // filters. An entry added to the format has to be counted here.
    EXPECT_EQ(CFDictionaryGetCount(root.get()), 3);
    EXPECT_EQ(Text(CFDictionaryGetValue(root.get(), CFSTR("com.orvane.DocumentType"))), "FileFilters");
    // Starts at 0, so a number that can't be read fails the comparison with 1.
    SInt32 version = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(root.get(), CFSTR("com.orvane.DocumentFormatVersion"))),
                     kCFNumberSInt32Type, &version);
    EXPECT_EQ(version, 1);
    // CFEqual compares the arrays by content and in order, down to the terms, so a filter that was
    // changed, lost or moved by saving fails here.
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(root.get(), CFSTR("FileFilters")), loaded.get()));
    // Read again from what was written: the same filters.
    FileFilterStorage::Terminate();
    ASSERT_EQ(FileFilterStorage::Initialize(), noErr);
    EXPECT_TRUE(CFEqual(gFileFilterStorage->GetFilters(), loaded.get()));
    auto name = Own(gFileFilterStorage->CopyNameForUniqueID(CFSTR("0A1B2C3D-0000-4000-8000-000000000002")));
    EXPECT_EQ(Text(name.get()), "10 docs");
}

TEST_F(FileFilterStorageTest, TheSupportFolderIsTheFallbackAndAnUnreadableDocumentIsKeptAside) {
    // Only the support folder has a document at this point, so the two filters can come from
    // nowhere else.
    fs::copy_file(testsupport::Fixture("file-filters/FileFilters.plist"), fs::path(gSupportFolder) / kFileFiltersFileName);
    ASSERT_EQ(FileFilterStorage::Initialize(), noErr);
    EXPECT_EQ(CFArrayGetCount(gFileFilterStorage->GetFilters()), 2);
    // Saving goes to the data folder even though the filters were read from the support folder, so
    // the document now exists in both.
    ASSERT_EQ(gFileFilterStorage->Save(), noErr);
    EXPECT_TRUE(fs::exists(DocumentPath()));
    FileFilterStorage::Terminate();

    // Overwriting is needed because the Save above has already put a document at this path.
    fs::copy_file(testsupport::Fixture("file-filters/WrongType.plist"), DocumentPath(),
                  fs::copy_options::overwrite_existing);
    // With the good copy gone, the support folder can't supply filters in place of the document
    // that is refused.
    fs::remove(fs::path(gSupportFolder) / kFileFiltersFileName);
    // The result is not checked here; what counts is that a usable, empty store exists and that
    // the document was renamed and not lost.
    FileFilterStorage::Initialize();
    EXPECT_EQ(CFArrayGetCount(gFileFilterStorage->GetFilters()), 0);
    EXPECT_TRUE(fs::exists(DocumentPath().string() + " (damaged)"));
    FileFilterStorage::Terminate();

    // From here on the folder function returns dirNFErr. Initialize passes that on but still
    // leaves a store, and adding a filter fails with the same code because the filter can't be
    // saved.
    fs::remove_all(gDataFolder);
    EXPECT_EQ(FileFilterStorage::Initialize(), dirNFErr);
    auto filter = Filter("ID-1", "one", kFilterModeAllValue, {});
    EXPECT_EQ(gFileFilterStorage->AddFilter(filter.get()), dirNFErr);
}

TEST_F(FileFilterStorageTest, LookupsEditsAndTheEditBroadcast) {
    EXPECT_EQ(FileFilterStorage::Initialize(), fnfErr);  // no document yet
    // The missing document is reported, yet the store is created and takes new filters, so callers
    // can't read an error from Initialize as having no store.
    ASSERT_TRUE(gFileFilterStorage);
    RecordingListener listener;
    gFileFilterStorage->AddListener(&listener);
    // Two filters share an ID on purpose: the lookups below differ in which of them they find.
    auto first = Filter("SAME", "first", kFilterModeAllValue, {});
    auto second = Filter("SAME", "second", kFilterModeAnyValue, {});
    auto other = Filter("OTHER", "alpha 10", nullptr, {});
    auto other2 = Filter("OTHER2", "alpha 9", nullptr, {});
    EXPECT_EQ(gFileFilterStorage->AddFilter(first.get()), noErr);
    EXPECT_EQ(gFileFilterStorage->AddFilter(second.get()), noErr);
    EXPECT_EQ(gFileFilterStorage->AddFilter(other.get()), noErr);
    EXPECT_EQ(gFileFilterStorage->AddFilter(other2.get()), noErr);
    EXPECT_EQ(gFileFilterStorage->AddFilter(nullptr), paramErr);
    OSErr err = -1;
    // This lookup finds the last filter with the ID, "second", while the name lookup below finds
    // the first one, "first". A change that makes the two agree will fail here.
    auto found = Own(gFileFilterStorage->CopyFilterForUniqueID(CFSTR("SAME"), &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(Text(CFDictionaryGetValue(found.get(), kFilterNameKey)), "second");
    auto name = Own(gFileFilterStorage->CopyNameForUniqueID(CFSTR("SAME")));
    EXPECT_EQ(Text(name.get()), "first");
    EXPECT_FALSE(Own(gFileFilterStorage->CopyNameForUniqueID(CFSTR("NONE"))));

    // This ID is answered although no filter was added under it, and its record has no entries.
    auto current = Own(gFileFilterStorage->CopyFilterForUniqueID(kCurrentCriteriaFilterID, &err));
    EXPECT_EQ(Text(CFDictionaryGetValue(current.get(), kFilterNameKey)), "(current criteria)");
    StAEDesc record;
    EXPECT_TRUE(gFileFilterStorage->GetFilterRecordForUniqueID(kCurrentCriteriaFilterID, record.get(), &err));
    // Starts at -1, so the 0 expected below has to come from a successful count.
    long count = -1;
    AECountItems(record.get(), &count);
    EXPECT_EQ(count, 0);
    StAEDesc none;
    EXPECT_FALSE(gFileFilterStorage->GetFilterRecordForUniqueID(CFSTR(""), none.get(), &err));
    EXPECT_EQ(err, paramErr);

    // Names are sorted with digits read as numbers: "alpha 9" comes before "alpha 10", where a
    // comparison by character would put the 1 first. The two were added in the opposite order, so
    // the result can't be mere insertion order.
    std::vector<std::string> order;
    gFileFilterStorage->EnumerateFiltersByName([&](CFDictionaryRef filter, CFIndex, bool*) {
        order.push_back(Text(CFDictionaryGetValue(filter, kFilterNameKey)));
    });
    EXPECT_EQ(order, (std::vector<std::string>{"alpha 9", "alpha 10", "first", "second"}));

    // Of the two filters called SAME the first is replaced: the name lookup, which finds the
    // first, now gives "renamed", and "second" is still there at the end of the test.
    auto edited = Filter("SAME", "renamed", kFilterModeAnyValue, {});
    EXPECT_EQ(gFileFilterStorage->UpdateFilter(edited.get()), noErr);
    auto renamed = Own(gFileFilterStorage->CopyNameForUniqueID(CFSTR("SAME")));
    EXPECT_EQ(Text(renamed.get()), "renamed");
    // An update with this ID succeeds and is broadcast but isn't saved, which is why the document
    // is compared byte for byte with its state before the call.
    auto currentEdit = Filter("8B982191-46A9-472E-9AEC-25761B77A89C", "ad hoc", kFilterModeAnyValue, {});
    auto before = testsupport::ReadFile(DocumentPath());
    EXPECT_EQ(gFileFilterStorage->UpdateFilter(currentEdit.get()), noErr);
    EXPECT_EQ(testsupport::ReadFile(DocumentPath()), before);
    // The listener was registered before the four filters were added, so this list also shows that
    // adding broadcasts nothing.
    EXPECT_EQ(listener.edited, (std::vector<std::string>{"renamed", "ad hoc"}));
    // The listener lives on the stack and has to be taken off the store before the test returns.
    gFileFilterStorage->RemoveListener(&listener);

    // With the document deleted, its return shows that RemoveFilter saves even when no filter has
    // the given ID, and that this isn't an error.
    fs::remove(DocumentPath());
    EXPECT_EQ(gFileFilterStorage->RemoveFilter(CFSTR("NOT STORED")), noErr);
    EXPECT_TRUE(fs::exists(DocumentPath()));
    // Removes one filter per call, the first with the ID: "renamed" goes and "second" can still be
    // found.
    EXPECT_EQ(gFileFilterStorage->RemoveFilter(CFSTR("SAME")), noErr);
    auto left = Own(gFileFilterStorage->CopyFilterForUniqueID(CFSTR("SAME"), &err));
    EXPECT_EQ(Text(CFDictionaryGetValue(left.get(), kFilterNameKey)), "second");
}

TEST(FileFilterRecord, DictionaryToRecordAndBack) {
    CFAbsoluteTime moment = 600000000.0;
    auto date = Own(CFDateCreate(nullptr, moment));
    SInt32 three = 3;
    auto number = Own(CFNumberCreate(nullptr, kCFNumberSInt32Type, &three));
    // Nine terms go in and seven come out. The file name compared with a number and the unknown
    // field are dropped, and the others keep their order.
    auto filter = Filter("ID-7", "mixed", kFilterModeAllValue,
                         {Term("FileName", "+Beg", CFSTR("read")),
                          Term("FileName", "+Equ", number.get()),          // not text: left out
                          Term("FileModificationDate", "+Lt ", date.get()),
                          Term("FileCreationDate", "+Equ", CFSTR("yesterday")),
                          Term("FileLabel", "+Equ", CFSTR("Purple")),
                          Term("FileLabel", "+Equ", CFSTR("Chartreuse")),
                          Term("FileVisibility", "-Equ", kCFBooleanFalse),
                          Term("ParentFolderName", "+equ", CFSTR("src")),  // operator case differs
                          Term("NoSuchField", "+Equ", CFSTR("x"))});
    StAEDesc record;
    ASSERT_EQ(FileFilterRecordFromDictionary(filter.get(), record.get()), noErr);
    EXPECT_EQ(EnumOf(record.get(), kFilterModeKeyword), kFilterModeAll);
    StAEDesc terms;
    ASSERT_EQ(AEGetKeyDesc(record.get(), kFilterTermsKeyword, typeAEList, terms.get()), noErr);
    long count = 0;
    AECountItems(terms.get(), &count);
    ASSERT_EQ(count, 7);
    // The expected terms, in list order. A date field given text keeps the text, and an operator
    // that differs only in case becomes the unknown code while its term stays in the list.
    struct Expected {
        OSType field;
        OSType op;
        DescType operandType;
    } expected[] = {{kFilterFieldName, '+Beg', typeUnicodeText},
                    {kFilterFieldModificationDate, '+Lt ', typeCFAbsoluteTime},
                    {kFilterFieldCreationDate, '+Equ', typeUnicodeText},
                    {kFilterFieldLabel, '+Equ', typeSInt32},
                    {kFilterFieldLabel, '+Equ', typeSInt32},
                    {kFilterFieldVisibility, '-Equ', typeFalse},
                    {kFilterFieldParentFolderName, kFilterUnknownCode, typeUnicodeText}};
    // Apple event lists count from 1, hence the i - 1 when looking into the table.
    for (long i = 1; i <= count; ++i) {
        StAEDesc term;
        AEKeyword keyword;
        ASSERT_EQ(AEGetNthDesc(terms.get(), i, typeAERecord, &keyword, term.get()), noErr);
        EXPECT_EQ(EnumOf(term.get(), kFilterTermFieldKeyword), expected[i - 1].field) << i;
        EXPECT_EQ(EnumOf(term.get(), kFilterTermOperatorKeyword), expected[i - 1].op) << i;
        DescType type = 0;
        Size size = 0;
        // Asks for the stored type without converting the value, so the check sees how the operand
        // was written and not what it could be turned into.
        AESizeOfKeyDesc(term.get(), kFilterTermOperandKeyword, &type, &size);
        EXPECT_EQ(type, expected[i - 1].operandType) << i;
        // The two label terms. A label name is stored as its number: "Purple" becomes 3, and
        // "Chartreuse", which isn't a known label, becomes 0 instead of being dropped.
        if (i == 4 || i == 5) {
            // Starts at -1 so that the 0 for an unknown label must really have been read.
            SInt32 label = -1;
            AEGetKeyPtr(term.get(), kFilterTermOperandKeyword, typeSInt32, &type, &label, 4, &size);
            EXPECT_EQ(label, i == 4 ? 3 : 0);
        }
    }
    // None of these modes makes the conversion fail. Text that isn't a known mode, such as "and",
    // gives the same code as "||".
    for (CFStringRef mode : {CFSTR("||"), CFSTR(""), CFSTR("and")}) {
        auto other = Filter("ID", "n", mode, {});
        StAEDesc otherRecord;
        ASSERT_EQ(FileFilterRecordFromDictionary(other.get(), otherRecord.get()), noErr);
        EXPECT_EQ(EnumOf(otherRecord.get(), kFilterModeKeyword), kFilterModeAny);
    }
    StAEDesc failed;
    // A dictionary with no entries has neither name nor ID, and the conversion refuses it.
    auto noName = Own(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(FileFilterRecordFromDictionary(noName.get(), failed.get()), paramErr);

    // Back: a record of the convertible terms (dates as dates).
    auto backSource = Filter("ID-8", "back", kFilterModeAnyValue,
                             {Term("FileName", "+Beg", CFSTR("read")), Term("FileModificationDate", "+Lt ", date.get()),
                              Term("FileLockState", "+Equ", kCFBooleanFalse), Term("FileLabel", "-Equ", number.get())});
    StAEDesc backRecord;
    // The four terms here can all be converted, so none is dropped and the positions used below
    // match the source list.
    ASSERT_EQ(FileFilterRecordFromDictionary(backSource.get(), backRecord.get()), noErr);
    OSErr err = -1;
    auto back = Own(FileFilterDictionaryFromRecord(backRecord.get(), &err));
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(Text(CFDictionaryGetValue(back.get(), kFilterUniqueIDKey)), "ID-8");
    EXPECT_EQ(Text(CFDictionaryGetValue(back.get(), kFilterModeKey)), "||");
    auto backTerms = static_cast<CFArrayRef>(CFDictionaryGetValue(back.get(), kFilterTermsKey));
    ASSERT_EQ(CFArrayGetCount(backTerms), 4);
    auto dateTerm = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(backTerms, 1));
    EXPECT_EQ(Text(CFDictionaryGetValue(dateTerm, kFilterTermFieldKey)), "FileModificationDate");
    // The date was held in the record as a plain absolute time; it has to come back as a CFDate
    // with the same moment.
    EXPECT_DOUBLE_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(CFDictionaryGetValue(dateTerm, kFilterTermDataKey))),
                     moment);
    auto lockTerm = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(backTerms, 2));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(lockTerm, kFilterTermDataKey), kCFBooleanTrue));
}

namespace {

// Writes the high byte first whatever the byte order of the machine, as the legacy format
// requires. The cast keeps the low eight bits of each shift, so 42 is written as 00 00 00 2A.
void PutWord(std::string* bytes, UInt32 word) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes->push_back(static_cast<char>(word >> shift));
}

// Builds a record of 168 bytes: a 12-byte header, the 64-byte name, mode and numeric ID, 60 zero
// bytes, the term count at offset 144, and one term whose data starts at 164. The two flags each
// spoil one length and leave the rest intact.
std::string LegacyRecord(UInt32 signature, UInt32 version, bool lengthRight, bool truncateTerm) {
    std::string bytes;
    PutWord(&bytes, signature);
    PutWord(&bytes, version);
    PutWord(&bytes, 0);  // the length, set below
    // A Pascal string in a fixed field: the first byte holds the length 5, then come five
    // characters, and zeros fill the field up to 64 bytes.
    std::string name(64, '\0');
    name[0] = 5;
    name.replace(1, 5, "Old C");
    bytes += name;
    PutWord(&bytes, kFilterModeAll);
    PutWord(&bytes, 42);
    bytes += std::string(60, '\0');
    PutWord(&bytes, 1);
    PutWord(&bytes, kFilterFieldName);
    PutWord(&bytes, '+End');
    PutWord(&bytes, typeChar);
    // The data is three bytes long, ".c" and a zero byte. The truncated variant claims 200 where
    // only 4 bytes are left, so reading the term runs past the end although the record's own
    // length is right.
    PutWord(&bytes, truncateTerm ? 200 : 3);
    bytes += ".c";
    bytes.push_back('\0');
    bytes.push_back('\0');  // padding to an even offset
    // The length covers the whole record, header included, so it is known only now: 168, or 169
    // for the variant with a wrong length.
    UInt32 length = static_cast<UInt32>(bytes.size()) + (lengthRight ? 0 : 1);
    // Overwrites the placeholder at offset 8 in the same byte order as PutWord; 168 becomes 00 00
    // 00 A8.
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<char>(length >> (24 - 8 * i));
    return bytes;
}

}  // namespace

TEST(FileFilterRecord, LegacyRecordsAreReadAndCheckedAsTheyAreRead) {
    // Each failing row has a single thing wrong, so the error code tells which check refused the
    // record. The first two rows show that both signatures are accepted, and versions 0 and 2
    // bracket the accepted version 1.
    struct Case {
        UInt32 signature;
        UInt32 version;
        bool lengthRight;
        bool truncateTerm;
        OSErr expected;
    } cases[] = {{'!Qlt', 1, true, false, noErr},
                 {'Q*lt', 1, true, false, noErr},
                 {'XXXX', 1, true, false, kLegacyFilterBadSignatureErr},
                 {'!Qlt', 0, true, false, kLegacyFilterBadVersionErr},
                 {'!Qlt', 2, true, false, kLegacyFilterBadVersionErr},
                 {'!Qlt', 1, false, false, kLegacyFilterBadLengthErr},
                 {'!Qlt', 1, true, true, eofErr}};
    for (const Case& c : cases) {
        std::string bytes = LegacyRecord(c.signature, c.version, c.lengthRight, c.truncateTerm);
        auto data = Own(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
        // Starts at -1, so success has to be reported as noErr and can't simply be left over.
        OSErr err = -1;
        auto filter = Own(FileFilterDictionaryFromLegacyData(data.get(), &err));
        EXPECT_EQ(err, c.expected) << c.signature << " " << c.version;
        if (c.expected != noErr)
            continue;
        ASSERT_TRUE(filter);
        EXPECT_EQ(Text(CFDictionaryGetValue(filter.get(), kFilterNameKey)), "Old C");
        EXPECT_EQ(Text(CFDictionaryGetValue(filter.get(), kFilterModeKey)), "&&");
        SInt32 numericID = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(filter.get(), kFilterNumericIDKey)),
                         kCFNumberSInt32Type, &numericID);
        EXPECT_EQ(numericID, 42);
        // The legacy record identifies the filter only by the number 42, so a unique ID is made
        // while reading; 36 is the length of a UUID written as text.
        EXPECT_EQ(Text(CFDictionaryGetValue(filter.get(), kFilterUniqueIDKey)).size(), 36u);
        auto terms = static_cast<CFArrayRef>(CFDictionaryGetValue(filter.get(), kFilterTermsKey));
        ASSERT_EQ(CFArrayGetCount(terms), 1);
        auto term = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(terms, 0));
        EXPECT_EQ(Text(CFDictionaryGetValue(term, kFilterTermOperatorKey)), "+End");
        // Only two characters are compared, because the term's data also includes the zero byte
        // after ".c".
        EXPECT_EQ(Text(CFDictionaryGetValue(term, kFilterTermDataKey)).substr(0, 2), ".c");
    }
    OSErr err = noErr;
    // The signature is good but the data ends right after it, so the result is eofErr and not a
    // signature error.
    auto shortData = Own(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("!Qlt"), 4));
    EXPECT_FALSE(Own(FileFilterDictionaryFromLegacyData(shortData.get(), &err)));
    EXPECT_EQ(err, eofErr);
    // Null data is told apart from data that is too short: paramErr here, eofErr above.
    EXPECT_FALSE(Own(FileFilterDictionaryFromLegacyData(nullptr, &err)));
    EXPECT_EQ(err, paramErr);
}
