// The document state store: entries kept in the central store and in the
// file's extended attributes, read back, removed; damaged input of every kind.

#include "CoreServices/Folders.h"
#include "DocumentsTestSupport.h"
#include "StoredStateTestSupport.h"
#include "documents/DocumentStateStorageManager.h"
#include "foundation/ExtendedAttributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace statetest;
using doctest::ReadFile;
using doctest::URL;
using doctest::WriteFile;

namespace {

const char kStateAttribute[] = "user.com.orvane:ZendrelStateData";
const char kSelectionAttribute[] = "user.com.orvane:ZendrelSelectionRanges";
const char kFoldAttribute[] = "user.com.orvane:ZendrelFoldRanges";
const char kMarkerAttribute[] = "user.com.orvane:ZendrelMarkerData";

bool HasAttribute(const fs::path& file, const char* name) { return getxattr(file.c_str(), name, nullptr, 0) >= 0; }

std::string Attribute(const fs::path& file, const char* name) {
    ssize_t size = getxattr(file.c_str(), name, nullptr, 0);
    if (size < 0)
        return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    getxattr(file.c_str(), name, bytes.data(), bytes.size());
    return bytes;
}

void SetAttribute(const fs::path& file, const char* name, const std::string& bytes) {
    ASSERT_EQ(setxattr(file.c_str(), name, bytes.data(), bytes.size(), 0), 0);
}

std::string BinaryPlist(CFPropertyListRef list) {
    auto data = Adopt(CreateBinaryPropertyListData(list));
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data));
}

class DocumentStateStorage : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::MakeTemporaryFolder("state");
        file = folder / "notes.txt";
        WriteFile(file, "some text\n");
        store = folder / "support" / "quillet" / "Document State.plist";
    }
    std::unique_ptr<DocumentStateStorageManager> Manager() {
        return std::make_unique<DocumentStateStorageManager>(store.string());
    }

    fs::path folder, file, store;
    ObjectRef<CFDictionaryRef> state = Dictionary({{CFSTR("SelectionStart"), Number(4)},
                                                   {CFSTR("WindowShape"), CFSTR("{{1, 2}, {300, 400}}")}});
    ObjectRef<CFArrayRef> selection = Ranges({{0, 4}, {10, 2}});
    ObjectRef<CFArrayRef> folds = Ranges({{20, 30}, {22, 5}});
    ObjectRef<CFArrayRef> markers = Markers({{5, "first"}, {40, "second"}});
    ObjectRef<CFDataRef> stateData = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("\x01\x02\x00"), 3));
};

void StoreAll(DocumentStateStorageManager& manager, CFURLRef url, CFDictionaryRef state, CFArrayRef selection,
              CFArrayRef folds, CFArrayRef markers, CFDataRef stateData) {
    ASSERT_EQ(manager.SetState(url, state), noErr);
    ASSERT_EQ(manager.SetSelectionRanges(url, selection), noErr);
    ASSERT_EQ(manager.SetFoldRanges(url, folds), noErr);
    ASSERT_EQ(manager.SetMarkers(url, markers), noErr);
    ASSERT_EQ(manager.SetStateData(url, stateData), noErr);
}

}  // namespace

