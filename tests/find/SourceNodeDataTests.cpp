// Search-source records: source dictionaries decoded against real files and
// folders, records written back as dictionaries, the descriptors a search
// request carries, and the summary of a set of sources.
#include "find/SourceNodeData.h"

#include "FindTestSupport.h"
#include "ObjectModelSupport.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/RecentItems.h"
#include "foundation/CPrefManager.h"
#include "documents/TextFileReader.h"
#include "documents/WindowAndDocumentURLs.h"
#include "scripting/CAEList.h"
#include "windows/MAEWindowManager.h"

#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A null type or location leaves its key out, which is how the tests make incomplete source
// dictionaries. The returned reference has to be one of its own, since made gives up its reference
// at the end of the function.
ObjectRef<CFDictionaryRef> Dictionary(CFTypeRef type, CFStringRef location) {
    auto made = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    if (type)
        CFDictionarySetValue(made, kSourceNodeTypeKey, type);
    if (location)
        CFDictionarySetValue(made, kSourceNodeDataKey, location);
    return ObjectRef<CFDictionaryRef>(made.Get());
}

// CFURLGetString returns a string that belongs to the URL, and url goes away at the end of the
// function, so the string needs a reference of its own.
ObjectRef<CFStringRef> URLString(const fs::path& path) {
    testsupport::FileURL url(path);
    return ObjectRef<CFStringRef>(CFURLGetString(url));
}

ObjectRef<CFArrayRef> ListOf(std::vector<ObjectRef<CFDictionaryRef>> dictionaries) {
    auto list = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const auto& dictionary : dictionaries)
        CFArrayAppendValue(list, dictionary.Get());
    return ObjectRef<CFArrayRef>(list.Get());
}

// A record of the kind over the item at the path, decoded as the dialog would.
SourceNodeData Record(UInt32 kind, const fs::path& path) {
    SourceNodeData record{};
    // The kind is written as a number here and not as a name; decoding takes both forms.
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &kind));
    EXPECT_TRUE(SourceNodeDataFromDictionary(Dictionary(number.Get(), URLString(path)), &record)) << path;
    // Sets the kind the caller asked for, whichever one the decoding settled on. The references in
    // the record pass to the caller, and the tests hand them on to an array with Adopt.
    record.kind = kind;
    return record;
}

// Lists the kinds in order. The kind values are cast to strings unchecked, so this suits lists
// that store names, such as those from CreateSourceDictionaryArray, and not numeric kinds.
std::vector<std::string> Kinds(CFArrayRef list) {
    std::vector<std::string> kinds;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
        kinds.push_back(UTF8(static_cast<CFStringRef>(
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i)), kSourceNodeTypeKey))));
    return kinds;
}

class SourceNodeDataTest : public ::testing::Test {
protected:
    // Real items are needed, because a source whose folder does not exist fails to decode.
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        folder = testsupport::MakeTemporaryFolder("sources");
        testsupport::WriteFile(folder / "a.c", "alpha\n");
        for (const char* name : {"one", "two", "three"})
            fs::create_directories(folder / name);
    }
    fs::path folder;
};

