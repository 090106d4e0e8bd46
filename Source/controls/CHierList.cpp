// Outline lists: triangles, indentation, expansion by keys and clicks,
// subtree drags and drop targets.

#include "controls/CHierList.h"

#include "CoreFoundation/CFDate.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/ListMouseTracking.h"

#include <algorithm>
#include <cmath>

namespace {

// Falls back to 12 when the theme call fails or answers a value below 1 or above 32766.
float ThemeSize(ThemeMetric metric) {
    SInt32 value = 0;
    if (GetThemeMetric(metric, &value) != noErr || value <= 0 || value > 32766)
        return 12;
    return float(value);
}

// Half-open test: the top and left edges are inside, the bottom and right edges are not, so a
// point on the border of two stacked rectangles belongs to only one of them.
bool Contains(const Rect& r, float v, float h) { return v >= r.top && v < r.bottom && h >= r.left && h < r.right; }

enum : UInt16 { kLeftArrowKey = 28, kRightArrowKey = 29 };

}  // namespace

// --- CTwistListItem -------------------------------------------------------------------

float CTwistListItem::TwistWidth() {
    static const float width = ThemeSize(kThemeMetricDisclosureTriangleWidth);
    return width;
}

float CTwistListItem::TwistHeight() {
    static const float height = ThemeSize(kThemeMetricDisclosureTriangleHeight);
    return height;
}

// An empty result means there is no place for a triangle: no list, or a row off the page while not
// printing. The twist state is not looked at, so a row with kNoTwist gets a rectangle too and its
// content lines up with that of its siblings. The triangle is centred when the row is taller:
// height 20 and triangle 12 move it down by 4. The intersection clips it to a smaller row.
Rect CTwistListItem::GetTwistRect(const Rect& rowRect) {
    if (!fList || (!fList->IsPrinting() && !BigListIsRowOnPage(fList->GetRecord(), fRow)))
        return Rect();
    Rect twist(rowRect.top, rowRect.left, rowRect.top + TwistHeight(), rowRect.left + TwistWidth());
    const float rowHeight = rowRect.bottom - rowRect.top;
    if (rowHeight > TwistHeight()) {
        const float down = (rowHeight - TwistHeight()) / 2;
        twist.top += down;
        twist.bottom += down;
    }
    return twist.Intersection(rowRect);
}

Rect CTwistListItem::GetContentRect(const Rect& rowRect) {
    Rect content = rowRect;
    const Rect twist = GetTwistRect(rowRect);
    if (!twist.IsEmpty())
        content.left = twist.right + 5;
    return content;
}

// The state is stored even when nothing can be drawn. The row test leaves out items with row -1,
// such as the hidden root's.
void CTwistListItem::SetTwistState(int state, bool redraw) {
    if (state == fTwistState)
        return;
    fTwistState = state;
    if (redraw && fList && fList->IsShown() && fRow >= 0 && !GetTwistRect(GetFrame()).IsEmpty())
        Redraw();
}

bool CTwistListItem::IsPointInTwist(const Rect& rowRect, float v, float h) {
    return fTwistState != kNoTwist && Contains(GetTwistRect(rowRect), v, h);
}

// rowRect is changed for whoever draws next: its left edge moves past the triangle's place even
// when no triangle was drawn there. A null update shape means everything is drawn.
void CTwistListItem::Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) {
    CBigListItem::Draw(rowRect, update, context);
    const Rect twist = GetTwistRect(rowRect);
    if (twist.IsEmpty())
        return;
    const CGRect cg = twist.ToCGRect();
    if (fTwistState != kNoTwist && context && (!update || HIShapeIntersectsRect(update, &cg))) {
        CGContextSaveGState(context);
        HIThemeButtonDrawInfo info;
        info.kind = kThemeDisclosureButton;
        info.value = fTwistState == kTwistExpanded ? kThemeDisclosureDown : kThemeDisclosureRight;
        const bool active = fList && BigListIsActive(fList->GetRecord());
        info.state = (fTwistTracking && fTwistPressed) ? kThemeStatePressed
                                                       : (active ? kThemeStateActive : kThemeStateInactive);
        HIThemeDrawButton(&cg, &info, context, kHIThemeOrientationNormal, nullptr);
        CGContextRestoreGState(context);
    }
    rowRect.left = twist.right + 5;
}

