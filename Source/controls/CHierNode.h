#pragma once
// CHierarchy: the intrusive tree link (parent, siblings, children, depth).
// CHierNode: a node of an outline list. It knows the row object that shows
// it (while all its ancestors are expanded) and keeps the list's rows in
// step with every insertion, removal, expansion and collapse made through
// its "WithRows" operations, Expand and Collapse. Plain CHierarchy
// operations on nodes that have rows leave the list out of step.
//
// Life: nodes are made by NewNode (or by the list's root), linked by the
// insertions and destroyed by Delete (or by their parent's DeleteChildren),
// which also removes their rows. A node belongs to one list; CloneSubtree
// copies a subtree for another list.
//
// Failure: a row that cannot be made (the list out of memory) links nothing
// and leaves rows and nodes as they were.

#include "controls/FloatPoint.h"
#include "foundation/Rect.h"

#include "CoreFoundation/CFBase.h"

class CHierList;
class CHierListItem;

class CHierarchy {
public:
    CHierarchy() = default;
    virtual ~CHierarchy() = default;
    CHierarchy(const CHierarchy&) = delete;
    CHierarchy& operator=(const CHierarchy&) = delete;

    virtual void AddFirstChild(CHierarchy* node);
    virtual void AddLastChild(CHierarchy* node);
    virtual void InsertBefore(CHierarchy* node);
    virtual void InsertAfter(CHierarchy* node);
    // The neighbours and the parent skip the node; its own links stay.
    virtual void Unlink();
    virtual void DeleteChildren();
    virtual void Delete();

    void SetSubtreeDepth(SInt16 depth);
    int CountDescendants() const;

    SInt16 GetDepth() const { return fDepth; }
    void SetDepth(SInt16 depth) { fDepth = depth; }
    CHierarchy* GetParent() const { return fParent; }
    CHierarchy* GetPrevious() const { return fPrevious; }
    CHierarchy* GetNext() const { return fNext; }
    CHierarchy* GetFirstChild() const { return fFirstChild; }
    CHierarchy* GetLastChild() const { return fLastChild; }
    bool HasChildren() const { return fFirstChild != nullptr; }

private:
    void TakeAsOnlyChild(CHierarchy* node);

    SInt16 fDepth = 0;
    CHierarchy* fParent = nullptr;
    CHierarchy* fPrevious = nullptr;
    CHierarchy* fNext = nullptr;
    CHierarchy* fFirstChild = nullptr;
    CHierarchy* fLastChild = nullptr;
};

class CHierNode : public CHierarchy {
public:
    explicit CHierNode(CHierList* list = nullptr, bool isContainer = false)
        : fList(list), fIsContainer(isContainer) {}

    void AddFirstChild(CHierarchy* node) override;
    void AddLastChild(CHierarchy* node) override;
    void Unlink() override;
    void DeleteChildren() override;

    virtual CHierNode* NewNode();
    virtual CHierNode* CloneSubtree(CHierList* list);
    virtual CHierListItem* NewListItem();
    virtual void Expand(bool recursive);
    virtual void Collapse(bool recursive);
    virtual void AddFirstChildWithRows(CHierNode* node);
    virtual void AddLastChildWithRows(CHierNode* node);
    virtual void InsertBeforeWithRows(CHierNode* node);
    virtual void InsertAfterWithRows(CHierNode* node);
    virtual void RedrawRow();
    virtual Rect GetRowFrame();

    CHierList* GetList() const { return fList; }
    void SetList(CHierList* list) { fList = list; }
    CHierListItem* GetItem() const { return fItem; }
    // Null also copies `expanded` into `wasExpanded`.
    void SetItem(CHierListItem* item);
    // The node's row; -1 without one (and for the root).
    int GetRow() const;
    bool HasRow() const { return fItem != nullptr; }
    bool InsertRow(int row, SInt16 depth);
    int GetRowAfterSubtree() const;
    // The node's row was removed: it forgets its item and its expansion
    // (remembered in wasExpanded).
    void ForgetRow();
    bool IsExpanded() const { return fExpanded; }
    void SetExpanded(bool expanded) { fExpanded = expanded; }
    bool WasExpanded() const { return fWasExpanded; }
    bool IsContainer() const { return fIsContainer; }
    void SetContainer(bool container) { fIsContainer = container; }
    bool IsRoot() const;
    CHierNode* GetParentNode() const { return static_cast<CHierNode*>(GetParent()); }
    CHierNode* GetFirstChildNode() const { return static_cast<CHierNode*>(GetFirstChild()); }
    CHierNode* GetNextNode() const { return static_cast<CHierNode*>(GetNext()); }
    CHierNode* fNextDragged = nullptr;

protected:
    void AddOnlyChildWithRows(CHierNode* node);
    void SetTwist(int state, bool redraw);
    // Removes the rows of the visible descendants.
    void RemoveDescendantRows();

    CHierList* fList;
    CHierListItem* fItem = nullptr;
    bool fExpanded = false;
    bool fWasExpanded = false;
    bool fIsContainer;
};
