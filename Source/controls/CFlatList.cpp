/*
 * Puts items into list rows by making an empty row first and then filling it, and moves or copies
 * items when rows are dropped on the list. A drop collects the dragged items, then takes each from
 * its old row or gets a new one from NewItem, and places it through InsertBefore or Append.
 */
#include "controls/CFlatList.h"

#include <vector>

void CFlatListItem::InsertAfter(CFlatListItem* item) {
    if (!fList || fRow < 0 || !item)
        return;
    const int row = fRow + 1;
    // The item is attached only once its row exists, so a failed insertion leaves it untouched.
    if (fList->InsertRows(row, 1) == noErr) {
        item->SetList(fList);
        fList->SetRowItem(row, item);
    }
}

void CFlatListItem::InsertBefore(CFlatListItem* item) {
    if (!fList || fRow < 0 || !item)
        return;
    const int row = fRow;
    if (fList->InsertRows(row, 1) == noErr) {
        item->SetList(fList);
        fList->SetRowItem(row, item);
    }
}

void CFlatListItem::RemoveFromList() {
    if (!fList || fRow < 0)
        return;
    const int row = fRow;
    // Emptying the row first detaches the item from it, so that a move can insert the same item
    // again.
    BigListSetRowItem(fList->GetRecord(), row, nullptr);
    fRow = -1;
    fList->DeleteRows(row, 1);
}

OSStatus CFlatList::Create(bool acceptsDrops) {
    const OSStatus status = CBigList::Create(acceptsDrops);
    // The engine works out the drop row itself and draws its insertion line.
    if (status == noErr && acceptsDrops)
        BigListSetDropProcs(fRecord, nullptr, nullptr);
    return status;
}

void CFlatList::InsertFirst(CFlatListItem* item) {
    if (item && InsertRows(0, 1) == noErr) {
        item->SetList(this);
        SetRowItem(0, item);
    }
}

void CFlatList::Append(CFlatListItem* item) {
    const int row = CountRows();
    if (item && InsertRows(row, 1) == noErr) {
        item->SetList(this);
        SetRowItem(row, item);
    }
}

OSErr CFlatList::ReceiveInternalDrop(CBigList* source, int row, bool sameList, bool copy) {
    if (!source)
        return dragNotAcceptedErr;
    auto* target = dynamic_cast<CFlatListItem*>(GetItem(row));
    // A selected target would itself be moved, leaving the others nothing to be placed before.
    if (sameList && source == this && BigListIsRowSelected(fRecord, row))
        return dragNotAcceptedErr;
    if (!target)
        row = CountRows();
    if (const OSErr status = HandleInternalDrop(source, row, sameList, copy); status != noErr)
        return status;
    // The dragged items in row order, taken before any of them moves.
    std::vector<CFlatListItem*> dragged;
    for (CBigListItem* item = source->GetItem(BigListNextSelectedRow(source->GetRecord(), 0)); item;
         item = item->GetNextSelectedItem())
        if (auto* flat = dynamic_cast<CFlatListItem*>(item))
            dragged.push_back(flat);
    // Items from another list are copied even when copy is false.
    const bool move = sameList && source == this && !copy;
    for (CFlatListItem* item : dragged) {
        CFlatListItem* placed = item;
        if (move) {
            item->RemoveFromList();
        } else {
            placed = item->NewItem();
            placed->SetList(this);
        }
        // Anchoring on the item keeps the order while row numbers shift: dropping A and B from A,
        // B, C, D on D gives C, A, B, D.
        if (target)
            target->InsertBefore(placed);
        else
            Append(placed);
    }
    return DropCompleted(source, row, sameList, copy);
}
