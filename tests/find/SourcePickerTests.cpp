// The source picker's tree: check states pushed down from a group and taken
// up from leaves by their direct parent only; the given sources checked
// where they are listed (a recent folder rather than a new user item); open
// panel additions; the checked leaves as records. The sheet on a real
// window: boxes clicked and Space, a mixed box made checked, Return and
// Escape, "Other…" through the open panel.
#include "find/XQSourcePickerSheetController.h"

#include "../controls/CocoaTestSupport.h"
#include "AppKit/NSTableView.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/HIViewExtras.h"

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
    // Owns the whole tree: a parent holds its children, and the pointers below stay valid as long
    // as root does.
    Item root{kSourceNodeOpenWindows, CFSTR("Open Windows")};
    Item* window;
    Item *a, *b, *c;
    // Keeps the pointers AddChild returns, because children are sorted by name and their positions
    // need not follow the order of adding.
    Tree() {
        window = root.AddChild(std::make_unique<Item>(kSourceNodeOpenWindows, CFSTR("two")));
        a = window->AddChild(std::make_unique<Item>(kSourceNodeOpenDocument, CFSTR("a")));
        b = window->AddChild(std::make_unique<Item>(kSourceNodeOpenDocument, CFSTR("b")));
        c = root.AddChild(std::make_unique<Item>(kSourceNodeOpenDocument, CFSTR("c")));
    }
};

TEST(SourcePicker, StatesArePushedDownAndTakenUpByTheDirectParentOnly) {
    Tree tree;
    // A check on a group goes down to its children, but root is not told and stays unchecked.
    tree.window->SetChecked(Item::kChecked);
    EXPECT_EQ(tree.a->Checked(), Item::kChecked) << "pushed down";
    EXPECT_EQ(tree.b->Checked(), Item::kChecked);
    EXPECT_EQ(tree.root.Checked(), Item::kUnchecked) << "a group tells nobody";
    // A change to a leaf makes its parent work out its state anew: a off and b on give mixed. That
    // state stops at the parent; if it were pushed down, b would change as well.
    tree.a->SetChecked(Item::kUnchecked);
    EXPECT_EQ(tree.window->Checked(), Item::kMixed) << "taken up by the direct parent";
    EXPECT_EQ(tree.b->Checked(), Item::kChecked) << "the mixed state is not pushed down";
    // Goes down through both levels, so the mixed window and the unchecked a are checked again.
    tree.root.SetChecked(Item::kChecked);
    for (Item* each : {tree.window, tree.a, tree.b, tree.c})
        EXPECT_EQ(each->Checked(), Item::kChecked);
    // c sits directly under root, so here root is recomputed: window is checked and c is not,
    // which gives mixed.
    tree.c->SetChecked(Item::kUnchecked);
    EXPECT_EQ(tree.root.Checked(), Item::kMixed);
    tree.c->SetChecked(Item::kChecked);
    EXPECT_EQ(tree.root.Checked(), Item::kChecked) << "all checked again";
    // With both documents off, window becomes unchecked. Root, two levels up, keeps its checked
    // state although one of its two children is now off, so a group's state is no proof of what
    // lies further below.
    tree.a->SetChecked(Item::kUnchecked);
    tree.b->SetChecked(Item::kUnchecked);
    EXPECT_EQ(tree.window->Checked(), Item::kUnchecked);
    EXPECT_EQ(tree.root.Checked(), Item::kChecked) << "the grandparent is not recomputed";

    // Goes by the leaves and not by the groups: root is checked, yet a and b are left out because
    // they are off themselves, and groups give no record of their own.
    SourceNodeDataArray records;
    AppendCheckedPickerItems(tree.root, records);
    ASSERT_EQ(records.GetCount(), 1) << "only checked leaves";
    EXPECT_EQ(UTF8(records.GetItemAt(0).name), "c");
}

