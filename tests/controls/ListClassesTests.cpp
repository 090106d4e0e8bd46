// The list classes over the engine, through a recording delegate: items,
// coalesced selection broadcasts, type-to-select with its time-out, drops
// within a flat list, outlines kept in step with their rows, and tri-state
// check boxes.

#include "ListTestSupport.h"

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/CCheckboxHierList.h"
#include "controls/CFlatList.h"
#include "controls/CIndexList.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>

using namespace listtest;
using testsupport::RunMainLoopFor;
using testsupport::RunMainLoopUntil;

namespace {

// A row item with a name to recognise it by. It owns the CFString made from that name and lends it
// out through GetMatchText, so the text is valid as long as the item.
class NamedItem : public CFlatListItem {
public:
    explicit NamedItem(std::string name) : fName(std::move(name)) {
        fText = CFStringCreateWithCString(nullptr, fName.c_str(), kCFStringEncodingUTF8);
    }
    ~NamedItem() override { CFRelease(fText); }
    CFStringRef GetMatchText() override { return fText; }
    // The copy's name gets an apostrophe, so a test can tell a row copied by a drop from the row
    // it came from.
    CFlatListItem* NewItem() override { return new NamedItem(fName + "'"); }
    const std::string& Name() const { return fName; }

private:
    std::string fName;
    CFStringRef fText;
};

// Counts the broadcasts of one message and ignores the rest. The message can be changed through
// "watched", as the check box tests do.
class Counter : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void*) override {
        // Compared by content, so the sender need not use the same string object.
        if (CFStringCompare(message, watched, 0) == kCFCompareEqualTo)
            ++count;
    }
    CFStringRef watched = kMsgBigListDidChangeSelectedItems;
    int count = 0;
};

Rect ListBounds() { return Rect(0, 0, 200, 300); }

// The names from top to bottom, with "?" for a row that has no NamedItem. On the way it checks
// that each item knows its own row, so a test that calls this after a move or an insertion also
// verifies the numbering.
std::vector<std::string> Names(CBigList& list) {
    std::vector<std::string> names;
    for (int row = 0; row < list.CountRows(); ++row) {
        auto* item = dynamic_cast<NamedItem*>(list.GetItem(row));
        names.push_back(item ? item->Name() : "?");
        EXPECT_TRUE(!item || item->GetRow() == row) << "row numbers kept in step";
    }
    return names;
}

// The search includes the row it starts from: it begins at 0 and goes on at r + 1, or it would
// find the same row forever. A negative answer ends it.
std::vector<int> SelectedRows(CBigList& list) {
    std::vector<int> rows;
    for (int r = BigListNextSelectedRow(list.GetRecord(), 0); r >= 0; r = BigListNextSelectedRow(list.GetRecord(), r + 1))
        rows.push_back(r);
    return rows;
}

class FlatListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(list.Create(true), noErr);
        // The names are in alphabetical order in rows 0 to 5; the expected rows in the tests below
        // rely on that.
        for (const char* name : {"apple", "banana", "cherry", "date", "elder", "fig"})
            list.Append(new NamedItem(name));
    }
    // Declared before the list, which is given its address, so the delegate is destroyed after the
    // list.
    RecordingDelegate host;
    CFlatList list{ListBounds(), &host, true, 20, false, true, 'TLst'};
};

}  // namespace

TEST_F(FlatListTest, ManySelectionChangesInOneTurnBroadcastOnce) {
    Counter counter;
    list.AddListener(&counter);
    // Six selections and then SelectOnlyRow: many changes before the loop gets a turn.
    for (int row = 0; row < 6; ++row)
        list.SetRowSelected(row, true);
    list.SelectOnlyRow(2);
    EXPECT_EQ(counter.count, 0) << "not before the next turn of the loop";
    ASSERT_TRUE(RunMainLoopUntil([&] { return counter.count > 0; }, std::chrono::seconds(2)));
    // Some more time after the first broadcast, so that a second one would be counted too.
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(counter.count, 1);
    // The counter is a local and goes away before the fixture's list, so it must not stay
    // registered.
    list.RemoveListener(&counter);
}