// Runs its own mouse loop and comes back when ListTrackMouse answers false; the last position
// decides the result. The item must be in a list, as fList is used without a test. The caller does
// the expanding or collapsing.
bool CTwistListItem::TrackTwist() {
    const bool wasTracking = fTwistTracking, wasPressed = fTwistPressed;
    fTwistTracking = fTwistPressed = true;
    RedrawNow();
    const Rect twist = GetTwistRect(BigListCalcRowFrame(fList->GetRecord(), fRow));
    // Starting at the centre makes the result true if the loop ends before any other position is
    // stored.
    FloatPoint where = {(twist.top + twist.bottom) / 2, (twist.left + twist.right) / 2};
    bool inside = true;
    while (ListTrackMouse(kEventDurationForever, &where)) {
        const bool now = Contains(twist, where.v, where.h);
        // Redraws only when the mouse crosses the triangle's edge, not on every movement.
        if (now != inside) {
            inside = now;
            fTwistPressed = now;
            RedrawNow();
        }
    }
    inside = Contains(twist, where.v, where.h);
    // The unpressed look is drawn first, and only then are the flags put back to what they were on
    // entry.
    fTwistPressed = false;
    RedrawNow();
    fTwistTracking = wasTracking;
    fTwistPressed = wasPressed;
    return inside;
}

// --- CTwistList ---------------------------------------------------------------------------

OSStatus CTwistList::Click(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick) {
    return TrackTwistClick(point, modifiers, time, doubleClick, nullptr);
}

void CTwistList::ResetClickState() {
    CBigList::ResetClickState();
    fTwistClickPending = false;
}

// A press on a triangle is handled here completely and does not reach CBigList::Click; any other
// press goes there. A completed triangle click only sets fTwistClickPending and toggledRow,
// leaving the node's expansion to the caller. The flag stays set until ResetClickState.
OSStatus CTwistList::TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                                     int* toggledRow) {
    if (toggledRow)
        *toggledRow = -1;
    if (!fRecord)
        return paramErr;
    const int row = BigListRowAtPoint(fRecord, point.v, point.h);
    auto* item = dynamic_cast<CTwistListItem*>(GetItem(row));
    if (item && item->IsPointInTwist(BigListCalcRowFrame(fRecord, row), point.v, point.h)) {
        fInClick = true;
        delete fClickTimer;
        fClickTimer = CTimer::NewTimer(this, 0, nullptr, 0, false);
        if (item->TrackTwist()) {
            if (toggledRow)
                *toggledRow = row;
            fTwistClickPending = true;
        }
        if (doubleClick)
            *doubleClick = false;
        fInClick = false;
        return noErr;
    }
    return CBigList::Click(point, modifiers, time, doubleClick);
}

// The frame of the content, not of the whole row: triangle and indentation are cut off on the
// left, then one more point.
Rect CTwistList::GetRowFrame(int row) {
    Rect frame = BigListGetRowFrame(fRecord, row);
    if (auto* item = dynamic_cast<CTwistListItem*>(GetItem(row)))
        frame = item->GetContentRect(frame);
    frame.left += 1;
    return frame;
}

// --- CHierListItem ---------------------------------------------------------------------------

Rect CHierListItem::GetTwistRect(const Rect& rowRect) {
    Rect twist = CTwistListItem::GetTwistRect(rowRect);
    if (twist.IsEmpty() || !fNode)
        return twist;
    auto* list = static_cast<CHierList*>(fList);
    const float shift = float(fNode->GetDepth() - 1) * list->GetIndent();
    twist.left += shift;
    twist.right += shift;
    return twist;
}

