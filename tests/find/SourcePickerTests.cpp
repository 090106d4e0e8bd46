// The source picker's tree: check states pushed down from a group and taken
// up from leaves by their direct parent only; the given sources checked
// where they are listed (a recent folder rather than a new user item); open
// panel additions; the checked leaves as records.
#include "find/XQSourcePickerSheetController.h"

#include "FindTestSupport.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/RecentItems.h"
#include "foundation/CPrefManager.h"

#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Item = SourcePickerItem;


// Root > {window > {a, b}, c}: a window of two documents beside a document.
struct Tree {
    Item root{kSourceNodeOpenWindows, CFSTR("Open Windows")};
    Item* window;
    Item *a, *b, *c;
    Tree() {
        window = root.AddChild(std::make_unique<Item>(kSourceNodeOpenWindows, CFSTR("two")));
        a = window->AddChild(std::make_unique<Item>(kSourceNodeOpenDocument, CFSTR("a")));
        b = window->AddChild(std::make_unique<Item>(kSourceNodeOpenDocument, CFSTR("b")));
        c = root.AddChild(std::make_unique<Item>(kSourceNodeOpenDocument, CFSTR("c")));
    }
};

TEST(SourcePicker, StatesArePushedDownAndTakenUpByTheDirectParentOnly) {
    Tree tree;
    tree.window->SetChecked(Item::kChecked);
    EXPECT_EQ(tree.a->Checked(), Item::kChecked) << "pushed down";
    EXPECT_EQ(tree.b->Checked(), Item::kChecked);
    EXPECT_EQ(tree.root.Checked(), Item::kUnchecked) << "a group tells nobody";
    tree.a->SetChecked(Item::kUnchecked);
    EXPECT_EQ(tree.window->Checked(), Item::kMixed) << "taken up by the direct parent";
    EXPECT_EQ(tree.b->Checked(), Item::kChecked) << "the mixed state is not pushed down";
    tree.root.SetChecked(Item::kChecked);
    for (Item* each : {tree.window, tree.a, tree.b, tree.c})
        EXPECT_EQ(each->Checked(), Item::kChecked);
    tree.c->SetChecked(Item::kUnchecked);
    EXPECT_EQ(tree.root.Checked(), Item::kMixed);
    tree.c->SetChecked(Item::kChecked);
    EXPECT_EQ(tree.root.Checked(), Item::kChecked) << "all checked again";
    tree.a->SetChecked(Item::kUnchecked);
    tree.b->SetChecked(Item::kUnchecked);
    EXPECT_EQ(tree.window->Checked(), Item::kUnchecked);
    EXPECT_EQ(tree.root.Checked(), Item::kChecked) << "the grandparent is not recomputed";

    SourceNodeDataArray records;
    AppendCheckedPickerItems(tree.root, records);
    ASSERT_EQ(records.GetCount(), 1) << "only checked leaves";
    EXPECT_EQ(UTF8(records.GetItemAt(0).name), "c");
}

TEST(SourcePicker, ChildrenSortByNameInNaturalOrder) {
    Item group{kSourceNodeUserItem, CFSTR("Mine")};
    for (const char* name : {"file10", "File2", "file1"}) {
        auto text = Adopt(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        group.AddChild(std::make_unique<Item>(kSourceNodeFile, text));
    }
    std::vector<std::string> order;
    for (int i = 0; i < group.CountChildren(); ++i)
        order.push_back(UTF8(group.ChildAt(i)->DisplayName()));
    EXPECT_EQ(order, (std::vector<std::string>{"file1", "File2", "file10"}));
}

class SourcePickerSheet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        folder = testsupport::MakeTemporaryFolder("picker");
        fs::create_directories(folder / "recent");
        fs::create_directories(folder / "other");
        testsupport::WriteFile(folder / "loose.txt", "x\n");
        SInt32 limit = 10;
        CPrefManager::Shared()->SetValue(CFSTR("NSRecentDocumentsLimit"),
                                         Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &limit)).Get());
        CPrefManager::Shared()->SetValue(CFSTR("RecentItems_RememberTempFiles"), kCFBooleanTrue);
        CreateRecentItems([](OSType) -> CFStringRef { return nullptr; });
        gRecentItems->ClearAll();
        FSRef ref;
        ASSERT_TRUE(CFURLGetFSRef(testsupport::FileURL(folder / "recent"), &ref));
        gRecentItems->AddItem(&ref, 'cfol');
    }
    void TearDown() override {
        gRecentItems->ClearAll();
        DisposeRecentItems();
        CPrefManager::Shared()->RemovePref(CFSTR("NSRecentDocumentsLimit"));
        CPrefManager::Shared()->RemovePref(CFSTR("RecentItems_RememberTempFiles"));
    }
    SourceNodeData Record(UInt32 kind, const fs::path& path) {
        SourceNodeData record{};
        record.kind = kind;
        record.location = static_cast<CFURLRef>(CFRetain(testsupport::FileURL(path)));
        return record;
    }
    std::vector<std::string> CheckedPaths(const XQSourcePickerSheetController& picker) {
        SourceNodeDataArray records;
        picker.CollectCheckedSources(records);
        std::vector<std::string> paths;
        for (SInt32 i = 0; i < records.GetCount(); ++i)
            paths.push_back(fs::path(UTF8(Adopt(CFURLCopyFileSystemPath(records.GetItemAt(i).location,
                                                                         kCFURLPOSIXPathStyle))))
                                .filename()
                                .string());
        return paths;
    }
    fs::path folder;
};

TEST_F(SourcePickerSheet, AListedFolderIsCheckedWhereItIsAndOthersJoinTheUserItems) {
    XQSourcePickerSheetController picker;
    ASSERT_GE(picker.Items().size(), 2u);
    ASSERT_TRUE(picker.UserItems());
    EXPECT_EQ(picker.UserItems()->CountChildren(), 0);
    EXPECT_FALSE(picker.UserItems()->CanBeChecked()) << "empty at first";
    ASSERT_TRUE(picker.ContainsLocation(testsupport::FileURL(folder / "recent")));

    SourceNodeDataArray sources;
    sources.Adopt(Record(kSourceNodeFolder, folder / "recent"));
    sources.Adopt(Record(kSourceNodeFile, folder / "loose.txt"));
    sources.Adopt(Record(kSourceNodeFolder, folder / "gone"));  // neither listed nor on disk: dropped
    picker.ReconcileSourceList(sources);
    EXPECT_EQ(picker.UserItems()->CountChildren(), 1) << "the recent folder is not added again";
    EXPECT_TRUE(picker.UserItems()->CanBeChecked());
    EXPECT_EQ(CheckedPaths(picker), (std::vector<std::string>{"loose.txt", "recent"}));

    testsupport::FileURL other(folder / "other");
    const void* chosen[] = {static_cast<CFURLRef>(other)};
    auto urls = Adopt(CFArrayCreate(nullptr, chosen, 1, &kCFTypeArrayCallBacks));
    picker.AddChosenLocations(urls);
    EXPECT_TRUE(picker.ContainsLocation(testsupport::FileURL(folder / "other")));
    EXPECT_EQ(CheckedPaths(picker), (std::vector<std::string>{"loose.txt", "other", "recent"}));
    picker.UserItems()->SetChecked(SourcePickerItem::kUnchecked);
    EXPECT_EQ(CheckedPaths(picker), (std::vector<std::string>{"recent"}));
}

}  // namespace