TEST_F(FlatListTest, TypingSelectsTheFirstRowThatSortsAtOrAfterTheText) {
    PlatformSetKeyRepeatDelay(0.04);  // a time-out of 0.1 s
    struct Key {
        char c;
        double time;
        std::string selected;
    };
    // "c" finds cherry, and "h" 0.02 s later makes it "ch", still cherry. The "d" comes after 0.48
    // s, past the time-out, and starts over. Nothing sorts at or after "z", so the last row is
    // taken. "B" finds banana, so case does not matter.
    for (const Key& k : {Key{'c', 100.0, "cherry"}, Key{'h', 100.02, "cherry"}, Key{'d', 100.5, "date"},
                         Key{'z', 101.0, "fig"}, Key{'B', 102.0, "banana"}}) {
        // The time of each key is passed in, so the time-out is tested without waiting.
        EXPECT_TRUE(list.HandleKeyDown(UInt16(k.c), 0, 0, k.time));
        ASSERT_EQ(SelectedRows(list).size(), 1u);
        EXPECT_EQ(Names(list)[size_t(SelectedRows(list)[0])], k.selected) << k.c;
    }
    // Tab moves from banana in row 1 to row 2, and with shift back to row 1.
    EXPECT_TRUE(list.HandleKeyDown('\t', 0, 0, 103));
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{2}));
    EXPECT_TRUE(list.HandleKeyDown('\t', 0, shiftKey, 103));
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{1}));
    // The delay is not part of the fixture, so the test sets it back itself.
    PlatformSetKeyRepeatDelay(0);
}

TEST_F(FlatListTest, InsertingRowsRebuildsTheTypingIndex) {
    // This first key makes the list build its typing index, with six names in it.
    list.HandleKeyDown('b', 0, 0, 200);
    list.InsertFirst(new NamedItem("blueberry"));
    // It comes 0.01 s later, so the text is now "bl". With the old index cherry would be the first
    // name at or after it. The new row is at the top, out of alphabetical order, so the index has
    // to sort by text and not by row.
    list.HandleKeyDown('l', 0, 0, 200.01);
    EXPECT_EQ(Names(list)[size_t(SelectedRows(list)[0])], "blueberry");
}

TEST_F(FlatListTest, DraggedRowsGoInTheirOrderBeforeTheTarget) {
    for (int row : {1, 3, 4})
        list.SetRowSelected(row, true);
    // Rows 1, 3 and 4 are banana, date and elder. They land before apple in the order they had,
    // though they were not adjacent.
    EXPECT_EQ(list.ReceiveInternalDrop(&list, 0, true, false), noErr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"banana", "date", "elder", "apple", "cherry", "fig"}));
}

TEST_F(FlatListTest, ADropOntoOneOfTheDraggedRowsIsRefused) {
    for (int row : {1, 3})
        list.SetRowSelected(row, true);
    // Row 3 is date, one of the dragged rows, so there is no place to put them. The order must be
    // untouched afterwards.
    EXPECT_EQ(list.ReceiveInternalDrop(&list, 3, true, false), dragNotAcceptedErr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"apple", "banana", "cherry", "date", "elder", "fig"}));
}

TEST_F(FlatListTest, ADropBelowTheLastRowAppendsAndOptionCopies) {
    list.SetRowSelected(0, true);
    // Six rows end at row 5, so 6 is the position below the last one.
    EXPECT_EQ(list.ReceiveInternalDrop(&list, 6, true, false), noErr);
    EXPECT_EQ(Names(list).back(), "apple");
    // Clears what the move left selected, so that banana, now in row 0, is dragged alone.
    list.SetAllSelected(false);
    list.SetRowSelected(0, true);
    // The last argument asks for a copy: NewItem supplies "banana'", placed before date in row 2,
    // while banana itself stays.
    EXPECT_EQ(list.ReceiveInternalDrop(&list, 2, true, true), noErr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"banana", "cherry", "banana'", "date", "elder", "fig", "apple"}));
}

TEST_F(FlatListTest, BadRowsAndForeignDropsAreAnsweredWithoutACrash) {
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(99), nullptr);
    EXPECT_FALSE(list.SetRowSelected(-1, true));
    // Both calls reach outside the list; together they take away a single row, so six become five.
    list.DeleteRows(-3, 1);
    list.DeleteRows(50, 2);
    EXPECT_EQ(list.CountRows(), 5);
    // A drop without a source list comes from elsewhere and is not accepted as an internal one.
    EXPECT_EQ(list.ReceiveInternalDrop(nullptr, 0, false, false), dragNotAcceptedErr);
    EXPECT_EQ(list.Create(true), paramErr) << "the record exists";
}

// --- Outlines ----------------------------------------------------------------------------

