#pragma once
// Outline lists. CTwistListItem and CTwistList add a disclosure triangle to
// a row and its click tracking; CHierListItem is the row object of a
// CHierNode; CHierList owns the tree under a hidden root, keeps rows and
// nodes in step, expands and collapses with the left and right arrows,
// drags whole subtrees, springs containers open under a drag and shows the
// drop target.
//
// Life: the tree exists from Create to the destructor, which deletes it
// inside one update batch. Nodes belong to the list; row objects belong to
// the rows (the root's, which has no row, to the list).
//
// Failure: Create answers memFullErr without a root or its item; ForEachNode
// answers paramErr without a root; drops into a dragged subtree are refused
// with dragNotAcceptedErr.

#include "controls/CBigList.h"
#include "controls/CHierNode.h"

#include <functional>

class CTwistListItem : public CBigListItem {
public:
    enum : int { kNoTwist = 0, kTwistCollapsed = 1, kTwistExpanded = 2 };

    explicit CTwistListItem(CBigList* list = nullptr) : CBigListItem(list) {}

    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override;
    virtual Rect GetTwistRect(const Rect& rowRect);
    virtual Rect GetContentRect(const Rect& rowRect);

    int GetTwistState() const { return fTwistState; }
    void SetTwistState(int state, bool redraw);
    bool IsPointInTwist(const Rect& rowRect, float v, float h);
    // Follows the mouse from a press on the triangle; true when released inside.
    bool TrackTwist();

    // The disclosure triangle's size (the theme's, 12 points when unreadable).
    static float TwistWidth();
    static float TwistHeight();

protected:
    int fTwistState = kNoTwist;
    bool fTwistTracking = false;
    bool fTwistPressed = false;
};

class CTwistList : public CBigList {
public:
    using CBigList::CBigList;

    OSStatus Click(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick) override;
    void ResetClickState() override;
    Rect GetRowFrame(int row) override;
    // A click that may land on a triangle: toggledRow gets the row whose
    // triangle was clicked (released inside), else -1.
    virtual OSStatus TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                                     int* toggledRow);

protected:
    bool fTwistClickPending = false;
};

class CHierListItem : public CTwistListItem {
public:
    CHierListItem(CBigList* list, CHierNode* node) : CTwistListItem(list), fNode(node) {}

    void PrepareColors() override;
    bool IsDrawnUnselected() override;
    Rect GetTwistRect(const Rect& rowRect) override;

    CHierNode* GetNode() const { return fNode; }
    void SetDropTarget(bool target) { fIsDropTarget = target; }
    bool IsDropTarget() const { return fIsDropTarget; }
    CHierListItem* GetTopmostSelectedAncestor();
    CHierListItem* GetContainerItem();
    bool IsContainer() const { return fNode && fNode->IsContainer(); }

private:
    CHierNode* fNode;
    bool fIsDropTarget = false;
};

class CHierList : public CTwistList {
public:
    using NodeBlock = std::function<OSErr(CHierNode* node)>;

    using CTwistList::CTwistList;
    ~CHierList() override;

    OSStatus Create(bool acceptsDrops) override;
    void DeleteRows(int first, int count) override;
    bool HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) override;
    OSErr AddDragFlavors(DragRef drag) override;
    void DragDidEnd() override;
    int GetDropRow(FloatPoint point, bool* between) override;
    void ShowDropHighlight(int row, bool show, bool between) override;
    bool IsInDragTrackingArea(DragRef drag, FloatPoint point) override;
    OSErr ReceiveInternalDrop(CBigList* source, int row, bool sameList, bool copy) override;
    virtual CHierNode* CreateRootNode();

    CHierNode* GetRoot() const { return fRoot; }
    void AppendNode(CHierNode* node, CHierNode* parent);
    OSErr ForEachNode(CHierNode* start, const NodeBlock& block);
    int GetMaxVisibleDepth() const;
    float GetIndent();
    CHierNode* GetNodeOfRow(int row) const;
    // The row a drop onto `row` goes into: the row itself for a node with
    // children, else its parent's row; -1 for the root or no item.
    int GetContainerRow(int row, bool between) const;
    void PushDragged(CHierNode* node);
    bool IsDragged(const CHierNode* node) const;
    bool IsDraggedOrBelowDragged(const CHierNode* node) const;
    CHierNode* GetDraggedNodes() const { return fDraggedNodes; }
    void ClearDragged();
    void SetAllowsDropBetween(bool allows) { fAllowsDropBetween = allows; }

protected:
    float fIndent = 0;
    CHierNode* fRoot = nullptr;
    CHierListItem* fRootItem = nullptr;
    CHierNode* fDraggedNodes = nullptr;
    CHierListItem* fSpringItem = nullptr;
    UInt64 fSpringStart = 0;
    bool fAllowsDropBetween = false;
    bool fDropBetween = false;
};