// The drop target's colours replace the selection's, so the base class is not asked then.
void CHierListItem::PrepareColors() {
    if (fIsDropTarget && fList) {
        CBigList::RowColors& colors = fList->RowColorsToPrepare();
        colors.textBrush = colors.secondTextBrush = kThemeBrushBlack;
        colors.backgroundBrush = kThemeBrushSecondaryHighlightColor;
        return;
    }
    CTwistListItem::PrepareColors();
}

bool CHierListItem::IsDrawnUnselected() { return !fIsDropTarget && CTwistListItem::IsDrawnUnselected(); }

// Climbs only while each parent is selected too. With A selected, its child B not, and B's child C
// selected, the answer for C is C itself. Null when this item is not selected.
CHierListItem* CHierListItem::GetTopmostSelectedAncestor() {
    if (!IsSelected())
        return nullptr;
    CHierListItem* top = this;
    for (CHierNode* parent = fNode ? fNode->GetParentNode() : nullptr; parent && !parent->IsRoot();
         parent = parent->GetParentNode()) {
        if (!parent->GetItem() || !parent->GetItem()->IsSelected())
            break;
        top = parent->GetItem();
    }
    return top;
}

CHierListItem* CHierListItem::GetContainerItem() {
    if (!fNode)
        return nullptr;
    if (fNode->HasChildren())
        return this;
    CHierNode* parent = fNode->GetParentNode();
    return parent && !parent->IsRoot() ? parent->GetItem() : nullptr;
}

// --- CHierList ---------------------------------------------------------------------------------

CHierList::~CHierList() {
    // One batch covers all the row deletions that taking the tree apart causes.
    StBigListUpdate batch(fRecord);
    if (fRoot)
        fRoot->Delete();
    fRoot = nullptr;
    // CHierNode::DeleteChildren takes the root's row, -1, from this item to find the first row to
    // delete, so the item has to outlive the tree.
    delete fRootItem;
    fRootItem = nullptr;
}

// The true makes the root a container. A subclass that supplies its own root needs that as well,
// since CHierNode adds no children to a node that is not one.
CHierNode* CHierList::CreateRootNode() { return new CHierNode(this, true); }

OSStatus CHierList::Create(bool acceptsDrops) {
    const OSStatus status = CTwistList::Create(acceptsDrops);
    if (status != noErr)
        return status;
    fRoot = CreateRootNode();
    if (!fRoot)
        return memFullErr;
    fRootItem = fRoot->NewListItem();
    if (!fRootItem)
        return memFullErr;
    // With row -1 the usual "parent's row + 1" gives 0 for the first top-level node. The root is
    // also marked expanded, because children get rows only under an expanded parent.
    fRootItem->SetRow(-1);
    fRoot->SetItem(fRootItem);
    fRoot->SetExpanded(true);
    return noErr;
}

// Worked out once and kept while fIndent is not 0. A row height of 30 with a 12 point triangle
// gives max(22.5, 17), cut to 22; a height of 20 gives max(15, 17) = 17.
float CHierList::GetIndent() {
    if (fIndent == 0 && fRecord)
        fIndent = std::trunc(std::max(BigListGetRowHeight(fRecord) * 0.75f, CTwistListItem::TwistWidth() + 5));
    return fIndent;
}

// Each node must let go of its item before the base class removes the rows, or it would keep a
// pointer to a row object that belongs to a removed row. ForgetRow also remembers whether the node
// was expanded. The end is clamped: of 10 rows, first 8 and count 5 remove rows 8 and 9.
void CHierList::DeleteRows(int first, int count) {
    if (!fRecord || count < 1 || first >= CountRows())
        return;
    first = std::max(first, 0);
    const int end = std::min(CountRows(), first + count);
    for (int row = first; row < end; ++row)
        if (auto* item = dynamic_cast<CHierListItem*>(GetItem(row)))
            if (item->GetNode())
                item->GetNode()->ForgetRow();
    CTwistList::DeleteRows(first, end - first);
}