namespace {

class OutlineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(list.Create(false), noErr); }

    // A null parent means the root, so the node becomes a top-level row.
    CHierNode* Add(CHierNode* parent, bool container = true) {
        auto* node = new CHierNode(&list, container);
        list.AppendNode(node, parent ? parent : list.GetRoot());
        return node;
    }
    // The rows as the nodes' depth-first labels, checked against the tree.
    std::vector<CHierNode*> RowNodes() {
        std::vector<CHierNode*> nodes;
        for (int row = 0; row < list.CountRows(); ++row) {
            CHierNode* node = list.GetNodeOfRow(row);
            // Checked both ways: the row leads to a node, and that node names the same row.
            EXPECT_TRUE(node && node->GetRow() == row);
            nodes.push_back(node);
        }
        return nodes;
    }
    // A node without an item has no twist state to ask for and gives -1.
    int Twist(CHierNode* node) { return node->GetItem() ? node->GetItem()->GetTwistState() : -1; }

    RecordingDelegate host;
    CHierList list{ListBounds(), &host, false, 20, false, false, 0};
};

}  // namespace

TEST_F(OutlineTest, ExpandAndCollapseKeepTheRowsInStepAndRememberNestedExpansion) {
    CHierNode* a = Add(nullptr);
    CHierNode* b = Add(nullptr);
    CHierNode* a1 = Add(a);
    CHierNode* a2 = Add(a);
    CHierNode* a11 = Add(a1, false);
    // The nodes below a and b exist in the tree but have no rows until their parents are expanded.
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, b}));
    EXPECT_EQ(Twist(a), CTwistListItem::kTwistCollapsed);
    a->Expand(false);
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, a1, a2, b}));
    a1->Expand(false);
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, a1, a11, a2, b}));
    // Top-level nodes have depth 1, a1 has 2 and a11 has 3.
    EXPECT_EQ(a11->GetDepth(), 3);
    // Not recursive: a1 loses its row but keeps its expanded state for the next expansion.
    a->Collapse(false);
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, b}));
    a->Expand(false);
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, a1, a11, a2, b})) << "a1 comes back expanded";
    a->Collapse(true);
    a->Expand(false);
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, a1, a2, b})) << "a recursive collapse forgets";
    a->Collapse(false);
    // The earlier recursive collapse closed a1, so a11 shows up here because the expansion is
    // recursive.
    a->Expand(true);
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, a1, a11, a2, b}));
    EXPECT_EQ(list.GetMaxVisibleDepth(), 3);
}

TEST_F(OutlineTest, UnlinkingAndDeletingRemoveExactlyTheirRows) {
    CHierNode* a = Add(nullptr);
    CHierNode* a1 = Add(a);
    CHierNode* a11 = Add(a1, false);
    CHierNode* b = Add(nullptr);
    CHierNode* b1 = Add(b, false);
    list.GetRoot()->GetFirstChildNode();
    a->Expand(true);
    b->Expand(false);
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, a1, a11, b, b1}));
    // Takes the rows of the whole subtree, a1 and a11. The node itself lives on outside the tree,
    // which is why it can still be deleted below.
    a1->Unlink();
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, b, b1}));
    EXPECT_EQ(Twist(a), CTwistListItem::kNoTwist) << "its only child went";
    a1->Delete();
    b->DeleteChildren();
    EXPECT_EQ(RowNodes(), (std::vector<CHierNode*>{a, b}));
    // The root does not count itself: a and b are left.
    EXPECT_EQ(list.GetRoot()->CountDescendants(), 2);
}

TEST_F(OutlineTest, ANonContainerTakesNoChildren) {
    CHierNode* leaf = Add(nullptr, false);
    auto* child = new CHierNode(&list, false);
    // Both ways of adding are refused, so the child never gets an owner and the test deletes it.
    leaf->AddFirstChildWithRows(child);
    leaf->AddFirstChild(child);
    EXPECT_FALSE(leaf->HasChildren());
    delete child;
}

