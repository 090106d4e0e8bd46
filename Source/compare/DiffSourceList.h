#pragma once
// The source list of a folder comparison: one row for every pair of items
// the comparison found (folders hold their differences as children), named
// "new / old" where the two names differ. A row of an item found on one side
// only ends in a copy button ("Copy →" for a new-side item, "← Copy" for an
// old-side one) that copies it into the other side's folder.
//
// Life: the list owns its rows; its list view owns the list. Main thread.

#include "compare/DiffSourceListNode.h"
#include "controls/CHierList.h"

#include <functional>

class DiffSourceList : public CHierList {
public:
    DiffSourceList(Rect bounds, BigListGraphicsDelegate* delegate);

    CHierNode* CreateRootNode() override;
    // A press in a copy button copies; elsewhere the list's own click.
    OSStatus TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                             int* toggledRow) override;

    // The tree's rows in place of the list's (the root takes the tree root's URLs).
    void Install(const DiffSourceListNode& tree);
    DiffSourceListNode* GetRoot() const { return static_cast<DiffSourceListNode*>(CHierList::GetRoot()); }
    DiffSourceListNode* GetSourceNode(int row) const;
    // The frame of a one-sided row's copy button (empty for other rows).
    Rect GetCopyButtonFrame(int row);
    // What a click in a copy button does (the window copies the item).
    void SetCopyAction(std::function<void(DiffSourceListNode*)> action) { fCopyAction = std::move(action); }

private:
    std::function<void(DiffSourceListNode*)> fCopyAction;
};