void CHierList::AppendNode(CHierNode* node, CHierNode* parent) {
    if (parent)
        parent->AddLastChildWithRows(node);
}

CHierNode* CHierList::GetNodeOfRow(int row) const {
    auto* item = dynamic_cast<CHierListItem*>(GetItem(row));
    return item ? item->GetNode() : nullptr;
}

namespace {

// Visits a node before its children and stops at the first status other than noErr, which is
// passed up. The block must not delete its node, because the children and the next sibling are
// read from it afterwards.
OSErr WalkSubtree(CHierNode* node, const CHierList::NodeBlock& block) {
    if (const OSErr status = block(node); status != noErr)
        return status;
    for (CHierNode* child = node->GetFirstChildNode(); child; child = child->GetNextNode())
        if (const OSErr status = WalkSubtree(child, block); status != noErr)
            return status;
    return noErr;
}

// A collapsed child counts with its own depth, but nothing below it does. No children gives 0.
int MaxDepthBelow(const CHierNode* node) {
    int depth = 0;
    for (CHierNode* child = node->GetFirstChildNode(); child; child = child->GetNextNode()) {
        depth = std::max(depth, int(child->GetDepth()));
        if (child->IsExpanded())
            depth = std::max(depth, MaxDepthBelow(child));
    }
    return depth;
}

}  // namespace

// With a start node the walk includes that node; with null it covers the top-level nodes and their
// subtrees but not the hidden root.
OSErr CHierList::ForEachNode(CHierNode* start, const NodeBlock& block) {
    if (!fRoot)
        return paramErr;
    if (start)
        return WalkSubtree(start, block);
    for (CHierNode* child = fRoot->GetFirstChildNode(); child; child = child->GetNextNode())
        if (const OSErr status = WalkSubtree(child, block); status != noErr)
            return status;
    return noErr;
}

int CHierList::GetMaxVisibleDepth() const { return fRoot ? MaxDepthBelow(fRoot) : 0; }

// The base class gets the key first. Right expands each selected node. Left collapses an expanded
// node; on a leaf or a collapsed node it collapses the parent and selects that instead. Option
// makes either one recursive.
bool CHierList::HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) {
    if (CTwistList::HandleKeyDown(charCode, keyCode, modifiers, time))
        return true;
    if (charCode != kLeftArrowKey && charCode != kRightArrowKey)
        return false;
    const bool recursive = modifiers & optionKey;
    int toSelect = -1;
    for (int row = BigListGetFirstSelectedRow(fRecord); row >= 0;
         row = BigListNextSelectedRow(fRecord, row + 1)) {
        CHierNode* node = GetNodeOfRow(row);
        if (!node)
            continue;
        if (charCode == kRightArrowKey) {
            node->Expand(recursive);
        } else if (node->IsExpanded() && node->HasChildren()) {
            node->Collapse(recursive);
        } else if (CHierNode* parent = node->GetParentNode(); parent && !parent->IsRoot() && parent->HasRow()) {
            // Collapsing the parent removes the current row, so the search resumes from the
            // parent. For a leaf at row 5 under row 3, the next row looked at is 4, which now
            // holds whatever followed the parent's subtree. If several parents collapse, the last
            // one ends up selected.
            parent->Collapse(recursive);
            toSelect = parent->GetRow();
            row = toSelect;  // go on after the parent's row
        }
    }
    if (toSelect >= 0) {
        if (!BigListIsRowOnPage(fRecord, toSelect))
            BigListScrollToRow(fRecord, toSelect, kBigListScrollToTop, kBigListScrollToBottom);
        else
            BigListClampScroll(fRecord);
        BigListSelectOnly(fRecord, toSelect);
    } else {
        BigListClampScroll(fRecord);
    }
    return true;
}

