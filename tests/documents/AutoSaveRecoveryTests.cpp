// Auto-save recovery files: written, found, read back, removed; bad names and
// damaged files.

#include "CoreServices/Folders.h"
#include "DocumentsTestSupport.h"
#include "StoredStateTestSupport.h"
#include "documents/AutoSaveRecovery.h"
#include "foundation/CFUtilities.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace statetest;
using doctest::ReadFile;
using doctest::URL;
using doctest::WriteFile;

namespace {

// Builds the expected path without asking the code under test, so the locations that code reports
// can be compared with it.
fs::path RecoveryFolder() {
    return fs::path(Folders::PathOf(Folders::Place::kApplicationSupport)) / "Auto-Save Recovery";
}

// Only the permission bits are kept, without the file type. A missing file gives 0, which cannot
// match the modes expected below.
mode_t ModeOf(const fs::path& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

std::string PathOf(NSURL* url) { return url ? CFStringGetUTF8(url->path()) : std::string(); }

class AutoSaveRecovery : public ::testing::Test {
protected:
    // Removing the folder beforehand as well covers a run that ended early. The tests need this,
    // since they begin by checking that no folder exists. Removing a missing folder is no error.
    void SetUp() override { fs::remove_all(RecoveryFolder()); }
    void TearDown() override { fs::remove_all(RecoveryFolder()); }

    // Sets each field that ExpectSameRecord compares, so a field lost in writing or reading shows
    // up.
    static AutoSaveRecord FullRecord() {
        AutoSaveRecord record;
        record.documentType = CFSTR("CZendrelTextDocument");
        // Beyond the line breaks, the text has a character outside ASCII and one that takes a
        // surrogate pair in UTF-16, to show that neither is damaged on the way.
        record.text = CFSTR("first line\nsecond line\n\u00e9\U0001F600");
        record.textEncoding = 0x08000100;
        record.lineBreaks = 2;
        record.format = 0x00010003;
        record.language = 'C++ ';
        record.explicitLanguage = true;
        record.location = CFSTR("-unsaved-");
        record.displayName = CFSTR("untitled text 3");
        record.state = Dictionary({{CFSTR("SelectionStart"), Number(4)}, {CFSTR("SoftWrap"), kCFBooleanTrue}});
        record.selectionRanges = Ranges({{1, 2}, {8, 0}});
        record.foldRanges = Ranges({{11, 5}});
        record.markers = Markers({{0, "top"}});
        record.dirty = true;
        return record;
    }
};

// Compares by value, because the objects read from a file are new ones and never the same pointers
// as those written.
void ExpectSameRecord(const AutoSaveRecord& read, const AutoSaveRecord& written) {
    EXPECT_TRUE(CFEqual(read.documentType, written.documentType));
    EXPECT_TRUE(CFEqual(read.text, written.text));
    EXPECT_EQ(read.textEncoding, written.textEncoding);
    EXPECT_EQ(read.lineBreaks, written.lineBreaks);
    EXPECT_EQ(read.format, written.format);
    EXPECT_EQ(read.language, written.language);
    EXPECT_EQ(read.explicitLanguage, written.explicitLanguage);
    EXPECT_TRUE(CFEqual(read.location.Get(), written.location.Get()));
    EXPECT_TRUE(CFEqual(read.displayName, written.displayName));
    EXPECT_TRUE(CFEqual(read.state, written.state));
    EXPECT_TRUE(CFEqual(read.selectionRanges, written.selectionRanges));
    EXPECT_TRUE(CFEqual(read.foldRanges, written.foldRanges));
    EXPECT_TRUE(CFEqual(read.markers, written.markers));
    EXPECT_EQ(read.dirty, written.dirty);
}

std::vector<std::string> EnumeratedNames() {
    std::vector<std::string> names;
    EnumerateAutoSaveRecoveryFiles([&](NSURL* file) {
        // The counter must be above zero while a callback runs, and the test checks that it is
        // back at zero afterwards.
        EXPECT_GT(AutoSaveRecoveryEnumerationCount.load(), 0);
        names.push_back(CFStringGetUTF8(file->lastPathComponent()));
    });
    return names;
}

}  // namespace

TEST_F(AutoSaveRecovery, ARecordIsWrittenFoundReadBackAndRemoved) {
    // With false the folder is only looked up, so a missing one gives null. Enumerating then
    // simply reports no files.
    EXPECT_EQ(GetAutoSaveRecoveryFolder(false), nullptr);
    EXPECT_TRUE(EnumeratedNames().empty());

    const AutoSaveRecord record = FullRecord();
    CFStringRef identifier = CFSTR("6F1C2C1E-0A4B-4D3C-9B7E-2F0D1E3C4B5A");
    NSURL* written = nullptr;
    ASSERT_EQ(WriteAutoSaveRecoveryFile(identifier, record, &written), noErr);
    const fs::path file = RecoveryFolder() / "6F1C2C1E-0A4B-4D3C-9B7E-2F0D1E3C4B5A.autosave";
    EXPECT_EQ(PathOf(written), file.string());
    EXPECT_EQ(PathOf(AutoSaveFileURLForDocumentID(identifier)), file.string());
    // The folder and the file are open to their owner only, since they hold the text of documents.
    EXPECT_EQ(ModeOf(RecoveryFolder()), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    const std::string bytes = ReadFile(file);
    // This is the header of a binary property list.
    EXPECT_EQ(bytes.substr(0, 8), "bplist00");
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), bytes.size()));
    auto stored = Adopt(static_cast<CFDictionaryRef>(CreatePropertyListOfTypeFromData(data, CFDictionaryGetTypeID())));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(
        CFEqual(CFDictionaryGetString(stored, CFSTR("com.orvane.DocumentType")), CFSTR("CZendrelTextDocument")));
    EXPECT_EQ(CFDictionaryGetSInt32(stored, CFSTR("Version"), 0), 1);
    EXPECT_TRUE(CFEqual(CFDictionaryGetString(stored, CFSTR("Location")), CFSTR("-unsaved-")));
    // The four-character code is stored as a string, and its trailing space must be kept.
    EXPECT_TRUE(CFEqual(CFDictionaryGetString(stored, CFSTR("Language")), CFSTR("C++ ")));

    // Only plain, visible "autosave" files of the folder itself are found.
    fs::create_directories(RecoveryFolder() / "folder.autosave");
    fs::create_directories(RecoveryFolder() / "sub");
    WriteFile(RecoveryFolder() / "sub" / "nested.autosave", "x");
    WriteFile(RecoveryFolder() / ".hidden.autosave", "x");
    WriteFile(RecoveryFolder() / "notes.txt", "x");
    WriteFile(RecoveryFolder() / "autosave", "x");
    fs::create_symlink(file, RecoveryFolder() / "alias.autosave");
    // The data folder lies inside the recovery folder, so it too must not turn up among the files
    // found.
    ASSERT_NE(GetAutoSaveRecoveryDataFolder(true), nullptr);
    EXPECT_EQ(ModeOf(RecoveryFolder() / "Data"), 0700u);
    EXPECT_EQ(EnumeratedNames(), std::vector<std::string>{file.filename().string()});
    EXPECT_EQ(AutoSaveRecoveryEnumerationCount.load(), 0);

    AutoSaveRecord read;
    ASSERT_EQ(ReadAutoSaveRecoveryFile(URL(file), &read), noErr);
    ExpectSameRecord(read, record);

    // A document with a file keeps its reference record as the location; a second save replaces the first.
    AutoSaveRecord saved = FullRecord();
    // The location can be a dictionary as well as the plain string used above, and both must come
    // back in the form they were stored in.
    saved.location =
        Dictionary({{CFSTR("FileURLString"), CFSTR("file:///tmp/x.c")}, {CFSTR("ParentDirID"), Number(7)}}).Get();
    saved.dirty = false;
    // An empty text is valid and differs from a missing one, which is refused further down.
    saved.text = CFSTR("");
    ASSERT_EQ(WriteAutoSaveRecoveryFile(identifier, saved), noErr);
    ASSERT_EQ(ReadAutoSaveRecoveryFile(URL(file), &read), noErr);
    ExpectSameRecord(read, saved);

    // A record with nothing but what it requires keeps the defaults.
    AutoSaveRecord minimal;
    minimal.documentType = CFSTR("CZendrelTextDocument");
    minimal.text = CFSTR("just text");
    ASSERT_EQ(WriteAutoSaveRecoveryFile(identifier, minimal), noErr);
    // The record is the one filled by the previous read. The comparison therefore also shows that
    // fields absent from the file are set back to their defaults and keep no old values.
    ASSERT_EQ(ReadAutoSaveRecoveryFile(URL(file), &read), noErr);
    ExpectSameRecord(read, minimal);

    ASSERT_EQ(RemoveAutoSaveRecoveryFile(identifier), noErr);
    EXPECT_FALSE(fs::exists(file));
    // Asks about the link itself. Its target is gone, so an ordinary existence check would follow
    // it and say no.
    EXPECT_TRUE(fs::is_symlink(RecoveryFolder() / "alias.autosave"));  // only the file itself went
    EXPECT_EQ(RemoveAutoSaveRecoveryFile(identifier), noErr);  // already gone
    // A missing file has an error of its own, apart from the one for files that exist but can't be
    // used.
    EXPECT_EQ(ReadAutoSaveRecoveryFile(URL(file), &read), fnfErr);
}

