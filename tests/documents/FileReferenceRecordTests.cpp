// File reference records: made for a file, resolved after its folders were
// renamed, and through the URL string when nothing else helps.

#include "DocumentsTestSupport.h"
#include "StoredStateTestSupport.h"
#include "documents/FileReferenceRecords.h"
#include "foundation/CFUtilities.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace statetest;
using doctest::WriteFile;

namespace {

// On failure the test is marked failed but goes on, with the reference left zeroed.
FSRef RefFor(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(path.string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr) << path;
    return ref;
}

ObjectRef<CFDictionaryRef> RecordFor(const fs::path& path) {
    FSRef ref = RefFor(path);
    OSErr err = 1;
    // The error starts at 1, so the noErr expected below must have been written by the call. Adopt
    // takes over the created reference, and no release is needed in the tests.
    auto record = Adopt(CreateFileReferenceRecord(&ref, 0, &err));
    EXPECT_EQ(err, noErr);
    return record;
}

// Gives the path the record leads to, or an empty string on failure, with the status in err. Tests
// check both, since an empty path alone doesn't tell why it failed.
std::string Resolved(CFDictionaryRef record, OSErr* err) {
    FSRef out{};
    *err = ResolveFileReferenceRecord(record, kFileReferenceVolumeMountingAllowed, &out);
    return *err == noErr ? _FSRefGetPath(&out) : std::string();
}

// Works on a copy, so the record passed in stays whole and can serve for several variants. A null
// value removes the key instead of setting it.
ObjectRef<CFDictionaryRef> WithValue(CFDictionaryRef record, CFStringRef key, CFTypeRef value) {
    auto copy = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, record));
    if (value)
        CFDictionarySetValue(copy, key, value);
    else
        CFDictionaryRemoveValue(copy, key);
    return ObjectRef<CFDictionaryRef>(copy.Get());
}

}  // namespace

TEST(FileReferenceRecords, ARecordFindsItsFileAgainAfterItsFoldersAreRenamed) {
    // Made canonical because results are compared as strings; a symbolic link in the temporary
    // path would spell the same file differently.
    const fs::path top = fs::canonical(testsupport::MakeTemporaryFolder("refs"));
    fs::create_directories(top / "project" / "src");
    WriteFile(top / "project" / "src" / "main.c", "int main;\n");
    auto record = RecordFor(top / "project" / "src" / "main.c");
    ASSERT_TRUE(record);
    EXPECT_TRUE(CFDictionaryGetData(record, CFSTR("VolumeBookmark")));
    EXPECT_TRUE(CFEqual(CFDictionaryGetString(record, CFSTR("FileName")), CFSTR("main.c")));
    EXPECT_NE(CFDictionaryGetString(record, CFSTR("FileURLString")), nullptr);
    UInt32 parent = 0;
    ASSERT_TRUE(GetStoredUInt32(record, CFSTR("ParentDirID"), &parent));
    struct stat folder;
    ASSERT_EQ(stat((top / "project" / "src").c_str(), &folder), 0);
    // The stored ID is the folder's inode number cut to its low 32 bits: 0x100000005 would be
    // stored as 5. The expected value needs the same cast.
    EXPECT_EQ(parent, static_cast<UInt32>(folder.st_ino));
    OSErr err = 1;
    EXPECT_EQ(Resolved(record, &err), (top / "project" / "src" / "main.c").string());

    // The folder holding it renamed; then a folder above that one.
    fs::rename(top / "project" / "src", top / "project" / "sources");
    // A rename keeps the folder's inode, so the parent ID still finds it and "main.c" is looked up
    // inside. The URL string can't help here: it spells the old path, where nothing exists any
    // more.
    EXPECT_EQ(Resolved(record, &err), (top / "project" / "sources" / "main.c").string());
    fs::rename(top / "project", top / "renamed project");
    EXPECT_EQ(Resolved(record, &err), (top / "renamed project" / "sources" / "main.c").string());

    // The file itself renamed: the name no longer matches, and the URL names nothing.
    fs::rename(top / "renamed project" / "sources" / "main.c", top / "renamed project" / "sources" / "other.c");
    EXPECT_EQ(Resolved(record, &err), "");
    EXPECT_EQ(err, fnfErr);
}

TEST(FileReferenceRecords, TheURLStringIsTheLastResort) {
    const fs::path top = fs::canonical(testsupport::MakeTemporaryFolder("refs"));
    fs::create_directories(top / "a");
    WriteFile(top / "a" / "f.txt", "x");
    auto record = RecordFor(top / "a" / "f.txt");
    OSErr err = 1;

    // A folder replaced by another of the same name (a new node ID): the URL still finds the file.
    fs::rename(top / "a", top / "old a");
    fs::create_directories(top / "a");
    WriteFile(top / "a" / "f.txt", "y");
    // Must go before resolving: the moved folder still has the recorded ID and holds an "f.txt",
    // so the record would lead there instead of to the new file.
    fs::remove_all(top / "old a");
    EXPECT_EQ(Resolved(record, &err), (top / "a" / "f.txt").string());

    // Broken or missing clues of every kind fall back to the URL string too.
    auto garbage = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("junk"), 4));
    const ObjectRef<CFDictionaryRef> damaged[] = {
        WithValue(record, CFSTR("VolumeBookmark"), garbage),
        WithValue(record, CFSTR("VolumeBookmark"), CFSTR("not data")),
        WithValue(record, CFSTR("VolumeBookmark"), nullptr),
        WithValue(record, CFSTR("ParentDirID"), CFSTR("seven")),
        WithValue(record, CFSTR("FileName"), CFSTR("../../etc/passwd")),
        WithValue(record, CFSTR("FileName"), nullptr),
    };
    // The recorded parent folder is already gone, so in each variant the URL string is the clue
    // that leads to the file, whichever other value is damaged.
    for (const auto& variant : damaged)
        EXPECT_EQ(Resolved(variant, &err), (top / "a" / "f.txt").string());

    // Nothing left to go by.
    auto noURL = WithValue(WithValue(record, CFSTR("FileURLString"), nullptr), CFSTR("VolumeBookmark"), nullptr);
    // Without bookmark and URL the volume itself is unknown, hence nsvErr. The next variant keeps
    // the bookmark but has a URL that names nothing, and reports fnfErr instead.
    EXPECT_EQ(Resolved(noURL, &err), "");
    EXPECT_EQ(err, nsvErr);
    auto elsewhere = WithValue(record, CFSTR("FileURLString"), CFSTR("file:///no/such/place/f.txt"));
    fs::remove(top / "a" / "f.txt");
    EXPECT_EQ(Resolved(elsewhere, &err), "");
    EXPECT_EQ(err, fnfErr);

    FSRef out{};
    EXPECT_EQ(ResolveFileReferenceRecord(nullptr, 0, &out), paramErr);
    // A CFString passed as a dictionary must be refused by its type, before anything is looked up
    // in it.
    EXPECT_EQ(ResolveFileReferenceRecord(reinterpret_cast<CFDictionaryRef>(CFSTR("x")), 0, &out), paramErr);
    EXPECT_EQ(CreateFileReferenceRecord(nullptr, 0, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}
