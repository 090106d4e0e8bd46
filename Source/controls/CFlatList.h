#pragma once
// CFlatList and CFlatListItem: a list without a hierarchy whose rows are
// items; rows dragged inside the list or between flat lists are moved (or,
// with Option, copied) in front of the row they are dropped on.
//
// Failure: a drop of the list's own rows onto one of its selected rows is
// refused (dragNotAcceptedErr); the list is unchanged then.

#include "controls/CBigList.h"

class CFlatList;

class CFlatListItem : public CBigListItem {
public:
    explicit CFlatListItem(CBigList* list = nullptr) : CBigListItem(list) {}

    // A new item of this kind for a copy of the row (no list, no row).
    virtual CFlatListItem* NewItem() { return new CFlatListItem; }
    // Insert one row after / at this item's row and put `item` into it;
    // nothing when this item has no row.
    virtual void InsertAfter(CFlatListItem* item);
    virtual void InsertBefore(CFlatListItem* item);
    // Detaches the item from its row (it survives) and removes the row.
    void RemoveFromList();
};

class CFlatList : public CBigList {
public:
    using CBigList::CBigList;

    OSStatus Create(bool acceptsDrops) override;
    OSErr ReceiveInternalDrop(CBigList* source, int row, bool sameList, bool copy) override;

    void InsertFirst(CFlatListItem* item);
    void Append(CFlatListItem* item);
};