TEST_F(DocumentStateStorage, EntriesComeBackFromAttributesAndFromTheCentralStore) {
    StAttributeWriting writing(CFSTR("Always"));
    URL url(file);
    StoreAll(*Manager(), url, state, selection, folds, markers, stateData);

    // The attributes hold binary property lists; the store is one too.
    for (const char* name : {kStateAttribute, kSelectionAttribute, kFoldAttribute, kMarkerAttribute})
        EXPECT_EQ(Attribute(file, name).substr(0, 8), "bplist00") << name;
    EXPECT_EQ(ReadFile(store).substr(0, 8), "bplist00");
    struct stat info;
    ASSERT_EQ(stat(store.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto check = [&](DocumentStateStorageManager& manager) {
        EXPECT_TRUE(CFEqual(Adopt(manager.CopyState(url)).Get(), state.Get()));
        EXPECT_TRUE(CFEqual(Adopt(manager.CopySelectionRanges(url)).Get(), selection.Get()));
        EXPECT_TRUE(CFEqual(Adopt(manager.CopyFoldRanges(url)).Get(), folds.Get()));
        EXPECT_TRUE(CFEqual(Adopt(manager.CopyMarkers(url)).Get(), markers.Get()));
        EXPECT_TRUE(CFEqual(Adopt(manager.CopyStateData(url)).Get(), stateData.Get()));
    };
    check(*Manager());  // a new manager reads what is on disk

    // With attributes off, the central store alone gives everything back.
    writing.Set(CFSTR("Never"));
    check(*Manager());
    // And with them on but the store gone, the attributes do (state data lives only in the store).
    writing.Set(CFSTR("Always"));
    fs::remove(store);
    auto manager = Manager();
    EXPECT_TRUE(CFEqual(Adopt(manager->CopyState(url)).Get(), state.Get()));
    EXPECT_TRUE(CFEqual(Adopt(manager->CopyMarkers(url)).Get(), markers.Get()));
    EXPECT_EQ(Adopt(manager->CopyStateData(url)).Get(), nullptr);
}

TEST_F(DocumentStateStorage, NeverWritesNoAttributes) {
    StAttributeWriting writing(CFSTR("Never"));
    URL url(file);
    StoreAll(*Manager(), url, state, selection, folds, markers, stateData);
    for (const char* name : {kStateAttribute, kSelectionAttribute, kFoldAttribute, kMarkerAttribute})
        EXPECT_FALSE(HasAttribute(file, name)) << name;
    EXPECT_TRUE(CFEqual(Adopt(Manager()->CopySelectionRanges(url)).Get(), selection.Get()));
}

TEST_F(DocumentStateStorage, AttributesWinOverTheCentralStoreAndBrokenOnesDoNot) {
    StAttributeWriting writing(CFSTR("Never"));
    URL url(file);
    auto manager = Manager();
    ASSERT_EQ(manager->SetState(url, state), noErr);
    ASSERT_EQ(manager->SetSelectionRanges(url, selection), noErr);

    // The file arrives with attributes of its own (copied from elsewhere).
    writing.Set(CFSTR("Always"));
    auto travelled = Dictionary({{CFSTR("SelectionStart"), Number(99)}});
    SetAttribute(file, kStateAttribute, BinaryPlist(travelled));
    EXPECT_TRUE(CFEqual(Adopt(manager->CopyState(url)).Get(), travelled.Get()));

    // Attributes that are not in their form are passed over for the store.
    const std::string broken[] = {"", "garbage", BinaryPlist(travelled).substr(0, 20), BinaryPlist(CFSTR("text")),
                                  BinaryPlist(Ranges({{1, 2}}))};
    for (const std::string& bytes : broken) {
        SetAttribute(file, kStateAttribute, bytes);
        EXPECT_TRUE(CFEqual(Adopt(manager->CopyState(url)).Get(), state.Get())) << bytes.size();
    }
    auto badRanges = Array({Adopt(CreateStoredRange(1, 2)).Get(), CFSTR("not a range")});
    SetAttribute(file, kSelectionAttribute, BinaryPlist(badRanges));
    EXPECT_TRUE(CFEqual(Adopt(manager->CopySelectionRanges(url)).Get(), selection.Get()));
}

TEST_F(DocumentStateStorage, ResetRemovesEverythingButTheMarkers) {
    StAttributeWriting writing(CFSTR("Always"));
    URL url(file);
    // The older forms are only ever read: put them into the store by hand.
    auto legacy = Dictionary({{CFSTR("MPWState"), stateData.Get()}, {CFSTR("MD"), CFSTR("older")}});
    auto key = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(file.c_str()), static_cast<CFIndex>(file.native().size()), false));
    auto documents = Dictionary({{CFURLGetString(key), legacy.Get()}});
    fs::create_directories(store.parent_path());
    WriteFile(store, BinaryPlist(Dictionary({{CFSTR("Version"), Number(1)}, {CFSTR("Documents"), documents.Get()}})));

    auto manager = Manager();
    EXPECT_TRUE(CFEqual(Adopt(manager->CopyMPWState(url)).Get(), stateData.Get()));
    EXPECT_TRUE(CFEqual(Adopt(manager->CopyMDState(url)).Get(), CFSTR("older")));
    StoreAll(*manager, url, state, selection, folds, markers, stateData);

    ASSERT_EQ(manager->RemoveAllButMarkers(url), noErr);
    auto reread = Manager();
    for (DocumentStateStorageManager* fresh : {reread.get(), manager.get()}) {
        EXPECT_EQ(Adopt(fresh->CopyState(url)).Get(), nullptr);
        EXPECT_EQ(Adopt(fresh->CopySelectionRanges(url)).Get(), nullptr);
        EXPECT_EQ(Adopt(fresh->CopyFoldRanges(url)).Get(), nullptr);
        EXPECT_EQ(Adopt(fresh->CopyStateData(url)).Get(), nullptr);
        EXPECT_EQ(Adopt(fresh->CopyMPWState(url)).Get(), nullptr);
        EXPECT_EQ(Adopt(fresh->CopyMDState(url)).Get(), nullptr);
        EXPECT_TRUE(CFEqual(Adopt(fresh->CopyMarkers(url)).Get(), markers.Get()));
    }
    EXPECT_FALSE(HasAttribute(file, kStateAttribute));
    EXPECT_FALSE(HasAttribute(file, kSelectionAttribute));
    EXPECT_FALSE(HasAttribute(file, kFoldAttribute));
    EXPECT_TRUE(HasAttribute(file, kMarkerAttribute));

    // The markers go on their own; then the file has no entry at all.
    auto last = Manager();
    ASSERT_EQ(last->RemoveMarkers(url), noErr);
    EXPECT_EQ(Adopt(last->CopyMarkers(url)).Get(), nullptr);
    EXPECT_FALSE(HasAttribute(file, kMarkerAttribute));
    EXPECT_EQ(last->RemoveMarkers(url), noErr);  // nothing left to remove
}