TEST(SourcePicker, ChildrenSortByNameInNaturalOrder) {
    Item group{kSourceNodeUserItem, CFSTR("Mine")};
    // Added out of order. Digits compare as numbers and case is ignored; by plain character codes
    // "File2" would come first, ahead of "file1".
    for (const char* name : {"file10", "File2", "file1"}) {
        auto text = Adopt(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        // text is released at the end of each turn, so the item has to hold the name itself for
        // the check below to read it.
        group.AddChild(std::make_unique<Item>(kSourceNodeFile, text));
    }
    std::vector<std::string> order;
    for (int i = 0; i < group.CountChildren(); ++i)
        order.push_back(UTF8(group.ChildAt(i)->DisplayName()));
    EXPECT_EQ(order, (std::vector<std::string>{"file1", "File2", "file10"}));
}

// Gives the picker a known set of recent folders with one entry, "recent", while "other" and
// "loose.txt" exist on disk without being listed.
class SourcePickerSheet : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared manager may remain from an earlier test in the same process, so it is made
        // when there is none.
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
        // Drops items remembered earlier, so that none of them shows up in the tree.
        gRecentItems->ClearAll();
        FSRef ref;
        // An FSRef can be made for an existing item only, so the folders are created before this.
        ASSERT_TRUE(CFURLGetFSRef(testsupport::FileURL(folder / "recent"), &ref));
        gRecentItems->AddItem(&ref, 'cfol');
    }
    // Clears the list before disposing of it and then removes both preferences, so later tests
    // find neither the folder nor the changed settings.
    void TearDown() override {
        gRecentItems->ClearAll();
        DisposeRecentItems();
        CPrefManager::Shared()->RemovePref(CFSTR("NSRecentDocumentsLimit"));
        CPrefManager::Shared()->RemovePref(CFSTR("RecentItems_RememberTempFiles"));
    }
    // Fills in kind and location without decoding, so the item need not exist, as with "gone"
    // below. The location is retained because the temporary FileURL is gone after the statement,
    // and the caller takes over that reference.
    SourceNodeData Record(UInt32 kind, const fs::path& path) {
        SourceNodeData record{};
        record.kind = kind;
        record.location = static_cast<CFURLRef>(CFRetain(testsupport::FileURL(path)));
        return record;
    }
    // Gives the checked leaves by file name in tree order, with the user items ahead of the recent
    // folders.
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
    // Listed from the start, because SetUp put the folder among the recent items before the picker
    // was made.
    ASSERT_TRUE(picker.ContainsLocation(testsupport::FileURL(folder / "recent")));

    SourceNodeDataArray sources;
    sources.Adopt(Record(kSourceNodeFolder, folder / "recent"));
    sources.Adopt(Record(kSourceNodeFile, folder / "loose.txt"));
    sources.Adopt(Record(kSourceNodeFolder, folder / "gone"));  // neither listed nor on disk: dropped
    // Three sources, one new user item: "recent" is checked at its existing place, "loose.txt" is
    // added and checked, and "gone" is dropped.
    picker.ReconcileSourceList(sources);
    EXPECT_EQ(picker.UserItems()->CountChildren(), 1) << "the recent folder is not added again";
    EXPECT_TRUE(picker.UserItems()->CanBeChecked());
    EXPECT_EQ(CheckedPaths(picker), (std::vector<std::string>{"loose.txt", "recent"}));

    testsupport::FileURL other(folder / "other");
    const void* chosen[] = {static_cast<CFURLRef>(other)};
    auto urls = Adopt(CFArrayCreate(nullptr, chosen, 1, &kCFTypeArrayCallBacks));
    // A location chosen in the panel joins the user items already checked, sorted by name between
    // its neighbours: "other" comes after "loose.txt", and "recent" follows from the next group.
    picker.AddChosenLocations(urls);
    EXPECT_TRUE(picker.ContainsLocation(testsupport::FileURL(folder / "other")));
    EXPECT_EQ(CheckedPaths(picker), (std::vector<std::string>{"loose.txt", "other", "recent"}));
    // Unchecking the group reaches its two items, while "recent" is in another group and stays
    // checked.
    picker.UserItems()->SetChecked(SourcePickerItem::kUnchecked);
    EXPECT_EQ(CheckedPaths(picker), (std::vector<std::string>{"recent"}));
}


