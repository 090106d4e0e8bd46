/*
 * Maintains a tree of nested text ranges, one sorted array per level, with offsets that are
 * absolute at every depth. Adding a fold descends to the deepest enclosing level and may push
 * existing folds one level down; removing a fold, or editing across its bounds, lifts its children
 * one level up. Lookups rely on binary search, so every change has to keep a level sorted and free
 * of overlaps. Array entries are plain copies that carry an owning child pointer, so code that
 * moves entries between lists empties the source list before deleting it.
 */
#include "textengine/CFoldList.h"

#include "foundation/VArrayIterator.h"

#include <new>

namespace {

// Proper enclosure only: an equal range does not count, while sharing one bound does, so [10, 20)
// encloses [10, 15).
bool Encloses(const FoldRange& fold, SInt32 start, SInt32 end) {
    return fold.start <= start && end <= fold.end && !(fold.start == start && fold.end == end);
}

// True for a partial overlap, which a tree cannot hold: [5, 15) crosses [10, 20), but [0, 10) only
// touches it. Equal ranges count as inside, so they do not cross.
bool Crosses(const FoldRange& fold, SInt32 start, SInt32 end) {
    const bool overlaps = fold.start < end && start < fold.end;
    const bool inside = start <= fold.start && fold.end <= end;
    return overlaps && !inside && !Encloses(fold, start, end);
}

}  // namespace

// The array does not free what its entries point to; deleting a child level runs this destructor
// again for the levels below it.
CFoldList::~CFoldList() {
    const SInt32 count = GetCount();
    for (SInt32 i = 0; i < count; ++i)
        delete FoldAt(i).children;
}

SInt32 CFoldList::CountAll() const {
    SInt32 total = GetCount();
    for (SInt32 i = 0; i < GetCount(); ++i)
        if (const CFoldList* children = FoldAt(i).children)
            total += children->CountAll();
    return total;
}

bool CFoldList::GetRange(SInt32 index, SInt32* start, SInt32* end) const {
    return GetFold(index, start, end, nullptr);
}

bool CFoldList::GetFold(SInt32 index, SInt32* start, SInt32* end, UInt32* kind) const {
    const bool inside = index >= 0 && index < GetCount();
    // Outside the level a zeroed fold stands in, so the outputs are written either way.
    const FoldRange fold = inside ? FoldAt(index) : FoldRange{0, 0, 0, nullptr};
    if (start)
        *start = fold.start;
    if (end)
        *end = fold.end;
    if (kind)
        *kind = fold.kind;
    return inside;
}

CFoldList* CFoldList::GetChildren(SInt32 index) const {
    return index >= 0 && index < GetCount() ? FoldAt(index).children : nullptr;
}

OSErr CFoldList::AddFold(SInt32 start, SInt32 end, UInt32 kind) {
    if (start < 0 || end < start)
        return paramErr;
    if (start == end)
        return noErr;  // an empty fold hides nothing
    CFoldList* level = this;
    for (;;) {
        // The folds of a level do not overlap, so only the last one starting
        // at or before start can enclose the range or equal it.
        const SInt32 candidate = level->FirstPast(&FoldRange::start, start) - 1;
        const FoldRange fold = candidate >= 0 ? level->FoldAt(candidate) : FoldRange{};
        if (candidate >= 0 && fold.start == start && fold.end == end)
            return noErr;
        if (candidate < 0 || !Encloses(fold, start, end))
            return level->InsertHere(start, end, kind);
        CFoldList* children = fold.children;
        if (!children) {
            children = new (std::nothrow) CFoldList;
            if (!children)
                return memFullErr;
            // fold is a copy, so the new child level must be written back to the array, or the
            // tree would lose it.
            level->SetItemAt(candidate, FoldRange{fold.start, fold.end, fold.kind, children});
        }
        level = children;
    }
}