TEST_F(AutoSaveRecovery, IdentifiersMustBePlainFileNames) {
    // With the nine characters of ".autosave" the name would have 259, more than the 255 bytes a
    // file name may usually have.
    const std::string tooLong(250, 'a');
    // The explicit length keeps the zero in the string. Taken from the bare literal, it would end
    // after "a".
    const std::u16string withNul(u"a\0b", 3);
    std::vector<ObjectRef<CFStringRef>> refused = {
        CFSTR(""),
        CFSTR("a/b"),
        CFSTR("/etc/passwd"),
        CFSTR(".."),
        CFSTR("."),
        CFSTR(".hidden"),
        CFSTR("../escape"),
        Adopt(CFStringCreateWithUTF8(tooLong)),
        Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(withNul.data()), 3)),
    };
    const AutoSaveRecord record = FullRecord();
    // Every entry point that takes an identifier has to refuse it by itself, because a slash or
    // leading dots could lead a write or a removal out of the folder.
    for (const auto& identifier : refused) {
        SCOPED_TRACE(CFStringGetUTF8(identifier));
        EXPECT_FALSE(IsValidAutoSaveDocumentID(identifier));
        EXPECT_EQ(WriteAutoSaveRecoveryFile(identifier, record), paramErr);
        EXPECT_EQ(RemoveAutoSaveRecoveryFile(identifier), paramErr);
        EXPECT_EQ(AutoSaveFileURLForDocumentID(identifier), nullptr);
    }
    EXPECT_EQ(WriteAutoSaveRecoveryFile(nullptr, record), paramErr);
    // The identifier is checked before anything is created, so refused saves don't even leave the
    // folder behind.
    EXPECT_FALSE(fs::exists(RecoveryFolder()));

    // A record without its required fields, or with ranges in another form, is not written.
    AutoSaveRecord empty;
    // The identifier is valid here, so the error can only come from the record.
    EXPECT_EQ(WriteAutoSaveRecoveryFile(CFSTR("doc"), empty), paramErr);
    AutoSaveRecord badRanges = FullRecord();
    badRanges.foldRanges = Array({CFSTR("x")});
    EXPECT_EQ(WriteAutoSaveRecoveryFile(CFSTR("doc"), badRanges), paramErr);
    // Spaces, punctuation and letters outside ASCII are all accepted.
    EXPECT_TRUE(IsValidAutoSaveDocumentID(CFSTR("name with spaces & \u00fcmlauts")));
}