TEST_F(OutlineTest, ArrowKeysExpandCollapseAndSelectTheParent) {
    CHierNode* a = Add(nullptr);
    CHierNode* a1 = Add(a);
    Add(a1, false);
    Add(a, false);
    list.SelectOnlyRow(0);
    // With option held the right arrow opens the nested a1 as well, so all four nodes have rows.
    EXPECT_TRUE(list.HandleKeyDown(29, 0, optionKey, 0));  // right, recursively
    EXPECT_EQ(list.CountRows(), 4);
    list.SelectOnlyRow(a1->GetRow() + 1);  // the grandchild
    // A leaf has nothing to collapse, so a1 above it closes, which removes the leaf's row. The
    // selection moves up to a1 and does not get lost.
    EXPECT_TRUE(list.HandleKeyDown(28, 0, 0, 0));  // left on a leaf collapses its parent
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{a1->GetRow()}));
    EXPECT_EQ(list.CountRows(), 3);
    list.SetAllSelected(false);
    EXPECT_TRUE(list.HandleKeyDown(29, 0, 0, 0)) << "handled with nothing selected too";
}

TEST_F(OutlineTest, ADropIntoTheDraggedSubtreeIsRefused) {
    CHierNode* a = Add(nullptr);
    CHierNode* a1 = Add(a);
    Add(a1, false);
    CHierNode* b = Add(nullptr);
    a->Expand(true);
    // Both a folder and a node inside it are selected. Collecting them must leave out a1, since it
    // moves along with a; the chain therefore ends after a.
    list.SetRowSelected(a->GetRow(), true);
    list.SetRowSelected(a1->GetRow(), true);
    list.AddDragFlavors(nullptr);
    ASSERT_EQ(list.GetDraggedNodes(), a) << "the folder is dragged once, by its top";
    EXPECT_EQ(list.GetDraggedNodes()->fNextDragged, nullptr);
    // a1 lies inside a, and accepting the drop would put a folder into itself.
    EXPECT_EQ(list.ReceiveInternalDrop(&list, a1->GetRow(), true, false), dragNotAcceptedErr);
    // Gathers the dragged nodes anew for the second drop.
    list.AddDragFlavors(nullptr);
    EXPECT_EQ(list.ReceiveInternalDrop(&list, b->GetRow(), true, false), noErr);
    EXPECT_EQ(a->GetParentNode(), list.GetRoot()) << "b has no children: the drop goes to the top level";
}

// --- Check boxes -----------------------------------------------------------------------------

namespace {

class CheckboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(list.Create(false), noErr);
        list.AddListener(&changes);
        // The tests of this fixture count changes of the checked state, not of the selection.
        changes.watched = kMsgCheckboxListCheckedStateChanged;
        folder = Add(nullptr);
        sub = Add(folder);
        // The first two leaves go under sub and the third directly under folder, so a change to
        // one leaf can affect sub, folder or both.
        for (int i = 0; i < 3; ++i)
            leaves.push_back(Add(i < 2 ? sub : folder, false));
    }
    // The counter is declared after the list and so destroyed before it; it must be unregistered
    // first.
    void TearDown() override { list.RemoveListener(&changes); }
    CCheckboxHierNode* Add(CHierNode* parent, bool container = true) {
        auto* node = new CCheckboxHierNode(&list);
        // The container flag is set before the node joins the list, as this constructor takes no
        // flag.
        node->SetContainer(container);
        list.AppendNode(node, parent ? parent : list.GetRoot());
        return node;
    }
    // In the order folder, sub, then the three leaves; 0 is unchecked, 1 checked and 2 mixed.
    std::vector<SInt16> States() {
        std::vector<SInt16> states = {folder->GetCheckedState(), sub->GetCheckedState()};
        for (auto* leaf : leaves)
            states.push_back(leaf->GetCheckedState());
        return states;
    }
    RecordingDelegate host;
    CCheckboxHierList list{ListBounds(), &host, false, 20, false, false, 0};
    Counter changes;
    CCheckboxHierNode* folder = nullptr;
    CCheckboxHierNode* sub = nullptr;
    std::vector<CCheckboxHierNode*> leaves;  // two under sub, one under folder
};

}  // namespace

TEST_F(CheckboxTest, StatesPropagateDownAndUp) {
    folder->SetCheckedState(kCheckboxChecked);
    EXPECT_EQ(States(), (std::vector<SInt16>{1, 1, 1, 1, 1}));
    // Sub now has one leaf off and one on, so it is mixed, and a mixed child makes folder mixed as
    // well.
    leaves[0]->SetCheckedState(kCheckboxUnchecked);
    EXPECT_EQ(States(), (std::vector<SInt16>{2, 2, 0, 1, 1}));
    leaves[0]->SetCheckedState(kCheckboxChecked);
    EXPECT_EQ(States(), (std::vector<SInt16>{1, 1, 1, 1, 1})) << "the last unchecked child checked";
    EXPECT_GT(changes.count, 0);
}