// The first index of the level whose fold's bound (start or end) lies past
// offset; both bounds rise along a level, whose folds do not overlap.
SInt32 CFoldList::FirstPast(SInt32 FoldRange::*bound, SInt32 offset) const {
    // The answer stays within [low, high]. With ends 10, 20, 30 and offset 20 the result is 2,
    // since a bound equal to offset is not past it.
    SInt32 low = 0, high = GetCount();
    while (low < high) {
        const SInt32 middle = low + (high - low) / 2;
        if (FoldAt(middle).*bound <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Expects AddFold to have ruled out an equal or enclosing fold at this level. With [0, 5), [10,
// 15), [20, 25) and a new [8, 30), first is 1 and last is 3: the latter two move into the new fold
// and the level becomes [0, 5), [8, 30).
OSErr CFoldList::InsertHere(SInt32 start, SInt32 end, UInt32 kind) {
    // The folds of this level inside [start, end) become the new fold's children.
    const SInt32 first = FirstPast(&FoldRange::end, start);
    SInt32 last = first;
    while (last < GetCount() && FoldAt(last).start < end) {
        // Checked before anything is moved, so a refused range leaves the level unchanged.
        if (Crosses(FoldAt(last), start, end))
            return paramErr;
        ++last;
    }
    if (first < GetCount() && Crosses(FoldAt(first), start, end))
        return paramErr;
    FoldRange fold{start, end, kind, nullptr};
    if (last > first) {
        fold.children = new (std::nothrow) CFoldList;
        if (!fold.children)
            return memFullErr;
        for (SInt32 i = first; i < last; ++i) {
            if (OSErr err = fold.children->AppendItem(FoldAt(i)); err != noErr) {
                fold.children->RemoveAllItems();  // the moved children still belong here
                delete fold.children;
                return err;
            }
        }
        // Until here both lists hold the same child pointers; dropping the entries from this level
        // makes the new child list their sole owner.
        RemoveItemsAt(first, last - first);
    }
    const OSErr err = InsertItemAt(first, fold);
    if (err != noErr && fold.children) {
        // The insertion failed after the folds were taken out, so they go back to their old place;
        // emptying the temporary list then keeps its destructor from deleting their nested levels.
        InsertArrayAt(first, *fold.children);
        fold.children->RemoveAllItems();
        delete fold.children;
    }
    return err;
}

OSErr CFoldList::RemoveAll() {
    for (SInt32 i = 0; i < GetCount(); ++i)
        delete FoldAt(i).children;
    return RemoveAllItems();
}

// This level is emptied first, so a failure part way leaves only the folds copied until then.
OSErr CFoldList::Assign(const CFoldList& other) {
    if (&other == this)
        return noErr;
    if (OSErr err = RemoveAll(); err != noErr)
        return err;
    for (SInt32 i = 0; i < other.GetCount(); ++i) {
        FoldRange fold = other.FoldAt(i);
        CFoldList* source = fold.children;
        // The copied entry still points to the other tree's child level; clearing it keeps the two
        // trees from sharing one.
        fold.children = nullptr;
        if (source) {
            fold.children = new (std::nothrow) CFoldList;
            if (!fold.children)
                return memFullErr;
            if (OSErr err = fold.children->Assign(*source); err != noErr) {
                delete fold.children;
                return err;
            }
        }
        if (OSErr err = AppendItem(fold); err != noErr) {
            // The entry never reached the array, so its child level has no other owner.
            delete fold.children;
            return err;
        }
    }
    return noErr;
}

// Takes ownership of children and deletes the list object itself.
OSErr CFoldList::SpliceChildrenAt(SInt32 index, CFoldList* children) {
    // The fold at index goes; its children (already in order) take its place.
    OSErr err = RemoveItemAt(index);
    if (err == noErr && children) {
        err = InsertArrayAt(index, *children);
        // The nested levels now belong to this level's entries, so the list must be empty when it
        // is deleted.
        children->RemoveAllItems();
    }
    delete children;
    return err;
}

void CFoldList::ShiftFrom(SInt32 index, SInt32 delta) {
    if (delta == 0 || index >= GetCount())
        return;
    // Through pointers into the storage: a large text has tens of thousands
    // of folds behind an edit, each moved at every keystroke.
    VArrayIterator<FoldRange> folds(*this, false, index - 1);
    for (FoldRange* fold = nullptr; folds.NextPtr(&fold);) {
        fold->start += delta;
        fold->end += delta;
        // Nested folds use absolute offsets too, so a whole child level moves by the same delta.
        if (fold->children)
            fold->children->ShiftFrom(0, delta);
    }
}

// Example: [0, 30) holds [5, 10) and [20, 25), and [8, 12) is replaced by 6 units, so delta is 2.
// The outer fold becomes [0, 32), [5, 10) is removed because the edit runs past its end, and [20,
// 25) moves to [22, 27).
OSErr CFoldList::AdjustForEdit(SInt32 start, SInt32 end, SInt32 newLength) {
    if (start < 0 || end < 0 || newLength < 0 || end < start)
        return paramErr;
    const SInt32 delta = newLength - (end - start);
    // The folds that end before the edit (ends rise with the starts) stay as
    // they are; those from the first that starts behind it only move.
    SInt32 i = FirstPast(&FoldRange::end, start);
    for (; i < GetCount(); ) {
        FoldRange fold = FoldAt(i);
        // For a pure insertion start equals end, so a fold beginning right at that offset is
        // shifted, not grown; one ending there was already skipped by the search.
        if (fold.start >= end)
            break;
        // Both comparisons are strict: an edit that replaces text up to either bound of the fold
        // removes it.
        if (fold.start < start && end < fold.end) {
            fold.end += delta;  // the edit lies inside
            if (fold.children)
                if (OSErr err = fold.children->AdjustForEdit(start, end, newLength); err != noErr)
                    return err;
            SetItemAt(i++, fold);
        } else {
            // The edit reaches the fold: its adjusted children take its place.
            SInt32 childCount = 0;
            if (fold.children) {
                if (OSErr err = fold.children->AdjustForEdit(start, end, newLength); err != noErr)
                    return err;
                childCount = fold.children->GetCount();
            }
            if (OSErr err = SpliceChildrenAt(i, fold.children); err != noErr)
                return err;
            // The lifted children are already adjusted; stepping over them keeps them from being
            // adjusted or shifted twice.
            i += childCount;
        }
    }
    ShiftFrom(i, delta);
    return noErr;
}

OSErr CFoldList::RemoveFolds(SInt32 index, SInt32 count) {
    // The sum is taken in 64 bits so that a large index and count cannot overflow past the check.
    if (index < 0 || count < 0 || static_cast<SInt64>(index) + count > GetCount())
        return paramErr;
    for (SInt32 n = 0; n < count; ++n) {
        CFoldList* children = FoldAt(index).children;
        const SInt32 childCount = children ? children->GetCount() : 0;
        if (OSErr err = SpliceChildrenAt(index, children); err != noErr)
            return err;
        // Skips the lifted children so that the next round removes the next original fold. If the
        // first of two folds has 2 children, the second is then found at index 2.
        index += childCount;
    }
    return noErr;
}

bool CFoldList::FindOverlapping(SInt32 start, SInt32 end, SInt32* index, SInt32* count) const {
    // Binary search for the first fold ending after start (or an empty one at start).
    SInt32 low = 0, high = GetCount();
    while (low < high) {
        const SInt32 middle = low + (high - low) / 2;
        const FoldRange fold = FoldAt(middle);
        // An empty span keeps a fold that ends at it. With [0, 10) and [10, 20), the span [10, 10)
        // finds both folds, while [10, 15) finds only the second.
        if (fold.end < start || (fold.end == start && start < end))
            low = middle + 1;
        else
            high = middle;
    }
    SInt32 last = low;
    while (last < GetCount()) {
        const FoldRange fold = FoldAt(last);
        if (fold.start > end || (fold.start == end && start < end))
            break;
        ++last;
    }
    // When nothing overlaps, low is where a fold for this span would be inserted, and the count is
    // 0.
    if (index)
        *index = low;
    if (count)
        *count = last - low;
    return last > low;
}

SInt32 CFoldList::FindExact(SInt32 start, SInt32 end) const {
    SInt32 index = 0, count = 0;
    if (!FindOverlapping(start, end, &index, &count))
        return -1;
    for (SInt32 i = index; i < index + count; ++i) {
        const FoldRange fold = FoldAt(i);
        if (fold.start == start && fold.end == end)
            return i;
    }
    return -1;
}

// An equal range counts as enclosing here, unlike in Encloses. Each deeper match overwrites found
// and index together, so they describe the same level; index is left untouched when nothing
// matches.
CFoldList* CFoldList::FindEnclosing(SInt32 start, SInt32 end, SInt32* index) {
    CFoldList* found = nullptr;
    for (CFoldList* level = this; level;) {
        SInt32 first = 0, count = 0;
        CFoldList* next = nullptr;
        if (level->FindOverlapping(start, end, &first, &count)) {
            for (SInt32 i = first; i < first + count; ++i) {
                const FoldRange fold = level->FoldAt(i);
                if (fold.start <= start && end <= fold.end) {
                    found = level;
                    if (index)
                        *index = i;
                    next = fold.children;
                    // The first match wins: for the empty span at 10 between [0, 10) and [10, 20),
                    // that is the fold ending there.
                    break;
                }
            }
        }
        level = next;
    }
    return found;
}

CFoldList* CFoldList::FindLevelOf(SInt32 start, SInt32 end, SInt32* index) {
    for (CFoldList* level = this; level;) {
        if (const SInt32 exact = level->FindExact(start, end); exact >= 0) {
            if (index)
                *index = exact;
            return level;
        }
        // Only a fold that properly encloses the range can hold it further down, so the search
        // follows that single branch.
        CFoldList* next = nullptr;
        SInt32 first = 0, count = 0;
        if (level->FindOverlapping(start, end, &first, &count))
            for (SInt32 i = first; i < first + count && !next; ++i)
                if (Encloses(level->FoldAt(i), start, end))
                    next = level->FoldAt(i).children;
        level = next;
    }
    return nullptr;
}

// Appends to out without emptying it, so entries added before a failure remain. A fold [0, 30)
// holding [5, 10) yields [5, 10), then [0, 30).
OSErr CFoldList::CopyFlattened(VArray<Range>* out) const {
    if (!out)
        return paramErr;
    for (SInt32 i = 0; i < GetCount(); ++i) {
        const FoldRange fold = FoldAt(i);
        if (fold.children)
            if (OSErr err = fold.children->CopyFlattened(out); err != noErr)
                return err;
        if (OSErr err = out->AppendItem(Range{fold.start, fold.end}); err != noErr)
            return err;
    }
    return noErr;
}
