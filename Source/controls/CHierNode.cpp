/*
 * Keeps a tree of nodes and the rows that show it in step. The base class holds only the links and
 * depths; the node class adds a row object, which a node has while it is shown. Rows are changed
 * before links: a node gets its row before it is linked in and loses it before it is unlinked,
 * because the row span of a subtree is found by following the links. Deleting rows comes back
 * through CHierList::DeleteRows to ForgetRow, which saves the expansion that a later Expand
 * restores.
 */
#include "controls/CHierNode.h"

#include "controls/CHierList.h"

// --- CHierarchy ----------------------------------------------------------------------

void CHierarchy::TakeAsOnlyChild(CHierarchy* node) {
    // Overwrites both ends of the child list, so it is only for a parent without children. Under a
    // parent of depth 1 the node gets 2 and its own children 3.
    fFirstChild = fLastChild = node;
    node->fDepth = SInt16(fDepth + 1);
    node->fParent = this;
    node->fPrevious = node->fNext = nullptr;
    node->SetSubtreeDepth(SInt16(fDepth + 2));
}

void CHierarchy::AddFirstChild(CHierarchy* node) {
    if (!node)
        return;
    if (fFirstChild)
        fFirstChild->InsertBefore(node);
    else
        TakeAsOnlyChild(node);
}

void CHierarchy::AddLastChild(CHierarchy* node) {
    if (!node)
        return;
    if (fLastChild)
        fLastChild->InsertAfter(node);
    else
        TakeAsOnlyChild(node);
}

// Puts the argument in front of this node. The argument must not be linked anywhere, as its old
// links are overwritten without telling its neighbours.
void CHierarchy::InsertBefore(CHierarchy* node) {
    if (!node)
        return;
    node->fParent = fParent;
    node->fDepth = fDepth;
    node->fNext = this;
    node->fPrevious = fPrevious;
    if (fPrevious)
        fPrevious->fNext = node;
    else if (fParent)
        fParent->fFirstChild = node;
    fPrevious = node;
    node->SetSubtreeDepth(SInt16(fDepth + 1));
}

void CHierarchy::InsertAfter(CHierarchy* node) {
    if (!node)
        return;
    node->fParent = fParent;
    node->fDepth = fDepth;
    node->fPrevious = this;
    node->fNext = fNext;
    if (fNext)
        fNext->fPrevious = node;
    else if (fParent)
        fParent->fLastChild = node;
    fNext = node;
    node->SetSubtreeDepth(SInt16(fDepth + 1));
}

// Only the neighbours and the parent are changed; the node keeps its own stale pointers until it
// is inserted again or deleted.
void CHierarchy::Unlink() {
    if (fPrevious)
        fPrevious->fNext = fNext;
    else if (fParent && fParent->fFirstChild == this)
        fParent->fFirstChild = fNext;
    if (fNext)
        fNext->fPrevious = fPrevious;
    else if (fParent && fParent->fLastChild == this)
        fParent->fLastChild = fPrevious;
}

void CHierarchy::DeleteChildren() {
    for (CHierarchy* child = fFirstChild; child;) {
        CHierarchy* next = child->fNext;
        child->DeleteChildren();
        child->Unlink();
        delete child;
        child = next;
    }
    fFirstChild = fLastChild = nullptr;
}

void CHierarchy::Delete() {
    DeleteChildren();
    Unlink();
    delete this;
}

// Sets the children to the given depth, not this node; the callers set that themselves.
void CHierarchy::SetSubtreeDepth(SInt16 depth) {
    for (CHierarchy* child = fFirstChild; child; child = child->fNext) {
        child->fDepth = depth;
        child->SetSubtreeDepth(SInt16(depth + 1));
    }
}

int CHierarchy::CountDescendants() const {
    int count = 0;
    for (const CHierarchy* child = fFirstChild; child; child = child->fNext)
        count += 1 + child->CountDescendants();
    return count;
}

// --- CHierNode -------------------------------------------------------------------------

bool CHierNode::IsRoot() const { return fList && fList->GetRoot() == this; }