TEST_F(SourceNodeDataTest, OnlyUsableKindsDecode) {
    auto number = [](SInt32 value) {
        return ObjectRef<CFTypeRef>(Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value)).Get());
    };
    // what labels a failure, and kind is the value expected in the record afterwards, 0 where
    // decoding is refused. The first three names are refused although their location exists, so
    // the kind is what rules them out; "gone" is refused for its location. The number 4 and the
    // name "Folder" lead to the same kind.
    struct Case {
        const char* what;
        ObjectRef<CFTypeRef> type;
        fs::path location;
        bool decodes;
        UInt32 kind;
    } cases[] = {
        {"OpenWindows", ObjectRef<CFTypeRef>(CFSTR("OpenWindows")), folder / "one", false, 0},
        {"UserItem", ObjectRef<CFTypeRef>(CFSTR("UserItem")), folder / "one", false, 0},
        {"SavedSearchSet", ObjectRef<CFTypeRef>(CFSTR("SavedSearchSet")), folder / "one", false, 0},
        {"an unknown name", ObjectRef<CFTypeRef>(CFSTR("Folders")), folder / "one", false, 0},
        {"the number 4", number(4), folder / "one", true, kSourceNodeFolder},
        {"Folder", ObjectRef<CFTypeRef>(CFSTR("Folder")), folder / "two", true, kSourceNodeFolder},
        {"a folder that is gone", ObjectRef<CFTypeRef>(CFSTR("Folder")), folder / "gone", false, 0},
        {"a project with a location", ObjectRef<CFTypeRef>(CFSTR("Project")), folder / "a.c", true,
         kSourceNodeProject},
    };
    for (const Case& c : cases) {
        // A zeroed record for each case, so a kind of 0 after a refusal shows that the decoding
        // left no half-set kind behind.
        SourceNodeData record{};
        EXPECT_EQ(c.decodes, SourceNodeDataFromDictionary(Dictionary(c.type.Get(), URLString(c.location)), &record))
            << c.what;
        EXPECT_EQ(c.kind, record.kind) << c.what;
        if (c.decodes) {
            // Checks that the item's name occurs in the detail text without fixing the rest of its
            // form.
            EXPECT_NE(std::string::npos, UTF8(record.detail).find(c.location.filename().string())) << c.what;
            EXPECT_TRUE(record.fsRefValid) << c.what;
        }
        // Also called after a refused decoding, to release whatever the record holds.
        ClearSourceNodeData(&record);
    }
    SourceNodeData record{};
    // The project that decoded above had a location; without one it is refused.
    EXPECT_FALSE(SourceNodeDataFromDictionary(Dictionary(CFSTR("Project"), nullptr), &record));
}

TEST_F(SourceNodeDataTest, RecordsBecomeASourceListWithSavedSetsOpened) {
    SourceNodeDataArray records;
    records.Adopt(Record(kSourceNodeFile, folder / "a.c"));
    SourceNodeData set{};
    set.kind = kSourceNodeSavedSearchSet;
    // Detach gives up the array's reference to the record, and adopting the record below passes it
    // on to records, so set must not be cleared here.
    set.sources = ListOf({Dictionary(CFSTR("Folder"), URLString(folder / "two")),
                          Dictionary(CFSTR("File"), URLString(folder / "a.c"))})
                      .Detach();
    records.Adopt(set);
    SourceNodeData project{};
    project.kind = kSourceNodeProject;
    records.Adopt(project);
    SourceNodeData gone{};  // a folder record without a location is left out
    gone.kind = kSourceNodeFolder;
    records.Adopt(gone);

    // The saved set is replaced by its own sources at its place in the order: one file, then the
    // set's folder and file, then the project, four in all. "a.c" occurs twice, so duplicates are
    // kept.
    auto list = Adopt(CreateSourceDictionaryArray(records));
    EXPECT_EQ((std::vector<std::string>{"File", "Folder", "File", "Project"}), Kinds(list));
    // The project's dictionary carries its kind alone and does not decode again.
    SourceNodeDataArray again;
    // A dictionary that does not decode is left out without an error: four go in, three records
    // come out.
    EXPECT_EQ(noErr, SourceNodeDataArrayFromDictionaries(list, again));
    EXPECT_EQ(3, again.GetCount());
}