TEST_F(AutoSaveRecovery, DamagedOrForeignFilesGiveNothingAndStayAsTheyAre) {
    ASSERT_EQ(WriteAutoSaveRecoveryFile(CFSTR("good"), FullRecord()), noErr);
    // A complete file serves as the source for the truncated ones.
    const std::string good = ReadFile(RecoveryFolder() / "good.autosave");
    auto plist = [](CFPropertyListRef list, CFPropertyListFormat format = kCFPropertyListBinaryFormat_v1_0) {
        auto data = Adopt(CFPropertyListCreateData(nullptr, list, format, 0, nullptr));
        return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data));
    };
    // In order: no bytes, no property list, a list cut in its trailer, one cut after 40 bytes with
    // its header intact, an array at the top, a dictionary without the required keys, version 2
    // instead of 1, no text, and a document type that is a number.
    const std::string damaged[] = {
        "",
        "garbage that is no property list",
        good.substr(0, good.size() - 9),
        good.substr(0, 40),
        plist(Array({CFSTR("a")})),
        plist(Dictionary({{CFSTR("Name"), CFSTR("a foreign list")}}), kCFPropertyListXMLFormat_v1_0),
        plist(Dictionary({{CFSTR("com.orvane.DocumentType"), CFSTR("T")},
                          {CFSTR("Version"), Number(2)},
                          {CFSTR("Text"), CFSTR("")}})),
        plist(Dictionary({{CFSTR("com.orvane.DocumentType"), CFSTR("T")}, {CFSTR("Version"), Number(1)}})),
        plist(Dictionary({{CFSTR("com.orvane.DocumentType"), Number(3)},
                          {CFSTR("Version"), Number(1)},
                          {CFSTR("Text"), CFSTR("")}})),
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        const fs::path file = RecoveryFolder() / "damaged.autosave";
        WriteFile(file, bytes);
        AutoSaveRecord record;
        // A value set beforehand shows whether a failed read has changed the caller's record, even
        // partly.
        record.displayName = CFSTR("untouched");
        EXPECT_EQ(ReadAutoSaveRecoveryFile(URL(file), &record), coreFoundationUnknownErr);
        EXPECT_TRUE(CFEqual(record.displayName, CFSTR("untouched")));
        EXPECT_EQ(record.text.Get(), nullptr);
        // A file that can't be read is neither repaired nor deleted.
        EXPECT_EQ(ReadFile(file), bytes);
    }

    // Optional fields of the wrong form read as their defaults; the rest is kept.
    auto mixed = Dictionary({{CFSTR("com.orvane.DocumentType"), CFSTR("CZendrelTextDocument")},
                             {CFSTR("Version"), Number(1)},
                             {CFSTR("Text"), CFSTR("kept")},
                             {CFSTR("TextEncoding"), CFSTR("not a number")},
                             {CFSTR("LineBreaks"), Number(0)},
                             {CFSTR("Language"), kCFBooleanTrue},
                             {CFSTR("Location"), Number(1)},
                             {CFSTR("SelectionRanges"), Array({Number(1)}).Get()},
                             {CFSTR("Markers"), Markers({{2, "m"}}).Get()},
                             {CFSTR("Dirty"), CFSTR("yes")}});
    WriteFile(RecoveryFolder() / "mixed.autosave", plist(mixed));
    AutoSaveRecord read;
    ASSERT_EQ(ReadAutoSaveRecoveryFile(URL(RecoveryFolder() / "mixed.autosave"), &read), noErr);
    EXPECT_TRUE(CFEqual(read.text, CFSTR("kept")));
    // The stored value is a string and not a number, so nothing is converted and the field is 0.
    EXPECT_EQ(read.textEncoding, 0u);
    EXPECT_EQ(read.lineBreaks, 0);
    EXPECT_EQ(read.language, 0u);
    // A location must be a string or a dictionary. A number is neither.
    EXPECT_EQ(read.location.Get(), nullptr);
    EXPECT_EQ(read.selectionRanges.Get(), nullptr);
    // Valid markers survive although the selection ranges beside them were dropped, so each field
    // is judged on its own.
    EXPECT_TRUE(CFEqual(read.markers, Markers({{2, "m"}}).Get()));
    // The stored value is a string, not a Boolean, and the document still comes back as dirty.
    EXPECT_TRUE(read.dirty);

    // A folder where the file should be is no file.
    fs::create_directories(RecoveryFolder() / "folder.autosave");
    // Something does exist at this path, so the answer is the error for unusable files and not the
    // one for missing files.
    EXPECT_EQ(ReadAutoSaveRecoveryFile(URL(RecoveryFolder() / "folder.autosave"), &read), coreFoundationUnknownErr);
}