void CHierNode::AddFirstChild(CHierarchy* node) {
    if (fIsContainer)
        CHierarchy::AddFirstChild(node);
}

void CHierNode::AddLastChild(CHierarchy* node) {
    if (fIsContainer)
        CHierarchy::AddLastChild(node);
}

void CHierNode::SetItem(CHierListItem* item) {
    fItem = item;
    if (!item)
        fWasExpanded = fExpanded;
}

void CHierNode::ForgetRow() {
    // SetItem(nullptr) copies fExpanded to fWasExpanded, so fExpanded may be cleared only after
    // it.
    SetItem(nullptr);
    fExpanded = false;
}

int CHierNode::GetRow() const { return fItem ? fItem->GetRow() : -1; }

// False means no row was added, and callers then leave the node unlinked. The depth is set here
// because linking, which also sets it, comes later, while the row's indentation already depends on
// it.
bool CHierNode::InsertRow(int row, SInt16 depth) {
    if (!fList)
        return false;
    CHierListItem* item = NewListItem();
    if (!item)
        return false;
    SetDepth(depth);
    if (fList->InsertRows(row, 1) != noErr) {
        delete item;
        return false;
    }
    fList->SetRowItem(row, item);
    fItem = item;
    return true;
}

// Climbs from this node until one has a next sibling, whose row ends the subtree. With A at row 0,
// its children B and C at 1 and 2, and D at 3, the answer for C is D's row, 3. Without such a
// sibling it is the row count.
int CHierNode::GetRowAfterSubtree() const {
    const int rowCount = fList ? fList->CountRows() : 0;
    for (const CHierarchy* node = this; node; node = node->GetParent()) {
        if (const auto* next = static_cast<const CHierNode*>(node->GetNext()))
            return next->HasRow() ? next->GetRow() : rowCount;
    }
    return rowCount;
}

void CHierNode::SetTwist(int state, bool redraw) {
    if (fItem)
        fItem->SetTwistState(state, redraw);
}

void CHierNode::RemoveDescendantRows() {
    if (!fList || !HasRow())
        return;
    const int first = GetRow() + 1;
    const int end = GetRowAfterSubtree();
    if (end > first)
        fList->DeleteRows(first, end - first);
}

// Under an expanded parent the child gets a row at once; under a collapsed one only the parent's
// triangle appears.
void CHierNode::AddOnlyChildWithRows(CHierNode* node) {
    if (!fIsContainer || !node)
        return;
    if (HasRow() && fExpanded) {
        if (!node->InsertRow(GetRow() + 1, SInt16(GetDepth() + 1)))
            return;
        SetTwist(2, true);
    } else if (HasRow()) {
        SetTwist(1, true);
    }
    CHierarchy::AddFirstChild(node);
}

void CHierNode::AddFirstChildWithRows(CHierNode* node) {
    if (!fIsContainer || !node)
        return;
    if (auto* first = GetFirstChildNode())
        first->InsertBeforeWithRows(node);
    else
        AddOnlyChildWithRows(node);
}

void CHierNode::AddLastChildWithRows(CHierNode* node) {
    if (!fIsContainer || !node)
        return;
    if (auto* last = static_cast<CHierNode*>(GetLastChild()))
        last->InsertAfterWithRows(node);
    else
        AddOnlyChildWithRows(node);
}

void CHierNode::InsertBeforeWithRows(CHierNode* node) {
    if (!node)
        return;
    if (HasRow() && !node->InsertRow(GetRow(), GetDepth()))
        return;
    CHierarchy::InsertBefore(node);
}

void CHierNode::InsertAfterWithRows(CHierNode* node) {
    if (!node)
        return;
    // The row must be worked out before linking: afterwards the next sibling would be the new
    // node, which has no row, and the answer would be the end of the list.
    if (HasRow() && !node->InsertRow(GetRowAfterSubtree(), GetDepth()))
        return;
    CHierarchy::InsertAfter(node);
}