TEST_F(SourceNodeDataTest, ConvertingAFolderSourceMarksItRecent) {
    SInt32 limit = 10;
    // Set before CreateRecentItems, so the limit and the choice about temporary folders are in
    // place when the recent items are made.
    CPrefManager::Shared()->SetValue(CFSTR("NSRecentDocumentsLimit"),
                                     Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &limit)).Get());
    // The test's folders are temporary ones, which recent items otherwise leave out.
    CPrefManager::Shared()->SetValue(CFSTR("RecentItems_RememberTempFiles"), kCFBooleanTrue);
    CreateRecentItems([](OSType) -> CFStringRef { return CFSTR("Document"); });
    SourceNodeDataArray records;
    records.Adopt(Record(kSourceNodeFolder, folder / "three"));
    // Building the dictionaries is what adds the folder to the recent items; the list itself is
    // not looked at.
    auto list = Adopt(CreateSourceDictionaryArray(records));
    CFArrayRef folders = gRecentItems->GetItems(CFSTR("Folder"));
    ASSERT_TRUE(folders);
    // At least one and not exactly one, because the test does not clear the recent items first.
    EXPECT_GE(CFArrayGetCount(folders), 1);
    DisposeRecentItems();
    // The preference manager is shared and outlives the test, so its changed values are taken out
    // again.
    CPrefManager::Shared()->RemovePref(CFSTR("NSRecentDocumentsLimit"));
    CPrefManager::Shared()->RemovePref(CFSTR("RecentItems_RememberTempFiles"));
}

TEST_F(SourceNodeDataTest, UsableSourcesBecomeTheRequestsDescriptors) {
    // Four sources give two descriptors: the project and the missing folder are left out, and the
    // call still returns noErr.
    auto list = ListOf({Dictionary(CFSTR("Folder"), URLString(folder / "one")),
                        Dictionary(CFSTR("OpenDocument"), URLString(folder / "a.c")),
                        Dictionary(CFSTR("Project"), URLString(folder / "a.c")),
                        Dictionary(CFSTR("Folder"), URLString(folder / "gone"))});
    CAEList descriptors;
    descriptors.SetEmptyList();
    ASSERT_EQ(noErr, AppendSourceDescriptors(list, descriptors.Ptr()));
    ASSERT_EQ(2, descriptors.CountItems());
    // Descriptor lists count from 1.
    for (long index : {1, 2}) {
        CAETempDesc item;
        // typeWildCard asks for the item as it is stored, so the type checked below is not the
        // result of a conversion.
        descriptors.GetNthDesc(index, item, typeWildCard, 0);
        EXPECT_EQ(DescType(typeFileURL), item.GetType()) << index;
    }
    CAETempDesc document;
    // The document was second in the list and is second here, so the order of the usable sources
    // is kept.
    descriptors.GetNthDesc(2, document, typeWildCard, 0);
    auto url = Adopt(document.CopyCFURL(0));
    EXPECT_EQ("a.c", UTF8(Adopt(CFURLCopyLastPathComponent(url)).Get()));
}

TEST_F(SourceNodeDataTest, TheSummaryFollowsTheKindOrder) {
    SourceNodeDataArray records;
    // The folders go in before the file, yet the file leads the summary: the order is that of the
    // kinds and not of the records. Three folders share one line with their number, while a single
    // file is shown by its detail. Lines end in a carriage return.
    for (const char* name : {"one", "two", "three"})
        records.Adopt(Record(kSourceNodeFolder, folder / name));
    records.Adopt(Record(kSourceNodeFile, folder / "a.c"));
    auto summary = Adopt(CreateSourcesSummary(records));
    // Records count from 0, so the file, added fourth, is at 3. This is a plain copy whose
    // references still belong to records, so it is not cleared.
    SourceNodeData file = records.GetItemAt(3);
    EXPECT_EQ(UTF8(file.detail) + "\r3 FOLDERS_DESCRIPTION\r", UTF8(summary));

    SourceNodeDataArray one;
    // One folder alone is named by its detail after "Folder: " instead of being counted.
    one.Adopt(Record(kSourceNodeFolder, folder / "one"));
    auto single = Adopt(CreateSourcesSummary(one));
    EXPECT_EQ("Folder: " + UTF8(one.GetItemAt(0).detail) + "\r", UTF8(single));
    // No sources give a null summary, not an empty string.
    EXPECT_FALSE(CreateSourcesSummary(SourceNodeDataArray()));
}

}  // namespace
