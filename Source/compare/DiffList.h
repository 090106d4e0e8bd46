#pragma once
// The difference list of a differences window: one row for every line-level
// difference of the shown pair, and, under the selected changed row, one
// child row for each character-level difference inside it. Each row keeps
// its own copy of its EditRecord; the first byte of its `reserved` field
// marks a difference already applied (its row is drawn in italics).
//
// While either text is edited every row's ranges on that side follow the
// edit (DiffListNode::AdjustForEdit), so the rows keep naming their text.
//
// Life: the list owns its nodes; its list view owns the list. Main thread.

#include "CoreFoundation/CFURL.h"
#include "compare/DifferenceEngine.h"
#include "controls/CHierList.h"
#include "foundation/ObjectRef.h"

#include <utility>
#include <vector>

class DiffList;

using DiffRanges = std::vector<std::pair<SInt32, SInt32>>;  // [start, end) each

class DiffListNode : public CHierNode {
public:
    DiffListNode(DiffList* list, const EditRecord& record);

    const EditRecord& GetRecord() const { return fRecord; }
    bool IsApplied() const { return (fRecord.reserved & 0xFF) != 0; }
    void SetApplied();
    bool IsCharacterLevel() const { return fRecord.kind > kEditCharacterOffset; }
    // The record's range on one side; {INT_MAX, INT_MAX} where it has none.
    std::pair<SInt32, SInt32> GetRange(bool newSide) const;
    // Moves the side's range (and, for a line-level row, its first line) after
    // `deleted` units at `position` were replaced by `inserted`, `lineDelta`
    // lines gained. A range inside the removed text, or exactly it, collapses
    // to an empty range at the position; no start ever passes its end. True
    // when anything changed.
    bool AdjustForEdit(bool newSide, SInt32 position, SInt32 deleted, SInt32 inserted, SInt32 lineDelta);

    CHierNode* NewNode() override;
    CHierListItem* NewListItem() override;

private:
    DiffList* fDiffList;
    EditRecord fRecord;
};

class DiffList : public CHierList {
public:
    DiffList(Rect bounds, BigListGraphicsDelegate* delegate);

    CHierNode* CreateRootNode() override;
    // The left and right arrows collapse and expand (as with the command key).
    bool HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) override;

    // Every row replaced by one per record; the first row selected alone.
    OSStatus Load(CFURLRef newURL, CFURLRef oldURL, const EditRecordList& records);
    void Clear();
    // The node's character-level rows: one child for each pair of ranges
    // (new, old) that is not empty on both sides; the earlier expanded row
    // loses its children. Nothing when the node already has them.
    void ShowCharacterDifferences(DiffListNode* node, const DiffRanges& newRanges, const DiffRanges& oldRanges);
    DiffListNode* GetExpandedNode() const { return fExpandedNode; }
    // The character-level rows removed.
    void CollapseCharacterDifferences();

    DiffListNode* GetDiffNode(int row) const;
    // The first selected row's node, or null.
    DiffListNode* GetSelectedNode() const;
    // The top-level rows, in order.
    std::vector<DiffListNode*> TopLevelNodes() const;
    // One line per top-level row, its description, each ended by "\n" (+1);
    // null when a description cannot be made.
    CFStringRef CopyListText() const;
    // The row's words ("+1"), or null.
    CFStringRef CopyDescription(const DiffListNode* node) const;
    // From the first selected row the row before (-1) or after (+1), alone;
    // without a selection the last row (previous) or row 0 (next). False, with
    // the alert sound, when there is none.
    bool SelectAdjacent(int direction);

private:
    ObjectRef<CFStringRef> fNewName, fOldName;
    DiffListNode* fExpandedNode = nullptr;
};