// The sheet on a window, driven by real clicks and keys.
class SourcePickerOnAWindow : public SourcePickerSheet {
protected:
    // Opens the sheet and returns while it is still up, so a test can work it and then wait for
    // fDone. A failed ASSERT leaves this function alone and not the test, so the tests wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    void Run(const SourceNodeDataArray& sources) {
        fDone = false;
        fResult.clear();
        fCancelled = false;
        fPicker = std::make_unique<XQSourcePickerSheetController>();
        ASSERT_EQ(noErr, fPicker->RunModalForWindow(fParent.window, &sources, [this](SourceNodeDataArray* result) {
            fDone = true;
            // A null result means the sheet was cancelled; an array, even an empty one, means it
            // was accepted. The names are copied within the callback, so the array is not needed
            // afterwards.
            fCancelled = !result;
            for (SInt32 i = 0; result && i < result->GetCount(); ++i)
                fResult.push_back(fs::path(UTF8(Adopt(CFURLCopyFileSystemPath(result->GetItemAt(i).location,
                                                                             kCFURLPOSIXPathStyle))))
                                      .filename()
                                      .string());
        }));
        ASSERT_TRUE(fPicker->SheetWindow());
        // Lets the sheet come up and lay out its rows before the first click.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    }
    // Returns the first row whose name contains the text, matching case, or -1 when there is none.
    // Searched-for names should therefore not occur inside the names of rows further up.
    long RowNamed(const std::string& name) const {
        NSOutlineView* outline = fPicker->Outline();
        for (long row = 0; outline && row < long(outline->numberOfRows()); ++row)
            if (SourcePickerItem* item = fPicker->ItemAtRow(row);
                item && CFStringGetUTF8(item->DisplayName()).find(name) != std::string::npos)
                return row;
        return -1;
    }
    // A click at a row's box (or its name), in the sheet's content.
    void ClickRow(long row, bool onTheBox) {
        NSOutlineView* outline = fPicker->Outline();
        ASSERT_GE(row, 0);
        // The click point is taken from the cell's frame: 7 points from its left edge falls on the
        // box and 60 on the name, halfway down. Converting to a null view gives window
        // coordinates, which the mouse events are delivered in.
        const NSRect cell = outline->frameOfCellAtColumnRow(0, NSInteger(row));
        const NSPoint inOutline = NSMakePoint(cell.origin.x + (onTheBox ? 7 : 60), cell.origin.y + cell.size.height / 2);
        const NSPoint at = outline->convertPointToView(inOutline, nullptr);
        WindowRef sheet = fPicker->SheetWindow()->windowRef();
        PlatformDeliverMouse(sheet, kPlatformMousePress, at, 1, 0);
        // Press and release are both needed for a click.
        PlatformDeliverMouse(sheet, kPlatformMouseRelease, at, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    }
    void Key(UniChar key) {
        PlatformDeliverKey(fPicker->SheetWindow()->windowRef(), key, 0, true);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    }
    // Waits up to 200 turns of 10 milliseconds, about two seconds, and stops as soon as the
    // callback has run, so a sheet that stays open fails the test instead of hanging it.
    bool WaitForEnd() {
        for (int i = 0; i < 200 && !fDone; ++i)
            testsupport::RunMainLoopFor(std::chrono::milliseconds(10));
        return fDone;
    }

    // Declared before fPicker, so on destruction the picker goes first, while its parent window
    // still exists.
    cocoatest::CocoaWindow fParent{520, 440};
    std::unique_ptr<XQSourcePickerSheetController> fPicker;
    bool fDone = false, fCancelled = false;
    std::vector<std::string> fResult;
};

TEST_F(SourcePickerOnAWindow, ClicksAndSpaceCheckBoxesAndReturnGivesTheCheckedSources) {
    // A second file gives the user items two children. With one child, switching it off would
    // leave the group unchecked and not mixed.
    testsupport::WriteFile(folder / "more.txt", "y\n");
    SourceNodeDataArray sources;
    sources.Adopt(Record(kSourceNodeFile, folder / "loose.txt"));
    sources.Adopt(Record(kSourceNodeFile, folder / "more.txt"));
    ASSERT_NO_FATAL_FAILURE(Run(sources));
    // The row numbers are kept for the whole test, since the clicks and keys below change check
    // states and add or remove no rows.
    const long recent = RowNamed("recent"), loose = RowNamed("loose.txt");
    ASSERT_GE(recent, 0) << "the recent folders are shown expanded";
    ASSERT_GE(loose, 0) << "the given files are shown under the user items";

    ClickRow(recent, true);
    EXPECT_EQ(fPicker->ItemAtRow(recent)->Checked(), SourcePickerItem::kChecked);
    ClickRow(recent, false);  // on the name: selects, checks nothing
    EXPECT_EQ(fPicker->ItemAtRow(recent)->Checked(), SourcePickerItem::kChecked);
    // Space acts on the row that the click on the name selected.
    Key(' ');
    EXPECT_EQ(fPicker->ItemAtRow(recent)->Checked(), SourcePickerItem::kUnchecked) << "Space on the selected row";

    ClickRow(loose, true);  // one of the two user items off: the group is mixed
    SourcePickerItem* group = fPicker->UserItems();
    EXPECT_EQ(group->Checked(), SourcePickerItem::kMixed);
    // The group's new state is pushed down, so "loose.txt", switched off just before, is on again.
    ClickRow(RowNamed("My Files and Folders"), true);
    EXPECT_EQ(group->Checked(), SourcePickerItem::kChecked) << "a mixed box becomes checked";
    EXPECT_EQ(fPicker->ItemAtRow(loose)->Checked(), SourcePickerItem::kChecked);

    Key('\r');
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(fCancelled);
    // "recent" is missing because Space switched it off; the two user items come sorted by name.
    EXPECT_EQ(fResult, (std::vector<std::string>{"loose.txt", "more.txt"}));
}

TEST_F(SourcePickerOnAWindow, EscapeCancelsAndOtherAddsWhatThePanelChoseButNotWhatIsListed) {
    fs::create_directories(folder / "chosen");
    SourceNodeDataArray none;
    ASSERT_NO_FATAL_FAILURE(Run(none));
    bool listedRefused = false;
    // Has to be in place before ChooseOther asks its question, and stays in scope while the loop
    // below waits for the answer to take effect.
    StModalResponder choose([&](const ModalQuestion& q) {
        // choosePath returns false for a location the panel will not accept. The refusal leaves
        // the panel open to another choice, so "chosen" can be picked next.
        listedRefused = q.choosePath && !q.choosePath((folder / "recent").string());
        EXPECT_TRUE(q.choosePath && q.choosePath((folder / "chosen").string()));
        // Answering with the default button confirms the panel.
        return q.defaultButton;
    });
    fPicker->ChooseOther();
    // The panel's answer arrives through the main loop, so this turns it until the new row shows,
    // for about a second at most.
    for (int i = 0; i < 100 && RowNamed("chosen") < 0; ++i)
        testsupport::RunMainLoopFor(std::chrono::milliseconds(10));
    EXPECT_TRUE(listedRefused) << "a folder already in the tree cannot be chosen again";
    const long chosen = RowNamed("chosen");
    ASSERT_GE(chosen, 0) << "the chosen folder joins the user items, shown";
    EXPECT_EQ(fPicker->ItemAtRow(chosen)->Checked(), SourcePickerItem::kChecked);

    // The escape character. The chosen folder is checked at this point, and cancelling still
    // delivers a null result and not that folder.
    Key(0x1B);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(fCancelled) << "Escape gives no sources";
}

}  // namespace