void CHierNode::Unlink() {
    CHierNode* parent = GetParentNode();
    if (parent) {
        if (HasRow()) {
            const int row = GetRow();
            const int end = GetRowAfterSubtree();
            if (fList)
                fList->DeleteRows(row, end - row);
            fExpanded = false;
        }
        const bool onlyChild = parent->GetFirstChild() == this && parent->GetLastChild() == this;
        // A parent losing its last child also loses its triangle and its expanded state. The root
        // stays expanded, so later top-level nodes still get rows.
        if (onlyChild && !parent->IsRoot() && parent->HasRow()) {
            parent->SetTwist(0, true);
            parent->fExpanded = false;
        }
    }
    CHierarchy::Unlink();
}

// Removes the rows of all descendants in one call before the nodes are deleted one by one.
void CHierNode::DeleteChildren() {
    if (fExpanded && fList) {
        const int first = GetRow() + 1;
        const int end = GetRowAfterSubtree();
        if (end > first)
            fList->DeleteRows(first, end - first);
        if (!IsRoot())
            fExpanded = false;
    }
    CHierarchy::DeleteChildren();
}

CHierNode* CHierNode::NewNode() { return new CHierNode(nullptr, fIsContainer); }

// The copies have no rows, so this only links them; the top one gets its row when it is added to a
// shown parent. Until then it belongs to the caller.
CHierNode* CHierNode::CloneSubtree(CHierList* list) {
    CHierNode* clone = NewNode();
    clone->SetList(list);
    for (auto* child = GetFirstChildNode(); child; child = child->GetNextNode())
        clone->AddLastChildWithRows(child->CloneSubtree(list));
    return clone;
}

CHierListItem* CHierNode::NewListItem() {
    auto* item = new CHierListItem(fList, this);
    item->SetTwistState(HasChildren() ? 1 : 0, false);
    return item;
}

void CHierNode::Expand(bool recursive) {
    if (!HasChildren() || !HasRow() || fExpanded || !fList)
        return;
    SetTwist(2, false);
    fExpanded = true;
    RedrawRow();
    int row = GetRow() + 1;
    {
        // One batch: the scroll bars and the page are worked out once.
        StBigListUpdate batch(fList->GetRecord());
        // Only direct children are added here, in consecutive rows: a node at row 4 with three
        // children fills 5, 6 and 7. Expanding a child inside this loop would push rows down and
        // make the counter wrong.
        for (auto* child = GetFirstChildNode(); child; child = child->GetNextNode()) {
            if (!child->InsertRow(row, SInt16(GetDepth() + 1)))
                break;
            ++row;
        }
    }
    for (auto* child = GetFirstChildNode(); child; child = child->GetNextNode()) {
        // Reopens what was open when the rows were last removed, or everything if recursive. The
        // memory is used up by this.
        if (recursive || child->fWasExpanded)
            child->Expand(recursive);
        child->fWasExpanded = false;
    }
    fList->InvalidateAll();
    fList->InvalidateScrollBars();
}

void CHierNode::Collapse(bool recursive) {
    // The parent test keeps the root from ever being collapsed.
    if (!HasRow() || !fExpanded || !GetParent() || !fList)
        return;
    // Children go first, while they still have rows, because Collapse does nothing without one.
    if (recursive) {
        for (auto* child = GetFirstChildNode(); child; child = child->GetNextNode()) {
            child->Collapse(true);
            child->fWasExpanded = false;
        }
    }
    SetTwist(1, false);
    fExpanded = false;
    {
        StBigListUpdate batch(fList->GetRecord());
        // Without recursive, children still expanded here are remembered in fWasExpanded as their
        // rows go.
        RemoveDescendantRows();
    }
    // Removing the rows wrote fWasExpanded again, so it is cleared once more.
    if (recursive)
        for (auto* child = GetFirstChildNode(); child; child = child->GetNextNode())
            child->fWasExpanded = false;
    RedrawRow();
    fList->InvalidateScrollBars();
}

void CHierNode::RedrawRow() {
    if (fList && HasRow())
        fList->RedrawRow(GetRow());
}

Rect CHierNode::GetRowFrame() {
    if (!fList || !HasRow() || !BigListIsRowOnPage(fList->GetRecord(), GetRow()))
        return Rect();
    return fList->GetRowFrame(GetRow());
}