TEST_F(DocumentStateStorage, AMovedFileKeepsItsStateByDeviceAndInode) {
    StAttributeWriting writing(CFSTR("Never"));
    URL before(file);
    auto manager = Manager();
    ASSERT_EQ(manager->SetState(before, state), noErr);
    fs::path moved = folder / "renamed.txt";
    fs::rename(file, moved);
    URL after(moved);
    EXPECT_TRUE(CFEqual(Adopt(manager->CopyState(after)).Get(), state.Get()));
    // Storing under the new name moves the entry; a new file at the old name starts empty.
    ASSERT_EQ(manager->SetMarkers(after, markers), noErr);
    WriteFile(file, "another file\n");
    EXPECT_EQ(Adopt(Manager()->CopyState(before)).Get(), nullptr);
    EXPECT_TRUE(CFEqual(Adopt(Manager()->CopyState(after)).Get(), state.Get()));
}

TEST_F(DocumentStateStorage, ValuesNotInTheirFormAreRefused) {
    StAttributeWriting writing(CFSTR("Never"));
    URL url(file);
    auto manager = Manager();
    auto notRanges = Array({CFSTR("x")});
    auto negative = Array({Dictionary({{CFSTR("start"), Number(-1)}, {CFSTR("length"), Number(2)}}).Get()});
    auto endBeforeStart = Array(
        {Dictionary({{CFSTR("start"), Number(9)}, {CFSTR("end"), Number(2)}, {CFSTR("name"), CFSTR("n")}}).Get()});
    EXPECT_EQ(manager->SetSelectionRanges(url, notRanges), paramErr);
    EXPECT_EQ(manager->SetFoldRanges(url, negative), paramErr);
    EXPECT_EQ(manager->SetMarkers(url, endBeforeStart), paramErr);
    EXPECT_EQ(manager->SetMarkers(url, selection), paramErr);
    EXPECT_EQ(manager->SetState(nullptr, state), paramErr);
    EXPECT_FALSE(fs::exists(store));
}

TEST_F(DocumentStateStorage, ARemoteURLIsKeyedWithoutItsPassword) {
    auto url = Adopt(CFURLCreateWithString(nullptr, CFSTR("sftp://me:hunter2@example.org/site/index.html"), nullptr));
    auto same = Adopt(CFURLCreateWithString(nullptr, CFSTR("sftp://me@example.org/site/index.html"), nullptr));
    ASSERT_EQ(Manager()->SetState(url, state), noErr);
    EXPECT_EQ(ReadFile(store).find("hunter2"), std::string::npos);
    EXPECT_TRUE(CFEqual(Adopt(Manager()->CopyState(same)).Get(), state.Get()));
}

