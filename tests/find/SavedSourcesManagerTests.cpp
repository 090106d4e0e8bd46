// The saved search sets' store over its real file in the preferences folder:
// every change written at once and read back by a new store; sets that carry
// the old "SourceList" key skipped; titles that differ only in case are two sets.
#include "find/SavedSourcesManager.h"

#include "CoreFoundation/CFPropertyList.h"
#include "foundation/CFUtilities.h"

#include "FindTestSupport.h"

namespace {

// Returns an array of one source dictionary, a "Folder" whose data is url. The array and the
// dictionary retain what they hold through the kCFType callbacks, so text and source can be
// released when the function returns.
ObjectRef<CFArrayRef> Sources(const char* url) {
    auto text = Adopt(CFStringCreateWithCString(nullptr, url, kCFStringEncodingUTF8));
    const void* keys[] = {CFSTR("SourceNodeType"), CFSTR("SourceNodeData")};
    const void* values[] = {CFSTR("Folder"), text.Get()};
    auto source = Adopt(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks));
    const void* items[] = {source.Get()};
    return Adopt(CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks));
}

// The store is one shared instance, so the fixture destroys it before and after each test. What
// has to survive between two instances is the file, and the tests look at it by making a new
// instance read it, or by writing it themselves first.
class SavedSourcesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance goes before the file is removed, so the test starts with neither sets in
        // memory nor sets on disk.
        SavedSourcesManager::DestroyInstance();
        OSStatus err = noErr;
        file = Adopt(SavedSourcesManager::CopyFileURL(&err));
        ASSERT_TRUE(file);
        // A missing file is no error for remove, so the first run passes here too.
        std::filesystem::remove(UTF8(Adopt(CFURLCopyFileSystemPath(file, kCFURLPOSIXPathStyle))));
    }
    void TearDown() override { SavedSourcesManager::DestroyInstance(); }
    // Stands for quitting and starting again: what the new instance knows can have come from the
    // file alone. A pointer taken before the call is stale afterwards, which is why the tests
    // assign the result back to manager.
    SavedSourcesManager* Relaunch() {
        SavedSourcesManager::DestroyInstance();
        EXPECT_EQ(noErr, SavedSourcesManager::CreateInstance());
        return SavedSourcesManager::GetInstance();
    }
    std::vector<std::string> Titles(SavedSourcesManager* manager) {
        std::vector<std::string> titles;
        for (SavedSourcesEntry* entry : manager->CopyEntriesSortedByName())
            titles.push_back(UTF8(entry->GetTitle()));
        return titles;
    }
    ObjectRef<CFURLRef> file;
};

TEST_F(SavedSourcesManagerTest, EveryChangeIsWrittenAndReadBack) {
    ASSERT_EQ(noErr, SavedSourcesManager::CreateInstance());
    SavedSourcesManager* manager = SavedSourcesManager::GetInstance();
    // A second creation is refused while an instance exists, and the first one stays usable:
    // manager is still used below.
    EXPECT_EQ(paramErr, SavedSourcesManager::CreateInstance()) << "one store";
    manager->AddEntry(CFSTR("web"), Sources("file:///srv/www/"), true);
    manager->AddEntry(CFSTR("Web"), Sources("file:///srv/web/"), true);
    manager->AddEntry(CFSTR("apps"), Sources("file:///srv/apps/"), true);
    EXPECT_TRUE(manager->HasEntry(CFSTR("Web")));
    manager = Relaunch();
    // The instance that was given the three sets is gone, so the count shows that they reached the
    // file without a separate save call.
    EXPECT_EQ(manager->CountEntries(), 3) << "titles differing in case are two sets";
    manager->ReplaceSources(CFSTR("apps"), Sources("file:///opt/apps/"));
    manager->DeleteEntry(CFSTR("web"));
    // Deleting an unknown title has to leave the other sets alone: of three sets, "web" alone goes
    // and two remain.
    manager->DeleteEntry(CFSTR("nothing of that name"));
    manager = Relaunch();
    ASSERT_EQ(manager->CountEntries(), 2);
    // The replaced sources are looked up by title, so this does not depend on where "apps" is
    // sorted.
    for (SavedSourcesEntry* entry : manager->CopyEntriesSortedByName())
        if (CFEqual(entry->GetTitle(), CFSTR("apps"))) {
            auto source = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entry->GetListOfSources(), 0));
            EXPECT_EQ(UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(source, CFSTR("SourceNodeData")))),
                      "file:///opt/apps/");
        }
}

TEST_F(SavedSourcesManagerTest, AFileOfOldSetsKeepsTheSetsWithoutSourceList) {
    auto sources = Sources("file:///srv/");
    const void* setKeys[] = {CFSTR("MenuTitle"), CFSTR("ListOfSources")};
    const void* kept[] = {CFSTR("kept"), sources.Get()};
    const void* oldKeys[] = {CFSTR("MenuTitle"), CFSTR("SourceList")};
    const void* old[] = {CFSTR("old"), sources.Get()};
    auto keptSet = Adopt(CFDictionaryCreate(nullptr, setKeys, kept, 2, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks));
    auto oldSet = Adopt(CFDictionaryCreate(nullptr, oldKeys, old, 2, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks));
    // The old set comes first, so skipping it must not end the reading before "kept" is reached.
    const void* sets[] = {oldSet.Get(), keptSet.Get()};
    auto array = Adopt(CFArrayCreate(nullptr, sets, 2, &kCFTypeArrayCallBacks));
    const void* rootKeys[] = {CFSTR("SavedSources")};
    const void* rootValues[] = {array.Get()};
    auto root = Adopt(CFDictionaryCreate(nullptr, rootKeys, rootValues, 1, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    ASSERT_EQ(noErr, CFPropertyListWriteToURL(root.Get(), file, kCFPropertyListBinaryFormat_v1_0));
    EXPECT_EQ(Titles(Relaunch()), std::vector<std::string>{"kept"});

    // The same array under another key: the file is a readable property list whose root lacks
    // "SavedSources".
    const void* noSetsKeys[] = {CFSTR("Other")};
    auto noSets = Adopt(CFDictionaryCreate(nullptr, noSetsKeys, rootValues, 1, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks));
    ASSERT_EQ(noErr, CFPropertyListWriteToURL(noSets.Get(), file, kCFPropertyListBinaryFormat_v1_0));
    // Relaunch left an instance behind. Were it still there, CreateInstance would answer paramErr,
    // as in the first test, and not the error for the file.
    SavedSourcesManager::DestroyInstance();
    EXPECT_EQ(-4960, SavedSourcesManager::CreateInstance()) << "a file without sets";
    // The error does not prevent the instance: it exists and holds no sets, so callers can go on
    // with an empty store.
    EXPECT_EQ(SavedSourcesManager::GetInstance()->CountEntries(), 0);
}

}  // namespace