TEST_F(CheckboxTest, ClicksCheckAMixedFolderAndCommandChecksOneAlone) {
    // Folder is mixed because its own leaf is on while sub is still off.
    leaves[2]->SetCheckedState(kCheckboxChecked);
    ASSERT_EQ(folder->GetCheckedState(), kCheckboxMixed);
    // The clicks below go through the nodes' row items, so the whole tree is opened first.
    folder->Expand(true);
    auto* folderItem = static_cast<CCheckboxHierListItem*>(folder->GetItem());
    // A click on a mixed box checks it, and everything under it, instead of clearing it.
    folderItem->ApplyCheckboxClick(0);
    EXPECT_EQ(States(), (std::vector<SInt16>{1, 1, 1, 1, 1}));
    static_cast<CCheckboxHierListItem*>(leaves[1]->GetItem())->ApplyCheckboxClick(0);
    EXPECT_EQ(States(), (std::vector<SInt16>{2, 2, 1, 0, 1}));
    // A null start visits the whole tree; returning noErr lets the walk go on to the next node.
    list.ForEachNode(nullptr, [](CHierNode* n) {
        static_cast<CCheckboxHierNode*>(n)->SetCheckedState(kCheckboxUnchecked);
        return OSErr(noErr);
    });
    leaves[2]->SetCheckedState(kCheckboxChecked);
    // With the command key leaf 0 ends up as the only checked leaf. Leaf 2 is cleared too, though
    // it hangs under another parent.
    static_cast<CCheckboxHierListItem*>(leaves[0]->GetItem())->ApplyCheckboxClick(cmdKey);
    EXPECT_EQ(States(), (std::vector<SInt16>{2, 2, 1, 0, 0}));
}

TEST_F(CheckboxTest, IndependentCheckBoxesChangeOneNodeAndSuppressedBroadcastsAreSilent) {
    list.SetIndependentCheckboxes(true);
    folder->SetCheckedState(kCheckboxChecked);
    // With independent boxes a change travels neither down nor up, so folder alone is checked.
    EXPECT_EQ(States(), (std::vector<SInt16>{1, 0, 0, 0, 0}));
    list.SetIndependentCheckboxes(false);
    list.SetBroadcastsSuppressed(true);
    // Starts from zero, since the change above may already have been counted. Suppression silences
    // the broadcast, while the state itself still changes.
    changes.count = 0;
    sub->SetCheckedState(kCheckboxChecked);
    EXPECT_EQ(sub->GetCheckedState(), kCheckboxChecked);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(CheckboxTest, RemovingTheOnlyChildLeavesTheFolderUnchecked) {
    CCheckboxHierNode* lone = Add(nullptr);
    CCheckboxHierNode* child = Add(lone, false);
    // Checking the parent also checks its child, so the two agree before the child goes.
    lone->SetCheckedState(kCheckboxChecked);
    ASSERT_EQ(child->GetCheckedState(), kCheckboxChecked);
    child->Delete();
    // With no child left to derive a state from, the parent falls back to unchecked and does not
    // keep its old state.
    EXPECT_EQ(lone->GetCheckedState(), kCheckboxUnchecked);
    EXPECT_TRUE(list.HasNodeWithState(nullptr, kCheckboxUnchecked));
}

// --- Index lists --------------------------------------------------------------------------------

TEST(IndexListTest, RowsAreIndexesAndRowsWithoutTextAreSkippedByTyping) {
    // A list without item objects: it is asked for the text of a row by its index. Row 1 answers
    // null, though "beta" is in the table, to show how typing treats a row without text.
    class Letters : public CIndexList {
    public:
        using CIndexList::CIndexList;
        CFStringRef GetRowMatchText(int row) override { return row == 1 ? nullptr : texts[size_t(row)]; }
        CFStringRef texts[3] = {CFSTR("alpha"), CFSTR("beta"), CFSTR("gamma")};
    };
    RecordingDelegate host;
    Letters list(ListBounds(), &host, true, 20, false, false, 0);
    ASSERT_EQ(list.Create(false), noErr);
    list.InsertIndexRows(0, 3);
    // The rows exist but carry no items, and a search for a null item must not match one of them.
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(BigListFindRowItem(list.GetRecord(), nullptr), -1);
    EXPECT_TRUE(list.HandleKeyDown('b', 0, 0, 1));
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{2})) << "beta has no text: gamma sorts after 'b'";
}