// --- Dragging subtrees --------------------------------------------------------------------------

void CHierList::PushDragged(CHierNode* node) {
    node->fNextDragged = fDraggedNodes;
    fDraggedNodes = node;
}

bool CHierList::IsDragged(const CHierNode* node) const {
    for (CHierNode* dragged = fDraggedNodes; dragged; dragged = dragged->fNextDragged)
        if (dragged == node)
            return true;
    return false;
}

bool CHierList::IsDraggedOrBelowDragged(const CHierNode* node) const {
    for (const CHierNode* n = node; n && !n->IsRoot(); n = n->GetParentNode())
        if (IsDragged(n))
            return true;
    return false;
}

void CHierList::ClearDragged() {
    // The next pointer is read before it is cleared, and clearing it leaves no node pointing into
    // an old drag.
    for (CHierNode* dragged = fDraggedNodes; dragged;) {
        CHierNode* next = dragged->fNextDragged;
        dragged->fNextDragged = nullptr;
        dragged = next;
    }
    fDraggedNodes = nullptr;
}

void CHierList::DragDidEnd() { ClearDragged(); }

// Goes from the last selected row upwards, so that pushing in front leaves the list in row order.
// After a subtree's top is pushed, the search resumes above it: if rows 2 to 4 are a selected
// parent and its children, row 4 leads to row 2, which is pushed once, and the search goes on from
// row 1.
OSErr CHierList::AddDragFlavors(DragRef drag) {
    ClearDragged();
    for (int row = BigListPrevSelectedRow(fRecord, CountRows() - 1); row >= 0;) {
        auto* item = dynamic_cast<CHierListItem*>(GetItem(row));
        CHierListItem* top = item ? item->GetTopmostSelectedAncestor() : nullptr;
        if (!top || !top->GetNode()) {
            row = BigListPrevSelectedRow(fRecord, row - 1);
            continue;
        }
        PushDragged(top->GetNode());
        row = BigListPrevSelectedRow(fRecord, top->GetRow() - 1);
    }
    return CTwistList::AddDragFlavors(drag);
}

int CHierList::GetContainerRow(int row, bool) const {
    CHierNode* node = GetNodeOfRow(row);
    if (!node)
        return -1;
    if (node->HasChildren())
        return row;
    CHierNode* parent = node->GetParentNode();
    if (!parent || parent->IsRoot() || !parent->HasRow())
        return -1;
    return parent->GetRow();
}

// Answers the row under the point and whether the drop falls between rows. Below the list the
// answer is at most CountRows(), one past the last row. The bottom 15 points are left out when
// there is a horizontal scroll bar.
int CHierList::GetDropRow(FloatPoint point, bool* between) {
    bool ignored = false;
    bool& isBetween = between ? *between : ignored;
    isBetween = false;
    const Rect& b = fRecord->bounds;
    const float bottom = b.bottom - (fRecord->hScrollBar ? 15 : 0);
    if (point.v < b.top)
        return BigListNextVisibleRow(fRecord, fRecord->firstRow - 1);
    if (point.v >= bottom) {
        isBetween = fAllowsDropBetween;
        return std::min(BigListPageEnd(fRecord, fRecord->fullRowsPerPage), CountRows());
    }
    const int row = BigListRowAtPoint(fRecord, point.v, point.h);
    if (row < 0 || !fAllowsDropBetween)
        return row;
    CHierNode* node = GetNodeOfRow(row);
    // A node with children has three zones. For a frame from 40 to 60, 42 means between, at the
    // previous visible row; 50 means into this row; 58 means between, at this row. A row without
    // children is always "between".
    if (node && node->HasChildren()) {
        const Rect frame = BigListCalcRowFrame(fRecord, row);
        if (point.v < frame.top + 3) {
            isBetween = true;
            return BigListPrevVisibleRow(fRecord, row);
        }
        if (point.v >= frame.bottom - 3)
            isBetween = true;
        return row;
    }
    isBetween = true;
    return row;
}