TEST_F(DocumentStateStorage, ADamagedStoreGivesNothingAndIsSetAsideBeforeTheNextWrite) {
    StAttributeWriting writing(CFSTR("Never"));
    URL url(file);
    auto entry = Dictionary({{CFSTR("State"), CFSTR("not a dictionary")},
                             {CFSTR("SelectionRanges"), Array({Number(3)}).Get()}});
    auto key = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(file.c_str()), static_cast<CFIndex>(file.native().size()), false));
    const std::string wellFormed = BinaryPlist(
        Dictionary({{CFSTR("Documents"), Dictionary({{CFURLGetString(key), entry.Get()}}).Get()}}));
    const std::string damaged[] = {
        "", "not a property list at all", wellFormed.substr(0, wellFormed.size() / 2),
        BinaryPlist(Array({CFSTR("a")})), BinaryPlist(Dictionary({{CFSTR("Documents"), CFSTR("x")}})),
    };
    fs::create_directories(store.parent_path());
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        fs::remove(store.string() + ".damaged");
        WriteFile(store, bytes);
        auto manager = Manager();
        EXPECT_EQ(Adopt(manager->CopyState(url)).Get(), nullptr);
        EXPECT_EQ(Adopt(manager->CopySelectionRanges(url)).Get(), nullptr);
        EXPECT_EQ(manager->RemoveState(url), noErr);  // nothing to remove: the file is not touched
        EXPECT_EQ(ReadFile(store), bytes);
        ASSERT_EQ(manager->SetState(url, state), noErr);
        EXPECT_EQ(ReadFile(store.string() + ".damaged"), bytes);
        EXPECT_TRUE(CFEqual(Adopt(Manager()->CopyState(url)).Get(), state.Get()));
    }

    // Entries of the wrong form in a good store read as nothing, and stay.
    WriteFile(store, wellFormed);
    auto manager = Manager();
    EXPECT_EQ(Adopt(manager->CopyState(url)).Get(), nullptr);
    EXPECT_EQ(Adopt(manager->CopySelectionRanges(url)).Get(), nullptr);
    ASSERT_EQ(manager->SetMarkers(url, markers), noErr);
    EXPECT_TRUE(CFEqual(Adopt(Manager()->CopyMarkers(url)).Get(), markers.Get()));
}

TEST_F(DocumentStateStorage, AStoreThatCannotBeReadIsNeverWrittenOver) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    StAttributeWriting writing(CFSTR("Never"));
    URL url(file);
    fs::create_directories(store.parent_path());
    auto good = BinaryPlist(Dictionary({{CFSTR("Documents"), Dictionary({}).Get()}}));
    WriteFile(store, good);
    ASSERT_EQ(chmod(store.c_str(), 0), 0);
    auto manager = Manager();
    EXPECT_EQ(Adopt(manager->CopyState(url)).Get(), nullptr);
    EXPECT_NE(manager->SetState(url, state), noErr);
    chmod(store.c_str(), 0600);
    EXPECT_EQ(ReadFile(store), good);
    EXPECT_FALSE(fs::exists(store.string() + ".damaged"));
}

TEST(DocumentStateStorageShared, TheProgramsManagerKeepsItsStoreInTheSupportFolder) {
    DocumentStateStorageManager::DisposeSharedManager();
    EXPECT_EQ(DocumentStateStorageManager::GetSharedManager(), nullptr);
    ASSERT_EQ(DocumentStateStorageManager::CreateSharedManager(), noErr);
    DocumentStateStorageManager* shared = DocumentStateStorageManager::GetSharedManager();
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(DocumentStateStorageManager::CreateSharedManager(), noErr);
    EXPECT_EQ(DocumentStateStorageManager::GetSharedManager(), shared);  // made once
    EXPECT_EQ(shared->GetCentralStorePath(),
              Folders::PathOf(Folders::Place::kApplicationSupport) + "/Document State.plist");
    DocumentStateStorageManager::DisposeSharedManager();
    EXPECT_EQ(DocumentStateStorageManager::GetSharedManager(), nullptr);
}