// Marks the container that would receive the drop, not the row under the mouse. Nothing is marked
// when it is off the page or inside the dragged subtrees, where a drop is refused.
void CHierList::ShowDropHighlight(int row, bool show, bool between) {
    const int container = GetContainerRow(row, between);
    auto* item = dynamic_cast<CHierListItem*>(GetItem(container));
    if (!item || !BigListIsRowOnPage(fRecord, container) || IsDraggedOrBelowDragged(item->GetNode()))
        return;
    item->SetDropTarget(show);
    item->RedrawNow();
    fDropBetween = between;
}

bool CHierList::IsInDragTrackingArea(DragRef drag, FloatPoint point) {
    if (!CTwistList::IsInDragTrackingArea(drag, point))
        return false;
    const int row = BigListRowAtPoint(fRecord, point.v, point.h);
    auto* item = dynamic_cast<CHierListItem*>(GetItem(row));
    if (!item || item->GetTwistState() == CTwistListItem::kNoTwist ||
        !item->IsPointInTwist(BigListCalcRowFrame(fRecord, row), point.v, point.h)) {
        fSpringItem = nullptr;
        return true;
    }
    // Milliseconds. Resting on one triangle for the double-click interval toggles its node; an
    // interval of 0.5 seconds means 500 here.
    const UInt64 now = UInt64(CFAbsoluteTimeGetCurrent() * 1000);
    if (item != fSpringItem) {
        fSpringItem = item;
        // 0 is reserved to mean "already toggled", so a clock value of 0 is stored as 1.
        fSpringStart = now == 0 ? 1 : now;
    } else if (fSpringStart != 0 && now - fSpringStart >= UInt64(ListDoubleClickInterval() * 1000)) {
        BigListEndDragTrack(fRecord);
        if (item->GetNode()->IsExpanded())
            item->GetNode()->Collapse(false);
        else
            item->GetNode()->Expand(false);
        BigListInvalidate(fRecord);
        // Prevents a second toggle until the mouse leaves this triangle, which clears fSpringItem.
        fSpringStart = 0;
    }
    return true;
}

OSErr CHierList::ReceiveInternalDrop(CBigList* source, int row, bool sameList, bool copy) {
    auto* sourceList = dynamic_cast<CHierList*>(source);
    if (!sourceList)
        return dragNotAcceptedErr;
    const int container = GetContainerRow(row, false);
    CHierNode* containerNode = GetNodeOfRow(container);
    // Moving a node below itself would cut its subtree off from the root.
    if (sameList && containerNode && IsDraggedOrBelowDragged(containerNode))
        return dragNotAcceptedErr;
    CHierNode* parent = containerNode ? containerNode : fRoot;
    if (const OSErr status = HandleInternalDrop(source, container, sameList, copy); status != noErr)
        return status;
    // ClearDragged wipes the links between the dragged nodes, so they are collected first.
    std::vector<CHierNode*> dragged;
    for (CHierNode* node = sourceList->GetDraggedNodes(); node; node = node->fNextDragged)
        dragged.push_back(node);
    sourceList->ClearDragged();
    for (CHierNode* node : dragged) {
        CHierNode* placed = node;
        // Nodes themselves move only within their own list. A copy, or a drop from another list,
        // clones the subtree and leaves the original to the source. A moved node is unlinked
        // before it is appended, since linking overwrites its parent and sibling pointers.
        // Everything lands at the end of the container's children, in row order.
        if (!sameList || copy)
            placed = node->CloneSubtree(this);
        else
            node->Unlink();
        AppendNode(placed, parent);
    }
    return DropCompleted(source, container, sameList, copy);
}
